/*
 * Builds the hotspot correction controls inside the group box it is given and turns button clicks
 * and arrow keys into calls on MainWindow, which does the work itself. The constructor places the
 * controls for the normal layout, and init moves them when the window is in mini panel mode. The
 * enabled flag, set by enableButton and disableButton, gates the keys in onKey, while a click
 * depends on the state of the button itself.
 */
#include "ControlPanelHotspot.h"

#include "Controls.h"
#include "MainWindow.h"
#include "Resource.h"

namespace {

PushButton* flatButton(int textId, int x, int y, GroupBox* parent)
{
    return new PushButton(Resource::getString(textId), WS_VISIBLE | BS_FLAT, x, y, 140, 36, parent);
}

}  // namespace

ControlPanelHotspot::ControlPanelHotspot(GroupBox* parent)
{
    groupBox = parent;
    prevButton = flatButton(514, 20, 130, parent);
    nextButton = flatButton(515, 180, 130, parent);
    titleLabel = new Label(Resource::getString(550), WS_VISIBLE, 30, 200, 300, 24, parent);
    helpLabel = new Label(Resource::getString(554), WS_VISIBLE, 40, 230, 300, 260, parent);
    wheelLabel = new Label(Resource::getString(560), WS_VISIBLE, 40, 450, 250, 50, parent);
    removeHotspotsButton = flatButton(610, 20, 550, parent);
    removeKeypointsButton = flatButton(611, 180, 550, parent);
}

ControlPanelHotspot::~ControlPanelHotspot()
{
    delete prevButton;
    delete nextButton;
    delete titleLabel;
    delete helpLabel;
    delete wheelLabel;
    delete removeHotspotsButton;
    delete removeKeypointsButton;
    // smallFont stays null unless init ran in mini panel mode, hence the test.
    if (smallFont)
        DeleteObject(smallFont);
}

void ControlPanelHotspot::init()
{
    if (!MainWindow::getInstance()->IsMiniPanelMode())
        return;
    prevButton->move(20, 110, 140, 40);
    nextButton->move(180, 110, 140, 40);
    titleLabel->move(30, 150);
    helpLabel->move(40, 171, 300, 160);
    wheelLabel->move(40, 331, 250, 50);
    removeHotspotsButton->move(20, 376, 140, 40);
    removeKeypointsButton->move(180, 376, 140, 40);
    // The test keeps a second init from making another font and losing the first handle. The
    // negative height asks for a character height of 12 rather than a cell height.
    if (!smallFont)
        smallFont = CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Meiryo UI");
    helpLabel->setFont(smallFont);
    wheelLabel->setFont(smallFont);
}

// Once smallFont exists the two long labels keep it whatever font is passed in, so this may run
// before or after init. The passed font is not stored, so the caller keeps ownership.
void ControlPanelHotspot::setFont(HFONT font)
{
    for (Control* control : {static_cast<Control*>(prevButton), static_cast<Control*>(nextButton),
                             static_cast<Control*>(titleLabel), static_cast<Control*>(removeHotspotsButton),
                             static_cast<Control*>(removeKeypointsButton)})
        control->setFont(font);
    helpLabel->setFont(smallFont ? smallFont : font);
    wheelLabel->setFont(smallFont ? smallFont : font);
}

void ControlPanelHotspot::allShow()
{
    prevButton->show();
    nextButton->show();
    titleLabel->show();
    helpLabel->show();
    wheelLabel->show();
    removeHotspotsButton->show();
    removeKeypointsButton->show();
    // Arrow keys go to the window with the focus, so it is placed on the main window instead of
    // one of the buttons.
    SetFocus(MainWindow::getInstance()->getHandle());
}

void ControlPanelHotspot::allHide()
{
    prevButton->hide();
    nextButton->hide();
    titleLabel->hide();
    helpLabel->hide();
    wheelLabel->hide();
    removeHotspotsButton->hide();
    removeKeypointsButton->hide();
}

void ControlPanelHotspot::enableButton()
{
    prevButton->enable();
    nextButton->enable();
    removeHotspotsButton->enable();
    removeKeypointsButton->enable();
    enabled = true;
}

void ControlPanelHotspot::disableButton()
{
    prevButton->disable();
    nextButton->disable();
    removeHotspotsButton->disable();
    removeKeypointsButton->disable();
    enabled = false;
}

int ControlPanelHotspot::onCommand(UINT message, WPARAM wParam, HWND control)
{
    // BN_CLICKED is 0, the same high word that a menu command carries. A menu command has no
    // control handle, so the second test drops it.
    if (HIWORD(wParam) != BN_CLICKED || !control)
        return 1;
    MainWindow* window = MainWindow::getInstance();
    if (control == prevButton->getHandle())
        window->canvasUpdatePrev();
    else if (control == nextButton->getHandle())
        window->canvasUpdateNext();
    else if (control == removeHotspotsButton->getHandle())
        window->removeAllHotspots();
    else if (control == removeKeypointsButton->getHandle())
        window->removeAllKeypoints();
    else
        return 1;
    // Reached only after one of the four buttons matched. The click gave that button the focus,
    // and the arrow keys need it on the main window.
    SetFocus(window->getHandle());
    return 1;
}

int ControlPanelHotspot::onKey(UINT message, WPARAM key)
{
    // Disabling the buttons does not stop key messages, so the flag has to be tested here.
    if (message != WM_KEYDOWN || !enabled)
        return 1;
    MainWindow* window = MainWindow::getInstance();
    if (key == VK_LEFT)
        window->canvasUpdatePrev();
    else if (key == VK_RIGHT)
        window->canvasUpdateNext();
    return 1;
}
