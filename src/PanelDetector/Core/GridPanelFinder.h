// An earlier panel finder that walks the grid of crossings of near-vertical
// and near-horizontal segments (x1, y1, x2, y2 in picture pixels), and the
// crossing, neighbour and rectangle tests it is built from.
#pragma once

#include <vector>

#include <opencv2/core.hpp>

#include "DetectTypes.h"

namespace PanelDetector {

// A segment with its unit direction (first end to second) and its box.
struct rough_line {
  float x1 = 0.0f, y1 = 0.0f, x2 = 0.0f, y2 = 0.0f;
  float dx = 0.0f, dy = 0.0f;
  float minX = 0.0f, maxX = 0.0f, minY = 0.0f, maxY = 0.0f;

  rough_line() = default;
  explicit rough_line(const cv::Vec4f& segment);
};

// A crossing of a vertical and a horizontal rough_line, at whole pixels.
struct intersec_point {
  int x = 0, y = 0;
  float vdx = 0.0f, vdy = 0.0f;  // the vertical line's direction
  float hdx = 0.0f, hdy = 0.0f;  // the horizontal line's direction
  int vIndex = -1, hIndex = -1;
};

// A rectangle candidate: corners P (top-left), R, S, T clockwise, the sum of
// the angles between its opposite sides and of its corners' distances from
// a right angle, in degrees.
struct sRect2 {
  float corners[8] = {};
  float angleSum = 0.0f;
  float deviation = 0.0f;
};

rough_line convert2Rough(const cv::Vec4f& segment);
// Lengthens the line by n pixels at both ends along its direction.
void extendLine(rough_line& line, float n);
// twoLineIntersection of the two lines' ends.
int TwoLineIntersection(const rough_line& a, const rough_line& b, float& x, float& y);
bool leftCompare2(const rough_line& a, const rough_line& b);
bool topCompare2(const rough_line& a, const rough_line& b);
// |cosine| of the direction a -> b with a's horizontal (vertical) line above limit.
bool isOnLineH(const intersec_point& a, const intersec_point& b, float limit);
bool isOnLineV(const intersec_point& a, const intersec_point& b, float limit);
// Index of the first candidate right of (below) the crossing that is not
// excluded and shares its horizontal (vertical) line, else the first one in
// that line's direction within limit; right ones at least gMinLen away. -1 none.
int lookRight(const intersec_point& p, const std::vector<intersec_point>& candidates, const std::vector<int>& excluded,
              float limit);
int lookDown(const intersec_point& p, const std::vector<intersec_point>& candidates, const std::vector<int>& excluded,
             float limit);
// Rectangle test of corners P, R, S, T: opposite sides within 15 degrees,
// corners at least 75 degrees, corner deviations summing to at most 40.
bool checkRect(const intersec_point corners[4], int unused, float& angleSum, float& deviation);
// |angle between the directions in degrees - 90|.
float diffWith90(Vector2F a, Vector2F b);
bool areWeHere(int a, int b, const std::vector<int>& list);
// Replaces rects with the cells of the grid walk over the crossings of the
// segments inside a width x height picture: corners top-left, top-right,
// bottom-right, bottom-left.
void getPanels2(const std::vector<cv::Vec4f>& vertical, const std::vector<cv::Vec4f>& horizontal, int width,
                int height, std::vector<RectF>& rects);

}  // namespace PanelDetector
