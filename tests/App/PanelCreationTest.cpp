// Making panel blocks: the column and strip tables, the convexity test of
// clicked corners, block names, and the block-setting dialog driven by
// control id from a helper thread, alone and inside the two creations.
#include <atomic>
#include <cmath>
#include <functional>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "Globals.h"
#include "MainCanvas.h"
#include "MainWindow.h"
#include "PanelCreation.h"
#include "PanelData.h"
#include "PanelSettingData.h"
#include "PanelSettingDialog.h"
#include "ProgramFixture.h"
#include "Resource.h"
#include "ResultData.h"
#include "WindowTestSupport.h"
#include "panel_setting_ids.h"

namespace {

// Plain tests check the splitting, convexity and naming functions and the stored settings without
// a dialog. The dialog tests run the modal dialog on the test's thread while a DialogScript on a
// second thread finds it by this title, fills its fields and closes it. The creation tests put a
// drag or four clicked corners into PanelSettingData, call the window's creation method with such
// a script running, and then compare the blocks in panelData with the expected names, corners and
// hotspot counts. A script has to store what it read before it presses the closing button, because
// the test reads those variables once the modal call returns.
const wchar_t kDialogTitle[] = L"ブロック設定";

// The corners come from divisions and coordinate conversions, so they are compared with a
// tolerance instead of exactly.
bool samePoint(Vector2D a, Vector2D b)
{
    return std::fabs(a.x - b.x) < 1e-9 && std::fabs(a.y - b.y) < 1e-9;
}

std::wstring resourceText(int id)
{
    // The text is copied into the returned string before this local buffer goes out of scope.
    wchar_t text[Resource::kStringSize];
    return Resource::getString(id, text);
}

}  // namespace

// The width of 30 is split into three columns of 10, so column 1 runs from x = 20 to 30. The
// corners go south-west, north-west, north-east, south-east whichever corner the drag began at, so
// start and end must be put in order before the split.
TEST(PanelSplit, DragRectangleColumnsRunWestToEastWithCornersSouthWestFirst)
{
    struct Case {
        Vector2D start, end;
        int n;
    };
    // The same rectangle dragged from each of its four corners.
    const Case cases[] = {{{10, 20}, {40, 25}, 3}, {{40, 25}, {10, 20}, 3}, {{10, 25}, {40, 20}, 3},
                          {{40, 20}, {10, 25}, 3}};
    for (const Case& c : cases) {
        std::vector<PlaneOutline> blocks = splitDragRectangle(c.start, c.end, c.n);
        ASSERT_EQ(blocks.size(), 3u);
        for (int k = 0; k < 3; ++k) {
            const double west = 10 + 10 * k;
            const double east = west + 10;
            EXPECT_TRUE(samePoint(blocks[k][0], {west, 20})) << k;
            EXPECT_TRUE(samePoint(blocks[k][1], {west, 25})) << k;
            EXPECT_TRUE(samePoint(blocks[k][2], {east, 25})) << k;
            EXPECT_TRUE(samePoint(blocks[k][3], {east, 20})) << k;
        }
    }
}

// The cases are no width, no height, neither, and a column count of 0. An empty result tells the
// caller that there is nothing to create.
TEST(PanelSplit, DragRectangleWithoutWidthOrHeightGivesNoBlock)
{
    EXPECT_TRUE(splitDragRectangle({10, 20}, {10, 25}, 3).empty());
    EXPECT_TRUE(splitDragRectangle({10, 20}, {40, 20}, 3).empty());
    EXPECT_TRUE(splitDragRectangle({10, 20}, {10, 20}, 1).empty());
    EXPECT_TRUE(splitDragRectangle({10, 20}, {40, 25}, 0).empty());
}

// Offsets are measured from the start of the side, not added up strip by strip: three steps of 3
// would end at 9, while the last edge must lie at 10. On the side running west, 10 - 10/3 gives 7,
// where rounding down would give 6.
TEST(PanelSplit, FourPointStripsTruncateEachEdgeOffset)
{
    struct Case {
        POINT p[4];
        int n;
        // The strip edges along p0-p3 (those along p1-p2 run parallel here).
        std::vector<POINT> edgeA, edgeB;
    };
    const Case cases[] = {
        // Shared edges at 10/3 and 20/3 truncated, the last at 10.
        {{{0, 0}, {0, 10}, {10, 10}, {10, 0}}, 3, {{0, 0}, {3, 0}, {6, 0}, {10, 0}},
         {{0, 10}, {3, 10}, {6, 10}, {10, 10}}},
        // Toward zero, not toward minus infinity, on a side running west.
        {{{10, 0}, {10, 10}, {0, 10}, {0, 0}}, 3, {{10, 0}, {7, 0}, {4, 0}, {0, 0}},
         {{10, 10}, {7, 10}, {4, 10}, {0, 10}}},
        // One strip is the outline itself.
        {{{1, 2}, {3, 9}, {12, 8}, {10, 1}}, 1, {{1, 2}, {10, 1}}, {{3, 9}, {12, 8}}},
    };
    for (const Case& c : cases) {
        // Strip k lies between edges k and k + 1, so n strips need n + 1 entries in edgeA and
        // edgeB. Its corners are the start on p0-p3, the start on p1-p2, the end on p1-p2 and the
        // end on p0-p3, the same turn as the outline itself.
        std::vector<CanvasOutline> strips = splitOutlineStrips(c.p[0], c.p[1], c.p[2], c.p[3], c.n);
        ASSERT_EQ(strips.size(), static_cast<size_t>(c.n));
        for (int k = 0; k < c.n; ++k) {
            const CanvasOutline& s = strips[k];
            EXPECT_EQ(s[0].x, c.edgeA[k].x) << k;
            EXPECT_EQ(s[0].y, c.edgeA[k].y) << k;
            EXPECT_EQ(s[1].x, c.edgeB[k].x) << k;
            EXPECT_EQ(s[1].y, c.edgeB[k].y) << k;
            EXPECT_EQ(s[2].x, c.edgeB[k + 1].x) << k;
            EXPECT_EQ(s[2].y, c.edgeB[k + 1].y) << k;
            EXPECT_EQ(s[3].x, c.edgeA[k + 1].x) << k;
            EXPECT_EQ(s[3].y, c.edgeA[k + 1].y) << k;
        }
    }
    EXPECT_TRUE(splitOutlineStrips({0, 0}, {0, 1}, {1, 1}, {1, 0}, 0).empty());
}

// The block outline test takes what the exact turn test or the corner-angle
// sum takes, if it encloses an area: corners on one line pass the sum, and
// three of them make a triangle, but four make a block of no area.
TEST(PanelSquareJudgment, AcceptsConvexOutlinesInEitherOrderAndWhatTheAngleSumTakesWithAnArea)
{
    // The three flags are the expected answers of isConvexOutline, cornerAnglesMakeFullTurn and
    // squareJudgment. For (0,0), (5,0), (10,0), (5,5) the corner at (5,0) does not turn, so the
    // first says no, but the angles 45 + 180 + 45 + 90 make 360 degrees. Four points in a row also
    // reach 360, as 0 + 180 + 180 + 0, and are refused for having no area.
    struct Case {
        POINT p[4];
        bool convex;
        bool fullTurn;
        bool block;
        const char* what;
    };
    const Case cases[] = {
        {{{0, 0}, {0, 10}, {10, 10}, {10, 0}}, true, true, true, "square, clockwise on screen"},
        {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true, true, true, "square, the other way"},
        {{{10, 10}, {10, 0}, {0, 0}, {0, 10}}, true, true, true, "square from another corner"},
        {{{3, 1}, {1, 30}, {50, 44}, {40, 2}}, true, true, true, "irregular convex"},
        {{{0, 0}, {1000, 1}, {2000, 0}, {1000, -1}}, true, true, true, "nearly flat convex"},
        {{{423, 496}, {443, 78}, {572, 593}, {636, 854}}, true, false, true, "convex, its angle sum rounded off"},
        {{{196, 608}, {109, 718}, {594, 815}, {649, 41}}, true, false, true, "convex, its angle sum rounded off too"},
        {{{0, 0}, {10, 0}, {4, 4}, {0, 10}}, false, false, false, "concave"},
        {{{0, 0}, {10, 10}, {0, 10}, {10, 0}}, false, false, false, "crossing"},
        {{{0, 0}, {10, 0}, {0, 10}, {10, 10}}, false, false, false, "crossing, other pair"},
        {{{0, 0}, {0, 0}, {10, 10}, {10, 0}}, false, false, false, "repeated point"},
        {{{5, 5}, {5, 5}, {5, 5}, {5, 5}}, false, false, false, "one point four times"},
        {{{0, 0}, {5, 0}, {10, 0}, {5, 5}}, false, true, true, "three points on a line"},
        {{{0, 0}, {0, 7}, {0, 20}, {-9, 3}}, false, true, true, "three points on a line, the other way"},
        {{{0, 0}, {10, 0}, {20, 0}, {30, 0}}, false, true, false, "all on a line"},
        {{{0, 0}, {10, 0}, {30, 0}, {20, 0}}, false, true, false, "all on a line, out of order"},
        {{{0, 0}, {3, 4}, {6, 8}, {9, 12}}, false, true, false, "all on a slanted line"},
    };
    MainWindow* window = MainWindow::getInstance();
    for (const Case& c : cases) {
        EXPECT_EQ(isConvexOutline(c.p[0], c.p[1], c.p[2], c.p[3]), c.convex) << c.what;
        EXPECT_EQ(cornerAnglesMakeFullTurn(c.p[0], c.p[1], c.p[2], c.p[3]), c.fullTurn) << c.what;
        EXPECT_EQ(window->squareJudgment(c.p[0], c.p[1], c.p[2], c.p[3]), c.block) << c.what;
    }
}

// Corners on a circle, at least 0.3 radians apart and rounded to pixels,
// always make a convex outline; they are visited in order around the
// circle, either way, from any corner; the block test takes them all.
TEST(PanelSquareJudgment, AcceptsTenThousandRandomConvexOutlines)
{
    MainWindow* window = MainWindow::getInstance();
    // The fixed seed gives the same outlines on each run with the same library, so a failure can
    // be repeated.
    std::mt19937 random(17);
    std::uniform_real_distribution<double> unit(0, 1);
    int refused = 0;
    for (int trial = 0; trial < 10000; ++trial) {
        // With a radius of at least 100, corners 0.3 radians apart are about 30 pixels from each
        // other, so rounding to whole pixels cannot flatten or reverse a turn.
        const double radius = 100 + 1900 * unit(random);
        const double cx = 2000 * unit(random), cy = 2000 * unit(random);
        double gaps[4], sum = 0;
        for (double& g : gaps) {
            g = unit(random);
            sum += g;
        }
        // Four gaps of 0.3 are set aside first and the rest of the circle is shared out in
        // proportion to the random numbers. The four steps then add up to exactly one turn and
        // none is below 0.3.
        const double spare = 2 * 3.141592653589793 - 4 * 0.3;
        double angle = 2 * 3.141592653589793 * unit(random);
        POINT p[4];
        for (int k = 0; k < 4; ++k) {
            p[k] = POINT{static_cast<LONG>(std::lround(cx + radius * std::cos(angle))),
                         static_cast<LONG>(std::lround(cy + radius * std::sin(angle)))};
            angle += 0.3 + spare * gaps[k] / sum;
        }
        // Trial 1 visits the corners as 1, 0, 3, 2 and trial 2 as 2, 3, 0, 1. Both stay in order
        // around the circle, which keeps the outline from crossing itself.
        const bool reverse = trial % 2 == 1;
        const int first = trial % 4;
        POINT q[4];
        for (int k = 0; k < 4; ++k)
            q[k] = p[(first + (reverse ? 4 - k : k)) % 4];
        // Refusals are counted and checked once after the loop, so a broken test function gives
        // one message instead of thousands.
        if (!isConvexOutline(q[0], q[1], q[2], q[3]) || !window->squareJudgment(q[0], q[1], q[2], q[3]))
            ++refused;
    }
    EXPECT_EQ(refused, 0);
}

// An empty prefix and a null one both fall back to "A". The number is written as it is, 0
// included, and an ideographic space within the prefix is kept.
TEST(PanelNames, PrefixDashNumberWithADefaultPrefix)
{
    EXPECT_EQ(panelBlockName(L"A", 1), L"A-1");
    EXPECT_EQ(panelBlockName(L"東　1", 12), L"東　1-12");
    EXPECT_EQ(panelBlockName(L"", 5), L"A-5");
    EXPECT_EQ(panelBlockName(nullptr, 5), L"A-5");
    EXPECT_EQ(panelBlockName(L"B", 0), L"B-0");
}

// Characters are replaced one for one, so the length stays the same: a space, a carriage return
// and a line feed become three ideographic spaces. The return value is true only if something
// changed, so a name that already holds U+3000 gives false.
TEST(PanelNames, EveryWhitespaceBecomesTheIdeographicSpace)
{
    struct Case {
        std::wstring in, out;
        bool replaced;
    };
    const Case cases[] = {{L"A B", L"A\u3000B", true},   {L"A\tB", L"A\u3000B", true},
                          {L" \r\n", L"\u3000\u3000\u3000", true}, {L"A\u00a0B", L"A\u3000B", true},
                          {L"A\u3000B", L"A\u3000B", false}, {L"東1", L"東1", false},
                          {L"", L"", false}};
    for (const Case& c : cases) {
        std::wstring text = c.in;
        EXPECT_EQ(replaceWhitespaceInName(text), c.replaced);
        EXPECT_EQ(text, c.out);
    }
}

// Runs `script` against the block-setting dialog from a helper thread while
// the test's thread runs the modal code.
class DialogScript {
public:
    // The worker looks for the dialog among the windows of the thread that built this object, so
    // the object must be made on the thread that will run the modal code, and before that code
    // starts. If no dialog comes within the timeout, the script is not run.
    explicit DialogScript(std::function<void(HWND)> script, int timeoutMilliseconds = 5000)
        : uiThread(GetCurrentThreadId()), worker([this, script, timeoutMilliseconds] {
              HWND dialog = waitForDialog(uiThread, kDialogTitle, timeoutMilliseconds);
              seen = dialog != nullptr;
              if (dialog)
                  script(dialog);
          })
    {
    }
    // Joining here is required: destroying a joinable std::thread ends the program. Scripts
    // capture the test's locals by reference, so those must be declared before the DialogScript,
    // which is then destroyed, and joined, first.
    ~DialogScript() { finish(); }
    // Waits for the script's end; whether the dialog came.
    bool finish()
    {
        // The check allows an explicit finish() followed by the one in the destructor.
        if (worker.joinable())
            worker.join();
        return seen;
    }

private:
    // Members are initialised in this order, whatever the constructor's list says. The worker must
    // stay last, because its thread starts at once and uses the other two.
    DWORD uiThread;
    std::atomic<bool> seen{false};
    std::thread worker;
};

HWND field(HWND dialog, int id)
{
    return GetDlgItem(dialog, id);
}

void setField(HWND dialog, int id, const wchar_t* text)
{
    // The call returns after the dialog's thread has handled the change, so a script can read the
    // dialog's reaction straight away.
    SetWindowTextW(field(dialog, id), text);
}

void press(HWND dialog, int id)
{
    // Posted, not sent: OK can open a message box, and a sent message would not return until that
    // box closed, while this same thread is the one that has to close it.
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(field(dialog, id)));
}

void fill(HWND dialog, const wchar_t* prefix, const wchar_t* first, const wchar_t* last)
{
    setField(dialog, IDC_PANEL_PREFIX, prefix);
    setField(dialog, IDC_PANEL_FIRST, first);
    setField(dialog, IDC_PANEL_LAST, last);
}

void fillAndPressOk(HWND dialog, const wchar_t* prefix, const wchar_t* first, const wchar_t* last)
{
    fill(dialog, prefix, first, last);
    press(dialog, IDOK);
}

class PanelSettingDialogTest : public ProgramTest {
protected:
    PanelSettingData* settings() { return window->getPanelSettingData(); }
    // Blocks until the dialog ends, so a script must close it on every path. The tests expect 1
    // after OK and 2 after cancel or close.
    INT_PTR run() { return PanelSettingDialog::create(window->getHandle()); }
};

TEST_F(PanelSettingDialogTest, OpensWithPrefixAAndNumbersOneToOne)
{
    // Values left from before, which the dialog must replace by its defaults instead of showing
    // them.
    settings()->setLine1(L"Z");
    settings()->setStart2(9);
    std::wstring texts[4];
    DialogScript script([&](HWND dialog) {
        const int ids[4] = {IDC_PANEL_PREFIX, IDC_PANEL_FIRST, IDC_PANEL_PREFIX_COPY, IDC_PANEL_LAST};
        for (int k = 0; k < 4; ++k)
            texts[k] = windowText(field(dialog, ids[k]));
        press(dialog, IDOK);
    });
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(texts[0], L"A");
    EXPECT_EQ(texts[1], L"1");
    EXPECT_EQ(texts[2], L"A");
    EXPECT_EQ(texts[3], L"1");
    EXPECT_STREQ(settings()->getLine1(), L"A");
    EXPECT_EQ(settings()->getStart1(), 1);
    EXPECT_EQ(settings()->getStart2(), 1);
}

// Each static text of the dialog, in template order, with its control id.
TEST_F(PanelSettingDialogTest, StaticTextsHaveIdZero)
{
    std::vector<std::pair<std::wstring, int>> statics;
    DialogScript script([&](HWND dialog) {
        // Siblings are walked in z-order, which for a new dialog is the order of its template, so
        // the comparison below checks the sequence as well as the texts and ids.
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            wchar_t name[32] = L"";
            GetClassNameW(child, name, 32);
            if (_wcsicmp(name, L"Static") == 0)
                statics.emplace_back(windowText(child), GetDlgCtrlID(child));
        }
        press(dialog, IDCANCEL);
    });
    EXPECT_EQ(run(), 2);
    // Confirms that the dialog was found, since the list is filled by the script alone.
    ASSERT_TRUE(script.finish());
    const std::vector<std::pair<std::wstring, int>> expected{
        {L"以下のブロック情報を設定してください。", 0}, {L"管理番号", 0}, {L"-", 0}, {L"～", 0}, {L"-", 0}, {L"×", 0}};
    EXPECT_EQ(statics, expected);
}

TEST_F(PanelSettingDialogTest, MissingOrReversedNumbersAreRefusedAndTheDialogStaysOpen)
{
    // When both numbers are missing, the first one is reported. A reversed pair such as 7 and 4
    // puts the focus on the last number, not on the first.
    struct Case {
        const wchar_t *first, *last;
        int text;
        int focus;
    };
    const Case cases[] = {{L"", L"3", 808, IDC_PANEL_FIRST},
                          {L"", L"", 808, IDC_PANEL_FIRST},
                          {L"2", L"", 809, IDC_PANEL_LAST},
                          {L"7", L"4", 810, IDC_PANEL_LAST}};
    for (const Case& c : cases) {
        std::wstring text, caption;
        bool openAfterBox = false;
        HWND focus = nullptr, expectedFocus = nullptr;
        DialogScript script([&](HWND dialog) {
            fillAndPressOk(dialog, L"B", c.first, c.last);
            HWND box = waitForOwnedDialog(GetWindowThreadProcessId(dialog, nullptr), dialog, 5000);
            // Cancelling ends the modal loop, so a missing box shows up as a wrong result instead
            // of a test that hangs.
            if (!box)
                return press(dialog, IDCANCEL);
            // The box can be found before its text is set, so the text is polled for up to a
            // second.
            for (int i = 0; i < 100 && text.empty(); ++i) {
                Sleep(10);
                text = boxText(box);
            }
            caption = windowText(box);
            PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            for (int i = 0; i < 200 && IsWindow(box); ++i)
                Sleep(10);
            // Gives the dialog's thread time to return from the box and move the focus before it
            // is looked at.
            Sleep(50);
            openAfterBox = IsWindow(dialog) && IsWindowVisible(dialog);
            // GetFocus would report the focus of this helper thread, so the dialog's thread is
            // asked instead. The call needs cbSize filled in first.
            GUITHREADINFO info = {};
            info.cbSize = sizeof(info);
            GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &info);
            focus = info.hwndFocus;
            expectedFocus = field(dialog, c.focus);
            // Valid numbers now close the dialog with 1, which also shows that it still works
            // after a refusal.
            fillAndPressOk(dialog, L"B", L"2", L"3");
        });
        EXPECT_EQ(run(), 1) << c.text;
        EXPECT_EQ(text, resourceText(c.text));
        EXPECT_EQ(caption, resourceText(405));
        EXPECT_TRUE(openAfterBox) << c.text;
        EXPECT_EQ(focus, expectedFocus) << c.text;
        EXPECT_STREQ(settings()->getLine1(), L"B");
        EXPECT_EQ(settings()->getStart1(), 2);
        EXPECT_EQ(settings()->getStart2(), 3);
    }
}

// The fields hold Q, 4 and 6 when the dialog is left, yet the settings still read A and 1, so
// nothing but OK may store the fields.
TEST_F(PanelSettingDialogTest, CancelAndCloseEndWithTwoAndKeepTheDefaults)
{
    for (int way = 0; way < 2; ++way) {
        DialogScript script([&](HWND dialog) {
            fill(dialog, L"Q", L"4", L"6");
            if (way == 0)
                press(dialog, IDCANCEL);
            else
                PostMessageW(dialog, WM_CLOSE, 0, 0);
        });
        EXPECT_EQ(run(), 2) << way;
        EXPECT_STREQ(settings()->getLine1(), L"A") << way;
        EXPECT_EQ(settings()->getStart2(), 1) << way;
    }
}

TEST_F(PanelSettingDialogTest, PrefixWhitespaceBecomesIdeographicSpaceAndIsCopied)
{
    std::wstring shown, copy;
    DialogScript script([&](HWND dialog) {
        setField(dialog, IDC_PANEL_PREFIX, L"a\tb");
        // Both fields are read before OK is pressed, which shows that the replacement and the copy
        // happen on the change itself and not when the dialog closes.
        shown = windowText(field(dialog, IDC_PANEL_PREFIX));
        copy = windowText(field(dialog, IDC_PANEL_PREFIX_COPY));
        setField(dialog, IDC_PANEL_FIRST, L"3");
        setField(dialog, IDC_PANEL_LAST, L"3");
        press(dialog, IDOK);
    });
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(shown, L"a\u3000b");
    EXPECT_EQ(copy, L"a\u3000b");
    EXPECT_STREQ(settings()->getLine1(), L"a\u3000b");
    EXPECT_STREQ(settings()->getLine2(), L"a\u3000b");
}

TEST_F(PanelSettingDialogTest, TypedSpaceInThePrefixKeepsTheCaret)
{
    std::wstring shown;
    DWORD caret = 0;
    DialogScript script([&](HWND dialog) {
        HWND prefix = field(dialog, IDC_PANEL_PREFIX);
        // Selects the default "A", so the first typed character replaces it.
        SendMessageW(prefix, EM_SETSEL, 0, -1);
        for (wchar_t c : std::wstring(L"a c"))
            SendMessageW(prefix, WM_CHAR, c, 0);
        // With nothing selected, the start of the selection is the caret. Writing the text back
        // without restoring the caret would put it at 0, and the "c" would land in front.
        SendMessageW(prefix, EM_GETSEL, reinterpret_cast<WPARAM>(&caret), 0);
        shown = windowText(prefix);
        press(dialog, IDCANCEL);
    });
    EXPECT_EQ(run(), 2);
    // The space became U+3000 and the next character still went after it.
    EXPECT_EQ(shown, L"a\u3000c");
    EXPECT_EQ(caret, 3u);
}

// Typed text stops at the limit (a program's own WM_SETTEXT does not); a
// surrogate pair across it goes whole, since half a character would be
// written as U+FFFD in the block file.
TEST_F(PanelSettingDialogTest, PrefixKeepsThreeCharacters)
{
    // The limit counts UTF-16 units. In the second case the pair would take units 3 and 4, so
    // neither half may stay. In the third it takes units 2 and 3 and fits, and the "b" after it is
    // refused.
    const struct {
        const wchar_t* typed;
        const wchar_t* shown;
    } cases[] = {
        {L"東西南北", L"東西南"},
        {L"ab\U00020BB7", L"ab"},
        {L"a\U00020BB7b", L"a\U00020BB7"},
    };
    for (const auto& c : cases) {
        std::wstring shown;
        DialogScript script([&](HWND dialog) {
            HWND prefix = field(dialog, IDC_PANEL_PREFIX);
            SendMessageW(prefix, EM_SETSEL, 0, -1);
            // Goes through the string by unit, so a surrogate pair arrives as two WM_CHAR messages
            // and the field has to cope with the first half before it sees the second.
            for (wchar_t unit : std::wstring(c.typed))
                SendMessageW(prefix, WM_CHAR, unit, 0);
            shown = windowText(prefix);
            setField(dialog, IDC_PANEL_FIRST, L"1");
            setField(dialog, IDC_PANEL_LAST, L"1");
            press(dialog, IDOK);
        });
        EXPECT_EQ(run(), 1);
        EXPECT_EQ(shown, c.shown);
        EXPECT_STREQ(settings()->getLine1(), c.shown);
    }
}

// Opens four pictures and then adds the hotspots that the tests expect to find in the blocks, two
// in total.
class PanelCreationTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        openFolder(4);
        addCentreHotspots();
    }

    PanelSettingData* settings() { return window->getPanelSettingData(); }

    // Stores the drag as the settings hold it, without sending mouse messages. Left may be greater
    // than right, as in a drag to the left.
    void dragRectangle(int left, int top, int right, int bottom)
    {
        settings()->setRectLeft(left);
        settings()->setRectTop(top);
        settings()->setRectRight(right);
        settings()->setRectBottom(bottom);
    }

    void clickCorners(const POINT p[4])
    {
        for (int k = 0; k < 4; ++k)
            settings()->setPoint(k, p[k].x, p[k].y);
        // The count is 3 while the points 0 to 3 are all filled. This is the state in which the
        // tests call createPanel4Points.
        settings()->setPointCount(3);
    }

    int blockCount() { return panelData->getPanelNameCountMax(); }

    // Counts again from the stored outline of the block, as a check on the number saved when the
    // block was made.
    int countedHotspots(int block) { return result->getHotspotCountInArea(panelData->getPanelPos(block), 4); }
};

TEST_F(PanelCreationTest, TwoPointsMakeEqualColumnsNamedAndCounted)
{
    const int w = window->mainCanvas->clientWidth();
    const int h = window->mainCanvas->clientHeight();
    // Dragged from right to left over almost the whole canvas, so the columns must still run west
    // to east and both hotspots lie within them.
    dragRectangle(w - 2, 1, 1, h - 2);
    bool created = false;
    {
        DialogScript script([](HWND dialog) { fillAndPressOk(dialog, L"東 ", L"1", L"3"); });
        created = window->createPanel2Points();
    }
    EXPECT_TRUE(created);
    ASSERT_EQ(blockCount(), 3);
    // Corner 3 is the south-east and corner 0 the south-west, so this is the width of the first
    // column, which the others must share.
    const double width = panelData->getPoint(0, 3).x - panelData->getPoint(0, 0).x;
    EXPECT_GT(width, 0);
    int total = 0;
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(std::wstring(panelData->getPanelName(k)), L"東\u3000-" + std::to_wstring(k + 1));
        Vector2D sw = panelData->getPoint(k, 0), nw = panelData->getPoint(k, 1);
        Vector2D ne = panelData->getPoint(k, 2), se = panelData->getPoint(k, 3);
        EXPECT_NEAR(sw.x, panelData->getPoint(0, 0).x + k * width, 1e-9);
        EXPECT_NEAR(se.x - sw.x, width, 1e-9);
        EXPECT_DOUBLE_EQ(nw.x, sw.x);
        EXPECT_DOUBLE_EQ(ne.x, se.x);
        EXPECT_LT(sw.y, nw.y);
        EXPECT_DOUBLE_EQ(sw.y, se.y);
        EXPECT_DOUBLE_EQ(nw.y, ne.y);
        EXPECT_EQ(panelData->getHotspotPanelCount(k), countedHotspots(k));
        total += panelData->getHotspotPanelCount(k);
    }
    // The columns touch, so a sum of two shows that no hotspot was lost at a shared edge or
    // counted in two columns.
    EXPECT_EQ(total, 2);
}

TEST_F(PanelCreationTest, EmptyPrefixGivesA)
{
    dragRectangle(10, 10, 100, 100);
    {
        DialogScript script([](HWND dialog) { fillAndPressOk(dialog, L"", L"5", L"5"); });
        EXPECT_TRUE(window->createPanel2Points());
    }
    ASSERT_EQ(blockCount(), 1);
    EXPECT_STREQ(panelData->getPanelName(0), L"A-5");
}

// The return value tells whether the dialog was reached, not whether blocks were made: cancelling
// gives true, a drag without width or height gives false before a dialog opens.
TEST_F(PanelCreationTest, CancelOrAZeroWidthDragCreatesNothing)
{
    dragRectangle(10, 10, 100, 100);
    {
        DialogScript script([](HWND dialog) { press(dialog, IDCANCEL); });
        EXPECT_TRUE(window->createPanel2Points());
        EXPECT_TRUE(script.finish());
    }
    EXPECT_EQ(blockCount(), 0);
    const POINT square[4] = {{10, 10}, {10, 100}, {100, 100}, {100, 10}};
    clickCorners(square);
    {
        DialogScript script([](HWND dialog) { press(dialog, IDCANCEL); });
        EXPECT_TRUE(window->createPanel4Points());
    }
    EXPECT_EQ(blockCount(), 0);
    for (const RECT& r : {RECT{10, 10, 10, 100}, RECT{10, 10, 100, 10}, RECT{50, 50, 50, 50}}) {
        dragRectangle(r.left, r.top, r.right, r.bottom);
        // Answers a dialog that should not come, so a fault cannot hang the test.
        DialogScript guard([](HWND dialog) { press(dialog, IDCANCEL); }, 300);
        EXPECT_FALSE(window->createPanel2Points());
        // Waits out the 300 milliseconds and confirms that no dialog appeared.
        EXPECT_FALSE(guard.finish());
        EXPECT_EQ(blockCount(), 0);
    }
}

TEST_F(PanelCreationTest, FourPointsMakeStripsAcrossTheFirstAndLastSide)
{
    const int w = window->mainCanvas->clientWidth();
    const int h = window->mainCanvas->clientHeight();
    // Top left, bottom left, bottom right, top right. The split runs along the side from the first
    // corner to the last, here the top one, so the strips stand side by side from left to right.
    const POINT corners[4] = {{1, 1}, {1, h - 2}, {w - 2, h - 2}, {w - 2, 1}};
    clickCorners(corners);
    {
        DialogScript script([](HWND dialog) { fillAndPressOk(dialog, L"C", L"8", L"11"); });
        EXPECT_TRUE(window->createPanel4Points());
    }
    ASSERT_EQ(blockCount(), 4);
    int total = 0;
    for (int k = 0; k < 4; ++k) {
        // The numbers 8 to 11 include both ends, which gives four strips, named C-8 to C-11.
        EXPECT_EQ(std::wstring(panelData->getPanelName(k)), L"C-" + std::to_wstring(8 + k));
        if (k > 0) {
            // Neighbouring strips share an edge.
            EXPECT_TRUE(samePoint(panelData->getPoint(k, 0), panelData->getPoint(k - 1, 3))) << k;
            EXPECT_TRUE(samePoint(panelData->getPoint(k, 1), panelData->getPoint(k - 1, 2))) << k;
        }
        EXPECT_EQ(panelData->getHotspotPanelCount(k), countedHotspots(k));
        total += panelData->getHotspotPanelCount(k);
    }
    EXPECT_EQ(total, 2);
}

// The outline is judged before the dialog is shown, so a refused one returns false without asking
// for a name.
TEST_F(PanelCreationTest, NonConvexOrFlatCornersCreateNothingWithoutADialog)
{
    const struct {
        POINT corners[4];
        const char* what;
    } cases[] = {
        {{{0, 0}, {100, 100}, {0, 100}, {100, 0}}, "crossing"},
        {{{10, 50}, {40, 50}, {70, 50}, {100, 50}}, "all on one line"},
        {{{10, 10}, {40, 40}, {100, 100}, {70, 70}}, "all on one line, out of order"},
    };
    for (const auto& c : cases) {
        clickCorners(c.corners);
        DialogScript guard([](HWND dialog) { press(dialog, IDCANCEL); }, 300);
        EXPECT_FALSE(window->createPanel4Points()) << c.what;
        EXPECT_FALSE(guard.finish()) << c.what;
        EXPECT_EQ(blockCount(), 0) << c.what;
    }
    // Three corners on a line still outline a triangle.
    const POINT triangle[4] = {{10, 10}, {50, 10}, {90, 10}, {50, 50}};
    clickCorners(triangle);
    {
        DialogScript script([](HWND dialog) { fillAndPressOk(dialog, L"T", L"1", L"1"); });
        EXPECT_TRUE(window->createPanel4Points());
        // Here the dialog has to come, unlike in the cases above, so the script's result is
        // checked as well.
        EXPECT_TRUE(script.finish());
    }
    EXPECT_EQ(blockCount(), 1);
}

TEST(PanelNaming, DraggedColumnsBecomeNamedBlocksWithTheirCorners)
{
    // A PanelData of its own, with a null result pointer, shows that naming works without an open
    // folder. The hotspot count is then 0.
    PanelData blocks;
    const std::vector<PlaneOutline> columns = splitDragRectangle({10, 20}, {40, 25}, 3);
    for (size_t k = 0; k < columns.size(); ++k)
        nameAndCountPanelBlock(blocks, nullptr, blocks.panelSettingAdd(columns[k].data()), L"A",
                               1 + static_cast<int>(k));
    ASSERT_EQ(blocks.getPanelNameCountMax(), 3);
    EXPECT_STREQ(blocks.getPanelName(0), L"A-1");
    EXPECT_STREQ(blocks.getPanelName(1), L"A-2");
    EXPECT_STREQ(blocks.getPanelName(2), L"A-3");
    const Vector2D first[4] = {{10, 20}, {10, 25}, {20, 25}, {20, 20}};
    for (int j = 0; j < 4; ++j)
        EXPECT_TRUE(samePoint(blocks.getPoint(0, j), first[j])) << j;
    EXPECT_EQ(blocks.getHotspotPanelCount(0), 0);
}

// The copy selection once stopped at a fixed 100,000 entries.
TEST(PanelSettingState, CopySelectionHoldsMoreThanAHundredThousandBlocks)
{
    PanelSettingData settings;
    for (int id = 0; id < 150000; ++id)
        settings.addCopyId(id);
    ASSERT_EQ(settings.getCopyIdSize(), 150000);
    EXPECT_EQ(settings.getCopyId(149999), 149999);
    // An entry can hold -1, and -1 is also the answer for an index outside the list, so a caller
    // cannot tell the two apart by the value.
    settings.setCopyId(120000, -1);
    EXPECT_EQ(settings.getCopyId(120000), -1);
    // Writing one past the end is ignored and does not lengthen the list; addCopyId is what does
    // that.
    settings.setCopyId(150000, 7);
    EXPECT_EQ(settings.getCopyIdSize(), 150000);
    EXPECT_EQ(settings.getCopyId(150000), -1);
    EXPECT_EQ(settings.getCopyId(-1), -1);
    settings.ClearCopyIdSize();
    EXPECT_EQ(settings.getCopyIdSize(), 0);
}

// Indexes run from 0 to 3. A write outside them is dropped and a read gives a null pointer, so a
// caller must check before using it. clearPoints resets the coordinates as well as the count.
TEST(PanelSettingState, RubberBandPointsStayInsideTheirFour)
{
    PanelSettingData settings;
    settings.setPoint(3, 7, 8);
    settings.setPoint(4, 9, 9);
    settings.setPointCount(3);
    EXPECT_EQ(settings.getPoint(3)->x, 7);
    EXPECT_EQ(settings.getPoint(4), nullptr);
    EXPECT_EQ(settings.getPoint(-1), nullptr);
    settings.clearPoints();
    EXPECT_EQ(settings.getPointCount(), 0);
    EXPECT_EQ(settings.getPoint(3)->x, 0);
    EXPECT_EQ(settings.getPoint(3)->y, 0);
}
