// The side panel of the management-number mode: the selected block's name
// and live hotspot count, the setting mode, deletion and the list output,
// and the keys that move, paste and delete blocks.
#pragma once
#include "ControlPanelBase.h"

class EditBox;
class Label;
class PushButton;
class RadioButton;

class ControlPanelPanelSetting : public ControlPanelBase {
public:
    explicit ControlPanelPanelSetting(GroupBox* parent);
    ~ControlPanelPanelSetting() override;

    void init() override;
    void setFont(HFONT font) override;
    void allShow() override;
    void allHide() override;
    void setEditName(wchar_t* text) override;
    void setHotspotCount(wchar_t* text) override;
    void setFocus() override;
    void enableButton() override;
    void disableButton() override;
    int onCommand(UINT message, WPARAM wParam, HWND control) override;
    int onKey(UINT message, WPARAM key) override;

    bool isEnabled() const { return enabled; }

private:
    void onNameChanged();
    void onNameDone();
    // Whether `control` was one of the panel's buttons or radios.
    bool onClicked(HWND control);
    void pasteAtCursor();
    void moveSelected(double dx, double dy);
    void deleteBlocks();

    GroupBox* blockGroup;
    Label* nameLabel;
    EditBox* nameField;
    Label* countLabel;
    Label* countValue;
    GroupBox* modeGroup;
    RadioButton* radios[4];
    PushButton* deleteButton;
    PushButton* listSaveButton;
    Label* titleLabel;
    Label* helpLabel;
};
