// drag_step SMALL LARGE [--steps N] [--listed K] [--hotspots H]: the cost of
// one drag step of the main canvas on two plants of one density, 100 and
// 2,000 pictures (written into SMALL and LARGE when they hold no data yet),
// both seen through a view of the same size in metres over the plant's
// first pictures. Each step moves the view by a few pixels and redraws the
// minimap, the canvas (infrared pictures and unique hotspots) and copies it
// to the screen; every picture has H unique hotspots (1 by default), K of
// them in the report list. Then the mouse moves over the canvas without a
// button, as in HOME, each move testing the hover detail. Then, in HOME, a
// double click in the single-picture window of the first picture adds a
// hotspot and a second one at the same point removes it, as the operator
// edits: the whole handler, with the unique hotspots, the report list, the
// files and the redrawing of both windows. Prints the median times per
// phase, the user-interface thread's processor time per step and the
// picture loads per step; the last line is "ms/step@100=...
// ms/step@2000=... ratio=... loads/step=... hover-ms@100=...
// hover-ms@2000=... hover-ratio=... hover/step@2000=... add-ms@100=...
// remove-ms@100=... add-ms@2000=... remove-ms@2000=... edit-ratio=...
// edit/step@2000=...", an edit's figure being the slower of the two.
#include <windows.h>
#include <gdiplus.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "BenchFolders.h"
#include "DataFolder.h"
#include "Globals.h"
#include "HotspotLinker.h"
#include "MainCanvas.h"
#include "MainWindow.h"
#include "PanelData.h"
#include "PictureCache.h"
#include "PictureWindow.h"
#include "ResultData.h"
#include "Startup.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void pump()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

struct Figures {
    double minimap, canvas, blit, total, cpuPerStep, loadsPerStep, hover, add, remove;
    int inView;
};

// The calling thread's processor time in milliseconds (about 10 ms steps).
double threadCpuMs()
{
    FILETIME created, ended, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel, &user))
        return 0;
    auto ms = [](const FILETIME& t) {
        return ((static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10000.0;
    };
    return ms(kernel) + ms(user);
}

bool openPlant(const std::wstring& folder, int pictures)
{
    ResultData* data = openOrWriteConverted(folder, surveySpec(pictures));
    if (!data)
        return false;
    delete hotspotLinker;
    delete panelData;
    delete result;
    result = data;
    for (int i = 0; i < result->getDataCount(); ++i)
        result->setDefaultInternalPositionInfo(i);
    hotspotLinker = new HotspotLinker(result);
    panelData = new PanelData();
    return true;
}

// `perPicture` enabled hotspots on a row across the middle of every
// picture, all unique.
void plantHotspots(MainWindow* window, int perPicture, int listed)
{
    result->clearHotspot();
    const int w = result->getInfraredWidth(), h = result->getInfraredHeight();
    for (int i = 0; i < result->getDataCount(); ++i)
        for (int k = 0; k < perPicture; ++k)
            result->addHotspot(i, w * (2 * k + 1) / (2 * perPicture), h / 2, 2);
    // Numbered as the hotspot-position job numbers them: the last picture first.
    result->initHotspotOverallPosition();
    for (int i = result->getDataCount() - 1; i >= 0; --i)
        for (int j = 0; j < perPicture; ++j)
            result->getHotspotOverallPosition(i, j);
    window->hotspotIdList.clear();
    for (int k = 0; k < listed && k < result->getAllHotspotCount(); ++k) {
        HotspotNumber n = result->getAllHotspotNo(k);
        window->hotspotIdList.push_back(HotspotIdList{k, 1.0, n.picture, n.index, n.picture});
    }
    // The list indexed against the unique hotspots, as after every rebuild.
    window->uniqueHotspotsRebuilt();
}

// Plain mouse moves along the canvas's diagonal, each showing, changing or
// removing the hover detail as the HOME handler does; the median time.
double measureHover(MainWindow* window, int moves)
{
    MainCanvas* canvas = window->getMainCanvas();
    std::vector<double> times;
    for (int k = 0; k < moves; ++k) {
        window->mouseX = canvas->clientWidth() * k / moves;
        window->mouseY = canvas->clientHeight() * k / moves;
        Clock::time_point start = Clock::now();
        window->showHotspotDetail();
        times.push_back(msSince(start));
        pump();
    }
    canvas->deleteToolTip();
    return median(times);
}

// A double click in the editable single-picture window at (x, y) of its
// picture box, as the box reports it; its handler's time.
double doubleClickMs(HWND dialog, int x, int y)
{
    PictureWindow* shown = dynamic_cast<PictureWindow*>(Window::fromHandle(dialog));
    HWND box = shown->getPictureBox()->getHandle();
    SendMessageW(box, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageW(box, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    Clock::time_point start = Clock::now();
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(0, STN_DBLCLK), reinterpret_cast<LPARAM>(box));
    const double ms = msSince(start);
    pump();
    return ms;
}

// The point of picture i's window farthest from its hotspots, as the
// window turns the frame into its client area of width x height.
POINT freePoint(MainWindow* window, int i, int width, int height)
{
    const int w = result->getInfraredWidth(), h = result->getInfraredHeight();
    const double c = std::cos(window->getDirection(i)), s = std::sin(window->getDirection(i));
    auto shown = [&](int u, int v) {
        const double dx = u - w / 2, dy = v - h / 2;
        return POINT{width / 2 + static_cast<LONG>(std::trunc(c * dx - s * dy)),
                     height / 2 + static_cast<LONG>(std::trunc(s * dx + c * dy))};
    };
    POINT best{width / 2, height / 2};
    double farthest = -1;
    for (int v = 2; v < h - 2; ++v)
        for (int u = 2; u < w - 2; ++u) {
            const POINT p = shown(u, v);
            double nearest = 1e300;
            for (int j = 0; j < result->getHotspotCount(i); ++j) {
                POINT spot;
                result->getHotspot(i, j, &spot);
                const POINT q = shown(spot.x, spot.y);
                nearest = std::min(nearest, std::hypot(double(p.x - q.x), double(p.y - q.y)));
            }
            if (nearest > farthest) {
                farthest = nearest;
                best = p;
            }
        }
    return best;
}

// `edits` additions and removals at a free point of picture 0's window;
// the median of each.
void measureEdits(MainWindow* window, int edits, Figures* f)
{
    HWND dialog = PictureWindow::create(window, 1, 0);
    pump();
    RECT client;
    GetClientRect(dialog, &client);
    const POINT at = freePoint(window, 0, client.right, client.bottom);
    const int x = at.x, y = at.y;
    const int before = result->getHotspotCount(0);
    std::vector<double> adds, removes;
    for (int k = 0; k < edits; ++k) {
        adds.push_back(doubleClickMs(dialog, x, y));
        if (result->getHotspotCount(0) != before + 1)
            fwprintf(stderr, L"drag_step: the addition left %d hotspots on picture 0\n", result->getHotspotCount(0));
        removes.push_back(doubleClickMs(dialog, x, y));
        if (result->getHotspotCount(0) != before)
            fwprintf(stderr, L"drag_step: the removal left %d hotspots on picture 0\n", result->getHotspotCount(0));
    }
    SendMessageW(dialog, WM_CLOSE, 0, 0);
    pump();
    f->add = median(adds);
    f->remove = median(removes);
}

Figures measure(MainWindow* window, double metresAcross, int steps)
{
    MainCanvas* canvas = window->getMainCanvas();
    int w = canvas->clientWidth();
    int h = canvas->clientHeight();
    // The same view in metres on both plants: over the first picture.
    window->viewRatio = w / metresAcross;
    int px, py;
    window->centerX = 0;
    window->centerY = 0;
    window->gpsPosToPixel(0, &px, &py);
    window->zoomIn(0, px, py);
    canvas->clear(static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    canvas->drawPictureAll(1);
    int inView = 0;
    for (int i = 0; i < result->getDataCount(); ++i)
        inView += window->excludePicture(i, 1) ? 0 : 1;
    std::vector<double> minimap, drawing, blit, total;
    unsigned long loadsBefore = Picdat.loadCount();
    double cpuBefore = threadCpuMs();
    window->dragX = window->mouseX = w / 2;
    window->dragY = window->mouseY = h / 2;
    for (int step = 0; step < steps; ++step) {
        // Back and forth by a few pixels, as a hand drags.
        int dx = (step / 10) % 2 == 0 ? 3 : -3;
        window->mouseX += dx;
        window->mouseY += dx / 3;
        Clock::time_point start = Clock::now();
        window->zoomIn(0, window->dragX + w / 2 - window->mouseX, window->dragY + h / 2 - window->mouseY);
        window->dragX = window->mouseX;
        window->dragY = window->mouseY;
        Clock::time_point phase = Clock::now();
        window->canvas_MiniMapUpdate();
        minimap.push_back(msSince(phase));
        phase = Clock::now();
        canvas->clear(static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        canvas->drawPictureAll(1);
        canvas->drawHotspotAll(6);
        drawing.push_back(msSince(phase));
        phase = Clock::now();
        window->immediatelyRedraw();
        blit.push_back(msSince(phase));
        total.push_back(msSince(start));
        pump();
    }
    Figures f;
    f.cpuPerStep = steps > 0 ? (threadCpuMs() - cpuBefore) / steps : 0;
    f.minimap = median(minimap);
    f.canvas = median(drawing);
    f.blit = median(blit);
    f.total = median(total);
    f.loadsPerStep = steps > 0 ? static_cast<double>(Picdat.loadCount() - loadsBefore) / steps : 0;
    f.inView = inView;
    f.hover = measureHover(window, steps);
    measureEdits(window, std::max(5, steps / 10), &f);
    return f;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3) {
        fwprintf(stderr, L"usage: drag_step SMALL LARGE [--steps N] [--listed K] [--hotspots H]\n");
        return 2;
    }
    int steps = 200;
    int listed = 0;
    int perPicture = 1;
    for (int a = 3; a + 1 < argc; a += 2) {
        if (std::wcscmp(argv[a], L"--steps") == 0)
            steps = _wtoi(argv[a + 1]);
        else if (std::wcscmp(argv[a], L"--listed") == 0)
            listed = _wtoi(argv[a + 1]);
        else if (std::wcscmp(argv[a], L"--hotspots") == 0)
            perPicture = std::max(1, _wtoi(argv[a + 1]));
    }
    Initialize(GetModuleHandleW(nullptr));
    MainWindow* window = mainWindow;
    ShowWindow(window->getHandle(), SW_SHOW);
    pump();

    const std::wstring folders[2] = {argv[1], argv[2]};
    const int counts[2] = {100, 2000};
    Figures figures[2];
    double metresAcross = 0;
    for (int k = 0; k < 2; ++k) {
        if (!openPlant(folders[k], counts[k])) {
            fwprintf(stderr, L"drag_step: cannot open or write %ls\n", folders[k].c_str());
            return 1;
        }
        window->resetView();
        if (k == 0) {
            // A third of the small plant across the canvas.
            metresAcross = window->getMainCanvas()->clientWidth() / window->viewRatio / 3;
        }
        window->createDefaultTempPictures();
        plantHotspots(window, perPicture, listed);
        Figures& f = figures[k];
        f = measure(window, metresAcross, steps);
        wprintf(L"pictures=%d hotspots=%d in-view=%d listed=%d minimap-ms=%.3f canvas-ms=%.3f blit-ms=%.3f "
                L"step-ms=%.3f step-cpu-ms=%.2f loads/step=%.3f hover-ms=%.3f add-ms=%.3f remove-ms=%.3f\n",
                result->getDataCount(), result->getAllHotspotCount(), f.inView, listed, f.minimap, f.canvas,
                f.blit, f.total, f.cpuPerStep, f.loadsPerStep, f.hover, f.add, f.remove);
        fflush(stdout);
    }
    auto ratio = [](double a, double b) { return b > 0 ? a / b : 0; };
    const double edit[2] = {std::max(figures[0].add, figures[0].remove),
                            std::max(figures[1].add, figures[1].remove)};
    wprintf(L"ms/step@100=%.3f ms/step@2000=%.3f ratio=%.2f loads/step=%.3f hover-ms@100=%.3f "
            L"hover-ms@2000=%.3f hover-ratio=%.2f hover/step@2000=%.2f add-ms@100=%.3f remove-ms@100=%.3f "
            L"add-ms@2000=%.3f remove-ms@2000=%.3f edit-ratio=%.2f edit/step@2000=%.2f\n",
            figures[0].total, figures[1].total, ratio(figures[1].total, figures[0].total),
            std::max(figures[0].loadsPerStep, figures[1].loadsPerStep), figures[0].hover, figures[1].hover,
            ratio(figures[1].hover, figures[0].hover), ratio(figures[1].hover, figures[1].total), figures[0].add,
            figures[0].remove, figures[1].add, figures[1].remove, ratio(edit[1], edit[0]),
            ratio(edit[1], figures[1].total));
    DestroyWindow(window->getHandle());
    pump();
    Finalize();
    return 0;
}
