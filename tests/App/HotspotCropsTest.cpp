// Crop geometry, the best-picture search and the crops on a folder in the
// data model.
#include <cmath>

#include <opencv2/core.hpp>

#include "DataFolder.h"
#include "FileUtil.h"
#include "Globals.h"
#include "Graphics.h"
#include "HotspotCrops.h"
#include "HotspotLinker.h"
#include "MainWindow.h"
#include "ProgramFixture.h"
#include "ResultData.h"

TEST(HotspotCropGeometry, CanvasTurnsAndHotspotPlace)
{
    struct Case {
        double a;
        int width, height, q;
    } cases[] = {
        {0, 640, 512, 0},
        {1.5707963267948966, 512, 640, 0},
        {2.0, 0, 0, 1},
        {3.3, 0, 0, 2},
        {-0.3, 0, 0, 3},
        {-2.0, 0, 0, 2},
        {0.3, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cropQuarterTurns(c.a), c.q) << c.a;
        CropSize size = cropCanvasSize(c.a, 640, 512);
        if (c.width) {
            EXPECT_EQ(size.width, c.width) << c.a;
            EXPECT_EQ(size.height, c.height) << c.a;
        }
        // Every frame pixel lands inside the turned canvas, as a reference
        // rotation of the frame's corners about their bounding box places it.
        double minX = 1e9, minY = 1e9;
        for (auto [x, y] : {std::pair<double, double>{0, 0}, {640, 0}, {0, 512}, {640, 512}}) {
            minX = std::fmin(minX, std::cos(c.a) * x - std::sin(c.a) * y);
            minY = std::fmin(minY, std::sin(c.a) * x + std::cos(c.a) * y);
        }
        for (auto [x, y] : {std::pair<double, double>{100, 200}, {320, 256}, {600, 30}}) {
            double f, g;
            turnedHotspot(c.a, x, y, 640, 512, &f, &g);
            double refX = std::cos(c.a) * x - std::sin(c.a) * y - minX;
            double refY = std::sin(c.a) * x + std::cos(c.a) * y - minY;
            EXPECT_NEAR(f, refX, 1.0) << c.a << " x " << x;
            EXPECT_NEAR(g, refY, 1.0) << c.a << " y " << y;
        }
    }
    double f, g;
    turnedHotspot(1.5707963267948966, 100, 200, 640, 512, &f, &g);
    EXPECT_NEAR(f, 512 - 200, 1e-9);
    EXPECT_NEAR(g, 100, 1e-9);
}

TEST(HotspotCropGeometry, AnyFrameSizeTurnsLikeItsOwnBox)
{
    CropSize size = cropCanvasSize(0, 320, 240);
    EXPECT_EQ(size.width, 320);
    EXPECT_EQ(size.height, 240);
    double f, g;
    turnedHotspot(1.5707963267948966, 10, 20, 320, 240, &f, &g);
    EXPECT_NEAR(f, 240 - 20, 1e-9);
    EXPECT_NEAR(g, 10, 1e-9);
}

TEST(HotspotCropGeometry, VisibleCropIsSignedAndNeedsAPositiveRatio)
{
    int left, top, width, height;
    ASSERT_TRUE(visibleCropRect(1600, 1200, 640, 512, 1.76, 1.76, 0, 0, &left, &top, &width, &height));
    EXPECT_EQ(width, 1126);
    EXPECT_EQ(height, 901);
    EXPECT_EQ(left, (1600 - 1126) / 2);
    ASSERT_TRUE(visibleCropRect(1600, 1200, 640, 512, 3.0, 3.0, 10, 5, &left, &top, &width, &height));
    EXPECT_EQ(left, (1600 - 1920) / 2 + 10) << "a crop beyond the picture starts left of it";
    EXPECT_EQ(top, (1200 - 1536) / 2 - 5);
    EXPECT_FALSE(visibleCropRect(1600, 1200, 640, 512, 0, 1.76, 0, 0, &left, &top, &width, &height));
    EXPECT_FALSE(visibleCropRect(1600, 1200, 640, 512, NAN, 1.76, 0, 0, &left, &top, &width, &height));
    EXPECT_FALSE(visibleCropRect(1600, 1200, 640, 512, 1.76, -1, 0, 0, &left, &top, &width, &height));
}

TEST(HotspotCropGeometry, CornersOutsideThePicture)
{
    EXPECT_EQ(Picturesizecheck(640, 512, 1, 100, 100), 0);
    EXPECT_EQ(Picturesizecheck(640, 512, 1, 400, 100), 4);
    EXPECT_EQ(Picturesizecheck(640, 512, 2, 50, 130), 4);
    EXPECT_EQ(Picturesizecheck(640, 512, 0.5, 600, 500), 0);
    EXPECT_EQ(Picturesizecheck(640, 512, 1, 400, 300), 4);
}

TEST_F(ProgramTest, AnUnlinkedHotspotIsItsOwnBestPictureAndWritesNoFile)
{
    openFolder(3);
    result->addHotspot(1, 5, 5, Enabled);
    result->initHotspotOverallPosition();
    for (int p = result->getDataCount() - 1; p >= 0; --p)
        for (int j = 0; j < result->getHotspotCount(p); ++j)
            result->getHotspotOverallPosition(p, j);
    ASSERT_EQ(result->getAllHotspotCount(), 1);
    std::wstring scratch = result->selcetIR();
    EXPECT_EQ(window->saveHotspotPictureAlgorithm(0, 12.0, 2), 1);
    EXPECT_FALSE(existFile(scratch.c_str()));
}

TEST_F(ProgramTest, CropsAreWrittenForTheEntryPosition)
{
    openFolder(2);
    result->addHotspot(0, 10, 8, Enabled);
    result->addHotspot(1, 12, 9, Enabled);
    result->initHotspotOverallPosition();
    for (int p = result->getDataCount() - 1; p >= 0; --p)
        for (int j = 0; j < result->getHotspotCount(p); ++j)
            result->getHotspotOverallPosition(p, j);
    ASSERT_EQ(result->getAllHotspotCount(), 2);
    // Two entries naming the same unique hotspot get a pair of crops each.
    window->hotspotIdList = {HotspotIdList{1, 1.0, 0, 0, 0}, HotspotIdList{1, 1.0, 0, 0, 0}};
    std::vector<std::wstring> failed;
    EXPECT_TRUE(window->saveHotspotCrops(&failed));
    EXPECT_TRUE(failed.empty());
    for (int n : {0, 1}) {
        EXPECT_TRUE(existFile(result->getfileNameIr(n))) << n;
        EXPECT_TRUE(existFile(result->getfileNameVb(n))) << n;
    }
    EXPECT_FALSE(existFile(result->getfileNameIr(-1)));
}

namespace {

unsigned brightFrame(int picture, int, int)
{
    return 0x406080 + 0x101010 * picture;
}

}  // namespace

// The best picture's score is the share of black pixels of its search crop:
// a picture whose file cannot be read draws nothing, scores as black and
// never wins; one that shows the hotspot wins over the hotspot's own.
TEST_F(ProgramTest, TheBestPictureIsTheLinkedOneWithTheFewestBlackPixels)
{
    openFolder(3);
    paintInfraredPictures(brightFrame);
    result->addHotspot(0, 16, 12, Enabled);
    result->addHotspot(1, 16, 12, Enabled);
    ASSERT_GE(hotspotLinker->add(0, 0, 1, 0), 0);
    result->initHotspotOverallPosition();
    for (int p = result->getDataCount() - 1; p >= 0; --p)
        for (int j = 0; j < result->getHotspotCount(p); ++j)
            result->getHotspotOverallPosition(p, j);
    ASSERT_EQ(result->getAllHotspotCount(), 1);
    HotspotNumber own = result->getAllHotspotNo(0);
    const int other = own.picture == 0 ? 1 : 0;
    std::wstring scratch = result->selcetIR();

    // The hotspot's own picture cannot be read: the linked one wins.
    wchar_t* ownFile = nullptr;
    result->getFilePath(own.picture, 1, &ownFile);
    ASSERT_TRUE(DeleteFileW(ownFile));
    delete[] ownFile;
    EXPECT_EQ(window->saveHotspotPictureAlgorithm(0, 0.1, 2), other);
    EXPECT_TRUE(existFile(scratch.c_str())) << "the search writes its scratch crop";

    // Neither can be read: every score is black and the own picture stays.
    wchar_t* otherFile = nullptr;
    result->getFilePath(other, 1, &otherFile);
    ASSERT_TRUE(DeleteFileW(otherFile));
    delete[] otherFile;
    EXPECT_EQ(window->saveHotspotPictureAlgorithm(0, 0.1, 2), own.picture);
}

// Without a visible crop setting the visible crop cannot be cut; it is
// written black, as for a picture that cannot be read, so that an earlier
// report's crop at that position is not embedded as this hotspot's.
TEST_F(ProgramTest, ARefusedVisibleCropReplacesAnEarlierReportsCrop)
{
    struct Case {
        double ratioX, ratioY;
    } cases[] = {{0, 1.76}, {1.76, -1}, {NAN, 1.76}};
    openFolder(2);
    addUniqueHotspot(0, 16, 12);
    window->hotspotIdList = {HotspotIdList{0, 1.0, 0, 0, 0}};
    const std::wstring visibleCrop = result->getfileNameVb(0);
    for (const Case& c : cases) {
        ASSERT_TRUE(saveJpeg(visibleCrop, 64, 48, [](int, int) { return 0xF0F0F0u; }));
        result->setCameraRatio(c.ratioY, c.ratioX);
        std::vector<std::wstring> failed;
        EXPECT_TRUE(window->saveHotspotCrops(&failed)) << c.ratioX << " " << c.ratioY;
        cv::Mat crop = Graphics::loadCVImage(visibleCrop.c_str());
        ASSERT_FALSE(crop.empty());
        double brightest = 0;
        cv::minMaxLoc(crop.reshape(1), nullptr, &brightest);
        EXPECT_LT(brightest, 16) << c.ratioX << " " << c.ratioY << ": the earlier crop stayed";
        EXPECT_TRUE(existFile(result->getfileNameIr(0)));
    }
}
