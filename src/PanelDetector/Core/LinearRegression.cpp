#include "LinearRegression.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

#include <opencv2/core.hpp>

#include "HoughLine.h"
#include "geometry_util.h"

namespace PanelDetector {

void getError(const std::vector<PointI>& points, float a, float b, float maxDist, float& error,
              std::vector<PointI>& inliers) {
  inliers.clear();
  const float limit = maxDist * maxDist;
  float sum = 0.0f;
  for (const PointI& p : points) {
    const float d2 = squareDistancePointToLine(p.x, p.y, a, b);
    if (d2 < limit) inliers.push_back(p);
    sum += d2;
  }
  error = sum / static_cast<float>(points.size());
}

namespace {

// The number of getError's inliers.
size_t countInliers(const std::vector<PointI>& points, float a, float b, float limit) {
  size_t count = 0;
  for (const PointI& p : points) count += squareDistancePointToLine(p.x, p.y, a, b) < limit;
  return count;
}

// The best of the lines through the points (their inlier ratio) refined
// over its inliers.
bool bestOfLines(const std::vector<PointI>& points, const std::vector<LinePolar>& lines, float maxDist,
                 float& error, float& slope, float& intercept, LineScratch& scratch) {
  if (lines.empty()) return false;
  const float limit = maxDist * maxDist;
  float bestRatio = 0.0f, bestA = 0.0f, bestB = 0.0f;
  for (const LinePolar& line : lines) {
    float a, b;
    convert2LinearLine(line, a, b);
    const float ratio =
        static_cast<float>(countInliers(points, a, b, limit)) / static_cast<float>(points.size());
    if (ratio > bestRatio) {
      bestRatio = ratio;
      bestA = a;
      bestB = b;
    }
  }
  if (bestRatio <= 0.0f) return false;
  std::vector<PointI>& bestInliers = scratch.bestInliers;
  bestInliers.resize(points.size());
  PointI* next = bestInliers.data();
  for (const PointI& p : points) {
    *next = p;
    next += squareDistancePointToLine(p.x, p.y, bestA, bestB) < limit;
  }
  bestInliers.resize(static_cast<size_t>(next - bestInliers.data()));
  const bool ok = getLineT(bestInliers, 2.0f * maxDist, error, slope, intercept);
  return ok && bestInliers.size() >= 3;
}

}  // namespace

bool getBestLine(const std::vector<PointI>& points, float maxDist, float& error, float& slope,
                 float& intercept) {
  LineScratch own;
  LineScratch& scratch = threadLineScratch() ? *threadLineScratch() : own;
  std::vector<LinePolar>& lines = scratch.bestLines;
  getHoughLines(points, 3, lines);
  return bestOfLines(points, lines, maxDist, error, slope, intercept, scratch);
}

bool getBestLine(const std::vector<PointI>& points, HoughVotes& votes, float maxDist, float& error,
                 float& slope, float& intercept) {
  if (LineScratch* lent = threadLineScratch()) return getBestLine(points, votes, maxDist, error, slope, intercept, *lent);
  LineScratch own;
  return getBestLine(points, votes, maxDist, error, slope, intercept, own);
}

bool getBestLine(const std::vector<PointI>& points, HoughVotes& votes, float maxDist, float& error,
                 float& slope, float& intercept, LineScratch& scratch) {
  std::vector<LinePolar>& lines = scratch.bestLines;
  votes.lines(3, lines, scratch);
  return bestOfLines(points, lines, maxDist, error, slope, intercept, scratch);
}

namespace {

// Least squares of y on x over the points, with x and y exchanged when swap
// is set (then x is fitted as a function of y).
void fitLine(const std::vector<PointI>& points, bool swap, float& slope, float& intercept) {
  const std::int64_t n = static_cast<std::int64_t>(points.size());
  std::int64_t sx = 0, sxx = 0, sy = 0, sxy = 0;
  for (const PointI& p : points) {
    const int x = swap ? p.y : p.x, y = swap ? p.x : p.y;
    sx += x;
    sxx += static_cast<std::int64_t>(x * x);
    sy += y;
    sxy += static_cast<std::int64_t>(x * y);
  }
  if (n * sxx == sx * sx) {
    const PointI& mid = points[points.size() / 2];
    slope = 1000.0f;
    intercept = -1000.0f * static_cast<float>(swap ? mid.y : mid.x);
    return;
  }
  const float den = static_cast<float>(n * sxx - sx * sx);
  slope = static_cast<float>(n * sxy - sx * sy) / den;
  intercept = static_cast<float>(sxx * sy - sx * sxy) / den;
}

}  // namespace

bool getLine(const std::vector<PointI>& points, float& slope, float& intercept) {
  CV_Assert(points.size() >= 2);
  fitLine(points, false, slope, intercept);
  return true;
}

bool getLineT(const std::vector<PointI>& points, float maxDist, float& error, float& slope,
              float& intercept) {
  if (points.size() < 2) return false;
  if (points.size() == 2) {
    const PointI& p0 = points[0];
    const PointI& p1 = points[1];
    if (p0.x == p1.x) {
      slope = 1000.0f;
      intercept = -1000.0f * static_cast<float>(p0.x);
    } else {
      slope = static_cast<float>((p1.y - p0.y) / (p1.x - p0.x));
      intercept = static_cast<float>(p0.y) - slope * static_cast<float>(p0.x);
    }
    error = 0.0f;
    return true;
  }
  float a, b;
  fitLine(points, true, a, b);
  const float limit = maxDist * maxDist;
  float sum = 0.0f;
  for (const PointI& p : points) {
    const float d2 = squareDistancePointToLine(p.y, p.x, a, b);
    if (d2 > limit) return false;
    sum += d2;
  }
  error = sum / static_cast<float>(points.size());
  if (a == 0.0f) {
    slope = 1000.0f;
    intercept = -1000.0f * static_cast<float>(points[points.size() / 2].x);
  } else {
    slope = 1.0f / a;
    intercept = -b / a;
  }
  return true;
}

}  // namespace PanelDetector
