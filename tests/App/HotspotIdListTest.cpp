// The report hotspot list: picking, renumbering, its file, and removals
// that must leave every entry naming the same hotspot.
#include "ControlPanel.h"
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
    // Every entry names the unique hotspot of its own pair, or of its
    // pair's link group.
    void expectEntriesOnTheirHotspots()
    {
        for (int i = 0; i < window->getHotspotIdListSize(); ++i) {
            const HotspotIdList& entry = window->hotspotIdList[i];
            SCOPED_TRACE(i);
            if (entry.hotspotId < 0 || entry.hotspotId >= result->getAllHotspotCount()) {
                ADD_FAILURE() << "no unique hotspot " << entry.hotspotId;
                continue;
            }
            const HotspotNumber n = result->getAllHotspotNo(entry.hotspotId);
            const int group = result->getHotspotId(entry.picnum, entry.hotnum);
            if (group == -1) {
                EXPECT_EQ(n.picture, entry.picnum);
                EXPECT_EQ(n.index, entry.hotnum);
                // Where HOME rings it: the hotspot's own place.
                const Vector2D shown = result->getAllHotspotPos(entry.hotspotId);
                const Vector2D own = result->getHotspotInRealWorld(HotspotNumber{entry.picnum, entry.hotnum});
                EXPECT_NEAR(shown.x, own.x, 1e-9);
                EXPECT_NEAR(shown.y, own.y, 1e-9);
            } else {
                EXPECT_EQ(result->getHotspotId(n.picture, n.index), group);
            }
            EXPECT_EQ(window->hotspotIdListEntryOf(entry.hotspotId), i);
        }
    }
    // The list file holds what the list does.
    void expectTheFileHoldsTheList()
    {
        std::string text;
        for (const HotspotIdList& e : window->hotspotIdList) {
            char line[128];
            snprintf(line, sizeof line, "hotspotId : %d, viewRatio : %f, picnum : %d, hotnum : %d, bestpicnum : %d\r\n",
                     e.hotspotId, e.viewRatio, e.picnum, e.hotnum, e.bestpicnum);
            text += line;
        }
        EXPECT_EQ(readFileBytes(result->getFileHotspotIdList()), text);
    }
public:
    // Exactly these link groups, as the link file gives them ("group,
    // picture,index" lines), without the linking's automatic links.
    void linkGroups(const std::string& lines)
    {
        const std::wstring path = result->getHotspotLinkFileName();
        ASSERT_TRUE(writeFileBytes(path, lines));
        ASSERT_TRUE(hotspotLinker->loadFrom(path.c_str()));
    }
    // Hotspot correction on picture 1 with its changed flag set, left for
    // HOME: the deletion candidates removed or kept (720), then leaving with
    // pictures unlinked (722).
    void leaveCorrection(bool removeDeletionCandidates)
    {
        window->setSelectedId(1);
        window->getControlPanel()->enableButton();
        clickStatusButton(404);
        ASSERT_EQ(window->getMode(), 4);
        window->updateHotspot();
        BoxAnswerer answerer({removeDeletionCandidates ? IDYES : IDNO, IDNO});
        clickStatusButton(503);
        pump(100);
        ASSERT_EQ(window->getMode(), 0);
    }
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
    // The number comes from the entry's pair, not from the file.
    EXPECT_EQ(window->hotspotIdList[0].hotspotId, uniqueOf(2, 1));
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
    const std::string second = "hotspotId : 0, viewRatio : 2.0, picnum : 0, hotnum : 1, bestpicnum : 0";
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

// The stored number is not judged: an entry whose pair names a hotspot
// takes that hotspot's number; two entries of one hotspot are one.
TEST_F(HotspotIdListTest, EntriesOutsideTheDataLeaveTheList)
{
    ASSERT_TRUE(writeFileBytes(result->getFileHotspotIdList(),
                               "hotspotId : 0, viewRatio : 1.0, picnum : 0, hotnum : 0, bestpicnum : 0\n"
                               "hotspotId : 1, viewRatio : 1.0, picnum : 7, hotnum : 0, bestpicnum : 0\n"
                               "hotspotId : 2, viewRatio : 1.0, picnum : 1, hotnum : 40, bestpicnum : 0\n"
                               "hotspotId : 900, viewRatio : 1.0, picnum : 1, hotnum : 1, bestpicnum : 0\n"
                               "hotspotId : -1, viewRatio : 1.0, picnum : 1, hotnum : 1, bestpicnum : 0\n"));
    EXPECT_FALSE(window->readHotspotIdList());
    ASSERT_EQ(window->getHotspotIdListSize(), 2);
    EXPECT_EQ(window->hotspotIdList[0].hotspotId, uniqueOf(0, 0));
    EXPECT_EQ(window->hotspotIdList[1].hotspotId, uniqueOf(1, 1));
    EXPECT_EQ(window->hotspotIdList[1].picnum, 1);
    EXPECT_EQ(window->hotspotIdList[1].hotnum, 1);
}

// A list saved while the unique hotspots were fewer than its numbers (the
// program closed in hotspot correction after links): each entry is read by
// its pair and numbered from it.
TEST_F(HotspotIdListTest, TheReaderNumbersEveryEntryFromItsPair)
{
    linkGroups("0,0,3\n0,1,3\n1,1,2\n1,2,2\n");
    window->getHotspotOverallPosition();
    ASSERT_EQ(result->getAllHotspotCount(), 10);
    ASSERT_TRUE(writeFileBytes(result->getFileHotspotIdList(),
                               "hotspotId : 11, viewRatio : 1.0, picnum : 0, hotnum : 2, bestpicnum : 0\n"
                               "hotspotId : 10, viewRatio : 2.0, picnum : 1, hotnum : 2, bestpicnum : 1\n"
                               "hotspotId : 4, viewRatio : 3.0, picnum : 0, hotnum : 3, bestpicnum : 0\n"));
    EXPECT_TRUE(window->readHotspotIdList());
    ASSERT_EQ(window->getHotspotIdListSize(), 3);
    EXPECT_EQ(window->hotspotIdList[0].hotspotId, uniqueOf(0, 2));
    EXPECT_EQ(window->hotspotIdList[1].hotspotId, uniqueOf(2, 2)) << "numbered by its group";
    EXPECT_EQ(window->hotspotIdList[2].hotspotId, uniqueOf(1, 3)) << "numbered by its group";
    EXPECT_DOUBLE_EQ(window->hotspotIdList[2].viewRatio, 3.0);
    expectEntriesOnTheirHotspots();
    for (int k = 0; k < result->getAllHotspotCount(); ++k) {
        const HotspotNumber n = result->getAllHotspotNo(k);
        const bool listed = (n.picture == 0 && n.index == 2) || (n.picture == 2 && n.index == 2)
                            || (n.picture == 1 && n.index == 3);
        EXPECT_EQ(window->hotspotIdListEntryOf(k) != -1, listed) << k;
    }
}

// Each edit changes hotspots or links under a listed pick; afterwards every
// entry still names its own hotspot, merged or moved as the edit asks.
TEST_F(HotspotIdListTest, EveryEditLeavesEachPickOnItsHotspot)
{
    const struct {
        const char* edit;
        // The pairs picked, in order.
        std::vector<HotspotNumber> picks;
        void (*run)(HotspotIdListTest* test);
        // The pairs of the entries afterwards.
        std::vector<HotspotNumber> after;
    } cases[] = {
        // Feature points first, then hotspots; the last of three picked.
        {"removing all feature points",
         {{0, 4}},
         [](HotspotIdListTest*) {
             BoxAnswerer answerer({IDYES});
             MainWindow::getInstance()->removeAllKeypoints();
         },
         {{0, 2}}},
        // An unlinked pick made a deletion candidate by a link, kept with
        // No: it leaves; the other pick stays.
        {"a picked hotspot made a deletion candidate",
         {{1, 1}, {1, 2}},
         [](HotspotIdListTest* test) {
             result->setHotspotType(1, 1, Disabled);
             test->leaveCorrection(false);
         },
         {{1, 2}}},
        // The member picked is removed, its group lives on in picture 2.
        {"removing the picked member of a group",
         {{0, 1}},
         [](HotspotIdListTest* test) {
             test->linkGroups("0,0,1\n0,2,1\n");
             MainWindow::getInstance()->getHotspotOverallPosition();
             result->setHotspotType(0, 1, Disabled);
             test->leaveCorrection(true);
         },
         {{2, 1}}},
        // Two picks linked into one group: the earlier stays.
        {"two picks linked",
         {{2, 3}, {0, 3}, {1, 0}},
         [](HotspotIdListTest* test) {
             test->linkGroups("0,0,3\n0,2,3\n");
             test->leaveCorrection(false);
         },
         {{2, 3}, {1, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edit);
        hotspotLinker->clear();
        for (int p = 0; p < 3; ++p) {
            while (result->getHotspotCount(p) > 0)
                result->delHotspot(p, 0);
            for (int j = 0; j < 4; ++j)
                result->addHotspot(p, 2 + 5 * j, 3 + p, Enabled);
        }
        if (c.picks.front().index == 4) {
            // Feature points first, then hotspots.
            for (int j = 0; j < 4; ++j)
                result->setHotspotType(0, j, j < 2 ? Keypoint : Enabled);
            result->addHotspot(0, 30, 20, Enabled);
        }
        window->getHotspotOverallPosition();
        window->clearHotspotIdList();
        for (HotspotNumber pick : c.picks) {
            const int k = uniqueOf(pick.picture, pick.index);
            ASSERT_GE(k, 0);
            window->makeHotpotIdList(k, 1.0);
        }
        ASSERT_TRUE(window->saveHotspotIdList());
        c.run(this);
        if (HasFatalFailure())
            return;
        EXPECT_EQ(window->getHotspotIdListSize(), static_cast<int>(c.after.size()));
        for (size_t i = 0; i < c.after.size() && i < window->hotspotIdList.size(); ++i) {
            EXPECT_EQ(window->hotspotIdList[i].picnum, c.after[i].picture) << i;
            EXPECT_EQ(window->hotspotIdList[i].hotnum, c.after[i].index) << i;
        }
        expectEntriesOnTheirHotspots();
        expectTheFileHoldsTheList();
    }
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
// wherever the unique list is rebuilt, and picking the group again
// or taking it back must find the same entry.
TEST_F(HotspotIdListTest, APickFollowsItsHotspotIntoALinkGroupNumberedByALaterPicture)
{
    const struct {
        const char* renewedBy;
        void (*renew)(MainWindow* window);
    } cases[] = {
        {"the hotspot-position job", [](MainWindow* w) { w->getHotspotOverallPosition(); }},
        {"the unique hotspots rebuilt, then HOME drawing",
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

