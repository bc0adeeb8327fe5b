// keypoints FOLDER [--shift] [--make-plant N] [--cache-mb M]
//
// Runs the feature-point run of the status column's button twice over the
// converted folder FOLDER, each time from no hotspots and no links: first
// describing every picture again for each use with a BRISK detector per
// description, then with the descriptions cached within the run (one
// detector, at most M MB of keypoints and descriptors, by default what the
// program's job keeps). Pairs
// are each picture with the next one, or with --shift with each of its up
// to four neighbours. --make-plant N first writes a generated plant of
// about N pictures into FOLDER. The infrared pictures missing in the folder
// are rendered first (over the data's temperature range).
//
// A third run describes every picture again for each use but with one
// detector, to tell the cost of making detectors from that of describing,
// and a fourth is the program's job itself (pictures described and matched
// side by side on the OpenMP threads, pairs linked in order). Prints the
// setting and the cache's figures, then checks that all runs left the same
// hotspot lists and links. Last line:
// pairs=... links=... uncached-s=... cached-s=... speedup=... job-s=...
// job-speedup=... same=yes|no (job-speedup: the cached run's time over the
// job's)
#include <windows.h>
#include <gdiplus.h>

#include <opencv2/core/utility.hpp>

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <memory>
#include <string>

#include "BenchFolders.h"
#include "HotspotLinker.h"
#include "KeypointMatching.h"
#include "ResultData.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// The folder as the program holds it after opening: positions from the
// position file, or else from GPS.
std::unique_ptr<ResultData> openData(const std::wstring& folder)
{
    auto data = std::make_unique<ResultData>(folder.c_str());
    if (!data->isAvailable())
        return nullptr;
    if (!data->loadPositionInfo())
        for (int i = 0; i < data->getDataCount(); ++i)
            data->setDefaultInternalPositionInfo(i);
    return data;
}

// The job's loop, without its progress dialog.
void runJob(ResultData* data, HotspotLinker* linker, KeypointSource& source, bool around)
{
    const int n = data->getDataCount();
    if (around)
        for (int i = 0; i < n; ++i)
            linkAroundPictureKeypoints(data, linker, source, i);
    else
        for (int i = 0; i + 1 < n; ++i)
            linkNextPictureKeypoints(data, linker, source, i);
}

int pairCount(const ResultData& data, bool around)
{
    const int n = data.getDataCount();
    if (!around)
        return std::max(0, n - 1);
    int pairs = 0;
    for (int i = 0; i < n; ++i)
        for (int d = 0; d < 4; ++d) {
            const int b = data.getAroundPictureId(i, d);
            pairs += b != -1 && b != i;
        }
    return pairs;
}

bool sameHotspots(const ResultData& a, const ResultData& b)
{
    if (a.getDataCount() != b.getDataCount())
        return false;
    for (int p = 0; p < a.getDataCount(); ++p) {
        if (a.getHotspotCount(p) != b.getHotspotCount(p))
            return false;
        for (int j = 0; j < a.getHotspotCount(p); ++j) {
            POINT pa, pb;
            a.getHotspot(p, j, &pa);
            b.getHotspot(p, j, &pb);
            if (pa.x != pb.x || pa.y != pb.y || a.getHotspotType(p, j) != b.getHotspotType(p, j)
                || a.getHotspotId(p, j) != b.getHotspotId(p, j))
                return false;
        }
    }
    return true;
}

bool sameLinks(const HotspotLinker& a, const HotspotLinker& b)
{
    if (a.linkCount() != b.linkCount())
        return false;
    for (int g = 0; g < a.linkCount(); ++g) {
        const LinkGroup ga = a[g], gb = b[g];
        if (ga.size() != gb.size())
            return false;
        for (size_t k = 0; k < ga.size(); ++k)
            if (ga[k].picture != gb[k].picture || ga[k].index != gb[k].index)
                return false;
    }
    return true;
}

int hotspotTotal(const ResultData& data)
{
    int total = 0;
    for (int p = 0; p < data.getDataCount(); ++p)
        total += data.getHotspotCount(p);
    return total;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) {
        fwprintf(stderr, L"usage: keypoints FOLDER [--shift] [--make-plant N] [--cache-mb M]\n");
        return 2;
    }
    const std::wstring folder = argv[1];
    bool around = false;
    int plantPictures = 0;
    double cacheMegabytes = kKeypointCacheBytes / (1024.0 * 1024.0);
    for (int a = 2; a < argc; ++a) {
        if (wcscmp(argv[a], L"--shift") == 0)
            around = true;
        else if (wcscmp(argv[a], L"--make-plant") == 0 && a + 1 < argc)
            plantPictures = _wtoi(argv[++a]);
        else if (wcscmp(argv[a], L"--cache-mb") == 0 && a + 1 < argc)
            cacheMegabytes = _wtof(argv[++a]);
    }
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);

    if (plantPictures > 0) {
        const auto start = Clock::now();
        PlantTruth plant;
        if (!writePlantOfAbout(folder, plantPictures, &plant)) {
            fwprintf(stderr, L"keypoints: cannot write the plant\n");
            return 1;
        }
        printf("plant written: %.1f s\n", seconds(start));
    }
    std::unique_ptr<ResultData> fresh = openData(folder);
    std::unique_ptr<ResultData> cached = openData(folder);
    std::unique_ptr<ResultData> shared = openData(folder);
    std::unique_ptr<ResultData> job = openData(folder);
    if (!fresh || !cached || !shared || !job) {
        fwprintf(stderr, L"keypoints: no converted data in %ls\n", folder.c_str());
        return 1;
    }
    const auto rendering = Clock::now();
    const int rendered = renderMissingInfrared(*fresh);
    if (rendered > 0)
        printf("infrared pictures rendered first: %d in %.2f s\n", rendered, seconds(rendering));
    printf("pictures=%d pairs=%s frame=%dx%d opencv-threads=%d omp-threads=%d cache-budget=%.0f MB\n",
           fresh->getDataCount(), around ? "four neighbours" : "next picture", fresh->getInfraredWidth(),
           fresh->getInfraredHeight(), cv::getNumThreads(), omp_get_max_threads(), cacheMegabytes);

    HotspotLinker freshLinks(fresh.get());
    FreshKeypoints freshSource(fresh.get());
    auto start = Clock::now();
    runJob(fresh.get(), &freshLinks, freshSource, around);
    const double uncachedSeconds = seconds(start);

    HotspotLinker cachedLinks(cached.get());
    CachedKeypoints cachedSource(cached.get(), static_cast<size_t>(cacheMegabytes * 1024 * 1024));
    start = Clock::now();
    runJob(cached.get(), &cachedLinks, cachedSource, around);
    const double cachedSeconds = seconds(start);

    HotspotLinker sharedLinks(shared.get());
    CachedKeypoints sharedSource(shared.get(), 0);
    start = Clock::now();
    runJob(shared.get(), &sharedLinks, sharedSource, around);
    printf("one detector, nothing cached: %.2f s (%ld descriptions)\n", seconds(start), sharedSource.missCount());

    HotspotLinker jobLinks(job.get());
    std::atomic<int> cancel{0}, progress{0};
    start = Clock::now();
    linkKeypointRun(job.get(), &jobLinks, around, cancel, progress);
    const double jobSeconds = seconds(start);

    printf("cache: %ld descriptions, %ld reused, peak %.1f MB\n", cachedSource.missCount(), cachedSource.hitCount(),
           cachedSource.peakBytes() / (1024.0 * 1024.0));
    printf("hotspots added=%d\n", hotspotTotal(*fresh));
    const bool same = sameHotspots(*fresh, *cached) && sameLinks(freshLinks, cachedLinks)
                      && sameHotspots(*fresh, *shared) && sameLinks(freshLinks, sharedLinks)
                      && sameHotspots(*fresh, *job) && sameLinks(freshLinks, jobLinks);
    printf("pairs=%d links=%d uncached-s=%.2f cached-s=%.2f speedup=%.2f job-s=%.2f job-speedup=%.2f same=%s\n",
           pairCount(*fresh, around), freshLinks.linkCount(), uncachedSeconds, cachedSeconds,
           cachedSeconds > 0 ? uncachedSeconds / cachedSeconds : 0.0, jobSeconds,
           jobSeconds > 0 ? cachedSeconds / jobSeconds : 0.0, same ? "yes" : "no");
    Gdiplus::GdiplusShutdown(token);
    return same ? 0 : 1;
}
