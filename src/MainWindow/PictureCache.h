// The prepared bitmaps of the main canvas's pictures, by picture number. An
// entry is reused while the picture's file, type, ratio and direction stay
// exactly the same; the bitmaps together stay within a byte bound, the
// pictures longest out of view dropped first.
#pragma once
#include <windows.h>
#include <gdiplus.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// A prepared picture as the canvas blends it: a top-down 32-bit DIB section
// with premultiplied alpha.
struct CachedPicture {
    HBITMAP dib = nullptr;
    int width = 0;
    int height = 0;
};

// The DIB of a GDI+ bitmap; an empty one for a null or unreadable bitmap.
CachedPicture toCachedPicture(Gdiplus::Bitmap* bitmap);
void deleteCachedPicture(CachedPicture& picture);

// One picture's place in the cache: the bitmap and what it was prepared for.
struct PictureCacheEntry {
    // The stale type: no request has it, so the next one prepares again.
    static constexpr int kStale = 9;

    CachedPicture bitmap;
    std::wstring path;
    double ratio = 0;
    double direction = 0;
    int type = kStale;
    size_t bytes = 0;
    // The drawing that last asked for it.
    unsigned long long used = 0;
};

class PictureCache {
public:
    static constexpr size_t kDefaultByteLimit = size_t(512) << 20;
    static constexpr int kStale = PictureCacheEntry::kStale;

    explicit PictureCache(size_t byteLimit = kDefaultByteLimit);
    ~PictureCache();
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // Starts one drawing of the canvas: the entries asked for until finish()
    // count as in view.
    void beginPass();
    // Picture i's picture for the request, prepared by `prepare` (which may
    // return null; the cache deletes the bitmap) when the entry does not
    // match; null without a picture.
    const CachedPicture* get(int i, const wchar_t* path, int type, double ratio, double direction,
                         const std::function<Gdiplus::Bitmap*()>& prepare);
    // Whether get() with this request would reuse the entry, not prepare.
    bool holds(int i, const wchar_t* path, int type, double ratio, double direction) const;
    // Ends the drawing: while over the bound, drops the bitmaps of pictures
    // not in view, the longest unused first.
    void finish();
    // Flags every entry stale. Safe from another thread while no drawing runs.
    void markStale();
    // Drops every bitmap.
    void clear();

    // How many bitmaps were prepared since the start, and the bytes held.
    unsigned long loadCount() const { return loads; }
    // Changes whenever an entry is prepared, dropped or flagged stale: a
    // painting made at one version shows what get() gives at that version.
    unsigned long long version() const { return changes; }
    size_t byteCount() const { return bytes; }
    size_t byteLimit() const { return limit; }

private:
    void drop(PictureCacheEntry& entry);

    std::vector<PictureCacheEntry> entries;
    size_t limit;
    size_t bytes = 0;
    unsigned long loads = 0;
    unsigned long long pass = 0;
    unsigned long long changes = 0;
};

// The main canvas's cache, for the whole run.
extern PictureCache Picdat;
