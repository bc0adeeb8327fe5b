#include "HoughLine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>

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

// An accumulator as the peak search sees it: cells t * stride + d for the
// angle rows t < h, of which the columns d < w exist; `voted` lists every
// cell with votes (columns from w up may be listed and are passed over).
struct VoteView {
  const int* cells;
  int stride, w, h;
  const CellList& voted;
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
    const int* row = acc.cells + static_cast<size_t>(r) * acc.stride;
    for (int c = c0; c <= c1; ++c) {
      if (row[c] > v) return false;
      fewer += row[c] < v;
    }
  }
  return fewer > (r1 - r0 + 1) * (c1 - c0 + 1) / 2;
}

// Visits the vote counts from `level` down among `cells` (which hold every
// voted cell of those counts), each count's existing cells in index order,
// and appends the peaks until there are n. True when there are n; otherwise
// `level` ends at 0.
bool visitLevels(const VoteView& acc, int n, const CellList& cells, int& level, CellList& candidates,
                 std::vector<LocalHoughPoint>& peaks) {
  while (level > 0) {
    candidates.clear();
    int* next = candidates.tail(cells.size);
    int lower = 0;
    for (int at : cells) {
      const int v = acc.cells[at];
      *next = at;
      next += v == level;
      lower = std::max(lower, v < level ? v : 0);
    }
    candidates.finish(next);
    std::sort(candidates.buffer.data(), next);
    for (int at : candidates) {
      if (at % acc.stride >= acc.w || !isPeak(acc, at, level)) continue;
      peaks.push_back({at, level});
      if (static_cast<int>(peaks.size()) == n) return true;
    }
    level = lower;
  }
  return false;
}

// The first n peaks (most votes at most `most`) in the order of a sort of
// all peaks by votes (most first) and then by index: the cells are visited
// in that order, one vote count at a time, until n peaks are found. The
// peaks nearly always lie in the upper half of the counts, so those cells
// are picked out first and the rest is looked at only when they hold fewer
// than n peaks.
void firstPeaks(const VoteView& acc, int n, int most, LineScratch& scratch, std::vector<LocalHoughPoint>& peaks) {
  peaks.clear();
  if (n <= 0 || most <= 0) return;
  const int upper = std::max(1, most / 2);
  // Without branches: one here would be mispredicted for every few cells.
  CellList& high = scratch.high;
  high.clear();
  int* next = high.tail(acc.voted.size);
  for (int at : acc.voted) {
    *next = at;
    next += acc.cells[at] >= upper;
  }
  high.finish(next);
  int level = most;
  if (visitLevels(acc, n, high, level, scratch.byVotes, peaks)) return;
  level = 0;
  for (int at : acc.voted)
    if (acc.cells[at] < upper) level = std::max(level, acc.cells[at]);
  visitLevels(acc, n, acc.voted, level, scratch.byVotes, peaks);
}

}  // namespace

void HoughVotes::start(int stride) {
  for (int at : voted_) cells_[static_cast<size_t>(at)] = 0;
  voted_.clear();
  const int h = gAngleEnd - gAngleBegin;
  stride_ = std::max(stride, 1);
  if (cells_.size() < static_cast<size_t>(stride_) * h) cells_.resize(static_cast<size_t>(stride_) * h, 0);
  most_ = keptMost_ = 0;
  keptVoted_ = 0;
  maxX_ = maxY_ = keptMaxX_ = keptMaxY_ = 0;
}

void HoughVotes::vote(const std::vector<PointI>& points, bool add) {
  ensureSinCosTable();
  const int h = gAngleEnd - gAngleBegin;
  CV_Assert(static_cast<int>(gSins.size()) >= h);
  // No buffer here overlaps another: said, so that the compiler vectorises
  // the distances and keeps the votes in registers.
  const float* __restrict cosines = gCoses.data();
  const float* __restrict sines = gSins.data();
  int* __restrict cells = cells_.data();
  distances_.resize(static_cast<size_t>(h));
  int* __restrict ds = distances_.data();
  const int stride = stride_;
  for (const PointI& p : points) {
    const float x = static_cast<float>(p.x), y = static_cast<float>(p.y);
    // The distances of all angles first (a loop the compiler vectorises),
    // then the votes.
    for (int t = 0; t < h; ++t) ds[t] = static_cast<int>(cosines[t] * x + sines[t] * y + 0.5f);
    if (!add) {
      for (int t = 0; t < h; ++t) {
        const int d = ds[t];
        if (d >= 0 && d < stride) --cells[t * stride + d];
      }
      continue;
    }
    maxX_ = std::max(maxX_, p.x);
    maxY_ = std::max(maxY_, p.y);
    // A cell's first vote lists it: written always, kept only then (whether
    // a cell is new is as good as random).
    int* __restrict next = voted_.tail(static_cast<size_t>(h));
    int most = most_;
    for (int t = 0; t < h; ++t) {
      const int d = ds[t];
      if (d >= 0 && d < stride) {
        const int at = t * stride + d;
        const int votes = ++cells[at];
        *next = at;
        next += votes == 1;
        most = std::max(most, votes);
      }
    }
    most_ = most;
    voted_.finish(next);
  }
}

void HoughVotes::add(const std::vector<PointI>& points) { vote(points, true); }

void HoughVotes::takeBack(const std::vector<PointI>& points) {
  vote(points, false);
  // The cells first voted since keep() are the listed ones from there on;
  // they are empty again.
  voted_.size = keptVoted_;
  most_ = keptMost_;
  maxX_ = keptMaxX_;
  maxY_ = keptMaxY_;
}

void HoughVotes::keep() {
  keptVoted_ = voted_.size;
  keptMost_ = most_;
  keptMaxX_ = maxX_;
  keptMaxY_ = maxY_;
}

void HoughVotes::save(HoughSnapshot& snapshot) const {
  snapshot.cells.assign(voted_.begin(), voted_.end());
  snapshot.counts.resize(snapshot.cells.size());
  for (size_t k = 0; k < snapshot.cells.size(); ++k) snapshot.counts[k] = cells_[static_cast<size_t>(snapshot.cells[k])];
  snapshot.stride = stride_;
  snapshot.most = most_;
  snapshot.maxX = maxX_;
  snapshot.maxY = maxY_;
}

void HoughVotes::restore(const HoughSnapshot& snapshot) {
  start(snapshot.stride);
  // The cells are listed in another order than voting would list them,
  // which no result depends on.
  const size_t n = snapshot.cells.size();
  int* listed = voted_.tail(n);
  for (size_t k = 0; k < n; ++k) {
    listed[k] = snapshot.cells[k];
    cells_[static_cast<size_t>(snapshot.cells[k])] = snapshot.counts[k];
  }
  voted_.finish(listed + n);
  most_ = snapshot.most;
  maxX_ = snapshot.maxX;
  maxY_ = snapshot.maxY;
  keep();
}

void HoughVotes::lines(int n, std::vector<LinePolar>& out) const {
  if (tScratch) {
    lines(n, out, *tScratch);
    return;
  }
  LineScratch own;
  lines(n, out, own);
}

void HoughVotes::lines(int n, std::vector<LinePolar>& out, LineScratch& scratch) const {
  const int w = static_cast<int>(std::sqrt(static_cast<double>(maxX_) * maxX_ + static_cast<double>(maxY_) * maxY_));
  const int h = gAngleEnd - gAngleBegin;
  CV_Assert(w > 0);
  CV_Assert(h > 0);
  CV_Assert(w <= stride_);
  std::vector<LocalHoughPoint>& peaks = scratch.peaks;
  firstPeaks(VoteView{cells_.data(), stride_, w, h, voted_}, n, most_, scratch, peaks);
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
  LineScratch scratch;
  CellList voted;
  int most = 0;
  for (int at = 0; at < w * h; ++at) {
    if (acc[static_cast<size_t>(at)] <= 0) continue;
    *voted.tail(1) = at;
    ++voted.size;
    most = std::max(most, acc[static_cast<size_t>(at)]);
  }
  firstPeaks(VoteView{acc.data(), w, w, h, voted}, n, most, scratch, peaks);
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
