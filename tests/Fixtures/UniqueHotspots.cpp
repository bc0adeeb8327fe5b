/*
 * Takes a snapshot of the unique hotspots in a ResultData and compares two such snapshots. The
 * three vectors run in parallel, so index k means the same hotspot in each of them. The comparison
 * stops at the first entry that differs and describes it in words.
 */
#include "UniqueHotspots.h"

#include <sstream>

#include "ResultData.h"

UniqueHotspotsHeld uniqueHotspotsOf(const ResultData& data)
{
    UniqueHotspotsHeld held;
    for (int k = 0; k < data.getAllHotspotCount(); ++k) {
        held.numbers.push_back(data.getAllHotspotNo(k));
        held.positions.push_back(data.getAllHotspotPos(k));
        held.temperatures.push_back(data.getHotspotTemp(k));
    }
    return held;
}

std::string uniqueHotspotsDifference(const UniqueHotspotsHeld& actual, const UniqueHotspotsHeld& expected)
{
    std::ostringstream out;
    // Seventeen digits keep apart values that differ only in their last bit, which would otherwise
    // print alike.
    out.precision(17);
    // The loop below indexes both snapshots by the expected count, so unequal sizes must return
    // first.
    if (actual.numbers.size() != expected.numbers.size()) {
        out << actual.numbers.size() << " entries instead of " << expected.numbers.size();
        return out.str();
    }
    for (size_t k = 0; k < expected.numbers.size(); ++k) {
        const HotspotNumber a = actual.numbers[k], e = expected.numbers[k];
        if (a.picture != e.picture || a.index != e.index)
            out << "entry " << k << " is hotspot " << a.index << " of picture " << a.picture << " instead of "
                << e.index << " of " << e.picture;
        else if (actual.positions[k].x != expected.positions[k].x || actual.positions[k].y != expected.positions[k].y)
            out << "entry " << k << " lies at (" << actual.positions[k].x << ", " << actual.positions[k].y
                << ") instead of (" << expected.positions[k].x << ", " << expected.positions[k].y << ")";
        else if (actual.temperatures[k] != expected.temperatures[k])
            out << "entry " << k << " has " << actual.temperatures[k] << " degrees instead of "
                << expected.temperatures[k];
        else
            continue;
        // Reached only when a branch above wrote a difference; equal entries continue past it.
        return out.str();
    }
    return std::string();
}
