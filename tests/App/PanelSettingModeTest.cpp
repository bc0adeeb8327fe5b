// Management-number mode: which blocks a drag rectangle takes, the box and
// paste offset of the copy selection on either side of the origin, the
// canvas fit of pastes and moves, the keys, deletion, the name field, the
// mouse handlers on the real canvas, and the counts the list is written with.
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ControlPanel.h"
#include "Controls.h"
#include "DialogDriver.h"
#include "Globals.h"
#include "MainCanvas.h"
#include "MainWindow.h"
#include "PanelData.h"
#include "PanelSelection.h"
#include "PanelSettingData.h"
#include "ProgramFixture.h"
#include "Resource.h"
#include "ResultData.h"
#include "panel_setting_ids.h"

namespace {

// The status button SetUp clicks; the window has to be in mode 5 after it.
const int kPanelSettingButton = 405;

// A block from its south-west to its north-east corner, corners in the
// order south-west, north-west, north-east, south-east.
int addBlock(PanelData& blocks, double west, double south, double east, double north, const wchar_t* name = nullptr)
{
    // The order matters to callers: point 0 is the south-west corner, 1 the north-west, 2 the
    // north-east and 3 the south-east, and tests below pick corners by these indexes.
    const Vector2D corners[4] = {{west, south}, {west, north}, {east, north}, {east, south}};
    const int block = blocks.panelSettingAdd(corners);
    // Without a name the block keeps whatever panelSettingAdd gave it.
    if (name)
        blocks.setPanelName(block, name);
    return block;
}

// Fills the block-setting dialog and presses OK.
std::function<void(DialogDriver&)> blockDialog(const wchar_t* prefix, const wchar_t* first, const wchar_t* last)
{
    // The capture copies the pointers and not the text, and the driver runs the function later, so
    // the arguments have to outlive it; the callers pass string literals.
    return [=](DialogDriver& d) {
        HWND dialog = d.waitFor(L"ブロック設定");
        d.setText(dialog, IDC_PANEL_PREFIX, prefix);
        d.setText(dialog, IDC_PANEL_FIRST, first);
        d.setText(dialog, IDC_PANEL_LAST, last);
        d.pressToClose(dialog, IDOK);
    };
}

// The names in index order, so one comparison checks both which blocks are left and how they are
// ordered.
std::vector<std::wstring> blockNames(const PanelData& blocks)
{
    std::vector<std::wstring> names;
    for (int i = 0; i < blocks.getPanelNameCountMax(); ++i)
        names.push_back(blocks.getPanelName(i));
    return names;
}

}  // namespace

TEST(PanelSelection, DragRectangleTakesEnclosedBlocksOnly)
{
    // These are pixels, with y growing downwards, so the first corner is the upper left one on the
    // screen.
    const POINT block[4] = {{100, 100}, {100, 200}, {200, 200}, {200, 100}};
    struct Case {
        RECT drag;  // start (left, top), end (right, bottom)
        bool taken;
        const char* what;
    };
    // The block spans 100 to 200 both ways. A drag may start at any of its four corners, so left
    // can exceed right and top can exceed bottom: {210, 210, 90, 90} covers the same area as {90,
    // 90, 210, 210}.
    const Case cases[] = {
        {{90, 90, 210, 210}, true, "enclosing, dragged down and right"},
        {{210, 210, 90, 90}, true, "enclosing, dragged up and left"},
        {{210, 90, 90, 210}, true, "enclosing, dragged down and left"},
        {{90, 210, 210, 90}, true, "enclosing, dragged up and right"},
        {{90, 90, 150, 210}, false, "cutting the east side"},
        {{150, 150, 300, 300}, false, "holding one corner"},
        {{120, 120, 180, 180}, false, "inside the block"},
        {{300, 300, 400, 400}, false, "elsewhere"},
        {{90, 90, 90, 90}, false, "a click"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(outlineInsideDrag(block, c.drag.left, c.drag.top, c.drag.right, c.drag.bottom), c.taken) << c.what;
}

TEST(PanelSelection, BoxAndPasteOffsetOnEitherSideOfTheOrigin)
{
    struct Case {
        std::vector<PlaneBox> blocks;
        PlaneBox box;
        Vector2D cursor;
        Vector2D offset;
        const char* what;
    };
    // The box is the union of the blocks, and the offset is the cursor minus the box's north-west
    // corner (minX, maxY). In the first case the blocks join to x 10 to 25 and y 30 to 50, so a
    // cursor at (30, 40) gives (30 - 10, 40 - 50) = (20, -10).
    const Case cases[] = {
        {{{10, 40, 15, 50}, {20, 30, 25, 45}}, {10, 30, 25, 50}, {30, 40}, {20, -10}, "north-east, north-west corner (10, 50)"},
        {{{-30, -30, -20, -20}, {-50, -45, -40, -35}}, {-50, -45, -20, -20}, {-10, -5}, {40, 15}, "south-west"},
        {{{-5, -8, 5, 2}, {3, -1, 9, 6}}, {-5, -8, 9, 6}, {0, 0}, {5, -6}, "across the origin"},
        {{{-30, 5, -20, 15}}, {-30, 5, -20, 15}, {-30, 15}, {0, 0}, "north-west of it, pasted in place"},
    };
    for (const Case& c : cases) {
        PanelData blocks;
        std::vector<int> ids;
        for (const PlaneBox& b : c.blocks)
            ids.push_back(addBlock(blocks, b.minX, b.minY, b.maxX, b.maxY));
        // Ids that are no blocks, as a paste leaves behind, are passed over.
        ids.push_back(-1);
        // With one or two blocks in the list 99 is past its end, while -1 lies before its start,
        // so both range checks are exercised.
        ids.push_back(99);
        PlaneBox box{0, 0, 0, 0};
        // Fatal on failure, because the box has no meaning when the function returns false.
        ASSERT_TRUE(selectionBounds(blocks, ids, &box)) << c.what;
        EXPECT_DOUBLE_EQ(box.minX, c.box.minX) << c.what;
        EXPECT_DOUBLE_EQ(box.minY, c.box.minY) << c.what;
        EXPECT_DOUBLE_EQ(box.maxX, c.box.maxX) << c.what;
        EXPECT_DOUBLE_EQ(box.maxY, c.box.maxY) << c.what;
        const Vector2D offset = pasteOffset(box, c.cursor);
        EXPECT_DOUBLE_EQ(offset.x, c.offset.x) << c.what;
        EXPECT_DOUBLE_EQ(offset.y, c.offset.y) << c.what;
    }
    PanelData none;
    // With no valid block there is no box: ids that name nothing in an empty list and an empty id
    // list both have to give false.
    PlaneBox box{};
    EXPECT_FALSE(selectionBounds(none, {0, 1}, &box));
    EXPECT_FALSE(selectionBounds(none, {}, &box));
}

TEST(PanelSelection, ShiftedBoxMustStayStrictlyInsideTheCanvas)
{
    const RECT client{0, 0, 500, 400};
    struct Case {
        RECT box;
        int dx, dy;
        bool inside;
    };
    // The shifted edges may not touch the client edges. To the right, 100 + 399 = 499 fits in a
    // width of 500 and 100 + 400 = 500 does not; to the left, 10 - 9 = 1 fits and 10 - 10 = 0 does
    // not. The box that starts at -50 passes because the shifted position, 10 to 80, is what
    // counts.
    const Case cases[] = {
        {{10, 10, 100, 100}, 0, 0, true},      {{10, 10, 100, 100}, 399, 0, true},
        {{10, 10, 100, 100}, 400, 0, false},   {{10, 10, 100, 100}, -9, 0, true},
        {{10, 10, 100, 100}, -10, 0, false},   {{10, 10, 100, 100}, 0, 299, true},
        {{10, 10, 100, 100}, 0, 300, false},   {{10, 10, 100, 100}, 0, -10, false},
        {{-50, -50, 20, 20}, 60, 60, true},    {{0, 0, 600, 100}, -1, 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shiftedBoxInside(c.box, c.dx, c.dy, client), c.inside)
            << c.box.left << "," << c.box.top << " by " << c.dx << "," << c.dy;
}

TEST(PanelSelection, DeletionRemovesEachNamedBlockOnceHighestFirst)
{
    struct Case {
        int selected;
        std::vector<int> ids;
        std::vector<int> removed;
    };
    // The third argument of blocksToRemove is the block count, here 5, so valid ids run from 0 to
    // 4. In {4, {0, -1, 7, 0}} the ids -1 and 7 drop out and the repeated 0 counts once, leaving
    // {4, 0}. A selected id of -1 or 9 adds nothing. The descending order matters because removing
    // a block moves the later ones down by one: with 1 removed first, 3 would name the former
    // block 4.
    const Case cases[] = {
        {1, {3, 4}, {4, 3, 1}}, {3, {3, 4}, {4, 3}},   {-1, {0, 2}, {2, 0}},
        {2, {}, {2}},           {-1, {}, {}},          {4, {0, -1, 7, 0}, {4, 0}},
        {9, {1}, {1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(blocksToRemove(c.selected, c.ids, 5), c.removed) << c.selected;
}

// Mode 5 on a loaded folder, with the view set so that the plane origin
// sits at the canvas centre at 4 pixels per metre.
class PanelSettingModeTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        openFolder(4);
        addCentreHotspots();
        enableStatusButtons();
        clickStatusButton(kPanelSettingButton);
        // The tests drive handlers of this mode, so a button that failed to switch ends the setup
        // here.
        ASSERT_EQ(window->getMode(), 5);
        // The ratio is set before centring, since centreOrigin divides pixel distances by it.
        // Distances in the tests rest on it: 1 m is 4 pixels and one pixel is 0.25 m.
        window->viewRatio = 4;
        centreOrigin();
    }

    // Shifts the view by the pixel distance between the origin and the canvas centre, turned into
    // metres. The signs differ because pixel y grows downwards and plane y northwards. An origin
    // 100 pixels left of the centre needs centerX lowered by 100 / 4 = 25.
    void centreOrigin()
    {
        int px = 0, py = 0;
        window->gpsPosToPixel(0.0, 0.0, &px, &py);
        window->centerX -= (width() / 2 - px) / window->viewRatio;
        window->centerY += (height() / 2 - py) / window->viewRatio;
        // Converts again with the moved view, so that the checks cover the result and not the
        // arithmetic above.
        window->gpsPosToPixel(0.0, 0.0, &px, &py);
        ASSERT_EQ(px, width() / 2);
        ASSERT_EQ(py, height() / 2);
    }

    int width() { return window->mainCanvas->clientWidth(); }
    int height() { return window->mainCanvas->clientHeight(); }
    HWND canvas() { return window->mainCanvas->getHandle(); }
    PanelSettingData* settings() { return window->getPanelSettingData(); }

    // The result is in whole pixels, so a trip through pixelOf and planeOf can shift a point by a
    // fraction of a pixel. Tests that need exact plane distances take them from planeOf of the
    // pixel used.
    POINT pixelOf(double x, double y)
    {
        int px = 0, py = 0;
        window->gpsPosToPixel(x, y, &px, &py);
        return POINT{px, py};
    }

    Vector2D planeOf(int px, int py)
    {
        Vector2D p;
        window->pixelToGPSPos(px, py, &p.x, &p.y);
        return p;
    }

    // The position travels in the message as client coordinates, so the real pointer need not
    // move. SendMessageW returns after the canvas has handled the message; the pump then lets
    // queued messages run.
    void mouse(UINT message, int x, int y, WPARAM keys = 0)
    {
        SendMessageW(canvas(), message, keys, MAKELPARAM(x, y));
        pump(10);
    }

    // A full gesture: a move with no button to the start, the press, a step half way, the end
    // point and the release. The moves in between carry MK_LBUTTON as a real drag does, and the
    // release does not, because the button is up by then.
    void drag(POINT from, POINT to)
    {
        mouse(WM_MOUSEMOVE, from.x, from.y);
        mouse(WM_LBUTTONDOWN, from.x, from.y, MK_LBUTTON);
        mouse(WM_MOUSEMOVE, (from.x + to.x) / 2, (from.y + to.y) / 2, MK_LBUTTON);
        mouse(WM_MOUSEMOVE, to.x, to.y, MK_LBUTTON);
        mouse(WM_LBUTTONUP, to.x, to.y);
    }

    // Goes straight to the main window whichever control has the focus, and past the message loop,
    // so no WM_CHAR is generated from it.
    void key(WPARAM code)
    {
        SendMessageW(window->getHandle(), WM_KEYDOWN, code, 0);
        pump(10);
    }

    // Presses the mode's button, found by its caption, instead of setting the mode directly, so
    // the button's own handler runs. The argument indexes the four captions and has to be 0 to 3.
    void chooseMode(int m)
    {
        HWND group = child(panelGroup(), L"Button", 804);
        const int texts[4] = {805, 806, 807, 711};
        SendMessageW(child(group, L"Button", texts[m]), BM_CLICK, 0, 0);
        pump(30);
        ASSERT_EQ(settings()->getMode(), m);
    }

    // Selects block b as a click on it does.
    void select(int b)
    {
        // Corners 0 and 2 are opposite, so their mean is the centre of the block.
        Vector2D c = panelData->getPoint(b, 0), e = panelData->getPoint(b, 2);
        POINT p = pixelOf((c.x + e.x) / 2, (c.y + e.y) / 2);
        // The click handler is called directly and takes the position from these two members, so
        // they have to be set first.
        window->mouseX = p.x;
        window->mouseY = p.y;
        window->canvas_Main_PanelSettingOnClick();
        // A fatal check in a helper ends the helper and not the test that called it, so later
        // failures in the same test may follow from this one.
        ASSERT_EQ(panelData->getSelectedPanelId(), b);
    }

    HWND panelGroup() { return window->getControlPanel()->getPanelGroupBox()->getHandle(); }

    // Finds a direct child by its caption from the string resources, so the tests hold no caption
    // text. Controls inside a group box are reached by finding the group first.
    HWND child(HWND parent, const wchar_t* className, int textId)
    {
        wchar_t text[Resource::kStringSize];
        return FindWindowExW(parent, nullptr, className, Resource::getString(textId, text));
    }

    HWND blockGroup() { return child(panelGroup(), L"Button", 800); }
    HWND nameField() { return FindWindowExW(blockGroup(), nullptr, L"Edit", nullptr); }
    // The count value: the block group's last static text.
    HWND countValue()
    {
        // Each search starts behind the previous hit, so the loop visits the static texts in
        // window order and keeps the last. A text added behind the count value would be returned
        // in its place.
        HWND last = nullptr;
        for (HWND c = FindWindowExW(blockGroup(), nullptr, L"Static", nullptr); c;
             c = FindWindowExW(blockGroup(), c, L"Static", nullptr))
            last = c;
        return last;
    }

    // Counts the hotspots within the block's present corners. The counterpart,
    // getHotspotPanelCount, gives the count stored with the block, which can lag behind a move.
    int liveCount(int b) { return result->getHotspotCountInArea(panelData->getPanelPos(b), 4); }

    // A block of 16 x 16 m around the first hotspot and one of 2 x 2 m 30 m west of it.
    void blocksNearHotspots(int* over, int* beside)
    {
        // Fatal, because the position of hotspot 0 is read next.
        ASSERT_GT(result->getAllHotspotCount(), 0);
        const Vector2D h = result->getAllHotspotPos(0);
        *over = addBlock(*panelData, h.x - 8, h.y - 8, h.x + 8, h.y + 8, L"over");
        *beside = addBlock(*panelData, h.x - 31, h.y - 1, h.x - 29, h.y + 1, L"beside");
        // Brings the stored counts up to date for the new blocks; the two checks below then
        // confirm that one block holds hotspots and the other none.
        window->recountPanelHotspots();
        ASSERT_GT(panelData->getHotspotPanelCount(*over), 0);
        ASSERT_EQ(panelData->getHotspotPanelCount(*beside), 0);
    }
};

TEST_F(PanelSettingModeTest, PanelFindTakesTheEnclosedBlocksInIndexOrder)
{
    addBlock(*panelData, 10, 10, 20, 20);
    addBlock(*panelData, -20, -20, -10, -10);
    addBlock(*panelData, 30, 10, 40, 20);
    struct Case {
        Vector2D from, to;
        std::vector<int> ids;
    };
    // Block 0 lies north-east of the origin, block 1 south-west and block 2 east of block 0. The
    // drag from x 15 cuts block 0 at 10 to 20 and takes block 2 alone; the one ending at x -15 to
    // -5 cuts block 1 and takes nothing.
    const Case cases[] = {
        {{5, 25}, {25, 5}, {0}},           {{-25, 25}, {45, 5}, {0, 2}},
        {{-25, -25}, {45, 25}, {0, 1, 2}}, {{15, 25}, {45, 5}, {2}},
        {{-15, -5}, {-5, -25}, {}},        {{50, 50}, {60, 40}, {}},
    };
    for (const Case& c : cases) {
        const POINT a = pixelOf(c.from.x, c.from.y), b = pixelOf(c.to.x, c.to.y);
        // The drag rectangle is held in pixels, from start to end, without sorting the sides.
        settings()->setRectLeft(a.x);
        settings()->setRectTop(a.y);
        settings()->setRectRight(b.x);
        settings()->setRectBottom(b.y);
        // The selection is not cleared between cases, so this also checks that panelFind replaces
        // the earlier ids: {0, 1, 2} is followed by {2}.
        EXPECT_EQ(window->panelFind(), !c.ids.empty());
        EXPECT_EQ(settings()->getCopyIds(), c.ids);
    }
}

// The selection's box was once seeded with 0 as its largest and 100,000 as
// its smallest value: a selection south-west of the origin reached to the
// origin, so pastes near the canvas edge were refused and copies landed
// off the cursor by the selection's distance from the axes.
TEST_F(PanelSettingModeTest, PasteSouthWestOfTheOriginLandsAtTheCursor)
{
    addBlock(*panelData, -30, -30, -25, -20);
    addBlock(*panelData, -24, -28, -20, -22);
    settings()->setMode(Copy);
    settings()->addCopyId(0);
    settings()->addCopyId(1);
    // The box is 10 m = 40 px wide and high; the origin lies 80 px beyond it.
    const POINT fits{width() - 60, 60};
    // The box hangs to the right of and below the cursor, since its north-west corner goes there.
    // At width - 60 its east side comes to width - 20 and fits; at width - 30 it would come to
    // width + 10. The same holds for the height.
    window->mouseX = fits.x;
    window->mouseY = fits.y;
    EXPECT_TRUE(window->panelPosCheck());
    window->mouseX = width() - 30;
    EXPECT_FALSE(window->panelPosCheck());
    window->mouseX = fits.x;
    window->mouseY = height() - 30;
    EXPECT_FALSE(window->panelPosCheck());
    window->mouseY = fits.y;
    window->PanelSettingPanelCopy();
    ASSERT_EQ(panelData->getPanelNameCountMax(), 4);
    const Vector2D cursor = planeOf(fits.x, fits.y);
    // The box's north-west corner is (-30, -20), so the offset is the cursor minus that, which
    // adds 30 and 20.
    const Vector2D offset{cursor.x + 30, cursor.y + 20};
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 4; ++j) {
            // The copies follow the originals in selection order, so copy 2 + k belongs to block
            // k, and both move by one common offset.
            EXPECT_NEAR(panelData->getPoint(2 + k, j).x, panelData->getPoint(k, j).x + offset.x, 1e-9);
            EXPECT_NEAR(panelData->getPoint(2 + k, j).y, panelData->getPoint(k, j).y + offset.y, 1e-9);
        }
    EXPECT_EQ(settings()->getCopyIdSize(), 0);
    EXPECT_EQ(panelData->getSelectedPanelId(), -1);
    // A copy takes the text of resource 705 as its name and not the name of its original.
    EXPECT_STREQ(panelData->getPanelName(2), Resource::getString(705));
}

TEST_F(PanelSettingModeTest, CtrlPastesCopiesWithTheirSplitCountsAndCounts)
{
    int over = 0, beside = 0;
    blocksNearHotspots(&over, &beside);
    panelData->setInternalSplitCount(over, 3, 2);
    chooseMode(Copy);
    const Vector2D nw = panelData->getPoint(over, 1);
    settings()->addCopyId(over);
    // Outside the canvas nothing is pasted.
    mouse(WM_MOUSEMOVE, 0, 0);
    key(VK_CONTROL);
    EXPECT_EQ(panelData->getPanelNameCountMax(), 2);
    // The refused Ctrl kept the selection, so the next press can paste it without another
    // addCopyId. A cursor 20 m east of the block's north-west corner puts the copy 20 m east of
    // the block.
    const POINT at = pixelOf(nw.x + 20, nw.y);
    mouse(WM_MOUSEMOVE, at.x, at.y);
    key(VK_CONTROL);
    ASSERT_EQ(panelData->getPanelNameCountMax(), 3);
    EXPECT_EQ(panelData->getInternalSplitCount(2).cx, 3);
    EXPECT_EQ(panelData->getInternalSplitCount(2).cy, 2);
    // The copy covers other ground than its original, so its stored count has to match its own
    // place and not the count of the block it came from.
    EXPECT_EQ(panelData->getHotspotPanelCount(2), liveCount(2));
    EXPECT_EQ(settings()->getCopyIdSize(), 0);
    // The selection went with the paste: a second Ctrl adds nothing.
    key(VK_CONTROL);
    EXPECT_EQ(panelData->getPanelNameCountMax(), 3);
}

TEST_F(PanelSettingModeTest, MoveModeDragsTheSelectionByTheDragVector)
{
    int over = 0, beside = 0;
    blocksNearHotspots(&over, &beside);
    chooseMode(MouseMove);
    const Vector2D sw = panelData->getPoint(beside, 0), ne = panelData->getPoint(beside, 2);
    // A first drag selects the block, a second moves it onto the hotspots.
    drag(pixelOf(sw.x - 1, ne.y + 1), pixelOf(ne.x + 1, sw.y - 1));
    // Fatal, because the second drag moves a block only when the first one has selected it;
    // without a selection it would be a selecting drag too.
    ASSERT_EQ(settings()->getCopyIds(), std::vector<int>{beside});
    const POINT from = pixelOf(sw.x + 1, sw.y + 1);
    // 120 pixels are 30 m, the distance from the centre of this block to the hotspot.
    const POINT to{from.x + 120, from.y};
    drag(from, to);
    EXPECT_EQ(settings()->getCopyIdSize(), 0);
    // The expected step comes from the same whole pixels the drag used. Taking 30 m plus the
    // unrounded start would bring in rounding far above the 1e-9 tolerance.
    const Vector2D step{planeOf(to.x, to.y).x - planeOf(from.x, from.y).x, 0};
    EXPECT_NEAR(panelData->getPoint(beside, 0).x, sw.x + step.x, 1e-9);
    EXPECT_NEAR(panelData->getPoint(beside, 0).y, sw.y, 1e-9);
    EXPECT_GT(panelData->getHotspotPanelCount(beside), 0);
    EXPECT_EQ(panelData->getHotspotPanelCount(beside), liveCount(beside));
    // A move that would leave the canvas is refused.
    drag(pixelOf(sw.x + 29.5, ne.y + 0.5), pixelOf(sw.x + 32.5, sw.y - 0.5));
    // The block now lies about 30 m east of its old place, which is where the drag above looked
    // for it, half a metre wider on each side.
    ASSERT_EQ(settings()->getCopyIdSize(), 1);
    const Vector2D before = panelData->getPoint(beside, 0);
    // The grip is the centre of a block 2 m wide, so its sides reach 4 pixels past the pointer. A
    // pointer 2 pixels from the edge would put them 2 pixels outside the canvas.
    drag(pixelOf(before.x + 1, before.y + 1), POINT{width() - 2, height() - 2});
    EXPECT_DOUBLE_EQ(panelData->getPoint(beside, 0).x, before.x);
}

TEST_F(PanelSettingModeTest, ArrowKeysMoveTheSelectedBlockOneCanvasPixel)
{
    struct Case {
        WPARAM key;
        double dx, dy;
    };
    // One pixel is 1 / 4 = 0.25 m. Up raises y, because plane y grows northwards.
    const Case cases[] = {{VK_RIGHT, 0.25, 0}, {VK_LEFT, -0.25, 0}, {VK_UP, 0, 0.25}, {VK_DOWN, 0, -0.25}};
    addBlock(*panelData, 10, 10, 20, 20);
    for (const Case& c : cases) {
        select(0);
        // Read anew for each key, since the moves add up on the same block.
        const Vector2D before = panelData->getPoint(0, 2);
        key(c.key);
        EXPECT_NEAR(panelData->getPoint(0, 2).x - before.x, c.dx, 1e-12) << c.key;
        EXPECT_NEAR(panelData->getPoint(0, 2).y - before.y, c.dy, 1e-12) << c.key;
    }
    // Without a selection the keys move nothing.
    window->mouseX = 1;
    window->mouseY = 1;
    // A click near the canvas corner hits no block and so drops the selection.
    window->canvas_Main_PanelSettingOnClick();
    const Vector2D before = panelData->getPoint(0, 0);
    key(VK_RIGHT);
    EXPECT_DOUBLE_EQ(panelData->getPoint(0, 0).x, before.x);
}

// The list was once written with the stored counts, which an arrow-key
// move leaves stale.
TEST_F(PanelSettingModeTest, ArrowMovesShowTheLiveCountAndTheListIsRecountedBeforeWriting)
{
    int over = 0, beside = 0;
    blocksNearHotspots(&over, &beside);
    const int stored = panelData->getHotspotPanelCount(over);
    select(over);
    // Selecting the block shows its count; at this point the stored and the live count agree.
    EXPECT_EQ(windowText(countValue()), std::to_wstring(stored));
    // 16 m east at 4 px/m: 64 presses move the block off the hotspot (the
    // other one lies 31 m east of it).
    for (int k = 0; k < 64; ++k)
        key(VK_RIGHT);
    // The block began 8 m to each side of the hotspot, so 64 x 0.25 = 16 m later its west side is
    // 8 m east of it.
    EXPECT_EQ(liveCount(over), 0);
    EXPECT_EQ(windowText(countValue()), L"0");
    EXPECT_EQ(panelData->getHotspotPanelCount(over), stored) << "an arrow move keeps the stored count";
    const std::wstring list = folder->path() + L"\\list.csv";
    {
        // The driver has to be running before the click, because SendMessageW does not return
        // until the button's handler, with its file dialog, has finished.
        DialogDriver driver([&](DialogDriver& d) { d.chooseFile(window->getHandle(), list); });
        SendMessageW(child(panelGroup(), L"Button", 813), BM_CLICK, 0, 0);
        pump(100);
        EXPECT_TRUE(driver.ok());
    }
    std::ifstream in(list.c_str());
    std::stringstream text;
    text << in.rdbuf();
    // One line per block in index order, name and count. The stream is opened in text mode, which
    // turns a CR LF pair into a single line feed, so the comparison does not tell the two line
    // endings apart.
    EXPECT_EQ(text.str(), "over,0\nbeside,0\n");
    // Writing the list also renews the stored count, which still held the old value before the
    // click.
    EXPECT_EQ(panelData->getHotspotPanelCount(over), 0);
}

TEST_F(PanelSettingModeTest, AnExtensionOtherThanLowerCaseCsvOrXlsmGives723)
{
    addBlock(*panelData, 10, 10, 20, 20, L"A-1");
    // The same extension in lower case is accepted; the upper-case spelling is the point of this
    // test.
    const std::wstring list = folder->path() + L"\\list.XLSM";
    std::vector<std::wstring> boxes;
    {
        DialogDriver driver([&](DialogDriver& d) {
            d.chooseFile(window->getHandle(), list);
            d.answerBox(window->getHandle(), IDOK);
        });
        SendMessageW(child(panelGroup(), L"Button", 813), BM_CLICK, 0, 0);
        pump(100);
        // Waits for the driver's work to end before its result and the collected box texts are
        // read.
        driver.finish();
        EXPECT_TRUE(driver.ok());
        boxes = driver.boxTexts();
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], resourceText(723));
    // The refusal has to come before anything is created under the chosen name.
    EXPECT_EQ(GetFileAttributesW(list.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(PanelSettingModeTest, DeleteRemovesTheSelectedBlockAndTheCopySelectionEachOnce)
{
    struct Case {
        int mode;
        int selected;
        std::vector<int> copied;
        std::vector<std::wstring> left;
    };
    // In the second case block 3 is both selected and in the copy selection. It may go once only:
    // a second removal at the same index would take whichever block had moved into its place.
    const Case cases[] = {
        {Copy, 1, {3, 4}, {L"B0", L"B2"}},
        {MouseMove, 3, {3, 4}, {L"B0", L"B1", L"B2"}},
        {Copy, -1, {0, 2}, {L"B1", L"B3", L"B4"}},
        {TwoPoint, 2, {}, {L"B0", L"B1", L"B3", L"B4"}},
    };
    for (const Case& c : cases) {
        // Removing index 0 until the list is empty works because the remaining blocks move down
        // each time.
        while (panelData->getPanelNameCountMax() > 0)
            panelData->panelSettingDelete(0);
        // The blocks are 8 m wide at a spacing of 10 m, so a click on the centre of one cannot hit
        // its neighbour.
        for (int k = 0; k < 5; ++k)
            addBlock(*panelData, 10.0 * k, 0, 10.0 * k + 8, 8, (L"B" + std::to_wstring(k)).c_str());
        chooseMode(c.mode);
        // A selected id of -1 means that none is selected. Nothing clears the selection here; the
        // case relies on the Delete before it, whose checks below include that.
        if (c.selected >= 0)
            select(c.selected);
        for (int id : c.copied)
            settings()->addCopyId(id);
        key(VK_DELETE);
        EXPECT_EQ(blockNames(*panelData), c.left) << c.selected;
        EXPECT_EQ(panelData->getSelectedPanelId(), -1);
        EXPECT_EQ(settings()->getCopyIdSize(), 0);
    }
}

TEST_F(PanelSettingModeTest, DeleteButtonRemovesTheSelectedBlock)
{
    addBlock(*panelData, 0, 0, 8, 8, L"B0");
    addBlock(*panelData, 10, 0, 18, 8, L"B1");
    select(1);
    SendMessageW(child(panelGroup(), L"Button", 702), BM_CLICK, 0, 0);
    pump(50);
    EXPECT_EQ(blockNames(*panelData), std::vector<std::wstring>{L"B0"});
    // With no block selected there is no name to edit, so the field is disabled, and the focus
    // goes to the main window, where the keys are handled.
    EXPECT_FALSE(IsWindowEnabled(nameField()));
    EXPECT_EQ(GetFocus(), window->getHandle());
}

TEST_F(PanelSettingModeTest, TypedSpacesBecomeIdeographicKeepingTheCaretAndTheNameIsStored)
{
    addBlock(*panelData, 0, 0, 8, 8, L"B0");
    select(0);
    HWND field = nameField();
    ASSERT_TRUE(IsWindowEnabled(field));
    EXPECT_EQ(windowText(field), L"B0");
    SetFocus(field);
    // Selects the whole old name so that the first typed character replaces it.
    SendMessageW(field, EM_SETSEL, 0, -1);
    for (wchar_t c : std::wstring(L"東 1")) {
        SendMessageW(field, WM_CHAR, c, 0);
        pump(10);
    }
    EXPECT_EQ(windowText(field), L"東\u30001");
    DWORD start = 0, end = 0;
    SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // The caret sits behind the third character. Replacing the field's text as a whole would send
    // it back to the start unless it is set again.
    EXPECT_EQ(start, 3u);
    // A space typed in the middle: the caret stays behind it.
    SendMessageW(field, EM_SETSEL, 1, 1);
    SendMessageW(field, WM_CHAR, L' ', 0);
    pump(10);
    EXPECT_EQ(windowText(field), L"東\u3000\u30001");
    SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 2u);
    // A pasted tab would split the name in the block file.
    SetWindowTextW(field, L"北\t2");
    pump(10);
    EXPECT_EQ(windowText(field), L"北\u30002");
    // Taking the focus away from the field is what stores the name in the block.
    SetFocus(window->getHandle());
    pump(30);
    EXPECT_STREQ(panelData->getPanelName(0), L"北\u30002");
}

// A name typed beyond what the block file keeps was stored whole and came
// back cut at the next opening: the field takes kPanelNameLength wide
// characters, a surrogate pair across the limit not at all, and what it
// holds is saved and read back as it stands.
TEST_F(PanelSettingModeTest, TheNameFieldTakesWhatTheBlockFileKeeps)
{
    // One character outside the basic plane, which takes two UTF-16 units on Windows.
    const std::wstring pair = L"\U00020BB7";
    const struct {
        std::wstring typed;
        std::wstring kept;
    } cases[] = {
        {std::wstring(kPanelNameLength + 5, L'a'), std::wstring(kPanelNameLength, L'a')},
        {std::wstring(kPanelNameLength - 2, L'\x3042') + pair + L"x", std::wstring(kPanelNameLength - 2, L'\x3042') + pair},
        {std::wstring(kPanelNameLength - 1, L'\x3042') + pair, std::wstring(kPanelNameLength - 1, L'\x3042')},
        // Spaces become U+3000 as they are typed, three bytes of UTF-8 each.
        {std::wstring(kPanelNameLength + 1, L' '), std::wstring(kPanelNameLength, L'\x3000')},
    };
    const std::wstring path = cacheFile(L"Result_PanelInfo_Data.txt");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kept.size());
        // Leaves the block added next as the only one, which the count of 1 after reopening
        // depends on.
        panelData->panelSettingDelete(0);
        addBlock(*panelData, 0, 0, 8, 8, L"B0");
        select(0);
        HWND field = nameField();
        SetFocus(field);
        SendMessageW(field, EM_SETSEL, 0, -1);
        // The loop sends single UTF-16 units, so a surrogate pair arrives as two WM_CHAR messages
        // and the field has to judge them together.
        for (wchar_t unit : c.typed) {
            SendMessageW(field, WM_CHAR, unit, 0);
            pump(1);
        }
        pump(30);
        EXPECT_EQ(windowText(field), c.kept);
        SetFocus(window->getHandle());
        pump(30);
        EXPECT_EQ(std::wstring(panelData->getPanelName(0)), c.kept);
        ASSERT_TRUE(panelData->savePanelInfo(path.c_str()));
        // A fresh object, so that the name compared below can come from the file alone.
        PanelData reopened;
        ASSERT_TRUE(reopened.loadPanelInfo(path.c_str()));
        ASSERT_EQ(reopened.getPanelNameCountMax(), 1);
        EXPECT_EQ(std::wstring(reopened.getPanelName(0)), c.kept);
        EXPECT_EQ(reopened.getFileState().read(), CacheRead::Whole);
    }
}

TEST_F(PanelSettingModeTest, ANameTypedWithoutEnterIsStoredWhenTheCanvasIsClicked)
{
    addBlock(*panelData, 0, 0, 8, 8, L"B0");
    addBlock(*panelData, 20, 0, 28, 8, L"B1");
    select(0);
    HWND field = nameField();
    SetFocus(field);
    SetWindowTextW(field, L"南");
    pump(10);
    const POINT other = pixelOf(24, 4);
    mouse(WM_LBUTTONDOWN, other.x, other.y, MK_LBUTTON);
    mouse(WM_LBUTTONUP, other.x, other.y);
    window->mouseX = other.x;
    window->mouseY = other.y;
    window->canvas_Main_PanelSettingOnClick();
    pump(30);
    // The name has to reach block 0 before the selection changes; stored afterwards it would
    // overwrite the name of block 1.
    EXPECT_STREQ(panelData->getPanelName(0), L"南");
    EXPECT_STREQ(panelData->getPanelName(1), L"B1");
    EXPECT_EQ(panelData->getSelectedPanelId(), 1);
    EXPECT_EQ(windowText(field), L"B1");
    // An emptied name: the click is told 703 once and selects nothing else.
    SetFocus(field);
    SetWindowTextW(field, L"");
    pump(10);
    const POINT first = pixelOf(4, 4);
    std::vector<std::wstring> boxes;
    {
        BoxAnswerer answerer({IDOK});
        window->mouseX = first.x;
        window->mouseY = first.y;
        window->canvas_Main_PanelSettingOnClick();
        pump(300);
        boxes = answerer.texts();
    }
    // Comparing the whole list checks the number of boxes too: a click that also takes the focus
    // from the field must not raise the message twice.
    EXPECT_EQ(boxes, std::vector<std::wstring>{resourceText(703)});
    EXPECT_EQ(panelData->getSelectedPanelId(), 1);
    EXPECT_STREQ(panelData->getPanelName(1), L"B1");
    EXPECT_EQ(GetFocus(), field);
}

TEST_F(PanelSettingModeTest, AnEmptyNameShows703AndKeepsTheFocus)
{
    addBlock(*panelData, 0, 0, 8, 8, L"B0");
    select(0);
    HWND field = nameField();
    SetFocus(field);
    SetWindowTextW(field, L"");
    pump(10);
    std::vector<std::wstring> boxes;
    {
        // The answerer has to exist before the focus moves, because the message box opens during
        // that change and waits for an answer.
        BoxAnswerer answerer({IDOK});
        SetFocus(window->getHandle());
        pump(300);
        boxes = answerer.texts();
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], resourceText(703));
    EXPECT_EQ(GetFocus(), field);
    // The refused empty text must not reach the block.
    EXPECT_STREQ(panelData->getPanelName(0), L"B0");
}

TEST_F(PanelSettingModeTest, TwoPointDragAndFourClicksCreateBlocksThroughTheDialog)
{
    const POINT from = pixelOf(-40, 20), to = pixelOf(-10, 5);
    {
        // Numbers 1 to 3 make three blocks, each named by the prefix, a hyphen and its number. The
        // trailing space of the prefix becomes U+3000 here as well, so the third name is the
        // prefix character, U+3000 and -3.
        DialogDriver driver(blockDialog(L"東 ", L"1", L"3"));
        drag(from, to);
        driver.finish();
        EXPECT_TRUE(driver.ok());
    }
    ASSERT_EQ(panelData->getPanelNameCountMax(), 3);
    EXPECT_EQ(std::wstring(panelData->getPanelName(2)), L"東\u3000-3");
    EXPECT_EQ(settings()->getPointCount(), 0);
    chooseMode(FourPoint);
    // The clicks follow the corner order of the blocks: south-west, north-west, north-east,
    // south-east.
    const POINT corners[4] = {pixelOf(10, 10), pixelOf(10, 30), pixelOf(30, 30), pixelOf(30, 10)};
    {
        // Set up before the first click, though the dialog is not due until the fourth corner is
        // in place.
        DialogDriver driver(blockDialog(L"西", L"1", L"2"));
        for (const POINT& p : corners) {
            mouse(WM_MOUSEMOVE, p.x, p.y);
            mouse(WM_LBUTTONDOWN, p.x, p.y, MK_LBUTTON);
            mouse(WM_LBUTTONUP, p.x, p.y);
        }
        driver.finish();
        EXPECT_TRUE(driver.ok());
    }
    ASSERT_EQ(panelData->getPanelNameCountMax(), 5);
    EXPECT_STREQ(panelData->getPanelName(3), L"西-1");
    // The second of the two blocks reaches the east side at x = 30. The tolerance of half a metre,
    // 2 pixels, allows for corners given in whole pixels.
    EXPECT_NEAR(panelData->getPoint(4, 3).x, 30, 0.5);
    EXPECT_EQ(settings()->getPointCount(), 0);
    // Two corners, then the right button drops them.
    mouse(WM_LBUTTONDOWN, corners[0].x + 200, corners[0].y, MK_LBUTTON);
    // Two corners are short of the four a block needs, so no dialog comes up and the points stay
    // pending. The 200 pixels put them 50 m further east.
    mouse(WM_LBUTTONDOWN, corners[1].x + 200, corners[1].y, MK_LBUTTON);
    EXPECT_EQ(settings()->getPointCount(), 2);
    mouse(WM_RBUTTONDOWN, corners[1].x + 200, corners[1].y, MK_RBUTTON);
    EXPECT_EQ(settings()->getPointCount(), 0);
}

TEST_F(PanelSettingModeTest, DoubleClickDoesNothing)
{
    addBlock(*panelData, 0, 0, 8, 8, L"B0");
    const int selected = window->getSelectedId();
    EXPECT_TRUE(window->canvas_Main_PanelSettingOnDblClick());
    EXPECT_EQ(window->getSelectedId(), selected);
    EXPECT_EQ(panelData->getPanelNameCountMax(), 1);
}

TEST_F(PanelSettingModeTest, BlocksGoToACsvFileAndComeBackFromIt)
{
    addBlock(*panelData, 10, 10, 20, 20, L"東　1");
    panelData->setInternalSplitCount(0, 4, 2);
    addBlock(*panelData, -30, -30, -25, -20, L"西");
    const std::wstring file = folder->path() + L"\\blocks.csv";
    {
        DialogDriver driver([&](DialogDriver& d) { d.chooseFile(window->getHandle(), file); });
        EXPECT_TRUE(window->savePanelInfo());
        driver.finish();
        EXPECT_TRUE(driver.ok());
    }
    // Makes the list differ from the file, so that the two names below can come only from the
    // load.
    panelData->panelSettingDelete(1);
    settings()->addCopyId(0);
    {
        DialogDriver driver([&](DialogDriver& d) { d.chooseFile(window->getHandle(), file); });
        EXPECT_TRUE(window->loadPanelInfo());
        driver.finish();
        EXPECT_TRUE(driver.ok());
    }
    EXPECT_EQ(blockNames(*panelData), (std::vector<std::wstring>{L"東　1", L"西"}));
    const SIZE split = panelData->getInternalSplitCount(0);
    EXPECT_EQ(split.cx, 4);
    EXPECT_EQ(split.cy, 2);
    // The corner comes back in plane coordinates to within 1e-9, so the file keeps positions with
    // far more than pixel precision.
    EXPECT_NEAR(panelData->getPoint(1, 0).x, -30, 1e-9);
    EXPECT_EQ(settings()->getCopyIdSize(), 0) << "the copy selection named blocks of the replaced list";
}

TEST_F(PanelSettingModeTest, AFailedLoadOrSaveIsToldAndKeepsTheBlocks)
{
    addBlock(*panelData, 10, 10, 20, 20, L"A-1");
    // Held to check that a failed load leaves the very same object in place, not an equal one.
    const PanelData* before = panelData;
    // A file held open without sharing: it can be neither written nor read.
    const std::wstring file = folder->path() + L"\\held.csv";
    // A share mode of 0 makes every further attempt to open the file fail while this handle is
    // open. OPEN_ALWAYS creates the file if it is absent, so the save meets an existing one.
    HANDLE held = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    std::vector<std::wstring> boxes;
    // The save comes first and then the load, and the expected texts 816 and 817 follow that
    // order.
    for (bool load : {false, true}) {
        DialogDriver driver([&](DialogDriver& d) {
            if (load) {
                d.chooseFile(window->getHandle(), file);
            } else {
                // The save dialog asks before overwriting the existing file.
                HWND files = d.waitForOwned(window->getHandle());
                d.setText(files, 0x47C, file);
                d.press(files, IDOK);
                d.answerBox(files, IDYES);
                d.waitGone(files);
            }
            d.answerBox(window->getHandle(), IDOK);
        });
        EXPECT_FALSE(load ? window->loadPanelInfo() : window->savePanelInfo());
        driver.finish();
        EXPECT_TRUE(driver.ok());
        const std::vector<std::wstring> texts = driver.boxTexts();
        // The last box is the one that tells of the failure; a save has the overwrite question
        // before it. An empty string stands in when no box appeared, so the comparison fails
        // instead of reading past the end.
        boxes.push_back(texts.empty() ? L"" : texts.back());
    }
    CloseHandle(held);
    EXPECT_EQ(boxes, (std::vector<std::wstring>{resourceText(816), resourceText(817)}));
    EXPECT_EQ(panelData, before);
    EXPECT_EQ(blockNames(*panelData), std::vector<std::wstring>{L"A-1"});
}
