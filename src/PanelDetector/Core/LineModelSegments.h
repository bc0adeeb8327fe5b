// The segment finder of the line-model cell finder: the near-vertical and
// near-horizontal dark lines of a whole grey picture as straight segments.
// Coordinates are picture pixels, x to the right, y down.
#pragma once

#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>

#include "DetectTypes.h"

namespace PanelDetector {

// Running sums of a least-squares fit over integer points. A sumX of 0 means
// the sums are not computed yet.
struct lr_support {
  std::int64_t sumX = 0;
  std::int64_t sumXX = 0;
  std::int64_t sumY = 0;
  std::int64_t sumYY = 0;
  std::int64_t sumXY = 0;

  void calc(const std::vector<PointI>& points);
  lr_support operator+(const lr_support& other) const;
  lr_support& operator+=(const lr_support& other);
  // Least squares of y on x over n points; false when all x are equal.
  bool getLine(std::int64_t n, float& slope, float& intercept) const;
};

// A segment with the fit sums of its points.
struct LineSeg2 : LineSeg {
  lr_support lr;
};

// Appends the near-vertical segments (x1, y1, x2, y2) of the picture (8-bit
// grey, step bytes per row) to vertical and the near-horizontal ones to
// horizontal. Bad input or any failure appends nothing.
void solarCanny(const std::uint8_t* data, int step, int width, int height, std::vector<cv::Vec4f>& vertical,
                std::vector<cv::Vec4f>& horizontal);
// Marks (255) the dark gap centres of every row in the caller's zeroed width x
// height buffer (step width).
void getMydImage5(const std::uint8_t* data, int step, int width, int height, std::uint8_t* marks);
// The dark valleys of one row of width grey values: runs of at least three
// steps and a mean step of 2 or more; a falling run and an adjacent rising
// one form a valley when their centres lie less than 8 px apart; any other
// run (but the row's last) stands alone when its mean step exceeds oneSidedMin.
void getValleyPairs5(const std::uint8_t* row, int width, float oneSidedMin, std::vector<DPair>& pairs);
// Centre of a run: its peak (or start) plus half its count, in whole pixels.
int runCentre5(const DPoint& run);
// The mark column of a valley: the middle of its bottom, or its one side's centre.
int valleyMark5(const DPair& pair);
// Chains the marks down the rows into segments, joins segments on one line and
// drops short or sparse ones; ordered by the x of their first end.
std::vector<LineSeg2> getLines6(const std::uint8_t* marks, int width, int height);
// createLine on at least two points, with sums not yet computed.
LineSeg2 createLine2(const std::vector<PointI>& points, float slope, float intercept, float error);
// Which line serves the points of both best: 0 the joint fit, 1 a's line, 2
// b's line, -1 none; error (mean squared distance), slope and intercept of the
// choice go out. Computes missing sums of a and b in place.
int estimateConnection4(LineSeg2* a, LineSeg2* b, float& error, float& slope, float& intercept);
// getError over the points of a followed by those of b.
void getError(const std::vector<PointI>& a, const std::vector<PointI>& b, float slope, float intercept, float maxDist,
              float& error, std::vector<PointI>& inliers);
bool leftCompare(const LineSeg& a, const LineSeg& b);

}  // namespace PanelDetector
