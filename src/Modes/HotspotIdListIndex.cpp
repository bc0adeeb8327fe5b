/*
 * Joins the unique hotspots of the data to the entries of a hotspot list through three tables.
 * Renumbering fills the two that lead from a picture and hotspot to a unique number, then walks
 * the list through them and writes the third, from unique number to list position. Relisting
 * redoes only that third table, so lookups by pair still answer from the last renumbering.
 */
#include "HotspotIdListIndex.h"

#include "ResultData.h"

namespace {

int64_t pairKey(int p, int h)
{
    // The cast through uint32_t keeps the sign bits of a negative h out of the picture half.
    return (static_cast<int64_t>(p) << 32) | static_cast<uint32_t>(h);
}

bool namesHotspot(const ResultData& data, int p, int h)
{
    return p >= 0 && p < data.getDataCount() && h >= 0 && h < data.getHotspotCount(p);
}

}  // namespace

HotspotIdListIndex::Renumbered HotspotIdListIndex::renumber(const ResultData& data,
                                                            std::vector<HotspotIdList>* list)
{
    const int count = data.getAllHotspotCount();
    uniqueOfGroup.clear();
    uniqueOfUnlinked.clear();
    for (int k = 0; k < count; ++k) {
        const HotspotNumber n = data.getAllHotspotNo(k);
        if (!namesHotspot(data, n.picture, n.index))
            continue;
        const int group = data.getHotspotId(n.picture, n.index);
        if (group < 0) {
            uniqueOfUnlinked[pairKey(n.picture, n.index)] = k;
            continue;
        }
        // Grown as ids turn up; ids in between read as -1. Ids 0 and 4 alone give five places,
        // with -1 at 1 to 3.
        if (group >= static_cast<int>(uniqueOfGroup.size()))
            uniqueOfGroup.resize(static_cast<size_t>(group) + 1, -1);
        uniqueOfGroup[group] = k;
    }
    Renumbered outcome;
    entryOfUnique.assign(static_cast<size_t>(count), -1);
    std::vector<HotspotIdList> kept;
    kept.reserve(list->size());
    for (const HotspotIdList& entry : *list) {
        const int k = uniqueOf(data, entry.picnum, entry.hotnum);
        // The test for -1 has to come first, since k is then used as an index.
        if (k < 0 || entryOfUnique[k] != -1) {
            outcome.entries = true;
            continue;
        }
        outcome.numbers |= entry.hotspotId != k;
        // The position in the shortened list: when the first entry is dropped, the second gets 0.
        entryOfUnique[k] = static_cast<int>(kept.size());
        kept.push_back(entry);
        kept.back().hotspotId = k;
    }
    list->swap(kept);
    return outcome;
}

void HotspotIdListIndex::relist(const std::vector<HotspotIdList>& list, int uniqueCount)
{
    entryOfUnique.assign(static_cast<size_t>(uniqueCount < 0 ? 0 : uniqueCount), -1);
    for (size_t i = 0; i < list.size(); ++i) {
        const int k = list[i].hotspotId;
        // The first entry with a number wins, as in renumber; numbers out of range are passed
        // over.
        if (k >= 0 && k < static_cast<int>(entryOfUnique.size()) && entryOfUnique[k] == -1)
            entryOfUnique[k] = static_cast<int>(i);
    }
}

int HotspotIdListIndex::uniqueOf(const ResultData& data, int p, int h) const
{
    if (!namesHotspot(data, p, h))
        return -1;
    const int group = data.getHotspotId(p, h);
    if (group >= 0)
        return group < static_cast<int>(uniqueOfGroup.size()) ? uniqueOfGroup[group] : -1;
    auto found = uniqueOfUnlinked.find(pairKey(p, h));
    return found == uniqueOfUnlinked.end() ? -1 : found->second;
}

int HotspotIdListIndex::entryOf(int k) const
{
    return k >= 0 && k < static_cast<int>(entryOfUnique.size()) ? entryOfUnique[k] : -1;
}
