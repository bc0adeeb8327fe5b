// The management-number mode on the main canvas: drawing blocks by drag or
// four clicks, selecting them, the copy selection with its paste and move,
// deletion, and the blocks' hotspot counts.
#include <vector>

#include "ControlPanel.h"
#include "Globals.h"
#include "Graphics.h"
#include "MainCanvas.h"
#include "MainWindow.h"
#include "PanelData.h"
#include "PanelSelection.h"
#include "PanelSettingData.h"
#include "ResultData.h"

namespace {

Vector2D planePoint(MainWindow* window, int px, int py)
{
    Vector2D p;
    window->pixelToGPSPos(px, py, &p.x, &p.y);
    return p;
}

POINT canvasPoint(MainWindow* window, Vector2D p)
{
    POINT out;
    window->gpsPosToPixel(&p, &out);
    return out;
}

bool copyOrMove(const PanelSettingData* settings)
{
    return settings->getMode() == Copy || settings->getMode() == MouseMove;
}

// The drag rectangle's outline as the rubber band.
void setRectangleBand(PanelSettingData* settings)
{
    const int l = settings->getRectLeft(), t = settings->getRectTop();
    const int r = settings->getRectRight(), b = settings->getRectBottom();
    settings->setPoint(0, l, t);
    settings->setPoint(1, l, b);
    settings->setPoint(2, r, b);
    settings->setPoint(3, r, t);
    // The count is the index of the last point to draw, not the number of points: 3 makes
    // paintPanelSettingBand draw all four corners.
    settings->setPointCount(3);
}

}  // namespace

void MainWindow::canvas_Main_PanelSettingProc(HWND canvas, UINT message, WPARAM, LPARAM)
{
    if (!panelData)
        return;
    POINT at{mouseX, mouseY};
    mainCanvas->clipPos(at);
    switch (message) {
    case WM_PAINT:
        paintPanelSettingBand(canvas);
        break;
    case WM_MOUSEMOVE:
        onPanelSettingMouseMove(canvas, at);
        break;
    case WM_LBUTTONDOWN:
        onPanelSettingButtonDown(canvas, at);
        break;
    case WM_LBUTTONUP:
        // Only a press that began a drag sets pendingClick. A press refused because it hit a
        // block, or a four-point click, does not set it, so its release does nothing here.
        if (pendingClick)
            canvas_Main_PanelSettingOnLButtonUp(at.x, at.y);
        break;
    case WM_RBUTTONDOWN:
        dragX = mouseX;
        dragY = mouseY;
        // A right press also abandons a four-point block that was begun.
        panelSettingData->clearPointCount();
        break;
    default:
        break;
    }
}

void MainWindow::paintPanelSettingBand(HWND canvas)
{
    // Painting here validates the canvas, so the static control's own
    // painting afterwards does not cover the band.
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(canvas, &paint);
    mainCanvas->transfer(dc);
    const int count = panelSettingData->getPointCount();
    if (count > 0) {
        HPEN pen = CreatePen(PS_DASH, 1, RGB(255, 255, 255));
        HGDIOBJ previousPen = SelectObject(dc, pen);
        HGDIOBJ previousBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        SetBkMode(dc, TRANSPARENT);
        POINT band[4];
        // Points 0 to count are drawn: a count of 1 gives a line, 3 the closed quadrilateral. The
        // test against 4 keeps getPoint from returning null here.
        for (int k = 0; k <= count && k < 4; ++k)
            band[k] = *panelSettingData->getPoint(k);
        Polygon(dc, band, count + 1 < 4 ? count + 1 : 4);
        // The pen has to leave the device context before it is deleted; the stock brush needs no
        // deletion.
        SelectObject(dc, previousBrush);
        SelectObject(dc, previousPen);
        DeleteObject(pen);
    }
    EndPaint(canvas, &paint);
}

void MainWindow::onPanelSettingMouseMove(HWND canvas, POINT at)
{
    PanelSettingData* settings = panelSettingData;
    // Without a pending click the mouse is hovering or scrolling; with one, the left button is
    // dragging.
    if (!pendingClick) {
        showHotspotDetail();
        if (GetKeyState(VK_RBUTTON) < 0)
            scroll();
        // The corner not yet clicked follows the cursor: after two clicks the count is 2, so point
        // 2 moves while 0 and 1 stay.
        if (settings->getMode() == FourPoint)
            settings->setPoint(settings->getPointCount(), at.x, at.y);
    } else if (settings->getMode() == MouseMove && settings->getCopyIdSize() > 0) {
        // With a selection to move, the band is a line from the start of the drag to the cursor
        // instead of a rectangle.
        settings->setRectRight(at.x);
        settings->setRectBottom(at.y);
        settings->setPoint(0, settings->getRectLeft(), settings->getRectTop());
        settings->setPoint(1, at.x, at.y);
        settings->setPointCount(1);
    } else if (settings->getMode() != FourPoint) {
        settings->setRectRight(at.x);
        settings->setRectBottom(at.y);
        setRectangleBand(settings);
    }
    // The background is not erased, which keeps the moving band from flickering.
    InvalidateRect(canvas, nullptr, FALSE);
}

void MainWindow::onPanelSettingButtonDown(HWND canvas, POINT at)
{
    PanelSettingData* settings = panelSettingData;
    const int mode5 = settings->getMode();
    // A new block may not start on an existing one, so such a press is dropped. The copy and move
    // modes skip this test, since their drags may start on a block.
    if (mode5 == TwoPoint || mode5 == FourPoint) {
        const Vector2D p = planePoint(this, at.x, at.y);
        if (panelData->findPanel(p.x, p.y) != -1)
            return;
        if (mode5 == FourPoint) {
            // The corner is where the button went down, also without a move before it.
            settings->setPoint(settings->getPointCount(), at.x, at.y);
            // The fourth click arrives with the count at 3. The points are cleared whether or not
            // a block came of them, so the next click is corner 0 again.
            if (settings->getPointCount() + 1 > 3) {
                if (createPanel4Points())
                    canvasUpdate();
                settings->clearPoints();
            } else {
                settings->setPointCount(settings->getPointCount() + 1);
            }
            return;
        }
    }
    // A second press during a drag must not replace the starting point.
    if (pendingClick)
        return;
    pendingClick = 1;
    settings->setRectLeft(at.x);
    settings->setRectTop(at.y);
    // The release in copy mode does not set the end point, so it is set here for a click without a
    // move. The release in two-point mode sets its own.
    if (mode5 != TwoPoint) {
        settings->setRectRight(at.x);
        settings->setRectBottom(at.y);
    }
    // With the mouse captured, the release reaches this canvas even when the button goes up
    // outside it.
    SetCapture(canvas);
}

// Ends the drag begun in onPanelSettingButtonDown. The mode decides whether the rectangle becomes
// a block, a selection or a move; the band is then removed and the canvas redrawn whatever the
// outcome.
bool MainWindow::canvas_Main_PanelSettingOnLButtonUp(int x, int y)
{
    PanelSettingData* settings = panelSettingData;
    pendingClick = 0;
    ReleaseCapture();
    switch (settings->getMode()) {
    case TwoPoint:
        settings->setRectRight(x);
        settings->setRectBottom(y);
        settings->clearPointCount();
        createPanel2Points();
        break;
    case Copy:
        panelFind();
        break;
    case MouseMove:
        // Move mode takes two drags: with nothing selected the drag selects blocks, and the next
        // one moves them. If the check refuses the move, the selection stays for another try.
        if (settings->getCopyIdSize() > 0) {
            settings->setRectRight(x);
            settings->setRectBottom(y);
            if (panelPosCheck())
                panelMove();
        } else {
            panelFind();
        }
        break;
    default:
        break;
    }
    settings->clearPointCount();
    canvasUpdate();
    return true;
}

bool MainWindow::canvas_Main_PanelSettingOnClick()
{
    if (!panelData)
        return true;
    const Vector2D p = planePoint(this, mouseX, mouseY);
    const int block = panelData->findPanel(p.x, p.y);
    // Compared before the new selection is stored, so that a click on the block already selected
    // causes no redraw.
    const bool changed = block != panelData->getSelectedPanelId();
    panelData->setSelectedPanelId(block);
    if (block == -1) {
        controlPanel->disableControl();
    } else {
        updatePanelSettingInfo();
        controlPanel->enableControl();
    }
    if (changed)
        canvasUpdate();
    return true;
}

bool MainWindow::canvas_Main_PanelSettingOnDblClick()
{
    return true;
}

bool MainWindow::canvas_Main_PanelSettingUpdate()
{
    if (!result || result->getDataCount() == 0)
        return false;
    const int type = controlPanel->getPictureType();
    const std::vector<int> ids = panelSettingData->getCopyIds();
    mainCanvas->setNumberdrawPictureAll(type, !ids.empty());
    // The size grows with the zoom but never falls below 2: a ratio of 1.7 gives 3, a ratio of 0.5
    // gives 2.
    if (type == 1 || type == 2)
        mainCanvas->drawHotspotAll(getViewRatio() >= 1 ? static_cast<int>(2 * getViewRatio()) : 2);
    mainCanvas->drawPanelSetting();
    if (copyOrMove(panelSettingData) && !ids.empty()) {
        // A second copy, because data() of the const list would not give a writable pointer.
        std::vector<int> shown = ids;
        mainCanvas->drawMultiSelectedPanels(shown.data(), static_cast<int>(shown.size()));
    }
    return true;
}

int MainWindow::panelFind(int x, int y)
{
    if (!panelData)
        return -1;
    const Vector2D p = planePoint(this, x, y);
    return panelData->findPanel(p.x, p.y);
}

// Replaces the copy selection with the blocks whose four corners all lie in the drag rectangle; a
// block partly inside is left out. Going through the blocks by index makes the selection
// ascending.
bool MainWindow::panelFind()
{
    PanelSettingData* settings = panelSettingData;
    settings->ClearCopyIdSize();
    for (int i = 0; panelData && i < panelData->getPanelNameCountMax(); ++i) {
        POINT corners[4];
        for (int k = 0; k < 4; ++k)
            corners[k] = canvasPoint(this, panelData->getPoint(i, k));
        if (outlineInsideDrag(corners, settings->getRectLeft(), settings->getRectTop(), settings->getRectRight(),
                              settings->getRectBottom()))
            settings->addCopyId(i);
    }
    return settings->getCopyIdSize() > 0;
}

// Tells whether the selection, shifted as the current mode would shift it, stays inside the
// canvas. False too when the selection holds no block.
bool MainWindow::panelPosCheck()
{
    PanelSettingData* settings = panelSettingData;
    PlaneBox box;
    if (!panelData || !selectionBounds(*panelData, settings->getCopyIds(), &box))
        return false;
    // Pixel y runs downwards, so the south-west corner supplies left and bottom, the north-east
    // one right and top.
    const POINT southWest = canvasPoint(this, Vector2D{box.minX, box.minY});
    const POINT northEast = canvasPoint(this, Vector2D{box.maxX, box.maxY});
    const RECT canvasBox{southWest.x, northEast.y, northEast.x, southWest.y};
    int dx = 0, dy = 0;
    if (settings->getMode() == Copy) {
        // The box's top left corner goes to the cursor, matching pasteOffset: with left at 100 and
        // the cursor at 250, dx is 150.
        dx = mouseX - canvasBox.left;
        dy = mouseY - canvasBox.top;
    } else if (settings->getMode() == MouseMove) {
        dx = settings->getRectRight() - settings->getRectLeft();
        dy = settings->getRectBottom() - settings->getRectTop();
    }
    RECT client;
    mainCanvas->getClientRect(&client);
    return shiftedBoxInside(canvasBox, dx, dy, client);
}

// The edges themselves count as outside, and a null rectangle gives false.
bool MainWindow::mouseCursorLocationCheck(RECT* rect)
{
    return rect && rect->left < mouseX && mouseX < rect->right && rect->top < mouseY && mouseY < rect->bottom;
}

// Needs panelData, which it does not test itself: the release calls it only after panelPosCheck,
// which fails without it.
void MainWindow::panelMove()
{
    PanelSettingData* settings = panelSettingData;
    // Both ends of the drag are turned into plane points, and their difference moves every block
    // by the same distance in metres.
    const Vector2D from = planePoint(this, settings->getRectLeft(), settings->getRectTop());
    const Vector2D to = planePoint(this, settings->getRectRight(), settings->getRectBottom());
    for (int id : settings->getCopyIds()) {
        if (id < 0 || id >= panelData->getPanelNameCountMax())
            continue;
        panelData->movePanel(id, to.x - from.x, to.y - from.y);
        // The count belongs to the ground a block covers, so it is taken again after the move.
        updateHotspotCount(id);
    }
    updatePanelSettingInfo();
    // Cleared only now, because the loop walks the selection by reference. The next drag therefore
    // selects again.
    settings->ClearCopyIdSize();
}

void MainWindow::PanelSettingPanelCopy()
{
    PanelSettingData* settings = panelSettingData;
    PlaneBox box;
    if (!panelData || !selectionBounds(*panelData, settings->getCopyIds(), &box)) {
        if (panelData)
            panelData->setSelectedPanelId(-1);
        updatePanelSettingInfo();
        return;
    }
    // One offset serves the whole selection, so the copies keep their places relative to each
    // other.
    const Vector2D offset = pasteOffset(box, planePoint(this, mouseX, mouseY));
    // Taken before the loop adds blocks, so only blocks that existed at the start can be sources.
    const int count = panelData->getPanelNameCountMax();
    int last = -1;
    HPEN pen = CreatePen(PS_SOLID, 3, RGB(255, 255, 255));
    HGDIOBJ previous = mainCanvas->selectGdiObject(pen);
    for (int i = 0; i < settings->getCopyIdSize(); ++i) {
        const int source = settings->getCopyId(i);
        if (source < 0 || source >= count)
            continue;
        Vector2D corners[4];
        POINT outline[5];
        for (int k = 0; k < 4; ++k) {
            const Vector2D p = panelData->getPoint(source, k);
            corners[k] = Vector2D{p.x + offset.x, p.y + offset.y};
            outline[k] = canvasPoint(this, corners[k]);
        }
        outline[4] = outline[0];
        mainCanvas->drawPolyline(outline, 5);
        last = panelData->panelSettingAdd(corners);
        // A copy takes over the internal split of its source, but its hotspots are counted at the
        // new place.
        const SIZE split = panelData->getInternalSplitCount(source);
        panelData->setInternalSplitCount(last, split.cx, split.cy);
        updateHotspotCount(last);
        settings->setCopyId(i, -1);
    }
    mainCanvas->selectGdiObject(previous);
    DeleteObject(pen);
    // The last copy is selected just while the setting info is updated; afterwards no block is
    // selected.
    panelData->setSelectedPanelId(last);
    updatePanelSettingInfo();
    settings->ClearCopyIdSize();
    panelData->setSelectedPanelId(-1);
}

void MainWindow::PanelSettingPanelDelete()
{
    // With -1 as the selected block, only the copy selection can be removed.
    removePanelBlocks(-1);
}

void MainWindow::removePanelBlocks(int selected)
{
    if (!panelData)
        return;
    PanelSettingData* settings = panelSettingData;
    const std::vector<int> none;
    // Outside copy and move mode the selection is neither removed nor cleared, and an empty list
    // stands in for it.
    const std::vector<int>& copied = copyOrMove(settings) ? settings->getCopyIds() : none;
    // The list is complete before the first deletion, so the shrinking number of blocks does not
    // affect which indices are accepted.
    for (int i : blocksToRemove(selected, copied, panelData->getPanelNameCountMax()))
        panelData->panelSettingDelete(i);
    if (copyOrMove(settings))
        settings->ClearCopyIdSize();
    panelData->setSelectedPanelId(-1);
}

int MainWindow::updateHotspotCount(int block)
{
    if (!panelData || block < 0 || block >= panelData->getPanelNameCountMax())
        return 0;
    // Without a result the stored count becomes 0 instead of keeping an old value.
    const int count = result ? result->getHotspotCountInArea(panelData->getPanelPos(block), 4) : 0;
    panelData->setHotspotCount(block, count);
    return count;
}

void MainWindow::recountPanelHotspots()
{
    for (int b = 0; panelData && b < panelData->getPanelNameCountMax(); ++b)
        updateHotspotCount(b);
}
