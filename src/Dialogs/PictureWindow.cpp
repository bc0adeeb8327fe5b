// The single-picture window.
#include "PictureWindow.h"

#include <gdiplus.h>

#include <cmath>
#include <memory>
#include <string>

#include "Canvas.h"
#include "DataTypes.h"
#include "Globals.h"
#include "Graphics.h"
#include "HotspotLinker.h"
#include "MainWindow.h"
#include "ProgressBar.h"
#include "ResultData.h"

// Set when a window initialises and cleared in onDestroy by the window it names, so it does not
// outlive that window.
HWND Popuphandle = nullptr;
// Carries the picture from create to WM_INITDIALOG, because the creation parameter holds only the
// editable flag.
int selectnumber = 0;

namespace {

// Bit 31 of the creation parameter carries the editable flag.
const LPARAM kEditableBit = static_cast<LPARAM>(0x80000000u);
// Serves as both the drawn radius and the hit radius, so a double click inside a circle hits its
// hotspot.
const int kHotspotRadius = 10;
// STN_DBLCLK of the picture box.
const WORD kPictureBoxDoubleClick = 1;

// Null when the handle has no object or its object is of another class; callers test for that.
PictureWindow* objectOf(HWND dialog)
{
    return dynamic_cast<PictureWindow*>(Window::fromHandle(dialog));
}

// A hotspot's place in the turned picture: the picture of width x height
// (pixels) turned by cos/sin about its centre, drawn centred on (cx, cy).
POINT turnedPoint(POINT hotspot, int width, int height, double c, double s, int cx, int cy)
{
    // Offsets are taken from the picture's centre, turned, and cut toward zero. For a 640 x 512
    // picture with c = 0, s = 1 and the centre drawn at (256, 320), hotspot (420, 256) has dx =
    // 100, dy = 0 and lands at (256, 420). The double-click handling in hotspot() inverts this
    // formula, so the two must change together.
    const double dx = hotspot.x - width / 2, dy = hotspot.y - height / 2;
    return POINT{cx + static_cast<LONG>(std::trunc(c * dx - s * dy)),
                 cy + static_cast<LONG>(std::trunc(s * dx + c * dy))};
}

bool withinRadius(POINT a, int x, int y)
{
    // Compares squares and leaves out the rim: an offset of (6, 7) gives 85 and is inside, (6, 8)
    // gives exactly 100 and is outside.
    const double dx = a.x - x, dy = a.y - y;
    return dx * dx + dy * dy < kHotspotRadius * kHotspotRadius;
}

}  // namespace

PictureWindow::PictureWindow(HWND dialog, int editable, int picture)
    : Dialog(dialog), picture(picture), angle(0), editable(editable), pictureBox(nullptr), lastX(0), lastY(0)
{
}

PictureWindow::~PictureWindow()
{
    delete pictureBox;
}

HWND PictureWindow::create(Window* parent, int flag, int picture)
{
    selectnumber = picture;
    return Dialog::create(parent, handleEvent, flag ? kEditableBit : 0);
}

INT_PTR CALLBACK PictureWindow::handleEvent(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        // The window owns this object: nothing else keeps the pointer here, and onDestroy deletes
        // it.
        PictureWindow* window = new PictureWindow(dialog, (lParam & kEditableBit) ? 1 : 0, selectnumber);
        // The picture box is created by update, so its handler can be installed only afterwards.
        // The box is still null when update returned early.
        window->update();
        if (window->pictureBox)
            window->pictureBox->setHandler(handlePictureBoxEvent);
        UpdateWindow(dialog);
        window->show();
        Popuphandle = dialog;
        return 1;
    }
    // Messages sent before WM_INITDIALOG find no object yet and get the default handling.
    PictureWindow* window = objectOf(dialog);
    if (!window)
        return 0;
    switch (message) {
    case WM_ACTIVATE: window->update(); return 0;
    case WM_ENABLE: window->onEnable(wParam != FALSE); return 0;
    case WM_DRAWITEM: window->onDrawItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)); return 1;
    case WM_KEYDOWN: window->onKeyDown(wParam); return 0;
    case WM_COMMAND: window->onCommand(wParam, lParam); return 0;
    case WM_CLOSE: window->onClose(); return 1;
    case WM_DESTROY: window->onDestroy(); return 0;
    default: return 0;
    }
}

LRESULT CALLBACK PictureWindow::handlePictureBoxEvent(HWND box, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND dialog = GetParent(box);
    switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
        // Keys that reach the box are handed to the dialog, whose onKeyDown steps through the
        // pictures or closes the window.
        SendMessageW(dialog, message, wParam, lParam);
        break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        if (PictureWindow* window = objectOf(dialog)) {
            // The position is remembered because the double click arrives as a WM_COMMAND, which
            // carries no coordinates.
            window->lastX = LOWORD(lParam);
            window->lastY = HIWORD(lParam);
        }
        break;
    default:
        break;
    }
    return Control::callDefaultProc(box, message, wParam, lParam);
}

void PictureWindow::update()
{
    // A job's dialog taking the activation must not draw what the job's
    // worker is changing: the window keeps its picture until onEnable.
    if (ProgressBar::isRunning() || !result || picture < 0 || picture >= result->getDataCount())
        return;
    // Copied into a string because the title still needs the path after the loading and drawing
    // calls; a null path becomes empty text.
    const wchar_t* shared = result->getFilePath(picture, editable);
    const std::wstring path = shared ? shared : L"";
    std::unique_ptr<Gdiplus::Bitmap> loaded(Graphics::loadBitmap(path.c_str(), editable, 1, 0));
    angle = mainWindow->getDirection(picture);
    // The bitmap is given the negated angle while drawHotspots turns by the angle itself. The two
    // signs belong together, so changing one alone would move the circles off the picture.
    std::unique_ptr<Gdiplus::Bitmap> turned(loaded ? Graphics::rotateBitmap(loaded.get(), -angle) : nullptr);
    // Without a loaded picture the infrared size stands in, so the window still gets a size and
    // the hotspots a centre.
    const int width = loaded ? static_cast<int>(loaded->GetWidth()) : result->getInfraredWidth();
    const int height = loaded ? static_cast<int>(loaded->GetHeight()) : result->getInfraredHeight();
    const int turnedWidth = turned ? static_cast<int>(turned->GetWidth()) : width;
    const int turnedHeight = turned ? static_cast<int>(turned->GetHeight()) : height;

    RECT outer, client;
    getWindowRect(&outer);
    getClientRect(&client);
    // Outer minus client size is the frame, which is added to the turned picture. An outer width
    // of 656 with a client width of 640 gives a frame of 16, so a picture 512 wide needs a window
    // of 528.
    const int newWidth = (outer.right - outer.left) - (client.right - client.left) + turnedWidth;
    const int newHeight = (outer.bottom - outer.top) - (client.bottom - client.top) + turnedHeight;
    // Moves only when the size changes. update also runs on each activation, and centring every
    // time would undo the operator's own placing of the window.
    if (newWidth != outer.right - outer.left || newHeight != outer.bottom - outer.top) {
        RECT desktop;
        GetWindowRect(GetDesktopWindow(), &desktop);
        const int freeWidth = desktop.right - desktop.left - newWidth;
        const int freeHeight = desktop.bottom - desktop.top - newHeight;
        // A window taller than the desktop starts at the top edge, which keeps its title bar in
        // view: with 1080 rows, a height of 880 gives y = 100, and 1200 gives 0 instead of -60.
        move(freeWidth / 2, freeHeight < -1 ? 0 : freeHeight / 2, newWidth, newHeight);
    }

    if (!pictureBox) {
        pictureBox = new Canvas(0, 0, turnedWidth, turnedHeight, this, false);
    } else {
        pictureBox->move(0, 0, turnedWidth, turnedHeight);
        pictureBox->resizeBackBuffer();
    }
    // Black fills the corners that a turned picture leaves open, and the whole box when no picture
    // could be loaded.
    pictureBox->clear(static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    if (turned) {
        Gdiplus::Graphics graphics(pictureBox->getBackBuffer());
        graphics.DrawImage(turned.get(), Gdiplus::Rect(0, 0, turnedWidth, turnedHeight), 0, 0, turnedWidth,
                           turnedHeight, Gdiplus::UnitPixel);
    }
    if (editable)
        drawHotspots(turnedWidth, turnedHeight, width, height);
    setText(path.c_str());
    InvalidateRect(pictureBox->getHandle(), nullptr, FALSE);
    mainWindow->canvasUpdate();
}

void PictureWindow::drawHotspots(int turnedWidth, int turnedHeight, int width, int height)
{
    HPEN white = CreatePen(PS_SOLID, 4, RGB(255, 255, 255));
    HPEN red = CreatePen(PS_SOLID, 2, RGB(255, 0, 0));
    HPEN blue = CreatePen(PS_SOLID, 2, RGB(0, 0, 255));
    // The previous pen and brush are kept and selected back at the end, since a pen must not be
    // deleted while it is selected into a device context.
    HGDIOBJ oldPen = pictureBox->selectGdiObject(white);
    HGDIOBJ oldBrush = pictureBox->selectGdiObject(GetStockObject(NULL_BRUSH));
    const double c = std::cos(angle), s = std::sin(angle);
    for (int j = 0; j < result->getHotspotCount(picture); ++j) {
        // Entries for which isStandIn holds are not drawn here and are not removed by hotspot()
        // either.
        if (result->isStandIn(picture, j))
            continue;
        POINT hotspot;
        result->getHotspot(picture, j, &hotspot);
        POINT at = turnedPoint(hotspot, width, height, c, s, turnedWidth / 2, turnedHeight / 2);
        // The white ring is four pixels wide and the coloured one over it two, so a white edge
        // stays on both sides and the circle shows on any background.
        pictureBox->selectGdiObject(white);
        pictureBox->drawCircle(at.x, at.y, kHotspotRadius);
        pictureBox->selectGdiObject(result->getHotspotType(picture, j) == Keypoint ? blue : red);
        pictureBox->drawCircle(at.x, at.y, kHotspotRadius);
    }
    pictureBox->selectGdiObject(oldBrush);
    pictureBox->selectGdiObject(oldPen);
    DeleteObject(white);
    DeleteObject(red);
    DeleteObject(blue);
}

void PictureWindow::update2()
{
    picture = mainWindow->getSelectedId();
    update();
}

void PictureWindow::hotspot(int x, int y, int type)
{
    if (!editable || !result || !hotspotLinker || picture < 0 || picture >= result->getDataCount())
        return;
    // update sizes the client area to the turned picture, so half of it is the centre about which
    // the hotspots were drawn.
    const int W = clientWidth(), H = clientHeight();
    const int w = result->getInfraredWidth(), h = result->getInfraredHeight();
    const double c = std::cos(angle), s = std::sin(angle);
    // Hotspot correction rebuilds the unique hotspots when it is left; in
    // any other mode the edit stands at once, and only the unique hotspots
    // it changes are taken again.
    const bool renews = mainWindow->getMode() != 4;
    // Must begin before the list changes; the value is handed to uniqueHotspotsEdited once the
    // change has been saved.
    const UniqueHotspotEdit edit = renews ? result->beginUniqueHotspotEdit(picture) : UniqueHotspotEdit{};
    bool removed = false;
    // The index advances only past a hotspot that stays, because a removal moves the next one into
    // place j.
    for (int j = 0; j < result->getHotspotCount(picture);) {
        POINT hotspot;
        result->getHotspot(picture, j, &hotspot);
        if (result->isStandIn(picture, j) || !withinRadius(turnedPoint(hotspot, w, h, c, s, W / 2, H / 2), x, y)) {
            ++j;
            continue;
        }
        mainWindow->removeHotspot(picture, j);
        removed = true;
    }
    if (!removed) {
        // The inverse turn, from the box back to the picture. With w = 640, h = 512, W = 512, H =
        // 640, c = 0 and s = 1, a click at (256, 420) has r = 0, t = 100 and gives u = 420, v =
        // 256.
        const double r = x - W / 2, t = y - H / 2;
        const int u = w / 2 + static_cast<int>(std::trunc(c * r + s * t));
        const int v = h / 2 + static_cast<int>(std::trunc(-s * r + c * t));
        // A click on a black corner maps outside the picture and adds nothing.
        if (u >= 0 && u < w && v >= 0 && v < h)
            result->addHotspot(picture, u, v, type);
    }
    // The hotspot file first: the report list names its hotspots.
    mainWindow->saveHotspotsAndLinks(removed);
    if (renews)
        mainWindow->uniqueHotspotsEdited(edit);
    update();
    mainWindow->updateHotspot();
}

void PictureWindow::pictureBoxOnDblClick()
{
    // GetKeyState is negative while the key is down, so Alt with the double click adds a Keypoint.
    if (editable)
        hotspot(lastX, lastY, GetKeyState(VK_MENU) < 0 ? Keypoint : Enabled);
}

void PictureWindow::Windowupdate(HWND, int)
{
    if (PictureWindow* window = Popuphandle ? objectOf(Popuphandle) : nullptr)
        window->update();
}

void PictureWindow::Windowupdate2(HWND)
{
    if (PictureWindow* window = Popuphandle ? objectOf(Popuphandle) : nullptr)
        window->update2();
}

void PictureWindow::PopWindowHandle(HWND window)
{
    Popuphandle = window;
}

void PictureWindow::onKeyDown(WPARAM key)
{
    // The main window's picture step: the side panel's values are stored
    // for the picture they were loaded for before the selection moves, and
    // the new picture's are loaded; it refreshes the newest window.
    switch (key) {
    case VK_LEFT:
        mainWindow->canvasUpdatePrev();
        followSelection();
        break;
    case VK_RIGHT:
        mainWindow->canvasUpdateNext();
        followSelection();
        break;
    case VK_ESCAPE:
        // Posted: the window and this object end on the way back to the loop.
        PostMessageW(getHandle(), WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
}

void PictureWindow::followSelection()
{
    if (Popuphandle != getHandle())
        update2();
}

void PictureWindow::onEnable(bool enabled)
{
    // Enabled again when a job has ended: show what the job left.
    if (enabled)
        update();
}

void PictureWindow::onDrawItem(const DRAWITEMSTRUCT* item)
{
    if (pictureBox && item && item->hwndItem == pictureBox->getHandle())
        pictureBox->transfer(item->hDC);
}

void PictureWindow::onCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == kPictureBoxDoubleClick && pictureBox
        && reinterpret_cast<HWND>(lParam) == pictureBox->getHandle())
        pictureBoxOnDblClick();
}

void PictureWindow::onClose()
{
    // Kept in a local because DestroyWindow runs onDestroy before it returns, and that deletes
    // this object. No member may be used after that call.
    HWND dialog = getHandle();
    close(0);
    DestroyWindow(dialog);
}

void PictureWindow::onDestroy()
{
    // An older window closing leaves a newer one followed.
    if (Popuphandle == getHandle())
        Popuphandle = nullptr;
    // Has to stay the last statement, and handleEvent returns without touching the object again.
    delete this;
}
