// Stand-ins of the view, drawing and picture jobs until they are built.
#include <cmath>

#include "Canvas.h"
#include "Globals.h"
#include "MainCanvas.h"
#include "MainWindow.h"
#include "ResultData.h"

double MainWindow::zoomIn(int, int, int) { return 0; }
void MainWindow::scroll() {}

// Plane x grows with pixel x, while y is flipped by measuring down from maxY. With the centre
// offsets 0, minX 100, maxY 50, a ratio of 2 and an 800 by 600 canvas, the point (110, 40) lands
// on pixel (420, 320).
void MainWindow::gpsPosToPixel(double x, double y, int* px, int* py)
{
    // Without a result these zeros stand, and the conversion is made from the plane's origin.
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    if (result)
        result->getDataAreaSize2(&minX, &minY, &maxX, &maxY);
    *px = static_cast<int>(std::floor((x - centerX - minX) * viewRatio)) + mainCanvas->clientWidth() / 2;
    *py = static_cast<int>(std::floor((maxY - (y - centerY)) * viewRatio)) + mainCanvas->clientHeight() / 2;
}

void MainWindow::gpsPosToPixel(Vector2D* p, POINT* out)
{
    int x, y;
    gpsPosToPixel(p->x, p->y, &x, &y);
    out->x = x;
    out->y = y;
}

void MainWindow::gpsPosToPixel(int i, int* px, int* py)
{
    // The result must be loaded before this overload is called.
    InternalPositionInfo position;
    result->getPosition(i, &position);
    gpsPosToPixel(position.x, position.y, px, py);
}

void MainWindow::getPictureRect(int i, int, POINT corners[4])
{
    int x, y;
    gpsPosToPixel(i, &x, &y);
    // The square reaches 10 pixels to each side of the picture's position, whatever the zoom.
    const int half = 10;
    corners[0] = {x - half, y - half};
    corners[1] = {x - half, y + half};
    corners[2] = {x + half, y + half};
    corners[3] = {x + half, y - half};
}

void MainWindow::createDefaultTempPictures() {}

void MainWindow::loadPositionInfo()
{
    // Defaults are set only when loading reports failure, so positions that were loaded are not
    // overwritten.
    if (!result->loadPositionInfo())
        for (int i = 0; i < result->getDataCount(); ++i)
            result->setDefaultInternalPositionInfo(i);
}

void MainWindow::button_InitPictureOnClicked() {}
void MainWindow::InfraredTypeSelect(int) {}

void MainCanvas::drawPictureAll(int) {}
void MainCanvas::drawPicture(int, int) {}
void MainCanvas::drawPictureFrame(int, int) {}
void MainCanvas::PicTypReset() {}
void MainCanvas::drawHotspotAll(int) {}
void MainCanvas::drawHotspot(int, int) {}
void MainCanvas::drawId(int, int) {}
