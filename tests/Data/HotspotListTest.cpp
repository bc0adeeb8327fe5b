#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "AppHooks.h"
#include "DataFolder.h"
#include "HotspotDetail.h"
#include "PanelData.h"
#include "Projection.h"
#include "ResultData.h"
#include "TempDir.h"

namespace {

class HotspotListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(writeConvertedFolder(dir.path(), surveySpec(8)));
        data.reset(new ResultData(dir.path().c_str()));
        ASSERT_TRUE(data->isAvailable());
        for (int i = 0; i < 8; ++i)
            data->setDefaultInternalPositionInfo(i);
    }
    void TearDown() override
    {
        setMainWindowOperations(MainWindowOperations{});
        panelData = nullptr;
    }
    std::wstring file() const { return dir.file(L"cache\\Tavrelo_Hotspot.txt"); }
    // Offers every hotspot in the order of the hotspot-position job.
    void rebuildUnique()
    {
        data->initHotspotOverallPosition();
        for (int i = data->getDataCount() - 1; i >= 0; --i)
            for (int j = 0; j < data->getHotspotCount(i); ++j)
                data->getHotspotOverallPosition(i, j);
    }

    TempDir dir{L"hs"};
    std::unique_ptr<ResultData> data;
};

TEST_F(HotspotListTest, listsRoundTripThroughTheHotspotFile)
{
    data->addHotspot(0, 10, 11, Candidate);
    data->addHotspot(0, 20, 21, Keypoint);
    data->addHotspot(2, 5, 6, Disabled);
    data->setHotspotId(0, 0, 4);
    ASSERT_TRUE(data->saveHotspot());
    EXPECT_EQ(readFileBytes(file()), "0-0,x:10,y:11,enable:1\r\n0-1,x:20,y:21,enable:3\r\n2-0,x:5,y:6,enable:0\r\n");
    data->addHotspot(1, 1, 1, Enabled);
    ASSERT_TRUE(data->loadHotspot());
    ASSERT_EQ(data->getHotspotCount(0), 2);
    EXPECT_EQ(data->getHotspotCount(1), 0);
    POINT p;
    data->getHotspot(0, 1, &p);
    EXPECT_EQ(p.x, 20);
    EXPECT_EQ(p.y, 21);
    EXPECT_EQ(data->getHotspotType(0, 1), Keypoint);
    EXPECT_EQ(data->getHotspotId(0, 0), -1);
    EXPECT_TRUE(data->isDisabledHotspot(2, 0));
}

// An entry index read from the file sized the list unchecked: one damaged
// line could make the program allocate gigabytes. A gap is filled with
// stand-ins, so that the entries after a lost line keep their indices, as
// far as the lines before it that gave no entry could have held lines.
TEST_F(HotspotListTest, linesOutsideTheDataArePassedOverAndGapsKeepTheLaterIndices)
{
    ASSERT_TRUE(writeFileBytes(file(), "8-0,x:1,y:1,enable:1\n"
                                       "-1-0,x:1,y:1,enable:1\n"
                                       "1--2,x:1,y:1,enable:1\n"
                                       "1-2000000000,x:1,y:1,enable:1\n"
                                       "0-65535,x:1,y:1,enable:2\n"
                                       "1-0,x:1,y:1\n"
                                       "1-0,x:1,y:1,enable:4\n"
                                       "garbage\n"
                                       "0-3,x:5,y:6,enable:2\n"
                                       "1-0,x:7,y:8,enable:1\n"
                                       "1-1,x:9,y:9,enable:3\n"
                                       "1-3,x:9,y:9,enable:3\n"));
    ASSERT_TRUE(data->loadHotspot());
    ASSERT_EQ(data->getHotspotCount(0), 4);
    for (int j = 0; j < 3; ++j) {
        POINT p;
        data->getHotspot(0, j, &p);
        EXPECT_EQ(p.x, kStandInPixel);
        EXPECT_EQ(p.y, kStandInPixel);
        EXPECT_TRUE(data->isStandIn(0, j));
        EXPECT_TRUE(data->isDisabledHotspot(0, j));
        EXPECT_EQ(data->getHotspotId(0, j), -1);
    }
    EXPECT_TRUE(data->isEnabledHotspot(0, 3));
    ASSERT_EQ(data->getHotspotCount(1), 4);
    POINT p;
    data->getHotspot(1, 0, &p);
    EXPECT_EQ(p.x, 7);
    EXPECT_EQ(data->getHotspotType(1, 1), Keypoint);
    EXPECT_TRUE(data->isStandIn(1, 2));
    EXPECT_EQ(data->getHotspotType(1, 3), Keypoint);
    for (int i = 2; i < 8; ++i)
        EXPECT_EQ(data->getHotspotCount(i), 0);
    EXPECT_EQ(data->getHotspotFileState().read(), CacheRead::Damaged);
    removeTree(dir.file(L"cache"));
    EXPECT_FALSE(data->loadHotspot());
    EXPECT_EQ(data->getHotspotCount(1), 4);
    EXPECT_EQ(data->getHotspotFileState().read(), CacheRead::Missing);
}

// Each line of the hotspot file fills one entry, so a gap is filled only by
// the lines before it that gave none: a line that does not parse, names an
// entry already read, or holds the bytes of several lines run together. A
// gap wider than those lines could fill was padded up to the file's size in
// entries (here from empty lines, which hold no line); its line is now
// damaged and passed over. 'o' is an entry read, 's' a stand-in.
struct GapCase {
    const char* what;
    std::string file;
    const char* pictures[2];
    bool whole;
};

void PrintTo(const GapCase& c, std::ostream* out)
{
    *out << c.what;
}

const std::string kLine0 = "0-0,x:4,y:4,enable:2\n";
const std::string kBroken = "0-1,x:#,y:4,enable:2\n";

class HotspotGaps : public HotspotListTest, public ::testing::WithParamInterface<GapCase> {};

TEST_P(HotspotGaps, AreFilledOnlyAsFarAsTheLinesBeforeThemGaveNoEntry)
{
    const GapCase& c = GetParam();
    ASSERT_TRUE(writeFileBytes(file(), c.file));
    ASSERT_TRUE(data->loadHotspot());
    for (int i = 0; i < 2; ++i) {
        std::string shown;
        for (int j = 0; j < data->getHotspotCount(i); ++j)
            shown += data->isStandIn(i, j) ? 's' : 'o';
        EXPECT_EQ(shown, c.pictures[i]) << "picture " << i;
    }
    EXPECT_EQ(data->getHotspotFileState().read(), c.whole ? CacheRead::Whole : CacheRead::Damaged);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, HotspotGaps,
    ::testing::Values(
        GapCase{"whole", kLine0 + "0-1,x:5,y:5,enable:1\n", {"oo", ""}, true},
        GapCase{"a damaged line", kLine0 + kBroken + "0-2,x:5,y:5,enable:1\n", {"oso", ""}, false},
        GapCase{"a gap no line fills", kLine0 + "0-3,x:5,y:5,enable:1\n", {"o", ""}, false},
        GapCase{"empty lines fill nothing", kLine0 + std::string(200, '\n') + "0-50,x:5,y:5,enable:1\n", {"o", ""},
                false},
        GapCase{"an index far beyond, then the next", kLine0 + kBroken + "0-65000,x:5,y:5,enable:1\n" +
                                                          "0-2,x:5,y:5,enable:1\n",
                {"oso", ""}, false},
        GapCase{"two lines run together", kLine0 + "0-1,x:5,y:5,enable:1#0-2,x:6,y:6,enable:1\n" +
                                              "0-3,x:7,y:7,enable:1\n",
                {"osso", ""}, false},
        GapCase{"an index read again", kLine0 + "0-0,x:5,y:5,enable:1\n0-2,x:6,y:6,enable:1\n", {"oso", ""}, false},
        GapCase{"a line stands for one gap only", kBroken + "0-1,x:5,y:5,enable:1\n1-1,x:6,y:6,enable:1\n",
                {"so", ""}, false},
        GapCase{"a stand-in as saved", kLine0 + "0-1,x:-10000,y:-10000,enable:0\n0-2,x:5,y:5,enable:1\n",
                {"oso", ""}, true}));

// A stand-in keeps the indices after it and is otherwise no hotspot: no
// count, search or unique hotspot takes it, whatever its type, and it is
// saved so that the next reading knows it again.
TEST_F(HotspotListTest, aStandInIsNoHotspotAndComesBackAsOne)
{
    ASSERT_TRUE(writeFileBytes(file(), "0-0,x:#,y:4,enable:2\n0-1,x:5,y:6,enable:2\n"));
    ASSERT_TRUE(data->loadHotspot());
    ASSERT_EQ(data->getHotspotCount(0), 2);
    ASSERT_TRUE(data->isStandIn(0, 0));
    EXPECT_FALSE(data->isStandIn(0, 1));
    EXPECT_EQ(data->disableHotspotCount(0), 0);
    EXPECT_EQ(data->getHotspotCountAll(), 1);
    EXPECT_EQ(data->getUniqueHotspotCount(), 1);
    EXPECT_EQ(data->getHotspotNumber(0).index, 1);
    EXPECT_EQ(data->getHotspot(0, kStandInPixel, kStandInPixel), 1);
    data->setHotspotType(0, 0, Enabled);
    EXPECT_FALSE(data->isHotspot(0, 0));
    EXPECT_EQ(data->getHotspotSum(), 1);
    EXPECT_TRUE(data->existHotspot(0));
    rebuildUnique();
    ASSERT_EQ(data->getAllHotspotCount(), 1);
    EXPECT_EQ(data->getAllHotspotNo(0).index, 1);
    data->setHotspotType(0, 0, Disabled);

    ASSERT_TRUE(data->saveHotspot());
    EXPECT_EQ(readFileBytes(file() + L".bak"), "0-0,x:#,y:4,enable:2\n0-1,x:5,y:6,enable:2\n");
    EXPECT_EQ(readFileBytes(file()), "0-0,x:-10000,y:-10000,enable:0\r\n0-1,x:5,y:6,enable:2\r\n");
    ASSERT_TRUE(data->loadHotspot());
    EXPECT_EQ(data->getHotspotFileState().read(), CacheRead::Whole);
    ASSERT_EQ(data->getHotspotCount(0), 2);
    EXPECT_TRUE(data->isStandIn(0, 0));
    EXPECT_EQ(data->getHotspotSum(), 1);
}

TEST_F(HotspotListTest, aLinkGroupCountsOnceAtItsFirstMemberFromTheLastPicture)
{
    for (int i : {2, 5, 7}) {
        data->addHotspot(i, 16, 12, Enabled);
        data->setHotspotId(i, 0, 0);
    }
    data->addHotspot(3, 1, 1, Candidate);
    data->addHotspot(3, 2, 2, Keypoint);
    data->addHotspot(3, 3, 3, Disabled);
    rebuildUnique();
    ASSERT_EQ(data->getAllHotspotCount(), 2);
    EXPECT_EQ(data->getAllHotspotNo(0).picture, 7);
    EXPECT_EQ(data->getAllHotspotNo(1).picture, 3);
    EXPECT_EQ(data->getHotspotID(7, 0), 0);
    EXPECT_EQ(data->getHotspotID(2, 0), -1);
    EXPECT_EQ(data->getHotspotID(3, 1), -1);
    // Without a linker object the groups add nothing; types 0 and 3 never count.
    EXPECT_EQ(data->getHotspotSum(), 1);
    EXPECT_EQ(data->getHotspotCountAll(), 5);
    EXPECT_TRUE(data->existsLink(2, 7));
    EXPECT_FALSE(data->existsLink(2, 3));
    EXPECT_EQ(data->getHotspot(3, 2, 3), 1);
    data->delHotspot(3, 1);
    data->delHotspot(3, 9);
    data->delHotspot(99, 0);
    EXPECT_EQ(data->getHotspotCount(3), 2);
    EXPECT_EQ(data->getHotspotType(3, 1), Disabled);
}

// The hotspot-position job offers a picture's hotspots together, reading its
// frame once: the same unique lists as one offer per hotspot, temperatures
// included, also for a picture whose frame is gone.
TEST_F(HotspotListTest, offeringAPictureAtOnceGivesTheListsOfOneOfferPerHotspot)
{
    for (int i : {1, 4, 6}) {
        data->addHotspot(i, 20, 4, Enabled);
        data->setHotspotId(i, 0, 3);
    }
    data->addHotspot(6, 2, 2, Disabled);
    data->addHotspot(6, 30, 20, Candidate);
    data->addHotspot(6, 0, 0, Keypoint);
    data->addHotspot(6, 5, 9, Enabled);
    data->addHotspot(4, 31, 23, Candidate);
    data->addHotspot(2, 3, 3, Disabled);
    data->addHotspot(0, 11, 7, Candidate);
    ASSERT_TRUE(DeleteFileW(dir.file(L"T00005IR.dat").c_str()));
    rebuildUnique();
    std::vector<HotspotNumber> numbers;
    std::vector<Vector2D> positions;
    std::vector<float> temperatures;
    for (int k = 0; k < data->getAllHotspotCount(); ++k) {
        numbers.push_back(data->getAllHotspotNo(k));
        positions.push_back(data->getAllHotspotPos(k));
        temperatures.push_back(data->getHotspotTemp(k));
    }
    data->initHotspotOverallPosition();
    for (int i = data->getDataCount() - 1; i >= 0; --i)
        data->getHotspotOverallPositions(i);
    data->getHotspotOverallPositions(-1);
    data->getHotspotOverallPositions(8);
    ASSERT_EQ(data->getAllHotspotCount(), 5);
    ASSERT_EQ(static_cast<int>(numbers.size()), 5);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(data->getAllHotspotNo(k).picture, numbers[k].picture) << k;
        EXPECT_EQ(data->getAllHotspotNo(k).index, numbers[k].index) << k;
        EXPECT_EQ(data->getAllHotspotPos(k).x, positions[k].x) << k;
        EXPECT_EQ(data->getAllHotspotPos(k).y, positions[k].y) << k;
        EXPECT_EQ(data->getHotspotTemp(k), temperatures[k]) << k;
    }
    // Picture 4's frame is gone: its own hotspot reads 0, the others their frames.
    EXPECT_EQ(data->getHotspotTemp(data->getHotspotID(4, 1)), 0);
    EXPECT_NEAR(data->getHotspotTemp(data->getHotspotID(6, 0)), frameTemperature(6, 23, 7), 0.006);
    EXPECT_NEAR(data->getHotspotTemp(data->getHotspotID(0, 0)), frameTemperature(0, 14, 10), 0.006);
}

TEST_F(HotspotListTest, groundPositionOfAHotspotFollowsHeightAndDirection)
{
    const InternalPositionInfo at{100, 50, kPi / 2, 40};
    data->setPosition(1, &at);
    data->setBaseDirection(0);
    data->addHotspot(1, 16, 12, Candidate);  // the frame centre
    data->addHotspot(1, 26, 12, Candidate);  // 10 px right of it
    data->addHotspot(1, 16, 2, Candidate);   // 10 px above it
    const double m = 0.8284271247461901 * 40 / 32;
    struct Case {
        int j;
        double x, y;
    } cases[] = {{0, 100, 50}, {1, 100, 50 - 10 * m}, {2, 100 + 10 * m, 50}};
    for (const Case& c : cases) {
        const Vector2D v = data->getHotspotInRealWorld(HotspotNumber{1, c.j});
        EXPECT_NEAR(v.x, c.x, 1e-9) << c.j;
        EXPECT_NEAR(v.y, c.y, 1e-9) << c.j;
    }
    Vector2DPolar polar;
    data->getPolarCoordinates(1, 1, &polar);
    EXPECT_DOUBLE_EQ(polar.distance, 10);
    EXPECT_DOUBLE_EQ(polar.angle, 0);
    Vector2D relative;
    data->getHotspotRelativePos(1, 1, 1, 2, 1.0, &relative);
    EXPECT_NEAR(relative.x, 10, 1e-9);  // the second turned to 0, the first to +pi/2
    EXPECT_NEAR(relative.y, 10, 1e-9);
}

TEST_F(HotspotListTest, uniqueHotspotsInsideAnAreaAndTheUnlinkedNumbering)
{
    const InternalPositionInfo at{0, 0, 0, 4};
    for (int i = 0; i < 8; ++i)
        data->setPosition(i, &at);
    data->addHotspot(1, 16, 12, Enabled);  // plane (0, 0)
    data->addHotspot(2, 26, 12, Enabled);  // 10 px, about 1 m, east
    data->addHotspot(2, 6, 12, Keypoint);  // never unique
    rebuildUnique();
    ASSERT_EQ(data->getAllHotspotCount(), 2);
    const Vector2D eastHalf[] = {{0.5, -5}, {5, -5}, {5, 5}, {0.5, 5}};
    const Vector2D both[] = {{-5, -5}, {5, -5}, {5, 5}, {-5, 5}};
    EXPECT_EQ(data->getHotspotCountInArea(eastHalf, 4), 1);
    EXPECT_EQ(data->getHotspotCountInArea(both, 4), 2);
    EXPECT_EQ(data->getHotspotCountInArea(both, 0), 0);
    // Without link groups every unlinked entry counts, of any type.
    EXPECT_EQ(data->getUniqueHotspotCount(), 3);
    const HotspotNumber third = data->getHotspotNumber(2);
    EXPECT_EQ(third.picture, 2);
    EXPECT_EQ(third.index, 1);
    EXPECT_EQ(data->getHotspotNumber(3).picture, -1);
}

TEST_F(HotspotListTest, detailsLineCarriesThresholdPlusPanelAverage)
{
    ASSERT_TRUE(writeFileBytes(dir.file(L"cache\\Result_PanelTemp_Data.txt"),
                               "threshold:5.0\nid:4,max:40.25,min:20,ave:31.5\n"));
    ASSERT_TRUE(data->loadTempdata(dir.file(L"cache\\Result_PanelTemp_Data.txt").c_str()));
    data->addHotspot(4, 16, 12, Enabled);
    rebuildUnique();
    MainWindowOperations hooks{};
    hooks.getThresholdTemp = [] { return 5.0f; };
    hooks.getHotspotIdListSize = [] { return 2; };
    hooks.getHotspotIdListId = [](int n) { return n == 0 ? 0 : 7; };
    setMainWindowOperations(hooks);
    const std::wstring out = dir.file(L"report.txt");
    ASSERT_TRUE(data->saveHotspotDetail(out.c_str()));
    const std::string text = readFileBytes(out);
    const GPSPictureInfo g = (*data)[4];
    char expected[512];
    snprintf(expected, sizeof expected,
             "longitude:%lf,latitude:%lf,panelName:,temp:%lf,fileNameIr:%ls\\cache\\HD0000IR.jpg,"
             "fileNameVb:%ls\\cache\\HD0000VB.jpg,maxTemp:40.250000,aveTemp:31.500000,Threshold:36.500000\r\n",
             g.longitude, g.latitude, 20 + 4 + 0.25 * 19 + 0.01 * 15, dir.path().c_str(), dir.path().c_str());
    EXPECT_EQ(text.substr(0, strlen(expected)), expected);
    EXPECT_NE(text.find("HD0001VB.jpg"), std::string::npos);  // an entry naming no unique hotspot
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);

    hooks.getHotspotIdListSize = [] { return 0; };
    setMainWindowOperations(hooks);
    ASSERT_TRUE(data->saveHotspotDetail(out.c_str()));
    EXPECT_EQ(readFileBytes(out), "");
}

// A hotspot far from its picture's centre, inside a block with a Japanese
// name: the details carry the hotspot's own place, not the picture's.
TEST_F(HotspotListTest, detailsOfAnOffCentreHotspotInANamedBlock)
{
    const InternalPositionInfo at{30, 12, 0.4, 40};
    data->setPosition(4, &at);
    data->setBaseDirection(0.1);
    data->addHotspot(4, 28, 3, Enabled);  // 12 px right of and 9 px above the centre
    rebuildUnique();
    ASSERT_EQ(data->getAllHotspotCount(), 1);
    const Vector2D hot = data->getHotspotInRealWorld(HotspotNumber{4, 0});
    ASSERT_GT(std::hypot(hot.x - at.x, hot.y - at.y), 15);

    PanelData blocks;
    auto addBlock = [&blocks](const Vector2D& c, const wchar_t* name) {
        const Vector2D square[4] = {{c.x - 3, c.y - 3}, {c.x - 3, c.y + 3}, {c.x + 3, c.y + 3}, {c.x + 3, c.y - 3}};
        blocks.setPanelName(blocks.panelSettingAdd(square), name);
    };
    addBlock(Vector2D{at.x, at.y}, L"撮影地点");
    addBlock(hot, L"第１ブロック　東");
    panelData = &blocks;
    MainWindowOperations hooks{};
    hooks.getHotspotIdListSize = [] { return 1; };
    hooks.getHotspotIdListId = [](int) { return 0; };
    setMainWindowOperations(hooks);

    const double origin[2] = {35.1 * kPi / 180, 139.2 * kPi / 180};
    const HotspotDetail detail = data->getHotspotDetail(0);
    EXPECT_STREQ(detail.panelName, L"第１ブロック　東");
    double north = 0, east = 0;
    ll2xy(detail.latitude * kPi / 180, detail.longitude * kPi / 180, origin[0], origin[1], &north, &east);
    EXPECT_NEAR(north, hot.y, 1e-4);
    EXPECT_NEAR(east, hot.x, 1e-4);

    const std::wstring out = dir.file(L"report.txt");
    ASSERT_TRUE(data->saveHotspotDetail(out.c_str()));
    const std::string text = readFileBytes(out);
    double longitude = 0, latitude = 0;
    ASSERT_EQ(sscanf(text.c_str(), "longitude:%lf,latitude:%lf,", &longitude, &latitude), 2) << text;
    ll2xy(latitude * kPi / 180, longitude * kPi / 180, origin[0], origin[1], &north, &east);
    // Six decimals of a degree: about 0.1 m.
    EXPECT_NEAR(north, hot.y, 0.1);
    EXPECT_NEAR(east, hot.x, 0.1);
    EXPECT_NE(text.find(",panelName:第１ブロック　東,temp:"), std::string::npos) << text;
}

}  // namespace
