/*
 * Checks hotspot detection on a synthetic plant whose hotspot positions are known in advance. The
 * suite makes the plant once; for each test it is written to a fresh folder and opened as
 * ResultData, and the points detectHotspot leaves per picture are compared with the planted ones.
 * The mask comes from stored cells, from none, so that the whole frame is searched, or from the
 * panel finder.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Plant.h"
#include "ResultData.h"
#include "ResultJson.h"
#include "TempDir.h"

namespace {

// Gives the points as one text, so a single comparison covers count, positions and order.
// foundPoints must keep the same format.
std::string expectedPoints(const std::vector<PlantFramePoint>& truth)
{
    std::string s;
    for (const PlantFramePoint& p : truth)
        s += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    return s;
}

std::string foundPoints(const ResultData& data, int i)
{
    std::string s;
    for (int j = 0; j < data.getHotspotCount(i); ++j) {
        POINT p;
        data.getHotspot(i, j, &p);
        s += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    }
    return s;
}

class DetectPlantTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        PlantSpec spec;
        // 2 lines with 2 shots each give the four pictures that SetUp expects.
        spec.lines = 2;
        spec.shotsPerLine = 2;
        spec.panelHotspotChance = 0.03;
        plant = new PlantTruth(makePlant(spec));
    }
    static void TearDownTestSuite() { delete plant; }
    void SetUp() override
    {
        // A failed ASSERT here keeps the test body from running, so the bodies may use data
        // unchecked.
        ASSERT_TRUE(writePlantFolder(dir.path(), *plant));
        data.reset(new ResultData(dir.path().c_str()));
        ASSERT_TRUE(data->isAvailable());
        ASSERT_EQ(data->getDataCount(), 4);
    }
    void storeTruthCells()
    {
        for (int i = 0; i < data->getDataCount(); ++i)
            ASSERT_TRUE(setPanels(*data, i, plant->frames[i].cells));
    }

    static PlantTruth* plant;
    TempDir dir{L"plant"};
    // Declared after dir, so it is destroyed before the folder object.
    std::unique_ptr<ResultData> data;
};

PlantTruth* DetectPlantTest::plant = nullptr;

TEST_F(DetectPlantTest, thePlantHasHotspotsOnPanelsAndOnTheGroundInView)
{
    size_t panel = 0, whole = 0;
    for (const PlantFrameTruth& f : plant->frames) {
        panel += f.onPanels.size();
        whole += f.wholeFrame.size();
        EXPECT_GT(f.cells.size(), 100u);
    }
    EXPECT_GE(panel, 6u);
    // At least one hotspot must lie off the panels, or the check for none on the ground would
    // prove nothing.
    EXPECT_GT(whole, panel);
}

TEST_F(DetectPlantTest, storedCellsFindEveryPanelHotspotOnceAndNoneOnTheGround)
{
    storeTruthCells();
    for (int i = 0; i < data->getDataCount(); ++i) {
        data->detectHotspot(i, 20);
        EXPECT_EQ(foundPoints(*data, i), expectedPoints(plant->frames[i].onPanels)) << "picture " << i;
    }
}

TEST_F(DetectPlantTest, withoutStoredCellsTheWholeFrameIsSearchedAgainstTwentyAboveTheThreshold)
{
    for (int i = 0; i < data->getDataCount(); ++i) {
        data->detectHotspot(i, 20);
        EXPECT_EQ(foundPoints(*data, i), expectedPoints(plant->frames[i].wholeFrame)) << "picture " << i;
    }
}

TEST_F(DetectPlantTest, thresholdRulesOfEachMaskSource)
{
    // Planted spots are 50 degrees: the absolute limit x + 20 must lie below.
    struct Case {
        bool stored;
        float x;
        bool found;
    } cases[] = {{false, 29.5f, true}, {false, 30.0f, false}, {true, 20.0f, true}, {true, 40.0f, false}};
    // Without cells, 29.5 + 20 = 49.5 lies below the 50 degree spots and finds them; 30 + 20 = 50
    // does not, so a spot equal to the limit is not found.
    for (const Case& c : cases) {
        // Drops the cells an earlier case stored, so the cases do not depend on their order.
        DeleteFileW(dir.file(L"ResultData.json").c_str());
        if (c.stored)
            storeTruthCells();
        size_t found = 0;
        for (int i = 0; i < data->getDataCount(); ++i) {
            data->detectHotspot(i, c.x);
            found += data->getHotspotCount(i);
        }
        EXPECT_EQ(found > 0, c.found) << c.stored << " " << c.x;
    }
}

// With panel detection on, the cells come from the panel finder on the grey
// rendering: whatever it finds, no point may lie off a planted panel
// hotspot, and most of them are found.
TEST_F(DetectPlantTest, panelDetectionFindsPanelHotspotsOnly)
{
    data->setPanelDetection(true);
    size_t expected = 0, found = 0;
    for (int i = 0; i < 2; ++i) {
        data->detectHotspot(i, 20);
        expected += plant->frames[i].onPanels.size();
        for (int j = 0; j < data->getHotspotCount(i); ++j) {
            POINT p;
            data->getHotspot(i, j, &p);
            const cv::Point2d g = plantGroundPoint(*plant, i, p.x, p.y);
            // A point near no hotspot stays false, and one near a ground hotspot takes its false
            // onPanel; both fail.
            bool onPlanted = false;
            for (const PlantHotspot& h : plant->hotspots)
                if (std::hypot(h.x - g.x, h.y - g.y) <= plant->spec.hotspotRadius + 0.01)
                    onPlanted = h.onPanel;
            EXPECT_TRUE(onPlanted) << "picture " << i << " (" << p.x << "," << p.y << ")";
            ++found;
        }
        // As the detection run does before it ends.
        ASSERT_TRUE(writePendingPanels(*data));
        PanelPolygons stored;
        EXPECT_TRUE(getPanels(*data, i, stored));
        EXPECT_FALSE(stored.empty());
    }
    // At least half must be found: 7 expected need 4.
    EXPECT_GE(found * 2, expected);
}

}  // namespace
