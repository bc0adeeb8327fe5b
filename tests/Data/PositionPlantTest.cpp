#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Plant.h"
#include "TiffConverter.h"
#include "ResultData.h"
#include "TempDir.h"

namespace {

// The flight's GPS fixes come back as the plane positions they were made
// from (up to the result file's eight decimals, about a millimetre).
TEST(PositionPlant, defaultPositionsMatchTheFlightsGroundTruth)
{
    PlantSpec spec;
    spec.lines = 3;
    spec.shotsPerLine = 4;
    spec.frameWidth = 64;
    spec.frameHeight = 48;
    const PlantTruth plant = makePlant(spec);
    TempDir dir(L"flight");
    ASSERT_TRUE(writePlantFolder(dir.path(), plant));
    ResultData data(dir.path().c_str());
    ASSERT_TRUE(data.isAvailable());
    ASSERT_EQ(data.getDataCount(), 12);
    for (int i = 0; i < 12; ++i)
        data.setDefaultInternalPositionInfo(i);
    for (int i = 0; i < 12; ++i) {
        InternalPositionInfo p{};
        data.getPosition(i, &p);
        EXPECT_NEAR(p.x, plant.shots[i].x, 5e-3) << i;
        EXPECT_NEAR(p.y, plant.shots[i].y, 5e-3) << i;
        EXPECT_NEAR(p.height, plant.shots[i].height, 1e-3) << i;
    }

    // With the flight's headings as directions, the overview box holds every
    // footprint (to the box's rounding to whole pixels); its conversions
    // round trip.
    const double pixel = 0.8284271247461901 * (spec.height + spec.heightJitter) / spec.frameWidth;
    for (int i = 0; i < 12; ++i)
        data.setDirection(i, plant.shots[i].heading);
    double minX, minY, maxX, maxY;
    data.getDataAreaSize2(&minX, &minY, &maxX, &maxY);
    for (int i = 0; i < 12; ++i)
        for (int corner = 0; corner < 4; ++corner) {
            const cv::Point2d g =
                plantGroundPoint(plant, i, corner % 2 ? spec.frameWidth - 1 : 0, corner / 2 ? spec.frameHeight - 1 : 0);
            EXPECT_GE(g.x, minX - pixel);
            EXPECT_LE(g.x, maxX + pixel);
            EXPECT_GE(g.y, minY - pixel);
            EXPECT_LE(g.y, maxY + pixel);
        }
    for (int i = 0; i < 12; ++i) {
        int px, py;
        data.gpsPosToPixel(i, &px, &py, 4.0);
        double x, y;
        data.pixelToGPSPos(px, py, &x, &y, 4.0);
        EXPECT_NEAR(x, plant.shots[i].x, 0.25 + 5e-3);
        EXPECT_NEAR(y, plant.shots[i].y, 0.25 + 5e-3);
    }
}

// The same flight as the drone leaves it: converted, its positions and
// heights agree with the truth (TIFF positions in microseconds of arc).
TEST(PositionPlant, theRawFlightConvertsToTheSamePositions)
{
    PlantSpec spec;
    spec.lines = 2;
    spec.shotsPerLine = 3;
    spec.frameWidth = 64;
    spec.frameHeight = 48;
    const PlantTruth plant = makePlant(spec);
    TempDir dir(L"raw");
    ASSERT_TRUE(writeRawPlantFolder(dir.path(), plant));
    ASSERT_EQ(TiffConverter::convert(dir.path().c_str(), nullptr), ConvertOk);
    ResultData data(dir.path().c_str());
    ASSERT_TRUE(data.isAvailable());
    ASSERT_EQ(data.getDataCount(), 6);
    ASSERT_EQ(data.getInfraredWidth(), 64);
    for (int i = 0; i < 6; ++i) {
        data.setDefaultInternalPositionInfo(i);
        InternalPositionInfo p{};
        data.getPosition(i, &p);
        EXPECT_NEAR(p.x, plant.shots[i].x, 5e-3) << i;
        EXPECT_NEAR(p.y, plant.shots[i].y, 5e-3) << i;
        EXPECT_NEAR(p.height, plant.shots[i].height, 2e-3) << i;
    }
    int w = 0, h = 0;
    std::unique_ptr<float[]> frame(data.getTempData(0, &w, &h, nullptr));
    ASSERT_TRUE(frame);
    const std::vector<float> truth = plantFrame(plant, 0);
    for (size_t n = 0; n < truth.size(); n += 97)
        EXPECT_NEAR(frame[n], truth[n], 0.03);
}

}  // namespace
