// open_folder FOLDER [--threads N] [--pictures N] [--raw] [--frame W H]
// [--hotspots H] [--reopen-only]: opens FOLDER in the program's main window by the folder
// button's path (without the chooser), opens another folder, then FOLDER
// again. A FOLDER that does not exist is first written: a converted plant of
// N pictures (2,000 by default) with W x H frames (32 x 24 by default), or
// with --raw the drone's output (frames to convert). Prints the figures of
// each phase (the opening's jobs also each alone, the hotspots' ground
// positions with H enabled hotspots on every picture when H is given, then
// without them again; all left out with --reopen-only) and the process's
// peak memory. The reopening, with no picture prepared before it as in a
// program started afresh, is
// also set beside its first drawing's work alone (both canvases drawn with
// every picture prepared again) and, in the same run, its floor: every file
// of the folder and its cache read once and every picture the main canvas
// shows decoded once, on the OpenMP threads; with a hash of the drawn main
// canvas to compare builds by. The last line is
// "pictures=... first-open-s=... reopen-s=... rendered-on-reopen=...
// reopen-ratio=...".
#include <windows.h>

#include <omp.h>

#include <chrono>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "ControlPanel.h"
#include "DataFolder.h"
#include "FolderFloor.h"
#include "Globals.h"
#include "Graphics.h"
#include "MainCanvas.h"
#include "MainWindow.h"
#include "ProcessFigures.h"
#include "RawFolder.h"
#include "ResultData.h"
#include "Startup.h"
#include "TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void pump()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

ULONGLONG writeTime(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return 0;
    return (static_cast<ULONGLONG>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
}

// Write times of the folder's infrared pictures (0: missing).
std::vector<ULONGLONG> infraredTimes(const ResultData& data)
{
    std::vector<ULONGLONG> times;
    for (int i = 0; i < data.getDataCount(); ++i) {
        wchar_t* path = nullptr;
        data.getFilePath(i, 1, &path);
        times.push_back(path ? writeTime(path) : 0);
        delete[] path;
    }
    return times;
}

int changedSince(const std::vector<ULONGLONG>& before)
{
    std::vector<ULONGLONG> now = infraredTimes(*result);
    int changed = 0;
    for (size_t i = 0; i < now.size(); ++i)
        changed += i >= before.size() || now[i] != before[i];
    return changed;
}

bool isOpen(const std::wstring& folder)
{
    return result && result->getDataPath() && folder == result->getDataPath();
}

// The first drawing of both canvases after an opening, in seconds.
double firstPaint(MainWindow* window)
{
    Clock::time_point start = Clock::now();
    window->canvasUpdate();
    UpdateWindow(window->getHandle());
    return secondsSince(start);
}

// A hash (FNV-1a) of the main canvas's back buffer: the same drawing gives
// the same hash, whichever build drew it.
unsigned long long canvasHash(MainWindow* window)
{
    HDC dc = window->getMainCanvas()->getBackBuffer();
    HBITMAP bitmap = static_cast<HBITMAP>(GetCurrentObject(dc, OBJ_BITMAP));
    BITMAP size{};
    if (!bitmap || !GetObjectW(bitmap, sizeof(size), &size) || size.bmWidth <= 0 || size.bmHeight <= 0)
        return 0;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = size.bmWidth;
    info.bmiHeader.biHeight = -size.bmHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<unsigned char> pixels(static_cast<size_t>(size.bmWidth) * size.bmHeight * 4);
    if (!GetDIBits(dc, bitmap, 0, static_cast<UINT>(size.bmHeight), pixels.data(), &info, DIB_RGB_COLORS))
        return 0;
    unsigned long long hash = 14695981039346656037ull;
    for (unsigned char byte : pixels)
        hash = (hash ^ byte) * 1099511628211ull;
    return hash;
}

// The first drawing's work alone: both canvases drawn with every picture
// prepared again, as after an opening.
double preparingPaint(MainWindow* window)
{
    window->getMainCanvas()->PicTypReset();
    return firstPaint(window);
}

// Every picture of `type` decoded once on the OpenMP threads; how many could
// not be.
int decodeEveryPicture(const ResultData& data, int type)
{
    const int count = data.getDataCount();
    int failed = 0;
#pragma omp parallel for schedule(dynamic) reduction(+ : failed)
    for (int i = 0; i < count; ++i) {
        wchar_t* path = nullptr;
        data.getFilePath(i, type, &path);
        failed += !path || Graphics::loadCVImage(path).empty();
        delete[] path;
    }
    return failed;
}

struct Floor {
    double megabytes, readSeconds, decodeSeconds, processorSeconds;
    int undecoded;
    double seconds() const { return readSeconds + decodeSeconds; }
};

Floor floorOf(const std::wstring& folder, int type)
{
    Floor floor{};
    const double processor = processorSeconds();
    Clock::time_point start = Clock::now();
    floor.megabytes = (readEveryFile(folder) + readEveryFile(folder + L"\\cache")) / 1e6;
    floor.readSeconds = secondsSince(start);
    start = Clock::now();
    floor.undecoded = decodeEveryPicture(*result, type);
    floor.decodeSeconds = secondsSince(start);
    floor.processorSeconds = processorSeconds() - processor;
    return floor;
}

// The opening's jobs once more, each alone: rendering every picture, the
// default positions (the position file removed first) and the hotspots'
// ground positions; with `hotspots`, the last also with that many enabled
// hotspots on every picture, then without them again.
void runPhases(MainWindow* window, int count, int hotspots)
{
    Clock::time_point start = Clock::now();
    window->createTempPictures(result->getTempMin(), result->getTempMax(), true);
    const double rendering = secondsSince(start);
    DeleteFileW(result->getPositionFileName());
    start = Clock::now();
    window->loadPositionInfo();
    const double positions = secondsSince(start);
    start = Clock::now();
    window->getHotspotOverallPosition();
    const double hotspotPositions = secondsSince(start);
    wprintf(L"phases: render-all-s=%.3f default-positions-s=%.3f hotspot-positions-s=%.3f\n", rendering, positions,
            hotspotPositions);
    fflush(stdout);
    if (hotspots > 0) {
        const int w = result->getInfraredWidth(), h = result->getInfraredHeight();
        for (int i = 0; i < count; ++i)
            for (int k = 0; k < hotspots; ++k)
                result->addHotspot(i, (k * 7 + 3) % w, (k * 7 / w * 5 + 2) % h, 2);
        Clock::time_point cpuStart = Clock::now();
        FILETIME created, ended, kernel0, user0, kernel1, user1;
        GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel0, &user0);
        window->getHotspotOverallPosition();
        const double planted = secondsSince(cpuStart);
        GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel1, &user1);
        auto seconds = [](const FILETIME& t) {
            return ((static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
        };
        wprintf(L"hotspot-positions: hotspots=%d unique=%d s=%.3f cpu-s=%.3f\n", count * hotspots,
                result->getAllHotspotCount(), planted,
                seconds(kernel1) + seconds(user1) - seconds(kernel0) - seconds(user0));
        fflush(stdout);
        result->clearHotspot();
        window->getHotspotOverallPosition();
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) {
        fwprintf(stderr, L"usage: open_folder FOLDER [--threads N] [--pictures N] [--raw] [--frame W H] "
                         L"[--hotspots H] [--reopen-only]\n");
        return 2;
    }
    const std::wstring folder = argv[1];
    int threads = 0;
    int pictures = 2000;
    bool raw = false;
    int frameWidth = 0, frameHeight = 0;
    int hotspots = 0;
    bool phases = true;
    for (int a = 2; a < argc; ++a) {
        if (std::wcscmp(argv[a], L"--threads") == 0 && a + 1 < argc)
            threads = _wtoi(argv[++a]);
        else if (std::wcscmp(argv[a], L"--pictures") == 0 && a + 1 < argc)
            pictures = _wtoi(argv[++a]);
        else if (std::wcscmp(argv[a], L"--raw") == 0)
            raw = true;
        else if (std::wcscmp(argv[a], L"--frame") == 0 && a + 2 < argc) {
            frameWidth = _wtoi(argv[++a]);
            frameHeight = _wtoi(argv[++a]);
        } else if (std::wcscmp(argv[a], L"--hotspots") == 0 && a + 1 < argc)
            hotspots = _wtoi(argv[++a]);
        else if (std::wcscmp(argv[a], L"--reopen-only") == 0)
            phases = false;
    }
    if (threads > 0)
        omp_set_num_threads(threads);

    if (GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES) {
        {
            CreateDirectoryW(folder.c_str(), nullptr);
            RawFolderSpec spec;
            spec.count = pictures;
            ConvertedFolderSpec converted = surveySpec(pictures);
            if (frameWidth > 0 && frameHeight > 0) {
                converted.frameWidth = frameWidth;
                converted.frameHeight = frameHeight;
            }
            bool written = raw ? writeRawFolder(folder, spec) : writeConvertedFolder(folder, converted);
            if (!written) {
                fwprintf(stderr, L"open_folder: cannot write %ls\n", folder.c_str());
                return 1;
            }
        }
    }
    Clock::time_point start = Clock::now();
    bool converted;
    {
        ResultData probe(folder.c_str());
        converted = probe.isAvailable();
    }
    const double dataModel = secondsSince(start);

    Initialize(GetModuleHandleW(nullptr));
    MainWindow* window = mainWindow;
    ShowWindow(window->getHandle(), SW_SHOW);
    pump();

    start = Clock::now();
    window->openFolder(folder.c_str());
    const double firstOpen = secondsSince(start);
    if (!isOpen(folder)) {
        fwprintf(stderr, L"open_folder: %ls did not open\n", folder.c_str());
        return 1;
    }
    const int count = result->getDataCount();
    const double paint = firstPaint(window);
    wprintf(L"first: pictures=%d converted-before=%d data-model-s=%.3f open-s=%.3f first-paint-s=%.3f threads=%d\n",
            count, converted ? 1 : 0, dataModel, firstOpen, paint, omp_get_max_threads());
    fflush(stdout);

    if (phases)
        runPhases(window, count, hotspots);

    // Another folder in between: the same folder again would be ignored.
    TempDir other(L"bench");
    if (!writeConvertedFolder(other.path(), surveySpec(2))) {
        fwprintf(stderr, L"open_folder: cannot write the second folder\n");
        return 1;
    }
    window->openFolder(other.path().c_str());
    const std::vector<ULONGLONG> before = infraredTimes(ResultData(folder.c_str()));

    // No picture prepared before, as in a program started afresh.
    window->getMainCanvas()->PicTypReset();
    start = Clock::now();
    double processor = processorSeconds();
    window->openFolder(folder.c_str());
    const double reopen = secondsSince(start), reopenProcessor = processorSeconds() - processor;
    if (!isOpen(folder)) {
        fwprintf(stderr, L"open_folder: %ls did not open again\n", folder.c_str());
        return 1;
    }
    const unsigned long long drawn = canvasHash(window);
    const double paintAgain = firstPaint(window);
    const int renderedAgain = changedSince(before);
    wprintf(L"again: open-s=%.3f first-paint-s=%.3f rendered=%d canvas-hash=%016llx\n", reopen, paintAgain,
            renderedAgain, drawn);
    processor = processorSeconds();
    const double preparing = preparingPaint(window);
    const double preparingProcessor = processorSeconds() - processor;
    const int shown = window->getControlPanel()->getPictureType();
    const Floor floor = floorOf(folder, shown);
    const double ratio = reopen / floor.seconds();
    wprintf(L"reopen: s=%.3f processor-s=%.3f; its first drawing alone: s=%.3f processor-s=%.3f share=%.2f; "
            L"threads=%d\n",
            reopen, reopenProcessor, preparing, preparingProcessor, preparing / reopen, omp_get_max_threads());
    wprintf(L"floor: read %.0f MB in %.3f s, decoded the pictures of type %d in %.3f s%ls (processor %.3f s); "
            L"floor-s=%.3f ratio=%.2f\n",
            floor.megabytes, floor.readSeconds, shown, floor.decodeSeconds,
            floor.undecoded ? L" (some could not be decoded)" : L"", floor.processorSeconds, floor.seconds(), ratio);
    const PeakMemory peak = peakMemory();
    wprintf(L"peak: working-set-MB=%.0f commit-MB=%.0f\n", peak.workingSetMB, peak.commitMB);
    wprintf(L"pictures=%d first-open-s=%.3f reopen-s=%.3f rendered-on-reopen=%d reopen-ratio=%.2f\n", count,
            firstOpen, reopen, renderedAgain, ratio);
    fflush(stdout);
    DestroyWindow(window->getHandle());
    pump();
    Finalize();
    return 0;
}
