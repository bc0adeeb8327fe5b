// The single-picture window active on the real program, its edits many
// times over on a plant large enough for the hotspot-position job to take a
// while. Over HOME each edit stands at once, without the job or its dialog
// taking the activation from the window. In rotation and height, once a
// picture has moved, each edit runs the job: its dialog takes the
// activation, and while its worker rebuilds the unique hotspots the main
// canvas and the window keep what they showed. After each edit the program
// runs on with the rings where they belong.
#include <gtest/gtest.h>
#include <windows.h>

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

    // The program's windows that may lie over `of`, a little widened, in
    // its client coordinates: all but the main window and the one `of` is in.
    std::vector<RECT> covering(HWND of)
    {
        HWND own = GetAncestor(of, GA_ROOT);
        std::vector<RECT> rects;
        for (HWND w : ui::topLevelWindows(run.program.processId(), [&](HWND w) {
                 return w != window && w != own && IsWindowVisible(w);
             })) {
            RECT r = ui::rectIn(w, of);
            InflateRect(&r, 2, 2);
            rects.push_back(r);
        }
        return rects;
    }
    ui::ClientPicture pictureOf(HWND of)
    {
        ui::ClientPicture p;
        EXPECT_TRUE(ui::settle(window) && ui::clientPixels(of, &p));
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

    // What a look while a job runs compares: the client area of `of` against
    // the picture it showed before the edit, outside the windows over it.
    struct Watched {
        const char* name;
        HWND of;
        ui::ClientPicture before;
        PictureDifference worst;
    };
    // A real double click in the middle of the single-picture window, then
    // each of `watched` as it shows while the job that follows runs, until
    // the edit is saved and no job's dialog is open (a job's dialog shows
    // for at least one tick of its timer). True when a look fell inside a job.
    bool editWatching(HWND box, std::vector<Watched>* watched)
    {
        const std::string saved = hotspotFile();
        const SIZE size = ui::clientSize(box);
        EXPECT_TRUE(ui::sendDoubleClick(box, size.cx / 2, size.cy / 2));
        auto jobOpen = [&] { return run.program.dialogs().size() > 1; };
        bool looked = false;
        DWORD savedAt = 0;
        EXPECT_TRUE(ui::waitUntil(
            [&] {
                if (!jobOpen()) {
                    if (!savedAt && hotspotFile() != saved)
                        savedAt = GetTickCount();
                    return savedAt && (looked || GetTickCount() - savedAt > 1000);
                }
                std::vector<ui::ClientPicture> now(watched->size());
                std::vector<std::vector<RECT>> over;
                for (size_t k = 0; k < watched->size(); ++k) {
                    over.push_back(covering((*watched)[k].of));
                    if (!ui::clientPixels((*watched)[k].of, &now[k]))
                        return false;
                }
                if (!jobOpen())
                    return false;
                looked = true;
                for (size_t k = 0; k < watched->size(); ++k) {
                    const PictureDifference d = pictureDifference((*watched)[k].before, now[k], over[k]);
                    if (d.pixels > (*watched)[k].worst.pixels)
                        (*watched)[k].worst = d;
                }
                return false;
            },
            60000, 20));
        return looked;
    }
    // Opens the single-picture window of the picture in the middle in
    // hotspot correction, where Ctrl and a double click open it, and goes on
    // to the mode pressed as `mode`, answering No to the questions on
    // leaving; the window, which stays open, or null.
    HWND openPictureWindowFor(const wchar_t* mode)
    {
        const SIZE size = ui::clientSize(canvas);
        if (!ui::sendClick(canvas, size.cx / 2, size.cy / 2, {VK_SHIFT}) || !ui::settle(window)
            || !run.press(L"ホットスポット補正"))
            return nullptr;
        HWND picture = run.openPictureWindow(canvas, POINT{size.cx / 2, size.cy / 2});
        if (!picture || !run.press(mode))
            return nullptr;
        const bool left = ui::waitUntil(
            [&] {
                HWND box = ui::waitForMessageBox(run.program, 200, picture);
                if (box && !ui::messageBoxText(box).empty())
                    ui::answerMessageBox(box, IDNO);
                return run.program.dialogs().size() == 1 && IsWindowEnabled(window);
            },
            60000, 100);
        return left && run.idle(picture) ? picture : nullptr;
    }
    // Moves the single-picture window to the screen's right edge, off the
    // middle of the canvas, above the other windows; its picture box, or
    // null. The window keeps its place while its size does.
    HWND pictureBoxAtTheRight(HWND picture)
    {
        RECT outer{};
        if (!GetWindowRect(picture, &outer)
            || !SetWindowPos(picture, HWND_TOPMOST, GetSystemMetrics(SM_CXSCREEN) - (outer.right - outer.left), 0,
                             0, 0, SWP_NOSIZE | SWP_NOACTIVATE))
            return nullptr;
        return ui::find(picture, ui::byClass(L"Static"));
    }
    // After an edit the program runs on with the single-picture window open,
    // whose rings are those `written` and, after an addition, one in the
    // middle of its picture box `box`.
    void expectRingsAfterEdit(HWND picture, HWND box, const std::vector<POINT>& written, bool added)
    {
        ASSERT_TRUE(run.idle(picture));
        ASSERT_TRUE(run.program.running());
        ASSERT_TRUE(IsWindow(picture));
        ASSERT_TRUE(ui::setTopmost(picture, true));
        std::vector<POINT> expected = written;
        if (added) {
            const SIZE size = ui::clientSize(box);
            expected.push_back(POINT{size.cx / 2, size.cy / 2});
        }
        EXPECT_EQ(ringsOnceDrawn(window, box, kPictureWindowRings, ringsAt(expected, 3)).size(), expected.size());
    }
    // Esc closes the single-picture window, then the program is closed.
    void closeAll(HWND picture)
    {
        ASSERT_TRUE(ui::postKey(picture, VK_ESCAPE));
        EXPECT_TRUE(ui::waitUntil([&] { return !IsWindow(picture); }, 5000, 50));
        ASSERT_TRUE(ui::postClose(window));
        EXPECT_TRUE(run.program.waitForExit());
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
    HWND picture = openPictureWindowFor(L"HOME");
    ASSERT_NE(picture, nullptr);
    // A click without Shift clears the selection, whose picture covers the rings.
    ASSERT_TRUE(ui::sendClick(canvas, 5, 5));
    HWND box = pictureBoxAtTheRight(picture);
    ASSERT_NE(box, nullptr);
    const std::vector<POINT> written = ringsOnceDrawn(window, box, kPictureWindowRings, ringCount(1));
    ASSERT_EQ(written.size(), 1u);
    const ui::ClientPicture original = pictureOf(canvas);

    for (int cycle = 0; cycle < kCycles; ++cycle) {
        SCOPED_TRACE(cycle);
        for (const bool adding : {true, false}) {
            SCOPED_TRACE(adding ? "addition" : "removal");
            EXPECT_TRUE(editWithoutAJob(box)) << "a job's dialog opened";
            ASSERT_NO_FATAL_FAILURE(expectRingsAfterEdit(picture, box, written, adding));
            // HOME: one ring more after the addition, none after the removal.
            ui::ClientPicture after;
            EXPECT_TRUE(ui::waitForPicture(
                canvas,
                [&](const ui::ClientPicture& now) {
                    const PictureDifference d = pictureDifference(original, now, covering(canvas));
                    return adding ? d.pixels > 0 && d.box.right - d.box.left <= 2 * kRingReach
                                        && d.box.bottom - d.box.top <= 2 * kRingReach
                                  : d.pixels == 0;
                },
                &after, 20000));
        }
    }
    ui::saveWindowScreenshot(window, ui::screenshotPath(L"job-drawing"));
    closeAll(picture);
}

TEST_F(JobDrawing, WhileTheJobOfAnEditInRotationAndHeightRunsTheWindowsKeepTheirPictures)
{
    HWND picture = openPictureWindowFor(L"画像補正(回転、高度)");
    ASSERT_NE(picture, nullptr);
    // The selected picture a step higher, stored by the step to the next
    // picture and back: a picture has moved since the mode was entered, so
    // each edit renews every ground position with the job. The window
    // follows the selection to the next picture and back.
    for (const wchar_t* text : {L"↑拡大", L"次画像 >>", L"<< 前画像"})
        ASSERT_TRUE(run.press(text));
    ASSERT_TRUE(run.idle(picture));
    HWND box = pictureBoxAtTheRight(picture);
    ASSERT_NE(box, nullptr);
    const std::vector<POINT> written = ringsOnceDrawn(window, box, kPictureWindowRings, ringCount(1));
    ASSERT_EQ(written.size(), 1u);

    int watched = 0;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        SCOPED_TRACE(cycle);
        for (const bool adding : {true, false}) {
            SCOPED_TRACE(adding ? "addition" : "removal");
            // Both keep what they showed before the edit while the job runs:
            // the window shows the edit once the job has ended.
            std::vector<Watched> looks{{"the main canvas", canvas, pictureOf(canvas), {}},
                                       {"the single-picture window", box, pictureOf(box), {}}};
            watched += editWatching(box, &looks) ? 1 : 0;
            for (const Watched& look : looks)
                EXPECT_EQ(look.worst.pixels, 0)
                    << look.name << " was drawn while the job ran, in (" << look.worst.box.left << ", "
                    << look.worst.box.top << ")-(" << look.worst.box.right << ", " << look.worst.box.bottom << ")";
            ASSERT_NO_FATAL_FAILURE(expectRingsAfterEdit(picture, box, written, adding));
        }
    }
    EXPECT_GT(watched, 0) << "no look fell inside a job: the plant is too small for this machine";
    ui::saveWindowScreenshot(window, ui::screenshotPath(L"job-drawing-rotation"));
    closeAll(picture);
}

}  // namespace
