// The canvas handler sets of the modes. A handler that returns false hands
// the event to the HOME handler of the same event.
#include "MainWindow.h"

bool MainWindow::canvas_Main_DefaultOnDblClick()
{
    return true;
}

void MainWindow::canvas_Main_CameraAdjustmentProc(HWND, UINT, WPARAM, LPARAM)
{
}

bool MainWindow::canvas_Main_CameraAdjustmentOnClick()
{
    return false;
}

bool MainWindow::canvas_Main_CameraAdjustmentOnDblClick()
{
    return false;
}

bool MainWindow::canvas_Main_CameraAdjustmentUpdate()
{
    return false;
}

void MainWindow::canvas_Main_ShootingDataAdjustmentProc(HWND, UINT, WPARAM, LPARAM)
{
}

bool MainWindow::canvas_Main_ShootingDataAdjustmentOnClick()
{
    return false;
}

bool MainWindow::canvas_Main_ShootingDataAdjustmentOnDblClick()
{
    return false;
}

bool MainWindow::canvas_Main_ShootingDataAdjustmentUpdate()
{
    return false;
}

void MainWindow::canvas_Main_AreaSettingProc(HWND, UINT, WPARAM, LPARAM)
{
}

bool MainWindow::canvas_Main_AreaSettingOnClick()
{
    return false;
}

bool MainWindow::canvas_Main_AreaSettingOnDblClick()
{
    return false;
}

bool MainWindow::canvas_Main_AreaSettingUpdate()
{
    return false;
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

void MainWindow::canvas_Main_ShootingDataAdjustmentResultSet()
{
}

void MainWindow::canvas_Main_ShootingDataAdjustmentResultGet()
{
}
