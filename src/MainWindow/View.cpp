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

void MainWindow::pixelToGPSPos(int px, int py, double* x, double* y)
{
    *x = px;
    *y = py;
}

void MainWindow::gpsPosToPixel(double x, double y, int* px, int* py)
{
    *px = 0;
    *py = 0;
}

void MainWindow::gpsPosToPixel(int i, int* px, int* py)
{
    *px = 0;
    *py = 0;
}

double MainWindow::getPictureRatio(int i)
{
    return 1;
}
