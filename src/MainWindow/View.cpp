// The view of the main canvas: scale and centre over the pictures' overview box.
#include "Canvas.h"
#include "Globals.h"
#include "MainCanvas.h"
#include "MainWindow.h"
#include "ResultData.h"

void MainWindow::resetView()
{
    if (!result || !mainCanvas) {
        centerX = 0;
        centerY = 0;
        viewRatio = 10;
        return;
    }
    double minX, minY, maxX, maxY;
    result->getDataAreaSize2(&minX, &minY, &maxX, &maxY);
    double width = maxX - minX;
    double height = maxY - minY;
    centerX = width / 2;
    centerY = -height / 2;
    double w = mainCanvas->clientWidth();
    double h = mainCanvas->clientHeight();
    viewRatio = w / width < h / height ? w / width : h / height;
}

void MainWindow::zoom(int notches, int x, int y)
{
}

void MainWindow::canvasUpdate()
{
    canvas_MiniMapUpdate();
    miniMapCanvas->update();
    canvas_MainUpdate();
    mainCanvas->update();
}

void MainWindow::rebuildAreaRegion()
{
}
