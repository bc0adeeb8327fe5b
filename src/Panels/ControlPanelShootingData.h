// The side panel of the rotation and height mode: the picture's turn in
// degrees and its height factor (height / reference height).
#pragma once
#include "ControlPanelBase.h"

class InputBox;
class Label;
class PushButton;

class ControlPanelShootingData : public ControlPanelBase {
public:
    explicit ControlPanelShootingData(GroupBox* parent);
    ~ControlPanelShootingData() override;

    void init() override;
    void setFont(HFONT font) override;
    void allShow() override;
    void allHide() override;
    double getZoom() override { return zoom; }
    void setZoom(double value) override;
    void zoomIn() override;
    void zoomOut() override;
    double getTurn() override { return turn; }
    void setTurn(double value) override;
    void enableButton() override;
    void disableButton() override;
    int onCommand(UINT message, WPARAM wParam, HWND control) override;
    int onKey(UINT message, WPARAM key) override;

    void turnLeft();
    void turnRight();

private:
    void stepZoom(double step);
    void stepTurn(double step);
    void onClicked(HWND control);
    void onZoomEdited();
    void onTurnEdited();
    void redraw();

    PushButton* prevButton;
    PushButton* nextButton;
    PushButton* turnLeftButton;
    InputBox* turnBox;
    PushButton* turnRightButton;
    PushButton* zoomInButton;
    InputBox* zoomBox;
    PushButton* zoomOutButton;
    PushButton* turnAllButton;
    PushButton* zoomAllButton;
    Label* titleLabel;
    Label* helpLabel;
    HFONT font = nullptr;
};

// The reference height of the grid in metres.
double getDefaultHeight();
