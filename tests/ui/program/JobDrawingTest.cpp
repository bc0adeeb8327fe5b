// The single-picture window active over HOME on the real program, its
// edits many times over on a plant large enough for the hotspot-position job
// to take a while: each edit stands at once, without the job or its dialog
// taking the activation from the window, and after each one the program
// runs on with the rings where they belong.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "GdiplusSession.h"
#include "Plant.h"
#include "ProgramRun.h"
#include "TempDir.h"
#include "UiDriver.h"

namespace {

// Edits: an addition and its removal each time.
const int kCycles = 5;
const std::vector<unsigned> kPictureWindowRings{0xFF0000};
// A ring of HOME with its white outline reaches this far from its point
// at the overview's scale.
const long kRingReach = 12;

struct Difference {
    long pixels = 0;
    RECT box{LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
};

// The pixels in which `a` and `b` of `canvas` differ, outside the windows
// in `covering` (their rectangles in the canvas's client coordinates).
Difference uncoveredDifference(const ui::ClientPicture& a, const ui::ClientPicture& b,
                               const std::vector<RECT>& covering)
{
    Difference d;
    if (a.width != b.width || a.height != b.height) {
        d.pixels = LONG_MAX;
        return d;
    }
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            if (a.at(x, y) == b.at(x, y))
                continue;
            const POINT p{x, y};
            if (std::any_of(covering.begin(), covering.end(), [&](const RECT& r) { return PtInRect(&r, p); }))
                continue;
            ++d.pixels;
            d.box.left = std::min<LONG>(d.box.left, x);
            d.box.top = std::min<LONG>(d.box.top, y);
            d.box.right = std::max<LONG>(d.box.right, x);
            d.box.bottom = std::max<LONG>(d.box.bottom, y);
        }
    return d;
}

class JobDrawing : public testing::Test {
protected:
    void SetUp() override
    {
        folder = freshRootFolder(L"vt43j_");
        PlantSpec spec;
        spec.lines = 6;
        spec.shotsPerLine = 50;
        spec.seed = 43;
        const PlantTruth plant = makePlant(spec);
        {
            GdiplusSession gdiplus;
            ASSERT_TRUE(writePlantFolder(folder, plant));
        }
        // One enabled hotspot in each picture, off the frame's middle, where
        // the single-picture window's edits go.
        hotspot = POINT{spec.frameWidth / 4, spec.frameHeight / 4};
        std::string hotspots;
        for (size_t p = 0; p < plant.shots.size(); ++p) {
            char line[64];
            std::snprintf(line, sizeof line, "%d-0,x:%ld,y:%ld,enable:2\n", static_cast<int>(p), hotspot.x,
                          hotspot.y);
            hotspots += line;
        }
        CreateDirectoryW((folder + L"\\cache").c_str(), nullptr);
        ASSERT_TRUE(writeFileBytes(folder + L"\\cache\\Tavrelo_Hotspot.txt", hotspots));

        ASSERT_TRUE(run.start());
        window = run.mainWindow;
        ui::setTopmost(window, true);
        ASSERT_TRUE(run.openFolder(folder, 5 * 60 * 1000) && run.idle());
        canvas = ui::find(window, ui::byClassAt(L"Static", 5, 5));
        ASSERT_NE(canvas, nullptr);
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // The program's other windows over the canvas, a little widened.
    std::vector<RECT> covering()
    {
        std::vector<RECT> rects;
        for (HWND w : ui::topLevelWindows(run.program.processId(),
                                          [&](HWND w) { return w != window && IsWindowVisible(w); })) {
            RECT r = ui::rectIn(w, canvas);
            InflateRect(&r, 2, 2);
            rects.push_back(r);
        }
        return rects;
    }
    ui::ClientPicture canvasPicture()
    {
        ui::ClientPicture p;
        EXPECT_TRUE(ui::settle(window) && ui::clientPixels(canvas, &p));
        return p;
    }
    std::string hotspotFile() { return readFileBytes(folder + L"\\cache\\Tavrelo_Hotspot.txt"); }
    // A real double click in the middle of the single-picture window (which
    // takes the activation first), until the edit is saved. True when no
    // job's dialog opened meanwhile.
    bool editWithoutAJob(HWND box)
    {
        const std::string saved = hotspotFile();
        const SIZE size = ui::clientSize(box);
        EXPECT_TRUE(ui::sendDoubleClick(box, size.cx / 2, size.cy / 2));
        bool job = false;
        EXPECT_TRUE(ui::waitUntil(
            [&] {
                job = job || run.program.dialogs().size() > 1;
                return job || hotspotFile() != saved;
            },
            60000, 20));
        return !job;
    }

    std::wstring folder;
    POINT hotspot{};
    ProgramRun run;
    HWND window = nullptr, canvas = nullptr;
};

TEST_F(JobDrawing, EditsInTheSinglePictureWindowOverHomeRunNoJobAndShowTheirRings)
{
    // The single-picture window of the picture in the middle, opened in
    // hotspot correction; it is edited in HOME.
    const SIZE size = ui::clientSize(canvas);
    ASSERT_TRUE(ui::sendClick(canvas, size.cx / 2, size.cy / 2, {VK_SHIFT}));
    ASSERT_TRUE(ui::settle(window));
    ASSERT_TRUE(run.press(L"ホットスポット補正"));
    HWND picture = run.openPictureWindow(canvas, POINT{size.cx / 2, size.cy / 2});
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(run.press(L"HOME"));
    ASSERT_TRUE(ui::waitUntil(
        [&] {
            HWND box = ui::waitForMessageBox(run.program, 200, picture);
            if (box && !ui::messageBoxText(box).empty())
                ui::answerMessageBox(box, IDNO);
            return run.program.dialogs().size() == 1 && IsWindowEnabled(window);
        },
        60000, 100));
    ASSERT_TRUE(run.idle(picture));
    // A click without Shift clears the selection, whose picture covers the rings.
    ASSERT_TRUE(ui::sendClick(canvas, 5, 5));
    // At the screen's right edge, off the middle of the canvas where the
    // edits' rings lie; the window keeps its place while its size does.
    RECT outer{};
    ASSERT_TRUE(GetWindowRect(picture, &outer));
    ASSERT_TRUE(SetWindowPos(picture, HWND_TOPMOST, GetSystemMetrics(SM_CXSCREEN) - (outer.right - outer.left), 0, 0,
                             0, SWP_NOSIZE | SWP_NOACTIVATE));
    HWND box = ui::find(picture, ui::byClass(L"Static"));
    ASSERT_NE(box, nullptr);
    const std::vector<POINT> written = ringsOnceDrawn(window, box, kPictureWindowRings, ringCount(1));
    ASSERT_EQ(written.size(), 1u);
    const SIZE boxSize = ui::clientSize(box);
    const POINT middle{boxSize.cx / 2, boxSize.cy / 2};
    const ui::ClientPicture original = canvasPicture();

    for (int cycle = 0; cycle < kCycles; ++cycle) {
        SCOPED_TRACE(cycle);
        for (const bool adding : {true, false}) {
            SCOPED_TRACE(adding ? "addition" : "removal");
            EXPECT_TRUE(editWithoutAJob(box)) << "a job's dialog opened";
            ASSERT_TRUE(run.idle(picture));
            ASSERT_TRUE(run.program.running());
            ASSERT_TRUE(IsWindow(picture));
            ASSERT_TRUE(ui::setTopmost(picture, true));
            std::vector<POINT> expected = written;
            if (adding)
                expected.push_back(middle);
            EXPECT_EQ(ringsOnceDrawn(window, box, kPictureWindowRings, ringsAt(expected, 3)).size(),
                      expected.size());
            // HOME: one ring more after the addition, none after the removal.
            ui::ClientPicture after;
            EXPECT_TRUE(ui::waitForPicture(
                canvas,
                [&](const ui::ClientPicture& now) {
                    const Difference d = uncoveredDifference(original, now, covering());
                    return adding ? d.pixels > 0 && d.box.right - d.box.left <= 2 * kRingReach
                                        && d.box.bottom - d.box.top <= 2 * kRingReach
                                  : d.pixels == 0;
                },
                &after, 20000));
        }
    }
    ui::saveWindowScreenshot(window, ui::screenshotPath(L"job-drawing"));
    ASSERT_TRUE(ui::postKey(picture, VK_ESCAPE));
    EXPECT_TRUE(ui::waitUntil([&] { return !IsWindow(picture); }, 5000, 50));
    ASSERT_TRUE(ui::postClose(window));
    EXPECT_TRUE(run.program.waitForExit());
}

}  // namespace
