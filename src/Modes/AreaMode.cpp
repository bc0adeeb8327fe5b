// The analysis-area mode: vertices clicked on the main canvas, taken back,
// closed into a region, cleared.
#include <algorithm>
#include <vector>

#include "AreaGeometry.h"
#include "ControlPanel.h"
#include "Globals.h"
#include "MainCanvas.h"
#include "MainWindow.h"
#include "ResultData.h"

namespace {

const int kHeldKinds = 1000;

// The kind of the segment being added and the kinds of the last segments
// drawn (the first vertex has none), oldest first, modecount of them.
int checkcondition = Straight;
int modedata[kHeldKinds];
int modecount = 0;

// Past the held number the oldest kind gives way: the turn-back test reads
// only the last one.
void holdSegmentKind(int kind)
{
    if (modecount == kHeldKinds) {
        std::copy(modedata + 1, modedata + kHeldKinds, modedata);
        --modecount;
    }
    modedata[modecount++] = kind;
}

int lastSegmentKind()
{
    return modecount > 0 ? modedata[modecount - 1] : 0;
}

POINT clampedMouse(MainWindow* window)
{
    POINT p{window->mouseX, window->mouseY};
    window->getMainCanvas()->clipPos(p);
    return p;
}

POINT canvasPoint(MainWindow* window, const Vector2D& v)
{
    POINT p;
    window->gpsPosToPixel(v.x, v.y, reinterpret_cast<int*>(&p.x), reinterpret_cast<int*>(&p.y));
    return p;
}

}  // namespace

bool MainWindow::canvas_Main_AreaSettingOnClick()
{
    if (areaClosed == 1)
        return true;
    checkcondition = GetKeyState(VK_SHIFT) < 0 ? Diagonal : Straight;
    HPEN pen = CreatePen(PS_SOLID, 2, RGB(255, 255, 255));
    HGDIOBJ previous = mainCanvas->selectGdiObject(pen);
    POINT mouse = clampedMouse(this);
    Vector2D p;
    pixelToGPSPos(mouse.x, mouse.y, &p.x, &p.y);
    Vector2D vertex;
    if (!areaVertexForClick(areaPoints, lastSegmentKind(), checkcondition, p, &vertex)) {
        mainCanvas->selectGdiObject(previous);
        DeleteObject(pen);
        immediatelyRedraw();
        areaDrawing = 1;
        return true;
    }
    POINT at = canvasPoint(this, vertex);
    if (!areaPoints.empty()) {
        POINT from = canvasPoint(this, areaPoints.back());
        mainCanvas->drawLine(from.x, from.y, at.x, at.y);
        holdSegmentKind(checkcondition);
    }
    mainCanvas->drawCircle(at.x, at.y, 2);
    areaPoints.push_back(vertex);
    mainCanvas->selectGdiObject(previous);
    DeleteObject(pen);
    immediatelyRedraw();
    areaDrawing = 1;
    return true;
}

bool MainWindow::canvas_Main_AreaSettingUpdate()
{
    if (!result || result->getDataCount() == 0)
        return false;
    // The region is in canvas pixels: the view, the canvas or the pictures'
    // positions may have changed since it was built, in this mode or another.
    if (areaClosed)
        rebuildAreaRegion();
    mainCanvas->drawPictureAll(1);
    mainCanvas->drawHotspotArea(2);
    mainCanvas->drawAreaSetting();
    return true;
}

bool MainWindow::canvas_Main_AreaSettingOnDblClick()
{
    if (areaClosed == 1 || areaPoints.size() < 2)
        return true;
    modecount = 0;
    AreaSettingComplete();
    controlPanel->enableControl();
    return true;
}

void MainWindow::canvas_Main_AreaSettingProc(HWND canvas, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_RBUTTONDOWN:
        AreaSettingCancel();
        break;
    case WM_MOUSEMOVE:
        if (areaDrawing && !areaPoints.empty())
            InvalidateRect(canvas, nullptr, FALSE);
        break;
    case WM_PAINT:
        if (areaDrawing && !areaPoints.empty())
            drawAreaRubberBand(canvas);
        break;
    default:
        break;
    }
}

void MainWindow::drawAreaRubberBand(HWND canvas)
{
    // Painting here validates the canvas, so the static control's own
    // painting afterwards does not copy the back buffer over the band.
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(canvas, &paint);
    mainCanvas->transfer(dc);
    HPEN pen = CreatePen(PS_SOLID, 2, RGB(255, 255, 255));
    HGDIOBJ previous = SelectObject(dc, pen);
    POINT from = canvasPoint(this, areaPoints.back());
    POINT to = clampedMouse(this);
    MoveToEx(dc, from.x, from.y, nullptr);
    LineTo(dc, to.x, to.y);
    SelectObject(dc, previous);
    DeleteObject(pen);
    EndPaint(canvas, &paint);
}

void MainWindow::AreaSettingCancel()
{
    if (areaClosed == 1 || areaPoints.empty())
        return;
    areaPoints.pop_back();
    // The first vertex ends no segment.
    if (!areaPoints.empty() && modecount > 0)
        --modecount;
    canvas_MainUpdate();
    immediatelyRedraw();
}

void MainWindow::AreaSettingComplete()
{
    if (!squareAreaPolygon(&areaPoints))
        return;
    rebuildAreaRegion();
    if (areaRegion) {
        areaDrawing = 0;
        areaClosed = 1;
    }
    canvas_MainUpdate();
    immediatelyRedraw();
}

void MainWindow::rebuildAreaRegion()
{
    if (areaRegion)
        DeleteObject(areaRegion);
    areaRegion = nullptr;
    if (areaPoints.size() < 3)
        return;
    std::vector<POINT> corners;
    for (const Vector2D& v : areaPoints)
        corners.push_back(canvasPoint(this, v));
    areaRegion = CreatePolygonRgn(corners.data(), static_cast<int>(corners.size()), WINDING);
}

void MainWindow::AreaSettingClear()
{
    AreaSettingInit();
    controlPanel->disableControl();
    canvas_MainUpdate();
    immediatelyRedraw();
}

void MainWindow::AreaSettingInit()
{
    areaPoints.clear();
    modecount = 0;
    areaDrawing = 0;
    areaClosed = 0;
    if (areaRegion)
        DeleteObject(areaRegion);
    areaRegion = nullptr;
}
