// The side panel of the analysis-area mode: the clear button and the
// operating instructions.
#pragma once
#include "ControlPanelBase.h"

class Label;
class PushButton;

class ControlPanelArea : public ControlPanelBase {
public:
    explicit ControlPanelArea(GroupBox* parent);
    ~ControlPanelArea() override;

    void init() override;
    void setFont(HFONT font) override;
    void allShow() override;
    void allHide() override;
    void enableButton() override { enableClearButton(); }
    void disableButton() override;
    int onCommand(UINT message, WPARAM wParam, HWND control) override;

    void enableClearButton();
    void enableAreaClearButton() { enableClearButton(); }

private:
    PushButton* clearButton;
    Label* titleLabel;
    Label* helpLabel;
};
