// The single-picture window: its size, the hotspot edits by double click,
// following the main window's selection, closing, and which window the
// program keeps refreshing when several are open.
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "Canvas.h"
#include "MainCanvas.h"
#include "DataFolder.h"
#include "Globals.h"
#include "Graphics.h"
#include "HotspotLinker.h"
#include "MainWindow.h"
#include "PictureWindow.h"
#include "ProgressBar.h"
#include "ProgramFixture.h"
#include "ResultData.h"
#include "UniqueHotspots.h"
#include "WindowTestSupport.h"

namespace {

// The sides differ, so a size check fails if width and height are swapped.
const int kWidth = 320;
const int kHeight = 256;

// Gives null when the handle has no Window object or that object is of another class. The callers
// use the result unchecked, so the dialog must still be open.
PictureWindow* objectOf(HWND dialog)
{
    return dynamic_cast<PictureWindow*>(Window::fromHandle(dialog));
}

// Where infrared pixel (x, y) of a kWidth x kHeight frame turned by `angle`
// lands in a client area of width x height.
POINT shownAt(int x, int y, double angle, int width, int height)
{
    // The turn is about the frame's centre, which lands in the middle of the client area. With
    // angle 0 and a client area of 320 x 256, (100, 80) lies (-60, -48) from the centre and comes
    // out as (100, 80) again.
    const double c = std::cos(angle), s = std::sin(angle);
    const double dx = x - kWidth / 2, dy = y - kHeight / 2;
    // The offset is cut toward zero before the centre is added, so a point moves less than one
    // pixel, and towards the centre, on either side of it.
    return POINT{width / 2 + static_cast<LONG>(std::trunc(c * dx - s * dy)),
                 height / 2 + static_cast<LONG>(std::trunc(s * dx + c * dy))};
}

// Loads three pictures of known content with direction 0. Until a test turns a picture, a point in
// its window has the same coordinates as the infrared pixel, so tests can click at hotspot
// coordinates directly.
class PictureWindowTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        ConvertedFolderSpec spec = surveySpec(3);
        spec.frameWidth = kWidth;
        spec.frameHeight = kHeight;
        openFolder(spec);
        // Both the base direction and the directions of the single pictures are zeroed, so that a
        // test's own setDirection is the whole turn.
        result->setBaseDirection(0);
        for (int p = 0; p < result->getDataCount(); ++p) {
            result->setDirection(p, 0);
            // OpenCV orders the channels blue, green, red: the blue of the background is 60, 100
            // and 140 for pictures 0, 1 and 2, which tells them apart.
            cv::Mat picture(kHeight, kWidth, CV_8UC3, cv::Scalar(60 + 40 * p, 60, 60));
            cv::circle(picture, cv::Point(100, 80), 20, cv::Scalar(255, 255, 255), cv::FILLED);
            wchar_t* path = nullptr;
            // This form of getFilePath hands over an array that the caller has to free, hence the
            // delete[] below.
            ASSERT_GE(result->getFilePath(p, 1, &path), 0);
            ASSERT_TRUE(Graphics::saveCVImage(path, picture));
            delete[] path;
        }
    }

    // Flag 1 opens the infrared picture, which can be edited, and flag 0 the visible one. The
    // check is an EXPECT because a fatal ASSERT cannot be used in a function that returns a value.
    HWND open(int picture, int flag = 1)
    {
        HWND dialog = PictureWindow::create(window, flag, picture);
        EXPECT_NE(dialog, nullptr);
        pump(30);
        return dialog;
    }

    static SIZE clientSize(HWND dialog)
    {
        // A client rectangle starts at (0, 0), so its right and bottom are the width and height.
        RECT r;
        GetClientRect(dialog, &r);
        return SIZE{r.right, r.bottom};
    }

    // A double click on the picture box at (x, y) as the box reports it.
    static void doubleClick(HWND dialog, int x, int y)
    {
        HWND box = objectOf(dialog)->getPictureBox()->getHandle();
        // STN_DBLCLK carries no coordinates. The button messages have to reach the box first, so
        // that it knows the point when the dialog handles the notification.
        SendMessageW(box, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessageW(box, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(0, STN_DBLCLK), reinterpret_cast<LPARAM>(box));
    }

    // Changes the key table of the calling thread, where the high bit means down. Messages sent
    // from this thread then see Alt held; it stays so until the test sets it back.
    static void setAlt(bool down)
    {
        BYTE keys[256];
        GetKeyboardState(keys);
        keys[VK_MENU] = down ? 0x80 : 0;
        SetKeyboardState(keys);
    }

    // Reads the back buffer and not the screen, so other windows lying on top do not matter.
    static COLORREF boxPixel(HWND dialog, int x, int y)
    {
        return GetPixel(objectOf(dialog)->getPictureBox()->getBackBuffer(), x, y);
    }

    // Whether a pixel between 7 and 11 pixels right of (x, y) is of the colour.
    static bool ringRightOf(HWND dialog, int x, int y, COLORREF colour)
    {
        // The band of five pixels leaves room for the ring's exact radius and line width.
        for (int dx = 7; dx <= 11; ++dx)
            if (boxPixel(dialog, x + dx, y) == colour)
                return true;
        return false;
    }
};

}  // namespace

TEST_F(PictureWindowTest, OpensAtTheFrameSizeWithThePathAsTitle)
{
    HWND dialog = open(1);
    ASSERT_TRUE(IsWindow(dialog));
    // Popuphandle is the window that Windowupdate2 refreshes; opening a window makes it that one.
    EXPECT_EQ(Popuphandle, dialog);
    SIZE size = clientSize(dialog);
    EXPECT_EQ(size.cx, kWidth);
    EXPECT_EQ(size.cy, kHeight);
    EXPECT_EQ(windowText(dialog), std::wstring(result->getFilePath(1, 1)));
    EXPECT_TRUE(objectOf(dialog)->isEditable());
    EXPECT_EQ(objectOf(dialog)->getPicture(), 1);
    // The picture at its own size: the white disc drawn at (100, 80).
    EXPECT_EQ(boxPixel(dialog, 100, 80), RGB(255, 255, 255));
}

TEST_F(PictureWindowTest, ATurnedPictureFillsItsBoundingBox)
{
    const double angle = 0.5;
    result->setDirection(2, angle);
    HWND dialog = open(2);
    SIZE size = clientSize(dialog);
    // With angle 0.5 the width is 256 * 0.479 + 320 * 0.878 = 403.6, rounded to 404, and the
    // height is 224.7 + 153.4 = 378.1, rounded to 378.
    EXPECT_EQ(size.cx, static_cast<int>(std::fabs(kHeight * std::sin(angle)) + std::fabs(kWidth * std::cos(angle)) + 0.5));
    EXPECT_EQ(size.cy, static_cast<int>(std::fabs(kHeight * std::cos(angle)) + std::fabs(kWidth * std::sin(angle)) + 0.5));
    // In that area of 404 x 378 the disc's centre lands at (202 - 29, 189 - 70) = (173, 119).
    POINT disc = shownAt(100, 80, angle, size.cx, size.cy);
    EXPECT_EQ(boxPixel(dialog, disc.x, disc.y), RGB(255, 255, 255));
    EXPECT_EQ(boxPixel(dialog, 1, 1), RGB(0, 0, 0)) << "the corners outside the frame stay black";
}

TEST_F(PictureWindowTest, HotspotsAreRingedRedAndFeaturePointsBlue)
{
    // The three hotspots lie far apart, so the short scan beside one cannot meet the ring of
    // another.
    result->addHotspot(0, 60, 200, Enabled);
    result->addHotspot(0, 250, 200, Keypoint);
    result->addHotspot(0, 160, 30, Disabled);
    HWND dialog = open(0);
    EXPECT_TRUE(ringRightOf(dialog, 60, 200, RGB(255, 0, 0)));
    EXPECT_TRUE(ringRightOf(dialog, 250, 200, RGB(0, 0, 255)));
    EXPECT_TRUE(ringRightOf(dialog, 160, 30, RGB(255, 0, 0))) << "every type is drawn";
}

TEST_F(PictureWindowTest, DoubleClickAddsOrRemovesAtThePoint)
{
    const double angle = 0.7;
    result->setDirection(1, angle);
    HWND dialog = open(1);
    SIZE size = clientSize(dialog);

    POINT at = shownAt(200, 60, angle, size.cx, size.cy);
    doubleClick(dialog, at.x, at.y);
    ASSERT_EQ(result->getHotspotCount(1), 1);
    EXPECT_EQ(result->getHotspotType(1, 0), Enabled);
    POINT added;
    result->getHotspot(1, 0, &added);
    POINT back = shownAt(added.x, added.y, angle, size.cx, size.cy);
    // The click is turned back to a whole picture pixel and then forward again; each way may cut a
    // fraction, so a difference of two pixels in sum is allowed.
    EXPECT_LE(std::abs(back.x - at.x) + std::abs(back.y - at.y), 2) << "found again where it was placed";
    EXPECT_TRUE(window->hotspotChanged);
    // The test never saves, so the text can be in the file just because the edit itself wrote it.
    EXPECT_NE(readFileBytes(result->getHotspotFileName()).find("enable:2"), std::string::npos);

    // Alt is held around this one click; left down, it would also reach the clicks that follow.
    setAlt(true);
    POINT second = shownAt(100, 150, angle, size.cx, size.cy);
    doubleClick(dialog, second.x, second.y);
    setAlt(false);
    ASSERT_EQ(result->getHotspotCount(1), 2);
    EXPECT_EQ(result->getHotspotType(1, 1), Keypoint) << "Alt adds a feature point";

    // At angle 0.7 the client area is about 410 x 402. The point (1, 1) turns back to about 285
    // pixels left of the frame's centre, beyond the 160 that the frame has.
    doubleClick(dialog, 1, 1);
    EXPECT_EQ(result->getHotspotCount(1), 2) << "a corner outside the frame adds nothing";

    // Two hotspots within 10 pixels of one point both go, whatever their type.
    result->addHotspot(1, 150, 120, Candidate);
    // The two clicks above made hotspots 0 and 1, so these two become 2 and 3.
    result->addHotspot(1, 156, 120, Disabled);
    result->addHotspot(0, 5, 5, Candidate);
    // Links hotspot 2 of picture 1, the one at (150, 120), with hotspot 0 of picture 0.
    ASSERT_EQ(hotspotLinker->add(1, 2, 0, 0), 0);
    // The midpoint is 3 pixels from both, while hotspots 0 and 1 are more than 50 pixels away and
    // have to stay.
    POINT between = shownAt(153, 120, angle, size.cx, size.cy);
    doubleClick(dialog, between.x, between.y);
    EXPECT_EQ(result->getHotspotCount(1), 2);
    EXPECT_EQ(hotspotLinker->linkCount(), 0) << "a removed hotspot leaves its link";
    // The other end of the link is no longer linked, but its hotspot is kept.
    EXPECT_EQ(result->getHotspotCount(0), 1);
}

TEST_F(PictureWindowTest, TheVisiblePictureIsNotEdited)
{
    HWND dialog = open(0, 0);
    EXPECT_FALSE(objectOf(dialog)->isEditable());
    EXPECT_EQ(windowText(dialog), std::wstring(result->getFilePath(0, 0)));
    doubleClick(dialog, 50, 50);
    EXPECT_EQ(result->getHotspotCount(0), 0);
    EXPECT_FALSE(window->hotspotChanged);
}

TEST_F(PictureWindowTest, ArrowKeysStepTheMainSelectionAndWrap)
{
    window->setSelectedId(0);
    HWND dialog = open(0);
    SendMessageW(dialog, WM_KEYDOWN, VK_LEFT, 0);
    EXPECT_EQ(window->getSelectedId(), 2);
    EXPECT_EQ(objectOf(dialog)->getPicture(), 2) << "picture 0 steps back to the last picture";
    EXPECT_EQ(windowText(dialog), std::wstring(result->getFilePath(2, 1)));
    // From picture 2, the last of three, the step to the right wraps to picture 0.
    SendMessageW(dialog, WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(objectOf(dialog)->getPicture(), 0);
}

TEST_F(PictureWindowTest, EscapeClosesTheWindow)
{
    HWND dialog = open(1);
    SendMessageW(dialog, WM_KEYDOWN, VK_ESCAPE, 0);
    // Lets messages that the key may have posted run before the window is checked.
    pump(50);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(Popuphandle, nullptr);
    EXPECT_EQ(Window::fromHandle(dialog), nullptr);
    // There is no window left to refresh, so the call has to return without touching one.
    PictureWindow::Windowupdate2();
}

TEST_F(PictureWindowTest, ClosingAnOlderWindowKeepsTheNewerOneFollowed)
{
    HWND older = open(0);
    HWND newer = open(1);
    EXPECT_EQ(Popuphandle, newer);
    // The older window is not the one in Popuphandle, so closing it must leave that handle alone.
    SendMessageW(older, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(older));
    EXPECT_EQ(Popuphandle, newer);
    window->setSelectedId(2);
    PictureWindow::Windowupdate2();
    EXPECT_EQ(objectOf(newer)->getPicture(), 2);
    SendMessageW(newer, WM_CLOSE, 0, 0);
    EXPECT_EQ(Popuphandle, nullptr);
}

TEST_F(PictureWindowTest, RemovingALowerHotspotKeepsTheReportEntryOnItsHotspot)
{
    for (int j = 0; j < 4; ++j)
        result->addHotspot(1, 40 + 60 * j, 200, Enabled);
    // The unique list is emptied and then filled by getHotspotOverallPosition, called here for
    // that effect and not for its result.
    result->initHotspotOverallPosition();
    for (int p = result->getDataCount() - 1; p >= 0; --p)
        for (int j = 0; j < result->getHotspotCount(p); ++j)
            result->getHotspotOverallPosition(p, j);
    // Finds the unique hotspot that stands for hotspot 3 of picture 1, the one at x = 40 + 60 * 3
    // = 220.
    int listed = -1;
    for (int k = 0; k < result->getAllHotspotCount(); ++k)
        if (result->getAllHotspotNo(k).picture == 1 && result->getAllHotspotNo(k).index == 3)
            listed = k;
    ASSERT_GE(listed, 0);
    window->makeHotpotIdList(listed, 1.0);
    HWND dialog = open(1);
    // Removes hotspot 1 at x = 100. The hotspots behind it move down by one, so the listed hotspot
    // 3 becomes 2 and is still the one at x = 220.
    doubleClick(dialog, 100, 200);
    ASSERT_EQ(result->getHotspotCount(1), 3);
    ASSERT_EQ(window->getHotspotIdListSize(), 1);
    EXPECT_EQ(window->hotspotIdList[0].hotnum, 2);
    POINT now;
    result->getHotspot(1, window->hotspotIdList[0].hotnum, &now);
    EXPECT_EQ(now.x, 220);
    // The renumbering has to reach the list's file too, not just the list in memory.
    EXPECT_NE(readFileBytes(result->getFileHotspotIdList()).find("hotnum : 2"), std::string::npos);

    doubleClick(dialog, 220, 200);
    EXPECT_EQ(window->getHotspotIdListSize(), 0) << "the entry of a removed hotspot leaves";
}

namespace {

// A double click at (x, y) of picture `picture`'s window, which then
// holds `hotspots` hotspots.
struct WindowEdit {
    const char* name;
    int picture;
    int x, y;
    int hotspots;
};

// googletest finds this by its name and prints a failing parameter as its name instead of as raw
// bytes.
void PrintTo(const WindowEdit& edit, std::ostream* out)
{
    *out << edit.name;
}

// What the unique hotspots and the report list hold, with the list's file.
struct Picks {
    UniqueHotspotsHeld unique;
    std::vector<HotspotIdList> entries;
    std::string file;
};

// Copies the lists and reads the file, so the result stays as it was when a later rebuild changes
// the originals.
Picks picksNow(MainWindow* window)
{
    Picks picks;
    picks.unique = uniqueHotspotsOf(*result);
    picks.entries = window->hotspotIdList;
    picks.file = readFileBytes(result->getFileHotspotIdList());
    return picks;
}

void expectSamePicks(const Picks& actual, const Picks& expected)
{
    EXPECT_EQ(uniqueHotspotsDifference(actual.unique, expected.unique), "");
    // Fatal, because the loop indexes both lists by the size of the expected one.
    ASSERT_EQ(actual.entries.size(), expected.entries.size());
    for (size_t i = 0; i < expected.entries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actual.entries[i].hotspotId, expected.entries[i].hotspotId);
        EXPECT_EQ(actual.entries[i].picnum, expected.entries[i].picnum);
        EXPECT_EQ(actual.entries[i].hotnum, expected.entries[i].hotnum);
    }
    EXPECT_EQ(actual.file, expected.file);
}

class PictureWindowEdits : public PictureWindowTest, public testing::WithParamInterface<WindowEdit> {
protected:
    // Picture 2: A, B; picture 1: a deletion candidate, C, D; picture 0
    // (turned): F. B and C are one link group; B, D and F are picked.
    void SetUp() override
    {
        PictureWindowTest::SetUp();
        result->addHotspot(2, 40, 200, Enabled);
        result->addHotspot(2, 100, 200, Enabled);
        result->addHotspot(1, 280, 60, Disabled);
        result->addHotspot(1, 160, 200, Enabled);
        result->addHotspot(1, 220, 200, Candidate);
        result->addHotspot(0, 60, 100, Enabled);
        result->setDirection(0, 0.6);
        const std::wstring links = result->getHotspotLinkFileName();
        // Both lines start with group 0: hotspot 1 of picture 2 and hotspot 1 of picture 1, which
        // are B and C.
        ASSERT_TRUE(writeFileBytes(links, "0,2,1\n0,1,1\n"));
        ASSERT_TRUE(hotspotLinker->loadFrom(links.c_str()));
        // Has to follow the links and come before the picks, since uniqueHotspotOf searches the
        // list built here.
        rebuildUniqueHotspots();
        for (const HotspotNumber n : {HotspotNumber{2, 1}, HotspotNumber{1, 2}, HotspotNumber{0, 0}})
            window->makeHotpotIdList(uniqueHotspotOf(n.picture, n.index), 1.0);
        ASSERT_TRUE(window->saveHotspotIdList());
        // The edits are meant to run outside hotspot correction, so the starting mode is made
        // certain.
        ASSERT_EQ(window->getMode(), 0);
    }
};

// A canvas's back buffer on a grid of every seventh pixel.
std::vector<COLORREF> backBufferGrid(Canvas* canvas)
{
    // A box of 320 x 256 gives 46 * 37 = 1702 samples. Canvases of different size mostly give
    // lists of different length, which also compare as unequal.
    RECT client;
    GetClientRect(canvas->getHandle(), &client);
    std::vector<COLORREF> grid;
    for (int y = 0; y < client.bottom; y += 7)
        for (int x = 0; x < client.right; x += 7)
            grid.push_back(GetPixel(canvas->getBackBuffer(), x, y));
    return grid;
}

// What a job's completion, which runs while the job still counts as
// running, sees of the windows it asks to draw.
struct HeldDrawing {
    // The caller fills the window and, if one is open, the picture; look() records the pixels
    // before the job, and completion() sets the three flags by comparing with them.
    MainWindow* window;
    HWND picture;
    std::vector<COLORREF> main, miniMap, box;
    bool mainKept = false, miniMapKept = false, boxKept = false;

    // Does no work, since what matters is drawn from the completion.
    static unsigned long job(ProgressBar::Parameters*) { return 0; }
    static void completion(void* argument)
    {
        auto* held = static_cast<HeldDrawing*>(static_cast<ProgressBar::Parameters*>(argument)->data);
        // Another selection and another hotspot change all three pictures.
        held->window->selectedId = 2;
        result->addHotspot(0, 200, 150, Enabled);
        held->window->canvasUpdate();
        // canvasUpdate was asked to draw just above; equal samples show that it held back.
        held->mainKept = backBufferGrid(held->window->getMainCanvas()) == held->main;
        held->miniMapKept = backBufferGrid(held->window->getMiniMapCanvas()) == held->miniMap;
        if (held->picture) {
            // Plays the loss of activation that a dialog of the job causes, another occasion on
            // which the window could draw.
            SendMessageW(held->picture, WM_ACTIVATE, WA_INACTIVE, 0);
            held->boxKept = backBufferGrid(objectOf(held->picture)->getPictureBox()) == held->box;
        }
    }
    void look()
    {
        main = backBufferGrid(window->getMainCanvas());
        miniMap = backBufferGrid(window->getMiniMapCanvas());
        if (picture)
            box = backBufferGrid(objectOf(picture)->getPictureBox());
    }
};

}  // namespace

// Outside hotspot correction an edit in the window stands at once, without
// the hotspot-position job: no progress dialog, and the unique hotspots,
// the picks and the list file are those of a whole rebuild.
TEST_P(PictureWindowEdits, TakeOnlyWhatTheEditChangesAsAWholeRebuildWould)
{
    const WindowEdit& edit = GetParam();
    HWND dialog = open(edit.picture);
    {
        // Made after the picture window is open, so that it counts what the double click creates.
        // #32770 is the system's window class for dialogs.
        CreatedWindows dialogs(L"#32770");
        doubleClick(dialog, edit.x, edit.y);
        EXPECT_EQ(dialogs.count(), 0) << "a progress dialog";
    }
    ASSERT_EQ(result->getHotspotCount(edit.picture), edit.hotspots);
    // Has to be taken before the rebuild, which would otherwise replace the result of the edit
    // with its own.
    const Picks edited = picksNow(window);
    rebuildUniqueHotspots();
    expectSamePicks(edited, picksNow(window));
}

// Picture 1 starts with three hotspots, so adding gives 4 and removing gives 2; picture 2 goes
// from two to 1. The last case clicks a corner outside the turned picture 0, which keeps its one
// hotspot.
INSTANTIATE_TEST_SUITE_P(Edits, PictureWindowEdits,
                         testing::Values(WindowEdit{"add", 1, 50, 120, 4},
                                         WindowEdit{"remove_deletion_candidate", 1, 280, 60, 2},
                                         WindowEdit{"remove_picked", 1, 220, 200, 2},
                                         WindowEdit{"remove_linked_member", 1, 160, 200, 2},
                                         WindowEdit{"remove_picked_member", 2, 100, 200, 1},
                                         WindowEdit{"no_change", 0, 1, 1, 1}),
                         [](const testing::TestParamInfo<WindowEdit>& info) { return std::string(info.param.name); });

// A job's worker may be writing what the windows show: while a job runs
// they keep their pictures; once it has ended they draw what it left.
TEST_F(PictureWindowTest, WhileAJobRunsTheWindowsKeepTheirPicturesAndDrawOnceItHasEnded)
{
    // Brings the canvases up to date first, so that look() does not record an older picture.
    window->canvasUpdate();
    HeldDrawing held{window, nullptr, {}, {}, {}};
    held.look();
    // The flags are read as soon as create returns, so the completion has to have run by then.
    ASSERT_EQ(ProgressBar::create(window, ProgressKind::Processing, HeldDrawing::job, HeldDrawing::completion, &held),
              1);
    EXPECT_TRUE(held.mainKept);
    EXPECT_TRUE(held.miniMapKept);
    // The drawing held back during the job comes through the message queue, so it needs this pump.
    pump(50);
    EXPECT_NE(backBufferGrid(window->getMainCanvas()), held.main) << "the drawing owed";
    EXPECT_NE(backBufferGrid(window->getMiniMapCanvas()), held.miniMap) << "the drawing owed";

    // The single-picture window losing the activation to the job's dialog.
    window->selectedId = 0;
    // Has to be open before look(), which records the box just when a picture handle is set.
    held.picture = open(0);
    held.look();
    ASSERT_EQ(ProgressBar::create(window, ProgressKind::Processing, HeldDrawing::job, HeldDrawing::completion, &held),
              1);
    EXPECT_TRUE(held.mainKept);
    EXPECT_TRUE(held.miniMapKept);
    EXPECT_TRUE(held.boxKept);
    EXPECT_TRUE(ringRightOf(held.picture, 200, 150, RGB(255, 0, 0))) << "the window draws again once enabled";
}

// For a look at the window: scripts/screenshot -w 8 build/tests/test_App.exe
//   --gtest_also_run_disabled_tests --gtest_filter=*DISABLED_ShowPictureWindow
TEST_F(PictureWindowTest, DISABLED_ShowPictureWindow)
{
    result->setDirection(1, 0.4);
    result->addHotspot(1, 100, 80, Enabled);
    result->addHotspot(1, 250, 200, Keypoint);
    result->addHotspot(1, 40, 30, Candidate);
    open(1);
    // Keeps the window on screen, and answering, for 15 seconds.
    pump(15000);
}
