// The minimap beside the main canvas and the hover detail of the unique
// hotspots on the main canvas.
#include "MiniMap.h"
#include "MiniMapDrawing.h"

#include <cmath>
#include <sstream>

#include "Canvas.h"
#include "ControlPanel.h"
#include "Globals.h"
#include "HotspotDetail.h"
#include "HotspotLinker.h"
#include "MainCanvas.h"
#include "MainWindow.h"
#include "ProgressBar.h"
#include "Resource.h"
#include "ResultData.h"
#include "ViewMath.h"

namespace {

PlaneBox dataBox()
{
    PlaneBox box{0, 0, 0, 0};
    result->getDataAreaSize2(&box.minX, &box.minY, &box.maxX, &box.maxY);
    return box;
}

int floorToInt(double value)
{
    if (!(value > -1e9))
        return -1000000000;
    if (value > 1e9)
        return 1000000000;
    return static_cast<int>(std::floor(value));
}

// The offset of the plotting square inside the minimap's client area.
void miniMapOrigin(Canvas* canvas, int* ox, int* oy)
{
    *ox = (canvas->clientWidth() - kMiniMapSide) / 2;
    *oy = (canvas->clientHeight() - kMiniMapSide) / 2;
}

// Picture i's dot on the minimap, with the overview box and the origin
// computed once by the caller: the box goes over every picture, and the
// origin asks the system for the client area.
void miniMapPoint(const PlaneBox& box, int ox, int oy, int i, int* mx, int* my)
{
    InternalPositionInfo position;
    result->getPosition(i, &position);
    planeToMiniMap(box, position.x, position.y, kMiniMapSide, kMiniMapSide, mx, my);
    *mx += ox;
    *my += oy;
}

const int kDotRadius = 5;
// Beyond this many changed dots the minimap is drawn whole.
const size_t kMostChangedDots = 16;

// The pixels a dot's circle can touch.
RECT dotArea(const MiniMapDrawing::Dot& dot)
{
    return RECT{dot.x - kDotRadius - 1, dot.y - kDotRadius - 1, dot.x + kDotRadius + 2, dot.y + kDotRadius + 2};
}

// Draws the minimap, or only its pixels inside `area`: the background, the
// axes and the dots in their order, each pixel as the whole drawing gives it.
void drawMiniMap(Canvas* canvas, const MiniMapDrawing& drawing, const RECT* area)
{
    HDC dc = canvas->getBackBuffer();
    const int saved = SaveDC(dc);
    const RECT all{0, 0, drawing.width, drawing.height};
    if (area)
        IntersectClipRect(dc, area->left, area->top, area->right, area->bottom);
    FillRect(dc, area ? area : &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    canvas->drawLine(drawing.ox, drawing.height - drawing.oy, drawing.ox, drawing.oy);
    canvas->drawLine(drawing.ox, drawing.height - drawing.oy, drawing.width - drawing.ox, drawing.height - drawing.oy);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(DC_BRUSH));
    for (const MiniMapDrawing::Dot& dot : drawing.dots) {
        RECT touched = dotArea(dot), common;
        if (area && !IntersectRect(&common, &touched, area))
            continue;
        SetDCBrushColor(dc, dot.fill);
        canvas->drawCircle(dot.x, dot.y, kDotRadius);
    }
    RestoreDC(dc, saved);
}

// The areas of the dots that differ between two drawings of one layout;
// false when the layouts differ or too many dots changed.
bool changedDotAreas(const MiniMapDrawing& now, const MiniMapDrawing& shown, std::vector<RECT>* areas)
{
    if (now.ox != shown.ox || now.oy != shown.oy || now.width != shown.width || now.height != shown.height
        || now.dots.size() != shown.dots.size())
        return false;
    for (size_t i = 0; i < now.dots.size(); ++i) {
        if (now.dots[i] == shown.dots[i])
            continue;
        if (areas->size() >= 2 * kMostChangedDots)
            return false;
        areas->push_back(dotArea(shown.dots[i]));
        areas->push_back(dotArea(now.dots[i]));
    }
    return true;
}

bool isBestPicture(const std::vector<HotspotIdList>& list, int i)
{
    for (const HotspotIdList& entry : list)
        if (entry.bestpicnum == i)
            return true;
    return false;
}

}  // namespace

void planeToMiniMap(const PlaneBox& box, double x, double y, int w, int h, int* px, int* py)
{
    double dx = box.maxX - box.minX;
    double dy = box.maxY - box.minY;
    if (dx > 0 && dy > 0) {
        if (dx > dy) {
            *px = floorToInt((x - box.minX) / dx * w);
            *py = floorToInt(h - (y - box.minY) / dy * h * dy / dx);
        } else {
            *px = floorToInt((x - box.minX) / dx * w * dx / dy);
            *py = floorToInt(h - (y - box.minY) / dy * h);
        }
        return;
    }
    // A line or a point: the longer side alone sets the scale.
    double side = dx > dy ? dx : dy;
    if (!(side > 0)) {
        *px = 0;
        *py = h;
        return;
    }
    *px = floorToInt((x - box.minX) / side * w);
    *py = floorToInt(h - (y - box.minY) / side * h);
}

void miniMapToPlane(const PlaneBox& box, int mx, int my, int L, double* x, double* y)
{
    double dx = box.maxX - box.minX;
    double dy = box.maxY - box.minY;
    if (dx > 0 && dy > 0) {
        *x = mx * dx / (dx > dy ? L : L * dx / dy) + box.minX;
        *y = (L - my) * dy / (dx > dy ? L * dy / dx : L) + box.minY;
        return;
    }
    double side = dx > dy ? dx : dy;
    *x = mx * side / L + box.minX;
    *y = (L - my) * side / L + box.minY;
}

void gpsPosToMiniMapPixel(int i, int w, int h, int* px, int* py)
{
    InternalPositionInfo position;
    result->getPosition(i, &position);
    planeToMiniMap(dataBox(), position.x, position.y, w, h, px, py);
}

int getNearestId(double x, double y)
{
    if (!result || result->getDataCount() == 0)
        return -1;
    int nearest = -1;
    double best = 0;
    for (int i = 0; i < result->getDataCount(); ++i) {
        InternalPositionInfo p;
        result->getPosition(i, &p);
        double d = (p.x - x) * (p.x - x) + (p.y - y) * (p.y - y);
        if (nearest < 0 || d < best) {
            nearest = i;
            best = d;
        }
    }
    return nearest;
}

int hoverRadiusSquared(double ratio)
{
    if (ratio < 1)
        return 16;
    int r = static_cast<int>(2 * ratio + 2);
    return r * r;
}

int hotspotRingRadius(double ratio)
{
    return ratio < 1 ? 2 : static_cast<int>(2 * ratio);
}

std::wstring hundredthsText(double value)
{
    std::wostringstream text;
    text << std::floor(value * 100 + 0.5) / 100;
    return text.str();
}

std::wstring hotspotDetailText(const HotspotDetail& detail, int listPosition)
{
    // Each text is copied out of the buffer before the next one is read.
    auto str = [](int id) {
        wchar_t buffer[Resource::kStringSize];
        return std::wstring(Resource::getString(id, buffer));
    };
    auto number = [](double value) {
        wchar_t buffer[64];
        swprintf(buffer, 64, L"%.8g", value);
        return std::wstring(buffer);
    };
    std::wstring text;
    if (listPosition >= 0)
        text += str(134) + std::to_wstring(listPosition + 1) + L"\n";
    text += str(801) + (detail.panelName ? std::wstring(detail.panelName) : str(133)) + L"\n";
    text += str(125) + number(detail.latitude) + str(135) + L"\n";
    text += str(126) + number(detail.longitude) + str(135) + L"\n";
    text += str(132) + hundredthsText(detail.temp) + str(903) + L"\n";
    text += str(160);
    text += std::isnan(detail.aveTemp) ? str(161) : hundredthsText(detail.aveTemp) + str(903);
    return text;
}

void MainWindow::canvas_MiniMapUpdate()
{
    if (drawingHeld())
        return;
    Canvas* canvas = miniMapCanvas;
    if (!result || result->getDataCount() == 0) {
        miniMapDrawn = MiniMapDrawing();
        canvas->clear(static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        return;
    }
    int currentMode = controlPanel->getMode();
    bool* linked = currentMode == 4 && hotspotLinker ? hotspotLinker->linkedPictures(0) : nullptr;
    MiniMapDrawing drawing;
    miniMapOrigin(canvas, &drawing.ox, &drawing.oy);
    RECT client;
    canvas->getClientRect(&client);
    drawing.width = client.right;
    drawing.height = client.bottom;
    const PlaneBox box = dataBox();
    for (int i = 0; i < result->getDataCount(); ++i) {
        COLORREF fill;
        if (i == selectedId)
            fill = RGB(255, 255, 0);
        else if (mode == 0 && isBestPicture(hotspotIdList, i))
            fill = RGB(250, 210, 0);
        else if (mode == 4 && result->isAroundPicture(selectedId, i))
            fill = RGB(0, 192, 0);
        else if (linked && linked[i])
            fill = RGB(0, 192, 255);
        else if (result->existHotspot(i))
            fill = RGB(255, 0, 0);
        else
            fill = RGB(0, 0, 255);
        int mx, my;
        miniMapPoint(box, drawing.ox, drawing.oy, i, &mx, &my);
        drawing.dots.push_back(MiniMapDrawing::Dot{mx, my, fill});
    }
    delete[] linked;
    // Only this function draws the minimap's back buffer. What stays the
    // same stays (a drag of the main canvas changes nothing here, an edit
    // of hotspots one picture's colour).
    std::vector<RECT> changed;
    if (changedDotAreas(drawing, miniMapDrawn, &changed)) {
        for (const RECT& area : changed)
            drawMiniMap(canvas, drawing, &area);
    } else {
        drawMiniMap(canvas, drawing, nullptr);
    }
    miniMapDrawn = std::move(drawing);
}

void MainWindow::canvas_MiniMapOnClicked()
{
    if (!result)
        return;
    resultDataSave();
    const PlaneBox box = dataBox();
    int ox, oy;
    miniMapOrigin(miniMapCanvas, &ox, &oy);
    for (int i = 0; i < result->getDataCount(); ++i) {
        int mx, my;
        miniMapPoint(box, ox, oy, i, &mx, &my);
        int d2 = (mx - miniMouseX) * (mx - miniMouseX) + (my - miniMouseY) * (my - miniMouseY);
        if (!miniMapHit(d2))
            continue;
        selectedId = i;
        controlPanel->enableButton();
        controlPanel->updateMode();
        resultDataWrite();
        canvasUpdate();
        return;
    }
}

void MainWindow::canvas_MiniMapOnDblClicked()
{
    if (!result || result->getDataCount() == 0)
        return;
    int ox, oy;
    miniMapOrigin(miniMapCanvas, &ox, &oy);
    double x, y;
    miniMapToPlane(dataBox(), miniMouseX - ox, miniMouseY - oy, kMiniMapSide, &x, &y);
    // The side panel's values belong to the picture they were loaded for:
    // store them before the selection changes and load the new picture's.
    resultDataSave();
    selectedId = getNearestId(x, y);
    if (selectedId == -1) {
        controlPanel->disableButton();
    } else {
        controlPanel->enableButton();
        controlPanel->updateMode();
        resultDataWrite();
    }
    canvasUpdate();
}

bool MainWindow::mouseOnUniqueHotspot(int k, int r2)
{
    Vector2D p = result->getAllHotspotPos(k);
    int px, py;
    gpsPosToPixel(p.x, p.y, &px, &py);
    long long ddx = px - mouseX, ddy = py - mouseY;
    return ddx * ddx + ddy * ddy < r2;
}

int MainWindow::getHotspotId(int, int)
{
    // A job's worker may be rebuilding the unique hotspots.
    if (!result || ProgressBar::isRunning())
        return -1;
    int r2 = hoverRadiusSquared(getViewRatio());
    // One overview box for the whole test: each conversion would otherwise
    // go over every picture.
    ViewBatch batch;
    for (int k = 0; k < result->getAllHotspotCount(); ++k)
        if (mouseOnUniqueHotspot(k, r2))
            return k;
    return -1;
}

void MainWindow::showHotspotDetail()
{
    // The balloon shown stays while a job's worker may be rebuilding the
    // unique hotspots.
    if (!result || ProgressBar::isRunning())
        return;
    int k = getHotspotId(mouseX, mouseY);
    if (k < 0) {
        hideHotspotDetail();
        return;
    }
    if (k == selectedHotspotId)
        return;
    const int listPosition = hotspotIdListEntryOf(k);
    HotspotDetail detail = result->getHotspotDetail(k);
    std::wstring text = hotspotDetailText(detail, listPosition);
    delete[] detail.fileNameIr;
    delete[] detail.fileNameVb;
    mainCanvas->addBalloonToolTipForRect(text.c_str());
    mainCanvas->setToolTipPopupTime(32767);
    selectedHotspotId = k;
}

void MainWindow::hideHotspotDetail()
{
    if (mainCanvas)
        mainCanvas->deleteToolTip();
    selectedHotspotId = -1;
}

void MainWindow::dropHotspotDetailOffItsHotspot()
{
    if (selectedHotspotId < 0)
        return;
    // Only HOME and the management numbers show the plane under the mouse;
    // the other modes' canvases show the hotspot nowhere.
    if (mode != 0 && mode != 5) {
        hideHotspotDetail();
        return;
    }
    // The balloon shown stays while a job's worker may be rebuilding the
    // unique hotspots.
    if (ProgressBar::isRunning())
        return;
    if (!result || selectedHotspotId >= result->getAllHotspotCount()
        || !mouseOnUniqueHotspot(selectedHotspotId, hoverRadiusSquared(getViewRatio())))
        hideHotspotDetail();
}
