/*
 * Keeps two offsets, a zoom and a turn, each held in a member and mirrored in an input field.
 * Buttons, arrow keys and typed text all change these values, through step functions or through
 * the take functions that check a field when it loses the focus; the canvas is redrawn afterwards.
 * Two radios choose between the overall and the individual setting, and prevradiocheck remembers
 * the last choice so that a real change back to overall can be confirmed first.
 */
#include "ControlPanelCamera.h"

#include <cmath>
#include <initializer_list>

#include "Controls.h"
#include "Globals.h"
#include "MainWindow.h"
#include "Resource.h"
#include "ResultData.h"
#include "ValueSteps.h"

// Shared state outside the object: setall, setone and getsetingtype write it, and onClicked reads
// it. By the time a click is handled the radios may already show the new choice, so the old one
// has to be remembered here.
int prevradiocheck = 0;

namespace {

PushButton* flatButton(int textId, int x, int y, int width, int height, GroupBox* parent)
{
    return new PushButton(Resource::getString(textId), WS_VISIBLE | BS_FLAT, x, y, width, height, parent);
}

// Fixed x and width put all four fields in one column between the left and right buttons.
InputBox* numberField(const wchar_t* text, int y, GroupBox* parent)
{
    return new InputBox(text, WS_VISIBLE | ES_RIGHT, 130, y, 80, 30, parent);
}

}  // namespace

// The fields start 5 below their buttons because they are 30 high against 40, which centres them:
// 225 + 20 and 230 + 15 both give 245. WS_GROUP on the first radio opens the group that the second
// one joins. The starting texts match the members' starting values, 0 and 1.00.
ControlPanelCamera::ControlPanelCamera(GroupBox* parent)
{
    groupBox = parent;
    overallRadio = new RadioButton(Resource::getString(518), WS_VISIBLE | WS_GROUP, 20, 130, 80, 24, parent);
    individualRadio = new RadioButton(Resource::getString(519), WS_VISIBLE, 200, 130, 80, 24, parent);
    prevButton = flatButton(514, 10, 180, 140, 40, parent);
    nextButton = flatButton(515, 190, 180, 140, 40, parent);
    upButton = flatButton(504, 10, 225, 110, 40, parent);
    moveVBox = numberField(L"0", 230, parent);
    downButton = flatButton(505, 220, 225, 110, 40, parent);
    leftButton = flatButton(506, 10, 270, 110, 40, parent);
    moveHBox = numberField(L"0", 275, parent);
    rightButton = flatButton(507, 220, 270, 110, 40, parent);
    turnLeftButton = flatButton(512, 10, 315, 110, 40, parent);
    turnBox = numberField(L"0.00", 320, parent);
    turnRightButton = flatButton(513, 220, 315, 110, 40, parent);
    zoomInButton = flatButton(508, 10, 360, 110, 40, parent);
    zoomBox = numberField(L"1.00", 365, parent);
    zoomOutButton = flatButton(509, 220, 360, 110, 40, parent);
    resetButton = flatButton(522, 10, 420, 110, 40, parent);
    noteTitle = new Label(Resource::getString(556), WS_VISIBLE, 140, 420, 300, 24, parent);
    noteLabel = new Label(Resource::getString(557), WS_VISIBLE, 140, 445, 300, 20, parent);
    titleLabel = new Label(Resource::getString(550), WS_VISIBLE, 30, 510, 300, 24, parent);
    helpLabel = new Label(Resource::getString(551), WS_VISIBLE, 40, 540, 300, 96, parent);
    zoom = 1.0;
}

// The one list behind the destructor, setFont, allShow and allHide. A control added to the
// constructor must be added here as well, or it would not be deleted and would stay visible when
// the mode changes.
#define CAMERA_CONTROLS                                                                                \
    overallRadio, individualRadio, prevButton, nextButton, upButton, moveVBox, downButton, leftButton, \
        moveHBox, rightButton, turnLeftButton, turnBox, turnRightButton, zoomInButton, zoomBox,       \
        zoomOutButton, resetButton, noteTitle, noteLabel, titleLabel, helpLabel

ControlPanelCamera::~ControlPanelCamera()
{
    for (Window* control : std::initializer_list<Window*>{CAMERA_CONTROLS})
        delete control;
}

// The overall setting is selected in both layouts; the constructor's positions stay unless mini
// panel mode is on.
void ControlPanelCamera::init()
{
    setall();
    if (!MainWindow::getInstance()->IsMiniPanelMode())
        return;
    overallRadio->move(40, 110);
    individualRadio->move(230, 110);
    prevButton->move(20, 135, 140, 20);
    nextButton->move(186, 135, 140, 20);
    int rows[4] = {160, 185, 210, 235};
    PushButton* lefts[4] = {upButton, leftButton, turnLeftButton, zoomInButton};
    InputBox* fields[4] = {moveVBox, moveHBox, turnBox, zoomBox};
    PushButton* rights[4] = {downButton, rightButton, turnRightButton, zoomOutButton};
    // Each row holds a decrease or increase button on both sides of its field, 20 high and 25
    // apart, so 5 stay free between rows.
    for (int r = 0; r < 4; ++r) {
        lefts[r]->move(20, rows[r], 110, 20);
        fields[r]->move(133, rows[r], 80, 20);
        rights[r]->move(216, rows[r], 110, 20);
    }
    resetButton->move(20, 305, 100, 34);
    noteTitle->move(30, 260);
    noteLabel->move(30, 281);
    titleLabel->move(30, 340);
    helpLabel->move(40, 361);
}

void ControlPanelCamera::setFont(HFONT font)
{
    for (Window* control : std::initializer_list<Window*>{CAMERA_CONTROLS})
        control->setFont(font);
}

void ControlPanelCamera::allShow()
{
    for (Window* control : std::initializer_list<Window*>{CAMERA_CONTROLS})
        control->show();
    // Takes the keyboard focus away from the panel's controls, so that arrow keys are not
    // swallowed by an input field.
    SetFocus(MainWindow::getInstance()->getHandle());
}

void ControlPanelCamera::allHide()
{
    for (Window* control : std::initializer_list<Window*>{CAMERA_CONTROLS})
        control->hide();
}

// The two setting radios and the labels are left out and keep their state. The enabled flag
// matters besides the controls, because onKey checks it: without it the arrow keys would go on
// changing values while the buttons are grey.
void ControlPanelCamera::enableButton()
{
    for (Window* control : std::initializer_list<Window*>{prevButton, nextButton, upButton, downButton, leftButton,
                                                         rightButton, turnLeftButton, turnRightButton, zoomInButton,
                                                         zoomOutButton, moveVBox, moveHBox, turnBox, zoomBox,
                                                         resetButton})
        control->enable();
    enabled = true;
}

void ControlPanelCamera::disableButton()
{
    for (Window* control : std::initializer_list<Window*>{prevButton, nextButton, upButton, downButton, leftButton,
                                                         rightButton, turnLeftButton, turnRightButton, zoomInButton,
                                                         zoomOutButton, moveVBox, moveHBox, turnBox, zoomBox,
                                                         resetButton})
        control->disable();
    enabled = false;
}

// Stores the value exactly as given, without a range check, while the field shows it without
// decimals. The caller has to check the range and redraw the canvas.
void ControlPanelCamera::setMoveV(double value)
{
    moveV = value;
    moveVBox->setTextAsFloat(value, 0);
}

void ControlPanelCamera::setMoveH(double value)
{
    moveH = value;
    moveHBox->setTextAsFloat(value, 0);
}

void ControlPanelCamera::setZoom(double value)
{
    zoom = value;
    zoomBox->setTextAsFloat(value, 2);
}

void ControlPanelCamera::setTurn(double value)
{
    turn = value;
    turnBox->setTextAsFloat(value, 2);
}

// With neither radio checked the answer is 0, the overall setting. The call also brings
// prevradiocheck into line with the radios.
int ControlPanelCamera::getsetingtype()
{
    int type = overallRadio->getCheck() == BST_CHECKED ? 0 : individualRadio->getCheck() == BST_CHECKED ? 1 : 0;
    prevradiocheck = type;
    return type;
}

// Only 1 selects the individual setting; any other value selects overall, yet datatype keeps the
// number as passed.
void ControlPanelCamera::setdatatype(int value)
{
    datatype = value;
    if (value == 1)
        setone();
    else
        setall();
}

void ControlPanelCamera::setone()
{
    individualRadio->setCheck(true);
    overallRadio->setCheck(false);
    prevradiocheck = 1;
}

void ControlPanelCamera::setall()
{
    overallRadio->setCheck(true);
    individualRadio->setCheck(false);
    prevradiocheck = 0;
}

// Selects the overall setting even without a result; the values then stay as they are. With one,
// the members are reloaded from it. The panel has a single zoom for both axes and takes it from
// ratioX.
void ControlPanelCamera::reset()
{
    setall();
    if (!result)
        return;
    double offsetX, offsetY, ratioX, ratioY, direction;
    result->getalldata(&offsetX, &offsetY, &ratioX, &ratioY, &direction);
    turn = direction;
    moveH = offsetX;
    zoom = ratioX;
    moveV = offsetY;
    turnBox->setTextAsFloat(turn, 2);
    moveHBox->setTextAsFloat(moveH, 2);
    zoomBox->setTextAsFloat(zoom, 2);
    moveVBox->setTextAsFloat(moveV, 2);
}

// Steps a copy, so a refused step leaves both member and field untouched and only reports the
// error. An accepted one goes through the given setter, which stores and shows it: from 5 with
// step 1, setMoveV receives 6.
void ControlPanelCamera::stepOffset(double* value, double step, void (ControlPanelCamera::*show)(double))
{
    double next = *value;
    if (!steppedValue(&next, step, kOffsetLimit)) {
        MainWindow::getInstance()->showOutOfRangeError(402, -kOffsetLimit, kOffsetLimit, 0);
        return;
    }
    (this->*show)(next);
}

// Up and right count positive, down and left negative, one unit for each click or key press.
void ControlPanelCamera::moveUp() { stepOffset(&moveV, 1, &ControlPanelCamera::setMoveV); }
void ControlPanelCamera::moveDown() { stepOffset(&moveV, -1, &ControlPanelCamera::setMoveV); }
void ControlPanelCamera::moveLeft() { stepOffset(&moveH, -1, &ControlPanelCamera::setMoveH); }
void ControlPanelCamera::moveRight() { stepOffset(&moveH, 1, &ControlPanelCamera::setMoveH); }

// Hands over both the member's address and its field, so the helper can keep the two in step.
void ControlPanelCamera::stepTurn(double step)
{
    stepTurnField(&turn, step, turnBox);
}

// Four steps make one whole unit, and two decimals show each of them exactly.
void ControlPanelCamera::turnLeft() { stepTurn(-0.25); }
void ControlPanelCamera::turnRight() { stepTurn(0.25); }

void ControlPanelCamera::stepZoom(double step)
{
    stepZoomField(&zoom, step, zoomBox);
}

// One step is the smallest change the two-decimal field can show, such as 1.00 to 1.01.
void ControlPanelCamera::zoomIn() { stepZoom(0.01); }
void ControlPanelCamera::zoomOut() { stepZoom(-0.01); }

// Replaces the base's stepping through pictures: here the arrows move the offsets, and with Ctrl
// they zoom and turn. The canvas is redrawn after any of the four keys, even if the step was
// refused; other keys leave it alone.
int ControlPanelCamera::onKey(UINT message, WPARAM key)
{
    if (message != WM_KEYDOWN || !enabled)
        return 1;
    // GetKeyState sets the high bit of its SHORT result while the key is down, which makes the
    // value negative.
    bool control = GetKeyState(VK_CONTROL) < 0;
    switch (key) {
    case VK_UP: control ? zoomIn() : moveUp(); break;
    case VK_DOWN: control ? zoomOut() : moveDown(); break;
    case VK_LEFT: control ? turnLeft() : moveLeft(); break;
    case VK_RIGHT: control ? turnRight() : moveRight(); break;
    default: return 1;
    }
    MainWindow::getInstance()->canvasUpdate();
    return 1;
}

int ControlPanelCamera::onCommand(UINT message, WPARAM wParam, HWND control)
{
    MainWindow* window = MainWindow::getInstance();
    switch (HIWORD(wParam)) {
    case 0:
        // A handled click leaves the focus on the button, so it is given back to the main window
        // before the redraw.
        if (onClicked(control)) {
            SetFocus(window->getHandle());
            window->canvasUpdate();
        }
        break;
    // Typed text is taken over when the field loses the focus, not at each keystroke. As clicking
    // a button moves the focus first, the typed value is normally in place before the button's
    // action runs.
    case EN_KILLFOCUS:
        onEdited(control);
        break;
    default:
        break;
    }
    return 1;
}

// A button's action; false for the picture buttons and other senders (no
// focus change and redraw afterwards).
bool ControlPanelCamera::onClicked(HWND control)
{
    MainWindow* window = MainWindow::getInstance();
    // The picture buttons hand over the focus themselves and leave the drawing to the
    // canvasUpdatePrev or canvasUpdateNext call; returning false keeps onCommand from redrawing a
    // second time.
    if (control == prevButton->getHandle() || control == nextButton->getHandle()) {
        SetFocus(window->getHandle());
        if (control == prevButton->getHandle())
            window->canvasUpdatePrev();
        else
            window->canvasUpdateNext();
        return false;
    }
    if (control == upButton->getHandle())
        moveUp();
    else if (control == downButton->getHandle())
        moveDown();
    else if (control == leftButton->getHandle())
        moveLeft();
    else if (control == rightButton->getHandle())
        moveRight();
    else if (control == zoomInButton->getHandle())
        zoomIn();
    else if (control == zoomOutButton->getHandle())
        zoomOut();
    else if (control == turnLeftButton->getHandle())
        turnLeft();
    else if (control == turnRightButton->getHandle())
        turnRight();
    else if (control == overallRadio->getHandle()) {
        // Asks only when the last choice was individual, since reset replaces the current values;
        // a repeated click on overall changes nothing. If the answer is not Yes, setone puts the
        // radio marks back, as the click has already moved them.
        if (prevradiocheck == 1) {
            if (window->showMessageBox(559, 558, MB_YESNO) == IDYES)
                reset();
            else
                setone();
        }
    } else if (control == individualRadio->getHandle())
        setone();
    else if (control == resetButton->getHandle()) {
        // The panel's values are reloaded only if the main window's Reset reports success. Either
        // way the click counts as handled and the canvas is redrawn.
        if (window->Reset())
            reset();
    } else
        return false;
    return true;
}

// Redraws after any of the four fields, whether its value was taken, refused or unchanged; other
// senders are ignored.
void ControlPanelCamera::onEdited(HWND control)
{
    if (control == moveVBox->getHandle())
        takeOffsetField(&moveV, moveVBox);
    else if (control == moveHBox->getHandle())
        takeOffsetField(&moveH, moveHBox);
    else if (control == zoomBox->getHandle())
        takeZoomField(&zoom, zoomBox);
    else if (control == turnBox->getHandle())
        takeTurnField(&turn, turnBox);
    else
        return;
    MainWindow::getInstance()->canvasUpdate();
}

// The early return protects fractions the field cannot show. A held offset of 3.4 appears without
// decimals, and merely leaving the field would otherwise cut it to 3.
void ControlPanelCamera::takeOffsetField(double* offset, InputBox* box)
{
    // Left as shown, the field keeps the held offset.
    if (box->showsNumber(*offset, 0))
        return;
    double value = box->getTextAsFloat();
    // Both limits are themselves allowed. Within them a typed 12.7 becomes 12 and -12.7 becomes
    // -12.
    if (value >= -kOffsetLimit && value <= kOffsetLimit) {
        // Offsets are stored as whole pixels, cut towards zero: the field
        // shows that, not the typed value rounded.
        *offset = std::trunc(value);
        box->setTextAsFloat(*offset, 0);
        return;
    }
    // Member unchanged, the error comes first; then the field gets the held value back and, last,
    // the focus, so that the user can type again.
    MainWindow::getInstance()->showOutOfRangeError(402, -kOffsetLimit, kOffsetLimit, 0);
    box->setTextAsFloat(*offset, 0);
    box->setFocus();
}
