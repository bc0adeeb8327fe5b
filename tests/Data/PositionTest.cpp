/*
 * Checks how ResultData places a survey's pictures on a plane, with x to the east and y to the
 * north: positions from GPS, heights, directions, the position file, the box around all footprints
 * and the conversions between pixels and metres. Tests on the fixture call open() first, which
 * writes a converted folder, opens it and gives each picture its default position. They then set
 * positions of their own where exact numbers are needed. The pixel size test uses static functions
 * and needs no folder.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "DataFolder.h"
#include "Graphics.h"
#include "PanelFrames.h"
#include "Projection.h"
#include "ResultData.h"
#include "TempDir.h"

namespace {

// Width of ground seen per metre of height at an angle of view of 45 degrees, 2 tan(22.5°): from
// 50 m a picture spans about 41.4 m.
const double kSpan = 0.8284271247461901;

class PositionTest : public ::testing::Test {
protected:
    // Has to return void, because ASSERT_TRUE leaves the function without a value. The folder must
    // be written before ResultData is constructed on it.
    void open(int count, const std::vector<std::string>& calibrationLines = {})
    {
        spec = surveySpec(count);
        spec.calibrationLines = calibrationLines;
        ASSERT_TRUE(writeConvertedFolder(dir.path(), spec));
        data.reset(new ResultData(dir.path().c_str()));
        ASSERT_TRUE(data->isAvailable());
        for (int i = 0; i < count; ++i)
            data->setDefaultInternalPositionInfo(i);
    }
    std::wstring positionFile() const { return dir.path() + L"\\cache\\Result_Position_Data.txt"; }

    // Declared before data, so it is destroyed after it: the ResultData is gone before its folder
    // object is.
    TempDir dir{L"pos"};
    ConvertedFolderSpec spec;
    std::unique_ptr<ResultData> data;
};

TEST_F(PositionTest, defaultPositionsComeFromGpsAboutTheSmallestLatitudeAndLongitude)
{
    open(4);
    const double rad = kPi / 180;
    for (int i = 0; i < 4; ++i) {
        double north, east;
        const GPSPictureInfo g = (*data)[i];
        // ll2xy gives north before east, whereas the position has x as east and y as north. The
        // origin combines the smallest latitude and the smallest longitude.
        ll2xy(g.latitude * rad, g.longitude * rad, 35.1 * rad, 139.2 * rad, &north, &east);
        InternalPositionInfo p{};
        data->getPosition(i, &p);
        EXPECT_NEAR(p.x, east, 1e-9);
        EXPECT_NEAR(p.y, north, 1e-9);
        EXPECT_NEAR(p.height, spec.pictures[i].height, 1e-9);  // no calibration log: ground at 0
    }
    data->setHeight(2, 12);
    data->setDirection(2, 0.5);
    // Resetting brings back x and y from GPS but leaves the height and direction set just before.
    data->ResetDefaultInternalPositionInfo(2);
    InternalPositionInfo p{};
    data->getPosition(2, &p);
    EXPECT_DOUBLE_EQ(p.height, 12);
    EXPECT_DOUBLE_EQ(p.direction, 0.5);
    EXPECT_GT(p.x, 1.0);
}

TEST_F(PositionTest, heightIsAboveTheCalibrationPointAndNeverBelowZero)
{
    // GPS heights 60, 60.5, 61 and 61.5 m; the calibration point lies at 61 m.
    open(4, {"2019/05/01 10:00:00.000000 -- Acc: 0 0 0, Gyr: 0 0 0, Mag: 0 0 0, iTOW: 1, Latitude: 35.1, "
             "Longitude: 139.2, Height: 61.0, gpsFixOk: 1, 3D-fix"});
    // 60 - 61 = -1 and 60.5 - 61 = -0.5 are raised to 0; 61.5 - 61 = 0.5 stays.
    const double expected[4] = {0, 0, 0, 0.5};
    for (int i = 0; i < 4; ++i) {
        InternalPositionInfo p{};
        data->getPosition(i, &p);
        EXPECT_DOUBLE_EQ(p.height, expected[i]) << i;
    }
}

TEST_F(PositionTest, positionFileRoundTripsFieldForField)
{
    open(3);
    // The initializer order is x, y, direction, height, while the file puts the height before the
    // direction. The values need no more than six decimals, so they come back exactly.
    const InternalPositionInfo set[3] = {{1.25, -2.5, 0.125, 30}, {-100.5, 7.75, -1.5, 0}, {0, 0, 3.0, 55.5}};
    for (int i = 0; i < 3; ++i)
        data->setPosition(i, &set[i]);
    ASSERT_TRUE(data->savePositionInfo());
    EXPECT_EQ(readFileBytes(positionFile()).substr(0, 48),
              std::string("x:1.250000,y:-2.500000,h:30.000000,dir:0.125000\r"));
    // A new object without default positions, so the values can only come from the file.
    ResultData again(dir.path().c_str());
    ASSERT_TRUE(again.loadPositionInfo());
    for (int i = 0; i < 3; ++i) {
        InternalPositionInfo p{};
        again.getPosition(i, &p);
        EXPECT_DOUBLE_EQ(p.x, set[i].x);
        EXPECT_DOUBLE_EQ(p.y, set[i].y);
        EXPECT_DOUBLE_EQ(p.height, set[i].height);
        EXPECT_DOUBLE_EQ(p.direction, set[i].direction);
        double x = 0, y = 0;
        again.getXY(i, &x, &y);
        EXPECT_DOUBLE_EQ(x, set[i].x);
        EXPECT_DOUBLE_EQ(y, set[i].y);
    }
}

// A short or damaged file used to leave the missing pictures at (0, 0) with
// height 0, which the next save wrote back as if measured.
TEST_F(PositionTest, incompletePositionFilesLoadAsFalseAndChangeNothing)
{
    open(3);
    const std::string good = "x:1,y:2,h:3,dir:0.1\nx:4,y:5,h:6,dir:0.2\n";
    // For three pictures: a line too few, a garbage line among three good ones, a coordinate that
    // is not a number, and an empty file.
    const std::string cases[] = {
        good,
        "x:1,y:2,h:3,dir:0.1\ngarbage\nx:4,y:5,h:6,dir:0.2\nx:7,y:8,h:9,dir:0.3\n",
        "x:1,y:2,h:3,dir:0.1\nx:nan,y:5,h:6,dir:0.2\nx:7,y:8,h:9,dir:0.3\n",
        "",
    };
    InternalPositionInfo before{};
    data->getPosition(1, &before);
    for (const std::string& text : cases) {
        ASSERT_TRUE(writeFileBytes(positionFile(), text));
        EXPECT_FALSE(data->loadPositionInfo()) << text;
        InternalPositionInfo p{};
        data->getPosition(1, &p);
        EXPECT_DOUBLE_EQ(p.x, before.x) << text;
        EXPECT_DOUBLE_EQ(p.height, before.height) << text;
    }
    // One line more than there are pictures is accepted; the first three lines count and the
    // fourth is ignored.
    ASSERT_TRUE(writeFileBytes(positionFile(), good + "x:7,y:8,h:9,dir:0.3\nx:70,y:80,h:90,dir:3\n"));
    EXPECT_TRUE(data->loadPositionInfo());
    InternalPositionInfo p{};
    data->getPosition(2, &p);
    EXPECT_DOUBLE_EQ(p.x, 7);
    EXPECT_DOUBLE_EQ(p.direction, 0.3);
    removeTree(dir.path() + L"\\cache");
    EXPECT_FALSE(data->loadPositionInfo());
}

TEST_F(PositionTest, overviewBoxHoldsEveryTurnedFootprint)
{
    open(2);
    // Picture a is larger and lies to the north-east, so it sets the maxima; b, turned by 30
    // degrees, sets the minima.
    const InternalPositionInfo a{10, 20, 0, 40}, b{-5, 3, kPi / 6, 20};
    data->setPosition(0, &a);
    data->setPosition(1, &b);
    const int w = data->getInfraredWidth(), h = data->getInfraredHeight();
    ASSERT_EQ(w, 32);
    ASSERT_EQ(h, 24);
    const double ma = kSpan * 40 / w, mb = kSpan * 20 / w;
    const double s = std::sin(kPi / 6), c = std::cos(kPi / 6);
    // Half the width of b's turned frame, rounded to whole pixels before scaling: (24 · 0.5 + 32 ·
    // 0.866) / 2 = 19.86 becomes 20. The half height below, 18.39, becomes 18.
    const double hwB = std::floor((h * s + w * c) / 2 + 0.5) * mb;
    const double hhB = std::floor((w * s + h * c) / 2 + 0.5) * mb;
    double minX, minY, maxX, maxY;
    data->getDataAreaSize2(&minX, &minY, &maxX, &maxY);
    EXPECT_NEAR(minX, -5 - hwB, 1e-9);
    EXPECT_NEAR(maxX, 10 + 16 * ma, 1e-9);
    EXPECT_NEAR(minY, 3 - hhB, 1e-9);
    EXPECT_NEAR(maxY, 20 + 12 * ma, 1e-9);

    for (double scale : {0.5, 1.0, 7.25}) {
        int px, py;
        data->gpsPosToPixel(3.3, 14.2, &px, &py, scale);
        double x, y;
        data->pixelToGPSPos(px, py, &x, &y, scale);
        // Going to a pixel and back gives the pixel's upper left corner. x can lose up to one
        // pixel, 1 / scale, and y can gain as much, since pixel rows count down from maxY.
        EXPECT_LE(x, 3.3 + 1e-9);
        EXPECT_GT(x, 3.3 - 1 / scale);
        EXPECT_GE(y, 14.2 - 1e-9);
        EXPECT_LT(y, 14.2 + 1 / scale);
    }
    int px = -1, py = -1;
    data->gpsPosToPixel(0, &px, &py, 2.0);
    EXPECT_EQ(px, static_cast<int>(std::floor((10 - minX) * 2)));
    EXPECT_EQ(py, static_cast<int>(std::floor((maxY - 20) * 2)));
}

TEST_F(PositionTest, singlePictureBoxAndPixel)
{
    open(1);
    const InternalPositionInfo a{0, 0, 0, 50};
    data->setPosition(0, &a);
    const double m = kSpan * 50 / 32;
    double minX, minY, maxX, maxY;
    data->getDataAreaSize2(&minX, &minY, &maxX, &maxY);
    EXPECT_NEAR(maxX - minX, 32 * m, 1e-9);
    EXPECT_NEAR(maxY - minY, 24 * m, 1e-9);
    int px = -1, py = -1;
    data->gpsPosToPixel(0, &px, &py, 3.0);
    // A single picture maps to pixel (0, 0) at this scale, although its centre lies 16 · 1.294 · 3
    // = 62 pixels inside the box.
    EXPECT_EQ(px, 0);
    EXPECT_EQ(py, 0);
}

// The default direction turns each picture so that the panel rows of its
// visible picture run along the plane's axes.
TEST_F(PositionTest, defaultDirectionUndoesThePanelRowAngleOfTheVisiblePicture)
{
    open(2);
    for (double angle : {0.1, 0.3}) {
        VisiblePictureSpec picture;
        picture.angleRad = angle;
        cv::Mat visible = makeVisiblePicture(picture);
        wchar_t* path = nullptr;
        ASSERT_GE(data->getFilePath(1, 0, &path), 0);
        // getFilePath hands over an array that the caller has to release.
        std::unique_ptr<wchar_t[]> owned(path);
        ASSERT_TRUE(Graphics::saveCVImage(owned.get(), visible));
        data->setDefaultDirection(1);
        // The direction has the opposite sign to the row angle, and 0.03 rad (about 1.7 degrees)
        // is allowed for measuring it from the image.
        EXPECT_NEAR(data->getDirection(1), -angle, 0.03) << angle;
    }
}

TEST(PixelSize, conversionsAtFortyFiveDegrees)
{
    struct Case {
        int w;
        double angle, h, v, metres;
    } cases[] = {{640, 45, 50, 640, kSpan * 50}, {320, 45, 10, 32, kSpan * 1}, {100, 90, 5, 10, 1.0}};
    // Last case: at 90 degrees from 5 m the 100 pixels span 2 · 5 · tan(45°) = 10 m, so 10 pixels
    // are 1 m.
    for (const Case& c : cases) {
        EXPECT_NEAR(ResultData::pixelToMeter(c.w, c.angle, c.h, c.v), c.metres, 1e-12);
        EXPECT_NEAR(ResultData::meterToPixel(c.w, c.angle, c.h, c.metres), c.v, 1e-9);
        EXPECT_NEAR(ResultData::getMeterPerPixel(c.w, c.angle, c.h) * ResultData::getPixelPerMeter(c.w, c.angle, c.h),
                    1, 1e-12);
    }
    // An angle of 0 sees no ground and would give a size of zero to divide by; the factor falls
    // back to 1, and 7.5 m stays 7.5 pixels.
    EXPECT_EQ(ResultData::getMeterPerPixel(640, 0, 50), 1);
    EXPECT_EQ(ResultData::meterToPixel(640, 0, 50, 7.5), 7.5);
}

}  // namespace
