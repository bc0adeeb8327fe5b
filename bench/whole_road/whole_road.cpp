// whole_road N [--threads T] [--folder F] [--only STEPS]: what an operator
// runs on a flight of about N pictures (lines of 25 shots), end to end in the
// program's main window. Writes the flight as the drone leaves it into F (by default a
// scratch folder removed at the end): radiometric frames of a generated
// plant with its planted hotspots, and 1600 x 1200 visible pictures of panel
// rows turned as the shot sees the plant's rows. Then, each timed alone
// (wall and processor time, all threads) with the process's peak working
// set and commit after it:
//   open       the folder button's path: conversion, opening, first paint
//   detect     the detection run with panel detection (winter threshold)
//   keypoints  the feature-point run (each picture with the next)
//   pick       every unique hotspot put on the report's list
//   composites the report's overview composites
//   crops      the crops of every listed hotspot
//   files      the report's remaining files and the workbook
// and in the same run the floor: every file of the data folder read once,
// and every visible and infrared picture and every frame decoded once, on
// the same threads. The program's dialogs are answered as an operator
// would; the text of every message box is printed. The last line is
// "pictures=... road-s=... floor-s=... ratio=... peak-ws-MB=...".
// With --only S1,S2,... and the --folder of an earlier road, no flight is
// written: the folder is opened again and only the named steps run on what
// the earlier road left (to compare builds step by step).
#include <windows.h>
#include <gdiplus.h>

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CsvData.h"
#include "FolderFloor.h"
#include "Globals.h"
#include "Graphics.h"
#include "HotspotLinker.h"
#include "MainWindow.h"
#include "OutputCsvInfoDialog.h"
#include "PanelFrames.h"
#include "Plant.h"
#include "ProcessFigures.h"
#include "RawFolder.h"
#include "ResultData.h"
#include "Startup.h"
#include "TempDir.h"
#include "detect_ids.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string utf8(const wchar_t* text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(std::max(1, size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, &bytes[0], size, nullptr, nullptr);
    bytes.resize(std::max(0, size - 1));
    return bytes;
}

// The flight of the plant's lines of 25 shots, as the drone leaves it, with
// visible pictures of panel rows in place of the generator's placeholders.
bool writeRawFlight(const std::wstring& folder, int pictures)
{
    PlantSpec spec;
    spec.shotsPerLine = 25;
    spec.lines = std::max(1, (pictures + spec.shotsPerLine - 1) / spec.shotsPerLine);
    const PlantTruth plant = makePlant(spec);
    CreateDirectoryW(folder.c_str(), nullptr);
    if (!writeRawPlantFolder(folder, plant))
        return false;
    const int count = static_cast<int>(plant.shots.size());
    int failed = 0;
#pragma omp parallel for schedule(dynamic) reduction(+ : failed)
    for (int k = 0; k < count; ++k) {
        try {
            VisiblePictureSpec visible;
            visible.width = 1600;
            visible.height = 1200;
            visible.seed = static_cast<std::uint32_t>(k + 1);
            // Rows at the plant's azimuth seen in a frame turned by the heading.
            visible.angleRad = -(spec.azimuth + plant.shots[k].heading);
            visible.panelLong = 140;
            visible.panelShort = 84;
            visible.panelGap = 8;
            visible.rowGap = 60;
            visible.supersample = 1;
            cv::Mat picture = makeVisiblePicture(visible);
            failed += !Graphics::saveCVImage((folder + L"\\" + rawVisibleName(k)).c_str(), picture);
        } catch (const std::exception&) {
            ++failed;
        }
    }
    return failed == 0;
}

// Answers, from a thread of its own, the dialogs the program's operations
// show on the window thread: the detection settings with the winter
// threshold and panel detection, a question with yes, anything else with
// OK. The progress dialogs have no buttons and are left alone.
class Operator {
public:
    explicit Operator(DWORD windowThread) : windowThread(windowThread), worker([this] { serve(); }) {}
    ~Operator()
    {
        running = false;
        worker.join();
    }
    Operator(const Operator&) = delete;
    Operator& operator=(const Operator&) = delete;

private:
    void serve()
    {
        while (running) {
            EnumThreadWindows(windowThread, visit, reinterpret_cast<LPARAM>(this));
            Sleep(30);
        }
    }

    static BOOL CALLBACK visit(HWND window, LPARAM self)
    {
        wchar_t name[16] = {};
        GetClassNameW(window, name, 16);
        if (wcscmp(name, L"#32770") == 0 && IsWindowVisible(window))
            reinterpret_cast<Operator*>(self)->answer(window);
        return TRUE;
    }

    void answer(HWND dialog)
    {
        if (dialog == answered && IsWindow(dialog))
            return;
        if (HWND start = GetDlgItem(dialog, IDC_DETECT_START)) {
            SendDlgItemMessageW(dialog, IDC_DETECT_PANELS, BM_SETCHECK, BST_CHECKED, 0);
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_DETECT_WINTER, BN_CLICKED), 0);
            press(dialog, start);
            return;
        }
        wchar_t text[512] = {};
        if (!GetDlgItemTextW(dialog, 100, text, 512))
            GetDlgItemTextW(dialog, 0xFFFF, text, 512);
        if (HWND yes = GetDlgItem(dialog, IDYES))
            press(dialog, yes);
        else if (HWND ok = GetDlgItem(dialog, IDOK))
            press(dialog, ok);
        else
            return;
        if (text[0])
            printf("message box: %s\n", utf8(text).c_str());
        fflush(stdout);
    }

    void press(HWND dialog, HWND button)
    {
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                     reinterpret_cast<LPARAM>(button));
        answered = dialog;
    }

    const DWORD windowThread;
    HWND answered = nullptr;
    std::atomic<bool> running{true};
    std::thread worker;
};

// Wall and processor seconds of one step, and the peak memory after it.
struct StepFigures {
    const char* name;
    double wall;
    double processor;
    PeakMemory peak;
};

class Road {
public:
    template <typename Step>
    void run(const char* name, Step step)
    {
        const Clock::time_point start = Clock::now();
        const double processor = processorSeconds();
        step();
        StepFigures figures{name, secondsSince(start), processorSeconds() - processor, peakMemory()};
        printf("step %-10s wall-s=%8.2f cpu-s=%8.2f peak-ws-MB=%6.0f peak-commit-MB=%6.0f\n", name, figures.wall,
               figures.processor, figures.peak.workingSetMB, figures.peak.commitMB);
        fflush(stdout);
        steps.push_back(figures);
    }

    double wall() const
    {
        double total = 0;
        for (const StepFigures& step : steps)
            total += step.wall;
        return total;
    }

    double processor() const
    {
        double total = 0;
        for (const StepFigures& step : steps)
            total += step.processor;
        return total;
    }

    const std::vector<StepFigures>& all() const { return steps; }

private:
    std::vector<StepFigures> steps;
};

// Every visible and infrared picture and every frame of the data decoded
// once on the OpenMP threads; how many could not be.
int decodeEveryPicture(const ResultData& data)
{
    const int count = data.getDataCount();
    int failed = 0;
#pragma omp parallel for schedule(dynamic) reduction(+ : failed)
    for (int i = 0; i < count; ++i) {
        try {
            for (int type : {0, 1}) {
                wchar_t* path = nullptr;
                data.getFilePath(i, type, &path);
                std::unique_ptr<wchar_t[]> owned(path);
                failed += !owned || Graphics::loadCVImage(owned.get()).empty();
            }
            int w = 0, h = 0;
            std::unique_ptr<float[]> frame(data.getTempData(i, &w, &h, nullptr));
            failed += !frame;
        } catch (const std::exception&) {
            ++failed;
        }
    }
    return failed;
}

void pump()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// The report's files after its composites and crops, as the report output
// writes them, into the paths its first dialog derives from `workbook`.
bool writeReportFiles(MainWindow* window, const std::wstring& workbook)
{
    CsvData* paths = window->getCsvData();
    if (!paths->setReportPath(workbook.c_str()) || OutputCsvInfoDialog::create(window->getHandle()) != IDOK)
        return false;
    std::wstring pathList = workbook.substr(0, workbook.rfind(L'\\')) + L"\\FilePath.txt";
    std::wstring report = workbook;
    return result->saveHotspotDetail() && result->saveAddData(paths->getAddDataPath())
           && result->saveHotspotDetail(paths->getReport2DataPath()) && window->saveFilePathList(&pathList[0])
           && window->makeReport(&report[0]);
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2 || _wtoi(argv[1]) <= 0) {
        fwprintf(stderr, L"usage: whole_road N [--threads T] [--folder F] [--only STEP,...]\n");
        return 2;
    }
    const int pictures = _wtoi(argv[1]);
    std::wstring folder, only;
    for (int a = 2; a + 1 < argc; a += 2) {
        if (std::wcscmp(argv[a], L"--threads") == 0)
            omp_set_num_threads(std::max(1, _wtoi(argv[a + 1])));
        else if (std::wcscmp(argv[a], L"--folder") == 0)
            folder = argv[a + 1];
        else if (std::wcscmp(argv[a], L"--only") == 0)
            only = L"," + std::wstring(argv[a + 1]) + L",";
    }
    if (!only.empty() && folder.empty()) {
        fwprintf(stderr, L"whole_road: --only needs the --folder of an earlier road\n");
        return 2;
    }
    auto runs = [&](const wchar_t* step) {
        return only.empty() || only.find(L"," + std::wstring(step) + L",") != std::wstring::npos;
    };
    TempDir scratch(L"road");
    if (folder.empty())
        folder = scratch.path() + L"\\flight";

    Initialize(GetModuleHandleW(nullptr));
    MainWindow* window = mainWindow;
    ShowWindow(window->getHandle(), SW_SHOW);
    pump();

    Clock::time_point start = Clock::now();
    if (only.empty()) {
        if (!writeRawFlight(folder, pictures)) {
            fwprintf(stderr, L"whole_road: cannot write the flight into %ls\n", folder.c_str());
            return 1;
        }
        printf("flight written: %.1f s, threads=%d\n", secondsSince(start), omp_get_max_threads());
    } else {
        printf("steps %ls of the earlier road in %ls, threads=%d\n", only.c_str(), folder.c_str(),
               omp_get_max_threads());
    }
    fflush(stdout);

    Operator answers(GetCurrentThreadId());
    Road road;
    road.run("open", [&] {
        window->openFolder(folder.c_str());
        window->canvasUpdate();
        UpdateWindow(window->getHandle());
    });
    if (!result || !result->getDataPath() || folder != result->getDataPath()) {
        fwprintf(stderr, L"whole_road: %ls did not open\n", folder.c_str());
        return 1;
    }
    const int count = result->getDataCount();

    start = Clock::now();
    double processor = processorSeconds();
    const double bytes = readEveryFile(folder);
    const double readWall = secondsSince(start), readProcessor = processorSeconds() - processor;
    start = Clock::now();
    processor = processorSeconds();
    const int undecoded = decodeEveryPicture(*result);
    const double decodeWall = secondsSince(start), decodeProcessor = processorSeconds() - processor;
    printf("floor: read %.0f MB in %.2f s (cpu %.2f s), decoded %d pictures and frames in %.2f s (cpu %.2f s)%s\n",
           bytes / 1e6, readWall, readProcessor, count * 3, decodeWall, decodeProcessor,
           undecoded ? " (some could not be decoded)" : "");
    fflush(stdout);

    if (runs(L"detect"))
        road.run("detect", [&] { window->detectHotspot(true); });
    if (runs(L"keypoints"))
        road.run("keypoints", [&] { window->HotspotAutoLink(); });
    if (runs(L"pick"))
        road.run("pick", [&] {
            for (int k = 0; k < result->getAllHotspotCount(); ++k)
                window->makeHotpotIdList(k, window->getViewRatio());
            window->saveHotspotIdList();
        });
    std::vector<std::wstring> failed;
    if (runs(L"composites"))
        road.run("composites", [&] { window->saveWholePictures(&failed); });
    if (runs(L"crops"))
        road.run("crops", [&] { window->saveHotspotCrops(&failed); });
    const std::wstring reportFolder = folder + L"\\report";
    CreateDirectoryW(reportFolder.c_str(), nullptr);
    bool filesWritten = !runs(L"files");
    if (runs(L"files"))
        road.run("files", [&] { filesWritten = writeReportFiles(window, reportFolder + L"\\report.xlsm"); });
    for (const std::wstring& path : failed)
        printf("not written: %s\n", utf8(path.c_str()).c_str());
    if (!filesWritten)
        printf("the report's files were not all written\n");

    int hotspots = 0;
    for (int i = 0; i < count; ++i)
        hotspots += result->getHotspotCount(i);
    const double floor = readWall + decodeWall;
    const double floorProcessor = readProcessor + decodeProcessor;
    printf("pictures=%d hotspots=%d unique=%d listed=%d links=%d\n", count, hotspots, result->getAllHotspotCount(),
           window->getHotspotIdListSize(), hotspotLinker ? hotspotLinker->linkCount() : 0);
    for (const StepFigures& step : road.all())
        printf("ratio %-10s wall/floor=%7.1f cpu/floor-cpu=%7.1f\n", step.name, step.wall / floor,
               step.processor / std::max(0.01, floorProcessor));
    const PeakMemory peak = peakMemory();
    printf("pictures=%d road-s=%.1f road-cpu-s=%.1f floor-s=%.2f floor-cpu-s=%.2f ratio=%.1f cpu-ratio=%.1f "
           "peak-ws-MB=%.0f peak-commit-MB=%.0f\n",
           count, road.wall(), road.processor(), floor, floorProcessor, road.wall() / floor,
           road.processor() / std::max(0.01, floorProcessor), peak.workingSetMB, peak.commitMB);
    fflush(stdout);
    DestroyWindow(window->getHandle());
    pump();
    Finalize();
    return failed.empty() && filesWritten ? 0 : 1;
}
