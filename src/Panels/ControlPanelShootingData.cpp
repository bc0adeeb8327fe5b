/*
 * Edits the turn and height factor of a picture through buttons, input boxes and Ctrl with the
 * arrow keys. The members zoom and turn hold the values and the boxes show them, so the step and
 * take helpers receive both together and keep them in line. Changing a value does not redraw by
 * itself: the key, click and edit handlers call redraw after it, and code that calls setZoom,
 * zoomIn or turnLeft directly has to do the same if the canvas should follow. Plain left and right
 * keys change the picture instead.
 */
#include "ControlPanelShootingData.h"

#include <cmath>
#include <cstdlib>

#include "Controls.h"
#include "MainWindow.h"
#include "Resource.h"
#include "ValueSteps.h"

namespace {

PushButton* flatButton(int textId, int x, int y, int width, int height, GroupBox* parent)
{
    return new PushButton(Resource::getString(textId), WS_VISIBLE | BS_FLAT, x, y, width, height, parent);
}

}  // namespace

// The height comes from string resource 409, so it is changed in the resources and not here. _wtof
// gives 0 for text that does not start with a number.
double getDefaultHeight()
{
    wchar_t text[Resource::kStringSize];
    return _wtof(Resource::getString(409, text));
}

ControlPanelShootingData::ControlPanelShootingData(GroupBox* parent)
{
    groupBox = parent;
    prevButton = flatButton(514, 10, 153, 150, 46, parent);
    nextButton = flatButton(515, 180, 153, 150, 46, parent);
    turnLeftButton = flatButton(512, 10, 204, 110, 46, parent);
    turnBox = new InputBox(L"0.00", WS_VISIBLE | ES_CENTER, 130, 209, 90, 34, parent);
    turnRightButton = flatButton(513, 228, 204, 101, 46, parent);
    zoomInButton = flatButton(508, 10, 255, 110, 46, parent);
    zoomBox = new InputBox(L"0.10", WS_VISIBLE | ES_CENTER, 130, 260, 90, 34, parent);
    zoomOutButton = flatButton(509, 228, 255, 101, 46, parent);
    turnAllButton = flatButton(516, 10, 305, 150, 46, parent);
    zoomAllButton = flatButton(510, 180, 306, 150, 46, parent);
    titleLabel = new Label(Resource::getString(550), WS_VISIBLE, 30, 450, 300, 24, parent);
    helpLabel = new Label(Resource::getString(552), WS_VISIBLE, 40, 480, 300, 96, parent);
    zoom = 1.0;
}

ControlPanelShootingData::~ControlPanelShootingData()
{
    for (Window* control : std::initializer_list<Window*>{prevButton, nextButton, turnLeftButton, turnBox,
                                                         turnRightButton, zoomInButton, zoomBox, zoomOutButton,
                                                         turnAllButton, zoomAllButton, titleLabel, helpLabel})
        delete control;
    // Freed after the boxes that init may have given it to. It stays null if init has not run.
    if (font)
        DeleteObject(font);
}

void ControlPanelShootingData::init()
{
    // A positive height asks for a cell height, so 20 fits the boxes, which are 30 high in the
    // compact layout. The normal layout returns below without using this font.
    font = CreateFontW(20, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Meiryo UI");
    if (!MainWindow::getInstance()->IsMiniPanelMode())
        return;
    prevButton->move(20, 120, 140, 40);
    nextButton->move(180, 120, 140, 40);
    turnLeftButton->move(20, 160, 100, 40);
    turnBox->move(130, 165, 80, 30);
    turnRightButton->move(220, 160, 100, 40);
    zoomInButton->move(20, 200, 100, 40);
    zoomBox->move(130, 205, 80, 30);
    zoomOutButton->move(220, 200, 100, 40);
    turnAllButton->move(20, 240, 140, 40);
    zoomAllButton->move(180, 240, 140, 40);
    titleLabel->move(30, 290);
    helpLabel->move(40, 330);
    turnBox->setFont(font);
    zoomBox->setFont(font);
}

// The parameter is a different font from the member of the same class: it is handed to the
// controls but not kept, so the caller still has to free it.
void ControlPanelShootingData::setFont(HFONT panelFont)
{
    for (Window* control : std::initializer_list<Window*>{prevButton, nextButton, turnLeftButton, turnBox,
                                                         turnRightButton, zoomInButton, zoomBox, zoomOutButton,
                                                         turnAllButton, zoomAllButton, titleLabel, helpLabel})
        control->setFont(panelFont);
}

void ControlPanelShootingData::allShow()
{
    for (Window* control : std::initializer_list<Window*>{prevButton, nextButton, turnLeftButton, turnBox,
                                                         turnRightButton, zoomInButton, zoomBox, zoomOutButton,
                                                         turnAllButton, zoomAllButton, titleLabel, helpLabel})
        control->show();
    SetFocus(MainWindow::getInstance()->getHandle());
}

void ControlPanelShootingData::allHide()
{
    for (Window* control : std::initializer_list<Window*>{prevButton, nextButton, turnLeftButton, turnBox,
                                                         turnRightButton, zoomInButton, zoomBox, zoomOutButton,
                                                         turnAllButton, zoomAllButton, titleLabel, helpLabel})
        control->hide();
}

// The two labels are left out here and in disableButton because they take no input. The flag is
// needed besides the control states, since keys reach onKey without passing through a button.
void ControlPanelShootingData::enableButton()
{
    for (Window* control : std::initializer_list<Window*>{prevButton, nextButton, turnLeftButton, turnBox,
                                                         turnRightButton, zoomInButton, zoomBox, zoomOutButton,
                                                         turnAllButton, zoomAllButton})
        control->enable();
    enabled = true;
}

void ControlPanelShootingData::disableButton()
{
    for (Window* control : std::initializer_list<Window*>{prevButton, nextButton, turnLeftButton, turnBox,
                                                         turnRightButton, zoomInButton, zoomBox, zoomOutButton,
                                                         turnAllButton, zoomAllButton})
        control->disable();
    enabled = false;
}

// Keeps the full value in zoom and shortens only the shown text. A value of 1.2345 stays 1.2345 in
// the member although the box has fewer digits.
void ControlPanelShootingData::setZoom(double value)
{
    zoom = value;
    zoomBox->setTextAsFloat(value, 2);
}

void ControlPanelShootingData::setTurn(double value)
{
    turn = value;
    turnBox->setTextAsFloat(value, 2);
}

// The helper gets the address of zoom as well as the box, so value and text change in one call.
void ControlPanelShootingData::stepZoom(double step)
{
    stepZoomField(&zoom, step, zoomBox);
}

// A step of 0.01 is one hundredth of the reference height, as zoom is a factor of it.
void ControlPanelShootingData::zoomIn() { stepZoom(0.01); }
void ControlPanelShootingData::zoomOut() { stepZoom(-0.01); }

void ControlPanelShootingData::stepTurn(double step)
{
    stepTurnField(&turn, step, turnBox);
}

// Steps are a quarter of a degree, so four presses make one degree. Left is the negative
// direction.
void ControlPanelShootingData::turnLeft() { stepTurn(-0.25); }
void ControlPanelShootingData::turnRight() { stepTurn(0.25); }

void ControlPanelShootingData::redraw()
{
    MainWindow::getInstance()->canvasUpdate();
}

int ControlPanelShootingData::onKey(UINT message, WPARAM key)
{
    if (message != WM_KEYDOWN || !enabled)
        return 1;
    MainWindow* window = MainWindow::getInstance();
    // GetKeyState sets the top bit of its SHORT result while the key is down, which makes the
    // value negative. It reports the state belonging to the message being handled, not the one at
    // this instant.
    bool control = GetKeyState(VK_CONTROL) < 0;
    switch (key) {
    case VK_LEFT:
        if (control) {
            turnLeft();
            redraw();
        } else {
            window->canvasUpdatePrev();
        }
        break;
    case VK_RIGHT:
        if (control) {
            turnRight();
            redraw();
        } else {
            window->canvasUpdateNext();
        }
        break;
    // Up and down act only together with Ctrl; without it they change nothing, unlike left and
    // right, which then switch the picture.
    case VK_UP:
        if (control) {
            zoomIn();
            redraw();
        }
        break;
    case VK_DOWN:
        if (control) {
            zoomOut();
            redraw();
        }
        break;
    default:
        break;
    }
    return 1;
}

int ControlPanelShootingData::onCommand(UINT message, WPARAM wParam, HWND control)
{
    switch (HIWORD(wParam)) {
    // 0 is BN_CLICKED, the notice of a pressed button.
    case 0:
        onClicked(control);
        break;
    // Typed values are taken when the box loses the focus, not at each keystroke, so a half typed
    // number does not reach the picture.
    case EN_KILLFOCUS:
        if (control == zoomBox->getHandle())
            onZoomEdited();
        else if (control == turnBox->getHandle())
            onTurnEdited();
        break;
    default:
        break;
    }
    return 1;
}

void ControlPanelShootingData::onClicked(HWND control)
{
    MainWindow* window = MainWindow::getInstance();
    if (control == prevButton->getHandle() || control == nextButton->getHandle()) {
        // The focus moves before the picture changes. SetFocus sends its notices before it
        // returns, so a box losing the focus at this point is still read for the old picture.
        SetFocus(window->getHandle());
        if (control == prevButton->getHandle())
            window->canvasUpdatePrev();
        else
            window->canvasUpdateNext();
        // The shared ending below is skipped, as the focus is already set and the window call has
        // updated the canvas.
        return;
    }
    if (control == zoomInButton->getHandle())
        zoomIn();
    else if (control == zoomOutButton->getHandle())
        zoomOut();
    else if (control == turnLeftButton->getHandle())
        turnLeft();
    else if (control == turnRightButton->getHandle())
        turnRight();
    else if (control == zoomAllButton->getHandle())
        window->SetHeightAll();
    else if (control == turnAllButton->getHandle())
        window->SetTurnAll();
    else
        return;
    // An unknown control has returned above, so the focus moves and the canvas is redrawn only
    // after one of the six actions.
    SetFocus(window->getHandle());
    redraw();
}

// Runs through onCommand when the zoom box loses the focus. Clicking a button after typing takes
// the focus first, so the typed factor is in zoom before onClicked handles that button. The redraw
// follows even if the text was not changed.
void ControlPanelShootingData::onZoomEdited()
{
    takeZoomField(&zoom, zoomBox);
    redraw();
}

void ControlPanelShootingData::onTurnEdited()
{
    takeTurnField(&turn, turnBox);
    redraw();
}
