// Where a picture lies on the main canvas, and its bitmap prepared for the
// current view.
#include <cmath>

#include "Globals.h"
#include "Graphics.h"
#include "MainCanvas.h"
#include "MainWindow.h"
#include "ResultData.h"

// The angle is in radians, as footprintCorners hands it to cos and sin. Here and in the methods
// below, result must exist.
double MainWindow::getDirection(int i)
{
    return result->getDirection(i) + result->getBaseDirection();
}

double MainWindow::getHeight(int i)
{
    return result->getHeight(i);
}

double MainWindow::getPictureRatio(int i)
{
    return getPictureRatio(i, viewRatio);
}

double MainWindow::getPictureRatio(int i, double v)
{
    return result->getPictureRatio(result->getInfraredWidth(), ResultData::getViewAngle(), getHeight(i), v);
}

namespace {

// The corners (0, 0), (0, Ht), (Wt, Ht), (Wt, 0) of a Wt x Ht picture scaled
// by s, turned by theta and centred on (cx, cy).
void footprintCorners(int width, int height, double s, double theta, int cx, int cy, POINT corners[4])
{
    const int u[4] = {0, 0, width, width};
    const int t[4] = {0, height, height, 0};
    double c = std::cos(theta);
    double n = std::sin(theta);
    for (int k = 0; k < 4; ++k) {
        // Corners are measured from the picture's centre, halved in whole pixels. A 640 x 512
        // picture at scale 0.5 and angle 0 puts its first corner at (-320 * 0.5, -256 * 0.5), so
        // 160 left of and 128 above (cx, cy). As y runs downwards, a positive angle turns
        // clockwise on the screen.
        double dx = u[k] - width / 2;
        double dy = t[k] - height / 2;
        corners[k].x = static_cast<LONG>(std::trunc(dx * s * c - dy * s * n)) + cx;
        corners[k].y = static_cast<LONG>(std::trunc(dx * s * n + dy * s * c)) + cy;
    }
}

bool polygonMissesRect(const RECT& r, const POINT corners[4])
{
    // A footprint whose bounding box misses the rectangle needs no regions.
    LONG left = corners[0].x, right = corners[0].x, top = corners[0].y, bottom = corners[0].y;
    for (int k = 1; k < 4; ++k) {
        left = corners[k].x < left ? corners[k].x : left;
        right = corners[k].x > right ? corners[k].x : right;
        top = corners[k].y < top ? corners[k].y : top;
        bottom = corners[k].y > bottom ? corners[k].y : bottom;
    }
    // Strict comparisons leave boxes that merely touch to the region test.
    if (right < r.left || left > r.right || bottom < r.top || top > r.bottom)
        return true;
    // A turned footprint can miss the rectangle although its bounding box overlaps it, near a
    // corner for example; intersecting the real shapes settles that.
    POINT rect[4] = {{r.left, r.top}, {r.left, r.bottom}, {r.right, r.bottom}, {r.right, r.top}};
    HRGN a = CreatePolygonRgn(rect, 4, ALTERNATE);
    HRGN b = CreatePolygonRgn(corners, 4, ALTERNATE);
    // CombineRgn needs an existing region as its destination, so an empty one is made first.
    HRGN both = CreateRectRgn(0, 0, 0, 0);
    int kind = CombineRgn(both, a, b, RGN_AND);
    DeleteObject(a);
    DeleteObject(b);
    DeleteObject(both);
    // A failed combination returns ERROR, which differs from NULLREGION, so the picture then
    // counts as visible.
    return kind == NULLREGION;
}

}  // namespace

void MainWindow::getPictureRect(int i, int type, POINT corners[4])
{
    int cx, cy;
    gpsPosToPixel(i, &cx, &cy);
    footprintCorners(result->getPictureWidth(type), result->getPictureHeight(type), getPictureRatio(i),
                     getDirection(i), cx, cy, corners);
}

void MainWindow::getPictureRect(int i, int type, POINT corners[4], double v)
{
    int cx, cy;
    result->gpsPosToPixel(i, &cx, &cy, v);
    // The position for scale v is taken relative to the canvas centre, so half the client size is
    // added to get canvas pixels.
    if (mainCanvas) {
        cx += mainCanvas->clientWidth() / 2;
        cy += mainCanvas->clientHeight() / 2;
    }
    footprintCorners(result->getPictureWidth(type), result->getPictureHeight(type), getPictureRatio(i, v),
                     getDirection(i), cx, cy, corners);
}

bool MainWindow::excludePicture(int i, int type)
{
    RECT client;
    GetClientRect(mainCanvas->getHandle(), &client);
    POINT corners[4];
    getPictureRect(i, 1, corners);
    return polygonMissesRect(client, corners);
}

// Unlike excludePicture, this tests a rectangle and a scale given by the caller, so it does not
// depend on the current view.
bool MainWindow::excludePictureForScope(RECT r, int i, int type, double v)
{
    POINT corners[4];
    getPictureRect(i, type, corners, v);
    return polygonMissesRect(r, corners);
}

Gdiplus::Bitmap* MainWindow::loadPicture(int i, int type)
{
    wchar_t* path = nullptr;
    result->getFilePath(i, type, &path);
    // The bitmap is turned by the negated direction, while the footprint uses the direction as it
    // is.
    Gdiplus::Bitmap* bitmap = path ? loadBitmap(path, getPictureRatio(i), -getDirection(i), type) : nullptr;
    // The path array from getFilePath is freed here, and the returned bitmap is the caller's to
    // delete. It is null when there is no path or loading fails.
    delete[] path;
    return bitmap;
}

Gdiplus::Bitmap* MainWindow::loadPicture(int i, int type, double ratio)
{
    wchar_t* path = nullptr;
    result->getFilePath(i, type, &path);
    // Here ratio is a view scale, which getPictureRatio turns into the picture's own scale.
    Gdiplus::Bitmap* bitmap = path ? loadBitmap(path, getPictureRatio(i, ratio), -getDirection(i), type) : nullptr;
    delete[] path;
    return bitmap;
}
