// The view of the main canvas: scale and centre over the pictures' overview
// box, zooming and dragging it, and the conversions between plane metres and
// canvas pixels.
#include <cmath>

#include "Canvas.h"
#include "Globals.h"
#include "MainCanvas.h"
#include "MainWindow.h"
#include "ProgressBar.h"
#include "ResultData.h"
#include "ViewMath.h"

namespace {

// The view ratio without a folder, and the bounds a zoom keeps to.
constexpr double kDefaultRatio = 10;
constexpr double kMaxRatio = 100;

struct Box {
    double minX, minY, maxX, maxY;
    double width() const { return maxX - minX; }
    double height() const { return maxY - minY; }
};

// floor(value) as an int; far points (a tiny box zooms far in) and undefined
// values stay within the range GDI takes.
int floorToInt(double value)
{
    constexpr double kLimit = 1 << 27;
    if (!(value > -kLimit))
        return -static_cast<int>(kLimit);
    if (value > kLimit)
        return static_cast<int>(kLimit);
    return static_cast<int>(std::floor(value));
}

// The box of the current drawing while a ViewBatch is open.
int batchDepth = 0;
Box batchBox{0, 0, 0, 0};

Box computeOverviewBox()
{
    Box box{0, 0, 0, 0};
    if (result)
        result->getDataAreaSize2(&box.minX, &box.minY, &box.maxX, &box.maxY);
    return box;
}

Box overviewBox()
{
    return batchDepth > 0 ? batchBox : computeOverviewBox();
}

}  // namespace

ViewBatch::ViewBatch()
{
    if (batchDepth++ == 0)
        batchBox = computeOverviewBox();
}

ViewBatch::~ViewBatch()
{
    --batchDepth;
}

double fitViewRatio(double canvasWidth, double canvasHeight, double boxWidth, double boxHeight)
{
    // A side of zero length sets no limit; a box without extent gets the
    // ratio of the empty view.
    bool byWidth = boxWidth > 0 && canvasWidth > 0;
    bool byHeight = boxHeight > 0 && canvasHeight > 0;
    if (byWidth && byHeight)
        return std::fmin(canvasWidth / boxWidth, canvasHeight / boxHeight);
    if (byWidth)
        return canvasWidth / boxWidth;
    if (byHeight)
        return canvasHeight / boxHeight;
    return kDefaultRatio;
}

double zoomedViewRatio(double ratio, int notches, bool folderOpen, double fit)
{
    if (notches == 0)
        return ratio;
    double scale = ratio / 10;
    if (!(scale > 0))
        scale = 1;
    double factor = 1;
    for (int k = 0; k < (notches < 0 ? -notches : notches); ++k)
        factor *= 1.1;
    scale = notches < 0 ? scale / factor : scale * factor;
    if (scale > kMaxRatio / 10)
        return kMaxRatio;
    if (folderOpen && scale < fit / 10)
        return fit;
    return scale * 10;
}

void MainWindow::resetView()
{
    if (!result || !mainCanvas) {
        centerX = 0;
        centerY = 0;
        viewRatio = kDefaultRatio;
        return;
    }
    Box box = overviewBox();
    centerX = box.width() / 2;
    centerY = -box.height() / 2;
    viewRatio = fitViewRatio(mainCanvas->clientWidth(), mainCanvas->clientHeight(), box.width(),
                             box.height());
}

double MainWindow::zoomIn(int notches, int x, int y)
{
    int halfWidth = mainCanvas ? mainCanvas->clientWidth() / 2 : 0;
    int halfHeight = mainCanvas ? mainCanvas->clientHeight() / 2 : 0;
    double v = viewRatio;
    centerX += (x - halfWidth) / v;
    centerY -= (y - halfHeight) / v;
    double fit = 0;
    if (result) {
        Box box = overviewBox();
        // A folder without positions has a box of negative size.
        double width = box.width() > 0 ? box.width() : 0;
        double height = box.height() > 0 ? box.height() : 0;
        if (centerX < 0)
            centerX = 0;
        else if (centerX > width)
            centerX = width;
        if (centerY > 0)
            centerY = 0;
        else if (centerY < -height)
            centerY = -height;
        if (mainCanvas)
            fit = fitViewRatio(mainCanvas->clientWidth(), mainCanvas->clientHeight(), box.width(),
                               box.height());
    }
    viewRatio = zoomedViewRatio(v, notches, result != nullptr, fit);
    return viewRatio;
}

void MainWindow::zoom(int notches, int screenX, int screenY)
{
    if (!mainCanvas)
        return;
    double oldRatio = getViewRatio();
    double oldX = centerX;
    double oldY = centerY;
    RECT rect;
    mainCanvas->getWindowRect(&rect);
    POINT screen{screenX, screenY};
    bool moved = mouseX != dragX || mouseY != dragY;
    if (PtInRect(&rect, screen) && moved && GetKeyState('L') < 0)
        zoomIn(notches, mouseX, mouseY);
    else
        zoomIn(notches, mainCanvas->clientWidth() / 2, mainCanvas->clientHeight() / 2);
    // The hotspot under the cursor changes with the scale.
    showHotspotDetail();
    dragX = mouseX;
    dragY = mouseY;
    if (getViewRatio() == oldRatio && centerX == oldX && centerY == oldY)
        return;
    canvas_MainUpdate();
    immediatelyRedraw();
}

void MainWindow::scroll()
{
    if (!mainCanvas)
        return;
    zoomIn(0, dragX + mainCanvas->clientWidth() / 2 - mouseX,
           dragY + mainCanvas->clientHeight() / 2 - mouseY);
    dragX = mouseX;
    dragY = mouseY;
    canvas_MiniMapUpdate();
    miniMapCanvas->update();
    canvas_MainUpdate();
    mainCanvas->update();
    immediatelyRedraw();
}

void MainWindow::canvasUpdate()
{
    canvas_MiniMapUpdate();
    miniMapCanvas->update();
    canvas_MainUpdate();
    mainCanvas->update();
    if (!ProgressBar::isRunning())
        drawingOwed = false;
}

bool MainWindow::drawingHeld()
{
    if (!ProgressBar::isRunning())
        return false;
    drawingOwed = true;
    return true;
}

void MainWindow::onJobsEnded()
{
    // Nothing is owed when the jobs' callers have drawn since.
    if (drawingOwed && !ProgressBar::isRunning())
        canvasUpdate();
}

void MainWindow::gpsPosToPixel(double x, double y, int* px, int* py)
{
    gpsPosToPixel(x, y, px, py, centerX, centerY, viewRatio);
}

void MainWindow::gpsPosToPixel(Vector2D* p, POINT* out)
{
    int px, py;
    gpsPosToPixel(p->x, p->y, &px, &py);
    out->x = px;
    out->y = py;
}

void MainWindow::gpsPosToPixel(int i, int* px, int* py)
{
    gpsPosToPixel(i, px, py, centerX, centerY, viewRatio);
}

void MainWindow::gpsPosToPixel(double x, double y, int* px, int* py, double cx, double cy, double v)
{
    *px = 0;
    *py = 0;
    if (result) {
        // As ResultData::gpsPosToPixel of (x - cx, y - cy), with the box of
        // the current drawing.
        Box box = overviewBox();
        *px = floorToInt((x - cx - box.minX) * v);
        *py = floorToInt(((box.maxY - box.minY) - (y - cy - box.minY)) * v);
    }
    if (mainCanvas) {
        *px += mainCanvas->clientWidth() / 2;
        *py += mainCanvas->clientHeight() / 2;
    }
}

void MainWindow::gpsPosToPixel(int i, int* px, int* py, double cx, double cy, double v)
{
    InternalPositionInfo position{0, 0, 0, 0};
    if (result)
        result->getPosition(i, &position);
    gpsPosToPixel(position.x, position.y, px, py, cx, cy, v);
}

void MainWindow::pixelToGPSPos(int px, int py, double* x, double* y)
{
    *x = 0;
    *y = 0;
    int halfWidth = mainCanvas ? mainCanvas->clientWidth() / 2 : 0;
    int halfHeight = mainCanvas ? mainCanvas->clientHeight() / 2 : 0;
    if (result) {
        Box box = overviewBox();
        *x = (px - halfWidth) / viewRatio + box.minX;
        *y = box.maxY - (py - halfHeight) / viewRatio;
    }
    *x += centerX;
    *y += centerY;
}
