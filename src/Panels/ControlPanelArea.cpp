/*
 * Runs a side panel of one button and two labels, all created in the group box handed to the
 * constructor. The button is disabled by init, switched by enableClearButton and disableButton,
 * and a click on it is passed to the main window's AreaSettingClear.
 */
#include "ControlPanelArea.h"

#include "Controls.h"
#include "MainWindow.h"
#include "Resource.h"

ControlPanelArea::ControlPanelArea(GroupBox* parent)
{
    groupBox = parent;
    clearButton = new PushButton(Resource::getString(351), WS_VISIBLE, 10, 150, 320, 36, parent);
    titleLabel = new Label(Resource::getString(550), WS_VISIBLE, 30, 230, 300, 24, parent);
    helpLabel = new Label(Resource::getString(553), WS_VISIBLE, 40, 260, 300, 156, parent);
}

ControlPanelArea::~ControlPanelArea()
{
    delete clearButton;
    delete titleLabel;
    delete helpLabel;
}

// Mini panel mode packs the controls closer: the title moves up from y 230 to 168, for example.
void ControlPanelArea::init()
{
    clearButton->disable();
    enabled = false;
    if (MainWindow::getInstance()->IsMiniPanelMode()) {
        clearButton->move(10, 120);
        titleLabel->move(30, 168);
        helpLabel->move(40, 189);
    }
}

void ControlPanelArea::setFont(HFONT font)
{
    clearButton->setFont(font);
    titleLabel->setFont(font);
    helpLabel->setFont(font);
}

void ControlPanelArea::allShow()
{
    clearButton->show();
    titleLabel->show();
    helpLabel->show();
}

void ControlPanelArea::allHide()
{
    clearButton->hide();
    titleLabel->hide();
    helpLabel->hide();
}

void ControlPanelArea::enableClearButton()
{
    clearButton->enable();
    enabled = true;
}

void ControlPanelArea::disableButton()
{
    clearButton->disable();
    enabled = false;
}

int ControlPanelArea::onCommand(UINT message, WPARAM wParam, HWND control)
{
    // Notification code 0 is BN_CLICKED; whatever the sender, the result is 1.
    if (HIWORD(wParam) == 0 && control == clearButton->getHandle())
        MainWindow::getInstance()->AreaSettingClear();
    return 1;
}
