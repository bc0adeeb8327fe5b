// detect_folder FOLDER [--threads N] [--panels] [--make-plant N] [--sample N]
//
// Runs hotspot detection (threshold position 20) over every picture of the
// converted folder FOLDER on N OpenMP threads, with panel detection when
// --panels is given and from the polygons stored in "ResultData.json"
// otherwise. --make-plant N first writes a generated plant of about N
// pictures (and its cells as stored polygons) into FOLDER.
//
// Prints the pictures per second of the detection run (ending with the
// writing of the polygons still waiting for "ResultData.json") with the
// number of rewrites of that file seen during it and the processor time
// the run took (all threads; the figure that other work on a shared
// machine changes least), then the time of
// each step measured in a second pass over the first N pictures (--sample,
// default 50) that calls the same steps one by one on the same threads
// (reading frames, rendering and reloading the grey picture, panel
// detection, reading or rewriting "ResultData.json", the panel picture),
// the cost of one read and one rewrite of the whole "ResultData.json"
// as the run left it, the process's peak working set and commit, and what
// the C runtime's heap and the large-block heap held right after the
// detection run.
// Last line: pictures/s=... hotspots=...
#include <windows.h>
#include <gdiplus.h>

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchFolders.h"
#include "Graphics.h"
#include "LargeBlocks.h"
#include "PanelDetector.h"
#include "Plant.h"
#include "ProcessFigures.h"
#include "ResultData.h"
#include "ResultJson.h"
#include "TemperaturePicture.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// Seconds summed over threads.
struct Phase {
    std::atomic<long long> micros{0};
    void add(Clock::time_point from)
    {
        micros += std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - from).count();
    }
    double total() const { return micros.load() / 1e6; }
};

bool makePlantFolder(const std::wstring& folder, int pictures)
{
    PlantTruth plant;
    if (!writePlantOfAbout(folder, pictures, &plant))
        return false;
    ResultData data(folder.c_str());
    for (int i = 0; i < data.getDataCount(); ++i)
        queuePanels(data, i, plant.frames[i].cells);
    return writePendingPanels(data);
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) {
        fwprintf(stderr, L"usage: detect_folder FOLDER [--threads N] [--panels] [--make-plant N]\n");
        return 2;
    }
    const std::wstring folder = argv[1];
    int threads = omp_get_max_threads();
    bool panels = false;
    int plantPictures = 0;
    int sample = 50;
    for (int a = 2; a < argc; ++a) {
        if (wcscmp(argv[a], L"--threads") == 0 && a + 1 < argc)
            threads = _wtoi(argv[++a]);
        else if (wcscmp(argv[a], L"--panels") == 0)
            panels = true;
        else if (wcscmp(argv[a], L"--make-plant") == 0 && a + 1 < argc)
            plantPictures = _wtoi(argv[++a]);
        else if (wcscmp(argv[a], L"--sample") == 0 && a + 1 < argc)
            sample = _wtoi(argv[++a]);
    }
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);

    if (plantPictures > 0) {
        const auto start = Clock::now();
        if (!makePlantFolder(folder, plantPictures)) {
            fwprintf(stderr, L"detect_folder: cannot write the plant\n");
            return 1;
        }
        printf("plant written: %.1f s\n", seconds(start));
    }

    ResultData data(folder.c_str());
    if (!data.isAvailable()) {
        fwprintf(stderr, L"detect_folder: no converted data in %ls\n", folder.c_str());
        return 1;
    }
    const int count = data.getDataCount();
    data.setPanelDetection(panels);
    omp_set_num_threads(std::max(1, threads));
    printf("pictures=%d threads=%d panels=%s frame=%dx%d\n", count, threads, panels ? "on" : "stored",
           data.getInfraredWidth(), data.getInfraredHeight());

    // The panel pictures are drawn over the rendered infrared pictures, which
    // the opening of a folder makes; render those that are missing.
    const auto rendering = Clock::now();
    const int rendered = renderMissingInfrared(data);
    if (rendered > 0)
        printf("infrared pictures rendered first: %d in %.2f s\n", rendered, seconds(rendering));

    // Rewrites of "ResultData.json" during the run, seen as changes of the
    // file's write time and size (a directory search opens no handle that
    // could stand in the way of a rewrite's replacing of the file).
    std::atomic<bool> running{true};
    std::atomic<int> rewrites{0};
    std::thread watcher([&] {
        const std::wstring json = resultJsonPath(data);
        WIN32_FIND_DATAW last{};
        bool seen = false;
        while (running) {
            WIN32_FIND_DATAW now;
            HANDLE find = FindFirstFileW(json.c_str(), &now);
            if (find != INVALID_HANDLE_VALUE) {
                FindClose(find);
                if (seen && (now.ftLastWriteTime.dwLowDateTime != last.ftLastWriteTime.dwLowDateTime ||
                             now.ftLastWriteTime.dwHighDateTime != last.ftLastWriteTime.dwHighDateTime ||
                             now.nFileSizeLow != last.nFileSizeLow))
                    ++rewrites;
                last = now;
                seen = true;
            }
            Sleep(2);
        }
    });
    const auto run = Clock::now();
    const double runProcessor = processorSeconds();
#pragma omp parallel for schedule(static)
    for (int i = 0; i < count; ++i)
        data.detectHotspot(i, 20);
    // As the detection run does before it ends.
    const bool flushed = writePendingPanels(data);
    const double runSeconds = seconds(run);
    const double runProcessorSeconds = processorSeconds() - runProcessor;
    Sleep(20);
    running = false;
    watcher.join();
    const HeapFigures heap = crtHeapFigures();
    const HeapFigures largeHeap = heapFigures(largeBlockHeap());
    int hotspots = 0;
    for (int i = 0; i < count; ++i)
        hotspots += data.getHotspotCount(i);

    // One read and one rewrite of the whole document, on this thread alone.
    PanelPolygons polygons;
    const auto readStart = Clock::now();
    const bool stored = getPanels(data, 0, polygons);
    const double readSeconds = seconds(readStart);
    const auto rewriteStart = Clock::now();
    setPanels(data, 0, polygons);
    const double rewriteSeconds = seconds(rewriteStart);
    WIN32_FILE_ATTRIBUTE_DATA jsonFile{};
    GetFileAttributesExW(resultJsonPath(data).c_str(), GetFileExInfoStandard, &jsonFile);

    const int steps = std::min(count, std::max(0, sample));
    Phase reading, render, detect, json, picture;
#pragma omp parallel for schedule(static)
    for (int i = 0; i < steps; ++i) {
        auto t = Clock::now();
        int w = 0, h = 0;
        std::unique_ptr<float[]> frame(data.getTempData(i, &w, &h, nullptr));
        reading.add(t);
        if (!frame)
            continue;
        if (!panels) {
            t = Clock::now();
            PanelPolygons kept;
            getPanels(data, i, kept);
            json.add(t);
            continue;
        }
        t = Clock::now();
        std::unique_ptr<Gdiplus::Bitmap> grey(
            TemperaturePicture::create(frame.get(), w, h, data.getTempMin(), data.getTempMax(), 0));
        cv::Mat rendering = Graphics::toCVMatrix(grey.get());
        wchar_t* path = nullptr;
        data.getFilePath(i, 2, &path);
        std::unique_ptr<wchar_t[]> panelPath(path);
        Graphics::saveCVImage(panelPath.get(), rendering);
        const cv::Mat reloaded = Graphics::loadCVImage(panelPath.get());
        render.add(t);
        t = Clock::now();
        PanelPolygons found;
        PanelDetector::findSolarPanels(reloaded, found);
        detect.add(t);
        t = Clock::now();
        queuePanels(data, i, found);
        json.add(t);
        t = Clock::now();
        savePanelPicture(data, i, found);
        picture.add(t);
    }
    writePendingPanels(data);

    printf("detection: %.2f s for %d pictures, %.1f ms a picture; ResultData.json rewritten about %d times%s\n",
           runSeconds, count, runSeconds * 1000 / std::max(1, count), rewrites.load(),
           flushed ? "" : " (a rewrite failed)");
    printf("processor time of the detection: %.2f s, %.1f ms a picture\n", runProcessorSeconds,
           runProcessorSeconds * 1000 / std::max(1, count));
    printf("steps over %d pictures (thread seconds): read frames %.2f, render %.2f, panel detection %.2f, "
           "ResultData.json %.2f, panel pictures %.2f\n",
           steps, reading.total(), render.total(), detect.total(), json.total(), picture.total());
    printf("ResultData.json: %.2f MB, one read %.1f ms (%s), one rewrite %.1f ms\n",
           (double(jsonFile.nFileSizeHigh) * 4294967296.0 + jsonFile.nFileSizeLow) / 1e6, readSeconds * 1000,
           stored ? "entry found" : "no entry", rewriteSeconds * 1000);
    const PeakMemory peak = peakMemory();
    printf("peak memory of the process: working set %.0f MB, commit %.0f MB\n", peak.workingSetMB, peak.commitMB);
    printf("C runtime heap after the detection run: %.0f MB committed, %.1f MB in use in %ld blocks, %.1f MB free "
           "in %ld blocks (largest %.0f KB)\n",
           heap.committedMB, heap.usedMB, heap.usedBlocks, heap.freeMB, heap.freeBlocks, heap.largestFreeKB);
    printf("large-block heap after the detection run: %.0f MB committed, %.1f MB in use in %ld blocks, %.1f MB free "
           "in %ld blocks (largest %.0f KB)\n",
           largeHeap.committedMB, largeHeap.usedMB, largeHeap.usedBlocks, largeHeap.freeMB, largeHeap.freeBlocks,
           largeHeap.largestFreeKB);
    printf("pictures/s=%.2f hotspots=%d\n", count / runSeconds, hotspots);
    Gdiplus::GdiplusShutdown(token);
    return 0;
}
