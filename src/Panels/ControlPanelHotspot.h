// The side panel of hotspot correction: the picture buttons, the key and
// mouse help, and the two removal buttons.
#pragma once
#include "ControlPanelBase.h"

class Label;
class PushButton;

class ControlPanelHotspot : public ControlPanelBase {
public:
    explicit ControlPanelHotspot(GroupBox* parent);
    ~ControlPanelHotspot() override;

    void init() override;
    void setFont(HFONT font) override;
    void allShow() override;
    void allHide() override;
    void enableButton() override;
    void disableButton() override;
    int onCommand(UINT message, WPARAM wParam, HWND control) override;
    int onKey(UINT message, WPARAM key) override;

    bool isEnabled() const { return enabled; }

private:
    PushButton* prevButton;
    PushButton* nextButton;
    Label* titleLabel;
    Label* helpLabel;
    Label* wheelLabel;
    PushButton* removeHotspotsButton;
    PushButton* removeKeypointsButton;
    // The small font of the two long labels in the compact layout.
    HFONT smallFont = nullptr;
};
