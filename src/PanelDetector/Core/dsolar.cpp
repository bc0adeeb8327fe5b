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
  seg.dir = {(seg.p2.x - seg.p1.x) / len, (seg.p2.y - seg.p1.y) / len};
  seg.fitError = fitError;
  seg.slope = slope;
  seg.intercept = intercept;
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
  using KeyedPoint = LineScratch::KeyedPoint;
  std::vector<KeyedPoint>& keyed = scratch.keyed;
  keyed.clear();
  int place = 0;
  for (const PointI& p : a.points) keyed.push_back({p.x * d.x + p.y * d.y, place++, p});
  for (const PointI& p : b.points) keyed.push_back({p.x * d.x + p.y * d.y, place++, p});
  const auto before = [](const KeyedPoint& l, const KeyedPoint& r) {
    return l.key < r.key || (l.key == r.key && l.place < r.place);
  };
  std::vector<PointI>& sorted = scratch.sorted;
  sorted.resize(keyed.size());
  // Each segment's points lie nearly in order along the line already: each
  // run is sorted by itself and the two merged, which gives the order of one
  // sort by key and place (a key that is not a number takes the one sort).
  const auto runBegin = keyed.begin(), runMid = keyed.begin() + static_cast<std::ptrdiff_t>(a.points.size());
  bool numbers = true;
  for (const KeyedPoint& k : keyed) numbers &= k.key == k.key;
  if (numbers) {
    if (!std::is_sorted(runBegin, runMid, before)) std::sort(runBegin, runMid, before);
    if (!std::is_sorted(runMid, keyed.end(), before)) std::sort(runMid, keyed.end(), before);
    std::vector<KeyedPoint>& merged = scratch.merged;
    merged.resize(keyed.size());
    std::merge(runBegin, runMid, runMid, keyed.end(), merged.begin(), before);
    for (size_t i = 0; i < merged.size(); ++i) sorted[i] = merged[i].point;
  } else {
    std::sort(keyed.begin(), keyed.end(), before);
    for (size_t i = 0; i < keyed.size(); ++i) sorted[i] = keyed[i].point;
  }
  createLine(a, sorted, slope, intercept, fitError);
}

void estimateConnection3(const LineSeg& a, const LineSeg& b, float& error, float& slope,
                         float& intercept) {
  LineScratch own;
  std::vector<PointI>& points = (threadLineScratch() ? *threadLineScratch() : own).joined;
  points.clear();
  points.insert(points.end(), a.points.begin(), a.points.end());
  points.insert(points.end(), b.points.begin(), b.points.end());
  if (!getBestLine(points, g_disFromLineRomove, error, slope, intercept)) error = FLT_MAX;
}

bool isLineIntersecQuad(Vector2F p, Vector2F q, Vector2F c0, Vector2F c1, Vector2F c2, Vector2F c3) {
  const Vector2F c[5] = {c0, c1, c2, c3, c0};
  const float minX = std::min(p.x, q.x), maxX = std::max(p.x, q.x);
  const float minY = std::min(p.y, q.y), maxY = std::max(p.y, q.y);
  for (int i = 0; i < 4; ++i) {
    // A crossing lies in the boxes of both sides: sides whose boxes are
    // apart cannot cross.
    if (maxX < std::min(c[i].x, c[i + 1].x) || std::max(c[i].x, c[i + 1].x) < minX ||
        maxY < std::min(c[i].y, c[i + 1].y) || std::max(c[i].y, c[i + 1].y) < minY)
      continue;
    float x, y;
    if (twoLineIntersection(p.x, p.y, q.x, q.y, c[i].x, c[i].y, c[i + 1].x, c[i + 1].y, x, y) == 3)
      return true;
  }
  return false;
}

namespace {

void bandCorners(const LineSeg& s, float margin, Vector2F out[4]) {
  const Vector2F n{-s.dir.y, s.dir.x};
  const float h = 3.0f;
  out[0] = {s.p1.x - margin * s.dir.x + h * n.x, s.p1.y - margin * s.dir.y + h * n.y};
  out[1] = {s.p1.x - margin * s.dir.x - h * n.x, s.p1.y - margin * s.dir.y - h * n.y};
  out[2] = {s.p2.x + margin * s.dir.x - h * n.x, s.p2.y + margin * s.dir.y - h * n.y};
  out[3] = {s.p2.x + margin * s.dir.x + h * n.x, s.p2.y + margin * s.dir.y + h * n.y};
}

// Whether the boxes round the corners are apart: then no side of one can
// cross a side of the other, the crossing lying in both sides' boxes.
bool boxesApart(const Vector2F A[4], const Vector2F B[4]) {
  float aMinX = A[0].x, aMaxX = A[0].x, aMinY = A[0].y, aMaxY = A[0].y;
  float bMinX = B[0].x, bMaxX = B[0].x, bMinY = B[0].y, bMaxY = B[0].y;
  for (int i = 1; i < 4; ++i) {
    aMinX = std::min(aMinX, A[i].x);
    aMaxX = std::max(aMaxX, A[i].x);
    aMinY = std::min(aMinY, A[i].y);
    aMaxY = std::max(aMaxY, A[i].y);
    bMinX = std::min(bMinX, B[i].x);
    bMaxX = std::max(bMaxX, B[i].x);
    bMinY = std::min(bMinY, B[i].y);
    bMaxY = std::max(bMaxY, B[i].y);
  }
  return aMaxX < bMinX || bMaxX < aMinX || aMaxY < bMinY || bMaxY < aMinY;
}

}  // namespace

bool isPotentialParallel(const LineSeg& a, const LineSeg& b, float margin) {
  Vector2F A[4], B[4];
  bandCorners(a, margin, A);
  bandCorners(b, margin, B);
  if (boxesApart(A, B)) return false;
  for (int i = 0; i < 4; ++i) {
    if (isLineIntersecQuad(A[i], A[(i + 1) % 4], B[0], B[1], B[2], B[3])) return true;
  }
  return false;
}

float twoLineIntersection(const LineSeg& a, const LineSeg& b, float& x, float& y) {
  const int code = twoLineIntersection(a.p1.x, a.p1.y, a.p2.x, a.p2.y, b.p1.x, b.p1.y, b.p2.x, b.p2.y, x, y);
  const Vector2F p{x, y};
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

void keepBest2(std::vector<LineSeg>& segments, int len) {
  if (segments.size() <= 2) return;
  const float halfPi = static_cast<float>(CV_PI / 2);
  float best = 0.0f;
  size_t bi = 0, bj = 0;
  bool found = false;
  for (size_t i = 0; i < segments.size(); ++i) {
    for (size_t j = i + 1; j < segments.size(); ++j) {
      float a = angle2Line(segments[i].dir, segments[j].dir);
      if (a > halfPi) a = static_cast<float>(CV_PI) - a;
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
  if (!found) return;
  // bi < bj: the pair moves to the front in place, so that the segments'
  // buffers stay with the list.
  std::swap(segments[0], segments[bi]);
  std::swap(segments[1], segments[bj]);
  segments.resize(2);
}

}  // namespace PanelDetector
