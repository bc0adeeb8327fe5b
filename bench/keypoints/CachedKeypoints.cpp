/*
 * Answers a request from the map when it can; otherwise describes the picture, then drops the
 * longest unused ones until it fits. The list orders picture numbers by use and the map points
 * into it, so both must change together.
 */
#include <windows.h>

#include "CachedKeypoints.h"

#include <algorithm>

#include "Graphics.h"
#include "ResultData.h"

CachedKeypoints::CachedKeypoints(const ResultData* data, size_t budget)
    : data(data), budget(budget), brisk(cv::BRISK::create(30, 3, 1.0f))
{
}

size_t CachedKeypoints::sizeOf(const PreparedPicture& picture)
{
    return picture.keypoints.capacity() * sizeof(cv::KeyPoint) + picture.descriptors.total() * picture.descriptors.elemSize();
}

std::shared_ptr<const PreparedPicture> CachedKeypoints::prepared(int p)
{
    auto found = entries.find(p);
    if (found != entries.end()) {
        ++hits;
        // Moving the node leaves its iterator valid, so the entry's `use` needs no update.
        uses.splice(uses.begin(), uses, found->second.use);
        return found->second.picture;
    }
    ++misses;
    auto picture = std::make_shared<PreparedPicture>();
    wchar_t* path = nullptr;
    if (data->getFilePath(p, 1, &path) >= 0 && path)
        preparePicture(Graphics::loadCVImage(path), picture.get(), *brisk);
    delete[] path;
    if (budget == 0)
        return picture;
    const size_t size = sizeOf(*picture);
    // With budget 100, bytes 90 and size 30, entries go until bytes is at most 70. Callers still
    // holding a dropped picture keep it alive.
    while (!uses.empty() && bytes + size > budget) {
        auto last = entries.find(uses.back());
        bytes -= last->second.bytes;
        entries.erase(last);
        uses.pop_back();
    }
    uses.push_front(p);
    entries[p] = Entry{picture, size, uses.begin()};
    bytes += size;
    peak = std::max(peak, bytes);
    return picture;
}
