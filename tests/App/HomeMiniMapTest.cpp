// The HOME panel, the HOME click and keys, the minimap and the hover detail
// on the real main window with generated folders.
#include <windows.h>

#include <cmath>
#include <string>
#include <vector>

#include "ControlPanel.h"
#include "MainCanvas.h"
#include "ControlPanelDefault.h"
#include "DataFolder.h"
#include "Globals.h"
#include "HotspotDetail.h"
#include "MainWindow.h"
#include "MiniMap.h"
#include "ProgramFixture.h"
#include "Resource.h"
#include "ResultData.h"

namespace {

const double kPi = 3.14159265358979323846;

// Returns a copy in a wstring, so the result stays valid after the local buffer is gone.
std::wstring text(int id)
{
    wchar_t buffer[Resource::kStringSize];
    return Resource::getString(id, buffer);
}

// Holds Shift (or not) in this thread's key state while it lives.
class ShiftKey {
public:
    // Saves the thread's key table of 256 bytes, then writes a copy that differs in the VK_SHIFT
    // entry. The high bit, 0x80, means "held", and this is what GetKeyState reads.
    // GetAsyncKeyState does not look at this table, so code that used it would not notice the
    // pretended key.
    explicit ShiftKey(bool held)
    {
        GetKeyboardState(saved);
        BYTE state[256];
        memcpy(state, saved, sizeof state);
        state[VK_SHIFT] = held ? 0x80 : 0;
        SetKeyboardState(state);
    }
    // Puts the whole saved table back. Objects must therefore end in reverse order of their
    // creation, which block scope gives; a longer-lived outer one would otherwise be overwritten.
    ~ShiftKey() { SetKeyboardState(saved); }

private:
    BYTE saved[256];
};

// Fixture for tests that call the window's handlers directly. A test places the pictures, writes a
// cursor position into the window's mouse fields, calls the handler and reads the selection or the
// drawn pixels. No real mouse messages are involved.
class Home : public ProgramTest {
public:
    ControlPanelDefault* home() { return window->getControlPanel()->getPanelDefault(); }
    // Reads the stored record first and changes x and y in it, so that the picture keeps its
    // direction and its other values.
    void place(int i, double x, double y)
    {
        InternalPositionInfo p{};
        result->getPosition(i, &p);
        p.x = x;
        p.y = y;
        result->setPosition(i, &p);
    }
    InternalPositionInfo position(int i)
    {
        InternalPositionInfo p{};
        result->getPosition(i, &p);
        return p;
    }
    // The client point of picture i's minimap dot.
    POINT dot(int i)
    {
        // gpsPosToMiniMapPixel gives a point inside the square plotting area, which sits in the
        // middle of the canvas. Half of the leftover width and height is added: in a client area
        // 20 pixels wider than the square, x moves by 10. The point depends on the positions of
        // the other pictures too, so take it after the last call of place.
        Canvas* map = window->getMiniMapCanvas();
        int px, py;
        gpsPosToMiniMapPixel(i, kMiniMapSide, kMiniMapSide, &px, &py);
        return {px + (map->clientWidth() - kMiniMapSide) / 2, py + (map->clientHeight() - kMiniMapSide) / 2};
    }
};

TEST(MiniMapGeometry, BoxScaledEvenlyIntoThePlottingArea)
{
    // One scale serves both axes: the area's 280 pixels divided by the longer side of the box. For
    // the box 200 by 100 it is 1.4, so (100, 50) gives x = 140 and y = 280 - 70 = 210. Plane y
    // grows upwards and pixel y downwards, hence the subtraction.
    const struct {
        PlaneBox box;
        double x, y;
        int px, py;
    } cases[] = {
        // Twice as wide as high: the width fills the area, the dots stay in the lower half.
        {{0, 0, 200, 100}, 0, 0, 0, 280},
        {{0, 0, 200, 100}, 200, 100, 280, 140},
        {{0, 0, 200, 100}, 100, 50, 140, 210},
        // Twice as high as wide: the height fills it, the dots stay in the left half.
        {{0, 0, 100, 200}, 100, 200, 140, 0},
        {{10, 20, 110, 120}, 60, 70, 140, 140},
        // Without width or height: the other side sets the scale.
        {{0, 0, 100, 0}, 50, 0, 140, 280},
        {{0, 0, 0, 100}, 0, 100, 0, 0},
        // A single point: the area's corner.
        {{5, 5, 5, 5}, 5, 5, 0, 280},
    };
    for (const auto& c : cases) {
        // No case expects -1, so an output that was not written shows up as a failure.
        int px = -1, py = -1;
        planeToMiniMap(c.box, c.x, c.y, 280, 280, &px, &py);
        EXPECT_EQ(px, c.px) << c.x << "," << c.y;
        EXPECT_EQ(py, c.py) << c.x << "," << c.y;
        double x, y;
        // The way back is checked for finite numbers here because the boxes without width or
        // height have no unique inverse; a division by their zero side would give infinity or NaN.
        miniMapToPlane(c.box, px, py, 280, &x, &y);
        EXPECT_TRUE(std::isfinite(x) && std::isfinite(y));
    }
    double x, y;
    // The same box as above, now backwards: 140 / 1.4 = 100 and (280 - 210) / 1.4 = 50.
    miniMapToPlane({0, 0, 200, 100}, 140, 210, 280, &x, &y);
    EXPECT_DOUBLE_EQ(x, 100);
    EXPECT_DOUBLE_EQ(y, 50);
}

TEST(MiniMapGeometry, RadiiOfRingsHoverAndClicks)
{
    // The ring radius is twice the zoom with the fraction cut off, and at least 2: 3.7 gives 7.4
    // and so 7, while 0.5 would give 1 and is raised to 2.
    EXPECT_EQ(hotspotRingRadius(0.5), 2);
    EXPECT_EQ(hotspotRingRadius(1.0), 2);
    EXPECT_EQ(hotspotRingRadius(3.7), 7);
    // Squared radii, to be compared with squared distances without a root. 16 and 64 belong to
    // radii of 4 and 8 pixels; below zoom 1 the radius shrinks no further.
    EXPECT_EQ(hoverRadiusSquared(0.8), 16);
    EXPECT_EQ(hoverRadiusSquared(3.0), 64);
    EXPECT_EQ(hoverRadiusSquared(1.0), 16);
    // The argument is a squared distance and the limit is strict: 20 and 24 are hits, 25, exactly
    // 5 pixels away, is not.
    EXPECT_TRUE(miniMapHit(4 * 4 + 2 * 2));
    EXPECT_TRUE(miniMapHit(24));
    EXPECT_FALSE(miniMapHit(5 * 5));
}

TEST(HoverDetail, TextLinesInOrder)
{
    HotspotDetail d{nullptr, 139.12345678, 35.123456789, 41.256, nullptr, nullptr, 50, 30.004, 0};
    // Index -1 stands for a hotspot that is not in the list; the text then has no line with a
    // number.
    std::wstring unlisted = hotspotDetailText(d, -1);
    // Coordinates are shown with eight significant digits, so 35.123456789 keeps six decimals and
    // 139.12345678 five. The missing panel name is replaced by text 133, and 30.004 loses its
    // zeros after rounding to hundredths.
    EXPECT_EQ(unlisted, text(801) + text(133) + L"\n" + text(125) + L"35.123457" + text(135) + L"\n" +
                            text(126) + L"139.12346" + text(135) + L"\n" + text(132) + L"41.26" +
                            text(903) + L"\n" + text(160) + L"30" + text(903));
    d.panelName = L"A　1";
    d.aveTemp = NAN;
    std::wstring listed = hotspotDetailText(d, 1);
    // The list index counts from 0 and the shown number from 1, so index 1 reads "2".
    EXPECT_EQ(listed.substr(0, listed.find(L'\n')), text(134) + L"2");
    EXPECT_NE(listed.find(text(801) + L"A　1\n"), std::wstring::npos);
    // The last line is the average temperature; for NaN, text 161 stands in place of number and
    // unit.
    EXPECT_EQ(listed.substr(listed.rfind(L'\n') + 1), text(160) + text(161));
    EXPECT_EQ(hundredthsText(41.256), L"41.26");
    EXPECT_EQ(hundredthsText(40.0), L"40");
    EXPECT_EQ(hundredthsText(-3.005), L"-3");
}

TEST_F(Home, PanelControlsInPlace)
{
    const struct {
        Window* control;
        int x, y, w, h;
    } cases[] = {
        {home()->folderButton, 10, 150, 320, 36}, {home()->summaryGroup, 10, 200, 320, 210},
        {home()->pictureTypeGroup, 10, 430, 320, 60}, {home()->resetButton, 10, 570, 320, 36},
        {home()->displayGroup, 10, 500, 320, 60}, {home()->colourRadio, 170, 30, 140, 24},
        {home()->thresholdLabel, 10, 90, 120, 24}, {home()->contourRadio, 230, 30, 80, 24},
    };
    for (const auto& c : cases) {
        RECT r;
        c.control->getWindowRect(&r);
        // getWindowRect gives screen coordinates. The RECT is passed as two points to bring both
        // corners into the client area of the control's own parent, which is what the table's x
        // and y refer to.
        MapWindowPoints(HWND_DESKTOP, GetParent(c.control->getHandle()), reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(r.left, c.x);
        EXPECT_EQ(r.top, c.y);
        EXPECT_EQ(r.right - r.left, c.w);
        EXPECT_EQ(r.bottom - r.top, c.h);
    }
    EXPECT_EQ(windowText(home()->folderButton->getHandle()), text(103));
    // Two radios are set at once because they answer separate questions: the kind of picture, and
    // the colouring of the infrared one.
    EXPECT_EQ(home()->infraredRadio->getCheck(), 1);
    EXPECT_EQ(home()->greyRadio->getCheck(), 1);
    EXPECT_EQ(window->getControlPanel()->getInfraredType(), 0);
    window->getControlPanel()->setInfraredType(1);
    EXPECT_EQ(window->getControlPanel()->getInfraredType(), 1);
    EXPECT_EQ(home()->greyRadio->getCheck(), 0);
}

TEST_F(Home, ArrowKeysWrapAround)
{
    // Five pictures, so the valid indices are 0 to 4 and -1 means no selection. From -1, right
    // enters at the first picture and left at the last. Up acts as next and down as previous;
    // another key, here 'A', leaves the selection alone but is still answered with 0.
    openFolder(5);
    const struct {
        int from;
        WPARAM key;
        int to;
    } cases[] = {
        {-1, VK_RIGHT, 0}, {-1, VK_LEFT, 4}, {0, VK_LEFT, 4}, {4, VK_RIGHT, 0},
        {2, VK_UP, 3},     {2, VK_DOWN, 1},  {2, 'A', 2},
    };
    for (const auto& c : cases) {
        window->setSelectedId(c.from);
        EXPECT_EQ(home()->onKey(WM_KEYDOWN, c.key), 0);
        EXPECT_EQ(window->getSelectedId(), c.to) << c.from << " " << c.key;
    }
}

TEST_F(Home, PictureTypeRadiosFollowTheFolder)
{
    openFolder(3);
    // The radios and labels take their state from the loaded folder in this call, so it has to
    // come before the checks.
    window->getControlPanel()->updateMode();
    // A converted folder without TIFF frames counts as having visible
    // pictures, and has no panel pictures.
    EXPECT_TRUE(IsWindowEnabled(home()->visibleRadio->getHandle()));
    EXPECT_FALSE(IsWindowEnabled(home()->contourRadio->getHandle()));
    EXPECT_EQ(windowText(home()->tempMaxLabel->getHandle()), text(149));
    EXPECT_EQ(windowText(home()->tempAveLabel->getHandle()), text(150));
    // The old radio is cleared before the new one is set, so that a single one is set when
    // getPictureType reads them.
    home()->infraredRadio->setCheck(false);
    home()->visibleRadio->setCheck(true);
    EXPECT_EQ(window->getControlPanel()->getPictureType(), 0);
    home()->visibleRadio->setCheck(false);
    home()->contourRadio->setCheck(true);
    EXPECT_EQ(window->getControlPanel()->getPictureType(), 1);
    // This folder has no panel pictures, so the choice of contourRadio does not survive the update
    // and the panel goes back to infraredRadio.
    window->getControlPanel()->updateMode();
    EXPECT_EQ(home()->infraredRadio->getCheck(), 1);
    EXPECT_EQ(home()->contourRadio->getCheck(), 0);
}

TEST_F(Home, ShiftClickPicksTheTopmostPicture)
{
    openFolder(4);
    InternalPositionInfo p0 = position(0);
    for (int i = 1; i < 4; ++i)
        place(i, p0.x + 200 * i, p0.y);
    place(2, p0.x, p0.y);  // 0 and 2 overlap
    // The view is reset after the pictures have moved, so that gpsPosToPixel below works with the
    // view the click will meet.
    window->resetView();
    int px, py;
    window->gpsPosToPixel(0, &px, &py);
    window->mouseX = px;
    window->mouseY = py;
    {
        ShiftKey shift(true);
        window->selectedId = -1;
        EXPECT_TRUE(window->canvas_Main_DefaultOnClick());
        EXPECT_EQ(window->selectedId, 2);  // the higher index
        window->selectedId = 0;
        EXPECT_TRUE(window->canvas_Main_DefaultOnClick());
        EXPECT_EQ(window->selectedId, 0);  // the selected one is drawn on top
    }
    // Clears Shift explicitly, so that a key really held while the tests run cannot change the
    // outcome.
    ShiftKey noShift(false);
    EXPECT_TRUE(window->canvas_Main_DefaultOnClick());
    EXPECT_EQ(window->selectedId, -1);  // a plain click clears the selection
}

TEST_F(Home, MiniMapClickSelectsWithinItsRadius)
{
    openFolder(4);
    for (int i = 0; i < 4; ++i)
        place(i, 100.0 * i, 50.0 * (i % 2));
    // Taken once the four pictures are in place, since moving one can change the scale. The dots
    // are far enough apart that the offsets below can concern dot 2 alone.
    POINT d = dot(2);
    const struct {
        int dx, dy;
        int selected;
    } cases[] = {{4, 2, 2}, {5, 0, -1}, {0, 0, 2}, {-3, -3, 2}, {0, 5, -1}};
    for (const auto& c : cases) {
        // Each case starts without a selection, so a miss must leave -1 and cannot pass on the
        // result of the case before.
        window->selectedId = -1;
        window->miniMouseX = d.x + c.dx;
        window->miniMouseY = d.y + c.dy;
        window->canvas_MiniMapOnClicked();
        EXPECT_EQ(window->selectedId, c.selected) << c.dx << "," << c.dy;
    }
}

TEST_F(Home, MiniMapDoubleClickSelectsTheNearestLowerIndexOnATie)
{
    openFolder(4);
    place(0, 0, 0);
    place(1, 50, 50);
    place(2, 50, 50);
    place(3, 100, 0);
    // Pictures 1 and 2 share one place, so their distances to the click are equal and the lower
    // index wins.
    POINT d = dot(2);
    window->miniMouseX = d.x + 1;
    window->miniMouseY = d.y + 1;
    window->canvas_MiniMapOnDblClicked();
    EXPECT_EQ(window->selectedId, 1);
    // Far from every dot: still the nearest.
    window->miniMouseX = 0;
    // The lower left of the map, nearest to picture 0 at the plane's origin. Unlike a single
    // click, a double click has no limit on the distance.
    window->miniMouseY = 400;
    window->canvas_MiniMapOnDblClicked();
    EXPECT_EQ(window->selectedId, 0);
}

TEST_F(Home, MiniMapDoubleClickStoresAndLoadsTheSidePanel)
{
    openFolder(3);
    place(0, 0, 0);
    place(1, 100, 0);
    place(2, 0, 100);
    InternalPositionInfo p1 = position(1);
    // Directions are stored in radians, while the side panel's turn is in degrees.
    p1.direction = 10 * kPi / 180;
    result->setPosition(1, &p1);
    window->selectedId = 0;
    window->setMode(2);
    window->getControlPanel()->setMode(2);
    // Set again after both mode changes, so that the turn entered next belongs to picture 0
    // whatever they did to the selection.
    window->selectedId = 0;
    window->getControlPanel()->setTurn(30);
    POINT d = dot(1);
    window->miniMouseX = d.x;
    window->miniMouseY = d.y;
    window->canvas_MiniMapOnDblClicked();
    EXPECT_EQ(window->selectedId, 1);
    // The double click must store the panel's turn under the old selection before it loads the new
    // picture. In the wrong order picture 0 would keep its old direction, or picture 1 would
    // receive the 30 degrees.
    EXPECT_NEAR(result->getDirection(0), 30 * kPi / 180, 1e-9);
    EXPECT_NEAR(window->getControlPanel()->getTurn(), 10, 1e-9);
}

// The minimap draws again only the dots that changed; after every change
// it shows what a drawing of the whole minimap does, overlapping dots
// included.
TEST_F(Home, TheMiniMapDrawnInPartShowsWhatAWholeDrawingDoes)
{
    openFolder(10);
    // Pictures 0 and 9 are the corners of the plane box. They stay put, so moving picture 5
    // between them does not change the scale and the other dots keep their places.
    place(0, 0, 0);
    place(9, 100, 100);
    for (int i = 1; i < 9; ++i)
        place(i, 40 + 1.5 * i, 50 + 0.5 * (i % 3));
    window->canvas_MiniMapUpdate();
    const struct {
        const char* change;
        // A plain function pointer takes lambdas without captures, which is why the fixture is
        // passed in and the window is fetched through getInstance.
        void (*apply)(Home* test);
    } cases[] = {
        {"a hotspot added", [](Home*) { result->addHotspot(4, 3, 3, Enabled); }},
        {"the selection", [](Home*) { MainWindow::getInstance()->selectedId = 6; }},
        {"a picture moved", [](Home* test) { test->place(5, 41, 52); }},
        {"a pick's best picture",
         [](Home*) { MainWindow::getInstance()->hotspotIdList.push_back(HotspotIdList{0, 1.0, 4, 0, 3}); }},
        {"the hotspot removed", [](Home*) { result->delHotspot(4, 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        const std::vector<unsigned char> before = backBufferPixels(window->getMiniMapCanvas());
        c.apply(this);
        window->canvas_MiniMapUpdate();
        const std::vector<unsigned char> inPart = backBufferPixels(window->getMiniMapCanvas());
        // Shows that the change is visible at all; without this, an update that drew nothing could
        // pass the comparison below.
        EXPECT_NE(inPart, before);
        // An empty record of what was drawn makes the next update draw the whole minimap, which
        // gives the reference picture.
        window->miniMapDrawn = MiniMapDrawing();
        window->canvas_MiniMapUpdate();
        EXPECT_EQ(inPart, backBufferPixels(window->getMiniMapCanvas()));
    }
}

TEST_F(Home, HoverDetailAppearsOverAHotspotAndGoes)
{
    openFolder(3);
    addUniqueHotspot(1, result->getInfraredWidth() / 2, result->getInfraredHeight() / 2);
    ASSERT_EQ(result->getAllHotspotCount(), 1);
    Vector2D p = result->getAllHotspotPos(0);
    int px, py;
    window->gpsPosToPixel(p.x, p.y, &px, &py);
    window->mouseX = px + 1;
    window->mouseY = py;
    EXPECT_EQ(window->getHotspotId(0, 0), 0);
    // The tooltip follows the mouse fields when this is called, not when they are written, so each
    // move of the cursor needs its own call.
    window->showHotspotDetail();
    EXPECT_NE(window->getMainCanvas()->getToolTip(), nullptr);
    window->mouseX = px + 100;
    EXPECT_EQ(window->getHotspotId(0, 0), -1);
    window->showHotspotDetail();
    EXPECT_EQ(window->getMainCanvas()->getToolTip(), nullptr);
}

TEST_F(Home, WheelZoomShowsTheDetailOfTheHotspotNowUnderTheCursor)
{
    openFolder(3);
    // Far from the view centre, so that a notch moves it on the canvas.
    addUniqueHotspot(0, result->getInfraredWidth() / 8, result->getInfraredHeight() / 8);
    ASSERT_EQ(result->getAllHotspotCount(), 1);
    Canvas* canvas = window->getMainCanvas();
    // The cursor where the hotspot will be after one notch about the view
    // centre; the wheel turns with the cursor off the canvas.
    Vector2D p = result->getAllHotspotPos(0);
    // A trial zoom finds where the hotspot will be; its canvas point is kept as the cursor
    // position, and resetView undoes the zoom. At the old zoom nothing may lie under that point,
    // which the first check on the tooltip makes sure of.
    window->zoomIn(1, canvas->clientWidth() / 2, canvas->clientHeight() / 2);
    window->gpsPosToPixel(p.x, p.y, &window->mouseX, &window->mouseY);
    window->resetView();
    window->showHotspotDetail();
    ASSERT_EQ(canvas->getToolTip(), nullptr) << "the hotspot must move with the zoom";
    RECT r;
    canvas->getWindowRect(&r);
    // zoom is given a screen point, here 10 pixels outside the canvas corner, while zoomIn above
    // got client coordinates.
    window->zoom(1, r.left - 10, r.top - 10);
    EXPECT_NE(canvas->getToolTip(), nullptr) << "the hotspot now under the cursor gets its detail";
    window->zoom(-1, r.left - 10, r.top - 10);
    EXPECT_EQ(canvas->getToolTip(), nullptr) << "the old detail goes";
}

}  // namespace
