#include "HoughLine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>

#include <emmintrin.h>

#include <opencv2/core.hpp>

#include "Tuning.h"

namespace PanelDetector {

std::vector<float> gSins;
std::vector<float> gCoses;

namespace {

std::once_flag gTableOnce;

thread_local LineScratch* tScratch = nullptr;

// Group ends are whole degrees; the truncation of theta is deliberate.
int truncatedTheta(float theta) { return static_cast<int>(theta); }

void takeLine(ThetaGroup& group, const LinePolar& line) {
  int t = truncatedTheta(line.theta);
  group.minTheta = std::min(group.minTheta, t);
  group.maxTheta = std::max(group.maxTheta, t);
  group.lines.push_back(line);
}

}  // namespace

void initSinCosTable() {
  for (int g = gAngleBegin; g < gAngleEnd; ++g) {
    float a = static_cast<float>(static_cast<double>(g) / 180.0 * CV_PI);
    gSins.push_back(std::sin(a));
    gCoses.push_back(std::cos(a));
  }
}

void ensureSinCosTable() {
  std::call_once(gTableOnce, [] {
    if (gSins.empty()) initSinCosTable();
  });
}

LineScratchScope::LineScratchScope(LineScratch& scratch) : previous_(tScratch) { tScratch = &scratch; }

LineScratchScope::~LineScratchScope() { tScratch = previous_; }

LineScratch* threadLineScratch() { return tScratch; }

void recyclePoints(std::vector<PointI>& points, std::vector<std::vector<PointI>>& pool) {
  if (points.capacity() == 0) return;
  points.clear();
  pool.push_back(std::move(points));
  points = std::vector<PointI>();
}

bool accumCompare(const LocalHoughPoint& a, const LocalHoughPoint& b) { return a.votes > b.votes; }

namespace {

// Room after an accumulator's last row, so that a row is always read eight
// cells at a time.
constexpr int kRowPadding = 8;

// An accumulator as the peak search sees it: cells t * stride + d for the
// angle rows t < h, of which the columns d < w exist, and at least
// kRowPadding readable cells after the last row. The votes of row t lie in
// the columns first[t] to last[t].
struct VoteView {
  const std::int16_t* cells;
  int stride, w, h;
  const int* first;
  const int* last;
};

// Whether cell `at` (votes v > 0) is a peak: no cell of its window (rows
// t-3..t+2, columns d-3..d+2, clipped) has more votes and more than half of
// the window's cells have fewer.
bool isPeak(const VoteView& acc, int at, int v) {
  const int t = at / acc.stride, d = at % acc.stride;
  const int r0 = std::max(0, t - 3), r1 = std::min(acc.h - 1, t + 2);
  const int c0 = std::max(0, d - 3), c1 = std::min(acc.w - 1, d + 2);
  int fewer = 0;
  for (int r = r0; r <= r1; ++r) {
    const std::int16_t* row = acc.cells + static_cast<size_t>(r) * acc.stride;
    for (int c = c0; c <= c1; ++c) {
      if (row[c] > v) return false;
      fewer += row[c] < v;
    }
  }
  return fewer > (r1 - r0 + 1) * (c1 - c0 + 1) / 2;
}

// The lanes of the eight cells from column d that exist (columns below w).
__m128i existing(int d, int w) {
  const __m128i columns = _mm_add_epi16(_mm_set1_epi16(static_cast<short>(d)), _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7));
  return _mm_cmplt_epi16(columns, _mm_set1_epi16(static_cast<short>(w)));
}

int horizontalMax(__m128i m) {
  m = _mm_max_epi16(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(1, 0, 3, 2)));
  m = _mm_max_epi16(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(2, 3, 0, 1)));
  m = _mm_max_epi16(m, _mm_shufflelo_epi16(m, _MM_SHUFFLE(2, 3, 0, 1)));
  return static_cast<std::int16_t>(_mm_cvtsi128_si32(m));
}

// The eight cells of a row from column d, those from column w on as none.
__m128i eightCells(const VoteView& acc, const std::int16_t* row, int d) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + d));
  return d + 8 > acc.w ? _mm_and_si128(existing(d, acc.w), v) : v;
}

// The most votes of each row among its existing cells.
void rowMaxima(const VoteView& acc, std::vector<std::int16_t>& rowMost) {
  rowMost.resize(static_cast<size_t>(acc.h));
  for (int t = 0; t < acc.h; ++t) {
    const std::int16_t* row = acc.cells + static_cast<size_t>(t) * acc.stride;
    __m128i m = _mm_setzero_si128();
    for (int d = acc.first[t]; d <= acc.last[t]; d += 8) m = _mm_max_epi16(m, eightCells(acc, row, d));
    rowMost[static_cast<size_t>(t)] = static_cast<std::int16_t>(horizontalMax(m));
  }
}

// Visits the existing cells of `level` votes in index order, reading only
// the rows that can hold them, and appends the peaks until there are n.
// True when there are n; otherwise `level` becomes the next lower count
// that an existing cell may hold (0 for none).
bool visitLevel(const VoteView& acc, const std::vector<std::int16_t>& rowMost, int n, int& level,
                std::vector<LocalHoughPoint>& peaks) {
  const __m128i wanted = _mm_set1_epi16(static_cast<short>(level));
  __m128i lower = _mm_setzero_si128();
  int lowerOfRows = 0;
  for (int t = 0; t < acc.h; ++t) {
    if (rowMost[static_cast<size_t>(t)] < level) {
      lowerOfRows = std::max(lowerOfRows, static_cast<int>(rowMost[static_cast<size_t>(t)]));
      continue;
    }
    const int base = t * acc.stride;
    const std::int16_t* row = acc.cells + base;
    for (int d = acc.first[t]; d <= acc.last[t]; d += 8) {
      const __m128i v = eightCells(acc, row, d);
      lower = _mm_max_epi16(lower, _mm_and_si128(v, _mm_cmplt_epi16(v, wanted)));
      const __m128i equal = _mm_cmpeq_epi16(v, wanted);
      for (int lanes = _mm_movemask_epi8(_mm_packs_epi16(equal, equal)) & 0xff; lanes != 0; lanes &= lanes - 1) {
        const int at = base + d + __builtin_ctz(static_cast<unsigned>(lanes));
        if (!isPeak(acc, at, level)) continue;
        peaks.push_back({at, level});
        if (static_cast<int>(peaks.size()) == n) return true;
      }
    }
  }
  level = std::max(lowerOfRows, horizontalMax(lower));
  return false;
}

// The first n peaks in the order of a sort of all peaks by votes (most
// first) and then by index: the cells are visited in that order, one vote
// count at a time, until n peaks are found. rowMost[t] is at least the most
// votes of row t's existing cells; where it is more, a count may be visited
// that no cell holds, which finds nothing.
void firstPeaks(const VoteView& acc, const std::vector<std::int16_t>& rowMost, int n, std::vector<LocalHoughPoint>& peaks) {
  peaks.clear();
  if (n <= 0) return;
  int level = 0;
  for (std::int16_t most : rowMost) level = std::max(level, static_cast<int>(most));
  while (level > 0)
    if (visitLevel(acc, rowMost, n, level, peaks)) return;
}

}  // namespace

void HoughVotes::spans(int limit, std::vector<int>& first, std::vector<int>& last) const {
  const int h = gAngleEnd - gAngleBegin;
  first.resize(static_cast<size_t>(h));
  last.resize(static_cast<size_t>(h));
  const float* __restrict cosines = gCoses.data();
  const float* __restrict sines = gSins.data();
  int* __restrict lo = first.data();
  int* __restrict hi = last.data();
  const float x0 = static_cast<float>(minX_), x1 = static_cast<float>(maxX_);
  const float y0 = static_cast<float>(minY_), y1 = static_cast<float>(maxY_);
  // A distance grows with x (every cosine is positive) and with y as the
  // sine's sign says, so the box's corners bound those of its points,
  // computed as the votes compute them. One column more on each side: a
  // compiler may contract these products otherwise than the votes'. The
  // sines grow with the angle: the rows of negative sines come first, and
  // each part is a loop the compiler vectorises.
  const int rising = static_cast<int>(std::lower_bound(sines, sines + h, 0.0f) - sines);
  auto bound = [&](int from, int to, float yLow, float yHigh) {
    for (int t = from; t < to; ++t) {
      lo[t] = std::max(static_cast<int>(cosines[t] * x0 + sines[t] * yLow + 0.5f) - 1, 0);
      hi[t] = std::min(static_cast<int>(cosines[t] * x1 + sines[t] * yHigh + 0.5f) + 1, limit - 1);
    }
  };
  bound(0, rising, y1, y0);
  bound(rising, h, y0, y1);
}

void HoughVotes::start(int stride) {
  const int h = gAngleEnd - gAngleBegin;
  stride = std::max(stride, 1);
  const size_t size = static_cast<size_t>(stride) * h + kRowPadding;
  if (stride != stride_ || cells_.size() != size) {
    cells_.assign(size, 0);
  } else if (minX_ <= maxX_) {
    // Only the columns the points voted in hold votes; eight cells at a
    // time, a store may pass a row's end into the next row or the padding.
    spans(stride, clearFirst_, clearLast_);
    const __m128i zero = _mm_setzero_si128();
    for (int t = 0; t < h; ++t) {
      std::int16_t* row = cells_.data() + static_cast<size_t>(t) * stride;
      for (int d = clearFirst_[static_cast<size_t>(t)]; d <= clearLast_[static_cast<size_t>(t)]; d += 8)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + d), zero);
    }
  }
  stride_ = stride;
  points_ = 0;
  rowMostKnown_ = keptRowMostKnown_ = false;
  minX_ = minY_ = keptMinX_ = keptMinY_ = std::numeric_limits<int>::max();
  maxX_ = maxY_ = keptMaxX_ = keptMaxY_ = 0;
}

template <bool kAdd, bool kRaise>
void HoughVotes::vote(const std::vector<PointI>& points) {
  ensureSinCosTable();
  const int h = gAngleEnd - gAngleBegin;
  CV_Assert(static_cast<int>(gSins.size()) >= h);
  // Votes fit 16 bits while no cell has more votes than points.
  CV_Assert(!kAdd || points.size() <= static_cast<size_t>(32767 - points_));
  points_ += kAdd ? static_cast<int>(points.size()) : -static_cast<int>(points.size());
  // No buffer here overlaps another: said, so that the compiler vectorises
  // the distances.
  const float* __restrict cosines = gCoses.data();
  const float* __restrict sines = gSins.data();
  std::int16_t* __restrict cells = cells_.data();
  distances_.resize(static_cast<size_t>(h));
  int* __restrict ds = distances_.data();
  counts_.resize(static_cast<size_t>(h));
  std::int16_t* __restrict counts = counts_.data();
  std::int16_t* __restrict most = rowMost_.data();
  const unsigned stride = static_cast<unsigned>(stride_);
  for (const PointI& p : points) {
    const float x = static_cast<float>(p.x), y = static_cast<float>(p.y);
    // The distances of all angles first (a loop the compiler vectorises),
    // then the votes.
    for (int t = 0; t < h; ++t) ds[t] = static_cast<int>(cosines[t] * x + sines[t] * y + 0.5f);
    if (kAdd) {
      minX_ = std::min(minX_, p.x);
      minY_ = std::min(minY_, p.y);
      maxX_ = std::max(maxX_, p.x);
      maxY_ = std::max(maxY_, p.y);
    }
    std::int16_t* row = cells;
    for (int t = 0; t < h; ++t, row += stride) {
      const unsigned d = static_cast<unsigned>(ds[t]);
      if (d >= stride) {
        if (kRaise) counts[t] = 0;
        continue;
      }
      const std::int16_t v = static_cast<std::int16_t>(row[d] + (kAdd ? 1 : -1));
      row[d] = v;
      if (kRaise) counts[t] = v;
    }
    // Apart, the row maxima are raised in a loop the compiler vectorises.
    if (kRaise)
      for (int t = 0; t < h; ++t) most[t] = std::max(most[t], counts[t]);
  }
}

void HoughVotes::add(const std::vector<PointI>& points) {
  // Few points are added to votes already searched (a trial join): raising
  // the row maxima with them spares the search reading every row again.
  if (rowMostKnown_)
    vote<true, true>(points);
  else
    vote<true, false>(points);
}

void HoughVotes::takeBack(const std::vector<PointI>& points) {
  vote<false, false>(points);
  minX_ = keptMinX_;
  minY_ = keptMinY_;
  maxX_ = keptMaxX_;
  maxY_ = keptMaxY_;
  rowMostKnown_ = keptRowMostKnown_;
  if (rowMostKnown_) rowMost_ = keptRowMost_;
}

void HoughVotes::keep() {
  keptMinX_ = minX_;
  keptMinY_ = minY_;
  keptMaxX_ = maxX_;
  keptMaxY_ = maxY_;
  keptRowMostKnown_ = rowMostKnown_;
  if (rowMostKnown_) keptRowMost_ = rowMost_;
}

void HoughVotes::lines(int n, std::vector<LinePolar>& out) {
  if (tScratch) {
    lines(n, out, *tScratch);
    return;
  }
  LineScratch own;
  lines(n, out, own);
}

void HoughVotes::lines(int n, std::vector<LinePolar>& out, LineScratch& scratch) {
  const int w = static_cast<int>(std::sqrt(static_cast<double>(maxX_) * maxX_ + static_cast<double>(maxY_) * maxY_));
  const int h = gAngleEnd - gAngleBegin;
  CV_Assert(w > 0);
  CV_Assert(h > 0);
  CV_Assert(w <= stride_);
  std::vector<LocalHoughPoint>& peaks = scratch.peaks;
  // The row maxima count the cells from w on as well: w grows with the
  // points added, and they stay a bound of the rows' existing cells while
  // the later votes raise them.
  spans(stride_, scratch.spanFirst, scratch.spanLast);
  if (!rowMostKnown_) {
    rowMaxima(VoteView{cells_.data(), stride_, stride_, h, scratch.spanFirst.data(), scratch.spanLast.data()},
              rowMost_);
    rowMostKnown_ = true;
  }
  firstPeaks(VoteView{cells_.data(), stride_, w, h, scratch.spanFirst.data(), scratch.spanLast.data()}, rowMost_, n,
             peaks);
  std::vector<LinePolar>& lines = scratch.lines;
  lines.clear();
  for (const LocalHoughPoint& peak : peaks) {
    LinePolar line;
    line.normalDistance = static_cast<float>(peak.index % stride_);
    line.theta = static_cast<float>(peak.index / stride_ + gAngleBegin);
    lines.push_back(line);
  }
  groupHoughLines(lines, out, scratch);
}

void getHoughLines(const std::vector<PointI>& points, int n, std::vector<LinePolar>& out) {
  int maxX = 0, maxY = 0;
  for (const PointI& p : points) {
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
  }
  const int w = static_cast<int>(std::sqrt(static_cast<double>(maxX) * maxX + static_cast<double>(maxY) * maxY));
  CV_Assert(w > 0);
  LineScratch ownScratch;
  LineScratch& scratch = tScratch ? *tScratch : ownScratch;
  HoughVotes& votes = scratch.votes;
  votes.start(w);
  votes.add(points);
  votes.lines(n, out);
}

std::vector<LinePolar> getHoughLine(const std::vector<PointI>& points, int n) {
  std::vector<LinePolar> lines;
  getHoughLines(points, n, lines);
  return lines;
}

void getHoughPeaks(const std::vector<int>& acc, int w, int h, int n, std::vector<LocalHoughPoint>& peaks) {
  peaks.clear();
  if (w < 1 || h < 1 || acc.size() < static_cast<size_t>(w) * h) return;
  std::vector<std::int16_t> cells(static_cast<size_t>(w) * h + kRowPadding, 0);
  for (size_t k = 0; k < static_cast<size_t>(w) * h; ++k) {
    CV_Assert(acc[k] <= 32767);
    cells[k] = static_cast<std::int16_t>(std::max(acc[k], 0));
  }
  std::vector<std::int16_t> rowMost;
  std::vector<int> first(static_cast<size_t>(h), 0), last(static_cast<size_t>(h), w - 1);
  const VoteView view{cells.data(), w, w, h, first.data(), last.data()};
  rowMaxima(view, rowMost);
  firstPeaks(view, rowMost, n, peaks);
}

std::vector<LinePolar> groupHoughLines(const std::vector<LinePolar>& lines) {
  std::vector<LinePolar> result;
  groupHoughLines(lines, result);
  return result;
}

void groupHoughLines(const std::vector<LinePolar>& lines, std::vector<LinePolar>& result) {
  if (tScratch) {
    groupHoughLines(lines, result, *tScratch);
    return;
  }
  LineScratch own;
  groupHoughLines(lines, result, own);
}

void groupHoughLines(const std::vector<LinePolar>& lines, std::vector<LinePolar>& result, LineScratch& scratch) {
  // Groups of one normal distance; a group keeps what its result line needs:
  // the first line's distance and the sum and count of its thetas.
  using Group = LineScratch::Group;
  std::vector<Group>& groups = scratch.groups;
  result.clear();
  std::vector<char>& taken = scratch.taken;
  taken.assign(lines.size(), 0);
  auto take = [](Group& g, const LinePolar& line) {
    const int t = truncatedTheta(line.theta);
    g.minTheta = std::min(g.minTheta, t);
    g.maxTheta = std::max(g.maxTheta, t);
    g.thetaSum += line.theta;
    ++g.size;
  };
  for (size_t first = 0; first < lines.size(); ++first) {
    if (taken[first]) continue;
    groups.clear();
    for (size_t i = first; i < lines.size(); ++i) {
      if (taken[i] || lines[i].normalDistance != lines[first].normalDistance) continue;
      taken[i] = 1;
      const LinePolar& line = lines[i];
      Group* nearest = nullptr;
      int nearestGap = 0;
      bool placed = false;
      for (Group& g : groups) {
        if (line.theta >= g.minTheta && line.theta <= g.maxTheta) {
          take(g, line);
          placed = true;
          break;
        }
        const int gap = static_cast<int>(std::min(std::fabs(line.theta - g.maxTheta), std::fabs(line.theta - g.minTheta)));
        if (gap == 0) {
          take(g, line);
          placed = true;
          break;
        }
        if (!nearest || gap < nearestGap) {
          nearest = &g;
          nearestGap = gap;
        }
      }
      if (placed) continue;
      if (nearest && nearestGap <= 2) {
        take(*nearest, line);
      } else {
        const int t = truncatedTheta(line.theta);
        groups.push_back({t, t, line.normalDistance, line.theta, 1});
      }
    }
    for (const Group& g : groups) {
      LinePolar out;
      out.normalDistance = g.normalDistance;
      out.theta = g.thetaSum / static_cast<float>(g.size);
      result.push_back(out);
    }
  }
}

bool getHoughLine(const std::vector<PointI>&, float, float&, float&, float&) { return false; }

int getThetaDistance(const LinePolar& line, const ThetaGroup& group) {
  if (line.theta >= group.minTheta && line.theta <= group.maxTheta) return 0;
  return static_cast<int>(std::min(std::fabs(line.theta - group.minTheta), std::fabs(line.theta - group.maxTheta)));
}

namespace {

void sinCosOfDegrees(float theta, float& s, float& c) {
  const float a = theta / 180.0f * static_cast<float>(CV_PI);
  s = std::sin(a);
  c = std::cos(a);
}

// Sine and cosine of the whole degrees from -90 to 90 as sinCosOfDegrees
// gives them: nearly every line converted lies on a whole Hough angle.
struct WholeDegrees {
  float sines[181], cosines[181];
  WholeDegrees() {
    for (int g = -90; g <= 90; ++g) sinCosOfDegrees(static_cast<float>(g), sines[g + 90], cosines[g + 90]);
  }
};

const WholeDegrees gWholeDegrees;

}  // namespace

void convert2LinearLine(const LinePolar& line, float& slope, float& intercept) {
  float s, c;
  const float theta = line.theta;
  if (theta >= -90.0f && theta <= 90.0f && theta == std::floor(theta)) {
    const int at = static_cast<int>(theta) + 90;
    s = gWholeDegrees.sines[at];
    c = gWholeDegrees.cosines[at];
  } else {
    sinCosOfDegrees(theta, s, c);
  }
  if (s == 0.0f) {
    slope = 1000.0f;
    intercept = -1000.0f * line.normalDistance / c;
  } else {
    slope = -c / s;
    intercept = line.normalDistance / s;
  }
}

void expandRange(ThetaGroup& group, const LinePolar& line) { takeLine(group, line); }

}  // namespace PanelDetector
