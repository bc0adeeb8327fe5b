/*
 * Turns detected line segments and their crossings into candidate rectangles. Segments are held as
 * x1, y1, x2, y2; they can be put in a common direction, merged when they duplicate each other,
 * and filtered by length or by use in a rectangle. Rectangles come either from four mutually
 * crossing segments (findRects3) or from a model laid on the crossings (findRectsFromModel), and
 * mergeRects joins near copies. Lengths are mostly compared as squares, so limits passed in have
 * to be squared as well. The functions share no changing state: they edit the vectors they are
 * given or append to an output. The drawing functions report failure as false.
 */
#include "FurtherSegments.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <exception>
#include <string>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "Tuning.h"
#include "geometry_util.h"

namespace PanelDetector {

namespace {

// Truncation toward zero of any float, out-of-range values held at the int range.
int truncated(float v) {
  // Only NaN differs from itself. Casting NaN or a value beyond the int range is undefined
  // behaviour, so both are caught before the cast.
  if (!(v == v)) return 0;
  return static_cast<int>(std::max(-2.0e9f, std::min(2.0e9f, v)));
}

cv::Point2f first(const cv::Vec4f& s) { return {s[0], s[1]}; }
cv::Point2f second(const cv::Vec4f& s) { return {s[2], s[3]}; }

float lengthPowOf(const cv::Vec4f& s) { return getDistancePointsPow(first(s), second(s)); }

bool equal(const cv::Vec4f& a, const cv::Vec4f& b) {
  // Exact, without tolerance: a segment with its ends swapped, or averaged with another, counts as
  // a different one.
  return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
}

// Distance of p from the line through a and b (from a when they coincide).
float distanceToLine(cv::Point2f p, cv::Point2f a, cv::Point2f b) {
  const cv::Point2f d = b - a;
  const float len = std::sqrt(d.dot(d));
  if (!(len > 0.0f)) return std::sqrt(getDistancePointsPow(p, a));
  // The cross product is the area of the parallelogram, and dividing by its base gives the height
  // over the endless line. p (2,3) against (0,0)-(4,0) gives 12 / 4 = 3.
  return std::fabs(d.x * (p.y - a.y) - d.y * (p.x - a.x)) / len;
}

const cv::Scalar kRed(0, 0, 255), kGreen(0, 255, 0), kBlue(255, 0, 0), kYellow(0, 255, 255);

void label(cv::Mat& canvas, size_t index, cv::Point2f at) {
  cv::putText(canvas, std::to_string(index), cv::Point(truncated(at.x) + 3, truncated(at.y)),
              cv::FONT_HERSHEY_COMPLEX_SMALL, 0.5, kYellow);
}

// Draws and writes a debug picture; false on any failure.
template <typename Draw>
bool drawDebug(const cv::Mat& picture, const std::string& path, Draw draw) {
  try {
    cv::Mat canvas = debugCanvas(picture);
    if (canvas.empty()) return false;
    draw(canvas);
    return writeDebugPicture(path, canvas);
  } catch (const std::exception&) {
    return false;
  }
}

void drawQuad(cv::Mat& canvas, const cv::Point2f c[4], size_t index) {
  label(canvas, index, (c[0] + c[3]) * 0.5f);
  for (int k = 0; k < 4; ++k) {
    cv::circle(canvas, c[k], 3, kRed);
    // The modulo closes the outline from corner 3 to corner 0, so the corners must be listed in
    // order around the shape.
    cv::line(canvas, c[k], c[(k + 1) % 4], kGreen, 1, cv::LINE_AA);
  }
}

}  // namespace

// Longest first. The comparison must stay strict: with >= equal lengths would break the ordering
// that std::stable_sort requires.
bool DLineSort(const DLine& a, const DLine& b) { return a.lengthPow > b.lengthPow; }

bool isIntersecting(const cv::Vec4f& a, const cv::Vec4f& b, float& x, float& y) {
  return twoLineIntersection(a[0], a[1], a[2], a[3], b[0], b[1], b[2], b[3], x, y) == 3;
}

cv::Vec2f getLineFunction(const cv::Vec4f& s) {
  // Needs ends with different x, since their difference is the divisor. (1,3)-(3,7) gives slope 2
  // and intercept 1.
  const float slope = (s[1] - s[3]) / (s[0] - s[2]);
  return {slope, s[1] - slope * s[0]};
}

bool checkTwoNumbers(float a, float b, float factor) {
  // Signs must agree, and zero agrees only with zero. The ratio bounds below are strict, so factor
  // must exceed 1 and two zeros do not match. With factor 1.2, 100 matches 110 (91.7 < 100 < 132)
  // but not 130, whose lower bound is 108.3.
  if ((a > 0.0f) != (b > 0.0f) || (a < 0.0f) != (b < 0.0f)) return false;
  const float fa = std::fabs(a), fb = std::fabs(b);
  return fb / factor < fa && fa < fb * factor;
}

bool isOnLine(const InterPoint2f& crossing, const cv::Vec4f& s) {
  return equal(crossing.horizontal, s) || equal(crossing.vertical, s);
}

bool isEdge(cv::Point2f p1, cv::Point2f p2, float a, float upper, float lower) {
  // The distance is squared, so a must be a squared length: a 100 with lower 0.8 and upper 1.2
  // admits lengths from about 8.9 to 11.
  const float d = getDistancePointsPow(p1, p2);
  return a * lower < d && d < a * upper;
}

float getAngle(const cv::Vec4f& a, const cv::Vec4f& b) {
  // The signed turn from a to b is taken from whole-pixel differences, so a segment shorter than
  // one pixel on both axes becomes a zero vector. From (1,0) to (0,1) the result is +pi/2,
  // clockwise on screen as y runs down, the same sense in which rotateRectModelTops turns.
  const int ax = truncated(a[2] - a[0]), ay = truncated(a[3] - a[1]);
  const int bx = truncated(b[2] - b[0]), by = truncated(b[3] - b[1]);
  return static_cast<float>(std::atan2(static_cast<double>(ax) * by - static_cast<double>(ay) * bx,
                                       static_cast<double>(ax) * bx + static_cast<double>(ay) * by));
}

void getPositiveDirect(const cv::Vec4f& s, cv::Vec4f& out, bool alongX) {
  // out is written only when the ends are swapped; otherwise it keeps what the caller put there,
  // so it needs a starting value.
  if (alongX ? s[2] < s[0] : s[3] < s[1]) out = cv::Vec4f(s[2], s[3], s[0], s[1]);
}

cv::Vec4f mergeLines(cv::Point2f p1, cv::Point2f p2, cv::Point2f p3, cv::Point2f p4, bool alongX) {
  // Starts are compared with starts and ends with ends, so both segments must already point the
  // positive way along the chosen axis. Along x, (0,0)-(10,0) and (8,1)-(20,1) give (0,0)-(20,1).
  const cv::Point2f start = alongX ? (p1.x < p3.x ? p1 : p3) : (p1.y < p3.y ? p1 : p3);
  const cv::Point2f end = alongX ? (p2.x > p4.x ? p2 : p4) : (p2.y > p4.y ? p2 : p4);
  return {start.x, start.y, end.x, end.y};
}

bool isStacking(const cv::Vec4f& a, const cv::Vec4f& b) {
  const bool aLonger = lengthPowOf(a) >= lengthPowOf(b);
  const cv::Vec4f& longer = aLonger ? a : b;
  const cv::Vec4f& shorter = aLonger ? b : a;
  const cv::Point2f o = first(longer), d = second(longer) - first(longer);
  const float len2 = d.dot(d);
  if (!(len2 > 0.0f)) return false;
  for (cv::Point2f p : {first(shorter), second(shorter)}) {
    // q is the foot of p on the longer segment's line. The two squared distances add up to at most
    // len2 only when q lies between the ends: for length 10, q at 3 gives 9 + 49 = 58, q at 12
    // gives 144 + 4 = 148. One such end is enough, and the sideways distance plays no part.
    const cv::Point2f q = o + d * ((p - o).dot(d) / len2);
    if (getDistancePointsPow(q, first(longer)) + getDistancePointsPow(q, second(longer)) <= len2) return true;
  }
  return false;
}

bool isSameDirection(bool alongX, const cv::Vec4f& s, float factor) {
  return checkPositiveNumber(getDot(s, alongX ? cv::Vec4f(0, 0, 1, 0) : cv::Vec4f(0, 0, 0, 1)), 1.0f, factor);
}

// Averaging also moves the two stored segments, so they may no longer equal any in the original
// lists. Running removeNoiseLine on merged groups can therefore drop lines that are in use.
void mergeTwoPoints(InterPoint2f& a, const InterPoint2f& b) {
  a.point = (a.point + b.point) * 0.5f;
  a.horizontal = (a.horizontal + b.horizontal) * 0.5f;
  a.vertical = (a.vertical + b.vertical) * 0.5f;
}

void getAABB(float x1, float y1, float x2, float y2, float& minX, float& minY, float& maxX, float& maxY) {
  minX = std::min(x1, x2);
  maxX = std::max(x1, x2);
  minY = std::min(y1, y2);
  maxY = std::max(y1, y2);
}

bool isOverlapAABB(const cv::Vec4f& a, const cv::Vec4f& b, float margin) {
  float ax0, ay0, ax1, ay1, bx0, by0, bx1, by1;
  getAABB(a[0], a[1], a[2], a[3], ax0, ay0, ax1, ay1);
  getAABB(b[0], b[1], b[2], b[3], bx0, by0, bx1, by1);
  // Touching counts as overlap: with margin 5, x ranges 0-10 and 15-20 still overlap, 0-10 and
  // 16-20 do not. A level or upright segment has a box without thickness, so the margin gives it
  // some reach.
  return !(bx1 < ax0 - margin || bx0 > ax1 + margin || by1 < ay0 - margin || by0 > ay1 + margin);
}

bool isPerpendicular(const cv::Vec4f& a, const cv::Vec4f& b, float tolerance) {
  // tolerance is a cosine, not an angle: 0.1 admits about 5.7 degrees either side of a right
  // angle. The absolute value makes the order of the ends irrelevant.
  return std::fabs(getDot(a, b)) < tolerance;
}

bool isParaell(const cv::Vec4f& a, const cv::Vec4f& b, float factor) {
  return checkPositiveNumber(getDot(a, b), 1.0f, factor);
}

// Compares one coordinate only, not the true distance, and picks a point of a. Ties keep the
// earlier pair, and out stays untouched when either list is empty.
void myGetNearestPoint(const std::vector<cv::Point2f>& a, const std::vector<cv::Point2f>& b, cv::Point2f& out,
                       bool alongX) {
  float best = FLT_MAX;
  for (const cv::Point2f& p : a) {
    for (const cv::Point2f& q : b) {
      const float d = std::fabs(alongX ? p.x - q.x : p.y - q.y);
      if (d < best) {
        best = d;
        out = p;
      }
    }
  }
}

float distance2ParaellLine(const cv::Vec4f& a, const cv::Vec4f& b) {
  // Only the first end of a is measured, against the endless line through b, so the result
  // describes the gap only for nearly parallel segments.
  return distanceToLine(first(a), first(b), second(b));
}

// The slack of one pixel lets a segment that runs back by less than that still count as
// increasing.
bool isIncreaseLine(const cv::Vec4f& s, bool alongY) { return (alongY ? s[3] - s[1] : s[2] - s[0]) > -1.0f; }

// n is measured along the chosen axis, not along the segment: (0,0)-(10,5) with n 4 along x
// becomes (-4,-2)-(14,7). The sign makes both ends move outward whichever way the segment points;
// one without extent on that axis has no usable slope and stays as it is.
void extendLines(std::vector<cv::Vec4f>& segments, float n, bool alongX) {
  for (cv::Vec4f& s : segments) {
    const float dx = s[2] - s[0], dy = s[3] - s[1];
    if (alongX) {
      if (dx == 0.0f) continue;
      const float k = dy / dx, sign = dx > 0 ? 1.0f : -1.0f;
      s[0] -= sign * n;
      s[1] -= sign * n * k;
      s[2] += sign * n;
      s[3] += sign * n * k;
    } else {
      if (dy == 0.0f) continue;
      const float k = dx / dy, sign = dy > 0 ? 1.0f : -1.0f;
      s[1] -= sign * n;
      s[0] -= sign * n * k;
      s[3] += sign * n;
      s[2] += sign * n * k;
    }
  }
}

void convertTwoNumber(float& a, float& b) { std::swap(a, b); }

void rotateLines(const std::vector<cv::Vec4f>& segments, std::vector<cv::Vec4f>& out, float) {
  // Swaps x and y, which mirrors the segment across the diagonal: (1,2)-(3,4) becomes (2,1)-(4,3).
  // out must be a different vector from segments, since appending can invalidate the loop's
  // iterators.
  for (const cv::Vec4f& s : segments) out.emplace_back(s[1], s[0], s[3], s[2]);
}

void getLinesIntersectionPoints(const std::vector<cv::Vec4f>& horizontal, const std::vector<cv::Vec4f>& vertical,
                                std::vector<cv::Point2f>& points, float tolerance, float margin, bool withinBoth) {
  std::vector<InterPoint2f> crossings;
  appendCrossings(horizontal, vertical, crossings, tolerance, margin, withinBoth);
  for (const InterPoint2f& c : crossings) points.push_back(c.point);
}

// The end of p1-p2 closest to the other pair along the axis is measured against the endless line
// p3-p4. Two pieces of one line thus give 0 however far apart they lie; mergeDuplicateLines limits
// that gap with its box test.
float distanceLine2Line(cv::Point2f p1, cv::Point2f p2, cv::Point2f p3, cv::Point2f p4, bool alongX) {
  cv::Point2f nearest = p1;
  myGetNearestPoint({p1, p2}, {p3, p4}, nearest, alongX);
  return distanceToLine(nearest, p3, p4);
}

bool haveLinesFunct(const cv::Vec2f& line, const std::vector<cv::Vec2f>& lines, int& index, float slopeFactor,
                    float interceptFactor) {
  // The first entry matching in both slope and intercept wins; index stays -1 when the result is
  // false.
  index = -1;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (checkTwoNumbers(lines[i][0], line[0], slopeFactor) && checkTwoNumbers(lines[i][1], line[1], interceptFactor)) {
      index = static_cast<int>(i);
      return true;
    }
  }
  return false;
}

void detectLines(const cv::Mat& picture, std::vector<cv::Vec4f>& segments) {
  // HoughLinesP takes one 8-bit channel and treats each nonzero pixel as a line point, so the
  // input should be an edge picture rather than a grey one.
  if (picture.empty() || picture.type() != CV_8UC1) return;
  try {
    std::vector<cv::Vec4i> found;
    cv::HoughLinesP(picture, found, rho / 10.0, CV_PI / 180.0, thresh, minLineLength, maxLineGap);
    for (const cv::Vec4i& l : found) segments.emplace_back(l[0], l[1], l[2], l[3]);
  } catch (const std::exception&) {
    // cv::Exception derives from std::exception: nothing is appended.
  }
}

void getAverageLine(std::vector<cv::Vec4f>& segments) {
  for (size_t i = 0; i < segments.size(); ++i) {
    for (size_t j = i + 1; j < segments.size();) {
      // Recomputed for each pair because segment i moves with every merge. Only the intercepts are
      // compared, which presumes segments of about the same slope.
      const float bi = getLineFunction(segments[i])[1], bj = getLineFunction(segments[j])[1];
      if (checkTwoNumbers(bi, bj, 1.2f)) {
        // Repeated halving gives later segments more weight, and j then stays, as the erase brings
        // the next segment to its place.
        segments[i] = (segments[i] + segments[j]) * 0.5f;
        segments.erase(segments.begin() + static_cast<std::ptrdiff_t>(j));
      } else {
        ++j;
      }
    }
  }
}

void arrangeLineEdges(std::vector<cv::Vec4f>& segments) {
  for (cv::Vec4f& s : segments) {
    const int x1 = truncated(s[0]), y1 = truncated(s[1]);
    const int x2 = truncated(s[2]), y2 = truncated(s[3]);
    // The order is decided on truncated coordinates, by x and then by y. A swapped segment is
    // stored truncated, while the others keep their fractions: (7.8,2.5)-(3.2,4.9) becomes
    // (3,4)-(7,2).
    if (x2 < x1 || (x2 == x1 && y2 < y1)) s = cv::Vec4f(static_cast<float>(x2), static_cast<float>(y2),
                                                        static_cast<float>(x1), static_cast<float>(y1));
  }
}

void mergeDuplicateLines(std::vector<cv::Vec4f>& segments, bool alongX, float factor) {
  // The search restarts after each merge, since the longer segment may now reach ones already
  // passed over. It ends because each merge removes one segment. Both inputs of a merge must point
  // the same way, as mergeLines requires.
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t i = 0; i < segments.size() && !merged; ++i) {
      for (size_t j = 0; j < segments.size() && !merged; ++j) {
        if (j == i) continue;
        const cv::Vec4f& a = segments[i];
        const cv::Vec4f& b = segments[j];
        if (!isOverlapAABB(a, b, 5.0f) || !isParaell(a, b, factor)) continue;
        float x, y;
        if (!isIntersecting(a, b, x, y) &&
            !(distanceLine2Line(first(a), second(a), first(b), second(b), alongX) < 2.0f))
          continue;
        // The points are copied before segments[i] is overwritten. a and b must not be read after
        // the erase, which shifts the elements behind j.
        segments[i] = mergeLines(first(a), second(a), first(b), second(b), alongX);
        segments.erase(segments.begin() + static_cast<std::ptrdiff_t>(j));
        merged = true;
      }
    }
  }
}

void removeNoiseLine(std::vector<cv::Vec4f>& segments, const std::vector<std::vector<InterPoint2f>>& groups) {
  segments.erase(std::remove_if(segments.begin(), segments.end(),
                                [&](const cv::Vec4f& s) {
                                  // One match among the first four crossings of a group keeps the
                                  // segment; with no groups at all every segment is removed.
                                  for (const std::vector<InterPoint2f>& g : groups)
                                    for (size_t k = 0; k < g.size() && k < 4; ++k)
                                      if (isOnLine(g[k], s)) return false;
                                  return true;
                                }),
                 segments.end());
}

void removedNoiseLines(std::vector<cv::Vec4f>& out, std::vector<DLine> lines, float factor) {
  out.clear();
  if (lines.size() <= 4) return;
  std::stable_sort(lines.begin(), lines.end(), DLineSort);
  // The longest fifth, rounded down, serves as references: 12 lines give 2. The early return
  // leaves at least 5 lines here, so there is at least one.
  const size_t longest = lines.size() / 5;
  auto asSegment = [](const DLine& l) { return cv::Vec4f(l.x1, l.y1, l.x2, l.y2); };
  for (size_t i = 0; i < longest; ++i) out.push_back(asSegment(lines[i]));
  for (size_t i = longest; i < lines.size(); ++i) {
    const cv::Vec4f s = asSegment(lines[i]);
    for (size_t k = 0; k < longest; ++k) {
      const cv::Vec4f ref = asSegment(lines[k]);
      // A shorter line stays if it is nearly parallel to a reference and under 100 pixels from it.
      // The break keeps it from being added twice.
      if (isParaell(s, ref, factor) && distance2ParaellLine(s, ref) < 100.0f) {
        out.push_back(s);
        break;
      }
    }
  }
}

std::vector<InterPoint2f> removeNoisePoints(const std::vector<InterPoint2f>& crossings, float, float limit) {
  std::vector<InterPoint2f> kept;
  for (size_t i = 0; i < crossings.size(); ++i) {
    bool near = false;
    for (size_t j = i + 1; j < crossings.size() && !near; ++j) {
      const float d = getDistancePointsPow(crossings[i].point, crossings[j].point);
      // d is squared, and crossings at most one pixel apart do not count as near. Only later
      // crossings are looked at, so the last of a cluster survives: at x 0, 3 and 6 on one row
      // with limit 16, only 6 is kept.
      near = d > 1.0f && d < limit;
    }
    if (!near) kept.push_back(crossings[i]);
  }
  return kept;
}

// The resulting width is a squared length: crossings 40 pixels apart give 1600. Each crossing
// votes with its nearest neighbour beyond limit, which shuts out near duplicates, and votes within
// about 1 percent share a group.
void findWidthOfRects(const std::vector<InterPoint2f>& crossings, float& width, float limit) {
  std::vector<float> values;
  std::vector<int> counts;
  for (size_t i = 0; i < crossings.size(); ++i) {
    float best = FLT_MAX;
    for (size_t j = 0; j < crossings.size(); ++j) {
      if (j == i) continue;
      const float d = getDistancePointsPow(crossings[i].point, crossings[j].point);
      if (d > limit && d < best) best = d;
    }
    if (best == FLT_MAX) continue;
    size_t k = 0;
    while (k < values.size() && !checkTwoNumbers(best, values[k], 1.01f)) ++k;
    if (k == values.size()) {
      values.push_back(best);
      counts.push_back(1);
    } else {
      values[k] = (values[k] + best) * 0.5f;
      ++counts[k];
    }
  }
  width = 0.0f;
  int most = 0;
  for (size_t k = 0; k < values.size(); ++k) {
    // Strict, so the group opened first wins a tie; without any votes width stays 0.
    if (counts[k] > most) {
      most = counts[k];
      width = values[k];
    }
  }
}

void mergeRects(std::vector<std::vector<InterPoint2f>>& groups, float limit) {
  auto close = [&](const std::vector<InterPoint2f>& a, const std::vector<InterPoint2f>& b) {
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k)
      if (!(getDistancePointsPow(a[k].point, b[k].point) <= limit)) return false;
    return true;
  };
  for (size_t i = 0; i < groups.size(); ++i) {
    for (size_t j = i + 1; j < groups.size();) {
      if (close(groups[i], groups[j])) {
        for (size_t k = 0; k < groups[i].size(); ++k) mergeTwoPoints(groups[i][k], groups[j][k]);
        groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(j));
        // Back to the first candidate, because the averaged group has moved and may now be close
        // to one it was compared with before.
        j = i + 1;
      } else {
        ++j;
      }
    }
  }
}

// Walks round the four sides: p1 to p2 on horizontal i, p2 to p3 on vertical k, p3 to p4 on
// horizontal l, and back to p1 on vertical j.
void findRects3(const std::vector<cv::Vec4f>& horizontal, const std::vector<cv::Vec4f>& vertical,
                std::vector<RectV>& rects, float factor) {
  for (size_t i = 0; i < horizontal.size(); ++i) {
    for (size_t j = 0; j < vertical.size(); ++j) {
      float x, y;
      if (!isIntersecting(horizontal[i], vertical[j], x, y)) continue;
      const cv::Point2f p1(x, y);
      for (size_t k = 0; k < vertical.size(); ++k) {
        if (k == j || !isIntersecting(horizontal[i], vertical[k], x, y)) continue;
        const cv::Point2f p2(x, y);
        // Together with the y test on p4 this makes p1 the upper left corner, so mirrored walks
        // over the same four lines are skipped, as are shapes of 5 pixels or less.
        if (!(p1.x < p2.x - 5.0f)) continue;
        for (size_t l = 0; l < horizontal.size(); ++l) {
          if (l == i || !isIntersecting(vertical[k], horizontal[l], x, y)) continue;
          const cv::Point2f p3(x, y);
          if (!isIntersecting(horizontal[l], vertical[j], x, y)) continue;
          const cv::Point2f p4(x, y);
          if (!(p1.y < p4.y - 5.0f)) continue;
          if (!checkPositiveNumber(getDistancePointsPow(p1, p2), getDistancePointsPow(p3, p4), factor) ||
              !checkPositiveNumber(getDistancePointsPow(p1, p4), getDistancePointsPow(p2, p3), factor))
            continue;
          rects.push_back({{p1, p2, p3, p4}});
        }
      }
    }
  }
}

void moveRectModelTops(const std::vector<cv::Point2f>& model, cv::Point2f point, std::vector<InterPoint2f>& out) {
  if (model.size() < 4) return;
  // The whole model moves so that its corner 0 lands on point. Corners (0,0), (10,0), (10,6),
  // (0,6) moved to (5,5) become (5,5), (15,5), (15,11), (5,11). They are appended, so out should
  // be empty if its indices are to match the model's.
  const cv::Point2f shift = point - model[0];
  for (int k = 0; k < 4; ++k) out.push_back({model[k] + shift, cv::Vec4f(), cv::Vec4f()});
}

void rotateRectModelTops(const std::vector<InterPoint2f>& model, float cosA, float sinA,
                         std::vector<InterPoint2f>& out) {
  if (model.size() < 4) return;
  if (out.size() < 4) out.resize(4);
  const cv::Point2f o = model[0].point;
  // Corner 0 is the pivot and is not written, so out must already hold it; findRectsFromModel
  // passes a copy of the placed model for this. An offset (10,0) with cosine 0 and sine 1 becomes
  // (0,10).
  for (int k = 1; k < 4; ++k) {
    const cv::Point2f d = model[k].point - o;
    out[k] = {o + cv::Point2f(d.x * cosA - d.y * sinA, d.x * sinA + d.y * cosA), cv::Vec4f(), cv::Vec4f()};
  }
}

void findRectsFromModel(const std::vector<cv::Point2f>& model, const std::vector<InterPoint2f>& crossings,
                        std::vector<std::vector<InterPoint2f>>& groups, float cornerLimit, float sideFactor) {
  if (model.size() < 4) return;
  const float topPow = getDistancePointsPow(model[0], model[1]);
  for (const InterPoint2f& p : crossings) {
    std::vector<InterPoint2f> placed;
    moveRectModelTops(model, p.point, placed);
    const cv::Vec4f top(placed[0].point.x, placed[0].point.y, placed[1].point.x, placed[1].point.y);
    // Once set, this ends all three inner loops, so each starting crossing yields at most one
    // rectangle, the first that fits.
    bool found = false;
    for (size_t q = 0; q < crossings.size() && !found; ++q) {
      const InterPoint2f& Q = crossings[q];
      if (!(Q.point.x > p.point.x + 5.0f) || !isOnLine(Q, p) ||
          !checkPositiveNumber(getDistancePointsPow(p.point, Q.point), topPow, sideFactor))
        continue;
      // The crossing Q to the right of p fixes the real direction of the top side; the model is
      // turned by this angle so that its corners 2 and 3 predict where R and S should lie.
      const float a = getAngle(top, cv::Vec4f(p.point.x, p.point.y, Q.point.x, Q.point.y));
      std::vector<InterPoint2f> turned = placed;
      rotateRectModelTops(placed, std::cos(a), std::sin(a), turned);
      for (size_t r = 0; r < crossings.size() && !found; ++r) {
        const InterPoint2f& R = crossings[r];
        // cornerLimit is held against a squared distance, so a reach of 4 pixels is passed as 16.
        if (!isOnLine(R, Q) || !(getDistancePointsPow(R.point, turned[2].point) <= cornerLimit)) continue;
        for (size_t s = 0; s < crossings.size() && !found; ++s) {
          const InterPoint2f& S = crossings[s];
          if (!(S.point.y > p.point.y + 5.0f) || !isOnLine(S, p) ||
              !(getDistancePointsPow(S.point, turned[3].point) <= cornerLimit))
            continue;
          groups.push_back({p, Q, R, S});
          found = true;
        }
      }
    }
  }
}

void convertRects(const std::vector<std::vector<cv::Point2f>>& groups, std::vector<RectF>& rects) {
  for (const std::vector<cv::Point2f>& g : groups) {
    // Skipped groups leave no entry, so positions in rects can differ from those in groups.
    if (g.size() < 4) continue;
    RectF r;
    for (int k = 0; k < 4; ++k) r.corners[k] = {g[k].x, g[k].y};
    rects.push_back(r);
  }
}

void findTopOf3Rects(const std::vector<InterPoint2f>& crossings, const std::vector<std::vector<InterPoint2f>>& groups,
                     int count, std::vector<TopOf3Rect>& out) {
  // The negative count is raised to 0 before the cast, which would otherwise turn it into a huge
  // unsigned number.
  const size_t n = std::min(crossings.size(), static_cast<size_t>(std::max(count, 0)));
  for (size_t i = 0; i < n; ++i) {
    TopOf3Rect t{crossings[i], {}};
    for (const std::vector<InterPoint2f>& g : groups) {
      // Stops at three, so a crossing shared by more groups still qualifies with the first three
      // of them.
      if (t.groups.size() == 3) break;
      for (const InterPoint2f& c : g) {
        // Exact equality: a corner that mergeRects has averaged may no longer match its crossing.
        // The break below counts a group once even if it repeats the point.
        if (c.point == crossings[i].point) {
          t.groups.push_back(g);
          break;
        }
      }
    }
    if (t.groups.size() == 3) out.push_back(t);
  }
}

void findMissedRectGroup(const cv::Mat&, float, const std::vector<InterPoint2f>& crossings,
                         std::vector<std::vector<InterPoint2f>>& groups) {
  std::vector<TopOf3Rect> tops;
  findTopOf3Rects(crossings, groups, static_cast<int>(crossings.size()), tops);
}

void findTwoNearbyTop() {}

void findTwoTopMissed() {}

cv::Mat debugCanvas(const cv::Mat& picture) {
  if (picture.empty() || picture.depth() != CV_8U) return {};
  cv::Mat canvas;
  switch (picture.channels()) {
    case 1: cv::cvtColor(picture, canvas, cv::COLOR_GRAY2BGR); break;
    // A plain assignment would share the pixels, and drawing on the canvas would then alter the
    // caller's picture.
    case 3: canvas = picture.clone(); break;
    case 4: cv::cvtColor(picture, canvas, cv::COLOR_BGRA2BGR); break;
    default: break;
  }
  return canvas;
}

bool writeDebugPicture(const std::string& path, const cv::Mat& picture) {
  if (path.empty() || picture.empty()) return false;
  try {
    return cv::imwrite(path, picture);
  } catch (const std::exception&) {
    // Unknown or unbuilt file types make imwrite raise instead of answering false.
    return false;
  }
}

bool drawPoints(const std::vector<InterPoint2f>& crossings, const cv::Mat& picture, const std::string& path) {
  return drawDebug(picture, path, [&](cv::Mat& canvas) {
    for (const InterPoint2f& c : crossings) cv::circle(canvas, c.point, 1, kRed);
  });
}

bool drawPoints(const std::vector<cv::Point2f>& points, const cv::Mat& picture, const std::string& path) {
  return drawDebug(picture, path, [&](cv::Mat& canvas) {
    for (const cv::Point2f& p : points) cv::circle(canvas, p, 1, kRed);
  });
}

bool drawModelRect(const std::vector<cv::Point2f>& model, const cv::Mat& picture, const std::string& path) {
  return drawDebug(picture, path, [&](cv::Mat& canvas) {
    for (size_t k = 0; k < model.size() && k < 4; ++k) {
      cv::circle(canvas, model[k], 3, kRed);
      // The outline needs all four corners, since the modulo indexes up to 3; a shorter model
      // shows its points only.
      if (model.size() >= 4) cv::line(canvas, model[k], model[(k + 1) % 4], kGreen, 1, cv::LINE_AA);
    }
  });
}

bool drawRects(const std::vector<std::vector<InterPoint2f>>& groups, const cv::Mat& picture, const std::string& path) {
  return drawDebug(picture, path, [&](cv::Mat& canvas) {
    for (size_t i = 0; i < groups.size(); ++i) {
      const std::vector<InterPoint2f>& g = groups[i];
      // i still advances over a skipped group, so the printed numbers remain indices into groups.
      if (g.size() < 4) continue;
      label(canvas, i, (g[0].point + g[2].point) * 0.5f);
      for (int k = 0; k < 4; ++k) cv::circle(canvas, g[k].point, 3, kRed);
      const int sides[4][2] = {{0, 1}, {0, 2}, {2, 3}, {1, 3}};
      for (const auto& s : sides) cv::line(canvas, g[s[0]].point, g[s[1]].point, kBlue, 1, cv::LINE_AA);
    }
  });
}

bool drawRects(const std::vector<RectF>& rects, const cv::Mat& picture, const std::string& path) {
  return drawDebug(picture, path, [&](cv::Mat& canvas) {
    for (size_t i = 0; i < rects.size(); ++i) {
      cv::Point2f c[4];
      for (int k = 0; k < 4; ++k) c[k] = {rects[i].corners[k].x, rects[i].corners[k].y};
      drawQuad(canvas, c, i);
    }
  });
}

bool drawRects(const std::vector<RectV>& rects, const cv::Mat& picture, const std::string& path) {
  return drawDebug(picture, path, [&](cv::Mat& canvas) {
    for (size_t i = 0; i < rects.size(); ++i) drawQuad(canvas, rects[i].corners, i);
  });
}

}  // namespace PanelDetector
