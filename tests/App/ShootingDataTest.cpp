// The rotation and height mode: values shown and stored, steps, the grid
// and applying one value to every picture.
#include "ControlPanel.h"
#include "Controls.h"
#include "ControlPanelShootingData.h"
#include "Globals.h"
#include "MainWindow.h"
#include "ProgramFixture.h"
#include "ResultData.h"

// Each test starts with a folder of three pictures, picture 0 selected and the shooting data panel
// fetched. The folder is opened first, so that there is a picture 0 to select, and the panel is
// taken last, after setControlPanel.
class ShootingDataTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        openFolder(3);
        window->setSelectedId(0);
        window->setMode(2);
        window->setControlPanel(2);
        panel = window->getControlPanel()->getPanelShootingData();
    }
    ControlPanelShootingData* panel = nullptr;
};

TEST_F(ShootingDataTest, HeightAndDirectionAreShownAndStored)
{
    // Picture 1 is written while picture 0 is still selected, so the panel can only get these
    // values from the step to the next picture. 52 m over the default 40 m gives zoom 1.30, and
    // -0.5 radians are -28.6479 degrees.
    result->setHeight(1, 52);
    result->setDirection(1, -0.5);
    window->canvasUpdateNext();
    EXPECT_EQ(window->getSelectedId(), 1);
    EXPECT_NEAR(panel->getZoom(), 1.30, 1e-12);
    EXPECT_NEAR(panel->getTurn(), -28.6479, 1e-4);
    panel->setZoom(0.75);
    panel->setTurn(90);
    // Takes the panel's values back into the result: 0.75 * 40 m = 30 m, and 90 degrees become pi
    // / 2.
    window->resultDataSave();
    EXPECT_DOUBLE_EQ(result->getHeight(1), 30);
    EXPECT_NEAR(result->getDirection(1), 3.14159265358979 / 2, 1e-12);
}

TEST_F(ShootingDataTest, TypedZoomAndTurnAndCtrlArrowsReachTheStoredPosition)
{
    // The mode's fields, found by their places in the side panel.
    HWND group = window->getControlPanel()->getPanelGroupBox()->getHandle();
    HWND turn = nullptr, zoom = nullptr;
    for (HWND edit = FindWindowExW(group, nullptr, L"Edit", nullptr); edit;
         edit = FindWindowExW(group, edit, L"Edit", nullptr)) {
        if (!IsWindowVisible(edit))
            continue;
        RECT r;
        GetWindowRect(edit, &r);
        // A null source means screen coordinates, and the count 2 converts both corners of the
        // rectangle, so top is measured inside the group.
        MapWindowPoints(nullptr, group, reinterpret_cast<POINT*>(&r), 2);
        (r.top < 240 ? turn : zoom) = edit;
    }
    ASSERT_TRUE(turn && zoom);
    typeAndEnter(zoom, L"0.8");
    typeAndEnter(turn, L"30");
    EXPECT_EQ(windowText(zoom), L"0.80");
    EXPECT_EQ(windowText(turn), L"30.00");
    const struct {
        WPARAM key;
        double zoom, turn;
    } keys[] = {{VK_UP, 0.81, 30}, {VK_DOWN, 0.80, 30}, {VK_RIGHT, 0.80, 30.25}, {VK_LEFT, 0.80, 30}};
    // The rows build on each other: 0.80 goes to 0.81 and back, then 30 to 30.25 and back, so
    // their order matters.
    for (const auto& k : keys) {
        HeldKey ctrl(VK_CONTROL, true);
        window->getControlPanel()->onKey(WM_KEYDOWN, k.key);
        EXPECT_NEAR(panel->getZoom(), k.zoom, 1e-9) << k.key;
        EXPECT_NEAR(panel->getTurn(), k.turn, 1e-9) << k.key;
        EXPECT_EQ(window->getSelectedId(), 0) << "Ctrl keeps the picture";
    }
    {
        HeldKey ctrl(VK_CONTROL, false);
        window->getControlPanel()->onKey(WM_KEYDOWN, VK_RIGHT);
    }
    EXPECT_EQ(window->getSelectedId(), 1) << "without Ctrl the arrow steps the picture";
    // Stepping stored picture 0: its height is the zoom of the default 40 m.
    EXPECT_NEAR(result->getHeight(0), 32, 1e-9);
    EXPECT_NEAR(result->getDirection(0), 30 * 3.14159265358979 / 180, 1e-9);
}

TEST_F(ShootingDataTest, StepsStayInsideTheirLimits)
{
    // One step is 0.01: 0.03 goes to 0.02 without a box, and the next step reaches 0.01 and
    // reports the end in one box.
    panel->setZoom(0.03);
    panel->zoomOut();
    EXPECT_NEAR(panel->getZoom(), 0.02, 1e-12);
    {
        BoxAnswerer boxes({IDOK});
        panel->zoomOut();
        pump(50);
        EXPECT_EQ(boxes.texts().size(), 1u) << "0.01 is the end, as in camera adjustment";
    }
    EXPECT_NEAR(panel->getZoom(), 0.01, 1e-12);
    panel->setTurn(1);
    panel->turnRight();
    EXPECT_NEAR(panel->getTurn(), 1.25, 1e-12);
    panel->setZoom(1);
    panel->onKey(WM_KEYDOWN, VK_UP);
    EXPECT_NEAR(panel->getZoom(), 1, 1e-12) << "up without Ctrl does nothing";
}

TEST_F(ShootingDataTest, StepsAddToTheValueHeldNotToTheOneShown)
{
    // 30.935 m is zoom 0.773375, shown as 0.77. One step from the held value gives 0.783375 * 40 =
    // 31.335 m; from the shown one it would give 31.2 m.
    result->setHeight(1, 30.935);
    result->setDirection(1, -0.5);
    window->canvasUpdateNext();
    ASSERT_EQ(window->getSelectedId(), 1);
    panel->zoomIn();
    panel->turnRight();
    window->resultDataSave();
    EXPECT_NEAR(result->getHeight(1), 31.335, 1e-9);
    EXPECT_NEAR(result->getDirection(1), -0.5 + 0.25 * 3.14159265358979 / 180, 1e-12);
}

TEST_F(ShootingDataTest, GridIsThreePanelsAtTheReferenceHeight)
{
    GridSpacing spacing = shootingGridSpacing(640, 1.5, 1.0);
    EXPECT_NEAR(spacing.x, 86.9, 0.05);
    EXPECT_NEAR(spacing.y, 57.9, 0.05);
    // Both spacings come out as exactly 2 here, although the panel's sides differ, so the 1.5 to 1
    // proportion of the first result is not kept.
    spacing = shootingGridSpacing(1, 1.5, 1.0);
    EXPECT_EQ(spacing.x, 2);
    EXPECT_EQ(spacing.y, 2);
    double width, height;
    window->getPanelSize(&width, &height);
    EXPECT_DOUBLE_EQ(width, 1.5);
    EXPECT_DOUBLE_EQ(height, 1.0);
}

TEST_F(ShootingDataTest, OneTurnForAllOnlyAfterYes)
{
    result->setDirection(2, 0.3);
    panel->setTurn(45);
    {
        BoxAnswerer boxes({IDNO});
        window->SetTurnAll();
    }
    EXPECT_DOUBLE_EQ(result->getDirection(2), 0.3);
    {
        BoxAnswerer boxes({IDYES});
        window->SetTurnAll();
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(result->getDirection(i), 3.14159265358979 / 4, 1e-12);
    // Zoom 2 times the default 40 m is 80 m.
    panel->setZoom(2);
    {
        BoxAnswerer boxes({IDYES});
        window->SetHeightAll();
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(result->getHeight(i), 80);
}

// Clicking into a field and out again is no entry: the held height and
// direction, with more decimals than the fields show, are stored unchanged.
TEST_F(ShootingDataTest, FieldsLeftAsShownKeepTheHeightAndDirection)
{
    // Read back from the shown text 0.77, the height would become 30.8 m, and -28.65 degrees would
    // miss -0.5 radians by about 0.00004.
    result->setHeight(1, 30.935);
    result->setDirection(1, -0.5);
    window->canvasUpdateNext();
    ASSERT_EQ(window->getSelectedId(), 1);
    HWND group = window->getControlPanel()->getPanelGroupBox()->getHandle();
    int fields = 0;
    for (HWND edit = FindWindowExW(group, nullptr, L"Edit", nullptr); edit;
         edit = FindWindowExW(group, edit, L"Edit", nullptr)) {
        if (!IsWindowVisible(edit))
            continue;
        ++fields;
        SetFocus(edit);
        SetFocus(window->getHandle());
        pump(30);
    }
    // Makes sure the loop entered both fields; with none found the checks below would pass without
    // testing anything.
    EXPECT_EQ(fields, 2);
    clickStatusButton(503);
    EXPECT_DOUBLE_EQ(result->getHeight(1), 30.935);
    EXPECT_NEAR(result->getDirection(1), -0.5, 1e-12);
}
