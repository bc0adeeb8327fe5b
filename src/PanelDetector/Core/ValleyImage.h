// Cell borders of a grey window: dark valleys between bright cells, found row
// by row (the valley image), then chained down the rows into segments.
#pragma once

#include <cstdint>
#include <vector>

#include "DetectTypes.h"

namespace PanelDetector {

// Marks (255) at most two pixels per row of marks, a width x height buffer with
// step width that the caller zeroed: the two borders of the best bright span
// between valleys. data: 8-bit grey, step bytes per row. minGap: smallest
// distance in pixels between the two marks of the span in a row of several valleys.
void getMydImage4(const std::uint8_t* data, int step, int width, int height, std::uint8_t* marks,
                  float minGap);
// Chains the marks down the rows into straight segments, joins segments on one
// line and drops short or sparse ones.
std::vector<LineSeg> getLines3(const std::uint8_t* marks, int width, int height);

}  // namespace PanelDetector
