#include "PictureCache.h"

#include <algorithm>

PictureCache Picdat;

namespace {

size_t bitmapBytes(Gdiplus::Bitmap* bitmap)
{
    return bitmap ? size_t(bitmap->GetWidth()) * bitmap->GetHeight() * 4 : 0;
}

}  // namespace

PictureCache::PictureCache(size_t byteLimit) : limit(byteLimit) {}

PictureCache::~PictureCache()
{
    clear();
}

void PictureCache::beginPass()
{
    ++pass;
}

Gdiplus::Bitmap* PictureCache::get(int i, const wchar_t* path, int type, double ratio, double direction,
                                   const std::function<Gdiplus::Bitmap*()>& prepare)
{
    if (i < 0)
        return nullptr;
    if (static_cast<size_t>(i) >= entries.size())
        entries.resize(static_cast<size_t>(i) + 1);
    Entry& entry = entries[static_cast<size_t>(i)];
    entry.used = pass;
    const wchar_t* file = path ? path : L"";
    if (entry.type == type && entry.ratio == ratio && entry.direction == direction && entry.path == file)
        return entry.bitmap;
    drop(entry);
    entry.bitmap = prepare();
    ++loads;
    entry.bytes = bitmapBytes(entry.bitmap);
    bytes += entry.bytes;
    entry.path = file;
    entry.type = type;
    entry.ratio = ratio;
    entry.direction = direction;
    return entry.bitmap;
}

void PictureCache::finish()
{
    if (bytes <= limit)
        return;
    std::vector<Entry*> idle;
    for (Entry& entry : entries)
        if (entry.bitmap && entry.used != pass)
            idle.push_back(&entry);
    std::sort(idle.begin(), idle.end(), [](const Entry* a, const Entry* b) { return a->used < b->used; });
    for (Entry* entry : idle) {
        if (bytes <= limit)
            break;
        drop(*entry);
        entry->type = kStale;
    }
}

void PictureCache::markStale()
{
    for (Entry& entry : entries)
        entry.type = kStale;
}

void PictureCache::clear()
{
    for (Entry& entry : entries)
        drop(entry);
    entries.clear();
}

void PictureCache::drop(Entry& entry)
{
    delete entry.bitmap;
    entry.bitmap = nullptr;
    bytes -= entry.bytes;
    entry.bytes = 0;
}
