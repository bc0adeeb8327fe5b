// The program as it starts without a folder: the layout for the work area it
// runs on, the texts and states of the status column, and a clean exit.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "ProgramRun.h"
#include "UiDriver.h"

namespace {

// Starts the real program with no folder open and compares its windows, found by class and
// rectangle, with positions worked out from the screen's work area. The checks that only look
// share one running program, started once for the suite; before each of them the fixture measures
// the window's frame and computes the expected rectangles again. Nearly all lookups go through the
// two group boxes found from those rectangles, so a wrong layout also fails the checks of texts
// and states. The shutdown check ends its program and therefore starts one of its own.
const int kStripWidth = 512;

// Where the main window puts its parts for a work area and window frame.
struct ExpectedLayout {
    int side;  // the square main canvas
    bool mini;
    RECT canvas, miniMap, panelBox, statusBox;
};

RECT at(int x, int y, int width, int height) { return RECT{x, y, x + width, y + height}; }

// The canvas side is the smallest of the width left beside the strip, the height left inside the
// frame, and 960. A 1920x1040 work area with a 16x39 frame leaves 1392 and 1001, so the side is
// 960 and the large minimap is used. A 1366x728 area leaves 838 and 689: the side is 689, the
// layout is mini and the minimap is 289 high.
ExpectedLayout expectedLayout(const RECT& work, int frameWidth, int frameHeight)
{
    ExpectedLayout layout{};
    int side = work.right - work.left - frameWidth - kStripWidth;
    side = std::min(side, static_cast<int>(work.bottom - work.top) - frameHeight);
    side = std::min(side, 960);
    layout.side = side;
    layout.mini = side < 940;
    layout.canvas = at(0, 0, side, side);
    layout.miniMap = layout.mini ? at(side + 10, 430, 320, std::min(320, side - 400))
                                 : at(side + 10, 620, 320, 320);
    layout.panelBox = at(side, 0, 340, layout.mini ? 428 : 619);
    layout.statusBox = at(side + 340, 0, 170, side - 10);
    return layout;
}

std::string describe(const RECT& r)
{
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + " "
        + std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top) + ")";
}

std::string narrow(const std::wstring& text)
{
    // The first call only measures. The length is passed explicitly, so no terminating null is
    // counted; for an empty text both calls return 0 and the result stays empty.
    int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], size, nullptr, nullptr);
    return out;
}

// One program for the checks that only look.
class StartedProgram : public testing::Test {
protected:
    // A fatal check here would not stop the tests, so the outcome is kept in a flag that SetUp
    // asserts. The main window is used only after a successful start.
    static void SetUpTestSuite()
    {
        run = new ProgramRun();
        started = run->start();
        if (started)
            ui::setTopmost(run->mainWindow, true);
    }
    static void TearDownTestSuite()
    {
        delete run;
        run = nullptr;
    }
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the bodies may rely on a
        // started program.
        ASSERT_TRUE(started);
        window = run->mainWindow;
        RECT outer{}, client{};
        GetWindowRect(window, &outer);
        GetClientRect(window, &client);
        RECT work{};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        // A client rectangle starts at 0,0, so its right and bottom are its size. An outer width
        // of 1488 with a client width of 1472 gives a frame width of 16.
        layout = expectedLayout(work, (outer.right - outer.left) - client.right,
                                (outer.bottom - outer.top) - client.bottom);
    }
    // The status column's and the side panels' group boxes.
    HWND statusBox() const { return ui::find(window, rectMatch(L"Button", layout.statusBox)); }
    HWND panelBox() const { return ui::find(window, rectMatch(L"Button", layout.panelBox)); }
    static ui::Match rectMatch(const wchar_t* windowClass, const RECT& r)
    {
        return ui::byClassRect(windowClass, r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    std::string windows() const { return narrow(ui::describeWindows(window)); }

    static ProgramRun* run;
    static bool started;
    HWND window = nullptr;
    ExpectedLayout layout{};
};

ProgramRun* StartedProgram::run = nullptr;
bool StartedProgram::started = false;

TEST_F(StartedProgram, RunsOnTheScreenSizeAskedFor)
{
    // Compared as exact text such as "1920x1080", with the whole primary screen and not the work
    // area.
    const char* asked = std::getenv("VELTARION_SCREEN");
    if (!asked)
        GTEST_SKIP() << "VELTARION_SCREEN not set";
    std::string actual = std::to_string(GetSystemMetrics(SM_CXSCREEN)) + "x"
        + std::to_string(GetSystemMetrics(SM_CYSCREEN));
    EXPECT_EQ(actual, asked);
}

TEST_F(StartedProgram, TakesTheLayoutOfTheWorkArea)
{
    SIZE client = ui::clientSize(window);
    EXPECT_EQ(client.cx, layout.side + kStripWidth);
    EXPECT_EQ(client.cy, layout.side);
    struct Part {
        const char* name;
        const wchar_t* windowClass;
        RECT rect;
    };
    const Part parts[] = {{"main canvas", L"Static", layout.canvas},
                          {"minimap", L"Static", layout.miniMap},
                          {"side panel box", L"Button", layout.panelBox},
                          {"status box", L"Button", layout.statusBox}};
    for (const Part& part : parts) {
        // A part that is missing does not end the loop, so one run reports every misplaced part.
        EXPECT_NE(ui::find(window, rectMatch(part.windowClass, part.rect)), nullptr)
            << part.name << " not at " << describe(part.rect) << "; windows:\n" << windows();
    }
}

TEST_F(StartedProgram, ShowsTheTitleAndTheNavigatorText)
{
    EXPECT_EQ(ui::text(window), L"画像検査ソフト");
    HWND box = panelBox();
    ASSERT_NE(box, nullptr) << windows();
    // The position counts from the group box that is searched, not from the main window.
    HWND navigator = ui::find(box, ui::byClassRect(L"Static", 10, 10, 320, 100));
    ASSERT_NE(navigator, nullptr) << windows();
    EXPECT_EQ(ui::text(navigator), L"PV監視データフォルダを指定して下さい。");
}

TEST_F(StartedProgram, EnablesOnlyTheHomeButton)
{
    struct ButtonRow {
        const wchar_t* text;
        int y;
    };
    const ButtonRow rows[] = {
        {L"HOME", 10},          {L"画像補正(カメラ特性)", 50}, {L"画像補正(回転、高度)", 90},
        {L"特徴点検出", 130},   {L"解析範囲設定", 170},        {L"ホットスポット解析", 210},
        {L"ホットスポット補正", 250}, {L"管理番号入力", 290},   {L"報告書出力", 330},
        {L"案件情報入力", 370},
    };
    HWND box = statusBox();
    ASSERT_NE(box, nullptr) << windows();
    for (const ButtonRow& row : rows) {
        SCOPED_TRACE(narrow(row.text));
        HWND button = ui::find(box, ui::byClassRect(L"Button", 10, row.y, 150, 36));
        ASSERT_NE(button, nullptr) << windows();
        EXPECT_EQ(ui::text(button), row.text);
        EXPECT_TRUE(ui::isVisible(button));
        // HOME is the row at y 10; the other rows follow 40 apart and must be disabled.
        EXPECT_EQ(ui::isEnabled(button), row.y == 10);
    }
}

TEST_F(StartedProgram, ShowsTheColourScaleRangeAndUnit)
{
    HWND box = statusBox();
    ASSERT_NE(box, nullptr) << windows();
    HWND scale = ui::find(box, ui::byClassRect(L"Button", 10, 410, 60, 300));
    ASSERT_NE(scale, nullptr) << windows();
    EXPECT_EQ(ui::text(scale), L"色合い");
    HWND upper = ui::find(scale, ui::byClassRect(L"Edit", 0, 24, 60, 24));
    HWND lower = ui::find(scale, ui::byClassRect(L"Edit", 0, 252, 60, 24));
    HWND unit = ui::find(scale, ui::byClassRect(L"Static", 0, 276, 60, 24));
    // All three handles are checked before any text is read from them.
    ASSERT_TRUE(upper && lower && unit) << windows();
    EXPECT_EQ(ui::text(upper), L"20.00");
    EXPECT_EQ(ui::text(lower), L"5.00");
    EXPECT_EQ(ui::text(unit), L"[℃]");
}

TEST_F(StartedProgram, PaintsTheHomeIndicatorBlue)
{
    // Each indicator sits 2 below the top of its button's row: 12 belongs to the row at 10, 172 to
    // the one at 170. The rows at 130, 210, 330 and 370 have no entry here.
    const int indicatorY[6] = {12, 52, 92, 172, 252, 292};
    HWND box = statusBox();
    ASSERT_NE(box, nullptr) << windows();
    for (int mode = 0; mode < 6; ++mode) {
        SCOPED_TRACE(mode);
        HWND indicator = ui::find(box, ui::byClassRect(L"Static", 1, indicatorY[mode], 9, 32));
        ASSERT_NE(indicator, nullptr) << windows();
        SIZE size = ui::clientSize(indicator);
        unsigned blue = 0x0000FFu;
        // Painting may lag behind the start, so the blue is waited for. HOME comes first in the
        // loop, so the others are normally sampled once it has been painted.
        if (mode == 0)
            EXPECT_TRUE(ui::waitUntil([&] { return ui::clientPixel(indicator, size.cx / 2, size.cy / 2) == blue; }, ui::kTimeout))
                << std::hex << ui::clientPixel(indicator, size.cx / 2, size.cy / 2);
        else
            EXPECT_NE(ui::clientPixel(indicator, size.cx / 2, size.cy / 2), blue);
    }
}

TEST_F(StartedProgram, ScreenshotOfTheLayout)
{
    // The screen size in the name keeps runs at different resolutions from overwriting each
    // other's picture.
    std::wstring name = L"layout-" + std::to_wstring(GetSystemMetrics(SM_CXSCREEN)) + L"x"
        + std::to_wstring(GetSystemMetrics(SM_CYSCREEN)) + L".png";
    // Only the saving is checked; the picture's content is compared with nothing.
    EXPECT_TRUE(ui::saveScreenshot(ui::executableFolder() + L"\\" + name));
}

TEST(ProgramShutdown, ClosingWithoutAFolderExitsWithZeroAndWritesNothing)
{
    ProgramRun run;
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(ui::postClose(run.mainWindow));
    // Starts as a failure value, so an exit code that was never filled in cannot pass for zero.
    DWORD code = 1;
    ASSERT_TRUE(run.program.waitForExit(ui::kTimeout, &code));
    EXPECT_EQ(code, 0u);
    // From start to end: nothing but the program beside it, nothing in its
    // temporary folder.
    EXPECT_EQ(listTree(run.exeFolder.path()), std::vector<std::wstring>{L"veltarion.exe"});
    // Both folders are listed after the exit, so files written while closing would show up too.
    EXPECT_EQ(listTree(run.tempFolder.path()), std::vector<std::wstring>{});
}

}  // namespace
