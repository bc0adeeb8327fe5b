/*
 * Keeps prepared pictures as premultiplied DIB sections, indexed by picture number, and frees old
 * ones when their total size passes a limit. A drawing calls beginPass(), then get() for the
 * pictures it shows, then finish(). get() stamps the entry with the current pass number, and
 * finish() spares entries bearing that stamp. The byte total and the change counter are shared by
 * these steps, and drop() is where bitmaps leave the cache.
 */
#include "PictureCache.h"

#include <algorithm>

PictureCache Picdat;

CachedPicture toCachedPicture(Gdiplus::Bitmap* bitmap)
{
    CachedPicture picture;
    if (!bitmap || bitmap->GetLastStatus() != Gdiplus::Ok)
        return picture;
    int width = static_cast<int>(bitmap->GetWidth());
    int height = static_cast<int>(bitmap->GetHeight());
    if (width <= 0 || height <= 0)
        return picture;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height makes the DIB top-down, so its first row in memory is the top row that
    // GDI+ writes first.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dib || !bits) {
        if (dib)
            DeleteObject(dib);
        return picture;
    }
    // The DIB's own rows receive the premultiplied pixels.
    Gdiplus::BitmapData data{};
    data.Width = static_cast<UINT>(width);
    data.Height = static_cast<UINT>(height);
    data.Stride = width * 4;
    data.PixelFormat = PixelFormat32bppPARGB;
    data.Scan0 = bits;
    Gdiplus::Rect rect(0, 0, width, height);
    // With the user input buffer flag GDI+ converts straight into the DIB's memory, so no second
    // copy is needed. Rows of 32-bit pixels need no padding, hence the stride of width * 4.
    if (bitmap->LockBits(&rect, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf,
                         PixelFormat32bppPARGB, &data) != Gdiplus::Ok) {
        DeleteObject(dib);
        return picture;
    }
    bitmap->UnlockBits(&data);
    picture.dib = dib;
    picture.width = width;
    picture.height = height;
    return picture;
}

void deleteCachedPicture(CachedPicture& picture)
{
    if (picture.dib)
        DeleteObject(picture.dib);
    picture = CachedPicture();
}

PictureCache::PictureCache(size_t byteLimit) : limit(byteLimit) {}

PictureCache::~PictureCache()
{
    clear();
}

void PictureCache::beginPass()
{
    ++pass;
}

const CachedPicture* PictureCache::get(int i, const wchar_t* path, int type, double ratio, double direction,
                                   const std::function<Gdiplus::Bitmap*()>& prepare)
{
    if (i < 0)
        return nullptr;
    // Growing the vector can move the entries, so a pointer from an earlier get() may not survive
    // a call with a higher number.
    if (static_cast<size_t>(i) >= entries.size())
        entries.resize(static_cast<size_t>(i) + 1);
    PictureCacheEntry& entry = entries[static_cast<size_t>(i)];
    entry.used = pass;
    // A failed preparation is remembered too: the same request then returns null without calling
    // prepare again, until the entry goes stale.
    if (holds(i, path, type, ratio, direction))
        return entry.bitmap.dib ? &entry.bitmap : nullptr;
    const wchar_t* file = path ? path : L"";
    // The old bitmap goes before the new one is made, so the two are not in memory together.
    drop(entry);
    Gdiplus::Bitmap* bitmap = prepare();
    ++loads;
    ++changes;
    entry.bitmap = toCachedPicture(bitmap);
    delete bitmap;
    entry.bytes = size_t(entry.bitmap.width) * entry.bitmap.height * 4;
    bytes += entry.bytes;
    entry.path = file;
    entry.type = type;
    entry.ratio = ratio;
    entry.direction = direction;
    return entry.bitmap.dib ? &entry.bitmap : nullptr;
}

bool PictureCache::holds(int i, const wchar_t* path, int type, double ratio, double direction) const
{
    if (i < 0 || static_cast<size_t>(i) >= entries.size())
        return false;
    const PictureCacheEntry& entry = entries[static_cast<size_t>(i)];
    return entry.type == type && entry.ratio == ratio && entry.direction == direction &&
           entry.path == (path ? path : L"");
}

void PictureCache::finish()
{
    // Pictures of the current pass are never dropped, so the total can stay above the limit when
    // the view alone exceeds it.
    if (bytes <= limit)
        return;
    std::vector<PictureCacheEntry*> idle;
    for (PictureCacheEntry& entry : entries)
        if (entry.bitmap.dib && entry.used != pass)
            idle.push_back(&entry);
    std::sort(idle.begin(), idle.end(), [](const PictureCacheEntry* a, const PictureCacheEntry* b) { return a->used < b->used; });
    for (PictureCacheEntry* entry : idle) {
        if (bytes <= limit)
            break;
        drop(*entry);
        // Without the stale type the entry would still match its old request, and get() would
        // return null instead of preparing again.
        entry->type = kStale;
    }
}

void PictureCache::markStale()
{
    ++changes;
    for (PictureCacheEntry& entry : entries)
        entry.type = kStale;
}

void PictureCache::clear()
{
    for (PictureCacheEntry& entry : entries)
        drop(entry);
    entries.clear();
}

void PictureCache::drop(PictureCacheEntry& entry)
{
    ++changes;
    deleteCachedPicture(entry.bitmap);
    // Zeroing the entry's size afterwards lets a second drop subtract nothing.
    bytes -= entry.bytes;
    entry.bytes = 0;
}
