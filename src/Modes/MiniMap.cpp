// The minimap.
#include "Canvas.h"
#include "MainCanvas.h"
#include "MainWindow.h"

void MainWindow::canvas_MiniMapUpdate()
{
    miniMapCanvas->clear(static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

void MainWindow::canvas_MiniMapOnClicked()
{
}

void MainWindow::canvas_MiniMapOnDblClicked()
{
}
