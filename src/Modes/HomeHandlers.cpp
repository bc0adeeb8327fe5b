// The HOME handler set of the main canvas: dragging, hover detail, picking
// a picture with Shift+click, and the drawing the other modes fall back on.
#include "ControlPanel.h"
#include "Globals.h"
#include "Graphics.h"
#include "MainCanvas.h"
#include "MainWindow.h"
#include "MiniMap.h"
#include "ResultData.h"

namespace {

// The high bit of GetKeyState says the key is down; the low bit is only its toggle state and must
// not count.
bool keyHeld(int key)
{
    return (GetKeyState(key) & 0x8000) != 0;
}

}  // namespace

void MainWindow::canvas_Main_DefaultProc(HWND canvas, UINT message, WPARAM, LPARAM)
{
    switch (message) {
    case WM_MOUSEMOVE:
        if (keyHeld(VK_LBUTTON) || keyHeld(VK_RBUTTON))
            scroll();
        else
            showHotspotDetail();
        break;
    case WM_LBUTTONDOWN:
        dragX = mouseX;
        dragY = mouseY;
        // With the mouse captured, a left drag goes on getting its moves and the button's release
        // when the cursor leaves the canvas.
        SetCapture(canvas);
        break;
    case WM_LBUTTONUP:
        ReleaseCapture();
        break;
    case WM_RBUTTONDOWN:
        dragX = mouseX;
        dragY = mouseY;
        break;
    default:
        break;
    }
}

// Tests the selected picture first because canvas_Main_DefaultUpdate draws it over the others,
// then the rest from the highest index down: where pictures 3 and 7 overlap, 7 is picked unless 3
// is selected. Gives -1 when no picture lies under the mouse.
int MainWindow::pictureUnderMouse()
{
    int count = result->getDataCount();
    POINT mouse{mouseX, mouseY};
    auto contains = [&](int i) {
        POINT corners[4];
        getPictureRect(i, 1, corners);
        return isPointInPolygon(mouse, 4, corners);
    };
    if (selectedId >= 0 && selectedId < count && contains(selectedId))
        return selectedId;
    for (int i = count - 1; i >= 0; --i)
        if (i != selectedId && contains(i))
            return i;
    return -1;
}

bool MainWindow::canvas_Main_DefaultOnClick()
{
    if (!result) {
        zoomIn(0, mouseX, mouseY);
        canvasUpdate();
        return false;
    }
    if (result->getDataCount() == 0)
        return false;
    // A click without Shift picks -1, so it clears the selection.
    int picked = keyHeld(VK_SHIFT) ? pictureUnderMouse() : -1;
    if (picked == selectedId)
        return true;
    selectedId = picked;
    canvasUpdate();
    return true;
}

bool MainWindow::canvas_Main_DefaultUpdate()
{
    if (!result || result->getDataCount() == 0)
        return false;
    int type = controlPanel->getPictureType();
    mainCanvas->drawPictureAll(type);
    int r = hotspotRingRadius(getViewRatio());
    mainCanvas->drawHotspotAll(r);
    // The selected picture is drawn again after all the others, with its frame and rings, so that
    // no neighbour covers it.
    if (selectedId >= 0) {
        mainCanvas->drawPicture(selectedId, type);
        mainCanvas->drawPictureFrame(selectedId, type);
        mainCanvas->drawHotspot(selectedId, r);
    }
    mainCanvas->drawId(getSelectedId(), result->getDataCount());
    return true;
}
