// The main window's layout, wheel, stepping, texts and dialog filters.
#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "Canvas.h"
#include "ControlPanel.h"
#include "Controls.h"
#include "ControlPanelDefault.h"
#include "Globals.h"
#include "MainCanvas.h"
#include "MainWindow.h"
#include "ProgramFixture.h"
#include "Resource.h"
#include "Startup.h"
#include "WindowTestSupport.h"

// The expected sides fit the smallest of three limits: work width less frame and 512, work height
// less frame, and 960. For 1366 x 728 these are 838, 689 and 960, so 689. The last two cases sit
// on the edge of the compact layout: 1452 - 512 = 940 is still full, 939 is compact.
TEST(MainWindowLayout, WorkAreasGiveTheCanvasSideAndTheCompactLayout)
{
    struct Case {
        int workWidth, workHeight, frameWidth, frameHeight;
        int side;
        bool mini;
    } cases[] = {
        {1920, 1040, 16, 39, 960, false},
        {1366, 728, 16, 39, 689, true},
        {1920, 1080, 0, 0, 960, false},
        {1452, 2000, 0, 0, 940, false},
        {1451, 2000, 0, 0, 939, true},
    };
    for (const Case& c : cases) {
        MainWindowLayout layout = mainWindowLayout(c.workWidth, c.workHeight, c.frameWidth, c.frameHeight);
        EXPECT_EQ(layout.side, c.side) << c.workWidth << "x" << c.workHeight;
        EXPECT_EQ(layout.miniPanelMode, c.mini) << c.workWidth << "x" << c.workHeight;
        // The window is the square canvas plus a strip 512 wide for the panels, with the frame
        // around both.
        EXPECT_EQ(layout.outerWidth, c.frameWidth + c.side + 512);
        EXPECT_EQ(layout.outerHeight, c.frameHeight + c.side);
    }
}

// A main window the system refuses: the start says so, its box names it.
TEST(MainWindowStart, AWindowThatCannotBeCreatedIsAFailedStartWithItsBox)
{
    // This is a plain TEST without the fixture, so no main window may be left over from an earlier
    // test.
    ASSERT_EQ(mainWindow, nullptr);
    {
        // The refusal lasts only for this block; it has ended by the time the failure box is shown
        // further down.
        RefusedWindows refused(L"MainWindow");
        EXPECT_FALSE(Initialize(GetModuleHandleW(nullptr)));
    }
    // Finalize() has to cope with a start that stopped halfway, and mainWindow must still be null
    // after it.
    Finalize();
    EXPECT_EQ(mainWindow, nullptr);

    const std::wstring caption = Resource::getString(136), expected = Resource::getString(106);
    std::wstring shown;
    // showStartFailure() blocks this thread while its box is open, so another thread has to
    // answer. The id is taken in the capture list, which runs on the creating thread; inside the
    // body GetCurrentThreadId() would name the answerer instead.
    std::thread answerer([&, ui = GetCurrentThreadId()] {
        // If no box appears in time, shown stays empty and the comparison at the end fails.
        HWND box = waitForDialog(ui, caption.c_str(), 10000);
        if (!box)
            return;
        Sleep(100);
        shown = boxText(box);
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    showStartFailure();
    // The join must come before shown is read: it is written on the other thread without a lock.
    answerer.join();
    EXPECT_EQ(shown, expected);
}

// One notch is 120, and the division drops the fraction toward zero for both signs: -119 gives 0
// and not -1, 359 gives 2.
TEST(MainWindowWheel, NotchesDropTheFraction)
{
    struct Case {
        short delta;
        int notches;
    } cases[] = {{119, 0}, {120, 1}, {-119, 0}, {-240, -2}, {359, 2}, {-120, -1}};
    // The wheel delta travels in the high word of wParam. The cast to WORD keeps the bits of a
    // negative delta, so that it can be read back as a signed short.
    for (const Case& c : cases)
        EXPECT_EQ(wheelNotches(MAKEWPARAM(0, static_cast<WORD>(c.delta))), c.notches) << c.delta;
}

// The last argument sets the decimals of both limits: with 2 they keep their hundredths, with 0
// the lower limit 0.01 is shown as 0.
TEST(MainWindowTexts, RangeMessageIsFormattedTwice)
{
    wchar_t format[Resource::kStringSize];
    Resource::getString(820, format);
    EXPECT_EQ(outOfRangeText(format, -99999.99, 99999.99, 2),
              L"-99999.99から99999.99の範囲で指定してください。");
    EXPECT_EQ(outOfRangeText(format, 0.01, 5, 0), L"0から5の範囲で指定してください。");
}

// Values are rounded to two decimals, not cut, and trailing zeros go: 35.275 becomes 35.28 and
// 35.0 becomes 35. NaN, for a panel without a temperature, becomes dashes but keeps the unit.
TEST(MainWindowTexts, PanelTemperatureKeepsHundredthsInShortestForm)
{
    EXPECT_EQ(panelTemperatureText(35.274, L"[℃]"), L"35.27[℃]");
    EXPECT_EQ(panelTemperatureText(35.0, L"[℃]"), L"35[℃]");
    EXPECT_EQ(panelTemperatureText(35.275, L"[℃]"), L"35.28[℃]");
    EXPECT_EQ(panelTemperatureText(-4.5, L"[℃]"), L"-4.5[℃]");
    EXPECT_EQ(panelTemperatureText(NAN, L"[℃]"), L"---[℃]");
}

TEST(MainWindowTexts, GpsErrorNamesThePictureAndEachWrongValue)
{
    // Kind 5 names longitude and altitude and leaves latitude out; kind 7 below names all three,
    // in a fixed order.
    std::wstring text = gpsErrorText({12}, 5);
    EXPECT_NE(text.find(L"12"), std::wstring::npos);
    EXPECT_NE(text.find(L"経度"), std::wstring::npos);
    EXPECT_NE(text.find(L"高度"), std::wstring::npos);
    EXPECT_EQ(text.find(L"緯度"), std::wstring::npos);
    EXPECT_NE(gpsErrorText({3}, 7).find(L"経度、緯度、高度"), std::wstring::npos);
}

// One picture is named without a count, and from two on the total follows. Ten are still listed in
// full; with fifty the list stops after the tenth and a word for "and others" stands before the
// total.
TEST(MainWindowTexts, GpsErrorOfManyPicturesNamesTheFirstAndHowMany)
{
    std::vector<int> fifty;
    for (int n = 1; n <= 50; ++n)
        fifty.push_back(n);
    const struct {
        std::vector<int> numbers;
        int kind;
        std::wstring text;
    } cases[] = {
        {{7}, 2, L"画像 7 の GPS 情報が不正です。\n不正な値: 緯度"},
        {{2, 5}, 6, L"画像 2、5（計 2 枚）の GPS 情報が不正です。\n不正な値: 緯度、高度"},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 1,
         L"画像 1、2、3、4、5、6、7、8、9、10（計 10 枚）の GPS 情報が不正です。\n不正な値: 経度"},
        {fifty, 4, L"画像 1、2、3、4、5、6、7、8、9、10 ほか（計 50 枚）の GPS 情報が不正です。\n不正な値: 経度、緯度"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gpsErrorText(c.numbers, c.kind), c.text) << c.numbers.size();
}

// The dialog reads pairs of label and pattern, each ended by a zero, with one more zero closing
// the list. The explicit lengths 22 and 52 are needed because a wstring built from the bare
// literal would stop at the first zero.
TEST(MainWindowDialogs, FiltersHoldTheirZeroCharacters)
{
    std::wstring csv = fileDialogFilter({{L"CSVファイル", L"csv"}});
    EXPECT_EQ(csv, std::wstring(L"CSVファイル(*.csv)\0*.csv\0\0", 22));
    std::wstring both = fileDialogFilter({{L"Excel マクロ有効ブック", L"xlsm"}, {L"CSVファイル", L"csv"}});
    EXPECT_EQ(both, std::wstring(L"Excel マクロ有効ブック(*.xlsm)\0*.xlsm\0CSVファイル(*.csv)\0*.csv\0\0", 52));
}

// Mode 0 needs all four flags off, and mode 1 exactly the enabled hotspots with the keypoints. The
// other combinations tried here, even a single flag, give 2.
TEST_F(ProgramTest, ShowModeFollowsTheFourFlags)
{
    struct Case {
        bool enabled, candidate, disabled, keypoint;
        int mode;
    } cases[] = {
        {false, false, false, false, 0}, {true, false, false, true, 1}, {true, true, true, true, 2},
        {true, false, false, false, 2},  {false, false, false, true, 2}, {true, true, false, true, 2},
    };
    for (const Case& c : cases) {
        window->showEnabledHotspots = c.enabled;
        window->showCandidateHotspots = c.candidate;
        window->showDisabledHotspots = c.disabled;
        window->showKeypoints = c.keypoint;
        EXPECT_EQ(window->getHotspotShowMode(), c.mode);
    }
}

TEST_F(ProgramTest, StartsWithHomeAndTheDefaultsOnScreen)
{
    EXPECT_EQ(windowText(window->getHandle()), L"画像検査ソフト");
    EXPECT_EQ(window->getMode(), 0);
    // -1 stands for no threshold here, and for no selected picture in the line below.
    EXPECT_EQ(window->thresholdTemp, -1);
    EXPECT_EQ(window->selectedId, -1);
    EXPECT_TRUE(window->showEnabledHotspots && window->showCandidateHotspots && window->showKeypoints);
    EXPECT_FALSE(window->showDisabledHotspots);
    EXPECT_EQ(window->viewRatio, 10);
    RECT client;
    GetClientRect(window->getHandle(), &client);
    int side = client.bottom;
    EXPECT_EQ(client.right, side + 512);
    // The canvas's border takes 4 pixels of its width, so its client area is that much narrower
    // than the square it fills.
    EXPECT_EQ(window->getMainCanvas()->clientWidth() + 4, side);
    HWND panel = window->getControlPanel()->getPanelGroupBox()->getHandle();
    HWND navigator = FindWindowExW(panel, nullptr, L"Static", nullptr);
    EXPECT_EQ(windowText(navigator), L"PV監視データフォルダを指定して下さい。");
}

TEST_F(ProgramTest, SteppingWrapsAtBothEnds)
{
    window->selectNext();
    EXPECT_EQ(window->selectedId, -1) << "no folder: nothing to step";
    openFolder(4);
    window->selectPrev();
    // The start value -1 must not be stepped down to -2: going back from no selection lands on the
    // last of the four pictures, index 3.
    EXPECT_EQ(window->selectedId, 3) << "from no selection to the last picture";
    window->selectNext();
    EXPECT_EQ(window->selectedId, 0);
    window->selectPrev();
    EXPECT_EQ(window->selectedId, 3);
    // Clears the selection by hand, to show that stepping forward from none starts at the first
    // picture.
    window->selectedId = -1;
    window->selectNext();
    EXPECT_EQ(window->selectedId, 0);
}

namespace {

// The text and place of every window the calling thread creates while it
// lives (a CBT hook), in creation order.
class CreationRecord {
public:
    struct Created {
        std::wstring text;
        int x, y, width, height;
        // EXPECT_EQ on two vectors of Created needs this comparison.
        bool operator==(const Created& o) const
        {
            return text == o.text && x == o.x && y == o.y && width == o.width && height == o.height;
        }
    };
    CreationRecord()
    {
        // A hook procedure gets no pointer to user data, so the static member leads it to the
        // object. It is set before the hook is installed, and only one record may live at a time.
        current = this;
        hook = SetWindowsHookExW(WH_CBT, record, nullptr, GetCurrentThreadId());
    }
    // The hook goes first, so that no call can arrive once current is null.
    ~CreationRecord()
    {
        UnhookWindowsHookEx(hook);
        current = nullptr;
    }
    // A copy would remove the same hook a second time, and current would still point at the first
    // object.
    CreationRecord(const CreationRecord&) = delete;
    CreationRecord& operator=(const CreationRecord&) = delete;
    std::vector<Created> created;

private:
    static LRESULT CALLBACK record(int code, WPARAM wParam, LPARAM lParam)
    {
        if (code == HCBT_CREATEWND && current) {
            const CREATESTRUCTW* c = reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs;
            // The name may be null or a resource number packed into the pointer, and neither can
            // be read as a string. Both are recorded as empty text.
            const bool named = c->lpszName && !IS_INTRESOURCE(c->lpszName);
            current->created.push_back(Created{named ? c->lpszName : L"", c->x, c->y, c->cx, c->cy});
        }
        // For HCBT_CREATEWND a nonzero result stops the window from being created, so the record
        // passes on the answer of the next hook and refuses nothing itself.
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static CreationRecord* current;
    HHOOK hook;
};

CreationRecord* CreationRecord::current = nullptr;

// Makes a mismatch readable as text, place and size. PrintToString is used because the text is
// wide and the stream is narrow.
void PrintTo(const CreationRecord::Created& c, std::ostream* out)
{
    *out << "(" << testing::PrintToString(c.text) << " " << c.x << "," << c.y << " " << c.width << "x" << c.height
         << ")";
}

}  // namespace

// The HOME panel's controls in the order of its table: the threshold value
// and label come last, though their fields follow the average value.
TEST_F(ProgramTest, HomePanelCreatesItsControlsInTableOrder)
{
    // Id 0 marks a control created without text, such as a value field.
    auto text = [](int id) { return std::wstring(id ? Resource::getString(id) : L""); };
    // The record starts only now, after the fixture has built the main window, so that it holds
    // just the windows of the second panel made in the block below.
    CreationRecord record;
    {
        ControlPanelDefault panel(window->getControlPanel()->getPanelGroupBox());
    }
    // Places are relative to each control's own parent, so the same one, such as 10,30, can occur
    // more than once. The comparison covers order as well as content.
    const std::vector<CreationRecord::Created> expected{
        {text(103), 10, 150, 320, 36}, {text(104), 10, 200, 320, 210}, {text(105), 10, 30, 120, 24},
        {text(0), 130, 30, 180, 24},   {text(107), 10, 60, 100, 24},   {text(0), 130, 60, 100, 24},
        {text(109), 10, 120, 120, 24}, {text(0), 130, 120, 120, 24},   {text(110), 10, 150, 120, 24},
        {text(0), 130, 150, 180, 24},  {text(111), 10, 180, 120, 24},  {text(0), 130, 180, 180, 24},
        {text(117), 10, 430, 320, 60}, {text(118), 10, 30, 100, 24},   {text(119), 120, 30, 100, 24},
        {text(145), 230, 30, 80, 24},  {text(140), 10, 570, 320, 36},  {text(142), 10, 500, 320, 60},
        {text(143), 10, 30, 140, 24},  {text(144), 170, 30, 140, 24},  {text(0), 130, 90, 180, 24},
        {text(146), 10, 90, 120, 24},
    };
    EXPECT_EQ(record.created, expected);
}

TEST_F(ProgramTest, InformationFieldsShowThresholdAndUnits)
{
    openFolder(3);
    window->thresholdTemp = -1;
    // Setting thresholdTemp does not redraw anything by itself; the field shows the new value
    // after updateInfo(). -1 is shown as dashes, and 2.26 is rounded to one decimal, 2.3.
    window->updateInfo();
    ControlPanelDefault* home = window->getControlPanel()->getPanelDefault();
    EXPECT_EQ(windowText(home->thresholdValue->getHandle()), L"---");
    window->thresholdTemp = 2.26;
    window->updateInfo();
    EXPECT_EQ(windowText(home->thresholdValue->getHandle()), L"2.3");
    std::wstring tempMax = windowText(home->tempMaxValue->getHandle());
    // Guards the subtraction below, which would wrap around for a text shorter than the three
    // characters of the unit.
    ASSERT_GE(tempMax.size(), 3u);
    EXPECT_EQ(tempMax.substr(tempMax.size() - 3), L"[℃]");
}

namespace {

// A child's outer rectangle in its parent's client coordinates.
RECT rectInParent(HWND child)
{
    RECT r;
    GetWindowRect(child, &r);
    // GetWindowRect gives screen coordinates, which a null source window stands for. The RECT is
    // passed as two points, its top left and bottom right corners.
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

SIZE bitmapSize(HDC dc)
{
    // Asks the bitmap selected into the device context for its size, since the context itself does
    // not hold one.
    BITMAP bitmap{};
    GetObjectW(GetCurrentObject(dc, OBJ_BITMAP), sizeof bitmap, &bitmap);
    return {bitmap.bmWidth, bitmap.bmHeight};
}

RECT canvasBox(MainWindow* window, const std::vector<Vector2D>& points)
{
    // Starts inside out so that the first point sets all four sides. With no points the box comes
    // back in this inverted state.
    RECT box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (const Vector2D& v : points) {
        int x, y;
        window->gpsPosToPixel(v.x, v.y, &x, &y);
        box = {std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x),
               std::max<LONG>(box.bottom, y)};
    }
    return box;
}

}  // namespace

TEST_F(ProgramTest, ResizeLaysOutCanvasesPanelsBackBufferAndTheClosedArea)
{
    openFolder(4);
    ASSERT_FALSE(window->IsMiniPanelMode()) << "the tests' screen is 1920 x 1080";
    window->setMode(3);
    window->areaPoints.clear();
    // The corners are chosen as pixels and stored as GPS positions. That way the area is known to
    // start at 100,100 on the old canvas and must land elsewhere once the view changes.
    for (POINT p : {POINT{100, 100}, POINT{300, 100}, POINT{300, 300}, POINT{100, 300}}) {
        Vector2D v;
        window->pixelToGPSPos(p.x, p.y, &v.x, &v.y);
        window->areaPoints.push_back(v);
    }
    window->areaClosed = 1;
    window->rebuildAreaRegion();
    RECT outer, client;
    GetWindowRect(window->getHandle(), &outer);
    GetClientRect(window->getHandle(), &client);
    const int frameWidth = (outer.right - outer.left) - client.right;
    const int frameHeight = (outer.bottom - outer.top) - client.bottom;
    // Adding the frame back gives an outer size of frameSize + 1320 by frameSize + 960, a little
    // above the minimum of 1280 by 940 checked at the end, so this resize is not held back.
    const int w = window->frameSize + 1320 - frameWidth, h = window->frameSize + 960 - frameHeight;
    SetWindowPos(window->getHandle(), nullptr, 0, 0, w + frameWidth, h + frameHeight, SWP_NOZORDER | SWP_NOMOVE);
    GetClientRect(window->getHandle(), &client);
    // If the window did not take the requested size, the numbers below would mean nothing, so the
    // test stops here.
    ASSERT_EQ(client.right, w);
    ASSERT_EQ(client.bottom, h);

    RECT canvas = rectInParent(window->getMainCanvas()->getHandle());
    EXPECT_EQ(canvas.right - canvas.left, w - 512);
    EXPECT_EQ(canvas.bottom - canvas.top, h);
    SIZE buffer = bitmapSize(window->getMainCanvas()->getBackBuffer());
    EXPECT_EQ(buffer.cx, w - 512 - 4) << "a back buffer of the new client size";
    EXPECT_EQ(buffer.cy, h - 4);
    RECT map = rectInParent(window->getMiniMapCanvas()->getHandle());
    // The strip for the panels begins at w - 512, and the map sits 10 pixels inside it.
    EXPECT_EQ(map.left, w - 502);
    EXPECT_EQ(map.top, 620);
    RECT panel = rectInParent(window->getControlPanel()->getPanelGroupBox()->getHandle());
    RECT status = rectInParent(window->getControlPanel()->getStatusGroupBox()->getHandle());
    EXPECT_EQ(panel.left, w - 512);
    EXPECT_EQ(status.left, w - 512 + 340);
    EXPECT_EQ(status.bottom - status.top, h - 10);
    // The view is reset to the new canvas and the region follows it.
    RECT region;
    // GetRgnBox returns 0 for a region that does not exist, so this also catches a region lost
    // during the resize.
    ASSERT_NE(GetRgnBox(window->areaRegion, &region), 0);
    RECT expected = canvasBox(window, window->areaPoints);
    // The expected box is computed from the same GPS points through the view as it is now. One
    // pixel of tolerance is allowed because a region leaves out its right and bottom edges.
    EXPECT_NEAR(region.left, expected.left, 1);
    EXPECT_NEAR(region.top, expected.top, 1);
    EXPECT_NEAR(region.right, expected.right, 1);
    EXPECT_NEAR(region.bottom, expected.bottom, 1);
    // Without this check the comparisons above could pass on a view that never changed: the top
    // left corner must have moved more than 4 pixels in all from 100,100.
    EXPECT_GT(std::abs(region.left - 100) + std::abs(region.top - 100), 4) << "the view changed with the canvas";

    // Smaller than the minimum tracking size: held at it.
    SetWindowPos(window->getHandle(), nullptr, 0, 0, 600, 400, SWP_NOZORDER | SWP_NOMOVE);
    GetWindowRect(window->getHandle(), &outer);
    EXPECT_EQ(outer.right - outer.left, window->frameSize + 1280);
    EXPECT_EQ(outer.bottom - outer.top, window->frameSize + 940);
}
