/*
 * Finds grid cells by joining crossings of two sets of segments into rectangles. getPanels2 drives
 * it: segments become rough_lines, are lengthened and sorted, and their pairwise intersections
 * become intersec_points carrying both line directions and sorted line indices. From each crossing
 * P it then steps right to R, down to S, and down from P to T, and checkRect accepts or rejects
 * the four corners. The neighbour tests work on those stored directions and indices, so the lines
 * must be sorted before any crossing is made.
 */
#include "GridPanelFinder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>

#include "Tuning.h"
#include "geometry_util.h"

namespace PanelDetector {

namespace {

// The box is a cached value: it has to be recomputed whenever the ends change, or boxesOverlap
// works on stale limits.
void setBox(rough_line& l) {
  l.minX = std::min(l.x1, l.x2);
  l.maxX = std::max(l.x1, l.x2);
  l.minY = std::min(l.y1, l.y2);
  l.maxY = std::max(l.y1, l.y2);
}

// The comparisons are strict, so boxes that merely touch count as overlapping, as do the flat
// boxes of exactly level or upright lines.
bool boxesOverlap(const rough_line& a, const rough_line& b) {
  return !(a.maxX < b.minX || b.maxX < a.minX || a.maxY < b.minY || b.maxY < a.minY);
}

// A zero length, and also a NaN one, gives the zero vector. Its cosine with anything is 0, so
// coincident points fail the alignment tests further on instead of dividing by zero.
Vector2F unit(float x, float y) {
  const float len = std::sqrt(x * x + y * y);
  if (!(len > 0.0f)) return {0.0f, 0.0f};
  return {x / len, y / len};
}

Vector2F towards(const intersec_point& a, const intersec_point& b) {
  return unit(static_cast<float>(b.x - a.x), static_cast<float>(b.y - a.y));
}

// Dropping the sign makes a line's direction count the same whichever of its ends came first.
float absCos(Vector2F a, Vector2F b) { return std::fabs(a.x * b.x + a.y * b.y); }

float pixelDistance(const intersec_point& a, const intersec_point& b) {
  return distance(static_cast<float>(a.x), static_cast<float>(a.y), static_cast<float>(b.x), static_cast<float>(b.y));
}

bool excludedHas(const std::vector<int>& excluded, int i) {
  return std::find(excluded.begin(), excluded.end(), i) != excluded.end();
}

// Two full passes make a shared line index win over mere alignment: a same-line candidate late in
// the list beats an aligned one at its start. Within a pass list order decides, not distance.
template <typename Ahead, typename SameLine, typename Along>
int look(const intersec_point& p, const std::vector<intersec_point>& candidates, const std::vector<int>& excluded,
         Ahead ahead, SameLine sameLine, Along along) {
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t i = 0; i < candidates.size(); ++i) {
      const intersec_point& q = candidates[i];
      if (!ahead(q) || excludedHas(excluded, static_cast<int>(i))) continue;
      if (pass == 0 ? sameLine(q) : along(q)) return static_cast<int>(i);
    }
  }
  return -1;
}

}  // namespace

namespace {

// The indices that repeated lookRight (right) or lookDown calls from p return
// while each excludes the ones returned before: the same-line candidates in
// list order, then the others along the line.
std::vector<int> lookSequence(const intersec_point& p, const std::vector<intersec_point>& candidates, float limit,
                              bool right) {
  // Does the work of repeated look calls in one go; its conditions must stay equal to those in
  // lookRight and lookDown for the two to agree.
  std::vector<int> order;
  // Keeps a candidate found in the first pass from being listed again in the second, since a point
  // on the same line usually passes the direction test too.
  std::vector<char> taken(candidates.size(), 0);
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t i = 0; i < candidates.size(); ++i) {
      const intersec_point& q = candidates[i];
      if (taken[i]) continue;
      const bool ahead = right ? q.x > p.x && pixelDistance(p, q) >= static_cast<float>(gMinLen) : q.y > p.y;
      if (!ahead) continue;
      const bool hit = pass == 0 ? (right ? q.hIndex == p.hIndex : q.vIndex == p.vIndex)
                                 : (right ? isOnLineH(p, q, limit) : isOnLineV(p, q, limit));
      if (hit) {
        taken[i] = 1;
        order.push_back(static_cast<int>(i));
      }
    }
  }
  return order;
}

}  // namespace

rough_line::rough_line(const cv::Vec4f& s) : x1(s[0]), y1(s[1]), x2(s[2]), y2(s[3]) {
  const Vector2F d = unit(x2 - x1, y2 - y1);
  dx = d.x;
  dy = d.y;
  setBox(*this);
}

rough_line convert2Rough(const cv::Vec4f& segment) { return rough_line(segment); }

// The total gain is 2n: ends (10, 5) and (20, 5) with n = 6 become (4, 5) and (26, 5). The
// direction stays valid, and a zero-length line does not grow because its direction is zero.
void extendLine(rough_line& line, float n) {
  line.x1 -= n * line.dx;
  line.y1 -= n * line.dy;
  line.x2 += n * line.dx;
  line.y2 += n * line.dy;
  setBox(line);
}

int TwoLineIntersection(const rough_line& a, const rough_line& b, float& x, float& y) {
  return twoLineIntersection(a.x1, a.y1, a.x2, a.y2, b.x1, b.y1, b.x2, b.y2, x, y);
}

// Orders by the first end as given, not by the box's smallest x.
bool leftCompare2(const rough_line& a, const rough_line& b) { return a.x1 < b.x1; }
bool topCompare2(const rough_line& a, const rough_line& b) { return a.y1 < b.y1; }

bool isOnLineH(const intersec_point& a, const intersec_point& b, float limit) {
  return absCos(towards(a, b), {a.hdx, a.hdy}) > limit;
}

bool isOnLineV(const intersec_point& a, const intersec_point& b, float limit) {
  return absCos(towards(a, b), {a.vdx, a.vdy}) > limit;
}

int lookRight(const intersec_point& p, const std::vector<intersec_point>& candidates, const std::vector<int>& excluded,
              float limit) {
  return look(
      p, candidates, excluded,
      [&](const intersec_point& q) { return q.x > p.x && pixelDistance(p, q) >= static_cast<float>(gMinLen); },
      [&](const intersec_point& q) { return q.hIndex == p.hIndex; },
      [&](const intersec_point& q) { return isOnLineH(p, q, limit); });
}

int lookDown(const intersec_point& p, const std::vector<intersec_point>& candidates, const std::vector<int>& excluded,
             float limit) {
  return look(
      p, candidates, excluded, [&](const intersec_point& q) { return q.y > p.y; },
      [&](const intersec_point& q) { return q.vIndex == p.vIndex; },
      [&](const intersec_point& q) { return isOnLineV(p, q, limit); });
}

float diffWith90(Vector2F a, Vector2F b) {
  return std::fabs(static_cast<float>(angle2Line(a, b) * 180.0 / CV_PI) - 90.0f);
}

// Sides run P to R, R to S, T to S and P to T, so opposite sides point the same way in a proper
// rectangle. The limits are cosines: 0.9659 is cos 15° and 0.2588 is cos 75°. The negated
// comparisons also reject NaN. The outputs are meaningful only when the result is true, as
// deviation may be partly summed on failure.
bool checkRect(const intersec_point c[4], int, float& angleSum, float& deviation) {
  const Vector2F pr = towards(c[0], c[1]), rs = towards(c[1], c[2]);
  const Vector2F ts = towards(c[3], c[2]), pt = towards(c[0], c[3]);
  if (!(absCos(pr, ts) >= 0.9659f) || !(absCos(pt, rs) >= 0.9659f)) return false;
  // For each corner, the directions of its two sides pointing away from it, so that the angle
  // measured is the inner one.
  const Vector2F out[4][2] = {{pr, pt},
                              {{-pr.x, -pr.y}, rs},
                              {{-rs.x, -rs.y}, {-ts.x, -ts.y}},
                              {ts, {-pt.x, -pt.y}}};
  deviation = 0.0f;
  for (const auto& corner : out) {
    // The signed cosine stops only corners that are too sharp. A corner of 110 degrees has cosine
    // -0.34 and passes here, but adds 20 to the deviation, whose sum is limited below.
    if (!(corner[0].x * corner[1].x + corner[0].y * corner[1].y <= 0.2588f)) return false;
    deviation += diffWith90(corner[0], corner[1]);
  }
  if (!(deviation <= 40.0f)) return false;
  const float toDeg = static_cast<float>(180.0 / CV_PI);
  angleSum = angle2Line(pr, ts) * toDeg + angle2Line(pt, rs) * toDeg;
  return true;
}

bool areWeHere(int a, int b, const std::vector<int>& list) {
  return std::find(list.begin(), list.end(), a) != list.end() && std::find(list.begin(), list.end(), b) != list.end();
}

void getPanels2(const std::vector<cv::Vec4f>& vertical, const std::vector<cv::Vec4f>& horizontal, int width,
                int height, std::vector<RectF>& rects) {
  rects.clear();
  if (width < 1 || height < 1) return;
  try {
    std::vector<rough_line> v, h;
    for (const cv::Vec4f& s : vertical) v.push_back(convert2Rough(s));
    for (const cv::Vec4f& s : horizontal) h.push_back(convert2Rough(s));
    // Lengthening lets segments that stop a few pixels short of each other still cross.
    for (rough_line& l : v) extendLine(l, 6.0f);
    for (rough_line& l : h) extendLine(l, 6.0f);
    // vIndex and hIndex refer to this sorted order, not to the caller's; equal keys keep their
    // input order, so results are repeatable.
    std::stable_sort(v.begin(), v.end(), leftCompare2);
    std::stable_sort(h.begin(), h.end(), topCompare2);

    std::vector<intersec_point> points;
    // Maps each pixel to its crossing's index in points, -1 for none.
    std::vector<int> map(static_cast<size_t>(width) * height, -1);
    for (size_t i = 0; i < v.size(); ++i) {
      for (size_t j = 0; j < h.size(); ++j) {
        if (!boxesOverlap(v[i], h[j])) continue;
        float x, y;
        if (TwoLineIntersection(v[i], h[j], x, y) != 3) continue;
        const float rx = std::round(x), ry = std::round(y);
        // The range is checked after rounding: with width 100, x = 99.4 is kept as 99, while 99.5
        // rounds to 100 and is dropped.
        if (!(rx >= 0.0f && rx < width && ry >= 0.0f && ry < height)) continue;
        intersec_point p;
        p.x = static_cast<int>(rx);
        p.y = static_cast<int>(ry);
        p.vdx = v[i].dx;
        p.vdy = v[i].dy;
        p.hdx = h[j].dx;
        p.hdy = h[j].dy;
        p.vIndex = static_cast<int>(i);
        p.hIndex = static_cast<int>(j);
        int& at = map[static_cast<size_t>(p.y) * width + p.x];
        if (at < 0) {
          at = static_cast<int>(points.size());
          points.push_back(p);
        } else {
          // A pixel holds one crossing: a later pair of lines replaces the earlier one but keeps
          // its place in points.
          points[at] = p;
        }
      }
    }

    const float limit = static_cast<float>(std::cos(gMaxAngle * CV_PI / 180.0));
    // Crossings by x, to gather each crossing's candidates without a scan of all.
    std::vector<int> byX(points.size());
    for (size_t i = 0; i < byX.size(); ++i) byX[i] = static_cast<int>(i);
    std::stable_sort(byX.begin(), byX.end(), [&](int l, int r) { return points[l].x < points[r].x; });
    std::vector<intersec_point> candidates;
    std::vector<int> near;
    // Walking the map row by row fixes the output order: by P from top to bottom, then left to
    // right. The points list no longer changes here, so references into it stay valid.
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const int at = map[static_cast<size_t>(y) * width + x];
        if (at < 0) continue;
        const intersec_point& P = points[at];
        auto from = std::lower_bound(byX.begin(), byX.end(), P.x - gMaxLen,
                                     [&](int i, int v) { return points[i].x < v; });
        near.clear();
        for (auto it = from; it != byX.end() && points[*it].x <= P.x + gMaxLen; ++it) {
          const intersec_point& q = points[*it];
          // Leaves out P itself and keeps a square window of gMaxLen to each side, so R, S and T
          // all lie within that reach of P.
          if ((q.x != P.x || q.y != P.y) && std::abs(q.y - P.y) <= gMaxLen) near.push_back(*it);
        }
        // Back to the order of points, because the looks choose by list position and an order by x
        // would change which rectangle is found first.
        std::sort(near.begin(), near.end());
        candidates.clear();
        for (int i : near) candidates.push_back(points[i]);
        std::vector<sRect2> found;
        // Each look excludes the neighbours tried before from the same start,
        // so the looks from one start give a fixed sequence: it is made once.
        const std::vector<int> downFromP = lookSequence(P, candidates, limit, false);
        for (int r : lookSequence(P, candidates, limit, true)) {
          const intersec_point& R = candidates[r];
          for (int s : lookSequence(R, candidates, limit, false)) {
            const intersec_point& S = candidates[s];
            const float pr = pixelDistance(P, R), rs = pixelDistance(R, S);
            // Wide cells are compared with gCellRatio and tall ones with its reciprocal: sides 50
            // and 30 give 1.67 against the former, 30 and 50 give 0.6 against the latter. The
            // division is sound because S lies strictly below R.
            const float want = pr > rs ? gCellRatio : 1.0f / gCellRatio;
            if (!(std::fabs(pr / rs - want) <= 0.2f)) continue;
            for (int t : downFromP) {
              // T may be the same candidate as R or S; checkRect rejects both cases, through a
              // right angle that is missing or a side of zero length.
              const intersec_point corners[4] = {P, R, S, candidates[t]};
              sRect2 rect;
              if (!checkRect(corners, 0, rect.angleSum, rect.deviation)) continue;
              for (int k = 0; k < 4; ++k) {
                rect.corners[2 * k] = static_cast<float>(corners[k].x);
                rect.corners[2 * k + 1] = static_cast<float>(corners[k].y);
              }
              found.push_back(rect);
              // The first T that fits ends the search, so each pair of R and S yields at most one
              // rectangle.
              break;
            }
          }
        }
        for (const sRect2& s : found) {
          RectF r;
          for (int k = 0; k < 4; ++k) r.corners[k] = {s.corners[2 * k], s.corners[2 * k + 1]};
          rects.push_back(r);
        }
      }
    }
  } catch (const std::exception&) {
    // Cells gathered before the exception are dropped, so the caller gets a full result or an
    // empty one.
    rects.clear();
  }
}

}  // namespace PanelDetector
