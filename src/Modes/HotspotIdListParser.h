// The bytes of "Hotspot_Id_List.txt". Includes no Windows header, so the
// parser also builds natively for fuzzing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "HotspotIdList.h"

// Appends the file's entries up to its first damaged line (one not in the
// written pattern, with a view ratio not above 0, or cut short of its line
// end, which still gives its entry). Entries naming a picture outside
// `hotspotCounts` (the length of each picture's hotspot list) or a hotspot
// beyond its picture's list are passed over; the stored unique number is
// kept as read, for the caller to derive anew from the pair. True when the
// file was read whole: no damaged line and no entry passed over.
bool parseHotspotIdListFile(const uint8_t* data, size_t size, const std::vector<int>& hotspotCounts,
                            std::vector<HotspotIdList>* out);
