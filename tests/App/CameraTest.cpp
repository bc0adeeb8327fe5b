// The camera adjustment mode: limits, the setting radios and storing.
#include <algorithm>
#include <climits>
#include <vector>

#include "ControlPanel.h"
#include "ControlPanelCamera.h"
#include "Controls.h"
#include "Globals.h"
#include "MainCanvas.h"
#include "MainWindow.h"
#include "ProgramFixture.h"
#include "Resource.h"
#include "ResultData.h"

// These tests drive the camera adjustment panel on the real window and check what reaches the
// stored alignment. The fixture opens a generated folder, selects picture 0, switches to mode 1
// with control panel 1, and only then takes the panel and its group box. Values enter through edit
// fields, keys, radios or the panel's setters. They stay in the panel until a save, so the tests
// call resultDataSave or leave the mode before they read getCameraInfo.
class CameraTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        openFolder(3);
        window->setSelectedId(0);
        window->setMode(1);
        window->setControlPanel(1);
        panel = window->getControlPanel()->getPanelCamera();
        group = window->getControlPanel()->getPanelGroupBox()->getHandle();
    }

    // The index counts from 0 among the group box's children of that class, each search starting
    // after the previous hit. For L"Edit" the order is 0 vertical offset, 1 horizontal offset, 2
    // turn, 3 zoom, so reordering the fields in the panel breaks these tests.
    HWND control(const wchar_t* className, int index)
    {
        HWND child = nullptr;
        for (int i = 0; i <= index; ++i)
            child = FindWindowExW(group, child, className, nullptr);
        return child;
    }

    void click(int textId)
    {
        wchar_t text[Resource::kStringSize];
        HWND button = FindWindowExW(group, nullptr, L"Button", Resource::getString(textId, text));
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_NE(button, nullptr);
        SendMessageW(button, BM_CLICK, 0, 0);
        pump(50);
    }

    ControlPanelCamera* panel = nullptr;
    HWND group = nullptr;
};

TEST_F(CameraTest, AnOffsetBeyondItsLimitIsRefusedWithTheRange)
{
    // A known horizontal offset shows later that refusing the vertical entry leaves its neighbour
    // alone.
    panel->setMoveH(12);
    HWND vertical = control(L"Edit", 0);
    SetFocus(vertical);
    // One more than the largest accepted value, 9999999.
    SetWindowTextW(vertical, L"10000000");
    // Has to exist before the key is sent, because SendMessageW handles the entry, and with it the
    // box, before returning.
    BoxAnswerer boxes({IDOK});
    SendMessageW(vertical, WM_KEYDOWN, VK_RETURN, 0);
    pump(200);
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.texts()[0], L"-9999999から9999999の範囲で指定してください。");
    EXPECT_EQ(boxes.captions()[0], L"画像補正(カメラ特性)");
    EXPECT_EQ(panel->getMoveV(), 0);
    EXPECT_EQ(windowText(vertical), L"0");
    EXPECT_EQ(panel->getMoveH(), 12);
}

// Decimals are cut towards zero, neither rounded nor floored: 3.6 gives 3, and -3.6 gives -3
// rather than -4. The field must show the same whole number that is stored.
TEST_F(CameraTest, ATypedOffsetShowsTheWholePixelsStored)
{
    const struct {
        int field;  // 0 vertical, 1 horizontal
        const wchar_t* typed;
        const wchar_t* shown;
        double stored;
    } cases[] = {
        {0, L"3.6", L"3", 3},
        {1, L"3.6", L"3", 3},
        {0, L"-3.6", L"-3", -3},
        {1, L"0.9", L"0", 0},
    };
    // The cases share one panel, so each entry replaces what an earlier one left in its field.
    for (const auto& c : cases) {
        HWND box = control(L"Edit", c.field);
        SetFocus(box);
        SetWindowTextW(box, c.typed);
        SendMessageW(box, WM_KEYDOWN, VK_RETURN, 0);
        pump(50);
        EXPECT_EQ(windowText(box), c.shown) << c.typed;
        window->resultDataSave();
        CameraInfo info{};
        result->getCameraInfo(0, &info);
        EXPECT_EQ(c.field == 0 ? info.offsetY : info.offsetX, c.stored) << c.typed;
    }
}

TEST_F(CameraTest, TypedZoomAndTurnAndCtrlArrowsReachTheStoredAlignment)
{
    HWND turn = control(L"Edit", 2), zoom = control(L"Edit", 3);
    typeAndEnter(zoom, L"1.5");
    typeAndEnter(turn, L"-7.5");
    EXPECT_EQ(windowText(zoom), L"1.50");
    EXPECT_EQ(windowText(turn), L"-7.50");
    EXPECT_DOUBLE_EQ(panel->getZoom(), 1.5);
    EXPECT_DOUBLE_EQ(panel->getTurn(), -7.5);
    // The rows build on each other, each giving the state after its key. Ctrl with up or down
    // steps the zoom by 0.01, Ctrl with right or left the turn by 0.25, and a plain arrow moves
    // the offset by 1. The last row therefore still has the vertical 1 of the row before.
    const struct {
        WPARAM key;
        bool ctrl;
        double zoom, turn, moveV, moveH;
    } keys[] = {
        {VK_UP, true, 1.51, -7.5, 0, 0},     {VK_DOWN, true, 1.50, -7.5, 0, 0},
        {VK_RIGHT, true, 1.50, -7.25, 0, 0}, {VK_LEFT, true, 1.50, -7.5, 0, 0},
        {VK_UP, false, 1.50, -7.5, 1, 0},    {VK_RIGHT, false, 1.50, -7.5, 1, 1},
    };
    for (const auto& k : keys) {
        // Holds Ctrl for one round of the loop at most, so that the plain arrows at the end are
        // not taken as zoom or turn steps.
        HeldKey ctrl(VK_CONTROL, k.ctrl);
        window->getControlPanel()->onKey(WM_KEYDOWN, k.key);
        EXPECT_NEAR(panel->getZoom(), k.zoom, 1e-9) << k.key << k.ctrl;
        EXPECT_NEAR(panel->getTurn(), k.turn, 1e-9) << k.key << k.ctrl;
        EXPECT_EQ(panel->getMoveV(), k.moveV) << k.key << k.ctrl;
        EXPECT_EQ(panel->getMoveH(), k.moveH) << k.key << k.ctrl;
    }
    window->resultDataSave();
    CameraInfo info{};
    result->getCameraInfo(0, &info);
    // The single zoom value is stored as both ratios.
    EXPECT_NEAR(info.ratioX, 1.5, 1e-9);
    EXPECT_NEAR(info.ratioY, 1.5, 1e-9);
    EXPECT_NEAR(info.direction, -7.5, 1e-9);
    EXPECT_EQ(info.offsetY, 1);
    EXPECT_EQ(info.offsetX, 1);
}

// Clicking into a field and out again is no entry: an alignment with more
// decimals than the fields show is stored unchanged when the mode is left.
TEST_F(CameraTest, FieldsLeftAsShownKeepTheAlignment)
{
    result->setCameraOffset2(0, 3, -7);
    // Two decimals are shown, so writing the field's text back would turn 1.2345 into 1.23, and
    // the direction below into 3.14.
    result->setCameraRatio2(0, 1.2345, 1.2345);
    result->setCameraDirection2(0, 3.14159);
    result->setCameraDatatype(0, 1);
    window->resultDataWrite();
    for (int k = 0; k < 4; ++k) {
        SetFocus(control(L"Edit", k));
        // Moving the focus to the main window makes the field lose it without Enter having been
        // pressed.
        SetFocus(window->getHandle());
        pump(30);
    }
    clickStatusButton(503);
    CameraInfo info{};
    result->getCameraInfo(0, &info);
    EXPECT_EQ(info.offsetX, 3);
    EXPECT_EQ(info.offsetY, -7);
    EXPECT_DOUBLE_EQ(info.ratioX, 1.2345);
    EXPECT_DOUBLE_EQ(info.ratioY, 1.2345);
    EXPECT_DOUBLE_EQ(info.direction, 3.14159);
    EXPECT_EQ(info.datatype, 1);
}

namespace {

// An infrared frame white in its top-left quadrant, black elsewhere.
unsigned whiteTopLeft(int, int x, int y)
{
    return x < result->getInfraredWidth() / 2 && y < result->getInfraredHeight() / 2 ? 0xFFFFFF : 0;
}

}  // namespace

TEST_F(CameraTest, OverlayIsTheInfraredMovedTurnedClockwiseAtFourFifthsOpacity)
{
    paintInfraredPictures(whiteTopLeft);
    MainCanvas* canvas = window->getMainCanvas();
    const int cx = canvas->clientWidth() / 2, cy = canvas->clientHeight() / 2;
    // The sampled area reaches 100 pixels left of the canvas centre but 300 right of it. The white
    // quadrant must lie wholly inside both before and after the shift by 200, or its clipped edge
    // would falsify the difference.
    const int left = cx - 100, top = cy - 150, width = 400, height = 300;
    auto draw = [&](double turn, double moveH, double moveV) {
        // Every value is set on each call, so a drawing never depends on the one before.
        panel->setZoom(1);
        panel->setTurn(turn);
        panel->setMoveH(moveH);
        panel->setMoveV(moveV);
        window->canvas_MainUpdate();
        std::vector<COLORREF> pixels;
        // Row by row, so pixel k lies at column k % width and row k / width; the lambda below and
        // the blend check rely on this order.
        for (int y = top; y < top + height; ++y)
            for (int x = left; x < left + width; ++x)
                pixels.push_back(GetPixel(canvas->getBackBuffer(), x, y));
        return pixels;
    };
    // The visible picture alone: the infrared frame drawn far off the canvas.
    const std::vector<COLORREF> visible = draw(0, 5000, 0);
    // The box of the pixels the white quadrant brightens.
    auto whiteBox = [&](double turn, double moveH, double moveV) {
        std::vector<COLORREF> shown = draw(turn, moveH, moveV);
        // Starts inside out: if no pixel is brighter, left stays greater than right, which the
        // ASSERT_LT on the plain box catches.
        RECT box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
        for (int k = 0; k < width * height; ++k)
            if (GetRValue(shown[k]) > GetRValue(visible[k]) + 20) {
                int x = left + k % width, y = top + k / width;
                // Right and bottom are exclusive, as usual for a RECT, hence the + 1.
                box = {std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x + 1),
                       std::max<LONG>(box.bottom, y + 1)};
            }
        return box;
    };
    const RECT plain = whiteBox(0, 0, 0);
    ASSERT_LT(plain.left, plain.right) << "the infrared quadrant is drawn";
    EXPECT_LE(plain.right, cx + 1);
    EXPECT_LE(plain.bottom, cy + 1);
    // Up is positive for the vertical offset, right for the horizontal.
    const RECT moved = whiteBox(0, 200, 50);
    EXPECT_EQ(moved.left - plain.left, 200);
    // Screen y grows downwards, so 50 up is -50.
    EXPECT_EQ(moved.top - plain.top, -50);
    // A positive turn turns the frame clockwise: the top-left quadrant goes to the top right.
    const RECT turned = whiteBox(90, 0, 0);
    EXPECT_GE(turned.left, cx - 1);
    EXPECT_LE(turned.bottom, cy + 1);
    // Four fifths infrared over the visible picture.
    const int k = ((plain.top + plain.bottom) / 2 - top) * width + (plain.left + plain.right) / 2 - left;
    const int blended = GetRValue(draw(0, 0, 0)[k]), below = GetRValue(visible[k]);
    // Keeps the divisor below at 26 or more. With below at 100, four fifths white gives 224, and
    // 124 / 155 is 0.8.
    ASSERT_LT(below, 230);
    EXPECT_NEAR(double(blended - below) / (255 - below), 0.8, 0.03) << blended << " over " << below;
}

TEST_F(CameraTest, ZoomStepsStopAtTheirEndsWithAMessage)
{
    // One step down lands exactly on 0.01: the value is taken, yet the message appears.
    panel->setZoom(0.02);
    {
        BoxAnswerer boxes({IDOK});
        panel->zoomOut();
        pump(50);
        EXPECT_EQ(boxes.texts().size(), 1u) << "0.01 is not above the limit";
    }
    EXPECT_DOUBLE_EQ(panel->getZoom(), 0.01);
    panel->setZoom(4.99);
    panel->zoomIn();
    EXPECT_DOUBLE_EQ(panel->getZoom(), 5);
    // A step of 0.25 would pass 100000, so here the turn is refused and keeps its value, unlike
    // the zoom above.
    panel->setTurn(99999.99);
    {
        BoxAnswerer boxes({IDOK});
        panel->turnRight();
        pump(50);
        EXPECT_EQ(boxes.texts().size(), 1u);
    }
    EXPECT_DOUBLE_EQ(panel->getTurn(), 99999.99);
}

TEST_F(CameraTest, TheOverallRadioAsksOnlyAfterTheIndividualOne)
{
    {
        // With no answers prepared, this only records that no box came up.
        BoxAnswerer boxes({});
        click(518);
        EXPECT_TRUE(boxes.texts().empty()) << "already the overall setting";
    }
    click(519);
    EXPECT_EQ(panel->getsetingtype(), 1);
    {
        BoxAnswerer boxes({IDNO});
        click(518);
        pump(100);
        ASSERT_EQ(boxes.texts().size(), 1u);
        wchar_t text[Resource::kStringSize];
        EXPECT_EQ(boxes.texts()[0], Resource::getString(559, text));
    }
    EXPECT_EQ(panel->getsetingtype(), 1) << "No keeps the individual setting";
}

TEST_F(CameraTest, TheOverallSettingReachesOnlyPicturesThatFollowIt)
{
    // Picture 2 gets its own setting, while picture 1 keeps following the overall one.
    result->setCameraDatatype(2, 1);
    result->setCameraOffset2(2, 7, 8);
    // Makes the values set next the overall setting; the save then carries them from the selected
    // picture 0 to picture 1.
    panel->setdatatype(0);
    panel->setMoveH(30);
    panel->setMoveV(-4);
    panel->setZoom(2);
    panel->setTurn(1.5);
    window->resultDataSave();
    CameraInfo follows{}, own{};
    result->getCameraInfo(1, &follows);
    result->getCameraInfo(2, &own);
    EXPECT_DOUBLE_EQ(follows.offsetX, 30);
    EXPECT_DOUBLE_EQ(follows.ratioX, 2);
    EXPECT_DOUBLE_EQ(own.offsetX, 7);
    EXPECT_DOUBLE_EQ(own.offsetY, 8);
    {
        BoxAnswerer boxes({IDYES});
        // Once confirmed, the reset also drops picture 2's own setting: its offset goes from 7 to
        // the overall 30 and its type back to 0.
        EXPECT_TRUE(window->Reset());
    }
    result->getCameraInfo(2, &own);
    EXPECT_DOUBLE_EQ(own.offsetX, 30);
    EXPECT_EQ(own.datatype, 0);
}

TEST_F(CameraTest, CanvasClicksChangeNothing)
{
    // An offset other than 0 would reveal a click that resets or moves it.
    panel->setMoveH(5);
    window->canvas_MainOnClicked();
    window->canvas_MainOnDblClicked();
    EXPECT_EQ(panel->getMoveH(), 5);
    EXPECT_EQ(window->getSelectedId(), 0);
}
