/*
 * Keeps a memory device context with a screen-compatible bitmap for the lifetime of the control
 * and sends the drawing calls to it. The constructors differ in styles and edge but all build the
 * buffer through initBackBuffer. The bitmap that came with the context is remembered, since it has
 * to be selected again before the canvas's own bitmap can be deleted. After a change of the client
 * size the owner calls resizeBackBuffer, redraws, and copies the result out with transfer.
 */
#include "Canvas.h"

#include <cwchar>

namespace {

// A bitmap in the screen's colour format.
HBITMAP createScreenBitmap(int width, int height)
{
    // The bitmap is made from a screen DC because a new memory DC holds a monochrome bitmap, and
    // one compatible with that would have no colours.
    HWND desktop = GetDesktopWindow();
    HDC desktopDc = GetDC(desktop);
    HBITMAP bitmap = CreateCompatibleBitmap(desktopDc, width, height);
    ReleaseDC(desktop, desktopDc);
    return bitmap;
}

}  // namespace

Canvas::Canvas(DWORD style, int x, int y, int width, int height, WindowContainer* parent)
    : Control(L"STATIC", nullptr, style | SS_OWNERDRAW, x, y, width, height, parent,
              WS_EX_CLIENTEDGE),
      backBuffer(nullptr), originalBitmap(nullptr)
{
    initBackBuffer(width, height);
}

Canvas::Canvas(int x, int y, int width, int height, WindowContainer* parent, bool edge)
    : Control(L"STATIC", nullptr, WS_VISIBLE | SS_NOTIFY | SS_OWNERDRAW, x, y, width, height,
              parent, edge ? WS_EX_CLIENTEDGE : 0),
      backBuffer(nullptr), originalBitmap(nullptr)
{
    initBackBuffer(width, height);
}

Canvas::Canvas(int x, int y, int width, int height, WindowContainer* parent)
    : Control(L"STATIC", nullptr, WS_VISIBLE | SS_OWNERDRAW, x, y, width, height, parent,
              WS_EX_CLIENTEDGE),
      backBuffer(nullptr), originalBitmap(nullptr)
{
    initBackBuffer(width, height);
}

Canvas::~Canvas()
{
    releaseBackBuffer();
}

void Canvas::initBackBuffer(int width, int height)
{
    // The previous buffer goes, so that repeated calls hold one DC and one
    // bitmap.
    releaseBackBuffer();
    backBuffer = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = createScreenBitmap(width, height);
    // If the bitmap could not be made, the context stays with its initial bitmap and
    // originalBitmap stays null; resizeBackBuffer can still supply a bitmap later. A bitmap
    // without a context is deleted at once, as nothing else would own it.
    if (backBuffer && bitmap)
        originalBitmap = SelectObject(backBuffer, bitmap);
    else if (bitmap)
        DeleteObject(bitmap);
}

void Canvas::releaseBackBuffer()
{
    if (!backBuffer)
        return;
    // GDI does not delete a bitmap that is selected into a DC, so the original goes back in first
    // and the call returns the one to delete.
    if (originalBitmap) {
        HGDIOBJ bitmap = SelectObject(backBuffer, originalBitmap);
        DeleteObject(bitmap);
    }
    DeleteDC(backBuffer);
    backBuffer = nullptr;
    originalBitmap = nullptr;
}

void Canvas::resizeBackBuffer()
{
    if (!backBuffer)
        return;
    // Made before the old bitmap is touched, so that a failure leaves the current buffer in use.
    HBITMAP bitmap = createScreenBitmap(clientWidth(), clientHeight());
    if (!bitmap)
        return;
    HGDIOBJ old = SelectObject(backBuffer, bitmap);
    // With no original remembered, the bitmap just replaced is the context's own: it is kept for
    // the release, not deleted.
    if (!originalBitmap)
        originalBitmap = old;
    else if (old)
        DeleteObject(old);
}

HGDIOBJ Canvas::selectGdiObject(HGDIOBJ object)
{
    // The canvas does not take ownership of the object. A caller that selects a bitmap must select
    // the previous one again before a resize or release, because those delete whichever bitmap is
    // selected then.
    return SelectObject(backBuffer, object);
}

void Canvas::clear(HBRUSH brush)
{
    RECT area{0, 0, clientWidth(), clientHeight()};
    FillRect(backBuffer, &area, brush);
}

void Canvas::drawText(int x, int y, const wchar_t* text)
{
    if (text)
        TextOutW(backBuffer, x, y, text, static_cast<int>(std::wcslen(text)));
}

void Canvas::drawCircle(int x, int y, int r)
{
    Ellipse(backBuffer, x - r, y - r, x + r, y + r);
}

void Canvas::drawLine(int x1, int y1, int x2, int y2)
{
    MoveToEx(backBuffer, x1, y1, nullptr);
    // LineTo leaves out the end point, so the pixel at (x2, y2) is not drawn by this call.
    LineTo(backBuffer, x2, y2);
}

void Canvas::drawPolygon(const POINT* points, int count)
{
    if (points && count > 0)
        Polygon(backBuffer, points, count);
}

void Canvas::drawEllipse(int left, int top, int right, int bottom)
{
    Ellipse(backBuffer, left, top, right, bottom);
}

void Canvas::drawPolyline(const POINT* points, int count)
{
    if (points && count > 0)
        Polyline(backBuffer, points, count);
}

void Canvas::drawRect(int left, int top, int right, int bottom)
{
    Rectangle(backBuffer, left, top, right, bottom);
}

void Canvas::transfer(HDC target)
{
    BitBlt(target, 0, 0, clientWidth(), clientHeight(), backBuffer, 0, 0, SRCCOPY);
}
