/*
 * Turns chained border pixels into straight segments, joins segments that share a line, measures
 * crossings and picks the best near-parallel pair. Both building and joining end in createLine,
 * which sets all fields of a segment together, so its ends, direction, bounds and density stay
 * consistent. estimateConnection3 computes an error, slope and intercept in the form connect2Line
 * takes, without changing either segment. Both work in buffers of a LineScratch, lent by the
 * thread where there is one, and overwrite what an earlier call left there.
 */
#include "dsolar.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

#include <opencv2/core.hpp>

#include "HoughLine.h"
#include "LinearRegression.h"
#include "Tuning.h"
#include "geometry_util.h"

namespace PanelDetector {

namespace {

Vector2F toF(const PointI& p) { return {static_cast<float>(p.x), static_cast<float>(p.y)}; }

// p must lie on the line of s but beyond its ends. The sign of the projection t then picks the
// nearer end: for a segment from (0,0) to (10,0), p = (13,0) gives t = 13 and 3 px from p2, while
// p = (-4,0) gives t = -4 and 4 px from p1.
float distanceFromSegment(Vector2F p, const LineSeg& s) {
  const float t = (p.x - s.p1.x) * s.dir.x + (p.y - s.p1.y) * s.dir.y;
  const Vector2F end = t > 0.0f ? s.p2 : s.p1;
  return distance(p.x, p.y, end.x, end.y);
}

}  // namespace

void createLine(LineSeg& seg, const std::vector<PointI>& points, float slope, float intercept,
                float fitError) {
  CV_Assert(points.size() >= 2);
  const float norm = std::sqrt(slope * slope + 1.0f);
  const Vector2F u{1.0f / norm, slope / norm};
  const Vector2F base{0.0f, intercept};
  seg.p1 = projectionPointOnLine1(toF(points.front()), base, u);
  seg.p2 = projectionPointOnLine1(toF(points.back()), base, u);
  const float len = distance(seg.p1.x, seg.p1.y, seg.p2.x, seg.p2.y);
  // The direction comes from the projected ends, not from u, whose x is always positive: with
  // slope -2 and points running down the picture, u points up and dir is its opposite. The two
  // ends must differ, since len is a divisor here and in the density.
  seg.dir = {(seg.p2.x - seg.p1.x) / len, (seg.p2.y - seg.p1.y) / len};
  seg.fitError = fitError;
  seg.slope = slope;
  seg.intercept = intercept;
  // connect2Line passes the segment's own points, so this can be a self-assignment, which leaves a
  // vector as it is.
  seg.points = points;
  seg.minX = std::min(seg.p1.x, seg.p2.x);
  seg.maxX = std::max(seg.p1.x, seg.p2.x);
  seg.minY = std::min(seg.p1.y, seg.p2.y);
  seg.maxY = std::max(seg.p1.y, seg.p2.y);
  seg.length = len;
  seg.density = static_cast<float>(points.size()) / len;
}

LineSeg createLine(const std::vector<PointI>& points, float slope, float intercept, float fitError) {
  LineSeg seg;
  createLine(seg, points, slope, intercept, fitError);
  return seg;
}

void connect2Line(LineSeg& a, const LineSeg& b, float slope, float intercept, float fitError) {
  if (LineScratch* lent = threadLineScratch()) {
    connect2Line(a, b, slope, intercept, fitError, *lent);
    return;
  }
  LineScratch own;
  connect2Line(a, b, slope, intercept, fitError, own);
}

void connect2Line(LineSeg& a, const LineSeg& b, float slope, float intercept, float fitError, LineScratch& scratch) {
  const Vector2F d = b.points.size() >= a.points.size() ? b.dir : a.dir;
  // Points of equal key keep their order (a's before b's): sorted by key
  // and then by place, which needs no buffer of its own as a stable sort
  // does.
  std::vector<LineScratch::KeyedPoint>& keyed = scratch.keyed;
  keyed.clear();
  int place = 0;
  for (const PointI& p : a.points) keyed.push_back({p.x * d.x + p.y * d.y, place++, p});
  for (const PointI& p : b.points) keyed.push_back({p.x * d.x + p.y * d.y, place++, p});
  // Sorting puts the outermost points first and last, where createLine takes the ends from. Plain
  // appending would give wrong ends whenever b lies before a or overlaps it.
  std::sort(keyed.begin(), keyed.end(), [](const LineScratch::KeyedPoint& l, const LineScratch::KeyedPoint& r) {
    return l.key < r.key || (l.key == r.key && l.place < r.place);
  });
  // a's points are all in `keyed`: the sorted points go straight into its
  // buffer, which grows geometrically as the segment takes in others.
  a.points.resize(keyed.size());
  for (size_t i = 0; i < keyed.size(); ++i) a.points[i] = keyed[i].point;
  createLine(a, a.points, slope, intercept, fitError);
}

void estimateConnection3(const LineSeg& a, const LineSeg& b, float& error, float& slope,
                         float& intercept) {
  LineScratch own;
  // Both operands are lvalues of one type, so points refers to the lent or the local buffer itself
  // and nothing is copied.
  std::vector<PointI>& points = (threadLineScratch() ? *threadLineScratch() : own).joined;
  points.clear();
  points.insert(points.end(), a.points.begin(), a.points.end());
  points.insert(points.end(), b.points.begin(), b.points.end());
  if (!getBestLine(points, g_disFromLineRomove, error, slope, intercept)) error = FLT_MAX;
}

// A segment wholly inside the quadrilateral crosses no side and gives false. The corners must
// follow each other around the shape; c0 is repeated to close it.
bool isLineIntersecQuad(Vector2F p, Vector2F q, Vector2F c0, Vector2F c1, Vector2F c2, Vector2F c3) {
  const Vector2F c[5] = {c0, c1, c2, c3, c0};
  for (int i = 0; i < 4; ++i) {
    // A crossing lies in the boxes of both sides: sides whose boxes are
    // apart are not intersected.
    float x, y;
    if (fastTwoLineIntersection(p, q, c[i], c[i + 1], x, y) == 3) return true;
  }
  return false;
}

namespace {

// The corners go around the band, so neighbours in out form its sides. For a segment from (10,0)
// to (10,40) and margin 5, n is (-1,0) and the corners are (7,-5), (13,-5), (13,45), (7,45).
void bandCorners(const LineSeg& s, float margin, Vector2F out[4]) {
  const Vector2F n{-s.dir.y, s.dir.x};
  const float h = 3.0f;
  out[0] = {s.p1.x - margin * s.dir.x + h * n.x, s.p1.y - margin * s.dir.y + h * n.y};
  out[1] = {s.p1.x - margin * s.dir.x - h * n.x, s.p1.y - margin * s.dir.y - h * n.y};
  out[2] = {s.p2.x + margin * s.dir.x - h * n.x, s.p2.y + margin * s.dir.y - h * n.y};
  out[3] = {s.p2.x + margin * s.dir.x + h * n.x, s.p2.y + margin * s.dir.y + h * n.y};
}

}  // namespace

bool isPotentialParallel(const LineSeg& a, const LineSeg& b, float margin) {
  Vector2F A[4], B[4];
  bandCorners(a, margin, A);
  bandCorners(b, margin, B);
  for (int i = 0; i < 4; ++i) {
    if (isLineIntersecQuad(A[i], A[(i + 1) % 4], B[0], B[1], B[2], B[3])) return true;
  }
  return false;
}

float twoLineIntersection(const LineSeg& a, const LineSeg& b, float& x, float& y) {
  const int code = twoLineIntersection(a.p1.x, a.p1.y, a.p2.x, a.p2.y, b.p1.x, b.p1.y, b.p2.x, b.p2.y, x, y);
  const Vector2F p{x, y};
  // Bit 1 of the code means that the crossing lies on a, bit 2 that it lies on b. Distance is
  // counted for each segment whose bit is missing.
  switch (code) {
    case 3: return 0.0f;
    case 1: return distanceFromSegment(p, b);
    case 2: return distanceFromSegment(p, a);
    case 0: return distanceFromSegment(p, a) + distanceFromSegment(p, b);
    default:
      // Callers only pass near-perpendicular pairs; parallel ones fail their test.
      return FLT_MAX;
  }
}

namespace {

// Moves the best pair to the front; false when no pair scores.
bool bestPairFirst(std::vector<LineSeg>& segments, int len) {
  const float halfPi = static_cast<float>(CV_PI / 2);
  float best = 0.0f;
  size_t bi = 0, bj = 0;
  bool found = false;
  for (size_t i = 0; i < segments.size(); ++i) {
    for (size_t j = i + 1; j < segments.size(); ++j) {
      float a = angle2Line(segments[i].dir, segments[j].dir);
      // Segments may run in opposite directions, so 170 degrees between them counts as 10.
      if (a > halfPi) a = static_cast<float>(CV_PI) - a;
      // Being parallel weighs 0.7 and length 0.3. With len 80, parallel segments of 60 and 70 px
      // score 130 / 160 * 0.3 + 0.7, about 0.94; at right angles they keep only 0.24.
      const float score = (segments[i].length + segments[j].length) / (2.0f * len) * 0.3f +
                          (1.0f - a / halfPi) * 0.7f;
      if (score > best) {
        best = score;
        bi = i;
        bj = j;
        found = true;
      }
    }
  }
  if (!found) return false;
  // bi < bj: the pair moves to the front in place, so that the segments'
  // buffers stay with the list.
  std::swap(segments[0], segments[bi]);
  // The first swap touched places 0 and bi only; bj is larger than both, so the second segment is
  // still there.
  std::swap(segments[1], segments[bj]);
  return true;
}

}  // namespace

void keepBest2(std::vector<LineSeg>& segments, int len) {
  if (segments.size() > 2 && bestPairFirst(segments, len)) segments.resize(2);
}

void keepBest2(std::vector<LineSeg>& segments, int len, LineScratch& scratch) {
  if (segments.size() <= 2 || !bestPairFirst(segments, len)) return;
  // The buffers must go to the pool before the resize, which destroys the segments that own them.
  for (size_t k = 2; k < segments.size(); ++k) recyclePoints(segments[k].points, scratch.pointPool);
  segments.resize(2);
}

}  // namespace PanelDetector
