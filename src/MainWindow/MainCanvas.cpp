// The main canvas and its picture drawing.
#include "MainCanvas.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "Globals.h"
#include "Graphics.h"
#include "MainWindow.h"
#include "PanelData.h"
#include "PictureCache.h"
#include "ResultData.h"
#include "ViewMath.h"

MainCanvas::MainCanvas(int style, int x, int y, int width, int height, WindowContainer* parent)
    : Canvas(static_cast<DWORD>(style), x, y, width, height, parent)
{
    // A negative height asks for a character height of 20 pixels rather than a cell height. The
    // canvas owns the font, so handles from getLargeFont end with it.
    largeFont = CreateFontW(-20, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                            DEFAULT_PITCH, L"Meiryo UI");
}

MainCanvas::~MainCanvas()
{
    Picdat.clear();
    DeleteObject(largeFont);
}

namespace {

// Draws the bitmap centred on (px, py): at its pixel size, or stretched by
// `stretch` when it was prepared at a smaller ratio than the view asks for.
void drawCentred(Gdiplus::Graphics& graphics, Gdiplus::Bitmap* bitmap, int px, int py, double stretch)
{
    if (!bitmap)
        return;
    int bw = static_cast<int>(bitmap->GetWidth());
    int bh = static_cast<int>(bitmap->GetHeight());
    // An exact comparison is enough, as stretchFor returns a plain 1 when no stretching is needed.
    // This branch copies pixel for pixel on whole coordinates and so stays sharp.
    if (stretch == 1) {
        graphics.DrawImage(bitmap, Gdiplus::Rect(px - bw / 2, py - bh / 2, bw, bh), 0, 0, bw, bh,
                           Gdiplus::UnitPixel);
        return;
    }
    Gdiplus::REAL w = static_cast<Gdiplus::REAL>(bw * stretch);
    Gdiplus::REAL h = static_cast<Gdiplus::REAL>(bh * stretch);
    graphics.DrawImage(bitmap, Gdiplus::RectF(px - w / 2, py - h / 2, w, h), 0, 0, static_cast<Gdiplus::REAL>(bw),
                       static_cast<Gdiplus::REAL>(bh), Gdiplus::UnitPixel);
}

// Blends a cached picture centred on (px, py), stretched as drawCentred.
void blendCentred(HDC target, HDC source, const CachedPicture* picture, int px, int py, double stretch)
{
    if (!picture)
        return;
    int bw = picture->width;
    int bh = picture->height;
    int dw = bw, dh = bh;
    int left = px - bw / 2, top = py - bh / 2;
    if (stretch != 1) {
        // Size and position are rounded separately from the exact values: 101 pixels at stretch
        // 1.5 become 152, and with px = 200 the left edge is 124.25, drawn at 124.
        dw = static_cast<int>(std::lround(bw * stretch));
        dh = static_cast<int>(std::lround(bh * stretch));
        left = static_cast<int>(std::lround(px - bw * stretch / 2));
        top = static_cast<int>(std::lround(py - bh * stretch / 2));
    }
    HGDIOBJ old = SelectObject(source, picture->dib);
    // Constant alpha 255 leaves the blending to the alpha of each pixel; AlphaBlend expects the
    // colours to be premultiplied by it.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(target, left, top, dw, dh, source, 0, 0, bw, bh, blend);
    // A bitmap can be selected into just one device context at a time, so the DIB is released at
    // once for the cache.
    SelectObject(source, old);
}

// How much a picture prepared for the view ratio `ratio` is stretched.
double stretchFor(double ratio)
{
    double prepared = preparedPictureRatio(ratio);
    // The result is not below 1: ratio 0.9 with a picture prepared at 0.6 gives 1.5, while a
    // smaller or equal ratio gives 1. The test for prepared > 0 avoids a division by zero.
    return ratio > prepared && prepared > 0 ? ratio / prepared : 1;
}

}  // namespace

namespace {

// A picture in view as the cache is asked for it.
struct PictureRequest {
    int i;
    // Owns the path that getFilePath hands out, so it lives until the picture has been drawn.
    std::unique_ptr<wchar_t[]> path;
    double ratio;
    double direction;
    // The cache holds the picture as asked for: nothing to prepare.
    bool held;
};

// Prepares the pictures of requests[first, first + size) that the cache
// does not hold, side by side: decoding, scaling and turning are nearly all
// of a drawing's time, and the cache and the DIBs stay on this thread.
void prepareBatch(const std::vector<PictureRequest>& requests, int first, int size, int type,
                  std::vector<std::unique_ptr<Gdiplus::Bitmap>>& prepared)
{
#pragma omp parallel for schedule(dynamic)
    for (int k = 0; k < size; ++k) {
        const PictureRequest& request = requests[static_cast<size_t>(first + k)];
        // An exception must not leave an OpenMP loop body, so it ends here and the picture's slot
        // stays empty. Each pass writes to its own slot, which is why no lock is needed.
        try {
            if (!request.held && request.path)
                prepared[static_cast<size_t>(k)].reset(
                    loadBitmap(request.path.get(), request.ratio, -request.direction, type));
        } catch (...) {
            prepared[static_cast<size_t>(k)].reset();
        }
    }
}

}  // namespace

void MainCanvas::drawPictureAll(int type)
{
    ViewBatch batch;
    MainWindow* window = MainWindow::getInstance();
    if (!result || !window)
        return;
    std::vector<PictureRequest> requests;
    std::vector<PlacedPicture> placed;
    int count = result->getDataCount();
    for (int i = 0; i < count; ++i) {
        if (window->excludePicture(i, type))
            continue;
        wchar_t* path = nullptr;
        result->getFilePath(i, type, &path);
        PictureRequest request{i, std::unique_ptr<wchar_t[]>(path), window->getPictureRatio(i),
                               window->getDirection(i), false};
        // path still points to the string that request now owns, so it may be used until request
        // is moved into the list below.
        request.held = Picdat.holds(i, path, type, request.ratio, request.direction);
        int px, py;
        window->gpsPosToPixel(i, &px, &py);
        // placed and requests grow together, so one index addresses the same picture in both.
        // placed also serves as the key for whether the layer can be reused.
        placed.push_back(PlacedPicture{i, path ? path : L"", request.ratio, request.direction, px, py});
        requests.push_back(std::move(request));
    }
    HDC target = getBackBuffer();
    const int width = clientWidth(), height = clientHeight();
    // With the same type, size, cache version and placement, the finished layer is copied and no
    // picture is decoded or blended.
    if (layer.holds(type, width, height, Picdat.version(), placed)) {
        layer.copyTo(target);
        return;
    }
    // Painted on the layer, which then gives the canvas its picture; on the
    // canvas itself when there is no layer.
    HDC painting = layer.begin(target, width, height);
    if (!painting) {
        RECT all{0, 0, width, height};
        FillRect(target, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
    HDC canvas = painting ? painting : target;
    HDC source = CreateCompatibleDC(target);
    Picdat.beginPass();
    // A few pictures a thread at a time: only one batch of prepared
    // bitmaps is held beside the cache. They are drawn in list order, later
    // pictures over earlier ones.
    const int total = static_cast<int>(requests.size());
    // With 8 threads a batch is 32, so 70 pictures are done as 32, 32 and 6. The slots are reused
    // from batch to batch.
    const int batchSize = 4 * std::max(1, omp_get_max_threads());
    std::vector<std::unique_ptr<Gdiplus::Bitmap>> prepared(static_cast<size_t>(std::min(batchSize, total)));
    for (int first = 0; first < total; first += batchSize) {
        const int size = std::min(batchSize, total - first);
        prepareBatch(requests, first, size, type, prepared);
        for (int k = 0; k < size; ++k) {
            const PictureRequest& request = requests[static_cast<size_t>(first + k)];
            std::unique_ptr<Gdiplus::Bitmap>& bitmap = prepared[static_cast<size_t>(k)];
            // The callback gives up ownership of the prepared bitmap through release(), so it
            // passes to the cache if the cache asks for it.
            const CachedPicture* picture = Picdat.get(request.i, request.path.get(), type, request.ratio,
                                                      request.direction, [&]() { return bitmap.release(); });
            // Frees a bitmap the cache did not take and empties the slot. prepareBatch leaves the
            // slots of held pictures untouched, so a leftover could be taken for another picture
            // in the next batch.
            bitmap.reset();
            const PlacedPicture& at = placed[static_cast<size_t>(first + k)];
            blendCentred(canvas, source, picture, at.px, at.py, stretchFor(request.ratio));
        }
    }
    DeleteDC(source);
    Picdat.finish();
    if (painting) {
        // The version is read after the pass, so the layer is filed under the state the cache was
        // left in. placed is moved away here and must not be used afterwards.
        layer.keep(type, Picdat.version(), std::move(placed));
        layer.copyTo(target);
    }
}

void MainCanvas::drawPicture(int i, int type)
{
    MainWindow* window = MainWindow::getInstance();
    if (!result || !window || i < 0 || i >= result->getDataCount())
        return;
    // Loads the picture afresh instead of going through Picdat; the bitmap belongs to this method
    // and is deleted below.
    Gdiplus::Bitmap* bitmap = window->loadPicture(i, type);
    int px, py;
    window->gpsPosToPixel(i, &px, &py);
    {
        // The block ends the Graphics before its bitmap is deleted and before plain GDI draws on
        // the back buffer again.
        Gdiplus::Graphics graphics(getBackBuffer());
        drawCentred(graphics, bitmap, px, py, stretchFor(window->getPictureRatio(i)));
    }
    delete bitmap;
}

void MainCanvas::setNumberdrawPictureAll(int type, bool all)
{
    ViewBatch batch;
    MainWindow* window = MainWindow::getInstance();
    if (!result || !window)
        return;
    // Without a selected block the pictures are drawn opaque, unless all asks for the see-through
    // drawing regardless.
    if (!all && (!panelData || panelData->getSelectedPanelId() == -1)) {
        drawPictureAll(type);
        return;
    }
    int w = clientWidth();
    int h = clientHeight();
    if (w <= 0 || h <= 0)
        return;
    // This local bitmap hides the member layer. Pictures are gathered on it first and the 0.7 is
    // applied to the whole, so overlapping pictures do not show through one another.
    Gdiplus::Bitmap layer(w, h, PixelFormat32bppARGB);
    {
        Gdiplus::Graphics graphics(&layer);
        graphics.Clear(Gdiplus::Color(0, 0, 0, 0));
        int count = result->getDataCount();
        for (int i = 0; i < count; ++i) {
            if (window->excludePicture(i, type))
                continue;
            Gdiplus::Bitmap* bitmap = window->loadPicture(i, type);
            int px, py;
            window->gpsPosToPixel(i, &px, &py);
            drawCentred(graphics, bitmap, px, py, stretchFor(window->getPictureRatio(i)));
            delete bitmap;
        }
    }
    Graphics::setAlphaChannel(&layer, 0.7);
    Gdiplus::Graphics target(getBackBuffer());
    target.DrawImage(&layer, Gdiplus::Rect(0, 0, w, h), 0, 0, w, h, Gdiplus::UnitPixel);
}

void MainCanvas::drawPictureFrame(int i, int type)
{
    MainWindow* window = MainWindow::getInstance();
    if (!result || !window || i < 0 || i >= result->getDataCount())
        return;
    POINT corners[4];
    window->getPictureRect(i, 1, corners);
    HDC dc = getBackBuffer();
    HPEN pen = CreatePen(PS_INSIDEFRAME, 2, RGB(255, 224, 224));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    // The hollow brush keeps the picture inside the frame visible.
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Polygon(dc, corners, 4);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

void MainCanvas::PicTypReset()
{
    Picdat.markStale();
}

// Changes p in place, each axis on its own. In a client area 800 wide with a border of 1, x = -5
// becomes 1 and x = 800 becomes 799.
void MainCanvas::clipPos(POINT& p)
{
    RECT client;
    GetClientRect(getHandle(), &client);
    int bx = GetSystemMetrics(SM_CXBORDER);
    int by = GetSystemMetrics(SM_CYBORDER);
    if (p.x < client.left + bx)
        p.x = client.left + bx;
    else if (p.x > client.right - bx)
        p.x = client.right - bx;
    if (p.y < client.top + by)
        p.y = client.top + by;
    else if (p.y > client.bottom - by)
        p.y = client.bottom - by;
}

std::wstring pictureIdText(int selected, int count)
{
    // Two ints of up to 11 characters, the slash and the terminator need 24 places at most. Three
    // digits are a minimum width: index 1199 shows as 1200.
    wchar_t text[33];
    if (selected == -1)
        swprintf(text, 33, L"---/%03d", count);
    else
        swprintf(text, 33, L"%03d/%03d", selected + 1, count);
    return text;
}
