/*
 * Runs hotspot detection on a synthetic two-picture folder and compares what it reports with
 * hand-computed pixel positions. Each test may first store panel polygons, then writes a
 * temperature frame for picture 0 and calls detect(), which opens its own ResultData on the same
 * folder, so files carry the state between steps. detect() also writes the panel temperatures to
 * temps.txt, so panelTemperatureLine() is meaningful only after it. The cases cover the
 * whole-frame search, the search masked by panels, empty panel lists and an unreadable frame.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "DataFolder.h"
#include "ResultData.h"
#include "ResultJson.h"
#include "TempDir.h"

namespace {

// SetUp() and writeFrame() both use these, so the folder's declared frame size and the frame data
// agree.
const int kW = 96, kH = 72;

struct Spot {
    int x, y, side;
    double t;
};

class DetectHotspotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ConvertedFolderSpec spec = surveySpec(2);
        spec.frameWidth = kW;
        spec.frameHeight = kH;
        ASSERT_TRUE(writeConvertedFolder(dir.path(), spec));
    }
    // Frame of picture 0: `base` degrees with squares of `side` pixels at
    // their top-left corner (x, y).
    void writeFrame(double base, const std::vector<Spot>& spots)
    {
        // Temperatures are stored as hundredths of a degree in a short: 40.5 becomes 4050, and
        // values must stay below about 327 degrees.
        std::vector<short> values(kW * kH, static_cast<short>(std::lround(base * 100)));
        // There is no clipping, so a square must lie inside the frame. Where squares overlap, the
        // later one wins.
        for (const Spot& s : spots)
            for (int y = s.y; y < s.y + s.side; ++y)
                for (int x = s.x; x < s.x + s.side; ++x)
                    values[x + kW * y] = static_cast<short>(std::lround(s.t * 100));
        // A fatal failure here only leaves this helper; the calling test carries on.
        ASSERT_TRUE(writeFileBytes(dir.file(L"T00001IR.dat"), datFrameBytes(kW, kH, values)));
    }
    std::vector<POINT> detect(float x, bool panelDetection = false)
    {
        ResultData data(dir.path().c_str());
        data.setPanelDetection(panelDetection);
        // This seeded entry must be gone afterwards: the loop below accepts only candidates with
        // id -1, and tests expecting no hotspots would otherwise see it.
        data.addHotspot(0, 1, 1, Enabled);
        data.detectHotspot(0, x);
        std::vector<POINT> out;
        for (int j = 0; j < data.getHotspotCount(0); ++j) {
            POINT p;
            data.getHotspot(0, j, &p);
            EXPECT_EQ(data.getHotspotType(0, j), Candidate);
            EXPECT_EQ(data.getHotspotId(0, j), -1);
            out.push_back(p);
        }
        data.savePanelTemp(dir.file(L"temps.txt").c_str());
        return out;
    }
    std::string panelTemperatureLine() const
    {
        // Needs a preceding detect() call. If "id:0," is missing, substr throws; if only the
        // carriage return is missing, the rest of the text is returned.
        const std::string text = readFileBytes(dir.file(L"temps.txt"));
        const size_t at = text.find("id:0,");
        return text.substr(at, text.find('\r', at) - at);
    }

    TempDir dir{L"det"};
};

// Keeps the order of the list, so comparing the strings checks the scan order as well as the
// positions. An empty list gives "".
std::string points(const std::vector<POINT>& found)
{
    std::string s;
    for (const POINT& p : found)
        s += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    return s;
}

// Without "ResultData.json" the whole frame is searched against x + 20.
TEST_F(DetectHotspotTest, wholeFrameRulesInScanOrder)
{
    // Results come row by row, hence (60,1) before (1,40). An accepted pixel suppresses later ones
    // nearby, even hotter ones: 31 columns apart is too close, 32 is enough. In the last case the
    // hot column at x = 20 rules out (10,30), yet its own top pixel is reported.
    struct Case {
        const char* name;
        double base;
        std::vector<Spot> spots;
        float x;
        const char* expected;
    } cases[] = {
        {"18 x 18 square", 25, {{30, 20, 18, 50}}, 20, ""},
        {"12 x 12 square: fourth row, fourth column", 25, {{30, 20, 12, 50}}, 20, "(33,23)"},
        {"row 0 and column 0", 25, {{40, 0, 1, 50}, {0, 40, 1, 50}}, 20, ""},
        {"one pixel from the edges", 25, {{1, 40, 1, 50}, {60, 1, 1, 50}}, 20, "(60,1)(1,40)"},
        {"31 apart in a row", 25, {{10, 30, 1, 50}, {41, 30, 1, 50}}, 20, "(10,30)"},
        {"32 apart in a row", 25, {{10, 30, 1, 50}, {42, 30, 1, 50}}, 20, "(10,30)(42,30)"},
        {"greedy: the later hotter one is dropped", 25, {{10, 30, 1, 45}, {20, 40, 1, 60}}, 20, "(10,30)"},
        {"at the limit is not above it", 25, {{10, 30, 1, 40}}, 20, ""},
        {"absolute: the mean does not count", 39, {{10, 30, 1, 40.5}}, 20, "(10,30)"},
        {"threshold 0 means 20 degrees", 10, {{50, 50, 1, 20.5}}, 0, "(50,50)"},
        {"five hot ring pixels", 25, {{10, 30, 1, 50}, {20, 30, 1, 50}, {20, 31, 1, 50}, {20, 32, 1, 50},
                                      {20, 33, 1, 50}, {20, 34, 1, 50}}, 20, "(20,30)"},
    };
    for (const Case& c : cases) {
        writeFrame(c.base, c.spots);
        EXPECT_EQ(points(detect(c.x)), c.expected) << c.name;
    }
}

TEST_F(DetectHotspotTest, storedPolygonsMaskTheSearchAndSetTheLimitOverThePanelMean)
{
    // Panel x 20 ... 70, y 10 ... 60 (fillPoly includes the corner pixels).
    ResultData data(dir.path().c_str());
    ASSERT_TRUE(setPanels(data, 0, PanelPolygons{{{20, 10}, {70, 10}, {70, 60}, {20, 60}}}));
    // The limit is the panel mean plus x / 2. One pixel of 36 among 2601 gives a mean of about
    // 25.004 and a limit of 35.004, so 36 passes and 34.5 does not. With x = 200 the limit is
    // about 125.04, just above 124.
    struct Case {
        const char* name;
        std::vector<Spot> spots;
        float x;
        const char* expected;
    } cases[] = {
        {"on the panel", {{40, 30, 1, 36}}, 20, "(40,30)"},
        {"below panel mean + 10", {{40, 30, 1, 34.5}}, 20, ""},
        {"on the ground, however hot", {{5, 30, 1, 90}, {80, 65, 1, 90}}, 20, ""},
        {"two pixels inside the panel edge", {{22, 30, 1, 40}}, 20, "(22,30)"},
        {"one pixel inside the panel edge", {{21, 30, 1, 40}}, 20, ""},
        {"threshold 200 is 100 degrees above the mean", {{40, 30, 1, 124}}, 200, ""},
    };
    for (const Case& c : cases) {
        writeFrame(25, c.spots);
        EXPECT_EQ(points(detect(c.x)), c.expected) << c.name;
    }
    // The last case left a different spot in the frame, so it is rewritten before the temperatures
    // are checked.
    writeFrame(25, {{40, 30, 1, 36}});
    detect(20);
    // Both edges count, so 20 ... 70 is 51 pixels each way.
    const double mean = (25.0 * (51 * 51 - 1) + 36) / (51 * 51);
    float ave = 0, max = 0, min = 0;
    ASSERT_EQ(sscanf(panelTemperatureLine().c_str(), "id:0,max:%f,min:%f,ave:%f", &max, &min, &ave), 3);
    EXPECT_FLOAT_EQ(ave, static_cast<float>(mean));
    EXPECT_FLOAT_EQ(max, 36);
    EXPECT_FLOAT_EQ(min, 25);
}

// The panel finder often returns a whole module and a part of it on top:
// the mask is the union of the polygons, and their overlap counts once.
TEST_F(DetectHotspotTest, overlappingPolygonsAreSearchedAndCountedOnce)
{
    struct Case {
        const char* name;
        PanelPolygons polygons;
        Spot spot;
        const char* expected;
        // Size of the union, or 0 to skip the temperature check. In the strip case x runs 10 ...
        // 80, giving 71 columns; counting the shared columns 40 ... 45 twice would give 77 and a
        // lower mean. Each spot lies inside both polygons, so a fill that cancels overlaps would
        // lose it.
        int panelPixels;
    } cases[] = {
        {"a part on top of the whole", {{{20, 10}, {70, 10}, {70, 60}, {20, 60}}, {{30, 20}, {50, 20}, {50, 40}, {30, 40}}},
         {40, 30, 1, 36}, "(40,30)", 51 * 51},
        {"two modules overlapping in a strip", {{{10, 10}, {45, 10}, {45, 60}, {10, 60}}, {{40, 10}, {80, 10}, {80, 60}, {40, 60}}},
         {42, 30, 1, 36}, "(42,30)", 71 * 51},
        {"as the panel finder returns them", {{{18, 17}, {52, 18}, {52, 38}, {18, 38}}, {{20, 18}, {32, 18}, {32, 38}, {19, 38}}},
         {25, 28, 1, 36}, "(25,28)", 0},
    };
    for (const Case& c : cases) {
        {
            // This object is gone before detect() creates its own, so the polygons have to come
            // from the folder.
            ResultData data(dir.path().c_str());
            ASSERT_TRUE(setPanels(data, 0, c.polygons)) << c.name;
        }
        writeFrame(25, {c.spot});
        EXPECT_EQ(points(detect(20)), c.expected) << c.name;
        if (c.panelPixels == 0)
            continue;
        float ave = 0, max = 0, min = 0;
        ASSERT_EQ(sscanf(panelTemperatureLine().c_str(), "id:0,max:%f,min:%f,ave:%f", &max, &min, &ave), 3) << c.name;
        EXPECT_FLOAT_EQ(ave, static_cast<float>((25.0 * (c.panelPixels - 1) + 36) / c.panelPixels)) << c.name;
        EXPECT_FLOAT_EQ(max, 36) << c.name;
        EXPECT_FLOAT_EQ(min, 25) << c.name;
    }
}

TEST_F(DetectHotspotTest, aStoredEmptyListFindsNothingAndStoresNaN)
{
    ResultData data(dir.path().c_str());
    // A stored empty list is not the same as no list: the whole-frame search would report this 90
    // degree pixel.
    ASSERT_TRUE(setPanels(data, 0, PanelPolygons()));
    writeFrame(25, {{40, 30, 1, 90}});
    EXPECT_TRUE(detect(20).empty());
    EXPECT_EQ(panelTemperatureLine(), "id:0,max:NaN,min:NaN,ave:NaN");
}

TEST_F(DetectHotspotTest, panelDetectionWithoutPanelsStoresAnEmptyList)
{
    writeFrame(25, {{40, 30, 1, 90}});
    EXPECT_TRUE(detect(20, true).empty());
    ResultData data(dir.path().c_str());
    // Starts non-empty so that the check below proves getPanels() replaced it with the stored
    // empty list.
    PanelPolygons stored = {{{1, 1}, {2, 1}, {2, 2}, {1, 2}}};
    EXPECT_TRUE(getPanels(data, 0, stored));
    EXPECT_TRUE(stored.empty());
    EXPECT_NE(GetFileAttributesW(dir.file(L"T00001PN.JPG").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(DetectHotspotTest, anUnreadableFrameEmptiesTheListAndKeepsPanelTemperatures)
{
    // Five bytes cannot hold a 96 x 72 frame. The seeded hotspot must still be removed.
    ASSERT_TRUE(writeFileBytes(dir.file(L"T00001IR.dat"), "short"));
    EXPECT_TRUE(detect(20).empty());
    EXPECT_EQ(panelTemperatureLine(), "id:0,max:NaN,min:NaN,ave:NaN");
    ResultData data(dir.path().c_str());
    // A recognisable non-null value that is never dereferenced; it shows that the failed call
    // returns 0 and leaves the output pointer untouched.
    POINT* points = reinterpret_cast<POINT*>(this);
    EXPECT_EQ(data.detectHotspotImpl(0, &points, 20), 0);
    EXPECT_EQ(points, reinterpret_cast<POINT*>(this));
}

}  // namespace
