/*
 * Fits lines y = slope * x + intercept to integer points in two ways. getBestLine takes candidate
 * lines from Hough voting, keeps the one with the largest share of inliers and refines it over
 * these with getLineT. getLineT fits x as a function of y, which suits steep lines, and fails as
 * soon as one point lies too far off. ChainFit makes the same test for a chain that grows point by
 * point, carrying its sums along: start comes first, then grows after each appended point. A
 * vertical line is expressed by a slope of 1000.
 */
#include "LinearRegression.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

#include <emmintrin.h>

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
    // Strictly greater, so the earlier candidate wins a tie, and a line without inliers is never
    // chosen.
    if (ratio > bestRatio) {
      bestRatio = ratio;
      bestA = a;
      bestB = b;
    }
  }
  if (bestRatio <= 0.0f) return false;
  std::vector<PointI>& bestInliers = scratch.bestInliers;
  // Sized for the case that every point is an inlier. Each point is written at next, which
  // advances only for an inlier, so an outlier is overwritten by the following point and the final
  // resize cuts off what is left.
  bestInliers.resize(points.size());
  PointI* next = bestInliers.data();
  for (const PointI& p : points) {
    *next = p;
    next += squareDistancePointToLine(p.x, p.y, bestA, bestB) < limit;
  }
  bestInliers.resize(static_cast<size_t>(next - bestInliers.data()));
  // The refit moves the line, so points just inside maxDist may end up further away; the doubled
  // tolerance allows for that.
  const bool ok = getLineT(bestInliers, 2.0f * maxDist, error, slope, intercept);
  // With only two inliers the outputs have been written although the result is false, so callers
  // must go by the return value.
  return ok && bestInliers.size() >= 3;
}

}  // namespace

bool getBestLine(const std::vector<PointI>& points, float maxDist, float& error, float& slope,
                 float& intercept) {
  LineScratch own;
  // Uses the thread's scratch where there is one, so its buffers keep their memory between calls;
  // own only stands in without it.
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

// The solution of the least squares with these sums; mid stands for the
// points when they all have one x.
void solveLine(const LineSums& sums, int mid, float& slope, float& intercept) {
  // All x equal, so the denominator would be 0. The steep line through (mid, 0) takes its place: a
  // point at (mid, 500) lies about 0.5 px from it, so the distance grows slowly with y.
  if (sums.n * sums.sxx == sums.sx * sums.sx) {
    slope = 1000.0f;
    intercept = -1000.0f * static_cast<float>(mid);
    return;
  }
  const float den = static_cast<float>(sums.n * sums.sxx - sums.sx * sums.sx);
  slope = static_cast<float>(sums.n * sums.sxy - sums.sx * sums.sy) / den;
  intercept = static_cast<float>(sums.sxx * sums.sy - sums.sx * sums.sxy) / den;
}

// Least squares of y on x over the points, with x and y exchanged when swap
// is set (then x is fitted as a function of y).
void fitLine(const std::vector<PointI>& points, bool swap, float& slope, float& intercept) {
  LineSums sums;
  for (const PointI& p : points) sums.add(swap ? p.y : p.x, swap ? p.x : p.y);
  const PointI& mid = points[points.size() / 2];
  solveLine(sums, swap ? mid.y : mid.x, slope, intercept);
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
  // From three points on x is fitted from y, since a near-vertical line has almost no spread in x
  // to fit against. The distances below therefore take y first.
  fitLine(points, true, a, b);
  const float limit = maxDist * maxDist;
  float sum = 0.0f;
  for (const PointI& p : points) {
    const float d2 = squareDistancePointToLine(p.y, p.x, a, b);
    // One distant point rejects the whole set, and error, slope and intercept stay unwritten.
    if (d2 > limit) return false;
    sum += d2;
  }
  error = sum / static_cast<float>(points.size());
  if (a == 0.0f) {
    slope = 1000.0f;
    intercept = -1000.0f * static_cast<float>(points[points.size() / 2].x);
  } else {
    // Turns x = a * y + b round: a = 0.1 and b = 20 become slope 10 and intercept -200. Points
    // that all share y = 30 arrive with a = 1000 and b = -30000, which gives slope 0.001 and
    // intercept 30.
    slope = 1.0f / a;
    intercept = -b / a;
  }
  return true;
}

void ChainFit::start(const PointI& first) {
  sums_ = LineSums();
  // y goes in as the abscissa, as in fitLine with swap set; grows must keep that order.
  sums_.add(first.y, first.x);
}

bool ChainFit::grows(const std::vector<PointI>& chain, float maxDist) {
  // Works on a copy: a rejected point returns before sums_ is stored, so the sums still describe
  // the chain without it. The chain must hold the points accepted so far plus exactly one new one
  // at its end.
  LineSums sums = sums_;
  sums.add(chain.back().y, chain.back().x);
  // One or two points are accepted untested, as a line passes through any two.
  if (chain.size() > 2) {
    float a, b;
    solveLine(sums, chain[chain.size() / 2].y, a, b);
    // getLineT's test four points at a time, each distance computed as
    // squareDistancePointToLine(p.y, p.x, a, b) computes it.
    const float limit = maxDist * maxDist;
    const __m128 va = _mm_set1_ps(a), vb = _mm_set1_ps(b), den = _mm_set1_ps(a * a + 1.0f);
    const __m128 vlimit = _mm_set1_ps(limit);
    static_assert(sizeof(PointI) == 2 * sizeof(int), "two points are read as four ints");
    size_t k = 0;
    for (; k + 4 <= chain.size(); k += 4) {
      // Loads x0 y0 x1 y1 and x2 y2 x3 y3, unaligned because the points are only int-aligned. The
      // shuffles then gather the even lanes as xs and the odd ones as ys, which relies on x coming
      // before y in PointI.
      const __m128 lo = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&chain[k])));
      const __m128 hi = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&chain[k + 2])));
      const __m128 xs = _mm_cvtepi32_ps(_mm_castps_si128(_mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0))));
      const __m128 ys = _mm_cvtepi32_ps(_mm_castps_si128(_mm_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1))));
      const __m128 e = _mm_sub_ps(_mm_add_ps(_mm_mul_ps(va, ys), vb), xs);
      const __m128 d2 = _mm_div_ps(_mm_mul_ps(e, e), den);
      // A single lane over the limit is enough to reject the point.
      if (_mm_movemask_ps(_mm_cmpgt_ps(d2, vlimit)) != 0) return false;
    }
    // The up to three points left over: a chain of 7 is tested as one block of four and three
    // single points.
    for (; k < chain.size(); ++k)
      if (squareDistancePointToLine(chain[k].y, chain[k].x, a, b) > limit) return false;
  }
  sums_ = sums;
  return true;
}

}  // namespace PanelDetector
