// Hotspot correction and linking on a folder loaded into the data model:
// hit-test order, edits by double click, links by two clicks with their
// refusals, removal by the drawn line, display steps and the report list.
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "ControlPanel.h"
#include "Controls.h"
#include "CrossLayout.h"
#include "DataFolder.h"
#include "DataTypes.h"
#include "Globals.h"
#include "HotspotAdjustment.h"
#include "HotspotDetail.h"
#include "HotspotLinker.h"
#include "MainWindow.h"
#include "ModePanels.h"
#include "Plant.h"
#include "ProgramFixture.h"
#include "Resource.h"
#include "ResultData.h"

namespace {

// Picture 2 in the middle of a plus: 0 north, 3 east, 4 south, 1 west.
const double kPlus[5][2] = {{0, 20}, {-20, 0}, {0, 0}, {20, 0}, {0, -20}};

}  // namespace

// Fixture with five pictures laid out as a plus and the window in mode 4 with picture 2 in the
// centre. Tests turn picture pixels into canvas points with at or shown, send them through click
// or doubleClick to the window's handlers, and then read the outcome from result and
// hotspotLinker. Since the conversion uses the current layout, points stay right if the canvas has
// another size.
class CorrectionTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // Frames wide enough that the automatic linking of a new link
        // (within 40 pixels) leaves hotspots far apart alone.
        ConvertedFolderSpec spec = surveySpec(5);
        spec.frameWidth = 320;
        spec.frameHeight = 240;
        openFolder(spec);
        // Base direction 0 together with picture directions of 0 keeps the plus upright, so that
        // north in kPlus is the upper neighbour.
        result->setBaseDirection(0);
        for (int i = 0; i < 5; ++i) {
            // The values are x, y, direction and height. Equal directions and heights make the
            // carrying of a point from one picture to another a plain shift, which later tests
            // rely on.
            InternalPositionInfo p{kPlus[i][0], kPlus[i][1], 0, 30};
            result->setPosition(i, &p);
        }
        ControlPanel* panel = window->getControlPanel();
        // Mode 4 is reached as a user reaches it, through status button 404, so the steps must be
        // enabled and the centre picture selected before the click.
        panel->enableDetectionButton();
        panel->enableAreaButton();
        panel->enableNoButton();
        window->setSelectedId(2);
        panel->enableButton();
        clickStatusButton(404);
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a window in
        // the wrong mode.
        ASSERT_EQ(window->getMode(), 4);
        // One step from 0, where everything is hidden and clicks have no effect, to 1, the link
        // display.
        window->changeHotspotShowMode(1);
        w = result->getInfraredWidth();
        h = result->getInfraredHeight();
    }

    // The canvas point where pixel (x, y) of `picture` is shown.
    POINT at(int picture, int x, int y)
    {
        CrossLayout layout = currentCrossLayout();
        // The centre picture has a slot of its own; another picture must be one of the neighbours,
        // and a negative slot means it is not on the canvas.
        int slot = picture == layout.slots[kCrossCentre].picture ? kCrossCentre
                                                                  : crossNeighbourSlotOf(layout, picture);
        // An EXPECT because gtest's ASSERT macros need a function that returns void.
        EXPECT_GE(slot, 0) << picture;
        return crossScreenPoint(layout, slot, x, y);
    }
    // Looks the position up at the moment of the call. After a removal, pass the hotspot's new
    // index, as later ones in the same picture move down.
    POINT shown(int picture, int index)
    {
        POINT p;
        result->getHotspot(picture, index, &p);
        return at(picture, p.x, p.y);
    }
    void click(POINT p)
    {
        // The handlers take the position from these fields, so they are written before the call.
        window->mouseX = p.x;
        window->mouseY = p.y;
        window->canvas_MainOnClicked();
    }
    // As the canvas reports one: a click, then the double click.
    void doubleClick(POINT p)
    {
        // The first click leaves a pending link behind, which the double click handler has to
        // clear; calling that handler alone would miss this.
        click(p);
        window->canvas_MainOnDblClicked();
    }
    int added(int picture, int x, int y, int type)
    {
        result->addHotspot(picture, x, y, type);
        // New hotspots go to the end of the picture's list, so the last index is the new one. It
        // holds until an earlier hotspot of that picture is removed.
        return result->getHotspotCount(picture) - 1;
    }
    HotspotNumber hit(POINT p)
    {
        // Picture and index come packed into one 64-bit number, and -1 means no hit. That is
        // turned into {-1, -1} before unpacking, so callers can compare the picture.
        int64_t found = window->getHotspotOnAdjustmentMode(p.x, p.y);
        return found == -1 ? HotspotNumber{-1, -1} : HotspotNumber{packedPicture(found), packedIndex(found)};
    }
    // Two clicks that must end in one box with text `textId`.
    void expectRefused(POINT first, POINT second, int textId)
    {
        // Must exist before the clicks, because the message box is modal and would wait for an
        // answer. pump then lets the remaining messages run before the texts are read.
        BoxAnswerer boxes({IDOK});
        click(first);
        click(second);
        pump(50);
        std::vector<std::wstring> texts = boxes.texts();
        // Exactly one box: a refusal that reported itself twice would fail too. The failure ends
        // this helper, not the test that called it.
        ASSERT_EQ(texts.size(), 1u);
        wchar_t text[Resource::kStringSize];
        EXPECT_EQ(texts[0], Resource::getString(textId, text));
        EXPECT_EQ(window->pendingClick, 0);
    }
    std::wstring navigatorText()
    {
        HWND box = window->getControlPanel()->getPanelGroupBox()->getHandle();
        // Takes the first Static child of the group box, which carries the display step's text.
        return windowText(FindWindowExW(box, nullptr, L"Static", nullptr));
    }

    int w = 0, h = 0;
};

TEST_F(CorrectionTest, TheNeighboursSitAroundTheCentre)
{
    CrossLayout layout = currentCrossLayout();
    // Slots run above, right, below, left and then centre, so the expected pictures are 0, 3, 4, 1
    // and 2.
    const int pictures[5] = {0, 3, 4, 1, 2};
    for (int slot = 0; slot < 5; ++slot)
        EXPECT_EQ(layout.slots[slot].picture, pictures[slot]) << slot;
    EXPECT_EQ(window->getClickedPictureId(layout.slots[1].centre.x, layout.slots[1].centre.y), 3);
    EXPECT_EQ(window->getClickedPictureId(layout.slots[4].centre.x, layout.slots[4].centre.y), 2);
    // The canvas corner belongs to no picture, since a plus leaves the corners empty. A later test
    // uses the same point for a click that hits nothing.
    EXPECT_EQ(window->getClickedPictureId(2, 2), -1);
}

struct FlightCross {
    PlantLines lines;
    int neighbours[4];  // above, right, below, left of the middle picture
};

// Built on ProgramTest and not on CorrectionTest, because the positions must come from the
// generated flight instead of being overwritten by the plus.
class CrossOfAFlight : public ProgramTest, public testing::WithParamInterface<FlightCross> {};

// The middle picture of three lines of three shots (picture 4, flown as the
// second of its line) has a neighbour on every side, whichever way the
// lines run.
TEST_P(CrossOfAFlight, TheMiddlePictureShowsFivePictures)
{
    PlantSpec spec;
    spec.lineDirection = GetParam().lines;
    spec.frameWidth = 64;
    spec.frameHeight = 48;
    // The folder is written and loaded here rather than by openFolder, since this test needs a
    // plant with a given line direction.
    folder = std::make_unique<TempDir>(L"app");
    ASSERT_TRUE(writePlantFolder(folder->path(), makePlant(spec)));
    loadFolder();
    ControlPanel* panel = window->getControlPanel();
    panel->enableDetectionButton();
    panel->enableAreaButton();
    panel->enableNoButton();
    window->setSelectedId(4);
    panel->enableButton();
    clickStatusButton(404);
    ASSERT_EQ(window->getMode(), 4);
    CrossLayout layout = currentCrossLayout();
    // Pictures 3 and 5 lie on the same line as 4, while 1 and 7 are the middle shots of the lines
    // beside it. The line direction decides which pair stands above and below: 3 and 5 for
    // north-south, 7 and 1 for east-west.
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_EQ(layout.slots[slot].picture, GetParam().neighbours[slot]) << slot;
    EXPECT_EQ(layout.slots[kCrossCentre].picture, 4);
}

// North-south lines are flown north, south, north; east-west lines east,
// west, east.
INSTANTIATE_TEST_SUITE_P(Lines, CrossOfAFlight,
                         testing::Values(FlightCross{PlantLines::NorthSouth, {3, 7, 5, 1}},
                                         FlightCross{PlantLines::EastWest, {7, 5, 1, 3}}),
                         [](const testing::TestParamInfo<FlightCross>& info) {
                             // The returned text becomes part of the test name, where gtest
                             // accepts letters, digits and underscores, and it must differ for
                             // each parameter.
                             return info.param.lines == PlantLines::NorthSouth ? "NorthSouth" : "EastWest";
                         });

TEST_F(CorrectionTest, HitTestsFindNeighboursFirstAndHiddenHotspotsToo)
{
    // The centre's right rim and the east neighbour's left rim meet.
    int inCentre = added(2, w - 1, h / 2, Enabled);
    int inEast = added(3, 0, h / 2, Disabled);
    POINT a = shown(2, inCentre), b = shown(3, inEast);
    // Halfway between the two rim hotspots, close enough to hit either, so the order of the search
    // decides. The neighbour comes first, although its hotspot is of a type that is not displayed.
    POINT between{(a.x + b.x) / 2, a.y};
    ASSERT_FALSE(window->isHotspotTypeShown(Disabled)) << "link display hides deletion candidates";
    HotspotNumber found = hit(between);
    EXPECT_EQ(found.picture, 3);
    EXPECT_EQ(found.index, inEast);
    EXPECT_TRUE(window->checkHotspot(between.x, between.y));
    // Within 10 pixels only, by Euclidean distance.
    int middle = added(2, w / 2, h / 2, Enabled);
    POINT c = shown(2, middle);
    // 8 * 8 + 7 * 7 = 113 lies beyond the squared limit of 100, and 7 * 7 + 7 * 7 = 98 within it.
    // A test of each axis against 10 would accept both points.
    EXPECT_EQ(hit(POINT{c.x - 8, c.y - 7}).picture, -1);
    EXPECT_FALSE(window->checkHotspot(c.x - 8, c.y - 7));
    EXPECT_EQ(hit(POINT{c.x - 7, c.y - 7}).index, middle);
    EXPECT_TRUE(window->checkHotspot(c.x - 7, c.y - 7));
}

TEST_F(CorrectionTest, ADoubleClickAddsAHotspotThatIsFoundThereAgainAndRemovesItAgain)
{
    POINT p = at(3, 7, 9);
    doubleClick(p);
    ASSERT_EQ(result->getHotspotCount(3), 1);
    EXPECT_EQ(result->getHotspotType(3, 0), Enabled);
    HotspotNumber found = hit(p);
    EXPECT_EQ(found.picture, 3);
    EXPECT_EQ(found.index, 0);
    EXPECT_EQ(window->pendingClick, 0);
    EXPECT_TRUE(window->hotspotChanged);
    // The same double click on an enabled hotspot takes it away, so adding and removing are one
    // gesture. The first one must therefore have put the hotspot exactly where it is found again.
    doubleClick(p);
    EXPECT_EQ(result->getHotspotCount(3), 0);
}

TEST_F(CorrectionTest, ModifierKeysOfTheDoubleClick)
{
    // The key state the handlers read, as if the key were held.
    auto holding = [](int key, const std::function<void()>& action) {
        BYTE keys[256];
        GetKeyboardState(keys);
        // The high bit marks the key as held in this thread's table. It is cleared again after the
        // action, so the next modifier is tested alone.
        keys[key] |= 0x80;
        SetKeyboardState(keys);
        action();
        keys[key] &= 0x7F;
        SetKeyboardState(keys);
    };
    // Alt: a feature point instead of a hotspot.
    POINT p = at(3, 40, 50);
    // The point is computed before the key is set, and the handlers run inside the call, while the
    // key still counts as held.
    holding(VK_MENU, [&] { doubleClick(p); });
    ASSERT_EQ(result->getHotspotCount(3), 1);
    EXPECT_EQ(result->getHotspotType(3, 0), Keypoint);
    // Shift: the picture under the cursor becomes the selected one, nothing added.
    holding(VK_SHIFT, [&] { doubleClick(at(1, 60, 60)); });
    EXPECT_EQ(window->getSelectedId(), 1);
    EXPECT_EQ(result->getHotspotCount(1), 0);
}

TEST_F(CorrectionTest, ADoubleClickOnAHiddenDeletionCandidateRestoresIt)
{
    int j = added(2, 10, 10, Disabled);
    doubleClick(shown(2, j));
    // The count stays at 1: the hidden hotspot is found and its type changed, where a search of
    // the visible ones would have added a second on top of it.
    ASSERT_EQ(result->getHotspotCount(2), 1);
    EXPECT_EQ(result->getHotspotType(2, j), Enabled);
}

TEST_F(CorrectionTest, WithEverythingHiddenClicksAndDoubleClicksDoNothing)
{
    // From step 1, set by SetUp, back to 0.
    window->changeHotspotShowMode(-1);
    ASSERT_EQ(window->getHotspotShowMode(), 0);
    doubleClick(at(2, 5, 5));
    click(at(3, 5, 5));
    EXPECT_EQ(result->getHotspotCount(2), 0);
    EXPECT_EQ(result->getHotspotCount(3), 0);
    EXPECT_EQ(window->pendingClick, 0);
}

TEST_F(CorrectionTest, DisplayStepsSetTheTextAndConfirmLinkedCandidates)
{
    int a = added(2, 5, 5, Candidate);
    int b = added(3, 5, 5, Candidate);
    int lone = added(4, 5, 5, Candidate);
    ASSERT_GE(hotspotLinker->add(2, a, 3, b), 0);
    const int texts[3] = {607, 608, 609};
    for (int step : {1, 1, 1, -1, -1}) {
        // Adding 3 before the remainder keeps it from going negative: from step 0, a step of -1
        // gives (0 - 1 + 3) % 3 = 2. Starting at 1, the loop visits 2, 0, 1, 0 and 2, so it wraps
        // in both directions.
        int next = (window->getHotspotShowMode() + step + 3) % 3;
        window->changeHotspotShowMode(step);
        EXPECT_EQ(window->getHotspotShowMode(), next);
        wchar_t text[Resource::kStringSize];
        EXPECT_EQ(navigatorText(), Resource::getString(texts[next], text));
    }
    // Both ends of the link have been confirmed by now, while the candidate without a link keeps
    // its type.
    EXPECT_EQ(result->getHotspotType(2, a), Enabled);
    EXPECT_EQ(result->getHotspotType(3, b), Enabled);
    EXPECT_EQ(result->getHotspotType(4, lone), Candidate);
}

TEST_F(CorrectionTest, TwoClicksOnEmptySpotsLinkTwoKeypoints)
{
    click(at(2, 5, 5));
    // The first click just remembers its place; hotspots are added when the second one completes
    // the link.
    EXPECT_EQ(window->pendingClick, 1);
    click(at(3, 20, 6));
    EXPECT_EQ(window->pendingClick, 0);
    ASSERT_EQ(result->getHotspotCount(2), 1);
    ASSERT_EQ(result->getHotspotCount(3), 1);
    EXPECT_EQ(result->getHotspotType(2, 0), Keypoint);
    EXPECT_EQ(result->getHotspotType(3, 0), Keypoint);
    // Checked first because -1 means "no link": two unlinked hotspots would also have equal ids.
    EXPECT_NE(result->getHotspotId(2, 0), -1);
    EXPECT_EQ(result->getHotspotId(2, 0), result->getHotspotId(3, 0));
}

// What a link from the centre's spot to the east neighbour's spot makes of
// them: -1 is an empty spot.
TEST_F(CorrectionTest, LinkDecisions)
{
    struct Case {
        int centre, east;
        bool linked;
        int centreAfter, eastAfter;
    };
    // An empty end takes the type that suits the other one: a keypoint for a keypoint or for
    // another empty end, otherwise an enabled hotspot. A candidate or deletion candidate becomes
    // enabled in these cases, except that a deletion candidate linked to a keypoint becomes a
    // keypoint.
    const Case cases[] = {
        {Candidate, -1, true, Enabled, Enabled},
        {Disabled, -1, true, Enabled, Enabled},
        {Enabled, -1, true, Enabled, Enabled},
        {Keypoint, -1, true, Keypoint, Keypoint},
        {-1, Candidate, true, Enabled, Enabled},
        {-1, Keypoint, true, Keypoint, Keypoint},
        {-1, -1, true, Keypoint, Keypoint},
        {Disabled, Keypoint, true, Keypoint, Keypoint},  // restored as what the other end is
        {Keypoint, Enabled, false, Keypoint, Enabled},  // types that cannot be linked
    };
    for (const Case& c : cases) {
        // Hotspots and links are both cleared, so that each row starts at index 0 and no old group
        // takes part in the decision.
        result->clearHotspot();
        hotspotLinker->clear();
        if (c.centre >= 0)
            added(2, 12, 12, c.centre);
        if (c.east >= 0)
            added(3, 12, 12, c.east);
        BoxAnswerer boxes({IDOK});
        // The clicks go to the same pixels whether a hotspot was placed there or not, so filled
        // and empty ends take the same path.
        click(at(2, 12, 12));
        click(at(3, 12, 12));
        pump(50);
        std::vector<std::wstring> texts = boxes.texts();
        wchar_t text[Resource::kStringSize];
        // One hotspot on each side in every row: an existing one is used again, and an empty spot
        // gets exactly one new one.
        ASSERT_EQ(result->getHotspotCount(2), 1) << c.centre << " " << c.east;
        ASSERT_EQ(result->getHotspotCount(3), 1) << c.centre << " " << c.east;
        EXPECT_EQ(result->getHotspotId(2, 0) != -1, c.linked) << c.centre << " " << c.east;
        EXPECT_EQ(result->getHotspotType(2, 0), c.centreAfter) << c.centre << " " << c.east;
        EXPECT_EQ(result->getHotspotType(3, 0), c.eastAfter) << c.centre << " " << c.east;
        if (c.linked) {
            EXPECT_TRUE(texts.empty());
        } else {
            ASSERT_EQ(texts.size(), 1u);
            // A refusal over types shows text 700 and leaves both hotspots with the types they
            // had.
            EXPECT_EQ(texts[0], Resource::getString(700, text));
        }
    }
}

TEST_F(CorrectionTest, AClickOnTheSamePictureCancelsSilently)
{
    // With no answers prepared, the test expects that no box opens at all.
    BoxAnswerer boxes({});
    click(at(2, 5, 5));
    click(at(2, 20, 15));
    pump(50);
    EXPECT_TRUE(boxes.texts().empty());
    EXPECT_EQ(window->pendingClick, 0);
    EXPECT_EQ(result->getHotspotCount(2), 0);
}

TEST_F(CorrectionTest, TwoNeighboursCannotBeLinked)
{
    // A link needs the centre picture at one end. Pictures 3 and 0 are both neighbours, so text
    // 701 appears and neither empty spot receives a hotspot.
    expectRefused(at(3, 5, 5), at(0, 5, 5), 701);
    EXPECT_EQ(result->getHotspotCount(3) + result->getHotspotCount(0), 0);
}

TEST_F(CorrectionTest, AGroupWithAMemberInThatPictureRefuses)
{
    int a = added(2, 50, 50, Enabled);
    int b = added(3, 50, 50, Enabled);
    ASSERT_GE(hotspotLinker->add(2, a, 3, b), 0);
    // The second click is far from hotspot b, so it would add a new member in picture 3. The group
    // of a already has one there, and the link is refused before anything is added.
    expectRefused(shown(2, a), at(3, 250, 180), 700);
    EXPECT_EQ(result->getHotspotCount(3), 1) << "nothing added";
}

TEST_F(CorrectionTest, AHotspotAddedForARefusedLinkStays)
{
    // The first click's point has left every picture: its end cannot be added.
    window->pendingClick = 1;
    // (2, 2) lies in no picture, as if the layout had changed between the two clicks. The second
    // click's end is added as a keypoint, then the first end fails, and the keypoint remains
    // without a link.
    window->dragX = 2;
    window->dragY = 2;
    BoxAnswerer boxes({IDOK});
    click(at(2, 9, 9));
    pump(50);
    ASSERT_EQ(boxes.texts().size(), 1u);
    ASSERT_EQ(result->getHotspotCount(2), 1);
    EXPECT_EQ(result->getHotspotType(2, 0), Keypoint);
    EXPECT_EQ(result->getHotspotId(2, 0), -1);
}

TEST_F(CorrectionTest, ALinkTurnsCandidatesTheOtherPictureShouldShowIntoDeletionCandidates)
{
    // The new link joins (160, 120) in picture 2 with (20, 120) in picture 3, so a point moves by
    // -140 in x on the way to picture 3 and by +140 on the way back. A candidate whose carried
    // point falls inside the 320 by 240 frame, with no partner there, becomes a deletion
    // candidate.
    int a = added(2, 160, 120, Enabled);
    int inside = added(2, 180, 120, Candidate);   // falls at (40, 120) in picture 3
    int outside = added(2, 20, 120, Candidate);   // at (-120, 120): beyond its left edge
    int east = added(3, 20, 120, Enabled);
    int eastInside = added(3, 100, 200, Candidate);   // at (240, 200) in picture 2
    int eastOutside = added(3, 300, 200, Candidate);  // at (440, 200)
    int linked = added(4, 50, 50, Candidate);
    int linkedEast = added(3, 310, 10, Candidate);
    // Linked before the clicks, so that this candidate is confirmed by the review. Carried over it
    // would land at x = 450, outside picture 2.
    ASSERT_GE(hotspotLinker->add(4, linked, 3, linkedEast), 0);
    click(shown(2, a));
    click(shown(3, east));
    ASSERT_NE(result->getHotspotId(2, a), -1);
    EXPECT_EQ(result->getHotspotType(2, inside), Disabled);
    EXPECT_EQ(result->getHotspotType(2, outside), Candidate);
    EXPECT_EQ(result->getHotspotType(3, eastInside), Disabled);
    EXPECT_EQ(result->getHotspotType(3, eastOutside), Candidate);
    EXPECT_EQ(result->getHotspotType(3, linkedEast), Enabled) << "a linked candidate is confirmed";
    EXPECT_EQ(result->getHotspotType(4, linked), Candidate) << "another picture is not reviewed";
}

TEST_F(CorrectionTest, CarryingACandidateThroughALink)
{
    struct Case {
        double heightX, heightY, directionX, directionY;
        POINT hx, hy, c;
        POINT expected;
    };
    const double half = 3.14159265358979323846 / 2;
    // The offset of the candidate from hx is scaled by sigma, the ratio heightX / heightY, turned
    // by the difference of the directions and added to hy. For heights 20 and 40 the offset of 40
    // becomes 20, so x is 160 + 20 = 180. With a quarter turn in the other frame, (40, 0) becomes
    // (0, -40), which gives (160, 80).
    const Case cases[] = {
        {30, 30, 0, 0, {160, 120}, {160, 120}, {170, 130}, {170, 130}},
        {30, 30, 0, 0, {40, 120}, {280, 120}, {100, 120}, {340, 120}},     // beyond the right edge
        {20, 40, 0, 0, {160, 120}, {160, 120}, {200, 120}, {180, 120}},    // sigma 1/2
        {0, 40, 0, 0, {160, 120}, {160, 120}, {200, 120}, {200, 120}},     // no height: sigma 1
        {30, 30, 0, half, {160, 120}, {160, 120}, {200, 120}, {160, 80}},  // the other frame turned
        {30, 30, half, half, {160, 120}, {160, 120}, {200, 120}, {200, 120}},
        {30, 30, 0, 0, {160, 120}, {10, 120}, {140, 130}, {-10, 130}},     // beyond the left edge
    };
    for (const Case& c : cases) {
        // Clears the hotspots of the previous row; the positions are overwritten just below.
        result->clearHotspot();
        InternalPositionInfo x{0, 0, c.directionX, c.heightX}, y{20, 0, c.directionY, c.heightY};
        result->setPosition(2, &x);
        result->setPosition(3, &y);
        int hx = added(2, c.hx.x, c.hx.y, Enabled);
        int candidate = added(2, c.c.x, c.c.y, Candidate);
        int hy = added(3, c.hy.x, c.hy.y, Enabled);
        POINT p = carriedCandidatePoint(*result, HotspotNumber{2, hx}, HotspotNumber{3, hy}, candidate);
        // One pixel of tolerance, since the carried point is rounded to whole pixels.
        EXPECT_NEAR(p.x, c.expected.x, 1) << c.heightX << " " << c.directionY << " " << c.c.x;
        EXPECT_NEAR(p.y, c.expected.y, 1) << c.heightX << " " << c.directionY << " " << c.c.x;
        // The far edges are outside: valid pixels run from 0 to w - 1 and h - 1. The function must
        // agree with the point it is based on, also for the rows that land at x = 340 and x = -10.
        bool inside = p.x >= 0 && p.x < w && p.y >= 0 && p.y < h;
        EXPECT_EQ(carriedCandidateInside(*result, HotspotNumber{2, hx}, HotspotNumber{3, hy}, candidate), inside);
    }
}

TEST_F(CorrectionTest, ADoubleClickBesideALinkLineRemovesTheLinkFurtherAddsAHotspot)
{
    int a = added(2, 160, 120, Enabled);
    int b = added(3, 160, 120, Enabled);
    ASSERT_GE(hotspotLinker->add(2, a, 3, b), 0);
    POINT p = shown(2, a), q = shown(3, b);
    // Both hotspots are at height 120 of pictures side by side, so the line is level and an offset
    // in y is the distance from it.
    ASSERT_EQ(p.y, q.y);
    POINT middle{(p.x + q.x) / 2, p.y};
    doubleClick(POINT{middle.x, middle.y + 5});
    EXPECT_NE(result->getHotspotId(2, a), -1) << "5 pixels off the line";
    // The two counts are added because the middle of the line may fall in either picture.
    EXPECT_EQ(result->getHotspotCount(2) + result->getHotspotCount(3), 3) << "a hotspot added there";
    // 3 pixels from the line is near enough to remove the link. The shift of 20 along the line
    // keeps the click more than 10 pixels from the hotspot just added, which would otherwise be
    // hit first.
    doubleClick(POINT{middle.x + 20, middle.y - 3});
    EXPECT_EQ(result->getHotspotId(2, a), -1);
    EXPECT_EQ(result->getHotspotId(3, b), -1);
    EXPECT_EQ(hotspotLinker->linkCount(), 0);
}

TEST_F(CorrectionTest, RemovingADrawnLineDissolvesAGroupOfThree)
{
    int a = added(2, 160, 120, Enabled);
    int b = added(3, 160, 120, Enabled);
    int c = added(0, 160, 120, Enabled);
    int group = hotspotLinker->add(2, a, 3, b);
    ASSERT_GE(group, 0);
    // Adding to an existing group returns that group's number, so the three hotspots share one id.
    ASSERT_EQ(hotspotLinker->add(group, 0, c), group);
    POINT p = shown(2, a), q = shown(3, b);
    // The point is near the line between a and b, yet the member in picture 0 loses its id as
    // well: a group is removed as a whole and not split.
    EXPECT_EQ(window->deleteLinkLineSegment((p.x + q.x) / 2, p.y + 3, 10), 1);
    for (HotspotNumber n : {HotspotNumber{2, a}, HotspotNumber{3, b}, HotspotNumber{0, c}})
        EXPECT_EQ(result->getHotspotId(n.picture, n.index), -1) << n.picture;
    EXPECT_EQ(hotspotLinker->linkCount(), 0);
}

TEST_F(CorrectionTest, RemovalsKeepTheReportListNamingItsHotspot)
{
    int first = added(3, 30, 30, Enabled);
    int listed = added(3, 250, 180, Enabled);
    (void)first;
    window->hotspotIdList.push_back(HotspotIdList{0, 1.0, 3, listed, 3});
    POINT listedAt;
    result->getHotspot(3, listed, &listedAt);
    // Removing index 0 moves the listed hotspot from index 1 to 0. The list entry has to follow,
    // or it would name a hotspot that no longer exists; comparing the positions proves that it
    // still means the same one.
    doubleClick(shown(3, first));
    ASSERT_EQ(result->getHotspotCount(3), 1);
    ASSERT_EQ(window->getHotspotIdListSize(), 1);
    const HotspotIdList& entry = window->hotspotIdList[0];
    EXPECT_EQ(entry.picnum, 3);
    ASSERT_EQ(entry.hotnum, 0);
    POINT now;
    result->getHotspot(3, entry.hotnum, &now);
    EXPECT_EQ(now.x, listedAt.x);
    EXPECT_EQ(now.y, listedAt.y);
    // The listed hotspot itself leaves the list with its removal.
    doubleClick(shown(3, 0));
    EXPECT_EQ(window->getHotspotIdListSize(), 0);
}

TEST_F(CorrectionTest, AfterARemovalAndLeavingTheReportDetailsNameTheListedHotspot)
{
    const int first = added(3, 30, 30, Enabled);
    const int listed = added(3, 250, 180, Enabled);
    // A hotspot in another picture, so that the numbering over all pictures differs from the index
    // within picture 3.
    added(1, 100, 100, Enabled);
    window->getHotspotOverallPosition();
    // Searches the numbering over all pictures for the hotspot with this picture and index; -1 if
    // it is not there. Its answers change whenever that numbering is built again.
    auto uniqueOf = [&](int picture, int index) {
        for (int k = 0; k < result->getAllHotspotCount(); ++k) {
            HotspotNumber n = result->getAllHotspotNo(k);
            if (n.picture == picture && n.index == index)
                return k;
        }
        return -1;
    };
    const int k = uniqueOf(3, listed);
    ASSERT_GE(k, 0);
    // A copy taken before the removal; afterwards the number k may belong to another hotspot or to
    // none.
    const HotspotDetail expected = result->getHotspotDetail(k);
    window->hotspotIdList.push_back(HotspotIdList{k, 1.0, 3, listed, 3});
    doubleClick(shown(3, first));
    ASSERT_EQ(result->getHotspotCount(3), 1);
    {
        BoxAnswerer answerer({IDNO});  // 722: not every picture is linked; leave anyway
        clickStatusButton(503);
        pump(100);
    }
    ASSERT_EQ(window->getMode(), 0);
    ASSERT_EQ(window->getHotspotIdListSize(), 1);
    // Leaving the mode numbers the hotspots again, and the entry must hold the new number. The
    // listed hotspot now has index 0 in picture 3, so uniqueOf is asked for that one.
    EXPECT_EQ(window->hotspotIdList[0].hotspotId, uniqueOf(3, 0));
    const std::wstring details = folder->path() + L"\\details.txt";
    ASSERT_TRUE(result->saveHotspotDetail(details.c_str()));
    std::ifstream in(details.c_str());
    std::string line;
    std::getline(in, line);
    char prefix[128];
    // %lf prints six decimals, and the file's first line is compared in that form.
    snprintf(prefix, sizeof prefix, "longitude:%lf,latitude:%lf,", expected.longitude, expected.latitude);
    // rfind with position 0 looks at the start of the line alone, so this checks that the line
    // begins with the prefix.
    EXPECT_EQ(line.rfind(prefix, 0), 0u) << line << "\nexpected " << prefix;
}

TEST_F(CorrectionTest, JobsClearThePendingLink)
{
    click(at(2, 5, 5));
    ASSERT_EQ(window->pendingClick, 1);
    // Collecting the hotspots of all pictures drops the remembered first click, which would
    // otherwise pair with a later, unrelated one. As the link was not completed, picture 2 has no
    // hotspot.
    window->getHotspotOverallPosition();
    EXPECT_EQ(window->pendingClick, 0);
    EXPECT_EQ(result->getHotspotCount(2), 0);
}
