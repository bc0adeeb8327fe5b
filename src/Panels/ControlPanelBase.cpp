/*
 * Steps the selected picture with the arrow keys and redraws, once a result is loaded.
 */
#include "ControlPanelBase.h"

#include "Globals.h"
#include "MainWindow.h"
#include "ResultData.h"

int ControlPanelBase::onKey(UINT message, WPARAM key)
{
    if (message != WM_KEYDOWN || !result)
        return 1;
    MainWindow* window = MainWindow::getInstance();
    int count = result->getDataCount();
    int id = window->getSelectedId();
    switch (key) {
    case VK_LEFT:
    case VK_DOWN:
        // Wraps at the ends: with 5 pictures, Left from 0 selects 4.
        id = id <= 0 ? count - 1 : id - 1;
        break;
    case VK_UP:
    case VK_RIGHT:
        id = id + 1 >= count ? 0 : id + 1;
        break;
    default:
        return 1;
    }
    window->setSelectedId(id);
    window->canvasUpdate();
    return 1;
}
