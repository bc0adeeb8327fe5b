/*
 * Tests the canvas control with real GDI calls and reads single pixels back to see what was drawn.
 * Each test creates a TestHost as parent window and a Canvas on it, draws into the back buffer,
 * and looks either at that buffer, at a separate memory bitmap filled by transfer, or at the
 * control itself. Two tests follow messages to the parent: the owner-draw request that brings the
 * buffer onto the screen, and the click notifications. GDI objects made here must be out of the
 * device context before they are deleted.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Canvas.h"
#include "Window/WindowTestSupport.h"

namespace {

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kBlue = RGB(0, 0, 255);
const COLORREF kGreen = RGB(0, 255, 0);

// A memory DC with a 32-bit bitmap filled with `fill`.
class Target {
public:
    Target(int width, int height, COLORREF fill) : dc(CreateCompatibleDC(nullptr))
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        // A negative height makes the bitmap top-down, so row 0 is the top one.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        // The bitmap the context came with is kept, because the destructor has to put it back.
        previous = SelectObject(dc, bitmap);
        HBRUSH brush = CreateSolidBrush(fill);
        RECT all{0, 0, width, height};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
    }
    // The order matters: a bitmap cannot be deleted while it is selected into a context, so the
    // old one goes back first and the context is deleted last.
    ~Target()
    {
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    HDC dc;

private:
    HBITMAP bitmap;
    HGDIOBJ previous;
};

// Measures the bitmap currently selected into the context, which is the real size of a back buffer
// whatever the canvas reports.
SIZE bitmapSize(HDC dc)
{
    BITMAP info{};
    GetObjectW(GetCurrentObject(dc, OBJ_BITMAP), sizeof(info), &info);
    return SIZE{info.bmWidth, info.bmHeight};
}

}  // namespace

TEST(Canvas, DrawsIntoTheBackBufferAndReadsPixelsBack)
{
    TestHost host;
    // With the last argument false there is no client edge, so the client area keeps the full 120
    // by 90.
    Canvas canvas(10, 10, 120, 90, &host, false);
    ASSERT_NE(canvas.getBackBuffer(), nullptr);
    EXPECT_EQ(canvas.clientWidth(), 120);
    SIZE size = bitmapSize(canvas.getBackBuffer());
    EXPECT_EQ(size.cx, 120);
    EXPECT_EQ(size.cy, 90);

    HBRUSH red = CreateSolidBrush(kRed);
    HBRUSH blue = CreateSolidBrush(kBlue);
    HPEN green = CreatePen(PS_SOLID, 1, kGreen);
    canvas.clear(red);
    // selectGdiObject returns the object that was selected before; the first brush and pen are
    // kept to be restored at the end.
    HGDIOBJ oldBrush = canvas.selectGdiObject(blue);
    HGDIOBJ oldPen = canvas.selectGdiObject(GetStockObject(NULL_PEN));
    // Selecting the same pen again returns that pen, which shows that the first selection took
    // effect. Without an outline, the circle and triangle below are pure brush colour.
    EXPECT_EQ(canvas.selectGdiObject(GetStockObject(NULL_PEN)), GetStockObject(NULL_PEN));
    canvas.drawCircle(30, 30, 10);
    POINT triangle[] = {{70, 10}, {110, 10}, {90, 40}};
    canvas.drawPolygon(triangle, 3);
    // From here outlines are green while the blue brush stays selected, so the rectangle is green
    // on its edge at (60, 65) and blue inside at (65, 65).
    canvas.selectGdiObject(green);
    canvas.drawLine(0, 80, 120, 80);
    canvas.drawRect(60, 60, 70, 70);

    HDC dc = canvas.getBackBuffer();
    EXPECT_EQ(GetPixel(dc, 5, 5), kRed);
    EXPECT_EQ(GetPixel(dc, 30, 30), kBlue);
    // 15 pixels below the centre of a circle of radius 10, so still background.
    EXPECT_EQ(GetPixel(dc, 30, 45), kRed);
    EXPECT_EQ(GetPixel(dc, 90, 20), kBlue);
    EXPECT_EQ(GetPixel(dc, 50, 80), kGreen);
    EXPECT_EQ(GetPixel(dc, 60, 65), kGreen);
    EXPECT_EQ(GetPixel(dc, 65, 65), kBlue);

    // Without this the text would fill its background box too, and the count below would include
    // more than glyph pixels.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kWhite);
    HGDIOBJ oldFont = canvas.selectGdiObject(GetStockObject(DEFAULT_GUI_FONT));
    canvas.drawText(5, 45, L"温度 W");
    canvas.selectGdiObject(oldFont);
    // Glyph edges are blended: count every pixel the text changed.
    int written = 0;
    // This area was still plain red before the text: the circle ends near y 40, the rectangle
    // starts at x 60 and the line is at y 80.
    for (int y = 45; y < 60; ++y)
        for (int x = 5; x < 55; ++x)
            written += GetPixel(dc, x, y) != kRed;
    EXPECT_GT(written, 10);

    // The original pen and brush go back first, since GDI does not delete a pen or brush that is
    // still selected.
    canvas.selectGdiObject(oldPen);
    canvas.selectGdiObject(oldBrush);
    DeleteObject(red);
    DeleteObject(blue);
    DeleteObject(green);
}

TEST(Canvas, TransferCopiesOnlyTheClientSizedRectangle)
{
    TestHost host;
    Canvas canvas(10, 10, 100, 80, &host, true);
    int width = canvas.clientWidth();
    int height = canvas.clientHeight();
    // The client edge takes its share of the created size.
    EXPECT_LT(width, 100);
    // Being smaller than 100 by 80 also keeps column width and row height inside the target
    // bitmap, where GetPixel can read them below.
    EXPECT_LT(height, 80);
    HBRUSH red = CreateSolidBrush(kRed);
    // Covers the full created size; whatever exceeds the buffer is clipped.
    RECT whole{0, 0, 100, 80};
    FillRect(canvas.getBackBuffer(), &whole, red);
    DeleteObject(red);

    Target target(100, 80, kWhite);
    canvas.transfer(target.dc);
    EXPECT_EQ(GetPixel(target.dc, 0, 0), kRed);
    EXPECT_EQ(GetPixel(target.dc, width - 1, height - 1), kRed);
    // The first column and the first row beyond the client area must keep the target's white.
    EXPECT_EQ(GetPixel(target.dc, width, height - 1), kWhite);
    EXPECT_EQ(GetPixel(target.dc, width - 1, height), kWhite);
}

TEST(Canvas, ResizedBackBufferTakesTheNewClientSize)
{
    TestHost host;
    Canvas canvas(WS_VISIBLE | SS_NOTIFY, 10, 10, 100, 80, &host);
    canvas.resize(160, 120);
    // Called after resize, because the buffer takes the client size the control has at that
    // moment.
    canvas.resizeBackBuffer();
    SIZE size = bitmapSize(canvas.getBackBuffer());
    EXPECT_EQ(size.cx, canvas.clientWidth());
    EXPECT_EQ(size.cy, canvas.clientHeight());
    EXPECT_GT(size.cx, 100);

    HBRUSH blue = CreateSolidBrush(kBlue);
    canvas.clear(blue);
    DeleteObject(blue);
    // The last pixel in the corner shows that clear reaches the whole of the enlarged buffer.
    EXPECT_EQ(GetPixel(canvas.getBackBuffer(), size.cx - 1, size.cy - 1), kBlue);

    // An explicit size is taken as given, independent of the control's client area.
    canvas.initBackBuffer(30, 20);
    size = bitmapSize(canvas.getBackBuffer());
    EXPECT_EQ(size.cx, 30);
    EXPECT_EQ(size.cy, 20);
}

// The control paints through its owner: a paint request comes to the parent
// as WM_DRAWITEM, whose handler copies the back buffer onto the control.
TEST(Canvas, OwnerDrawRequestReachesTheParent)
{
    TestHost host;
    Canvas canvas(10, 10, 60, 40, &host, true);
    const int width = canvas.clientWidth(), height = canvas.clientHeight();
    HBRUSH red = CreateSolidBrush(kRed);
    HBRUSH blue = CreateSolidBrush(kBlue);
    canvas.clear(red);
    // Right and bottom are exclusive, so the blue corner is 10 by 8 pixels and starts at (width -
    // 10, height - 8). The pixel diagonally before that is still red, which would expose a copy
    // shifted by one.
    RECT corner{width - 10, height - 8, width, height};
    FillRect(canvas.getBackBuffer(), &corner, blue);
    DeleteObject(red);
    DeleteObject(blue);

    int requests = 0;
    DRAWITEMSTRUCT seen{};
    // Keeps a copy of the request for the checks below. The device context in it is for use during
    // the message only, so the transfer happens here and later code reads just the other fields.
    host.drawItem = [&](const DRAWITEMSTRUCT& item) {
        ++requests;
        seen = item;
        // The canvas compares with a window handle, so requests from other controls are left
        // alone.
        if (canvas == item.hwndItem)
            canvas.transfer(item.hDC);
    };
    InvalidateRect(canvas.getHandle(), nullptr, TRUE);
    // Sends the paint message at once instead of leaving it in the queue, so the handler has run
    // when this returns.
    UpdateWindow(canvas.getHandle());
    // The handler refers to requests and seen, which are destroyed before the canvas and the host;
    // a later paint must not reach it.
    host.drawItem = nullptr;
    // Fatal, because without a request seen holds only zeros.
    ASSERT_GE(requests, 1);
    EXPECT_EQ(seen.CtlType, static_cast<UINT>(ODT_STATIC));
    EXPECT_EQ(seen.hwndItem, canvas.getHandle());
    EXPECT_EQ(seen.rcItem.right - seen.rcItem.left, width);
    EXPECT_EQ(seen.rcItem.bottom - seen.rcItem.top, height);

    // Reads the control's own surface, so these pixels have made the whole way from the back
    // buffer to the window.
    HDC shown = GetDC(canvas.getHandle());
    EXPECT_EQ(GetPixel(shown, 0, 0), kRed);
    EXPECT_EQ(GetPixel(shown, width - 11, height - 9), kRed);
    EXPECT_EQ(GetPixel(shown, width - 10, height - 8), kBlue);
    EXPECT_EQ(GetPixel(shown, width - 1, height - 1), kBlue);
    ReleaseDC(canvas.getHandle(), shown);
}

struct NotifyCase {
    const char* constructor;
    // A plain function pointer, so the lambdas in the table may not capture anything. The caller
    // owns the canvas returned.
    Canvas* (*make)(TestHost* host);
    bool notifies;
};

// Clicks and double-clicks reach the parent as STN_CLICKED and STN_DBLCLK
// from canvases made with SS_NOTIFY (the main canvas and minimap pass it).
TEST(Canvas, ClickAndDoubleClickReachTheParent)
{
    const NotifyCase cases[] = {
        {"style", [](TestHost* host) { return new Canvas(WS_VISIBLE | SS_NOTIFY, 10, 10, 50, 40, host); }, true},
        {"edge", [](TestHost* host) { return new Canvas(10, 10, 50, 40, host, false); }, true},
        {"plain", [](TestHost* host) { return new Canvas(10, 10, 50, 40, host); }, false},
    };
    for (const NotifyCase& c : cases) {
        SCOPED_TRACE(c.constructor);
        // Declared before the canvas, so the canvas is destroyed first, while its parent window
        // still exists.
        TestHost host;
        std::unique_ptr<Canvas> canvas(c.make(&host));
        HWND control = canvas->getHandle();
        EXPECT_EQ((GetWindowLongPtrW(control, GWL_STYLE) & SS_NOTIFY) != 0, c.notifies);
        // The messages a double-click brings: down, up, double-click, up.
        host.commands.clear();
        // Sent directly to the control, so neither the mouse position nor the system's
        // double-click time matters. The point (5, 5) lies inside the 50 by 40 control.
        SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        SendMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        SendMessageW(control, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
        SendMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        pumpMessages(20);
        int clicks = 0, doubleClicks = 0;
        for (const TestHost::Command& command : host.commands) {
            // A control's WM_COMMAND carries its window handle in lParam and the notification code
            // in the high word of wParam; commands from other sources are skipped.
            if (reinterpret_cast<HWND>(command.lParam) != control)
                continue;
            clicks += HIWORD(command.wParam) == STN_CLICKED;
            doubleClicks += HIWORD(command.wParam) == STN_DBLCLK;
        }
        // At least one click is enough, while the double-click must arrive exactly once, or not at
        // all without SS_NOTIFY.
        EXPECT_EQ(clicks > 0, c.notifies);
        EXPECT_EQ(doubleClicks, c.notifies ? 1 : 0);
    }
}
