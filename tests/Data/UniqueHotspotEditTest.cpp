// The unique hotspots taken again after an edit of one picture's hotspots:
// for every kind of edit the lists equal those of a whole rebuild, and only
// the frames of hotspots they did not hold before are read.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "DataFolder.h"
#include "HotspotLinker.h"
#include "ResultData.h"
#include "TempDir.h"
#include "UniqueHotspots.h"

namespace {

const int kPictures = 6;

struct Edit {
    const char* name;
    int picture;
    void (*apply)(ResultData* data, HotspotLinker* links);
    // The pictures whose frames the renewal may read.
    std::vector<int> framesRead;
};

void PrintTo(const Edit& edit, std::ostream* out)
{
    *out << edit.name;
}

// As the hotspot-position job builds them.
void rebuildWhole(ResultData* data)
{
    data->initHotspotOverallPosition();
    for (int i = data->getDataCount() - 1; i >= 0; --i)
        data->getHotspotOverallPositions(i);
}

class UniqueHotspotEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(writeConvertedFolder(dir.path(), surveySpec(kPictures)));
        data.reset(new ResultData(dir.path().c_str()));
        ASSERT_TRUE(data->isAvailable());
        for (int i = 0; i < kPictures; ++i)
            data->setDefaultInternalPositionInfo(i);
        links.reset(new HotspotLinker(data.get()));
        hotspotLinker = links.get();
        // Per picture, in index order: enabled (2), candidates (1),
        // deletion candidates (0), feature points (3) and a stand-in (S).
        const struct {
            int picture, x, y, type;
        } spots[] = {
            {5, 4, 4, 2},   {5, 8, 6, 1},    {5, 12, 8, 3},                 // A, B, K5
            {4, 3, 3, 0},   {4, 10, 10, 2},  {4, 14, 12, 3},                // C, D, K4
            {3, 6, 9, 2},   {3, 20, 5, 1},   {3, kStandInPixel, kStandInPixel, 0},  // E, F, S
            {2, 7, 7, 2},   {2, 22, 16, 1},                                 // G, H
            {1, 9, 11, 2},                                                  // I
            {0, 25, 18, 1}, {0, 2, 20, 2},                                  // J, L
        };
        for (const auto& s : spots)
            data->addHotspot(s.picture, s.x, s.y, s.type);
        // Group 0: B, E, I; 1: D, G; 2: the feature points; 3: H, J.
        const std::wstring path = dir.file(L"links.txt");
        ASSERT_TRUE(writeFileBytes(path, "0,5,1\n0,3,0\n0,1,0\n1,4,1\n1,2,0\n2,5,2\n2,4,2\n3,2,1\n3,0,0\n"));
        ASSERT_TRUE(links->loadFrom(path.c_str()));
        ASSERT_EQ(links->linkCount(), 4);
        rebuildWhole(data.get());
    }
    void TearDown() override
    {
        if (hotspotLinker == links.get())
            hotspotLinker = nullptr;
    }
    // The lists a whole rebuild gives now, the lists standing left as they were.
    UniqueHotspotsHeld wholeRebuildNow()
    {
        ResultData::UniqueHotspotLists standing = data->takeUniqueHotspots();
        rebuildWhole(data.get());
        UniqueHotspotsHeld whole = uniqueHotspotsOf(*data);
        data->restoreUniqueHotspots(std::move(standing));
        return whole;
    }
    void removeFramesBut(const std::vector<int>& kept)
    {
        for (int i = 0; i < kPictures; ++i) {
            if (std::find(kept.begin(), kept.end(), i) != kept.end())
                continue;
            wchar_t name[32];
            swprintf(name, 32, L"T%05dIR.dat", i + 1);
            ASSERT_TRUE(DeleteFileW(dir.file(name).c_str())) << i;
        }
    }

    TempDir dir{L"ue"};
    std::unique_ptr<ResultData> data;
    std::unique_ptr<HotspotLinker> links;
};

class UniqueHotspotEdits : public UniqueHotspotEditTest, public ::testing::WithParamInterface<Edit> {};

}  // namespace

TEST_P(UniqueHotspotEdits, TakeTheEditedPicturesAgainAsAWholeRebuildWould)
{
    const Edit& edit = GetParam();
    const UniqueHotspotsHeld before = uniqueHotspotsOf(*data);
    const UniqueHotspotEdit noted = data->beginUniqueHotspotEdit(edit.picture);
    edit.apply(data.get(), links.get());
    const UniqueHotspotsHeld whole = wholeRebuildNow();
    EXPECT_EQ(uniqueHotspotsDifference(uniqueHotspotsOf(*data), before), "");
    // A frame read where the lists held the hotspot would give 0 now.
    removeFramesBut(edit.framesRead);
    data->renewUniqueHotspots(noted);
    EXPECT_EQ(uniqueHotspotsDifference(uniqueHotspotsOf(*data), whole), "");
}

INSTANTIATE_TEST_SUITE_P(
    Edits, UniqueHotspotEdits,
    ::testing::Values(
        Edit{"add_enabled", 3, [](ResultData* d, HotspotLinker*) { d->addHotspot(3, 15, 15, Enabled); }, {3}},
        Edit{"add_feature_point", 4, [](ResultData* d, HotspotLinker*) { d->addHotspot(4, 16, 3, Keypoint); }, {}},
        Edit{"remove_unlinked", 3, [](ResultData*, HotspotLinker* l) { l->removeHotspot(3, 1); }, {}},
        Edit{"remove_deletion_candidate_before_linked", 4,
             [](ResultData*, HotspotLinker* l) { l->removeHotspot(4, 0); }, {}},
        // The group is counted at its next member, two pictures down.
        Edit{"remove_counted_member", 5, [](ResultData*, HotspotLinker* l) { l->removeHotspot(5, 1); }, {3}},
        Edit{"remove_other_member", 3, [](ResultData*, HotspotLinker* l) { l->removeHotspot(3, 0); }, {}},
        // The pair dissolves; the groups above it move down one id.
        Edit{"remove_member_of_pair", 2, [](ResultData*, HotspotLinker* l) { l->removeHotspot(2, 0); }, {}},
        Edit{"remove_counted_member_of_pair", 2, [](ResultData*, HotspotLinker* l) { l->removeHotspot(2, 1); }, {0}},
        Edit{"remove_two",
             2,
             [](ResultData*, HotspotLinker* l) {
                 l->removeHotspot(2, 0);
                 l->removeHotspot(2, 0);
             },
             {0}},
        Edit{"no_change", 1, [](ResultData*, HotspotLinker*) {}, {}}),
    [](const ::testing::TestParamInfo<Edit>& info) { return std::string(info.param.name); });

// Lists numbered in another order than the job's cannot be kept in part:
// every picture is taken again, and the result is still the job's.
TEST_F(UniqueHotspotEditTest, ListsInAnotherOrderAreTakenAgainWhole)
{
    data->initHotspotOverallPosition();
    for (int i = 0; i < kPictures; ++i)
        data->getHotspotOverallPositions(i);
    const UniqueHotspotEdit noted = data->beginUniqueHotspotEdit(5);
    links->removeHotspot(5, 1);
    const UniqueHotspotsHeld whole = wholeRebuildNow();
    data->renewUniqueHotspots(noted);
    EXPECT_EQ(uniqueHotspotsDifference(uniqueHotspotsOf(*data), whole), "");
}

// What a rebuild takes aside comes back as it was.
TEST_F(UniqueHotspotEditTest, ListsTakenAsideComeBackAsTheyWere)
{
    const UniqueHotspotsHeld before = uniqueHotspotsOf(*data);
    ResultData::UniqueHotspotLists taken = data->takeUniqueHotspots();
    EXPECT_EQ(data->getAllHotspotCount(), 0);
    data->addHotspot(2, 1, 1, Enabled);
    data->getHotspotOverallPositions(2);
    data->restoreUniqueHotspots(std::move(taken));
    EXPECT_EQ(uniqueHotspotsDifference(uniqueHotspotsOf(*data), before), "");
}
