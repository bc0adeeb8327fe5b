/*
 * Keeps one finished painting in a memory bitmap together with the list of pictures it shows. The
 * painter asks holds() first; on a match copyTo() is enough. Otherwise it calls begin(), draws
 * into the returned context and calls keep(), which alone makes the layer valid again.
 */
#include "PictureLayer.h"

namespace {

bool samePlace(const PlacedPicture& a, const PlacedPicture& b)
{
    return a.i == b.i && a.px == b.px && a.py == b.py && a.ratio == b.ratio && a.direction == b.direction
           && a.path == b.path;
}

}  // namespace

PictureLayer::~PictureLayer()
{
    release();
}

bool PictureLayer::holds(int kind, int w, int h, unsigned long long cacheVersion,
                         const std::vector<PlacedPicture>& placed) const
{
    if (!complete || kind != type || w != width || h != height || cacheVersion != version
        || placed.size() != pictures.size())
        return false;
    // Order counts as well as content, since a later picture is painted over an earlier one.
    for (size_t k = 0; k < placed.size(); ++k)
        if (!samePlace(placed[k], pictures[k]))
            return false;
    return true;
}

HDC PictureLayer::begin(HDC like, int w, int h)
{
    // Cleared before anything else, so a painting abandoned before keep() is not taken for a
    // finished one.
    complete = false;
    pictures.clear();
    if (!dc || w != width || h != height) {
        release();
        HBITMAP made = CreateCompatibleBitmap(like, w, h);
        HDC madeDc = made ? CreateCompatibleDC(like) : nullptr;
        if (!madeDc) {
            if (made)
                DeleteObject(made);
            return nullptr;
        }
        bitmap = made;
        dc = madeDc;
        // The context's first bitmap is remembered because release() must select it back before
        // deleting the context and the layer's bitmap.
        original = SelectObject(dc, bitmap);
        width = w;
        height = h;
    }
    RECT all{0, 0, w, h};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    return dc;
}

void PictureLayer::keep(int kind, unsigned long long cacheVersion, std::vector<PlacedPicture> placed)
{
    if (!dc)
        return;
    type = kind;
    version = cacheVersion;
    pictures = std::move(placed);
    complete = true;
}

void PictureLayer::copyTo(HDC target) const
{
    if (dc)
        BitBlt(target, 0, 0, width, height, dc, 0, 0, SRCCOPY);
}

void PictureLayer::release()
{
    if (dc) {
        SelectObject(dc, original);
        DeleteDC(dc);
    }
    if (bitmap)
        DeleteObject(bitmap);
    dc = nullptr;
    bitmap = nullptr;
    original = nullptr;
    width = height = 0;
    complete = false;
}
