// Line fits of pixel points. Every line is y = slope * x + intercept; a
// vertical line comes out as slope 1000, intercept -1000 * x0.
#pragma once

#include <cstdint>
#include <vector>

#include "DetectTypes.h"
#include "HoughLine.h"

namespace PanelDetector {

struct LineLinear {
  float slope = 0.0f;
  float intercept = 0.0f;
};

// Inliers: points whose squared distance from the line is below maxDist^2;
// error: the mean squared distance over all points.
void getError(const std::vector<PointI>& points, float a, float b, float maxDist, float& error,
              std::vector<PointI>& inliers);
// Best Hough line refined over its inliers by getLineT with 2 * maxDist;
// true when that fit succeeds with at least three inliers.
bool getBestLine(const std::vector<PointI>& points, float maxDist, float& error, float& slope,
                 float& intercept);
// The same with the Hough votes of exactly these points already cast.
bool getBestLine(const std::vector<PointI>& points, HoughVotes& votes, float maxDist, float& error,
                 float& slope, float& intercept);
bool getBestLine(const std::vector<PointI>& points, HoughVotes& votes, float maxDist, float& error,
                 float& slope, float& intercept, LineScratch& scratch);
// Least squares of y on x; needs at least two points; always true.
bool getLine(const std::vector<PointI>& points, float& slope, float& intercept);
// Least squares of x on y (steep lines fit well), returned as y on x; false
// when fewer than two points or a point lies beyond maxDist. Two points are
// fitted directly, the slope as an integer quotient.
bool getLineT(const std::vector<PointI>& points, float maxDist, float& error, float& slope,
              float& intercept);

// The sums of a least-squares fit of y on x.
struct LineSums {
  std::int64_t n = 0, sx = 0, sxx = 0, sy = 0, sxy = 0;
  void add(int x, int y) {
    ++n;
    sx += x;
    sxx += static_cast<std::int64_t>(x * x);
    sy += y;
    sxy += static_cast<std::int64_t>(x * y);
  }
};

// getLineT's verdict on a chain that grows a point at a time, with the sums
// of its fit carried from one point to the next. Its line and error are
// those of getLineT on the chain.
class ChainFit {
public:
  void start(const PointI& first);
  // Whether getLineT(chain, maxDist) holds: chain is the points since
  // start and one more, which stays in the sums when it holds.
  bool grows(const std::vector<PointI>& chain, float maxDist);

private:
  LineSums sums_;
};

}  // namespace PanelDetector
