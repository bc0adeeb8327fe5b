// What places the open folder's pictures: every picture's ground position,
// direction and height and the alignment of its infrared frame.
#pragma once
#include <vector>

class ResultData;

// The placement of every picture of `data` as one list of numbers.
std::vector<double> picturePlacement(const ResultData& data);

// Whether two placements differ by more than the round trip of a side
// panel's values (degrees to radians, zoom to height) can change them.
bool placementMoved(const std::vector<double>& before, const std::vector<double>& after);
