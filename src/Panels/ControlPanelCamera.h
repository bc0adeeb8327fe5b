// The side panel of the camera adjustment mode: the infrared frame's
// vertical and horizontal offset, zoom and turn against the visible picture,
// for this picture alone or as the overall setting.
#pragma once
#include "ControlPanelBase.h"

class InputBox;
class Label;
class PushButton;
class RadioButton;
class Window;

class ControlPanelCamera : public ControlPanelBase {
public:
    explicit ControlPanelCamera(GroupBox* parent);
    ~ControlPanelCamera() override;

    void init() override;
    void setFont(HFONT font) override;
    void allShow() override;
    void allHide() override;
    double getMoveV() override { return moveV; }
    void setMoveV(double value) override;
    double getMoveH() override { return moveH; }
    void setMoveH(double value) override;
    double getZoom() override { return zoom; }
    void setZoom(double value) override;
    void zoomIn() override;
    void zoomOut() override;
    double getTurn() override { return turn; }
    void setTurn(double value) override;
    void enableButton() override;
    void disableButton() override;
    int getsetingtype() override;
    int getdatatype() override { return datatype; }
    void setdatatype(int value) override;
    int onCommand(UINT message, WPARAM wParam, HWND control) override;
    int onKey(UINT message, WPARAM key) override;

    void moveUp();
    void moveDown();
    void moveLeft();
    void moveRight();
    void turnLeft();
    void turnRight();
    void setall();
    void setone();
    void reset();

private:
    void stepOffset(double* value, double step, void (ControlPanelCamera::*show)(double));
    void stepTurn(double step);
    void stepZoom(double step);
    bool onClicked(HWND control);
    void onEdited(HWND control);
    // A typed offset taken over as whole pixels, or refused (the kept one
    // shown again, the field focused).
    void takeOffsetField(double* offset, InputBox* box);

    RadioButton* overallRadio;
    RadioButton* individualRadio;
    PushButton* prevButton;
    PushButton* nextButton;
    PushButton* upButton;
    InputBox* moveVBox;
    PushButton* downButton;
    PushButton* leftButton;
    InputBox* moveHBox;
    PushButton* rightButton;
    PushButton* turnLeftButton;
    InputBox* turnBox;
    PushButton* turnRightButton;
    PushButton* zoomInButton;
    InputBox* zoomBox;
    PushButton* zoomOutButton;
    PushButton* resetButton;
    Label* noteTitle;
    Label* noteLabel;
    Label* titleLabel;
    Label* helpLabel;
};

// Which setting radio was chosen last: 0 the overall setting, 1 individual.
extern int prevradiocheck;
