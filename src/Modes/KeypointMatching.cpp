/*
 * Finds the best matching point between pairs of infrared pictures and turns it into two linked
 * hotspots. A source supplies each picture's keypoints and descriptors, fresh or cached; two such
 * descriptions are matched, the matched points are looked up or added as hotspots, and the linker
 * joins them. The functions for one picture do this on the calling thread. The run over all
 * pictures spreads describing and matching over OpenMP threads, but keeps the cache bookkeeping,
 * the hotspot lists and the links on its own thread.
 */
#include <windows.h>

#include "KeypointMatching.h"

#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

#include <omp.h>

#include <algorithm>

#include "DataTypes.h"
#include "Graphics.h"
#include "HotspotLinker.h"
#include "ResultData.h"

bool preparePicture(const cv::Mat& picture, PreparedPicture* out)
{
    // Emptied before any test, so that a reused `out` holds nothing old when false is returned.
    out->keypoints.clear();
    out->descriptors.release();
    if (picture.empty())
        return false;
    cv::Ptr<cv::BRISK> brisk;
    try {
        brisk = cv::BRISK::create(30, 3, 1.0f);
    } catch (const cv::Exception&) {
        return false;
    }
    return preparePicture(picture, out, *brisk);
}

bool preparePicture(const cv::Mat& picture, PreparedPicture* out, cv::BRISK& detector)
{
    out->keypoints.clear();
    out->descriptors.release();
    if (picture.empty())
        return false;
    try {
        cv::Mat blurred;
        cv::GaussianBlur(picture, blurred, cv::Size(5, 5), 0, 0);
        detector.detect(blurred, out->keypoints);
        // compute drops keypoints it cannot describe, so it gets the same vector: keypoint i must
        // stay the one of descriptor row i, because matches are looked up by that index.
        detector.compute(blurred, out->keypoints, out->descriptors);
        return true;
    } catch (const cv::Exception&) {
        // The failure may come after detect, which would leave keypoints without descriptors.
        out->keypoints.clear();
        out->descriptors.release();
        return false;
    }
}

bool bestKeypointMatch(const PreparedPicture& a, const PreparedPicture& b, cv::Point2f* pointA,
                       cv::Point2f* pointB)
{
    if (a.descriptors.empty() || b.descriptors.empty())
        return false;
    std::vector<cv::DMatch> matches;
    try {
        // With cross-checking on, a match counts only when each descriptor is the other's nearest.
        cv::BFMatcher matcher(cv::NORM_HAMMING, true);
        matcher.match(a.descriptors, b.descriptors, matches);
    } catch (const cv::Exception&) {
        return false;
    }
    if (matches.empty())
        return false;
    // Matches order by distance. The stable sort keeps the matcher's order among equal distances,
    // so a tie is settled the same way each time.
    std::stable_sort(matches.begin(), matches.end());
    const cv::DMatch& best = matches.front();
    // A distance of 39 passes and 40 does not; written this way, the test would also turn down a
    // NaN.
    if (!(best.distance < kKeypointMatchLimit))
        return false;
    if (best.queryIdx < 0 || best.queryIdx >= static_cast<int>(a.keypoints.size()) || best.trainIdx < 0
        || best.trainIdx >= static_cast<int>(b.keypoints.size()))
        return false;
    *pointA = a.keypoints[best.queryIdx].pt;
    *pointB = b.keypoints[best.trainIdx].pt;
    return true;
}

int keypointHotspot(ResultData* data, int p, cv::Point2f point)
{
    const int x = static_cast<int>(point.x);
    const int y = static_cast<int>(point.y);
    for (int j = 0; j < data->getHotspotCount(p); ++j) {
        if (data->isStandIn(p, j))
            continue;
        POINT spot;
        data->getHotspot(p, j, &spot);
        const long dx = spot.x - x;
        const long dy = spot.y - y;
        // Compared as squares, without a root: 5 and 6 pixels away gives 61, under 64, so the
        // hotspot is reused; 8 and 0 gives 64, so it is not.
        if (dx * dx + dy * dy < kKeypointReuseDistance * kKeypointReuseDistance)
            return j;
    }
    data->addHotspot(p, x, y, Keypoint);
    return data->getHotspotCount(p) - 1;
}

namespace {

// Picture p's infrared picture described with `detector`, or with one of
// its own when there is none; no keypoints when it cannot be read.
std::shared_ptr<PreparedPicture> describeInfrared(const ResultData* data, int p, cv::BRISK* detector)
{
    // The result is never null: a picture that cannot be read gives an empty description, which
    // then finds no match.
    auto out = std::make_shared<PreparedPicture>();
    wchar_t* path = nullptr;
    if (data->getFilePath(p, 1, &path) >= 0 && path) {
        if (detector)
            preparePicture(Graphics::loadCVImage(path), out.get(), *detector);
        else
            preparePicture(Graphics::loadCVImage(path), out.get());
    }
    // The path array belongs to this function once filled in; delete[] on a null pointer does
    // nothing.
    delete[] path;
    return out;
}

}  // namespace

std::shared_ptr<const PreparedPicture> FreshKeypoints::prepared(int p) { return describeInfrared(data, p, nullptr); }

CachedKeypoints::CachedKeypoints(const ResultData* data, size_t budget)
    : data(data), budget(budget)
{
    try {
        brisk = cv::BRISK::create(30, 3, 1.0f);
    } catch (const cv::Exception&) {
        // Without a shared detector, describeInfrared falls back to making one for each picture.
        brisk.reset();
    }
}

size_t CachedKeypoints::sizeOf(const PreparedPicture& picture)
{
    // Uses capacity, not size, to count the memory reserved for keypoints. A descriptor matrix of
    // 100 rows by 64 bytes adds 6400.
    return picture.keypoints.capacity() * sizeof(cv::KeyPoint) + picture.descriptors.total() * picture.descriptors.elemSize();
}

std::shared_ptr<const PreparedPicture> CachedKeypoints::prepared(int p)
{
    auto found = entries.find(p);
    if (found != entries.end()) {
        ++hits;
        // splice moves the list node without invalidating iterators, so the one stored in the
        // entry still points at it.
        uses.splice(uses.begin(), uses, found->second.use);
        return found->second.picture;
    }
    ++misses;
    std::shared_ptr<const PreparedPicture> picture = describeInfrared(data, p, brisk.get());
    keep(p, picture);
    return picture;
}

// Expects a p that is not held yet, as both callers make sure; a second call for a held p would
// list it twice in `uses`.
void CachedKeypoints::keep(int p, const std::shared_ptr<const PreparedPicture>& picture)
{
    if (budget == 0)
        return;
    const size_t size = sizeOf(*picture);
    // Drops the least recently used until the new one fits. With a budget of 100 and 60 (oldest)
    // and 30 held, a new 50 pushes out the 60 and leaves 80.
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
}

void CachedKeypoints::describe(const std::vector<int>& pictures, const std::atomic<int>& stop)
{
    std::vector<int> missing;
    // Each picture is listed once, however often the run names it as a partner.
    for (int p : pictures)
        if (!entries.count(p) && std::find(missing.begin(), missing.end(), p) == missing.end())
            missing.push_back(p);
    const int count = static_cast<int>(missing.size());
    // Each thread writes only its own slot, and the cache itself is not touched until the loop is
    // over.
    std::vector<std::shared_ptr<PreparedPicture>> described(count);
    // One detector serves every thread: describing changes nothing in it,
    // and its sampling pattern alone takes about 47 MB.
#pragma omp parallel for schedule(dynamic)
    for (int k = 0; k < count; ++k) {
        // An OpenMP loop cannot be left with break, so the remaining passes run empty.
        if (stop)
            continue;
        // An exception must not leave the parallel loop, or the program would be terminated.
        try {
            described[k] = describeInfrared(data, missing[k], brisk.get());
        } catch (...) {
            // Described again, on the run's thread, where it is used.
            described[k].reset();
        }
    }
    // Kept in list order on the calling thread, so what the budget pushes out does not depend on
    // which thread finished first. Empty slots, skipped or failed, are left out.
    for (int k = 0; k < count; ++k)
        if (described[k]) {
            ++misses;
            keep(missing[k], described[k]);
        }
}

namespace {

void linkBestMatch(ResultData* data, HotspotLinker* linker, int a, const PreparedPicture& preparedA, int b,
                   KeypointSource& source)
{
    std::shared_ptr<const PreparedPicture> preparedB = source.prepared(b);
    cv::Point2f pointA, pointB;
    if (!bestKeypointMatch(preparedA, *preparedB, &pointA, &pointB))
        return;
    // Reached only with a match, so a pair without one adds no hotspots.
    const int ja = keypointHotspot(data, a, pointA);
    const int jb = keypointHotspot(data, b, pointB);
    linker->add(a, ja, b, jb);
}

}  // namespace

void linkNextPictureKeypoints(ResultData* data, HotspotLinker* linker, KeypointSource& source, int i)
{
    if (!data || !linker || i < 0 || i + 1 >= data->getDataCount())
        return;
    // The temporary pointer lives until the call returns, which keeps the description alive even
    // if the cache drops it meanwhile.
    linkBestMatch(data, linker, i, *source.prepared(i), i + 1, source);
}

void linkAroundPictureKeypoints(ResultData* data, HotspotLinker* linker, KeypointSource& source, int i)
{
    if (!data || !linker || i < 0 || i >= data->getDataCount())
        return;
    // Held over the whole loop, since fetching the partners may push this picture out of the
    // cache.
    std::shared_ptr<const PreparedPicture> prepared = source.prepared(i);
    for (int b : keypointPartners(data, i, true))
        linkBestMatch(data, linker, i, *prepared, b, source);
}

std::vector<int> keypointPartners(const ResultData* data, int i, bool around)
{
    std::vector<int> partners;
    if (!data || i < 0 || i >= data->getDataCount())
        return partners;
    if (!around) {
        if (i + 1 < data->getDataCount())
            partners.push_back(i + 1);
        return partners;
    }
    for (int d = 0; d < 4; ++d) {
        const int b = data->getAroundPictureId(i, d);
        if (b != -1 && b != i)
            partners.push_back(b);
    }
    return partners;
}

namespace {

// One pair of a run: its two descriptions and the best match, found ahead
// of its linking.
struct PairMatch {
    int b;
    // Shared ownership keeps both descriptions alive until the pair is matched, whatever the cache
    // drops.
    std::shared_ptr<const PreparedPicture> own, partner;
    bool found = false;
    cv::Point2f pointA, pointB;
};

}  // namespace

void linkKeypointRun(ResultData* data, HotspotLinker* linker, bool around, const std::atomic<int>& cancel,
                     std::atomic<int>& progress)
{
    if (!data || !linker)
        return;
    const int n = data->getDataCount();
    // Without neighbours the last picture has no partner: 5 pictures give 4 passes. With no
    // pictures the loop is not entered, so the division for the progress never meets a zero.
    const int last = around ? n : n - 1;
    CachedKeypoints source(data, kKeypointCacheBytes);
    // A run of a few pictures a thread keeps the threads busy while only the
    // descriptions of about that run are held.
    const int run = 4 * std::max(1, omp_get_max_threads());
    for (int first = 0, done = 0; first < last && !cancel; first += run) {
        // The last run takes what is left: 70 pictures in runs of 32 go as 32, 32 and 6.
        const int count = std::min(run, last - first);
        std::vector<std::vector<PairMatch>> matches(count);
        std::vector<int> pictures;
        for (int k = 0; k < count; ++k) {
            pictures.push_back(first + k);
            for (int b : keypointPartners(data, first + k, around)) {
                matches[k].push_back(PairMatch{b, nullptr, nullptr, false, {}, {}});
                pictures.push_back(b);
            }
        }
        source.describe(pictures, cancel);
        // After a cancel some pictures may not be described, and prepared() below would go on to
        // describe them one by one.
        if (cancel)
            break;
        // Taken on this thread: the source is not shared between threads.
        std::vector<PairMatch*> pairs;
        for (int k = 0; k < count; ++k) {
            std::shared_ptr<const PreparedPicture> own = source.prepared(first + k);
            for (PairMatch& match : matches[k]) {
                match.own = own;
                match.partner = source.prepared(match.b);
                // Points into `matches`, whose vectors must not grow from here on.
                pairs.push_back(&match);
            }
        }
        const int pairCount = static_cast<int>(pairs.size());
#pragma omp parallel for schedule(dynamic)
        // Each pass writes only to its own pair; hotspots and links wait for the loop below.
        for (int m = 0; m < pairCount; ++m) {
            PairMatch& match = *pairs[m];
            if (cancel)
                continue;
            try {
                match.found = bestKeypointMatch(*match.own, *match.partner, &match.pointA, &match.pointB);
            } catch (...) {
                match.found = false;
            }
        }
        // The order matters: a hotspot added for one pair may be reused by a later one, so another
        // order could give other points.
        for (int k = 0; k < count; ++k) {
            // Read between pictures, so the pairs of one picture are linked together or not at
            // all.
            if (cancel)
                break;
            const int a = first + k;
            for (const PairMatch& match : matches[k]) {
                if (!match.found)
                    continue;
                const int ja = keypointHotspot(data, a, match.pointA);
                const int jb = keypointHotspot(data, match.b, match.pointB);
                linker->add(a, ja, match.b, jb);
            }
            ++done;
            // Whole per cent: with 4 passes it goes 25, 50, 75, 100.
            progress = done * 100 / last;
        }
    }
}
