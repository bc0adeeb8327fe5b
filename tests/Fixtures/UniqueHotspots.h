// What the unique hotspots of a data folder hold, entry by entry, to compare
// one rebuild of them with another.
#pragma once
#include <string>
#include <vector>

#include "DataTypes.h"

class ResultData;

struct UniqueHotspotsHeld {
    std::vector<HotspotNumber> numbers;
    std::vector<Vector2D> positions;
    std::vector<float> temperatures;
};

UniqueHotspotsHeld uniqueHotspotsOf(const ResultData& data);

// Empty when the two hold the same entries in the same order (positions and
// temperatures to the bit); otherwise the first difference, in words.
std::string uniqueHotspotsDifference(const UniqueHotspotsHeld& actual, const UniqueHotspotsHeld& expected);
