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

bool accumCompare(const LocalHoughPoint& a, const LocalHoughPoint& b) { return a.votes > b.votes; }

std::vector<LinePolar> getHoughLine(const std::vector<PointI>& points, int n) {
  ensureSinCosTable();
  int maxX = 0, maxY = 0;
  for (const PointI& p : points) {
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
  }
  const int w = static_cast<int>(std::sqrt(static_cast<double>(maxX) * maxX + static_cast<double>(maxY) * maxY));
  const int h = gAngleEnd - gAngleBegin;
  CV_Assert(w > 0);
  CV_Assert(h > 0);
  CV_Assert(static_cast<int>(gSins.size()) >= h);

  LineScratch ownScratch;
  LineScratch& scratch = tScratch ? *tScratch : ownScratch;
  std::vector<int>& acc = scratch.accumulator;
  acc.assign(static_cast<size_t>(w) * h, 0);
  for (const PointI& p : points) {
    for (int t = 0; t < h; ++t) {
      int d = static_cast<int>(gCoses[t] * static_cast<float>(p.x) + gSins[t] * static_cast<float>(p.y) + 0.5f);
      if (d >= 0 && d < w) ++acc[static_cast<size_t>(t) * w + d];
    }
  }

  std::vector<LocalHoughPoint>& peaks = scratch.peaks;
  getHoughPeaks(acc, w, h, n, peaks);
  std::vector<LinePolar>& lines = scratch.lines;
  lines.clear();
  for (const LocalHoughPoint& peak : peaks) {
    LinePolar line;
    line.normalDistance = static_cast<float>(peak.index % w);
    line.theta = static_cast<float>(peak.index / w + gAngleBegin);
    lines.push_back(line);
  }
  return groupHoughLines(lines);
}

void getHoughPeaks(const std::vector<int>& acc, int w, int h, int n, std::vector<LocalHoughPoint>& peaks) {
  peaks.clear();
  if (w < 1 || h < 1 || acc.size() < static_cast<size_t>(w) * h) return;
  LineScratch ownScratch;
  LineScratch& scratch = tScratch ? *tScratch : ownScratch;
  // Columns outside the voted range hold no votes and cannot be peaks.
  int dFirst = w, dLast = -1;
  for (int t = 0; t < h; ++t) {
    const int* row = &acc[static_cast<size_t>(t) * w];
    for (int d = 0; d < w; ++d) {
      if (row[d] != 0) {
        dFirst = std::min(dFirst, d);
        dLast = std::max(dLast, d);
      }
    }
  }
  // The largest count of every cell's window (rows t-3..t+2, columns
  // d-3..d+2, clipped), by rows then columns: only a cell that equals it can
  // be a peak, so the full window is counted for those alone.
  std::vector<int>& rowMax = scratch.rowMax;
  std::vector<int>& windowMax = scratch.windowMax;
  rowMax.resize(acc.size());
  windowMax.resize(acc.size());
  for (int t = 0; t < h; ++t) {
    const int* row = &acc[static_cast<size_t>(t) * w];
    int* out = &rowMax[static_cast<size_t>(t) * w];
    for (int d = dFirst; d <= dLast; ++d) {
      const int c1 = std::min(w - 1, d + 2);
      int m = 0;
      for (int c = std::max(0, d - 3); c <= c1; ++c) m = std::max(m, row[c]);
      out[d] = m;
    }
  }
  for (int t = 0; t < h; ++t) {
    const int r0 = std::max(0, t - 3), r1 = std::min(h - 1, t + 2);
    int* out = &windowMax[static_cast<size_t>(t) * w];
    for (int d = dFirst; d <= dLast; ++d) out[d] = rowMax[static_cast<size_t>(r0) * w + d];
    for (int r = r0 + 1; r <= r1; ++r) {
      const int* in = &rowMax[static_cast<size_t>(r) * w];
      for (int d = dFirst; d <= dLast; ++d) out[d] = std::max(out[d], in[d]);
    }
  }

  for (int t = 0; t < h; ++t) {
    const int r0 = std::max(0, t - 3), r1 = std::min(h - 1, t + 2);
    for (int d = dFirst; d <= dLast; ++d) {
      const size_t at = static_cast<size_t>(t) * w + d;
      const int v = acc[at];
      if (v == 0 || v < windowMax[at]) continue;
      const int c0 = std::max(0, d - 3), c1 = std::min(w - 1, d + 2);
      int fewer = 0;
      for (int r = r0; r <= r1; ++r) {
        const int* row = &acc[static_cast<size_t>(r) * w];
        for (int c = c0; c <= c1; ++c) fewer += row[c] < v;
      }
      const int cells = (r1 - r0 + 1) * (c1 - c0 + 1);
      if (fewer > cells / 2) peaks.push_back({t * w + d, v});
    }
  }
  std::stable_sort(peaks.begin(), peaks.end(), accumCompare);

  const size_t count = std::min(static_cast<size_t>(std::max(n, 0)), peaks.size());
  peaks.resize(count);
}

std::vector<LinePolar> groupHoughLines(const std::vector<LinePolar>& lines) {
  LineScratch ownScratch;
  LineScratch& scratch = tScratch ? *tScratch : ownScratch;
  // Groups of one normal distance; a group keeps what its result line needs:
  // the first line's distance and the sum and count of its thetas.
  using Group = LineScratch::Group;
  std::vector<Group>& groups = scratch.groups;
  std::vector<LinePolar> result;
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
  return result;
}

bool getHoughLine(const std::vector<PointI>&, float, float&, float&, float&) { return false; }

int getThetaDistance(const LinePolar& line, const ThetaGroup& group) {
  if (line.theta >= group.minTheta && line.theta <= group.maxTheta) return 0;
  return static_cast<int>(std::min(std::fabs(line.theta - group.minTheta), std::fabs(line.theta - group.maxTheta)));
}

void convert2LinearLine(const LinePolar& line, float& slope, float& intercept) {
  const float a = line.theta / 180.0f * static_cast<float>(CV_PI);
  const float s = std::sin(a), c = std::cos(a);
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
