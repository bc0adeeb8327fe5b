// The detection run on a generated plant with planted hotspots: what the
// analysis area keeps and drops, the files the run writes, and a run that is
// stopped in its progress dialog or ends while the stop is being asked.
#include <windows.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "Globals.h"
#include "HotspotLinker.h"
#include "MainWindow.h"
#include "Plant.h"
#include "ProgramFixture.h"
#include "Resource.h"
#include "ResultData.h"
#include "ResultJson.h"
#include "WindowTestSupport.h"
#include "detect_ids.h"

namespace {

std::string points(const std::vector<POINT>& list)
{
    std::string s;
    for (const POINT& p : list)
        s += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    return s;
}

// How the operator ends the run's progress dialog.
enum class Stop { Never, AskAndConfirm, AskAndWait };

// Drives one run from a helper thread: in the detection dialog the winter
// preset (position 20), the panel box when asked, 解析開始; then, when asked,
// the close request of the progress dialog and its confirmation.
struct RunDriver {
    bool panels = false;
    Stop stop = Stop::Never;
    bool confirmationSeen = false;
    // The confirmation went away without an answer (the job ended meanwhile).
    bool confirmationClosedByItself = false;

    void run(DWORD uiThread)
    {
        HWND dialog = waitForDialog(uiThread, L"ホットスポット検出", 10000);
        if (!dialog)
            return;
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_DETECT_WINTER, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_DETECT_WINTER)));
        if (panels)
            SendMessageW(GetDlgItem(dialog, IDC_DETECT_PANELS), BM_SETCHECK, BST_CHECKED, 0);
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_DETECT_START, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_DETECT_START)));
        if (stop == Stop::Never)
            return;
        wchar_t title[Resource::kStringSize];
        Resource::getString(252, title);
        HWND progress = waitForDialog(uiThread, title, 10000);
        if (!progress)
            return;
        PostMessageW(progress, WM_CLOSE, 0, 0);
        HWND box = waitForOwnedDialog(uiThread, progress, 10000);
        if (!box)
            return;
        confirmationSeen = true;
        if (stop == Stop::AskAndConfirm) {
            PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED), 0);
            return;
        }
        for (int i = 0; i < 6000 && IsWindow(box); ++i)
            Sleep(10);
        confirmationClosedByItself = !IsWindow(box);
    }
};

class PlantDetection : public ProgramTest {
protected:
    void openPlant(int lines, int shotsPerLine)
    {
        PlantSpec spec;
        spec.lines = lines;
        spec.shotsPerLine = shotsPerLine;
        spec.panelHotspotChance = 0.03;
        plant = makePlant(spec);
        folder = std::make_unique<TempDir>(L"plant");
        ASSERT_TRUE(writePlantFolder(folder->path(), plant));
        loadFolder();
        // The headings as the operator sets them in rotation mode.
        for (int i = 0; i < result->getDataCount(); ++i)
            result->setDirection(i, plant.shots[i].heading);
        window->resetView();
    }

    void detect(RunDriver& driver)
    {
        std::thread helper(&RunDriver::run, &driver, GetCurrentThreadId());
        window->detectHotspot(true);
        helper.join();
    }

    // The planted hotspots that the whole-frame search reports in picture i
    // and whose ground point passes `keep`.
    template <class Keep>
    std::vector<POINT> expected(int i, Keep keep) const
    {
        std::vector<POINT> list;
        for (const PlantFramePoint& p : plant.frames[i].wholeFrame) {
            const PlantHotspot& h = plant.hotspots[p.hotspot];
            if (keep(h.x, h.y))
                list.push_back(POINT{p.x, p.y});
        }
        return list;
    }

    // A line x = split in plant metres (the plane's metres too) with the
    // seen planted hotspots at least 1 m from it on both sides.
    double splitBetweenHotspots() const
    {
        std::vector<double> xs;
        for (const PlantFrameTruth& f : plant.frames)
            for (const PlantFramePoint& p : f.wholeFrame)
                xs.push_back(plant.hotspots[p.hotspot].x);
        std::sort(xs.begin(), xs.end());
        double best = 0, split = 0;
        for (size_t k = 1; k < xs.size(); ++k)
            if (xs[k] - xs[k - 1] > best) {
                best = xs[k] - xs[k - 1];
                split = (xs[k] + xs[k - 1]) / 2;
            }
        EXPECT_GE(best, 2.0) << "no gap between the planted hotspots";
        return split;
    }

    PlantTruth plant;
};

TEST_F(PlantDetection, TheAreaKeepsThePlantedHotspotsInsideAndTheRunWritesItsFiles)
{
    openPlant(2, 2);
    const double split = splitBetweenHotspots();
    const double reach = 500;
    auto west = [split](double x, double) { return x < split; };
    auto all = [](double, double) { return true; };
    struct Case {
        const char* name;
        std::vector<Vector2D> vertices;
        bool close;
        bool westOnly;
    } cases[] = {
        {"closed rectangle", {{-reach, -reach}, {split, -reach}, {split, reach}, {-reach, reach}}, true, true},
        {"three unclosed vertices", {{split, -reach}, {split, reach}, {-3 * reach, 0}}, false, true},
        {"two vertices", {{split, -reach}, {split, reach}}, false, false},
        {"no area", {}, false, false},
    };
    size_t kept = 0, dropped = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->AreaSettingInit();
        window->areaPoints = c.vertices;
        if (c.close) {
            window->AreaSettingComplete();
            ASSERT_EQ(window->areaClosed, 1);
            ASSERT_EQ(window->areaPoints.size(), 4u);
        }
        RunDriver driver;
        detect(driver);
        EXPECT_DOUBLE_EQ(window->getThresholdTemp(), 10.0);
        for (int i = 0; i < result->getDataCount(); ++i) {
            const std::vector<POINT> want = c.westOnly ? expected(i, west) : expected(i, all);
            EXPECT_EQ(points(hotspotsOf(i)), points(want)) << "picture " << i;
            if (c.westOnly) {
                kept += want.size();
                dropped += plant.frames[i].wholeFrame.size() - want.size();
            }
            for (int j = 0; j < result->getHotspotCount(i); ++j) {
                EXPECT_EQ(result->getHotspotType(i, j), Candidate);
                EXPECT_EQ(result->getHotspotId(i, j), -1);
            }
        }
        // What was written is what is kept.
        const std::string written = readFileBytes(result->getHotspotFileName());
        std::vector<std::string> inMemory;
        for (int i = 0; i < result->getDataCount(); ++i)
            inMemory.push_back(points(hotspotsOf(i)));
        result->clearHotspot();
        ASSERT_TRUE(result->loadHotspot());
        for (int i = 0; i < result->getDataCount(); ++i)
            EXPECT_EQ(points(hotspotsOf(i)), inMemory[i]) << "picture " << i << " as read back";
        EXPECT_FALSE(written.empty());
        EXPECT_FALSE(readFileBytes(result->getTempDataFileName()).empty());
        EXPECT_EQ(readFileBytes(result->getHotspotLinkFileName()), "");
        EXPECT_EQ(readFileBytes(result->getFileHotspotIdList()), "");
    }
    EXPECT_GT(kept, 0u);
    EXPECT_GT(dropped, 0u);
}

TEST_F(PlantDetection, KeypointsAndDeletionCandidatesOutsideTheAreaStay)
{
    openPlant(2, 2);
    const double split = splitBetweenHotspots();
    // Away from every picture: the whole plant lies outside.
    window->areaPoints = {{split + 1000, 0}, {split + 1010, 0}, {split + 1010, 10}};
    int picture = -1;
    POINT spot{};
    for (int i = 0; i < result->getDataCount() && picture < 0; ++i)
        if (!plant.frames[i].wholeFrame.empty()) {
            picture = i;
            spot = POINT{plant.frames[i].wholeFrame[0].x, plant.frames[i].wholeFrame[0].y};
        }
    ASSERT_GE(picture, 0);
    const int types[] = {Disabled, Candidate, Enabled, Keypoint};
    for (int type : types)
        result->addHotspot(picture, spot.x, spot.y, type);
    window->excludeHotspot();
    ASSERT_EQ(result->getHotspotCount(picture), 2);
    EXPECT_EQ(result->getHotspotType(picture, 0), Disabled);
    EXPECT_EQ(result->getHotspotType(picture, 1), Keypoint);
}

// Six pictures with the panel finder on: long enough for the stop to be
// asked while the job still runs.
class StoppedDetection : public PlantDetection {
protected:
    void SetUp() override
    {
        PlantDetection::SetUp();
        openPlant(2, 3);
        // Saved state of an earlier session: a linked pair, a report entry.
        result->addHotspot(0, 5, 5, Enabled);
        result->addHotspot(1, 6, 6, Enabled);
        ASSERT_GE(hotspotLinker->add(0, 0, 1, 0), 0);
        window->hotspotIdList.push_back(HotspotIdList{0, 1.0, 0, 0, 0});
        const std::wstring hotspots = result->getHotspotFileName();
        const std::wstring links = result->getHotspotLinkFileName();
        ASSERT_TRUE(result->saveHotspot(hotspots.c_str()));
        ASSERT_TRUE(hotspotLinker->saveTo(links.c_str()));
        ASSERT_TRUE(window->saveHotspotIdList());
        for (const std::wstring& file : files())
            before.push_back(readFileBytes(file));
    }
    std::vector<std::wstring> files() const
    {
        return {result->getHotspotFileName(), result->getHotspotLinkFileName(),
                result->getFileHotspotIdList(), result->getTempDataFileName()};
    }
    std::vector<std::string> before;
};

TEST_F(StoppedDetection, ACancelledRunLeavesTheFilesAsTheyWere)
{
    RunDriver driver;
    driver.panels = true;
    driver.stop = Stop::AskAndConfirm;
    detect(driver);
    ASSERT_TRUE(driver.confirmationSeen);
    std::vector<std::wstring> names = files();
    for (size_t k = 0; k < names.size(); ++k)
        EXPECT_EQ(readFileBytes(names[k]), before[k]) << k;
    EXPECT_EQ(result->getHotspotCount(0), 1);
    EXPECT_EQ(result->getHotspotCount(1), 1);
    EXPECT_EQ(hotspotLinker->linkCount(), 1);
    EXPECT_EQ(result->getHotspotId(0, 0), result->getHotspotId(1, 0));
    EXPECT_EQ(window->hotspotIdList.size(), 1u);
}

TEST_F(StoppedDetection, AJobEndingWhileTheStopIsAskedKeepsItsResults)
{
    RunDriver driver;
    driver.panels = true;
    driver.stop = Stop::AskAndWait;
    detect(driver);
    ASSERT_TRUE(driver.confirmationSeen) << "the job ended before the stop was asked";
    EXPECT_TRUE(driver.confirmationClosedByItself);
    // The completed path: the new hotspots saved with empty links and list.
    EXPECT_EQ(hotspotLinker->linkCount(), 0);
    EXPECT_TRUE(window->hotspotIdList.empty());
    EXPECT_EQ(readFileBytes(result->getHotspotLinkFileName()), "");
    EXPECT_EQ(readFileBytes(result->getFileHotspotIdList()), "");
    EXPECT_NE(readFileBytes(result->getHotspotFileName()), before[0]);
    // The ticked box reached detection: every picture's panels are in
    // "ResultData.json" once the run is over.
    for (int i = 0; i < result->getDataCount(); ++i) {
        PanelPolygons stored;
        EXPECT_TRUE(getPanels(*result, i, stored)) << "picture " << i;
    }
    for (int i = 0; i < result->getDataCount(); ++i)
        for (int j = 0; j < result->getHotspotCount(i); ++j) {
            EXPECT_EQ(result->getHotspotType(i, j), Candidate);
            EXPECT_EQ(result->getHotspotId(i, j), -1);
        }
}

}  // namespace
