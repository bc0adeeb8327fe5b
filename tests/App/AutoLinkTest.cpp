// Automatic feature-point linking: the match limit, reuse of nearby
// hotspots, a textured pair whose offset is known, and the unique hotspots
// and total after a run.
#include <opencv2/imgproc.hpp>

#include <omp.h>

#include <array>
#include <atomic>
#include <random>
#include <thread>

#include "ControlPanel.h"
#include "Controls.h"
#include "FileUtil.h"
#include "Globals.h"
#include "Graphics.h"
#include "HotspotLinker.h"
#include "KeypointMatching.h"
#include "MainWindow.h"
#include "ProgramFixture.h"
#include "ResultData.h"
#include "WindowTestSupport.h"
#include "window_ids.h"

namespace {

// Two keypoints sets of one descriptor each, `bits` bits apart.
void descriptorPair(int bits, PreparedPicture* a, PreparedPicture* b)
{
    a->keypoints = {cv::KeyPoint(10.5f, 20.7f, 5)};
    b->keypoints = {cv::KeyPoint(30.2f, 40.9f, 5)};
    a->descriptors = cv::Mat::zeros(1, 64, CV_8U);
    b->descriptors = cv::Mat::zeros(1, 64, CV_8U);
    for (int k = 0; k < bits; ++k)
        b->descriptors.at<uchar>(0, k / 8) |= static_cast<uchar>(1 << (k % 8));
}

// A picture of random blobs, and the same scene moved by (dx, dy).
cv::Mat texture(int width, int height, int dx, int dy)
{
    cv::Mat big(height + 80, width + 80, CV_8UC3, cv::Scalar(40, 40, 40));
    std::mt19937 random(7);
    std::uniform_int_distribution<int> x(0, big.cols - 1), y(0, big.rows - 1), r(2, 9), c(60, 255);
    for (int k = 0; k < 400; ++k)
        cv::circle(big, cv::Point(x(random), y(random)), r(random), cv::Scalar(c(random), c(random), c(random)),
                   cv::FILLED);
    return big(cv::Rect(40 - dx, 40 - dy, width, height)).clone();
}

// Writes picture p's infrared picture as texture(width, height) moved by
// shift(p), for each of the folder's first n pictures.
template <typename Shift>
void writeTextures(int n, int width, int height, Shift shift)
{
    for (int p = 0; p < n; ++p) {
        const cv::Point d = shift(p);
        cv::Mat picture = texture(width, height, d.x, d.y);
        wchar_t* path = nullptr;
        ASSERT_GE(result->getFilePath(p, 1, &path), 0);
        ASSERT_TRUE(Graphics::saveCVImage(path, picture));
        delete[] path;
    }
}

}  // namespace

TEST(KeypointMatch, OnlyMatchesBelowTheLimitAreUsed)
{
    for (auto [bits, used] : {std::pair<int, bool>{39, true}, {40, false}, {0, true}, {64, false}}) {
        PreparedPicture a, b;
        descriptorPair(bits, &a, &b);
        cv::Point2f pa, pb;
        EXPECT_EQ(bestKeypointMatch(a, b, &pa, &pb), used) << bits;
        if (used) {
            EXPECT_FLOAT_EQ(pa.x, 10.5f);
            EXPECT_FLOAT_EQ(pb.y, 40.9f);
        }
    }
    PreparedPicture empty, some;
    descriptorPair(0, &some, &some);
    cv::Point2f pa, pb;
    EXPECT_FALSE(bestKeypointMatch(empty, some, &pa, &pb));
}

TEST(KeypointMatch, EmptyOrOddPicturesDescribeNothing)
{
    PreparedPicture prepared;
    EXPECT_FALSE(preparePicture(cv::Mat(), &prepared));
    EXPECT_TRUE(prepared.keypoints.empty());
    EXPECT_TRUE(preparePicture(cv::Mat(8, 8, CV_8UC3, cv::Scalar(9, 9, 9)), &prepared));
    EXPECT_TRUE(prepared.keypoints.empty());
}

TEST_F(ProgramTest, AMatchedPointReusesAHotspotNearerThanEightPixels)
{
    openFolder(2);
    result->addHotspot(0, 100, 50, Enabled);
    EXPECT_EQ(keypointHotspot(result, 0, cv::Point2f(107.9f, 50.2f)), 0) << "7 pixels (49 < 64)";
    EXPECT_EQ(result->getHotspotCount(0), 1);
    EXPECT_EQ(keypointHotspot(result, 0, cv::Point2f(108.0f, 50.0f)), 1) << "8 pixels adds a point";
    EXPECT_EQ(result->getHotspotType(0, 1), Keypoint);
    EXPECT_EQ(result->getHotspotId(0, 1), -1);
}

class TexturedPairTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        openFolder(2);
        ASSERT_NO_FATAL_FAILURE(writeTextures(2, 320, 256, [](int p) { return p == 0 ? cv::Point(0, 0) : cv::Point(12, 7); }));
    }
};

TEST_F(TexturedPairTest, OneLinkWhoseEndsDifferByTheShift)
{
    window->KeyPointAutoDetect(0);
    ASSERT_EQ(hotspotLinker->linkCount(), 1);
    ASSERT_EQ(result->getHotspotCount(0), 1);
    ASSERT_EQ(result->getHotspotCount(1), 1);
    POINT a, b;
    result->getHotspot(0, 0, &a);
    result->getHotspot(1, 0, &b);
    EXPECT_NEAR(b.x - a.x, 12, 1);
    EXPECT_NEAR(b.y - a.y, 7, 1);

    window->KeyPointAutoDetect(0);
    EXPECT_EQ(result->getHotspotCount(0), 1) << "a second run reuses the points";
    EXPECT_EQ(result->getHotspotCount(1), 1);
    window->KeyPointAutoDetect(1);
    EXPECT_EQ(result->getHotspotCount(1), 1) << "the last picture has no next one";
}

TEST_F(TexturedPairTest, TheButtonRunsTheJobAndSavesPointsWithLinks)
{
    {
        BoxAnswerer boxes({IDNO});
        window->HotspotAutoLink();
    }
    EXPECT_EQ(hotspotLinker->linkCount(), 0);
    EXPECT_FALSE(window->hotspotChanged);
    {
        BoxAnswerer boxes({IDYES});
        window->HotspotAutoLink();
    }
    EXPECT_EQ(hotspotLinker->linkCount(), 1);
    EXPECT_TRUE(window->hotspotChanged);
    std::string hotspots = readFileBytes(result->getHotspotFileName());
    std::string links = readFileBytes(result->getHotspotLinkFileName());
    EXPECT_NE(hotspots.find("enable:3"), std::string::npos) << hotspots;
    EXPECT_FALSE(links.empty());
}

// The HOME panel's hotspot total.
std::wstring homeTotal(MainWindow* window)
{
    HWND panel = window->getControlPanel()->getPanelGroupBox()->getHandle();
    HWND summary = FindWindowExW(panel, nullptr, L"Button", L"選択データ内容");
    HWND label = FindWindowExW(summary, nullptr, L"Static", L"ホットスポット総数:");
    return label ? windowText(GetWindow(label, GW_HWNDNEXT)) : L"(no total)";
}

TEST_F(TexturedPairTest, HotspotsTheRunLinksCountOnceInTheTotalShownAfterIt)
{
    // A confirmed hotspot at each end of the pair's best match: the run
    // reuses them as its feature points and links the two.
    FreshKeypoints source(result);
    cv::Point2f a, b;
    ASSERT_TRUE(bestKeypointMatch(*source.prepared(0), *source.prepared(1), &a, &b));
    result->addHotspot(0, static_cast<int>(a.x), static_cast<int>(a.y), Enabled);
    result->addHotspot(1, static_cast<int>(b.x), static_cast<int>(b.y), Enabled);
    window->getHotspotOverallPosition();
    window->updateInfo();
    ASSERT_EQ(result->getAllHotspotCount(), 2);
    ASSERT_EQ(homeTotal(window), L"2");
    {
        BoxAnswerer boxes({IDYES});
        window->HotspotAutoLink();
    }
    ASSERT_EQ(hotspotLinker->linkCount(), 1);
    EXPECT_EQ(result->getHotspotCount(0), 1) << "the hotspots stand for the matched points";
    EXPECT_EQ(result->getAllHotspotCount(), 1);
    EXPECT_EQ(uniqueHotspotOf(1, 0), 0) << "the later picture's member stands for the group";
    EXPECT_EQ(homeTotal(window), L"1");
}

// A report pick that the job links to an enabled hotspot of the next
// picture: that hotspot numbers the group from then on, and the pick must
// follow it rather than keep the number that now belongs to the next
// hotspot of its own picture.
TEST_F(TexturedPairTest, APickLinkedByTheJobFollowsItsGroup)
{
    // Where the job's one match lies, found by a first run.
    window->KeyPointAutoDetect(0);
    ASSERT_EQ(hotspotLinker->linkCount(), 1);
    POINT a, b;
    result->getHotspot(0, 0, &a);
    result->getHotspot(1, 0, &b);
    hotspotLinker->clear();
    result->clearHotspot();
    result->addHotspot(1, b.x, b.y, Enabled);
    result->addHotspot(0, a.x, a.y, Enabled);
    result->addHotspot(0, (a.x + 160) % 320, (a.y + 128) % 256, Enabled);
    rebuildUniqueHotspots();
    window->makeHotpotIdList(uniqueHotspotOf(0, 0), 1.0);
    const int other = uniqueHotspotOf(0, 1);
    {
        BoxAnswerer boxes({IDYES});
        window->HotspotAutoLink();
    }
    ASSERT_EQ(hotspotLinker->linkCount(), 1);
    ASSERT_EQ(result->getHotspotCount(1), 1) << "the job linked the enabled hotspot";
    window->canvasUpdate();
    ASSERT_EQ(window->getHotspotIdListSize(), 1);
    // Drawn before the unique list is rebuilt, and after.
    EXPECT_NE(window->getHotspotIdListId(0), other);
    EXPECT_EQ(window->getHotspotIdListId(0), uniqueHotspotOf(1, 0));
    window->getHotspotOverallPosition();
    EXPECT_EQ(window->getHotspotIdListId(0), uniqueHotspotOf(1, 0));
    window->makeHotpotIdList(uniqueHotspotOf(1, 0), 2.0);
    EXPECT_EQ(window->getHotspotIdListSize(), 1) << "picked again: the same entry";
}

TEST_F(ProgramTest, AStoppedRunKeepsItsLinksAndPointsSaved)
{
    // The job describes the pictures of a few pairs a thread side by side
    // before it links them: several such runs of full-size frames, so that
    // the stop comes while it is busy.
    const int n = 4 * 4 * omp_get_max_threads() + 1;
    openFolder(n);
    // Every neighbouring pair is the textured scene and its shifted copy.
    ASSERT_NO_FATAL_FAILURE(writeTextures(n, 640, 512, [](int p) { return cv::Point(12 * (p % 2), 7 * (p % 2)); }));
    bool stopped = false;
    std::thread driver([&, ui = GetCurrentThreadId(), owner = window->getHandle()] {
        HWND question = waitForOwnedDialog(ui, owner);
        if (!question)
            return;
        SendMessageW(question, WM_COMMAND, IDYES, 0);
        HWND progress = waitForDialog(ui, L"特徴点を検出しています");
        if (!progress)
            return;
        HWND bar = GetDlgItem(progress, IDC_PROGRESS_BAR);
        for (int i = 0; i < 2000 && SendMessageW(bar, PBM_GETPOS, 0, 0) < 1; ++i)
            Sleep(5);
        PostMessageW(progress, WM_CLOSE, 0, 0);
        HWND confirm = waitForOwnedDialog(ui, progress);
        if (!confirm)
            return;
        SendMessageW(confirm, WM_COMMAND, IDYES, 0);
        stopped = true;
    });
    window->HotspotAutoLink();
    driver.join();
    ASSERT_TRUE(stopped);
    const int links = hotspotLinker->linkCount();
    EXPECT_GE(links, 1) << "the pairs done before the stop are linked";
    EXPECT_EQ(result->getHotspotCount(n - 1), 0) << "the run ended before the last pair";
    EXPECT_TRUE(window->hotspotChanged);

    ResultData saved(folder->path().c_str());
    ASSERT_TRUE(saved.loadHotspot(result->getHotspotFileName()));
    HotspotLinker savedLinks(&saved);
    ASSERT_TRUE(savedLinks.loadFrom(result->getHotspotLinkFileName()));
    EXPECT_EQ(savedLinks.linkCount(), links) << "every link names saved hotspots";
    for (int p = 0; p < n; ++p) {
        ASSERT_EQ(saved.getHotspotCount(p), result->getHotspotCount(p)) << p;
        for (int j = 0; j < saved.getHotspotCount(p); ++j)
            EXPECT_EQ(saved.getHotspotId(p, j), result->getHotspotId(p, j)) << p << "," << j;
    }
}

namespace {

struct LinkSnapshot {
    std::vector<std::vector<std::array<int, 4>>> hotspots;
    std::vector<LinkGroup> groups;
    bool operator==(const LinkSnapshot& other) const
    {
        if (hotspots != other.hotspots || groups.size() != other.groups.size())
            return false;
        for (size_t g = 0; g < groups.size(); ++g) {
            if (groups[g].size() != other.groups[g].size())
                return false;
            for (size_t k = 0; k < groups[g].size(); ++k)
                if (groups[g][k].picture != other.groups[g][k].picture || groups[g][k].index != other.groups[g][k].index)
                    return false;
        }
        return true;
    }
};

LinkSnapshot snapshot()
{
    LinkSnapshot s;
    for (int p = 0; p < result->getDataCount(); ++p) {
        s.hotspots.emplace_back();
        for (int j = 0; j < result->getHotspotCount(p); ++j) {
            POINT at;
            result->getHotspot(p, j, &at);
            s.hotspots.back().push_back({static_cast<int>(at.x), static_cast<int>(at.y), result->getHotspotType(p, j),
                                         result->getHotspotId(p, j)});
        }
    }
    for (int g = 0; g < hotspotLinker->linkCount(); ++g)
        s.groups.push_back((*hotspotLinker)[g]);
    return s;
}

// The feature-point links of the first n pictures made one picture after
// the other from `source`, with no hotspot or link before them.
void linkOneByOne(KeypointSource& source, int n, bool around)
{
    result->clearHotspot();
    hotspotLinker->clear();
    for (int i = 0; i < n; ++i)
        around ? linkAroundPictureKeypoints(result, hotspotLinker, source, i)
               : linkNextPictureKeypoints(result, hotspotLinker, source, i);
}

}  // namespace

TEST_F(ProgramTest, CachedDescriptionsGiveTheSameRunAsFreshOnes)
{
    const int n = 3;
    openFolder(n);
    ASSERT_NO_FATAL_FAILURE(writeTextures(n, 320, 256, [](int p) { return cv::Point(12 * (p % 2) + p, 7 * (p % 2)); }));
    for (bool around : {false, true}) {
        SCOPED_TRACE(around ? "four neighbours" : "next picture");
        FreshKeypoints fresh(result);
        linkOneByOne(fresh, n, around);
        const LinkSnapshot expected = snapshot();
        EXPECT_GE(expected.groups.size(), 1u);
        // A budget of nothing, of one description at a time, and of all.
        size_t peakOfOne = 0;
        for (size_t budget : {size_t{0}, size_t{1}, kKeypointCacheBytes}) {
            CachedKeypoints cached(result, budget);
            linkOneByOne(cached, n, around);
            EXPECT_TRUE(snapshot() == expected) << budget;
            if (budget == 0) {
                EXPECT_EQ(cached.hitCount(), 0);
            }
            if (budget == 1)
                peakOfOne = cached.peakBytes();
            if (budget == kKeypointCacheBytes) {
                EXPECT_EQ(cached.missCount(), n) << "each picture described once";
                EXPECT_LT(peakOfOne, cached.peakBytes()) << "a small budget keeps fewer";
            }
        }
    }
}

TEST_F(ProgramTest, TheJobsRunLinksAsOnePairAfterTheOther)
{
    // More pictures than one of the job's runs, so that descriptions are
    // carried from one run to the next and a point placed by one run's
    // last pair is reused by the next run's first.
    const int n = 4 * omp_get_max_threads() + 3;
    openFolder(n);
    ASSERT_NO_FATAL_FAILURE(writeTextures(n, 320, 256, [](int p) { return cv::Point(12 * (p % 2) + p % 3, 7 * (p % 2)); }));
    for (bool around : {false, true}) {
        SCOPED_TRACE(around ? "four neighbours" : "next picture");
        // The serial run with descriptions kept (the same run as with fresh
        // ones, above).
        CachedKeypoints serial(result, kKeypointCacheBytes);
        linkOneByOne(serial, n, around);
        const LinkSnapshot expected = snapshot();
        EXPECT_GE(expected.groups.size(), 1u);

        result->clearHotspot();
        hotspotLinker->clear();
        std::atomic<int> cancel{0}, progress{0};
        linkKeypointRun(result, hotspotLinker, around, cancel, progress);
        EXPECT_TRUE(snapshot() == expected);
        EXPECT_EQ(progress, 100);

        result->clearHotspot();
        hotspotLinker->clear();
        cancel = 1;
        progress = 0;
        linkKeypointRun(result, hotspotLinker, around, cancel, progress);
        EXPECT_EQ(hotspotLinker->linkCount(), 0) << "a job stopped before it began links nothing";
        EXPECT_EQ(progress, 0);
    }
}
