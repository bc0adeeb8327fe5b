// The report hotspot list against one build of the unique hotspots. An
// entry is the (picture, hotspot) pair it was picked at; its unique number
// is that of the unique hotspot whose link group holds the pair, or, for an
// unlinked hotspot, whose own pair it is. Built whenever the unique
// hotspots are rebuilt and whenever the list is read, it tells the drawing,
// the hover, the picking and the report which entry shows a unique hotspot
// without going over the list.
#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "HotspotIdList.h"

class ResultData;

class HotspotIdListIndex {
public:
    // What a renumbering did to the list.
    struct Renumbered {
        bool numbers = false;  // an entry took another number
        bool entries = false;  // an entry left the list
    };
    // Takes the unique hotspots of `data` as they now stand, gives every
    // entry of `list` the number of its pair, and takes out the entries
    // whose pair no unique hotspot holds and those whose number an earlier
    // entry holds (picks that links have made one hotspot: the earlier
    // stays).
    Renumbered renumber(const ResultData& data, std::vector<HotspotIdList>* list);
    // The entries of the `uniqueCount` unique hotspots taken again from the
    // numbers of `list`, after the list changed and the unique hotspots did
    // not.
    void relist(const std::vector<HotspotIdList>& list, int uniqueCount);
    // The unique number of hotspot h of picture p, -1 when none holds it.
    int uniqueOf(const ResultData& data, int p, int h) const;
    // The list position of the entry showing unique hotspot k, -1 when none.
    int entryOf(int k) const;

private:
    std::vector<int> uniqueOfGroup;                     // by link id
    std::unordered_map<int64_t, int> uniqueOfUnlinked;  // by picture and hotspot
    std::vector<int> entryOfUnique;
};
