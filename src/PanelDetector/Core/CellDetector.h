// The cell detector: outlines of single panel cells in an 8-bit grey picture,
// bright cells between dark borders. Coordinates are picture pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "DetectTypes.h"

namespace PanelDetector {

// Clears out and fills it with the cells found in the picture (8-bit grey,
// step bytes per row). Gives nothing when gStopDetect reads 1 at a check.
void detectSolarCell(const std::uint8_t* data, int step, int width, int height, std::vector<Rect3>& out);
// The window test on a window of n x h pixels copied to its own buffer (step
// n) whose top-left pixel is (x0, y0): two near-vertical and two
// near-horizontal borders, near-perpendicular, crossing within the window and
// within gapLimit pixels of the segments. On success writes the cell's corners
// (picture pixels) and angleSum.
bool checkCellWindow(const std::uint8_t* window, int n, int h, float gapLimit, float x0, float y0,
                     Rect3& cell);
// The window test of the second scan on the part of window inside the picture.
bool checkCell2(const std::uint8_t* data, int step, int width, int height, const RectF& window,
                float W, float H, Rect3& cell);
// Sets each cell's sides and gives the pair-weighted means of the long (W) and
// short (H) sides; not a number for fewer than two cells.
void getSameAverageSize(const std::vector<Rect3*>& cells, float& W, float& H);
// Sets each cell's ratio and gives its pair-weighted mean.
void getSameAverageRatio(const std::vector<Rect3*>& cells, float& r);
// Sets longSide, shortSide and rotated from the corners.
void setCellSides(Rect3& cell);
bool isGoodSize(const Rect3& cell, float W, float H);
void removeBySize(std::vector<Rect3>& cells, float W, float H);
void removeByRatio(std::vector<Rect3>& cells, float r, float tolerance);
// One cell per group of overlapping finds, in the order of the leaders' left
// edge; sorts cells in place and removes members from it.
std::vector<Rect3> mergeRect(std::vector<Rect3>& cells);
bool leftCompare3(const Rect3& a, const Rect3& b);
// Clockwise corners, the longer sides 0-1 and 2-3, corner 0 left of corner 2.
void orderRect3Corners(Rect3& cell);

}  // namespace PanelDetector
