// The detection dialog and the detection run on a folder in the data model.
#include <windows.h>
#include <commctrl.h>

#include <thread>

#include "DetectSettingDialog.h"
#include "FileUtil.h"
#include "Globals.h"
#include "HotspotLinker.h"
#include "MainWindow.h"
#include "PictureWindow.h"
#include "ProgramFixture.h"
#include "Resource.h"
#include "ResultData.h"
#include "WindowTestSupport.h"
#include "detect_ids.h"

// Positions count steps of half a degree, and the arguments run maximum first. 38.4 to 20.0 spans
// 18.4; a tenth is 1.84, or 3.68 steps, which is cut to 3 and not rounded to 4. An empty span
// gives position 0, and a span of 100 gives 20.
TEST(DetectDialogValues, DefaultPositionIsATenthOfTheSpan)
{
    EXPECT_EQ(defaultDetectPosition(38.4f, 20.0f), 3);
    EXPECT_EQ(defaultDetectPosition(25.0f, 25.0f), 0);
    EXPECT_EQ(defaultDetectPosition(120.0f, 20.0f), 20);
    wchar_t text[32];
    // The label is half the position with one decimal, so 3 reads "1.5" and 200, the largest
    // position tried here, reads "100.0". The last argument is the size of the buffer in
    // characters.
    detectThresholdText(3, text, 32);
    EXPECT_STREQ(text, L"1.5");
    detectThresholdText(40, text, 32);
    EXPECT_STREQ(text, L"20.0");
    detectThresholdText(200, text, 32);
    EXPECT_STREQ(text, L"100.0");
}

namespace {

// Drives the detection dialog from a helper thread: records the threshold
// shown after each step, then presses `finish`.
struct DialogDriver {
    std::vector<int> presses;
    int finish;
    bool tick;
    // Holds one entry more than `presses`: shown[0] is the threshold the dialog opened with, and
    // shown[k + 1] the one after presses[k]. It stays empty when the dialog was not found.
    std::vector<std::wstring> shown;
    std::wstring scaleMax;

    // Runs on the helper thread while the test's thread sits in the dialog's modal loop, which
    // handles the messages sent from here. `uiThread` has to be the id of the test's thread, so
    // callers take it before the helper starts.
    void run(DWORD uiThread)
    {
        HWND dialog = waitForDialog(uiThread, L"ホットスポット検出", 5000);
        if (!dialog)
            return;
        Sleep(100);
        auto read = [&](int id) {
            wchar_t text[64] = {};
            SendMessageW(GetDlgItem(dialog, id), WM_GETTEXT, 64, reinterpret_cast<LPARAM>(text));
            return std::wstring(text);
        };
        scaleMax = read(IDC_DETECT_SCALE_MAX);
        shown.push_back(read(IDC_DETECT_THRESHOLD));
        for (int id : presses) {
            // Sending, unlike posting, returns after the dialog has handled the click, so the read
            // that follows sees the new threshold.
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
            shown.push_back(read(IDC_DETECT_THRESHOLD));
        }
        // BM_SETCHECK changes the box without a BN_CLICKED, so the dialog gets no click
        // notification for it.
        if (tick)
            SendMessageW(GetDlgItem(dialog, IDC_DETECT_PANELS), BM_SETCHECK, BST_CHECKED, 0);
        // This click ends the dialog, so it is posted: the helper returns at once and does not
        // wait on a window that is being destroyed.
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(finish, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, finish)));
    }
};

}  // namespace

TEST_F(ProgramTest, DetectDialogShowsSeasonsAndReturnsThePosition)
{
    openFolder(3);
    struct Case {
        std::vector<int> presses;
        int finish;
        // What create() returns: the chosen position, or 0 after a cancel. Summer sets 20.0
        // degrees, which is position 40, and winter 10.0, which is position 20. The third case
        // shows that a cancel gives 0 even after both seasons were pressed.
        INT_PTR ended;
    } cases[] = {
        {{IDC_DETECT_SUMMER}, IDC_DETECT_START, 40},
        {{IDC_DETECT_WINTER}, IDC_DETECT_START, 20},
        {{IDC_DETECT_SUMMER, IDC_DETECT_WINTER}, IDC_DETECT_CANCEL, 0},
    };
    for (const Case& c : cases) {
        DialogDriver driver{c.presses, c.finish, false, {}, {}};
        // The helper must be running before create(), which does not return until the dialog ends.
        // GetCurrentThreadId() is evaluated here, on the test's thread, and not inside run().
        std::thread helper(&DialogDriver::run, &driver, GetCurrentThreadId());
        INT_PTR ended = DetectSettingDialog::create(window->getHandle());
        // The helper writes into `driver`, so its fields are read only after the join.
        helper.join();
        EXPECT_EQ(ended, c.ended);
        EXPECT_EQ(driver.scaleMax, L"100.0");
        ASSERT_EQ(driver.shown.size(), c.presses.size() + 1);
        for (size_t k = 0; k < c.presses.size(); ++k)
            EXPECT_EQ(driver.shown[k + 1], c.presses[k] == IDC_DETECT_SUMMER ? L"20.0" : L"10.0");
    }
}

// Starts from a folder with confirmed hotspots, a link and a pick, and checks that a run replaces
// the hotspots, drops the link and the pick, and empties both files that store them.
TEST_F(ProgramTest, DetectionRunLeavesUnlinkedCandidatesAndEmptyLists)
{
    openFolder(4);
    for (int p = 0; p < result->getDataCount(); ++p)
        result->addHotspot(p, 3, 3, Enabled);
    ASSERT_GE(hotspotLinker->add(0, 0, 1, 0), 0);
    window->hotspotIdList.push_back(HotspotIdList{0, 1.0, 0, 0, 0});

    DialogDriver driver{{IDC_DETECT_WINTER}, IDC_DETECT_START, false, {}, {}};
    std::thread helper(&DialogDriver::run, &driver, GetCurrentThreadId());
    window->detectHotspot(true);
    helper.join();

    // Winter is position 20, and 20 half-degree steps are 10.0 degrees.
    EXPECT_DOUBLE_EQ(window->getThresholdTemp(), 10.0);
    EXPECT_EQ(hotspotLinker->linkCount(), 0);
    EXPECT_TRUE(window->hotspotIdList.empty());
    EXPECT_EQ(readFileBytes(result->getHotspotLinkFileName()), "");
    EXPECT_EQ(readFileBytes(result->getFileHotspotIdList()), "");
    EXPECT_TRUE(existFile(result->getHotspotFileName()));
    for (int p = 0; p < result->getDataCount(); ++p)
        for (int j = 0; j < result->getHotspotCount(p); ++j) {
            // An Enabled hotspot left from before the run would fail here, so the loop also proves
            // that the old ones are gone. An id of -1 marks a hotspot without a link.
            EXPECT_EQ(result->getHotspotType(p, j), Candidate);
            EXPECT_EQ(result->getHotspotId(p, j), -1);
        }
}

// Panel polygons that cannot be stored in "ResultData.json" are reported
// when the run ends, with the folder's other files.
TEST_F(ProgramTest, DetectionRunReportsPanelPolygonsItCouldNotStore)
{
    openFolder(2);
    const std::wstring json = std::wstring(result->getDataPath()) + L"\\ResultData.json";
    const std::wstring blocker = json + L".tmp";
    // A directory that already has the temporary file's name keeps a file of that name from being
    // created, so the write of the JSON file fails while the other files of the folder can still
    // be written.
    ASSERT_TRUE(CreateDirectoryW(blocker.c_str(), nullptr));
    std::wstring reported;
    DialogDriver driver{{}, IDC_DETECT_START, true, {}, {}};
    // The id is captured while the lambda is built on the test's thread; a call inside the body
    // would give the helper's own id. After the dialog, the helper waits up to a minute, because
    // the whole run lies between Start and the error box.
    std::thread helper([&, ui = GetCurrentThreadId()] {
        driver.run(ui);
        HWND box = waitForDialog(ui, L"エラー", 60000);
        if (!box)
            return;
        Sleep(100);
        reported = boxText(box);
        // detectHotspot() cannot return while the box is open, so it has to be dismissed from
        // here.
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    window->detectHotspot(true);
    helper.join();
    RemoveDirectoryW(blocker.c_str());
    EXPECT_NE(reported.find(json), std::wstring::npos) << reported;
    EXPECT_TRUE(existFile(result->getHotspotFileName()));
}

TEST_F(ProgramTest, DetectionDialogCancelledChangesNothing)
{
    openFolder(2);
    result->addHotspot(0, 3, 3, Enabled);
    // A run starts from position 1, or 0.5 degrees, upwards, so no run can leave -1 here. Finding
    // it unchanged afterwards proves that the threshold was not written.
    window->thresholdTemp = -1;
    DialogDriver driver{{}, IDC_DETECT_CANCEL, false, {}, {}};
    std::thread helper(&DialogDriver::run, &driver, GetCurrentThreadId());
    window->detectHotspot(true);
    helper.join();
    EXPECT_EQ(window->getThresholdTemp(), -1);
    EXPECT_EQ(result->getHotspotCount(0), 1);
    EXPECT_EQ(result->getHotspotType(0, 0), Enabled);
}

TEST(DetectDialogValues, OnlyAConfirmedPositionStartsARun)
{
    const struct {
        INT_PTR ended;
        bool starts;
    } cases[] = {{-1, false}, {0, false}, {1, true}, {40, true}, {200, true}};
    for (const auto& c : cases)
        EXPECT_EQ(startsDetection(c.ended), c.starts) << c.ended;
}

// A detection dialog the system refuses ends with -1: no run, nothing changes.
TEST_F(ProgramTest, DetectionDialogThatCannotBeCreatedChangesNothing)
{
    openFolder(2);
    result->addHotspot(0, 3, 3, Enabled);
    result->addHotspot(1, 3, 3, Enabled);
    ASSERT_GE(hotspotLinker->add(0, 0, 1, 0), 0);
    window->thresholdTemp = -1;
    {
        // The refusal lasts until the end of the block. The direct create() first proves that it
        // works, as a dialog that did open would wait for an answer that no helper thread gives.
        RefusedWindows refused(L"#32770");
        ASSERT_EQ(DetectSettingDialog::create(window->getHandle()), -1);
        window->detectHotspot(true);
    }
    EXPECT_EQ(window->getThresholdTemp(), -1);
    ASSERT_EQ(result->getHotspotCount(0), 1);
    EXPECT_EQ(result->getHotspotType(0, 0), Enabled);
    EXPECT_EQ(hotspotLinker->linkCount(), 1);
}

// A hotspot-position job that cannot start (the system refuses its progress
// dialog) changes nothing: the unique hotspots, the picks and the list file
// stay as they were, and the operator is told. The next edit in the
// single-picture window then rebuilds them through the job.
TEST_F(ProgramTest, AHotspotPositionJobThatCannotStartKeepsTheUniqueHotspotsAndThePicks)
{
    openFolder(3);
    // The x positions are 4, 10 and 16, far enough apart to count as three unique hotspots.
    for (int p = 0; p < 3; ++p)
        result->addHotspot(p, 4 + 6 * p, 5, Enabled);
    rebuildUniqueHotspots();
    for (int k = 0; k < result->getAllHotspotCount(); ++k)
        window->makeHotpotIdList(k, 1.0);
    ASSERT_TRUE(window->saveHotspotIdList());
    const std::string file = readFileBytes(result->getFileHotspotIdList());
    // A copy, because the comparison below needs the picks as they were before the failed job.
    const std::vector<HotspotIdList> picks = window->hotspotIdList;
    ASSERT_EQ(picks.size(), 3u);
    // The hotspots changed since the unique hotspots were numbered.
    result->addHotspot(2, 1, 1, Enabled);
    std::vector<std::wstring> told;
    {
        BoxAnswerer boxes({IDOK});
        {
            // Message boxes have the class #32770 too, and the one expected below appears while
            // the refusal is in force. The second argument narrows the refusal so that this box
            // still gets through.
            RefusedWindows refused(L"#32770", L"Dialog");
            EXPECT_FALSE(window->getHotspotOverallPosition());
        }
        told = boxes.texts();
    }
    wchar_t text[Resource::kStringSize];
    EXPECT_EQ(told, std::vector<std::wstring>{Resource::getString(262, text)});
    EXPECT_EQ(readFileBytes(result->getFileHotspotIdList()), file);
    ASSERT_EQ(window->hotspotIdList.size(), picks.size());
    // Still three, although the folder now holds four hotspots: the old numbering stays whole, and
    // each pick's number must lead back to the same picture and index.
    ASSERT_EQ(result->getAllHotspotCount(), 3);
    for (size_t i = 0; i < picks.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(window->hotspotIdList[i].hotspotId, picks[i].hotspotId);
        EXPECT_EQ(window->hotspotIdList[i].picnum, picks[i].picnum);
        EXPECT_EQ(window->hotspotIdList[i].hotnum, picks[i].hotnum);
        const HotspotNumber n = result->getAllHotspotNo(picks[i].hotspotId);
        EXPECT_EQ(n.picture, picks[i].picnum);
        EXPECT_EQ(n.index, picks[i].hotnum);
    }

    HWND dialog = PictureWindow::create(window, 1, 0);
    ASSERT_NE(dialog, nullptr);
    pump(30);
    {
        CreatedWindows dialogs(L"#32770");
        PictureWindow* shown = dynamic_cast<PictureWindow*>(Window::fromHandle(dialog));
        ASSERT_NE(shown, nullptr);
        shown->hotspot(28, 20, Enabled);
        EXPECT_EQ(dialogs.count(), 1) << "the job's progress dialog";
    }
    // The three first hotspots, the one added before the failed job and the one just set. The
    // picks stay at three, since neither addition was picked.
    EXPECT_EQ(result->getAllHotspotCount(), 5);
    EXPECT_EQ(window->getHotspotIdListSize(), 3);
    SendMessageW(dialog, WM_CLOSE, 0, 0);
}

TEST_F(ProgramTest, RemovalOperationsKeepWhatTheyMust)
{
    openFolder(2);
    // The keypoints are linked first, so that the automatic linking finds
    // nothing else to join.
    result->addHotspot(0, 2, 2, Keypoint);
    result->addHotspot(1, 2, 2, Keypoint);
    ASSERT_GE(hotspotLinker->add(0, 0, 1, 0), 0);
    result->addHotspot(0, 1, 1, Disabled);
    result->addHotspot(0, 3, 3, Enabled);
    result->addHotspot(1, 3, 3, Candidate);
    // The keypoint, the disabled and the enabled hotspot of picture 0. Removing the disabled one
    // leaves two, and removing the hotspots then leaves the keypoint alone.
    ASSERT_EQ(result->getHotspotCount(0), 3);
    EXPECT_TRUE(existsDisabledHotspot());
    removeDisabledHotspots();
    EXPECT_FALSE(existsDisabledHotspot());
    EXPECT_EQ(result->getHotspotCount(0), 2);

    {
        BoxAnswerer boxes({IDYES});
        window->removeAllHotspots();
    }
    EXPECT_EQ(result->getHotspotCount(0), 1);
    EXPECT_EQ(result->getHotspotType(0, 0), Keypoint);
    EXPECT_EQ(result->getHotspotCount(1), 1);
    EXPECT_EQ(hotspotLinker->linkCount(), 1) << "the keypoints keep their link";
    EXPECT_TRUE(window->hotspotChanged);

    // Cleared so that the last check can show that removing keypoints, unlike removing hotspots,
    // leaves this flag alone.
    window->hotspotChanged = false;
    {
        // Answering No must leave the keypoints in place; the same call answered with Yes then
        // removes them together with their link.
        BoxAnswerer boxes({IDNO});
        window->removeAllKeypoints();
    }
    EXPECT_EQ(result->getHotspotCount(0), 1);
    {
        BoxAnswerer boxes({IDYES});
        window->removeAllKeypoints();
    }
    EXPECT_EQ(result->getHotspotCount(0), 0);
    EXPECT_EQ(hotspotLinker->linkCount(), 0);
    EXPECT_FALSE(window->hotspotChanged);
}

// For a look at the dialog: scripts/screenshot -w 4 build/tests/test_App.exe
//   --gtest_also_run_disabled_tests --gtest_filter=*DISABLED_ShowDetectDialog
TEST_F(ProgramTest, DISABLED_ShowDetectDialog)
{
    openFolder(2);
    // create() blocks this thread, so the closer thread ends the dialog after fifteen seconds on
    // screen.
    std::thread closer([thread = GetCurrentThreadId()] {
        HWND dialog = waitForDialog(thread, L"ホットスポット検出", 5000);
        Sleep(15000);
        if (dialog)
            PostMessageW(dialog, WM_CLOSE, 0, 0);
    });
    pump(500);
    DetectSettingDialog::create(window->getHandle());
    closer.join();
}
