/*
 * Finds thin dark lines by looking at grey steps along each row. Runs of falling and rising steps
 * are paired into valleys, each valley leaves one mark, and marks are chained from row to row into
 * segments, which are then joined where one line serves two of them. One pass over the rows yields
 * the near-vertical lines; a second pass over the transposed picture yields the near-horizontal
 * ones, with their coordinates swapped back. The mark buffer links the two stages and must be zero
 * before each pass.
 */
#include "LineModelSegments.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "LinearRegression.h"
#include "Tuning.h"
#include "ValleyImage.h"
#include "dsolar.h"
#include "geometry_util.h"

namespace PanelDetector {

void lr_support::calc(const std::vector<PointI>& points) {
  *this = lr_support();
  for (const PointI& p : points) {
    // Widened before multiplying: x = 50000 gives a square of 2500000000, more than a 32-bit int
    // holds.
    const std::int64_t x = p.x, y = p.y;
    sumX += x;
    sumXX += x * x;
    sumY += y;
    sumYY += y * y;
    sumXY += x * y;
  }
}

lr_support lr_support::operator+(const lr_support& other) const {
  lr_support s = *this;
  s += other;
  return s;
}

lr_support& lr_support::operator+=(const lr_support& other) {
  sumX += other.sumX;
  sumXX += other.sumXX;
  sumY += other.sumY;
  sumYY += other.sumYY;
  sumXY += other.sumXY;
  return *this;
}

bool lr_support::getLine(std::int64_t n, float& slope, float& intercept) const {
  // The test is made on integers, so it is exact and guards the division below. For (0,1) and
  // (1,3) the sums give den = 2 - 1 = 1, slope = 2 * 3 - 1 * 4 = 2 and intercept = 1 * 4 - 1 * 3 =
  // 1.
  if (sumXX * n == sumX * sumX) return false;
  const float den = static_cast<float>(n * sumXX - sumX * sumX);
  slope = static_cast<float>(n * sumXY - sumX * sumY) / den;
  intercept = static_cast<float>(sumXX * sumY - sumX * sumXY) / den;
  return true;
}

namespace {

void finishRun(DPoint& run, std::vector<DPoint>& runs) {
  // The count is still 0 after one step and 2 after two, so short runs fall away here; an empty
  // run may be passed as well.
  if (run.sign != 0 && run.count > 2) runs.push_back(run);
  run = DPoint();
}

void findRuns5(const std::uint8_t* p, int width, std::vector<DPoint>& runs) {
  runs.clear();
  DPoint run;
  for (int j = 0; j + 1 < width; ++j) {
    const int d = p[j + 1] - p[j];
    const int sign = d > 0 ? 1 : (d < 0 ? -1 : 0);
    if (sign == 0) {
      finishRun(run, runs);
      continue;
    }
    if (run.sign == sign) {
      run.sum += d;
      run.length += 1;
      // From the fourth step on, the run is represented by its strongest window of four steps, so
      // a long soft edge does not dilute its steep part. Steps -1, -5, -5, -5, -1 give a sum of
      // -16 at the first window; the second also sums to -16 and, not being stronger, leaves the
      // peak where it was.
      if (run.length > 3) {
        const float s = static_cast<float>(p[j + 1] - p[j - 3]);
        if (sign > 0 ? s > run.strength : s < run.strength) {
          run.strength = s;
          run.peak = j - 3;
          run.count = 4;
        }
      } else {
        run.count = run.length;
        run.strength = static_cast<float>(run.sum);
      }
      continue;
    }
    finishRun(run, runs);
    run.sign = sign;
    run.start = j;
    run.length = 1;
    run.peak = -1;
    run.count = 0;
    run.sum = d;
    run.strength = 0.0f;
  }
  finishRun(run, runs);
}

void mark(std::uint8_t* row, int width, int column) {
  if (column >= 0 && column < width) row[column] = 255;
}

}  // namespace

int runCentre5(const DPoint& r) { return (r.peak != -1 ? r.peak : r.start) + r.count / 2; }

void getValleyPairs5(const std::uint8_t* row, int width, float oneSidedMin, std::vector<DPair>& pairs) {
  pairs.clear();
  if (!row || width < 2) return;
  std::vector<DPoint> runs;
  findRuns5(row, width, runs);
  // Turns the sum into a mean grey step; finishRun has only let through counts of 3 or 4, so the
  // divisor is not zero.
  for (DPoint& run : runs) run.strength /= static_cast<float>(run.count);
  runs.erase(std::remove_if(runs.begin(), runs.end(), [](const DPoint& d) { return std::fabs(d.strength) < 2.0f; }),
             runs.end());
  for (size_t k = 0; k + 1 < runs.size(); ++k) {
    const DPoint& a = runs[k];
    const DPoint& b = runs[k + 1];
    DPair pair;
    // a.start + a.length is the pixel where the fall ends, so at most one flat step may separate
    // it from the rise. Measuring positions also keeps runs apart when a weak one between them was
    // removed.
    if (a.sign < 0 && b.sign > 0 && b.start - (a.start + a.length) <= 1) {
      if (runCentre5(b) - runCentre5(a) < 8) {
        pair.left = a;
        pair.right = b;
        pairs.push_back(pair);
      } else {
        // Too wide for one line: both edges are kept as separate one-sided valleys, without the
        // oneSidedMin test.
        pair.left = a;
        pairs.push_back(pair);
        pair = DPair();
        pair.right = b;
        pairs.push_back(pair);
      }
      // The rising run is used up and must not start a pair of its own.
      ++k;
    } else if (std::fabs(a.strength) > oneSidedMin) {
      (a.sign < 0 ? pair.left : pair.right) = a;
      pairs.push_back(pair);
    }
  }
}

// The bottom lies between the end of the fall and the start of the rise, rounded half up: a fall
// from 10 over 4 steps and a rise from 15 give (14 + 15) / 2 + 0.5 = 15.
int valleyMark5(const DPair& pair) {
  if (pair.left.sign != 0 && pair.right.sign != 0)
    return static_cast<int>((pair.left.start + pair.left.length + pair.right.start) * 0.5f + 0.5f);
  return runCentre5(pair.left.sign != 0 ? pair.left : pair.right);
}

void getMydImage5(const std::uint8_t* data, int step, int width, int height, std::uint8_t* marks) {
  if (!data || !marks || width < 2 || height < 1 || step < width) return;
  std::vector<DPair> pairs;
  for (int r = 0; r < height; ++r) {
    getValleyPairs5(data + static_cast<size_t>(r) * step, width, 5.0f, pairs);
    std::uint8_t* row = marks + static_cast<size_t>(r) * width;
    for (const DPair& pair : pairs) mark(row, width, valleyMark5(pair));
  }
}

LineSeg2 createLine2(const std::vector<PointI>& points, float slope, float intercept, float error) {
  LineSeg2 seg;
  createLine(seg, points, slope, intercept, error);
  return seg;
}

void getError(const std::vector<PointI>& a, const std::vector<PointI>& b, float slope, float intercept, float maxDist,
              float& error, std::vector<PointI>& inliers) {
  inliers.clear();
  const float limit = maxDist * maxDist;
  float sum = 0.0f;
  for (const std::vector<PointI>* list : {&a, &b}) {
    for (const PointI& p : *list) {
      const float d2 = squareDistancePointToLine(p.x, p.y, slope, intercept);
      if (d2 < limit) inliers.push_back(p);
      // Outliers count towards the mean too, so a line that misses part of the points is
      // penalised.
      sum += d2;
    }
  }
  const size_t n = a.size() + b.size();
  error = n > 0 ? sum / static_cast<float>(n) : 0.0f;
}

int estimateConnection4(LineSeg2* a, LineSeg2* b, float& error, float& slope, float& intercept) {
  if (!a || !b) return -1;
  if (a->lr.sumX == 0) a->lr.calc(a->points);
  if (b->lr.sumX == 0) b->lr.calc(b->points);
  const std::int64_t n = static_cast<std::int64_t>(a->points.size() + b->points.size());
  if (n == 0) return -1;
  const float m = g_disFromLineRomove;
  std::vector<PointI> inliers;
  // Scores a line by its share of inliers (65 %) and the closeness of its mean error to zero (35
  // %). With 8 of 10 points inside and e at half of m * m this is 0.52 + 0.175 = 0.695; an e above
  // m * m makes the second part negative.
  auto score = [&](float s, float c, float& e) {
    getError(a->points, b->points, s, c, m, e, inliers);
    return static_cast<float>(inliers.size()) / static_cast<float>(n) * 0.65f + (m * m - e) / (m * m) * 0.35f;
  };
  int kind = -1;
  float best = 0.0f;
  // A joint fit of points that all share one x does not exist; then only the
  // two segments' own lines compete.
  float s, c, e;
  if ((a->lr + b->lr).getLine(n, s, c)) {
    const float v = score(s, c, e);
    if (v > best) {
      best = v;
      kind = 0;
      error = e;
      slope = s;
      intercept = c;
    }
  }
  const LineSeg2* own[2] = {a, b};
  for (int k = 0; k < 2; ++k) {
    const float v = score(own[k]->slope, own[k]->intercept, e);
    // Strictly greater, so on a tie the joint fit wins over a's line and a's over b's. If no score
    // is above 0, the outputs stay untouched.
    if (v > best) {
      best = v;
      kind = k + 1;
      error = e;
      slope = own[k]->slope;
      intercept = own[k]->intercept;
    }
  }
  return kind;
}

bool leftCompare(const LineSeg& a, const LineSeg& b) { return a.p1.x < b.p1.x; }

std::vector<LineSeg2> getLines6(const std::uint8_t* marks, int width, int height) {
  std::vector<LineSeg2> segments;
  if (!marks || width < 1 || height < 1) return segments;
  std::vector<std::uint8_t> used(static_cast<size_t>(width) * height, 0);
  static const int kColumnOrder[5] = {0, -1, 1, -2, 2};
  std::vector<PointI> chain;
  ChainFit fit;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const size_t at = static_cast<size_t>(y) * width + x;
      if (marks[at] == 0 || used[at]) continue;
      chain.assign(1, PointI{x, y});
      fit.start(chain.front());
      float slope = 0.0f, intercept = 0.0f, error = 0.0f;
      // One call per growth step until the chain can't grow. The callback leaves the line at zero
      // because the fit keeps only sums; the line itself is computed once, after the loop.
      while (growChain(marks, used, width, 0, width, height, kColumnOrder, chain,
                       [&fit](const std::vector<PointI>& t, float& e, float& s, float& b) {
                         e = s = b = 0.0f;
                         return fit.grows(t, g_disFromLine);
                       },
                       slope, intercept, error)) {
      }
      if (chain.size() < 2) continue;
      // The line of the chain's last fit.
      getLineT(chain, g_disFromLine, error, slope, intercept);
      segments.push_back(createLine2(chain, slope, intercept, error));
    }
  }
  std::stable_sort(segments.begin(), segments.end(), leftCompare);

  const float joinLimit = g_disFromLineRomove * g_disFromLineRomove;
  // A join enlarges p, which may bring a segment passed over earlier within reach, so passes
  // repeat until one joins nothing. Each join erases a segment, so the loop ends.
  for (bool joined = true; joined;) {
    joined = false;
    for (size_t i = 0; i < segments.size(); ++i) {
      for (size_t j = i + 1; j < segments.size();) {
        LineSeg2& p = segments[i];
        const LineSeg2& q = segments[j];
        if (q.minX - p.maxX > 10.0f) break;
        // The allowed vertical gap grows with the segment: 10 px below 20 points, 30 px at 60
        // points. Sideways it stays at 6 px.
        const float e = p.points.size() < 20 ? 10.0f : static_cast<float>(p.points.size() / 2);
        if (p.minX - 6.0f > q.maxX || p.maxX + 6.0f < q.minX || p.minY - e > q.maxY || p.maxY + e < q.minY) {
          ++j;
          continue;
        }
        float error = 0.0f, slope = 0.0f, intercept = 0.0f;
        const int kind = estimateConnection4(&p, &segments[j], error, slope, intercept);
        if (kind >= 0 && error < joinLimit) {
          // Copied before the join; estimateConnection4 has just made sure these sums are
          // computed. Adding them to p.lr saves summing p's points again at the next comparison.
          const lr_support sums = segments[j].lr;
          connect2Line(p, segments[j], slope, intercept, error);
          p.lr += sums;
          segments.erase(segments.begin() + static_cast<std::ptrdiff_t>(j));
          joined = true;
          // No ++j: the erase has moved the next candidate into slot j.
          continue;
        }
        ++j;
      }
    }
  }
  segments.erase(std::remove_if(segments.begin(), segments.end(),
                                [](const LineSeg2& s) { return !(s.length >= 4.0f && s.density >= 0.3f); }),
                 segments.end());
  return segments;
}

void solarCanny(const std::uint8_t* data, int step, int width, int height, std::vector<cv::Vec4f>& vertical,
                std::vector<cv::Vec4f>& horizontal) {
  if (!data || width < 2 || height < 2 || step < width) return;
  try {
    // Both passes fill local lists first, so an exception in either leaves the caller's lists as
    // they were.
    std::vector<cv::Vec4f> v, h;
    std::vector<std::uint8_t> marks(static_cast<size_t>(width) * height, 0);
    getMydImage5(data, step, width, height, marks.data());
    for (const LineSeg2& s : getLines6(marks.data(), width, height)) v.emplace_back(s.p1.x, s.p1.y, s.p2.x, s.p2.y);

    std::vector<std::uint8_t> transposed(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        transposed[static_cast<size_t>(x) * height + y] = data[static_cast<size_t>(y) * step + x];
    // The same buffer serves the transposed picture, which has as many pixels. getMydImage5 only
    // sets marks, so old ones would otherwise appear as lines.
    std::fill(marks.begin(), marks.end(), 0);
    getMydImage5(transposed.data(), height, height, width, marks.data());
    // In the transposed picture x is the row and y the column: an end at (40, 7) there is (7, 40)
    // here.
    for (const LineSeg2& s : getLines6(marks.data(), height, width)) h.emplace_back(s.p1.y, s.p1.x, s.p2.y, s.p2.x);
    vertical.insert(vertical.end(), v.begin(), v.end());
    horizontal.insert(horizontal.end(), h.begin(), h.end());
  } catch (const std::exception&) {
    // cv::Exception derives from std::exception: nothing is appended.
  }
}

}  // namespace PanelDetector
