#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "HotspotLinker.h"
#include "LinkFixture.h"

namespace {

// Link ids and group members agree both ways.
void expectConsistent(const ResultData& data, const HotspotLinker& linker)
{
    for (int g = 0; g < linker.linkCount(); ++g) {
        const LinkGroup group = linker[g];
        std::vector<int> pictures;
        for (const HotspotNumber& m : group) {
            EXPECT_EQ(data.getHotspotId(m.picture, m.index), g) << "member " << m.picture << "," << m.index;
            for (int p : pictures)
                EXPECT_NE(p, m.picture) << "group " << g << " holds two hotspots of one picture";
            pictures.push_back(m.picture);
        }
    }
    for (int p = 0; p < data.getDataCount(); ++p) {
        for (int j = 0; j < data.getHotspotCount(p); ++j) {
            const int g = data.getHotspotId(p, j);
            if (g == -1)
                continue;
            ASSERT_LT(g, linker.linkCount());
            bool member = false;
            for (const HotspotNumber& m : linker[g])
                member = member || (m.picture == p && m.index == j);
            EXPECT_TRUE(member) << p << "," << j << " has link id " << g << " but is not in the group";
        }
    }
}

// Hotspots along a frame's middle row at the given columns; their offsets
// differ by more than the automatic linking's tolerance unless stated.
void addRow(ResultData& data, int p, const std::vector<int>& columns, int type = Enabled)
{
    for (int x : columns)
        data.addHotspot(p, x, 16, type);
}

class Links : public ::testing::Test {
protected:
    void open(int pictures)
    {
        data = makeFlatFolder(dir, pictures);
        ASSERT_NE(data, nullptr);
        linker.reset(new HotspotLinker(data.get()));
    }

    TempDir dir{L"links"};
    std::unique_ptr<ResultData> data;
    std::unique_ptr<HotspotLinker> linker;
};

}  // namespace

TEST_F(Links, APictureNeverHoldsTwoMembersOfOneGroup)
{
    open(3);
    addRow(*data, 0, {10, 60, 210, 530});
    addRow(*data, 2, {10});
    EXPECT_EQ(linker->add(0, 1, 2, 0), 0);
    EXPECT_EQ(linker->linkCount(), 1);
    EXPECT_EQ(linker->operator[](0).size(), 2u);
    EXPECT_EQ(linker->add(2, 0, 0, 3), -1);
    EXPECT_FALSE(linker->testWithoutType(2, 0, 0, 3));
    EXPECT_EQ(linker->add(0, 1, 0, 2), -1);  // same picture
    EXPECT_EQ(linker->add(0, 9, 2, 0), -1);  // no such hotspot
    EXPECT_EQ(linker->add(3, 0, 2, 0), -1);  // no such picture
    EXPECT_EQ(linker->add(0, 0, 2, 0), -1);
    EXPECT_TRUE(linker->existsId(0, 2));
    EXPECT_FALSE(linker->existsId(0, 1));
    EXPECT_FALSE(linker->existsId(1, 0));
    EXPECT_FALSE(linker->existsId(0, 7));
    expectConsistent(*data, *linker);
}

TEST_F(Links, MergeKeepsTheLowerIndexAndRenumbersTheGroupsAbove)
{
    open(12);
    for (int p = 0; p < 12; ++p)
        addRow(*data, p, {100});
    for (int k = 0; k < 6; ++k)
        ASSERT_EQ(linker->add(2 * k, 0, 2 * k + 1, 0), k);
    EXPECT_EQ(linker->add(6, 0, 2, 0), 1);  // a member of group 3 with one of group 1
    ASSERT_EQ(linker->linkCount(), 5);
    const LinkGroup merged = (*linker)[1];
    ASSERT_EQ(merged.size(), 4u);
    EXPECT_EQ(merged[0].picture, 2);
    EXPECT_EQ(merged[1].picture, 3);
    EXPECT_EQ(merged[2].picture, 6);
    EXPECT_EQ(merged[3].picture, 7);
    EXPECT_EQ(data->getHotspotId(8, 0), 3);   // former group 4
    EXPECT_EQ(data->getHotspotId(11, 0), 4);  // former group 5
    EXPECT_EQ(linker->merge(1, 1), 1);
    EXPECT_EQ(linker->merge(1, 9), -1);
    expectConsistent(*data, *linker);

    // Two groups that share a picture do not merge.
    addRow(*data, 0, {600});
    ASSERT_EQ(linker->add(0, 1, 2, 0), 1);  // picture 0 joins group 1 beside group 0
    EXPECT_EQ(linker->merge(0, 1), -1);
    EXPECT_EQ(linker->add(1, 0, 3, 0), -1);
    expectConsistent(*data, *linker);
}

TEST_F(Links, UnlinkingDissolvesATwoMemberGroup)
{
    open(6);
    for (int p = 0; p < 6; ++p)
        addRow(*data, p, {100});
    linker->add(0, 0, 1, 0);
    linker->add(2, 0, 3, 0);
    linker->add(4, 0, 5, 0);
    linker->remove(3, 0);
    ASSERT_EQ(linker->linkCount(), 2);
    EXPECT_EQ(data->getHotspotId(2, 0), -1);
    EXPECT_EQ(data->getHotspotId(3, 0), -1);
    EXPECT_EQ(data->getHotspotId(4, 0), 1);
    EXPECT_EQ(data->getHotspotId(5, 0), 1);
    linker->remove(3, 0);  // not linked: nothing
    linker->remove(0);
    EXPECT_EQ(linker->linkCount(), 1);
    EXPECT_EQ(data->getHotspotId(0, 0), -1);
    EXPECT_EQ(data->getHotspotId(5, 0), 0);
    linker->remove(4);
    expectConsistent(*data, *linker);
}

TEST_F(Links, DeletingAHotspotRenumbersTheMembersBehindIt)
{
    open(7);
    addRow(*data, 5, {10, 60, 210, 530});
    addRow(*data, 4, {10});
    addRow(*data, 6, {10});
    ASSERT_EQ(linker->add(5, 3, 6, 0), 0);
    ASSERT_EQ(linker->add(4, 0, 5, 2), 1);
    linker->removeHotspot(5, 2);
    ASSERT_EQ(data->getHotspotCount(5), 3);
    ASSERT_EQ(linker->linkCount(), 1);  // group 1 lost a member and went
    const LinkGroup group = (*linker)[0];
    EXPECT_EQ(group[0].picture, 5);
    EXPECT_EQ(group[0].index, 2);
    EXPECT_EQ(data->getHotspotId(5, 2), 0);
    EXPECT_EQ(data->getHotspotId(4, 0), -1);
    POINT moved;
    data->getHotspot(5, 2, &moved);
    EXPECT_EQ(moved.x, 530);
    linker->removeHotspot(5, 9);  // no such hotspot: nothing
    EXPECT_EQ(data->getHotspotCount(5), 3);
    expectConsistent(*data, *linker);
}

struct TypeCase {
    int a, b;
    bool linked;
};

class LinkTypes : public ::testing::TestWithParam<TypeCase> {};

TEST_P(LinkTypes, OnlyCompatibleTypesLink)
{
    TempDir dir(L"links");
    std::unique_ptr<ResultData> data = makeFlatFolder(dir, 2);
    ASSERT_NE(data, nullptr);
    HotspotLinker linker(data.get());
    const TypeCase& c = GetParam();
    data->addHotspot(0, 100, 16, c.a);
    data->addHotspot(1, 100, 16, c.b);
    EXPECT_TRUE(linker.testWithoutType(0, 0, 1, 0));
    EXPECT_EQ(linker.compareType(0, 0, 1, 0), c.linked);
    EXPECT_EQ(linker.add(0, 0, 1, 0) >= 0, c.linked);
    EXPECT_EQ(data->getHotspotId(0, 0), c.linked ? 0 : -1);
}

INSTANTIATE_TEST_SUITE_P(Types, LinkTypes,
                         ::testing::Values(TypeCase{Candidate, Enabled, true}, TypeCase{Enabled, Enabled, true},
                                           TypeCase{Candidate, Candidate, true}, TypeCase{Keypoint, Keypoint, true},
                                           TypeCase{Disabled, Disabled, true}, TypeCase{Candidate, Keypoint, false},
                                           TypeCase{Enabled, Disabled, false}, TypeCase{Keypoint, Disabled, false}));

TEST_F(Links, AutomaticLinkingConfirmsADeletionCandidateAndUndoesThatWhenRefused)
{
    open(2);
    // Offsets of (0,1)-(1,1) and (0,2)-(1,2) agree with the manual pair's.
    data->addHotspot(0, 100, 16, Candidate);
    data->addHotspot(0, 300, 16, Disabled);
    data->addHotspot(0, 500, 16, Disabled);
    data->addHotspot(1, 110, 16, Candidate);
    data->addHotspot(1, 310, 16, Candidate);
    data->addHotspot(1, 510, 16, Keypoint);
    ASSERT_EQ(linker->add(0, 0, 1, 0), 0);
    EXPECT_EQ(linker->linkCount(), 2);
    EXPECT_EQ(data->getHotspotType(0, 1), Enabled);
    EXPECT_EQ(data->getHotspotId(0, 1), 1);
    EXPECT_EQ(data->getHotspotId(1, 1), 1);
    EXPECT_EQ(data->getHotspotType(0, 2), Disabled);
    EXPECT_EQ(data->getHotspotId(0, 2), -1);
    EXPECT_EQ(data->getHotspotType(1, 2), Keypoint);
    EXPECT_EQ(linker->hotspotCount(), 2);
    expectConsistent(*data, *linker);
}

TEST_F(Links, AutomaticLinkingTakesOnlyOffsetsWithinTheTolerance)
{
    open(2);
    // Offsets 100 (the manual pair), 139 and 59: the second lies 39 pixels
    // from the first, the third 41 from the first and 80 from the second.
    addRow(*data, 0, {100, 300, 450});
    addRow(*data, 1, {200, 439, 509});
    data->addHotspot(1, 0, 16, Enabled);
    ASSERT_EQ(linker->add(0, 0, 1, 0), 0);
    EXPECT_EQ(data->getHotspotId(0, 1), 1);
    EXPECT_EQ(data->getHotspotId(1, 1), 1);
    EXPECT_EQ(linker->linkCount(), 2);
    EXPECT_EQ(data->getHotspotId(0, 2), -1);
}

TEST_F(Links, AutomaticLinkingFollowsEachNewLink)
{
    open(2);
    // Offsets 100, 139 and 175: the third is 75 from the manual pair's but
    // 36 from the second pair's, which the automatic linking follows.
    addRow(*data, 0, {100, 300, 400});
    addRow(*data, 1, {200, 439, 575});
    ASSERT_EQ(linker->add(0, 0, 1, 0), 0);
    EXPECT_EQ(linker->linkCount(), 3);
    EXPECT_EQ(data->getHotspotId(0, 2), 2);
    EXPECT_EQ(data->getHotspotId(1, 2), 2);
}

// Automatic linking used to recurse once per new link; with many feature
// points of two pictures in the same placement that nests as deep as the
// points are many.
TEST_F(Links, LongChainOfAutomaticLinksDoesNotExhaustTheStack)
{
    open(2);
    const int n = 20000;
    for (int k = 0; k < n; ++k) {
        data->addHotspot(0, k % 640, k / 640, Keypoint);
        data->addHotspot(1, k % 640, k / 640, Keypoint);
    }
    ASSERT_EQ(linker->add(0, 0, 1, 0), 0);
    EXPECT_EQ(linker->linkCount(), n);
    for (int k = 0; k < n; k += 997) {
        EXPECT_EQ(data->getHotspotId(0, k), k);
        EXPECT_EQ(data->getHotspotId(1, k), k);
    }
    EXPECT_EQ(linker->hotspotCount(), 0);
    EXPECT_TRUE(linker->checkAllLinked());
}

TEST_F(Links, ReachablePicturesFollowTheGroups)
{
    open(4);
    for (int p = 0; p < 4; ++p)
        addRow(*data, p, {100});
    std::unique_ptr<bool[]> none(linker->linkedPictures(2));
    ASSERT_NE(none, nullptr);
    for (int p = 0; p < 4; ++p)
        EXPECT_FALSE(none[p]);  // no groups: not even the start
    linker->add(0, 0, 1, 0);
    linker->add(2, 0, 3, 0);
    std::unique_ptr<bool[]> fromA(linker->linkedPictures(0));
    EXPECT_TRUE(fromA[0]);
    EXPECT_TRUE(fromA[1]);
    EXPECT_FALSE(fromA[2]);
    EXPECT_FALSE(fromA[3]);
    EXPECT_FALSE(linker->checkAllLinked());
    EXPECT_EQ(linker->linkedPictures(4), nullptr);
    EXPECT_EQ(linker->linkedPictures(-1), nullptr);

    addRow(*data, 1, {400});
    addRow(*data, 2, {400});
    linker->add(1, 1, 2, 1);
    EXPECT_TRUE(linker->checkAllLinked());
}

// A stand-in (the entry kept for a hotspot line that could not be read) is
// a deletion candidate by its type: two of them at the same pixel of two
// pictures were linked by hand and by the automatic linking, which confirmed
// them, and a link file naming the hotspot that the lost line held linked
// the stand-in in its place.
TEST_F(Links, AStandInIsNeverLinked)
{
    open(3);
    for (int p = 0; p < 3; ++p) {
        data->addHotspot(p, kStandInPixel, kStandInPixel, Disabled);
        addRow(*data, p, {100, 300});
    }
    EXPECT_EQ(linker->add(0, 0, 1, 0), -1);
    EXPECT_FALSE(linker->testWithoutType(0, 0, 1, 0));
    // The pair's offset is that of the stand-ins too.
    ASSERT_EQ(linker->add(0, 1, 1, 1), 0);
    EXPECT_EQ(linker->linkCount(), 2);
    EXPECT_EQ(data->getHotspotId(0, 0), -1);
    EXPECT_EQ(data->getHotspotId(1, 0), -1);
    EXPECT_EQ(data->getHotspotType(0, 0), Disabled);
    EXPECT_EQ(data->getHotspotType(1, 0), Disabled);
    EXPECT_EQ(linker->add(0, 2, 0), -1);
    expectConsistent(*data, *linker);

    const std::wstring path = dir.file(L"links.txt");
    ASSERT_TRUE(writeFileBytes(path, "0,0,0\n0,1,0\n1,1,1\n1,2,1\n2,0,2\n2,2,0\n2,1,2\n"));
    ASSERT_TRUE(linker->loadFrom(path.c_str()));
    ASSERT_EQ(linker->linkCount(), 2);
    EXPECT_EQ(data->getHotspotId(1, 1), 0);
    EXPECT_EQ(data->getHotspotId(0, 2), 1);
    EXPECT_EQ(data->getHotspotId(1, 2), 1);
    EXPECT_EQ((*linker)[1].size(), 2u);
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(data->getHotspotId(p, 0), -1) << p;
    EXPECT_EQ(linker->getFileState().read(), CacheRead::Damaged);
    expectConsistent(*data, *linker);
}

TEST_F(Links, FileRoundTripRestoresEveryGroup)
{
    open(5);
    for (int p = 0; p < 5; ++p)
        addRow(*data, p, {10, 60, 210, 530}, p == 4 ? Keypoint : Enabled);
    linker->add(0, 1, 1, 0);
    linker->add(2, 3, 1, 0);
    linker->add(3, 2, 0, 0);
    EXPECT_EQ(linker->add(4, 0, 3, 1), -1);  // a feature point with a hotspot
    data->setHotspotType(3, 3, Keypoint);
    linker->add(4, 2, 3, 3);
    const std::wstring path = dir.file(L"Result_Hotspot_Link.txt");
    linker->saveTo(path.c_str());

    HotspotLinker loaded(data.get());
    // Link ids that the file does not restore start unlinked.
    data->setHotspotId(0, 3, 7);
    ASSERT_TRUE(loaded.loadFrom(path.c_str()));
    ASSERT_EQ(loaded.linkCount(), linker->linkCount());
    for (int g = 0; g < linker->linkCount(); ++g) {
        const LinkGroup a = (*linker)[g], b = loaded[g];
        ASSERT_EQ(a.size(), b.size()) << g;
        for (size_t k = 0; k < a.size(); ++k) {
            EXPECT_EQ(a[k].picture, b[k].picture);
            EXPECT_EQ(a[k].index, b[k].index);
        }
    }
    EXPECT_EQ(data->getHotspotId(0, 3), -1);
    EXPECT_EQ(loaded.hotspotCount(), linker->hotspotCount());
    expectConsistent(*data, loaded);

    std::string bytes = readFileBytes(path);
    EXPECT_EQ(bytes.substr(0, 12), "0,0,1\r\n0,1,0");
    EXPECT_FALSE(loaded.loadFrom(dir.file(L"missing.txt").c_str()));
}

// Skipped group numbers left empty groups, and one-member groups stayed, so
// the unique-hotspot count took them for hotspots ("10,4,1" and "10,5,1"
// made 21 of 11). Reading keeps the linker's invariant: such groups go, and
// the groups above them move down, as removing a link does.
TEST_F(Links, EmptyAndOneMemberGroupsOfTheFileAreDroppedAndTheRestCloseUp)
{
    open(3);
    for (int p = 0; p < 3; ++p)
        addRow(*data, p, {100, 300});
    const std::wstring path = dir.file(L"links.txt");
    ASSERT_TRUE(writeFileBytes(path, "0,0,0\n0,1,0\n2,1,1\n2,2,1\n3,0,1\n5,2,0\n5,0,1\n"));
    ASSERT_TRUE(linker->loadFrom(path.c_str()));
    EXPECT_EQ(linker->linkCount(), 2);
    EXPECT_EQ(linker->hotspotCount(), 2);
    EXPECT_EQ(data->getHotspotId(2, 1), 1);
    EXPECT_EQ(data->getHotspotId(2, 0), -1);  // alone in group 5 once (0, 1) was taken by group 3
    EXPECT_EQ(data->getHotspotId(0, 1), -1);  // alone in group 3
    EXPECT_EQ(linker->getFileState().read(), CacheRead::Damaged);
    expectConsistent(*data, *linker);

    ASSERT_TRUE(writeFileBytes(path, "0,0,0\n0,1,0\n1,1,1\n1,2,1\n"));
    ASSERT_TRUE(linker->loadFrom(path.c_str()));
    EXPECT_EQ(linker->linkCount(), 2);
    EXPECT_EQ(linker->getFileState().read(), CacheRead::Whole);
}

struct BadLineCase {
    const char* what;
    const char* line;
};

class LinkFileLines : public ::testing::TestWithParam<BadLineCase> {};

TEST_P(LinkFileLines, ArePassedOverWithoutTouchingTheRest)
{
    TempDir dir(L"links");
    std::unique_ptr<ResultData> data = makeFlatFolder(dir, 3);
    ASSERT_NE(data, nullptr);
    for (int p = 0; p < 3; ++p)
        addRow(*data, p, {100, 300});
    const std::wstring path = dir.file(L"links.txt");
    const BadLineCase& c = GetParam();
    ASSERT_TRUE(writeFileBytes(path, std::string("0,0,0\n") + c.line + "\n0,1,0\n"));
    HotspotLinker linker(data.get());
    ASSERT_TRUE(linker.loadFrom(path.c_str())) << c.what;
    ASSERT_EQ(linker.linkCount(), 1) << c.what;
    ASSERT_EQ(linker[0].size(), 2u) << c.what;
    EXPECT_EQ(linker[0][1].picture, 1) << c.what;
    expectConsistent(*data, linker);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LinkFileLines,
    ::testing::Values(BadLineCase{"picture beyond the data", "0,3,0"}, BadLineCase{"negative picture", "0,-1,0"},
                      BadLineCase{"hotspot beyond the list", "0,2,2"}, BadLineCase{"negative hotspot", "0,2,-1"},
                      BadLineCase{"negative group", "-1,2,0"},
                      BadLineCase{"group no file can hold", "2000000000,2,0"},
                      BadLineCase{"second member of picture 0", "0,0,1"},
                      BadLineCase{"hotspot named twice", "0,0,0"}, BadLineCase{"two numbers", "0,2"},
                      BadLineCase{"words", "group,picture,hotspot"}, BadLineCase{"empty line", ""},
                      BadLineCase{"number too long for int", "99999999999999999999,2,0"}));

TEST_F(Links, ClearKeepsIdsAndReleasesStorageWhenEmpty)
{
    open(2);
    addRow(*data, 0, {100});
    addRow(*data, 1, {100});
    linker->add(0, 0, 1, 0);
    linker->clear();
    EXPECT_EQ(linker->linkCount(), 0);
    EXPECT_EQ(data->getHotspotId(0, 0), 0);
    linker->CheckLinkClearData();
    EXPECT_EQ(linker->hotspotCount(), 0);
    EXPECT_TRUE((*linker)[0].empty());
}
