/*
 * Fits straight lines to integer points by least squares, with variants that refuse a fit when a
 * point lies too far off or that drop outliers, and estimates the dominant edge direction of a
 * picture. The fits over interleaved pairs gather 64-bit integer sums first and turn to float only
 * for the final quotients. Distance checks run after the fit, so a false result can leave slope
 * and intercept already overwritten. checkIncline detects edge segments, keeps long ones that
 * cross another long one at nearly a right angle, and lets their cosines to the x axis vote. No
 * state is kept between calls.
 */
#include "FurtherRegression.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>

#include <opencv2/imgproc.hpp>

#include "LineModelCells.h"
#include "LinearRegression.h"
#include "Tuning.h"
#include "geometry_util.h"

namespace PanelDetector {

namespace {

struct Sums {
  std::int64_t n = 0, x = 0, xx = 0, y = 0, xy = 0;
};

Sums sumsOf(const int* xy, int n) {
  Sums s;
  s.n = n;
  for (int i = 0; i < n; ++i) {
    // Widened before the products below, since 50000 * 50000 = 2.5e9 already exceeds a 32-bit int.
    const std::int64_t x = xy[2 * i], y = xy[2 * i + 1];
    s.x += x;
    s.xx += x * x;
    s.y += y;
    s.xy += x * y;
  }
  return s;
}

bool fit(const Sums& s, float& slope, float& intercept) {
  // The denominator is zero when all x are equal, and testing it in integers keeps rounding out of
  // the decision. Points (0,1), (1,3), (2,5) give n 3, x 3, xx 5, y 9, xy 13: den 15 - 9 = 6,
  // slope 12 / 6 = 2, intercept 6 / 6 = 1.
  if (s.n < 1 || s.n * s.xx == s.x * s.x) return false;
  const float den = static_cast<float>(s.n * s.xx - s.x * s.x);
  slope = static_cast<float>(s.n * s.xy - s.x * s.y) / den;
  intercept = static_cast<float>(s.xx * s.y - s.x * s.xy) / den;
  return true;
}

}  // namespace

bool getLine(const int* xy, int n, float& slope, float& intercept) {
  slope = 0.0f;
  intercept = 0.0f;
  if (!xy || n < 1) return false;
  return fit(sumsOf(xy, n), slope, intercept);
}

bool getLine(PointI a, PointI b, float& slope, float& intercept) {
  if (a.x == b.x) {
    // For x = 7 this gives intercept -7000: y = 0 is met at x = 7, and the line leans by 0.001
    // pixel per row.
    slope = 1000.0f;
    intercept = -1000.0f * static_cast<float>(a.x);
  } else {
    slope = static_cast<float>((b.y - a.y) / (b.x - a.x));
    intercept = static_cast<float>(a.y) - slope * static_cast<float>(a.x);
  }
  return true;
}

bool getLine(const int* xy, int n, float maxDist, float& slope, float& intercept) {
  if (!getLine(xy, n, slope, intercept)) return false;
  for (int i = 0; i < n; ++i)
    if (distancePointToLine(xy[2 * i], xy[2 * i + 1], slope, intercept) > maxDist) return false;
  return true;
}

bool getLine(const int* xy, int n, float, float& slope, float& intercept, float& error) {
  if (!getLine(xy, n, slope, intercept)) return false;
  error = 0.0f;
  for (int i = 0; i < n; ++i) error += squareDistancePointToLine(xy[2 * i], xy[2 * i + 1], slope, intercept);
  return true;
}

bool getLine(const std::vector<PointI>& points, float maxDist, float& error, float& slope, float& intercept) {
  if (points.size() < 2) return false;
  if (points.size() == 2) {
    getLine(points[0], points[1], slope, intercept);
  } else {
    getLine(points, slope, intercept);
  }
  float sum = 0.0f;
  for (const PointI& p : points) {
    const float d = distancePointToLine(p.x, p.y, slope, intercept);
    // An early return leaves error at the caller's old value; it is written only after every point
    // has passed.
    if (d > maxDist) return false;
    sum += d;
  }
  error = sum / static_cast<float>(points.size());
  return true;
}

bool getLine2(const std::vector<PointI>& points, float maxDist, float& error, float& slope, float& intercept) {
  if (points.size() < 2) return false;
  if (points.size() == 2) {
    getLine(points[0], points[1], slope, intercept);
    error = 0.0f;
    return true;
  }
  getLine(points, slope, intercept);
  // Squared distances are held against a squared limit, so maxDist 3 admits values up to 9.
  const float limit = maxDist * maxDist;
  float sum = 0.0f;
  for (const PointI& p : points) {
    const float d2 = squareDistancePointToLine(p.x, p.y, slope, intercept);
    if (d2 > limit) return false;
    sum += d2;
  }
  error = sum / static_cast<float>(points.size());
  return true;
}

bool getLineExclude(const std::vector<PointI>& points, float maxDist, float& error, float& slope,
                    float& intercept) {
  std::vector<PointI> kept = points;
  // Truncated: 9 points allow one removal, 4 points allow none, so their first fit decides.
  const int maxRemovals = static_cast<int>(0.2 * static_cast<double>(points.size()));
  for (int removed = 0;; ++removed) {
    float meanDistance;
    // The huge bound keeps this overload from refusing on distance; it only supplies the fit, and
    // meanDistance is discarded.
    if (!getLine(kept, 1e30f, meanDistance, slope, intercept)) return false;
    // Starting at -1 lets even a point at distance 0 become the worst, so worstAt refers to a
    // measured point.
    float sum = 0.0f, worst = -1.0f;
    size_t worstAt = 0;
    for (size_t i = 0; i < kept.size(); ++i) {
      const float d2 = squareDistancePointToLine(kept[i].x, kept[i].y, slope, intercept);
      sum += d2;
      if (d2 > worst) {
        worst = d2;
        worstAt = i;
      }
    }
    error = sum / static_cast<float>(kept.size());
    if (worst <= maxDist) return true;
    if (removed >= maxRemovals || kept.size() <= 2) return false;
    kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(worstAt));
  }
}

bool transposeLine(float& slope, float& intercept) {
  if (slope == 0.0f) return false;
  // Both values are copied because slope is overwritten before intercept is derived from it. x =
  // 2y + 6 becomes y = 0.5x - 3.
  const float a = slope, b = intercept;
  slope = 1.0f / a;
  intercept = -b / a;
  return true;
}

void line2dLine(const std::vector<cv::Vec4f>& segments, std::vector<DLine>& lines) {
  for (const cv::Vec4f& s : segments) {
    const float dx = s[2] - s[0], dy = s[3] - s[1];
    // lengthPow is the squared length: (0,0)-(3,4) stores 25, so removeShortLines needs a squared
    // limit too.
    lines.push_back({s[0], s[1], s[2], s[3], dx * dx + dy * dy});
  }
}

void removeShortLines(std::vector<DLine>& lines, float minLengthPow) {
  lines.erase(std::remove_if(lines.begin(), lines.end(), [&](const DLine& l) { return l.lengthPow < minLengthPow; }),
              lines.end());
}

float findDirect(const DLine& line) { return getDot(cv::Vec4f(line.x1, line.y1, line.x2, line.y2), {0, 0, 1, 0}); }

bool isIntersecting(const cv::Vec4f& a, const cv::Vec4f& b) {
  float x, y;
  return isIntersecting(a, b, x, y);
}

bool drawLines(const std::vector<cv::Vec4f>& segments, const cv::Mat& picture, const std::string& path) {
  try {
    cv::Mat canvas = debugCanvas(picture);
    if (canvas.empty()) return false;
    for (const cv::Vec4f& s : segments)
      cv::line(canvas, cv::Point2f(s[0], s[1]), cv::Point2f(s[2], s[3]), cv::Scalar(0, 0, 255), 1, cv::LINE_AA);
    return writeDebugPicture(path, canvas);
  } catch (const std::exception&) {
    return false;
  }
}

bool drawLines(const std::vector<DLine>& lines, const cv::Mat& picture, const std::string& path) {
  std::vector<cv::Vec4f> segments;
  for (const DLine& l : lines) segments.emplace_back(l.x1, l.y1, l.x2, l.y2);
  return drawLines(segments, picture, path);
}

float checkIncline(const cv::Mat& picture) {
  if (picture.empty() || picture.type() != CV_8UC1) return 0.0f;
  try {
    cv::Mat edges;
    cv::Canny(picture, edges, 40, 80, 3, false);
    std::vector<cv::Vec4i> found;
    cv::HoughLinesP(edges, found, 1, CV_PI / 180, 36, 10, 10);
    std::vector<cv::Vec4f> segments;
    for (const cv::Vec4i& l : found) segments.emplace_back(l[0], l[1], l[2], l[3]);
    std::vector<DLine> lines;
    line2dLine(segments, lines);
    std::stable_sort(lines.begin(), lines.end(), DLineSort);

    // The longest tenth, rounded down: 57 segments give 5 references. At least 20 are needed for
    // two references, the fewest that can cross.
    std::vector<DLine> refs(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(lines.size() / 10));
    auto asSegment = [](const DLine& l) { return cv::Vec4f(l.x1, l.y1, l.x2, l.y2); };
    // Each line is tested only against the shorter ones after it, so the last one left is dropped.
    // After an erase i stays, as the next line has moved into its place.
    for (size_t i = 0; i < refs.size();) {
      bool crossed = false;
      for (size_t j = i + 1; j < refs.size() && !crossed; ++j) {
        const cv::Vec4f a = asSegment(refs[i]), b = asSegment(refs[j]);
        crossed = isIntersecting(a, b) && std::fabs(getDot(a, b)) < perpendRate;
      }
      if (crossed) {
        ++i;
      } else {
        refs.erase(refs.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
    std::vector<float> values;
    std::vector<int> counts;
    for (const DLine& l : refs) {
      // The absolute value makes the order of the ends irrelevant and puts 30 and 150 degrees in
      // one group, both at 0.866.
      const float c = std::fabs(findDirect(l));
      size_t k = 0;
      while (k < values.size() && !(std::fabs(values[k] - c) < radianAccuracy)) ++k;
      if (k == values.size()) {
        values.push_back(c);
        counts.push_back(1);
      } else {
        // Halving weighs later lines more: 0.90, 0.92 and 0.93 in one group give 0.91, then 0.92.
        values[k] = (values[k] + c) * 0.5f;
        ++counts[k];
      }
    }
    // Too few lines, or no reference line crossed by another: no estimate.
    if (values.empty()) return 0.0f;
    size_t best = 0;
    for (size_t k = 1; k < values.size(); ++k)
      if (counts[k] > counts[best]) best = k;
    // Rounding can lift a cosine just above 1, where acos gives NaN, hence the cap.
    return std::acos(std::min(1.0f, values[best]));
  } catch (const std::exception&) {
    return 0.0f;
  }
}

}  // namespace PanelDetector
