// The actions of the status column and the jobs the modes start.
#include "ControlPanel.h"
#include "Globals.h"
#include "MainWindow.h"
#include "Resource.h"
#include "ResultData.h"

void MainWindow::updateHotspotCount(int block)
{
}
