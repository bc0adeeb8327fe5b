// The view of the main canvas, picture placement and the picture cache.
#include <cmath>
#include <string>

#include "Globals.h"
#include "Graphics.h"
#include "MainCanvas.h"
#include "MainWindow.h"
#include "PictureCache.h"
#include "ProgramFixture.h"
#include "ResultData.h"
#include "TempPictures.h"
#include "ViewMath.h"

namespace {

TEST(ViewMath, FitRatio)
{
    struct Case {
        double w, h, boxW, boxH, ratio;
    } cases[] = {
        {960, 960, 120, 80, 8},   // the box's width decides
        {960, 960, 80, 120, 8},   // its height
        {960, 960, 0, 80, 12},    // no width: the height alone
        {960, 960, 120, 0, 8},    // no height: the width alone
        {960, 960, 0, 0, 10},     // no extent: the empty view's ratio
        {0, 0, 120, 80, 10},      // no canvas yet
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(fitViewRatio(c.w, c.h, c.boxW, c.boxH), c.ratio) << c.boxW << " x " << c.boxH;
}

TEST(ViewMath, WheelNotches)
{
    struct Case {
        double ratio;
        int notches;
        bool folder;
        double fit;
        double expected;
    } cases[] = {
        {8, 1, true, 8, 8.8},
        {8.8, -1, true, 8, 8},
        {8, -1, true, 8, 8},      // below the fit: stays at the fit
        {95, 1, true, 8, 100},    // above the upper limit
        {100, 3, true, 8, 100},
        {50, 1, true, 200, 200},  // a fit above 100 raises the zoom to it
        {0, 1, true, 0.5, 11},    // no scale yet counts as 1
        {10, -40, false, 0, 10 / std::pow(1.1, 40)},  // no lower limit without a folder
        {20, 2, true, 8, 20 * 1.1 * 1.1},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(zoomedViewRatio(c.ratio, c.notches, c.folder, c.fit), c.expected, 1e-9)
            << c.ratio << " by " << c.notches;
}

TEST(ViewMath, ZeroNotchesKeepTheRatioExactly)
{
    // A drag step must not move the scale by a rounding step: the picture
    // cache matches it exactly.
    for (double ratio : {8.8000000000000007, 7.3, 0.1 * 3, 99.99999999999})
        EXPECT_EQ(zoomedViewRatio(ratio, 0, true, 0.01), ratio);
}

TEST(ViewMath, VisibleCrop)
{
    struct Case {
        int iw, ih;
        double ratioX, ratioY, offsetX, offsetY;
        VisibleCrop crop;
    } cases[] = {
        {640, 512, 1.76, 1.76, 0, 0, {237, 149, 1126, 901}},
        {640, 512, 1.76, 1.76, 10, 20, {247, 129, 1126, 901}},
        {640, 512, 1, 1, 0, 0, {480, 344, 640, 512}},
        // Larger than the normalised picture: the crop reaches beyond it.
        {640, 512, 3, 3, 0, 0, {-160, -168, 1920, 1536}},
    };
    for (const Case& c : cases) {
        VisibleCrop crop = visibleCrop(c.iw, c.ih, c.ratioX, c.ratioY, c.offsetX, c.offsetY);
        EXPECT_EQ(crop.left, c.crop.left);
        EXPECT_EQ(crop.top, c.crop.top);
        EXPECT_EQ(crop.width, c.crop.width);
        EXPECT_EQ(crop.height, c.crop.height);
    }
}

TEST(ViewMath, PreparedRatio)
{
    struct Case {
        double ratio, prepared;
    } cases[] = {{-1, 1}, {NAN, 1}, {0, 0}, {0.5, 0.5}, {10, 10}, {10.5, 10}, {250, 10}};
    for (const Case& c : cases)
        EXPECT_EQ(preparedPictureRatio(c.ratio), c.prepared) << c.ratio;
}

TEST(CanvasTexts, PictureId)
{
    EXPECT_EQ(pictureIdText(-1, 25), L"---/025");
    EXPECT_EQ(pictureIdText(4, 25), L"005/025");
    EXPECT_EQ(pictureIdText(0, 1), L"001/001");
    EXPECT_EQ(pictureIdText(1233, 9999), L"1234/9999");
}

TEST(CanvasRings, HotspotRing)
{
    struct Case {
        double temperature, average, threshold;
        bool listed;
        COLORREF colour;
        int width;
    } cases[] = {
        {55, 30, 5, false, RGB(0, 255, 255), 4},
        {54.9, 30, 5, false, RGB(0, 96, 255), 2},
        {90, 30, 5, true, RGB(255, 150, 0), 2},
        {20, -10, 5, false, RGB(0, 255, 255), 4},  // a negative limit: 20 degrees
        {19.9, -10, 5, false, RGB(0, 96, 255), 2},
        {90, NAN, 5, false, RGB(0, 96, 255), 2},   // no panel average
    };
    for (const Case& c : cases) {
        HotspotRing ring = hotspotRing(c.temperature, c.average, c.threshold, c.listed);
        EXPECT_EQ(ring.colour, c.colour) << c.temperature;
        EXPECT_EQ(ring.width, c.width) << c.temperature;
    }
}

TEST(CanvasBlocks, SplitGrid)
{
    const Vector2D c[4] = {{0, 0}, {0, 6}, {9, 6}, {9, 0}};
    std::vector<SplitLine> lines = splitGridLines(c, 3, 2);
    ASSERT_EQ(lines.size(), 3u);
    // Two lines across c0-c3 / c1-c2, one across c0-c1 / c3-c2.
    EXPECT_DOUBLE_EQ(lines[0].from.x, 3);
    EXPECT_DOUBLE_EQ(lines[0].to.x, 3);
    EXPECT_DOUBLE_EQ(lines[0].to.y, 6);
    EXPECT_DOUBLE_EQ(lines[1].from.x, 6);
    EXPECT_DOUBLE_EQ(lines[2].from.y, 3);
    EXPECT_DOUBLE_EQ(lines[2].from.x, 0);
    EXPECT_DOUBLE_EQ(lines[2].to.x, 9);
    EXPECT_TRUE(splitGridLines(c, 1, 0).empty());
}

}  // namespace
