/*
 * Finds the grid cells of a panel image as rectangles built from straight segments.
 * findLineModelCells gets near-vertical and near-horizontal segments from solarCanny, and
 * getPanels looks among the long ones for a small rectangle that serves as size model. The
 * crossings of the segments are then sorted and grouped into fours that match the model's sides,
 * and convertRects turns the groups into corner lists. validateCells last measures the rectangles
 * again on the blurred pixels and drops those whose shape or size stands out. Up to that last step
 * sizes travel as squared lengths, so thresholds and factors apply to squares.
 */
#include "LineModelCells.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <exception>

#include "LineModelSegments.h"
#include "LineModelTuning.h"
#include "Tuning.h"
#include "UtilFuncs.h"
#include "ValleyImage.h"
#include "dsolar.h"
#include "geometry_util.h"

namespace PanelDetector {

namespace {

float squaredLength(const cv::Vec4f& s) {
  const float dx = s[2] - s[0], dy = s[3] - s[1];
  return dx * dx + dy * dy;
}

float squaredDistance(cv::Point2f a, cv::Point2f b) { return getDistancePointsPow(a, b); }

// Code of twoLineIntersection of the lines of two segments.
int crossing(const cv::Vec4f& a, const cv::Vec4f& b, cv::Point2f& at) {
  return twoLineIntersection(a[0], a[1], a[2], a[3], b[0], b[1], b[2], b[3], at.x, at.y);
}

bool sameSegment(const cv::Vec4f& a, const cv::Vec4f& b) {
  return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
}

cv::Vec4f from(cv::Point2f a, cv::Point2f b) { return {a.x, a.y, b.x, b.y}; }

}  // namespace

namespace {

// Truncation toward zero, far crossings held at the int range.
int truncated(float v) {
  // NaN fails comparison with itself. It must be caught here, since converting NaN or a value
  // beyond the int range to int is undefined.
  if (!(v == v)) return 0;
  return static_cast<int>(std::max(-2.0e9f, std::min(2.0e9f, v)));
}

}  // namespace

// Orders by whole pixel, column first: x of 10.2 and 10.9 both count as 10, so y decides between
// them. Comparing ints keeps this a strict weak ordering, which the sort requires, even when a
// coordinate is NaN.
bool PointSort(const InterPoint2f& a, const InterPoint2f& b) {
  const int ax = truncated(a.point.x), bx = truncated(b.point.x);
  if (ax != bx) return ax < bx;
  return truncated(a.point.y) < truncated(b.point.y);
}

// Cosine of the angle between the two segments, near 0 when they are square to each other. A
// segment of zero length gives NaN, which is why callers write !(fabs(dot) < limit): that form
// rejects NaN, while fabs(dot) >= limit would let it through.
float getDot(const cv::Vec4f& a, const cv::Vec4f& b) {
  const float ax = a[2] - a[0], ay = a[3] - a[1];
  const float bx = b[2] - b[0], by = b[3] - b[1];
  const float la = std::sqrt(ax * ax + ay * ay), lb = std::sqrt(bx * bx + by * by);
  return (ax / la) * (bx / lb) + (ay / la) * (by / lb);
}

void getDot(const cv::Vec4f& a, const cv::Vec4f& b, float& out) { out = getDot(a, b); }

// tolerance is a factor above 1, with both ends excluded: reference 100 and tolerance 1.01 accept
// values between about 99.01 and 101. A zero reference leaves no band to scale, so tolerance then
// becomes an absolute bound.
bool checkPositiveNumber(float value, float reference, float tolerance) {
  const float a = std::fabs(value);
  if (reference == 0.0f) return a < tolerance;
  return reference / tolerance < a && a < reference * tolerance;
}

// minLengthPow is a squared length: 400 drops segments shorter than 20 pixels and keeps one of
// exactly 20.
void removeShortLines(std::vector<cv::Vec4f>& segments, float minLengthPow) {
  segments.erase(std::remove_if(segments.begin(), segments.end(),
                                [&](const cv::Vec4f& s) { return squaredLength(s) < minLengthPow; }),
                 segments.end());
}

// Needs the corners in order round the outline, as it measures the two sides that meet at corner
// 0. Sides of 30 and 20 pixels give widthPow 400 and lengthPow 900, whichever of them is on top.
void getWidthLengthPow(const cv::Point2f corners[4], float& widthPow, float& lengthPow) {
  const float top = squaredDistance(corners[0], corners[1]);
  const float left = squaredDistance(corners[0], corners[3]);
  widthPow = std::min(top, left);
  lengthPow = std::max(top, left);
}

// widthPow and lengthPow are both input and output: a candidate must undercut them, so the caller
// starts them at FLT_MAX. model must come in empty, or no pass runs.
void findRectangleModel(const std::vector<cv::Vec4f>& horizontal, const std::vector<cv::Vec4f>& vertical,
                        std::vector<cv::Point2f>& model, float minWidthPowValue, float& widthPow, float& lengthPow,
                        float sideFactor, float firstTolerance) {
  const float ratioRef = std::fabs(rectLengthRatio);
  // Retries with a looser right-angle limit until a pass finds a model. A start of 0.01 gives
  // limits 0.01, 0.02, 0.03 and 0.04, about 0.6 to 2.3 degrees off square. model is tested between
  // passes, not inside one, so a pass runs to its end and can still replace its first find with a
  // smaller one.
  for (float c = firstTolerance; c < 0.05f && model.empty(); c = static_cast<float>(static_cast<double>(c) + 0.01)) {
    for (size_t i = 0; i < horizontal.size(); ++i) {
      const cv::Vec4f& hi = horizontal[i];
      for (size_t j = 0; j < vertical.size(); ++j) {
        const cv::Vec4f& vj = vertical[j];
        cv::Point2f p1;
        if (crossing(hi, vj, p1) != 3 || !(std::fabs(getDot(hi, vj)) < c)) continue;
        for (size_t k = 0; k < vertical.size(); ++k) {
          if (k == j) continue;
          const cv::Vec4f& vk = vertical[k];
          cv::Point2f p2;
          // p2 must lie more than 5 pixels right of p1, and p4 below likewise more than 5 pixels
          // under p1. This fixes the corner order as top left, top right, bottom right, bottom
          // left, and stops the same rectangle from being found again mirrored.
          if (crossing(hi, vk, p2) != 3 || !(std::fabs(getDot(hi, vk)) < c) || !(p1.x < p2.x - 5.0f)) continue;
          for (size_t l = 0; l < horizontal.size(); ++l) {
            if (l == i) continue;
            const cv::Vec4f& hl = horizontal[l];
            cv::Point2f p3, p4;
            if (crossing(vk, hl, p3) != 3 || crossing(hl, vj, p4) != 3) continue;
            if (!(std::fabs(getDot(vk, hl)) < c) || !(std::fabs(getDot(hl, vj)) < c) || !(p1.y < p4.y - 5.0f)) continue;
            if (!checkPositiveNumber(squaredDistance(p1, p2), squaredDistance(p3, p4), sideFactor) ||
                !checkPositiveNumber(squaredDistance(p1, p4), squaredDistance(p2, p3), sideFactor))
              continue;
            const cv::Point2f corners[4] = {p1, p2, p3, p4};
            float w, len;
            getWidthLengthPow(corners, w, len);
            // A ratio of squares: sides of 20 and 10 pixels give 400 / 100 = 4, and ratioRef is
            // compared on that scale.
            const float ratio = std::fabs(len / w);
            // Both sides must shrink by more than 1 percent in the square, so near-equal
            // rectangles do not replace one another and the first of them stays.
            if (!(widthPow > w * 1.01 && w > minWidthPowValue && lengthPow > len * 1.01 &&
                  ratio > ratioRef / 1.2f && ratio < ratioRef * 1.2f))
              continue;
            model.assign(corners, corners + 4);
            widthPow = w;
            lengthPow = len;
            std::printf("widthPow%g\nlengthPow%g\n", std::sqrt(w), std::sqrt(len));
            std::fflush(stdout);
          }
        }
      }
    }
  }
}

void appendCrossings(const std::vector<cv::Vec4f>& horizontal, const std::vector<cv::Vec4f>& vertical,
                     std::vector<InterPoint2f>& crossings, float tolerance, float margin, bool withinBoth) {
  for (const cv::Vec4f& h : horizontal) {
    const float hx0 = std::min(h[0], h[2]) - margin, hx1 = std::max(h[0], h[2]) + margin;
    const float hy0 = std::min(h[1], h[3]) - margin, hy1 = std::max(h[1], h[3]) + margin;
    for (const cv::Vec4f& v : vertical) {
      // Cheap rejection before the square roots of getDot: the box of v must touch the box of h
      // widened by margin on all sides.
      if (std::max(v[0], v[2]) < hx0 || std::min(v[0], v[2]) > hx1 || std::max(v[1], v[3]) < hy0 ||
          std::min(v[1], v[3]) > hy1)
        continue;
      if (!(std::fabs(getDot(h, v)) < tolerance)) continue;
      cv::Point2f at;
      const int code = crossing(h, v, at);
      if (code < 0 || (code == 3 && !withinBoth)) continue;
      crossings.push_back({at, h, v});
    }
  }
}

// Sorts the whole vector, including crossings that were in it before the call. The sort is stable,
// so crossings within one pixel keep the order in which they were appended and the grouping after
// it is repeatable.
void getLinesIntersectionPoints(const std::vector<cv::Vec4f>& horizontal, const std::vector<cv::Vec4f>& vertical,
                                std::vector<InterPoint2f>& crossings, float tolerance, float margin, bool withinBoth) {
  appendCrossings(horizontal, vertical, crossings, tolerance, margin, withinBoth);
  std::stable_sort(crossings.begin(), crossings.end(), PointSort);
}

// Segments are matched by exact coordinates. That works because crossings carry unmodified copies
// of the segments they came from; rounding or refitting one copy would break the match.
bool isOnLine(const InterPoint2f& a, const InterPoint2f& b) {
  return sameSegment(a.horizontal, b.horizontal) || sameSegment(a.horizontal, b.vertical) ||
         sameSegment(a.vertical, b.horizontal) || sameSegment(a.vertical, b.vertical);
}

void findRects(const std::vector<InterPoint2f>& crossings, std::vector<std::vector<InterPoint2f>>& groups,
               float widthPow, float lengthPow, float sideFactor, float tolerance) {
  if (crossings.empty()) return;
  std::printf("Width: %g\n", std::sqrt(widthPow));
  std::fflush(stdout);
  getRects(widthPow, lengthPow, crossings, static_cast<int>(crossings.size()), groups, sideFactor, tolerance);
}

// Takes crossings in turn as top left corner p0 and looks for p1 to its right, p2 below it and p3
// opposite. The horizontal side is held against lengthPow and the vertical one against widthPow,
// so a model of 20 by 10 pixels matches cells 20 wide and 10 tall, not upright ones. The first
// fitting four wins and found ends the inner loops, so a crossing starts at most one group and the
// order of crossings decides which.
void getRects(float widthPow, float lengthPow, const std::vector<InterPoint2f>& crossings, int count,
              std::vector<std::vector<InterPoint2f>>& groups, float sideFactor, float tolerance) {
  const size_t n = std::min(crossings.size(), static_cast<size_t>(std::max(count, 0)));
  for (size_t i0 = 0; i0 < n; ++i0) {
    const InterPoint2f& p0 = crossings[i0];
    bool found = false;
    for (size_t i1 = 0; i1 < n && !found; ++i1) {
      const InterPoint2f& p1 = crossings[i1];
      if (i1 == i0 || !(p0.point.x < p1.point.x - 5.0f) ||
          !checkPositiveNumber(squaredDistance(p0.point, p1.point), lengthPow, sideFactor) || !isOnLine(p1, p0))
        continue;
      const cv::Vec4f top = from(p1.point, p0.point);
      for (size_t i2 = 0; i2 < n && !found; ++i2) {
        const InterPoint2f& p2 = crossings[i2];
        if (i2 == i0 || i2 == i1 || !(p0.point.y < p2.point.y - 5.0f) ||
            !checkPositiveNumber(squaredDistance(p0.point, p2.point), widthPow, sideFactor) || isOnLine(p2, p1))
          continue;
        const cv::Vec4f left = from(p2.point, p0.point);
        if (!(std::fabs(getDot(left, top)) < tolerance)) continue;
        for (size_t i3 = 0; i3 < n && !found; ++i3) {
          const InterPoint2f& p3 = crossings[i3];
          if (i3 == i0 || i3 == i1 || i3 == i2 || p3.point == p2.point) continue;
          // p3 closes the rectangle: it must share a segment with p2 for the bottom side and with
          // p1 for the right side.
          if (!isOnLine(p3, p2) || !isOnLine(p3, p1)) continue;
          const cv::Vec4f bottom = from(p3.point, p2.point);
          if (!(std::fabs(getDot(bottom, from(p3.point, p1.point))) < tolerance) ||
              !(std::fabs(getDot(left, bottom)) < tolerance))
            continue;
          groups.push_back({p0, p1, p2, p3});
          found = true;
        }
      }
    }
  }
}

void convertRects(const std::vector<std::vector<InterPoint2f>>& groups, std::vector<RectF>& rects) {
  for (const std::vector<InterPoint2f>& g : groups) {
    if (g.size() < 4) continue;
    RectF r;
    // Groups run top left, top right, bottom left, bottom right; swapping the last two makes the
    // corners go round the outline, which side() and checkCell rely on.
    const int order[4] = {0, 1, 3, 2};
    for (int k = 0; k < 4; ++k) r.corners[k] = {g[order[k]].point.x, g[order[k]].point.y};
    rects.push_back(r);
  }
}

void getPanels(const cv::Mat&, std::vector<RectF>& rects, std::vector<cv::Vec4f> horizontal,
               std::vector<cv::Vec4f> vertical) {
  std::vector<cv::Vec4f> longH = horizontal, longV = vertical;
  removeShortLines(horizontal, minLineLengthPow);
  removeShortLines(vertical, minLineLengthPow);
  removeShortLines(longH, minLineLongPow);
  removeShortLines(longV, minLineLongPow);
  std::vector<cv::Point2f> model;
  float widthPow = FLT_MAX, lengthPow = FLT_MAX;
  findRectangleModel(longH, longV, model, minWidthPow, widthPow, lengthPow, 1.01f, 0.01f);
  if (model.empty()) return;
  std::vector<InterPoint2f> crossings;
  getLinesIntersectionPoints(horizontal, vertical, crossings, 0.2f, 5.0f, true);
  std::vector<std::vector<InterPoint2f>> groups;
  findRects(crossings, groups, widthPow, lengthPow, lengthPowRatio, 0.2f);
  convertRects(groups, rects);
}

namespace {

float side(const RectF& r, int a, int b) {
  return distance(r.corners[a].x, r.corners[a].y, r.corners[b].x, r.corners[b].y);
}

// One border search serves both directions: given the transposed window, it returns segments with
// x and y exchanged.
std::vector<LineSeg> bordersOf(const std::vector<std::uint8_t>& window, int n, int h, float minGap) {
  std::vector<std::uint8_t> marks(static_cast<size_t>(n) * h, 0);
  getMydImage4(window.data(), n, n, h, marks.data(), minGap);
  return getLines3(marks.data(), n, h);
}

float dot(Vector2F a, Vector2F b) { return a.x * b.x + a.y * b.y; }

int floorToInt(float v) { return static_cast<int>(std::floor(v)); }

}  // namespace

// Looks for two pairs of borders in a window around rect and puts their four crossings in place of
// its corners. rect is written after the last test, so a failed check leaves it unchanged.
bool checkCell(const std::uint8_t* data, int step, int width, int height, RectF& rect) {
  if (!data || width < 2 || height < 2 || step < width) return false;
  const Vector2F* c = rect.corners;
  // Rejects NaN and huge corners, which floorToInt could not convert to int.
  for (const Vector2F& p : rect.corners)
    if (!(std::fabs(p.x) < 1e6f && std::fabs(p.y) < 1e6f)) return false;
  // Corners 1-3 and 0-2 are the diagonals. A cell of 60 by 30 pixels has diagonals of about 67, so
  // m is 22 and v is 14: the window reaches 22 pixels past it sideways and 14 up and down, before
  // clipping to the image.
  const int m = floorToInt(std::max(side(rect, 1, 3), side(rect, 0, 2)) / 3.0f);
  const int v = 2 * m / 3;
  const int left = std::max(0, floorToInt(std::min(c[0].x, c[3].x)) - m);
  const int right = std::min(width, m + floorToInt(std::max(c[1].x, c[2].x)));
  const int top = std::max(0, floorToInt(std::min(c[0].y, c[1].y)) - v);
  const int bottom = std::min(height, v + floorToInt(std::max(c[2].y, c[3].y)));
  const int n = right - left, k = bottom - top;
  // A rectangle outside the image gives a negative size here; it must be caught before the sizes
  // are converted to size_t for the buffers.
  if (n < 2 || k < 2) return false;
  std::vector<std::uint8_t> window(static_cast<size_t>(n) * k), transposed(window.size());
  for (int r = 0; r < k; ++r)
    for (int x = 0; x < n; ++x) {
      const std::uint8_t g = data[static_cast<size_t>(top + r) * step + left + x];
      window[static_cast<size_t>(r) * n + x] = g;
      transposed[static_cast<size_t>(x) * k + r] = g;
    }
  std::vector<LineSeg> A = bordersOf(window, n, k, static_cast<float>((n - 2 * v) / 2));
  std::vector<LineSeg> B = bordersOf(transposed, k, n, static_cast<float>((k - 2 * v) / 2));
  if (A.size() > 2) keepBest2(A, k);
  if (B.size() > 2) keepBest2(B, n);
  if (A.size() != 2 || B.size() != 2) return false;
  // 0.9848 is the cosine of 10 degrees: for unit directions, the two borders of a pair must be
  // that close to parallel and point the same way.
  if (!(dot(A[0].dir, A[1].dir) >= 0.9848f) || !(dot(B[0].dir, B[1].dir) >= 0.9848f)) return false;
  // B was found in the transposed window; exchanging x and y brings it back to the window's
  // coordinates before it is compared and crossed with A.
  for (LineSeg& s : B) {
    std::swap(s.p1.x, s.p1.y);
    std::swap(s.p2.x, s.p2.y);
    std::swap(s.dir.x, s.dir.y);
  }
  float skew = 0.0f;
  for (const LineSeg& a : A) {
    for (const LineSeg& b : B) {
      if (!(dot(a.dir, b.dir) <= 0.2588f)) return false;
      skew += std::fabs(static_cast<float>(angle2Line(a.dir, b.dir) * 180.0 / CV_PI) - 90.0f);
    }
  }
  // The sum over four border pairs, so the angles may be off square by 10 degrees on average.
  if (!(skew <= 40.0f)) return false;
  // Neighbouring entries share one border, so the crossings follow the outline in order.
  const LineSeg* pairs[4][2] = {{&A[0], &B[0]}, {&A[1], &B[0]}, {&A[1], &B[1]}, {&A[0], &B[1]}};
  Vector2F corners[4];
  float gaps = 0.0f;
  for (int q = 0; q < 4; ++q) {
    const float d = twoLineIntersection(*pairs[q][0], *pairs[q][1], corners[q].x, corners[q].y);
    if (d == FLT_MAX) return false;
    gaps += d;
  }
  // Measured against the old side 0-1, as rect is not yet replaced: a side of 60 pixels allows a
  // total of 40.
  if (!(gaps <= side(rect, 0, 1) * 2.0f / 3.0f)) return false;
  for (int q = 0; q < 4; ++q) rect.corners[q] = {corners[q].x + left, corners[q].y + top};
  return true;
}

void validateCells(const std::uint8_t* data, int step, int width, int height, std::vector<RectF>& rects) {
  if (gValidateCell == 0 || rects.empty()) return;
  rects.erase(std::remove_if(rects.begin(), rects.end(),
                             [&](RectF& r) { return !checkCell(data, step, width, height, r); }),
              rects.end());
  double sum1 = 0.0, sum2 = 0.0;
  std::vector<RectF> kept;
  std::vector<float> s1s, s2s;
  for (const RectF& r : rects) {
    const float s1 = (side(r, 0, 1) + side(r, 2, 3)) / 2.0f;
    const float s2 = (side(r, 0, 3) + side(r, 1, 2)) / 2.0f;
    // Written negated so that a side of zero length, whose ratio is infinite or NaN, is dropped
    // too.
    if (!(std::fabs(std::max(s1, s2) / std::min(s1, s2) - gCellRatio) <= gCellRatioThres)) continue;
    sum1 += s1;
    sum2 += s2;
    kept.push_back(r);
    s1s.push_back(s1);
    s2s.push_back(s2);
  }
  rects.clear();
  if (kept.empty()) return;
  // The means cover the rectangles that passed the ratio test and are not recomputed as outliers
  // fall away, so the result does not depend on the order of the rectangles.
  const float mean1 = static_cast<float>(sum1 / kept.size()), mean2 = static_cast<float>(sum2 / kept.size());
  for (size_t i = 0; i < kept.size(); ++i)
    if (diff2ValueMax(mean1, s1s[i]) <= 0.25f && diff2ValueMax(mean2, s2s[i]) <= 0.25f) rects.push_back(kept[i]);
}

// Appends to rects. The work is done in found, so that an exception midway leaves rects alone and
// the size means in validateCells are taken over this call's rectangles, not over those already
// there.
void findLineModelCells(const cv::Mat& grey, const cv::Mat& blurred, std::vector<RectF>& rects) {
  if (grey.empty() || blurred.empty() || grey.type() != CV_8UC1 || blurred.type() != CV_8UC1 ||
      grey.size() != blurred.size())
    return;
  try {
    std::vector<cv::Vec4f> vertical, horizontal;
    // solarCanny fills the vertical list first, while getPanels takes the horizontal one first;
    // both have the same type, so a mix-up would compile.
    solarCanny(blurred.data, static_cast<int>(blurred.step), blurred.cols, blurred.rows, vertical, horizontal);
    std::vector<RectF> found;
    getPanels(grey, found, horizontal, vertical);
    validateCells(blurred.data, static_cast<int>(blurred.step), blurred.cols, blurred.rows, found);
    rects.insert(rects.end(), found.begin(), found.end());
  } catch (const std::exception&) {
    // cv::Exception derives from std::exception: nothing is appended.
  }
}

}  // namespace PanelDetector
