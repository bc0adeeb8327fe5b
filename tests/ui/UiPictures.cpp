// Pixels and screenshots of the screen as the program draws it.
#include "UiDriver.h"

#include <gdiplus.h>

#include <cwchar>
#include <vector>

namespace ui {

namespace {

struct Capture {
    int width = 0;
    int height = 0;
    // Bytes from one row to the next, padding included: row y starts at y * stride, not at y *
    // width * 3.
    int stride = 0;
    std::vector<BYTE> pixels;  // 24-bit BGR rows, top row first
};

// Copies a screen rectangle into memory through a DIB section.
bool captureScreen(const RECT& area, Capture* capture)
{
    int width = area.right - area.left;
    int height = area.bottom - area.top;
    if (width <= 0 || height <= 0)
        return false;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height asks for a top-down bitmap, which gives the row order that Capture
    // promises; a positive one would store the bottom row first.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool copied = false;
    if (memory && bitmap && bits) {
        HGDIOBJ previous = SelectObject(memory, bitmap);
        // CAPTUREBLT brings in layered windows lying over the area, which SRCCOPY alone may leave
        // out.
        copied = BitBlt(memory, 0, 0, width, height, screen, area.left, area.top,
                        SRCCOPY | CAPTUREBLT) != 0;
        // GDI may batch its drawing, so the batch has to be finished before the section's memory
        // is read directly.
        GdiFlush();
        // A bitmap still selected into a device context cannot be deleted, so the old one goes
        // back before the cleanup below.
        SelectObject(memory, previous);
        if (copied) {
            capture->width = width;
            capture->height = height;
            // DIB rows are padded to a multiple of 4 bytes: width 1 needs 3 bytes and takes 4,
            // width 5 needs 15 and takes 16.
            capture->stride = ((width * 3) + 3) & ~3;
            const BYTE* first = static_cast<const BYTE*>(bits);
            // The bytes are copied out because `bits` goes away with the bitmap. `capture` is
            // written only after a successful copy.
            capture->pixels.assign(first, first + static_cast<size_t>(capture->stride) * height);
        }
    }
    if (bitmap)
        DeleteObject(bitmap);
    if (memory)
        DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return copied;
}

// GDI+ must be started before this is called; savePng sees to that.
bool pngEncoder(CLSID* encoder)
{
    UINT count = 0, bytes = 0;
    if (Gdiplus::GetImageEncodersSize(&count, &bytes) != Gdiplus::Ok || bytes == 0)
        return false;
    // Sized by the byte count GDI+ reports, not by count times the structure size: the strings
    // that MimeType points to lie in the same block behind the array. The buffer must therefore
    // outlive the loop.
    std::vector<BYTE> buffer(bytes);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (Gdiplus::GetImageEncoders(count, bytes, codecs) != Gdiplus::Ok)
        return false;
    for (UINT i = 0; i < count; ++i)
        if (codecs[i].MimeType && std::wcscmp(codecs[i].MimeType, L"image/png") == 0) {
            *encoder = codecs[i].Clsid;
            return true;
        }
    return false;
}

bool savePng(Capture& capture, const std::wstring& path)
{
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok)
        return false;
    bool saved = false;
    {
        CLSID encoder;
        // The inner block ends the Bitmap's life before GdiplusShutdown, after which no GDI+
        // object may be touched. The Bitmap reads capture.pixels in place, so the capture must
        // outlive it. PixelFormat24bppRGB means blue, green, red in memory, so the rows fit as
        // they are.
        Gdiplus::Bitmap picture(capture.width, capture.height, capture.stride,
                                PixelFormat24bppRGB, capture.pixels.data());
        saved = pngEncoder(&encoder)
            && picture.Save(path.c_str(), &encoder, nullptr) == Gdiplus::Ok;
    }
    Gdiplus::GdiplusShutdown(token);
    return saved;
}

bool saveArea(const RECT& area, const std::wstring& path)
{
    Capture capture;
    if (!captureScreen(area, &capture))
        return failed("copying the screen for a screenshot", path, GetLastError());
    return savePng(capture, path) || failed("saving a screenshot", path, GetLastError());
}

bool samePixels(const ClientPicture& a, const ClientPicture& b)
{
    return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

}  // namespace

unsigned screenPixel(int x, int y)
{
    Capture capture;
    // A failed copy returns 0xFFFFFFFF, which no colour can equal because the top byte of a real
    // result is 0.
    if (!captureScreen(RECT{x, y, x + 1, y + 1}, &capture))
        return 0xFFFFFFFFu;
    const BYTE* pixel = capture.pixels.data();
    // Turns the BGR bytes into 0x00RRGGBB: the bytes 10, 20, 30 (hex) become 0x302010.
    return (unsigned(pixel[2]) << 16) | (unsigned(pixel[1]) << 8) | pixel[0];
}

unsigned clientPixel(HWND window, int x, int y)
{
    // Reads what the screen shows at that client point, so a window lying over it supplies the
    // colour.
    POINT point{x, y};
    ClientToScreen(window, &point);
    return screenPixel(point.x, point.y);
}

bool clientPixels(HWND window, ClientPicture* picture)
{
    RECT client{};
    if (!GetClientRect(window, &client))
        return failed("reading a window's client area", GetLastError());
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    // A copy that reaches beyond the screen comes back black under Wine:
    // only the part on the screen is copied.
    RECT area{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
    RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    RECT shown{};
    picture->width = client.right;
    picture->height = client.bottom;
    // Pixels outside the screen keep this mark, so a caller can tell them from black ones.
    picture->pixels.assign(static_cast<size_t>(client.right) * client.bottom, 0xFFFFFFFFu);
    // Nothing visible is still a success: the picture has the client area's size and consists of
    // marks only.
    if (!IntersectRect(&shown, &area, &screen))
        return true;
    Capture capture;
    if (!captureScreen(shown, &capture))
        return failed("copying a window's pixels from the screen", GetLastError());
    // Offset of the visible part within the client area. With the client's left edge at -20 the
    // copy starts at screen column 0, dx is 20, and column 0 of the copy lands in column 20 of the
    // picture.
    const int dx = shown.left - area.left, dy = shown.top - area.top;
    for (int y = 0; y < capture.height; ++y) {
        const BYTE* row = capture.pixels.data() + static_cast<size_t>(y) * capture.stride;
        for (int x = 0; x < capture.width; ++x)
            picture->pixels[static_cast<size_t>(y + dy) * picture->width + x + dx] =
                (unsigned(row[3 * x + 2]) << 16) | (unsigned(row[3 * x + 1]) << 8) | row[3 * x];
    }
    return true;
}

bool waitForPicture(HWND window, const std::function<bool(const ClientPicture&)>& shows, ClientPicture* now,
                    int timeoutMilliseconds)
{
    // Starts empty, so the first fitting copy of a non-empty client area has nothing equal to
    // compare with; success takes at least two copies, 100 ms apart.
    ClientPicture last;
    bool shown = waitUntil(
        [&] {
            // `now` is overwritten on each poll and holds the latest copy even after a timeout. A
            // copy that `shows` turns down is not remembered, so only fitting copies are compared
            // with one another.
            if (!clientPixels(window, now) || !shows(*now))
                return false;
            // A repaint may still be under way: the picture counts once two
            // copies a moment apart agree.
            bool steady = samePixels(*now, last);
            last = *now;
            return steady;
        },
        timeoutMilliseconds, 100);
    return shown || failed("waiting for a window to show an action's effect", className(window), ERROR_TIMEOUT);
}

bool saveScreenshot(const std::wstring& pngPath)
{
    // Covers the primary screen only, as that is what the two metrics measure.
    return saveArea(RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)},
                    pngPath);
}

bool saveWindowScreenshot(HWND window, const std::wstring& pngPath)
{
    RECT rect{};
    // Takes the window's frame as well as its client area, and takes it from the screen, so other
    // windows over it appear in the picture.
    return GetWindowRect(window, &rect) && saveArea(rect, pngPath);
}

}  // namespace ui
