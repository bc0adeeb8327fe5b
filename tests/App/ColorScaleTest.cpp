// The colour scale: editing the ends, the announcement to the status
// column, the bar of each display type, and no growing GDI use.
#include <windows.h>
#include <commctrl.h>

#include "Canvas.h"
#include "ColorPanel.h"
#include "ControlPanel.h"
#include "Controls.h"
#include "MainWindow.h"
#include "ProgramFixture.h"
#include "StatusPanel.h"

namespace {

// The count outlives each fixture, since the subclass procedure is a free function that gets no
// fixture pointer; SetUp therefore has to zero it before each test.
int announcements = 0;

// Every message is passed on after counting, so the status column behaves as it does without the
// counter.
LRESULT CALLBACK countAnnouncements(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                    UINT_PTR, DWORD_PTR)
{
    // The high word of wParam is the notification code. The control id in the low word is not
    // looked at, so an EN_CHANGE from any child counts.
    if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE)
        ++announcements;
    return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace

class ColorScaleTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        scale = window->getControlPanel()->getStatusPanel()->getColorPanel();
        // The search runs in Z order and the second call continues after the first field, so the
        // maximum must stay ahead of the minimum among the panel's edit children or the two
        // handles swap.
        maxBox = FindWindowExW(scale->getHandle(), nullptr, L"Edit", nullptr);
        minBox = FindWindowExW(scale->getHandle(), maxBox, L"Edit", nullptr);
        HWND bar = FindWindowExW(scale->getHandle(), nullptr, L"Static", nullptr);
        // The bar has to be the panel's first Static child: for a window of another class the cast
        // gives null.
        canvas = dynamic_cast<Canvas*>(Window::fromHandle(bar));
        status = window->getControlPanel()->getStatusGroupBox()->getHandle();
        SetWindowSubclass(status, countAnnouncements, 1, 0);
        announcements = 0;
    }

    void TearDown() override
    {
        // The procedure and the id 1 together identify the subclass, so both must match SetUp. It
        // is removed while the window still exists, before the base fixture tears down.
        RemoveWindowSubclass(status, countAnnouncements, 1);
        ProgramTest::TearDown();
    }

    // The key goes straight to the field's window procedure, past the message queue, so no WM_CHAR
    // follows it. The pump then lets posted messages run before the test looks at the result.
    void typeAndPressEnter(HWND box, const wchar_t* text)
    {
        SetFocus(box);
        SetWindowTextW(box, text);
        SendMessageW(box, WM_KEYDOWN, VK_RETURN, 0);
        pump(50);
    }

    // The scale is redrawn first, so the pixel belongs to the current display type. A row outside
    // the bitmap would give CLR_INVALID, whose channels all read 255 and could pass for white.
    COLORREF barPixel(int y)
    {
        scale->update();
        return GetPixel(canvas->getBackBuffer(), 30, y);
    }

    ColorPanel* scale = nullptr;
    HWND maxBox = nullptr;
    HWND minBox = nullptr;
    HWND status = nullptr;
    Canvas* canvas = nullptr;
};

TEST_F(ColorScaleTest, StartsAtTwentyAndFive)
{
    EXPECT_EQ(windowText(maxBox), L"20.00");
    EXPECT_EQ(windowText(minBox), L"5.00");
    EXPECT_EQ(scale->getTempMax(), 20.0);
    EXPECT_EQ(scale->getTempMin(), 5.0);
    HWND unit = FindWindowExW(scale->getHandle(), canvas->getHandle(), L"Static", nullptr);
    EXPECT_EQ(windowText(unit), L"[℃]");
}

TEST_F(ColorScaleTest, EnterStoresANewEndAndAnnouncesItOnce)
{
    typeAndPressEnter(maxBox, L"35");
    EXPECT_EQ(scale->getTempMax(), 35.0);
    // Enter also moves the focus away from the field, so a count of one shows that leaving it does
    // not announce the value again.
    EXPECT_EQ(announcements, 1);
    EXPECT_EQ(GetFocus(), window->getHandle());

    typeAndPressEnter(maxBox, L"35.00");
    EXPECT_EQ(announcements, 1) << "an unchanged value announces nothing";

    typeAndPressEnter(minBox, L"");
    EXPECT_EQ(scale->getTempMin(), 0.0) << "an emptied field reads as 0";
    EXPECT_EQ(announcements, 2);
}

TEST_F(ColorScaleTest, AFieldLeftAsShownKeepsAValueWithMoreDecimals)
{
    // A converted folder's range is stored with every decimal; the fields
    // show two.
    scale->setTempMax(36.123456);
    scale->setTempMin(-4.987);
    // The fields show 36.12 and -4.99. Entering and leaving them must not read that text back, or
    // the stored decimals would be lost.
    for (HWND box : {maxBox, minBox}) {
        SetFocus(box);
        SetFocus(window->getHandle());
        pump(50);
    }
    EXPECT_EQ(announcements, 0);
    EXPECT_EQ(scale->getTempMax(), 36.123456);
    EXPECT_EQ(scale->getTempMin(), -4.987);

    typeAndPressEnter(maxBox, L"36.13");
    EXPECT_EQ(announcements, 1);
    EXPECT_EQ(scale->getTempMax(), 36.13);
}

TEST_F(ColorScaleTest, SettersShowTwoDecimals)
{
    scale->setTempMax(20);
    scale->setTempMin(-5.5);
    EXPECT_EQ(windowText(maxBox), L"20.00");
    EXPECT_EQ(windowText(minBox), L"-5.50");
}

TEST_F(ColorScaleTest, BarFollowsTheDisplayType)
{
    window->getControlPanel()->setInfraredType(0);
    COLORREF top = barPixel(1);
    COLORREF bottom = barPixel(208);
    EXPECT_GT(GetRValue(top), 240);
    EXPECT_EQ(GetRValue(top), GetBValue(top));
    EXPECT_LT(GetRValue(bottom), 10);

    // Type 1 runs from red at the top through green to blue, sampled well inside each colour; the
    // wide bounds leave room for the blending between them.
    window->getControlPanel()->setInfraredType(1);
    COLORREF red = barPixel(30);
    COLORREF green = barPixel(105);
    COLORREF blue = barPixel(180);
    EXPECT_GT(GetRValue(red), 200);
    EXPECT_LT(GetBValue(red), 40);
    EXPECT_GT(GetGValue(green), 200);
    EXPECT_LT(GetRValue(green), 40);
    EXPECT_GT(GetBValue(blue), 200);
    EXPECT_LT(GetRValue(blue), 40);
}

TEST_F(ColorScaleTest, ColourRuleOfTheScale)
{
    // A range of 0 to 255 makes one degree one step of the scale. The colours jump at 64, 128 and
    // 192, and 63.9 must give the colour of 63: rounding up to 64 would give RGB(0, 255, 3).
    scale->setTempMin(0);
    scale->setTempMax(255);
    struct Case {
        double t;
        COLORREF colour;
    } cases[] = {
        {0, RGB(0, 0, 255)},         {63, RGB(0, 252, 255)},   {64, RGB(0, 255, 3)},
        {127, RGB(0, 255, 192)},     {128, RGB(3, 255, 0)},    {191, RGB(192, 255, 0)},
        {192, RGB(255, 3, 0)},       {255, RGB(255, 192, 0)},  {63.9, RGB(0, 252, 255)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scale->getColor(c.t), c.colour) << c.t;
}

TEST_F(ColorScaleTest, RepaintsLoadNoFurtherObjects)
{
    // Drawing under the starting type and under type 1 before the first count puts objects created
    // on first use into the baseline.
    scale->update();
    window->getControlPanel()->setInfraredType(1);
    scale->update();
    DWORD before = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    // A single object lost per repaint would add 1000, far beyond the margin of 2. Sending
    // WM_PAINT directly runs the handler even when nothing is invalid.
    for (int i = 0; i < 1000; ++i) {
        window->getControlPanel()->setInfraredType(i % 2);
        SendMessageW(scale->getHandle(), WM_PAINT, 0, 0);
    }
    DWORD after = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    EXPECT_LE(after, before + 2);
}
