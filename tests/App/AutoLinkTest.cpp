// Automatic feature-point linking: the match limit, reuse of nearby
// hotspots, and a textured pair whose offset is known.
#include <opencv2/imgproc.hpp>

#include <random>

#include "FileUtil.h"
#include "Globals.h"
#include "Graphics.h"
#include "HotspotLinker.h"
#include "KeypointMatching.h"
#include "MainWindow.h"
#include "ProgramFixture.h"
#include "ResultData.h"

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
        for (int p = 0; p < 2; ++p) {
            cv::Mat picture = texture(320, 256, p == 0 ? 0 : 12, p == 0 ? 0 : 7);
            wchar_t* path = nullptr;
            ASSERT_GE(result->getFilePath(p, 1, &path), 0);
            ASSERT_TRUE(Graphics::saveCVImage(path, picture));
            delete[] path;
        }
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
