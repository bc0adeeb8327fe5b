// The canvas handler sets of the modes. A handler that returns false hands
// the event to the HOME handler of the same event.
#include "MainWindow.h"

bool MainWindow::canvas_Main_DefaultOnDblClick()
{
    return true;
}

void MainWindow::canvas_Main_HotspotAdjustmentProc(HWND, UINT, WPARAM, LPARAM)
{
}

bool MainWindow::canvas_Main_HotspotAdjustmentOnClick()
{
    return false;
}

bool MainWindow::canvas_Main_HotspotAdjustmentOnDblClick()
{
    return false;
}

bool MainWindow::canvas_Main_HotspotAdjustmentUpdate()
{
    return false;
}

void MainWindow::canvas_Main_PanelSettingProc(HWND, UINT, WPARAM, LPARAM)
{
}

bool MainWindow::canvas_Main_PanelSettingOnClick()
{
    return false;
}

bool MainWindow::canvas_Main_PanelSettingOnDblClick()
{
    return false;
}

bool MainWindow::canvas_Main_PanelSettingUpdate()
{
    return false;
}
