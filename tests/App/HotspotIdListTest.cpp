// The report hotspot list: picking, renumbering, its file, and removals
// that must leave every entry naming the same hotspot.
#include "FileUtil.h"
#include "Globals.h"
#include "HotspotLinker.h"
#include "MainWindow.h"
#include "ProgramFixture.h"
#include "ResultData.h"

class HotspotIdListTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        openFolder(3);
        for (int p = 0; p < 3; ++p)
            for (int j = 0; j < 4; ++j)
                result->addHotspot(p, 2 + 5 * j, 3 + p, Enabled);
        rebuildUnique();
    }

    void rebuildUnique() { rebuildUniqueHotspots(); }
    int uniqueOf(int p, int j) { return uniqueHotspotOf(p, j); }
};

TEST_F(HotspotIdListTest, PickingAgainUpdatesTheEntryInPlace)
{
    int first = uniqueOf(1, 2);
    int second = uniqueOf(0, 0);
    window->makeHotpotIdList(first, 0.5);
    window->makeHotpotIdList(second, 0.7);
    window->makeHotpotIdList(first, 2.5);
    ASSERT_EQ(window->getHotspotIdListSize(), 2);
    EXPECT_EQ(window->getHotspotIdListId(0), first);
    EXPECT_DOUBLE_EQ(window->getHotspotIdListViewRatio(0), 2.5);
    EXPECT_EQ(window->hotspotIdList[0].picnum, 1);
    EXPECT_EQ(window->hotspotIdList[0].hotnum, 2);
    EXPECT_EQ(window->hotspotIdList[0].bestpicnum, 1);
    EXPECT_EQ(window->getHotspotIdListListNo(second), 1);
    EXPECT_EQ(window->getHotspotIdListListNo(999), -1);
}

TEST_F(HotspotIdListTest, RenumberingAfterAUniqueHotspotIsGone)
{
    window->hotspotIdList = {{5, 1, 0, 0, 0}, {9, 1, 0, 1, 0}, {2, 1, 0, 2, 0}};
    window->refreshHotspotIdList(4);
    EXPECT_EQ(window->hotspotIdList[0].hotspotId, 4);
    EXPECT_EQ(window->hotspotIdList[1].hotspotId, 8);
    EXPECT_EQ(window->hotspotIdList[2].hotspotId, 2);
    window->resaveHotspotIdList(7, 0, 1);
    EXPECT_EQ(window->hotspotIdList[1].hotspotId, 7);
    window->removeHotspotIdList(4);
    ASSERT_EQ(window->getHotspotIdListSize(), 2);
    EXPECT_EQ(window->hotspotIdList[0].hotspotId, 7);
}

TEST_F(HotspotIdListTest, FileRoundTripsAndStopsAtADamagedLine)
{
    window->hotspotIdList = {{3, 2.5, 2, 1, 0}, {1, 1.25, 0, 3, 2}};
    ASSERT_TRUE(window->saveHotspotIdList());
    std::string text = readFileBytes(result->getFileHotspotIdList());
    EXPECT_EQ(text, "hotspotId : 3, viewRatio : 2.500000, picnum : 2, hotnum : 1, bestpicnum : 0\r\n"
                    "hotspotId : 1, viewRatio : 1.250000, picnum : 0, hotnum : 3, bestpicnum : 2\r\n");
    window->hotspotIdList.clear();
    EXPECT_TRUE(window->readHotspotIdList());
    ASSERT_EQ(window->getHotspotIdListSize(), 2);
    EXPECT_EQ(window->hotspotIdList[0].hotspotId, 3);
    EXPECT_DOUBLE_EQ(window->hotspotIdList[0].viewRatio, 2.5);

    ASSERT_TRUE(writeFileBytes(result->getFileHotspotIdList(),
                               text + "hotspotId : x\r\n" + text));
    EXPECT_FALSE(window->readHotspotIdList());
    EXPECT_EQ(window->getHotspotIdListSize(), 2);

    ASSERT_TRUE(writeFileBytes(result->getFileHotspotIdList(), ""));
    EXPECT_FALSE(window->readHotspotIdList());
    EXPECT_EQ(window->getHotspotIdListSize(), 0);
}

// Read in text mode, a 0x1A byte ended the file and CR-only line ends were
// not line ends; a byte-order mark failed the first entry.
TEST_F(HotspotIdListTest, AnyLineEndAndAByteOrderMarkReadAndNotANumberStops)
{
    const std::string entry = "hotspotId : 0, viewRatio : 1.0, picnum : 0, hotnum : 0, bestpicnum : 0";
    const std::string second = "hotspotId : 0, viewRatio : 2.0, picnum : 0, hotnum : 0, bestpicnum : 0";
    ASSERT_TRUE(writeFileBytes(result->getFileHotspotIdList(), "\xEF\xBB\xBF" + entry + "\r" + second + "\r"));
    EXPECT_TRUE(window->readHotspotIdList());
    ASSERT_EQ(window->getHotspotIdListSize(), 2);
    EXPECT_DOUBLE_EQ(window->hotspotIdList[1].viewRatio, 2.0);

    for (const char* ratio : {"nan", "inf", "0", "-1"}) {
        std::string bad = entry;
        bad.replace(bad.find("1.0"), 3, ratio);
        ASSERT_TRUE(writeFileBytes(result->getFileHotspotIdList(), entry + "\n" + bad + "\n" + entry + "\n"));
        EXPECT_FALSE(window->readHotspotIdList()) << ratio;
        EXPECT_EQ(window->getHotspotIdListSize(), 1) << ratio;
    }
}

TEST_F(HotspotIdListTest, EntriesOutsideTheDataLeaveTheList)
{
    ASSERT_TRUE(writeFileBytes(result->getFileHotspotIdList(),
                               "hotspotId : 0, viewRatio : 1.0, picnum : 0, hotnum : 0, bestpicnum : 0\n"
                               "hotspotId : 1, viewRatio : 1.0, picnum : 7, hotnum : 0, bestpicnum : 0\n"
                               "hotspotId : 2, viewRatio : 1.0, picnum : 1, hotnum : 40, bestpicnum : 0\n"
                               "hotspotId : 900, viewRatio : 1.0, picnum : 1, hotnum : 1, bestpicnum : 0\n"
                               "hotspotId : -1, viewRatio : 1.0, picnum : 1, hotnum : 1, bestpicnum : 0\n"));
    window->readHotspotIdList();
    ASSERT_EQ(window->getHotspotIdListSize(), 1);
    EXPECT_EQ(window->hotspotIdList[0].hotspotId, 0);
}

TEST_F(HotspotIdListTest, RemovingALowerHotspotKeepsTheEntryOnItsHotspot)
{
    window->makeHotpotIdList(uniqueOf(1, 3), 1.0);
    window->makeHotpotIdList(uniqueOf(1, 1), 1.0);
    POINT listed;
    result->getHotspot(1, 3, &listed);
    result->setHotspotType(1, 0, Disabled);
    removeDisabledHotspots();
    ASSERT_EQ(window->getHotspotIdListSize(), 2);
    EXPECT_EQ(window->hotspotIdList[0].hotnum, 2);
    POINT now;
    result->getHotspot(1, window->hotspotIdList[0].hotnum, &now);
    EXPECT_EQ(now.x, listed.x);

    result->setHotspotType(1, 0, Disabled);
    removeDisabledHotspots();
    ASSERT_EQ(window->getHotspotIdListSize(), 1) << "the entry of a removed hotspot leaves";
    EXPECT_EQ(window->hotspotIdList[0].hotnum, 1);
}

// A hotspot picked in an early picture and then linked to one in a later
// picture is numbered by the later member; its entry must take that number
// wherever the unique list is rebuilt or drawn, and picking the group again
// or taking it back must find the same entry.
TEST_F(HotspotIdListTest, APickFollowsItsHotspotIntoALinkGroupNumberedByALaterPicture)
{
    const struct {
        const char* renewedBy;
        void (*renew)(MainWindow* window);
    } cases[] = {
        {"the hotspot-position job", [](MainWindow* w) { w->getHotspotOverallPosition(); }},
        {"HOME drawing",
         [](MainWindow* w) {
             rebuildUniqueHotspots();
             w->canvasUpdate();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.renewedBy);
        hotspotLinker->clear();
        for (int p = 0; p < 3; ++p)
            for (int j = 0; j < 4; ++j)
                result->setHotspotId(p, j, -1);
        rebuildUnique();
        window->clearHotspotIdList();
        window->makeHotpotIdList(uniqueOf(0, 1), 1.0);
        ASSERT_GE(hotspotLinker->add(0, 1, 2, 1), 0);
        c.renew(window);
        const int group = uniqueOf(2, 1);
        ASSERT_GE(group, 0);
        ASSERT_EQ(window->getHotspotIdListSize(), 1);
        EXPECT_EQ(window->getHotspotIdListId(0), group);
        EXPECT_EQ(window->hotspotIdList[0].picnum, 0);
        EXPECT_EQ(window->hotspotIdList[0].hotnum, 1);
        char line[64];
        snprintf(line, sizeof line, "hotspotId : %d,", group);
        EXPECT_EQ(readFileBytes(result->getFileHotspotIdList()).find(line), 0u);

        window->makeHotpotIdList(group, 2.0);
        ASSERT_EQ(window->getHotspotIdListSize(), 1) << "picked again: the same entry";
        EXPECT_DOUBLE_EQ(window->getHotspotIdListViewRatio(0), 2.0);
        EXPECT_EQ(window->hotspotIdListEntryOf(group), 0);
        EXPECT_EQ(window->hotspotIdListEntryOf(uniqueOf(0, 0)), -1);
        window->removeHotspotIdList(group);
        EXPECT_EQ(window->getHotspotIdListSize(), 0);
    }
}

