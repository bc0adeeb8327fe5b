/*
 * Checks how pictures find their neighbours and how hotspot links correct picture positions. The
 * neighbour tests place pictures at chosen coordinates, or write a made-up flight to disk, and
 * compare the picture found in each direction with one worked out from the geometry. The
 * correction tests link hotspots first, then set positions that disagree with the links, call
 * adjustPosition and look at which pictures moved and where to. The links must exist before the
 * adjustment, since they decide which pictures it can reach.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "HotspotLinker.h"
#include "LinkFixture.h"
#include "Plant.h"

namespace {

// Coordinates are metres with x to the east and y to the north. The direction is in radians; the
// default 0 and the common height of 40 keep pictures comparable where a test is only about x and
// y.
void place(ResultData& data, int i, double x, double y, double direction = 0, double height = 40)
{
    const InternalPositionInfo position{x, y, direction, height};
    data.setPosition(i, &position);
}

// Starts from zeros, so the result is defined even if getPosition writes nothing.
InternalPositionInfo positionOf(const ResultData& data, int i)
{
    InternalPositionInfo position{};
    data.getPosition(i, &position);
    return position;
}

double distance(const Vector2D& a, const Vector2D& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The shot of `plant` at (x, y) metres, -1 when none.
int shotAt(const PlantTruth& plant, double x, double y)
{
    // The half metre absorbs rounding in the computed coordinates; it has to stay well below the
    // shot and line spacing, or a neighbouring shot could match first.
    for (size_t k = 0; k < plant.shots.size(); ++k)
        if (std::hypot(plant.shots[k].x - x, plant.shots[k].y - y) < 0.5)
            return static_cast<int>(k);
    return -1;
}

}  // namespace

TEST(NeighbourSearch, RegularFlightGrid)
{
    TempDir dir(L"neighbours");
    const int rows = 3, columns = 4;
    // Frames are only 32 x 24 because the neighbour search is tested on positions alone, without
    // hotspots.
    std::unique_ptr<ResultData> data = makeFlatFolder(dir, rows * columns, 32, 24);
    ASSERT_NE(data, nullptr);
    // Lines from south to north, each flown from west to east.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            place(*data, r * columns + c, 20.0 * c + 0.3 * r, 15.0 * r - 0.2 * c);
    const int last = rows * columns - 1;
    // Directions count clockwise: 0 north, 1 east, 2 south, 3 west. Picture 5 (row 1, column 1)
    // has 9 to the north, 1 to the south, 6 to the east and 4 to the west. Picture 3 ends its
    // line, yet its east is 4, which lies at the western start of the next line.
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const int i = r * columns + c;
            EXPECT_EQ(data->getAroundPictureId(i, 0), r + 1 < rows ? i + columns : -1) << i;
            EXPECT_EQ(data->getAroundPictureId(i, 2), r > 0 ? i - columns : -1) << i;
            // East and west follow the numbering, whatever lies there.
            EXPECT_EQ(data->getAroundPictureId(i, 1), i < last ? i + 1 : -1) << i;
            // For picture 0 this gives -1, which is also the answer for no neighbour, so the first
            // picture needs no special case.
            EXPECT_EQ(data->getAroundPictureId(i, 3), i - 1) << i;
        }
    }
    EXPECT_EQ(data->getAroundPictureId(0, 4), -1);
    EXPECT_EQ(data->getAroundPictureId(-1, 0), -1);
    EXPECT_EQ(data->getAroundPictureId(rows * columns, 0), -1);
    // Picture 9 is north of 5 and 6 is east of it, while 10 lies diagonally and is in none of the
    // four directions.
    EXPECT_TRUE(data->isAroundPicture(5, 9));
    EXPECT_TRUE(data->isAroundPicture(5, 6));
    EXPECT_FALSE(data->isAroundPicture(5, 10));
    EXPECT_FALSE(data->isAroundPicture(-1, 0));
    EXPECT_FALSE(data->isAroundPicture(0, -1));
}

struct FlightCase {
    PlantLines lines;
    int lineCount, shotsPerLine;
};

class FlightNeighbours : public ::testing::TestWithParam<FlightCase> {};

// On lines running east and west, east and west are the next and the
// previous picture whatever the direction of travel, line ends included; on
// lines running north and south they are the pictures on the lines beside.
TEST_P(FlightNeighbours, EastAndWestFollowTheLines)
{
    const FlightCase& c = GetParam();
    PlantSpec spec;
    spec.lineDirection = c.lines;
    spec.lines = c.lineCount;
    spec.shotsPerLine = c.shotsPerLine;
    spec.frameWidth = 64;
    spec.frameHeight = 48;
    const PlantTruth plant = makePlant(spec);
    TempDir dir(L"flight");
    ASSERT_TRUE(writePlantFolder(dir.path(), plant));
    ResultData data(dir.path().c_str());
    ASSERT_TRUE(data.isAvailable());
    const int count = data.getDataCount();
    ASSERT_EQ(count, c.lineCount * c.shotsPerLine);
    // Gives each picture its default position first, as the search below compares these positions
    // with the plant's true shots.
    for (int i = 0; i < count; ++i)
        data.setDefaultInternalPositionInfo(i);
    const bool northSouth = c.lines == PlantLines::NorthSouth;
    // The step to the next picture in the north depends on the flight: along a north-south line it
    // is the distance between shots, across east-west lines the distance between lines.
    const double northStep = northSouth ? spec.shotSpacing : spec.lineSpacing;
    for (int i = 0; i < count; ++i) {
        const double x = plant.shots[i].x, y = plant.shots[i].y;
        // In the order of the direction numbers: north, east, south, west. With a single line the
        // lookups across it find no shot and give -1, so the 1 x 4 flights need no separate
        // expectation.
        const int expected[4] = {
            shotAt(plant, x, y + northStep),
            northSouth ? shotAt(plant, x + spec.lineSpacing, y) : i + 1 < count ? i + 1 : -1,
            shotAt(plant, x, y - northStep),
            northSouth ? shotAt(plant, x - spec.lineSpacing, y) : i - 1,
        };
        for (int d = 0; d < 4; ++d)
            EXPECT_EQ(data.getAroundPictureId(i, d), expected[d]) << "picture " << i << " direction " << d;
    }
}

INSTANTIATE_TEST_SUITE_P(Flights, FlightNeighbours,
                         ::testing::Values(FlightCase{PlantLines::EastWest, 3, 4}, FlightCase{PlantLines::EastWest, 2, 3},
                                           FlightCase{PlantLines::EastWest, 1, 4}, FlightCase{PlantLines::NorthSouth, 3, 4},
                                           FlightCase{PlantLines::NorthSouth, 2, 3},
                                           FlightCase{PlantLines::NorthSouth, 1, 4}),
                         [](const ::testing::TestParamInfo<FlightCase>& info) {
                             // GoogleTest requires unique names of letters, digits and
                             // underscores; the first case becomes "EastWest3x4".
                             return std::string(info.param.lines == PlantLines::NorthSouth ? "NorthSouth" : "EastWest")
                                 + std::to_string(info.param.lineCount) + "x" + std::to_string(info.param.shotsPerLine);
                         });

// Bearings are radians clockwise from north, distances are metres, and expected is the picture
// that must win, or -1.
struct ConeCase {
    const char* what;
    double bearing1, distance1;  // picture 1 from picture 0
    double bearing2, distance2;  // picture 2 from picture 0
    int direction;
    int expected;
};

class NeighbourCones : public ::testing::TestWithParam<ConeCase> {};

TEST_P(NeighbourCones, NarrowConesWeighLess)
{
    const ConeCase& c = GetParam();
    TempDir dir(L"neighbours");
    std::unique_ptr<ResultData> data = makeFlatFolder(dir, 3, 32, 24);
    ASSERT_NE(data, nullptr);
    place(*data, 0, 100, 100);
    // Sine goes to x and cosine to y because the bearing starts at north: bearing 0 lies straight
    // up the y axis.
    place(*data, 1, 100 + c.distance1 * std::sin(c.bearing1), 100 + c.distance1 * std::cos(c.bearing1));
    place(*data, 2, 100 + c.distance2 * std::sin(c.bearing2), 100 + c.distance2 * std::cos(c.bearing2));
    EXPECT_EQ(data->getAroundPictureId(0, c.direction), c.expected) << c.what;
}

// The lowest squared distance times cone weight wins. In the first case picture 1 scores 10 x 10 =
// 100 and picture 2, in the widest cone, 64 x 2.25 = 144, so 1 wins; at 13 m picture 1 scores 169
// and loses. In the third, 81 x 1.5 = 121.5 beats 144. The bearings 3.1 and -3.1 both lie about
// 0.04 from south, so the difference has to wrap around at pi.
INSTANTIATE_TEST_SUITE_P(
    Cases, NeighbourCones,
    ::testing::Values(ConeCase{"100 against 64 x 2.25", 0.1, 10, 0.5, 8, 0, 1},
                      ConeCase{"169 against 64 x 2.25", 0.1, 13, 0.5, 8, 0, 2},
                      ConeCase{"pi/8 cone weighs 1.5", 0.3, 9, 0.1, 12, 0, 1},
                      ConeCase{"outside every cone", 0.9, 10, -0.9, 10, 0, -1},
                      ConeCase{"south across the sign change of the bearing", 3.1, 10, -3.1, 9, 2, 2},
                      ConeCase{"south, the narrow cone beats a nearer picture in the wide one", 3.1416 - 0.5, 8,
                               -3.1416 + 0.1, 10, 2, 2}));

TEST(NeighbourSearch, EqualScoresKeepTheNarrowerCone)
{
    TempDir dir(L"neighbours");
    std::unique_ptr<ResultData> data = makeFlatFolder(dir, 3, 32, 24);
    ASSERT_NE(data, nullptr);
    place(*data, 0, 100, 100);
    place(*data, 1, 100, 115);  // straight north: 225
    // Both pictures score 225 here: 15 x 15 against (36 + 64) x 2.25. The tie must go to the
    // narrower cone.
    place(*data, 2, 106, 108);  // bearing 0.64, only in the widest cone: 100 x 2.25
    EXPECT_EQ(data->getAroundPictureId(0, 0), 1);
    // Ten centimetres nearer, picture 2 scores (36 + 62.41) x 2.25, about 221.4, and wins over
    // 225.
    place(*data, 2, 106, 107.9);
    EXPECT_EQ(data->getAroundPictureId(0, 0), 2);
}

TEST(NeighbourSearch, BearingWithinAHalfWidth)
{
    TempDir dir(L"neighbours");
    std::unique_ptr<ResultData> data = makeFlatFolder(dir, 3, 32, 24);
    ASSERT_NE(data, nullptr);
    place(*data, 0, 0, 0);
    place(*data, 1, 10, 0);   // east, 10 m
    place(*data, 2, 3, -30);  // almost south, 30 m
    // This overload takes a bearing and a half width in radians instead of a direction number.
    // Picture 2 lies about 0.1 off south, so the half width of 0.2 includes it.
    EXPECT_EQ(data->getAroundPictureId(0, 3.14159 / 2, 0.1), 1);
    EXPECT_EQ(data->getAroundPictureId(0, 3.14159, 0.2), 2);
    EXPECT_EQ(data->getAroundPictureId(0, 0, 0.2), -1);
    // A negative or undefined half width matches nothing.
    EXPECT_EQ(data->getAroundPictureId(0, 0, -1), -1);
    EXPECT_EQ(data->getAroundPictureId(0, 0, NAN), -1);
}

// Four linked-up pictures of 640 x 512 pixels, whose frame centre is therefore (320, 256). Members
// are destroyed in reverse order, so the linker goes before the data it was built on, and the data
// before its folder.
class Correction : public ::testing::Test {
protected:
    void SetUp() override
    {
        data = makeFlatFolder(dir, 4, 640, 512);
        ASSERT_NE(data, nullptr);
        linker.reset(new HotspotLinker(data.get()));
        for (int i = 0; i < 4; ++i)
            data->setDefaultInternalPositionInfo(i);
    }

    TempDir dir{L"correction"};
    std::unique_ptr<ResultData> data;
    std::unique_ptr<HotspotLinker> linker;
};

TEST_F(Correction, PlacesTheSecondPictureByTheLinkNearestItsCentre)
{
    place(*data, 0, 5, 7, 0.3, 40);
    place(*data, 1, 50, 50, -0.2, 45);
    data->addHotspot(0, 500, 100, Enabled);
    data->addHotspot(0, 400, 300, Enabled);
    data->addHotspot(1, 20, 20, Enabled);    // far from the centre
    data->addHotspot(1, 330, 250, Enabled);  // near the centre
    ASSERT_EQ(linker->add(0, 0, 1, 0), 0);
    // Group number 1 also shows that the first link did not pull this pair in by itself: their
    // offsets, (-480, -80) and (-70, -50), are far apart.
    ASSERT_EQ(linker->add(0, 1, 1, 1), 1);
    ASSERT_TRUE(data->adjustPosition(0, 1));
    const InternalPositionInfo moved = positionOf(*data, 1);
    EXPECT_DOUBLE_EQ(moved.direction, -0.2);
    EXPECT_DOUBLE_EQ(moved.height, 45);
    // The hotspot at (330, 250) is about 12 pixels from the centre, the one at (20, 20) about 380.
    // Only the nearer pair is made to coincide; the other stays over a metre apart, which proves
    // which link was used.
    EXPECT_LT(distance(data->getHotspotInRealWorld({0, 1}), data->getHotspotInRealWorld({1, 1})), 1e-9);
    EXPECT_GT(distance(data->getHotspotInRealWorld({0, 0}), data->getHotspotInRealWorld({1, 0})), 1);
    EXPECT_FALSE(data->adjustPosition(0, 2));  // no shared link
    EXPECT_FALSE(data->adjustPosition(0, 9));
}

TEST_F(Correction, PicturesNotConnectedKeepTheirPositions)
{
    for (int i = 0; i < 4; ++i)
        data->addHotspot(i, 320, 256, Enabled);
    // Two separate islands, 0-1 and 2-3, so nothing leads from picture 0 to the second pair.
    linker->add(0, 0, 1, 0);
    linker->add(2, 0, 3, 0);
    place(*data, 0, 1, 2);
    place(*data, 1, 30, 2);
    place(*data, 2, 100, 100);
    place(*data, 3, 120, 100);
    // Reads the default position of picture 0 by resetting it, which overwrites the (1, 2) set
    // above. It is therefore placed there again afterwards; otherwise the check that
    // adjustPosition restores the default would pass without any move.
    const InternalPositionInfo gps = [&] {
        data->ResetDefaultInternalPositionInfo(0);
        return positionOf(*data, 0);
    }();
    place(*data, 0, 1, 2);
    EXPECT_TRUE(data->adjustPosition(0));
    EXPECT_DOUBLE_EQ(positionOf(*data, 0).x, gps.x);
    EXPECT_DOUBLE_EQ(positionOf(*data, 0).y, gps.y);
    // The shared hotspot is the frame centre of both: picture 1 lands on picture 0.
    EXPECT_NEAR(positionOf(*data, 1).x, gps.x, 1e-9);
    EXPECT_NEAR(positionOf(*data, 1).y, gps.y, 1e-9);
    EXPECT_EQ(positionOf(*data, 2).x, 100);
    EXPECT_EQ(positionOf(*data, 3).x, 120);
    EXPECT_TRUE(data->adjustPosition(17));  // no such picture: nothing, still true
}

TEST_F(Correction, ALoopThatDisagreesPlacesEachPictureOnce)
{
    // Links 0-1, 1-2 and 0-2 whose pixels do not agree on one placement.
    data->addHotspot(0, 100, 100, Enabled);
    // As pixel offsets, 0 to 1 is (200, 200) and 1 to 2 is (300, 200), together (500, 400), while
    // the direct link from 0 to 2 says (-590, 450). No placement satisfies all three.
    data->addHotspot(1, 300, 300, Enabled);
    data->addHotspot(1, 200, 200, Enabled);
    data->addHotspot(2, 500, 400, Enabled);
    data->addHotspot(0, 600, 50, Enabled);
    data->addHotspot(2, 10, 500, Enabled);
    ASSERT_GE(linker->add(0, 0, 1, 0), 0);
    ASSERT_GE(linker->add(1, 1, 2, 0), 0);
    ASSERT_GE(linker->add(0, 1, 2, 1), 0);
    EXPECT_TRUE(data->adjustPosition(0));
    const InternalPositionInfo second = positionOf(*data, 2);
    ASSERT_TRUE(std::isfinite(second.x) && std::isfinite(second.y));
    // Picture 2 was placed from picture 0, the first taken that shares a link.
    ASSERT_TRUE(data->adjustPosition(0, 2));
    EXPECT_DOUBLE_EQ(positionOf(*data, 2).x, second.x);
    EXPECT_DOUBLE_EQ(positionOf(*data, 2).y, second.y);
    // The counter-check: placing picture 2 from picture 1 moves it by more than a metre, so the
    // unchanged position above really tells the two sources apart.
    ASSERT_TRUE(data->adjustPosition(1, 2));
    EXPECT_GT(std::hypot(positionOf(*data, 2).x - second.x, positionOf(*data, 2).y - second.y), 1);
}

TEST_F(Correction, APictureWithoutADefinedHeightSpreadsNoUndefinedPositions)
{
    // A chain 0-1-2-3 of groups of two.
    for (int i = 0; i < 4; ++i) {
        // Each picture gets hotspot 0 for the link to its predecessor and hotspot 1 for the link
        // to its successor.
        data->addHotspot(i, 100 + 50 * i, 200, Enabled);
        data->addHotspot(i, 500 - 60 * i, 300 + 20 * i, Enabled);
    }
    ASSERT_EQ(linker->add(0, 0, 1, 0), 0);
    ASSERT_EQ(linker->add(1, 1, 2, 0), 1);
    ASSERT_EQ(linker->add(2, 1, 3, 0), 2);
    // Exactly three groups means automatic linking added none, so picture 1 is the only way from 0
    // to 2 and 3.
    ASSERT_EQ(linker->linkCount(), 3);
    place(*data, 1, 10, 10, 0, NAN);  // as a damaged position file can leave it
    place(*data, 2, 20, 20);
    place(*data, 3, 30, 30);
    // The undefined height would make any position computed through picture 1 undefined too, and
    // pass it along the chain. The call still returns true, so the positions have to be checked
    // one by one.
    EXPECT_TRUE(data->adjustPosition(0));
    for (int i = 0; i < 4; ++i) {
        if (i == 1)
            continue;
        EXPECT_TRUE(std::isfinite(positionOf(*data, i).x)) << i;
        EXPECT_TRUE(std::isfinite(positionOf(*data, i).y)) << i;
    }
    EXPECT_EQ(positionOf(*data, 1).x, 10);  // not placeable: kept
    EXPECT_EQ(positionOf(*data, 2).x, 20);  // reachable only through picture 1
    EXPECT_EQ(positionOf(*data, 3).x, 30);
}
