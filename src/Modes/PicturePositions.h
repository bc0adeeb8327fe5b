// Where the open folder's pictures lie on the ground plane: every picture's
// position, direction and height, the values a hotspot's ground position
// is computed from.
#pragma once
#include <vector>

class ResultData;

// The positions of every picture of `data` as one list of numbers.
std::vector<double> picturePositions(const ResultData& data);

// Whether two lists of positions differ by more than the round trip of the
// rotation panel's values (degrees to radians, zoom to height) can change
// them.
bool positionsMoved(const std::vector<double>& before, const std::vector<double>& after);
