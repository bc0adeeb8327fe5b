// composites FOLDER [--columns C --rows R] [--infrared-only]: the overview
// composites of a plant of C x R pictures (20 x 12 by default) of 640 x 512
// infrared frames set 25 m apart at 60 m, about 525 x 325 m (written into
// FOLDER when it holds no data yet). Prints the canvas size, the time of the plain
// infrared and visible composites and of the infrared one with panel
// blocks, each also as the process's processor time, the floor measured in
// the same run (every infrared and every visible picture decoded once, on
// the OpenMP threads, OMP_NUM_THREADS), each composite's ratio to its
// floor, and the process's peak working set (with --infrared-only the
// visible floor and composite are left out and print as 0); the last line is
// "canvas=WxH infrared-ms=... visible-ms=... blocks-ms=... peak-MB=...".
#include <windows.h>
#include <gdiplus.h>
#include <psapi.h>

#include <omp.h>

#include <chrono>
#include <cstdio>
#include <cwchar>
#include <string>

#include "BenchFolders.h"
#include "Graphics.h"
#include "DataFolder.h"
#include "Globals.h"
#include "HotspotLinker.h"
#include "MainWindow.h"
#include "OverviewComposites.h"
#include "PanelData.h"
#include "ResultData.h"
#include "Startup.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

unsigned frameColour(int x, int y)
{
    return 0x204060 + ((x / 40 + y / 40) % 2) * 0x404040;
}

bool openPlant(const std::wstring& folder, int columns, int rows)
{
    ConvertedFolderSpec spec = surveySpec(columns * rows);
    spec.frameWidth = 640;
    spec.frameHeight = 512;
    spec.visibleWidth = 1600;
    spec.visibleHeight = 1200;
    ResultData* data = openOrWriteConverted(folder, spec);
    if (!data)
        return false;
    delete hotspotLinker;
    delete panelData;
    delete result;
    result = data;
    // A grid 25 m apart, all at 60 m above the calibration point.
    for (int i = 0; i < result->getDataCount(); ++i) {
        result->setDefaultInternalPositionInfo(i);
        InternalPositionInfo p{25.0 * (i % columns), -25.0 * (i / columns), 0, 60};
        result->setPosition(i, &p);
        wchar_t* path = nullptr;
        result->getFilePath(i, 1, &path);
        if (path && GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES)
            saveJpeg(path, 640, 512, frameColour);
        delete[] path;
    }
    hotspotLinker = new HotspotLinker(result);
    panelData = new PanelData();
    for (int b = 0; b < 40; ++b) {
        double x = 25.0 * (b % 10) * 2, y = -25.0 * (b / 10) * 3;
        Vector2D corners[4] = {{x, y}, {x + 40, y}, {x + 40, y - 60}, {x, y - 60}};
        int block = panelData->panelSettingAdd(corners);
        wchar_t name[32];
        swprintf(name, 32, L"B-%02d", b + 1);
        panelData->setPanelName(block, name);
    }
    return true;
}

double processorMs()
{
    FILETIME created, ended, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user))
        return 0;
    auto ms = [](const FILETIME& t) {
        return ((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10000.0;
    };
    return ms(kernel) + ms(user);
}

struct Timing {
    double ms, processorMs;
};

template <typename Work>
Timing timing(Work work)
{
    Clock::time_point start = Clock::now();
    const double processor = processorMs();
    work();
    return Timing{msSince(start), processorMs() - processor};
}

Timing timed(MainWindow* window, const std::wstring& path, int type, bool blocks)
{
    return timing([&]() {
        bool written = blocks ? window->saveWholePictureWithPanelData(path.c_str(), type)
                              : window->saveWholePicture(path.c_str(), type);
        if (!written)
            fwprintf(stderr, L"composites: %ls not written\n", path.c_str());
    });
}

// Every picture of `type` read and decoded once, side by side.
Timing decodedOnce(int type)
{
    return timing([type]() {
        const int count = result->getDataCount();
#pragma omp parallel for schedule(dynamic)
        for (int i = 0; i < count; ++i) {
            wchar_t* path = nullptr;
            result->getFilePath(i, type, &path);
            cv::Mat picture = Graphics::loadCVImage(path);
            delete[] path;
        }
    });
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) {
        fwprintf(stderr, L"usage: composites FOLDER [--columns C --rows R] [--infrared-only]\n");
        return 2;
    }
    int columns = 20, rows = 12;
    bool visibleToo = true;
    for (int a = 2; a < argc; ++a) {
        if (std::wcscmp(argv[a], L"--infrared-only") == 0)
            visibleToo = false;
        else if (std::wcscmp(argv[a], L"--columns") == 0 && a + 1 < argc)
            columns = _wtoi(argv[++a]);
        else if (std::wcscmp(argv[a], L"--rows") == 0 && a + 1 < argc)
            rows = _wtoi(argv[++a]);
    }
    Initialize(GetModuleHandleW(nullptr));
    MainWindow* window = mainWindow;
    const std::wstring folder = argv[1];
    if (!openPlant(folder, columns, rows)) {
        fwprintf(stderr, L"composites: cannot open or write %ls\n", folder.c_str());
        return 1;
    }
    double minX, minY, maxX, maxY;
    result->getDataAreaSize2(&minX, &minY, &maxX, &maxY);
    CompositeSize size = compositeCanvasSize(minX, minY, maxX, maxY);
    const std::wstring cache = result->getCachePath();
    const Timing infraredFloor = decodedOnce(1);
    const Timing visibleFloor = visibleToo ? decodedOnce(0) : Timing{0, 0};
    const Timing infrared = timed(window, cache + L"\\infrared.png", 1, false);
    const Timing visible = visibleToo ? timed(window, cache + L"\\visible.png", 0, false) : Timing{0, 0};
    const Timing blocks = timed(window, cache + L"\\infrared2.png", 1, true);
    PROCESS_MEMORY_COUNTERS memory{};
    GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof(memory));
    wprintf(L"pictures=%d area=%.0fx%.0fm\n", result->getDataCount(), maxX - minX, maxY - minY);
    const int threads = omp_get_max_threads();
    wprintf(L"floor on %d threads: infrared-decode-ms=%.0f (processor %.0f) visible-decode-ms=%.0f (processor %.0f)\n",
            threads, infraredFloor.ms, infraredFloor.processorMs, visibleFloor.ms, visibleFloor.processorMs);
    wprintf(L"processor-ms: infrared=%.0f visible=%.0f blocks=%.0f\n", infrared.processorMs, visible.processorMs,
            blocks.processorMs);
    wprintf(L"per picture ms: infrared=%.1f visible=%.1f blocks=%.1f\n", infrared.ms / result->getDataCount(),
            visible.ms / result->getDataCount(), blocks.ms / result->getDataCount());
    wprintf(L"ratio to floor: infrared=%.2f visible=%.2f blocks=%.2f\n", infrared.ms / infraredFloor.ms,
            visibleToo ? visible.ms / visibleFloor.ms : 0, blocks.ms / infraredFloor.ms);
    wprintf(L"canvas=%dx%d infrared-ms=%.0f visible-ms=%.0f blocks-ms=%.0f peak-MB=%.0f\n", size.width, size.height,
            infrared.ms, visible.ms, blocks.ms, memory.PeakWorkingSetSize / 1048576.0);
    DestroyWindow(window->getHandle());
    return 0;
}
