/*
 * Finds dark valleys in the rows of a grey picture, turns their centres into line segments, and
 * writes pictures of the results. The getMydImage routines follow falling and rising brightness
 * along each row and record valley positions in a row-major array of marks or a PairTable. The
 * getLines routines read such arrays and build LineSeg lists from pixel chains, a Hough transform
 * or links between neighbouring pixels. Smaller helpers fit, join and search segments, compare
 * rectangles and copy pixels. The debug writers load a picture from disk, draw on it and save it,
 * so their input picture must already exist.
 */
#include "FurtherValley.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <exception>
#include <stdexcept>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "FurtherRegression.h"
#include "FurtherSegments.h"
#include "LinearRegression.h"
#include "Tuning.h"
#include "ValleyImage.h"
#include "UtilFuncs.h"
#include "dsolar.h"
#include "geometry_util.h"

namespace PanelDetector {

namespace {

// Rows y0..y1-1 clipped to the picture, columns x0.. clipped likewise.
bool clipWindow(int width, int height, int& x0, int& y0, int& y1) {
  // The limits are clipped in place, so the caller goes on with the clipped values. At least two
  // columns must remain because a brightness step needs two neighbouring pixels.
  x0 = std::max(0, x0);
  y0 = std::max(0, y0);
  y1 = std::min(y1, height);
  return width - x0 >= 2 && y1 > y0;
}

// The valleys of rows y0..y1-1 of the window from column x0, with their
// columns in the picture, row by row.
template <typename Visit>
void scanValleys(const std::uint8_t* data, int step, int width, int height, int x0, int y0, int y1, Visit visit) {
  // Rows are step bytes apart, so a step below width is refused; a null picture or a window with
  // nothing left means that visit is not called.
  if (!data || step < width || !clipWindow(width, height, x0, y0, y1)) return;
  std::vector<DPair> pairs;
  for (int r = y0; r < y1; ++r) {
    // The row pointer is moved to x0, so the columns in pairs count from the window's left edge.
    // That is why visit also gets x0 and adds it back.
    getValleyPairs5(data + static_cast<size_t>(r) * step + x0, width - x0, 10.0f, pairs);
    visit(r, x0, pairs);
  }
}

// Rounds to the nearest column and drops centres outside the row. The row itself is not checked;
// callers pass rows already clipped to the picture.
void markAt(std::uint8_t* marks, int width, int r, float c) {
  const int x = static_cast<int>(std::lround(c));
  if (x >= 0 && x < width) marks[static_cast<size_t>(r) * width + x] = 255;
}

Vector2F toF(PointI p) { return {static_cast<float>(p.x), static_cast<float>(p.y)}; }

// OpenCV colours are in blue, green, red order.
const cv::Scalar kRed(0, 0, 255), kGreen(0, 255, 0), kBlue(255, 0, 0);

// Reads inPath (colour), draws, writes outPath; false on any failure.
template <typename Draw>
bool redraw(const std::string& inPath, const std::string& outPath, Draw draw) {
  // OpenCV reports many errors by throwing, so reading, drawing and writing share one handler and
  // a debug picture that fails does not stop the caller.
  try {
    cv::Mat picture = cv::imread(inPath, cv::IMREAD_COLOR);
    if (picture.empty()) return false;
    draw(picture);
    return writeDebugPicture(outPath, picture);
  } catch (const std::exception&) {
    return false;
  }
}

// The index wraps with % 4, so the fourth side runs from corner 3 back to corner 0.
void drawRect3Sides(cv::Mat& picture, const Rect3& r) {
  for (int k = 0; k < 4; ++k)
    cv::line(picture, cv::Point2f(r.corners[k].x, r.corners[k].y),
             cv::Point2f(r.corners[(k + 1) % 4].x, r.corners[(k + 1) % 4].y), kGreen, 1, cv::LINE_AA);
}

// An empty folder gives the bare name, relative to the current directory. A separator is added
// only when the folder does not already end in one.
std::string inFolder(const std::string& folder, const char* name) {
  if (folder.empty()) return name;
  const char last = folder.back();
  return folder + (last == '/' || last == '\\' ? "" : "/") + name;
}

}  // namespace

// With both sides, the centre is halfway between the end of the falling run and the start of the
// rising one: start 10, length 4 and a rise starting at 15 give 14.5. With one side, it is the
// middle of that run's strongest stretch, counted from start when peak is -1. With neither side it
// is 0.
float DPair::getCenter1() const {
  const bool l = left.sign != 0, r = right.sign != 0;
  if (l && r) return (left.start + left.length + right.start) / 2.0f;
  if (!l && !r) return 0.0f;
  const DPoint& s = l ? left : right;
  return static_cast<float>(s.peak != -1 ? s.peak : s.start) + s.count / 2.0f;
}

// Marks only valleys that belong to a row of at least three with nearly equal gaps, which
// suppresses isolated dark spots. Marks are only set, so the caller provides a cleared array of
// width * height bytes.
void getMydImage(const std::uint8_t* data, int step, int width, int height, int x0, int, int y0, int y1,
                 std::uint8_t* marks) {
  if (!marks) return;
  scanValleys(data, step, width, height, x0, y0, y1, [&](int r, int left, const std::vector<DPair>& pairs) {
    std::vector<float> centres;
    for (const DPair& p : pairs) centres.push_back(p.getCenter1() + left);
    std::vector<EquiGroup> groups;
    EquiGroup current;
    // Chains of fewer than three valleys are dropped here. The current chain is reset in either
    // case.
    auto close = [&] {
      if (current.pairs.size() >= 3) groups.push_back(current);
      current = EquiGroup();
    };
    for (size_t i = 0; i < centres.size(); ++i) {
      if (!current.pairs.empty()) {
        const float d = centres[i] - centres[current.pairs.back()];
        const bool spaced = d >= 10.0f && d <= 60.0f;
        // The first gap, from 10 to 60 pixels, sets the spacing, and later gaps are compared with
        // that first gap rather than with the previous one, so the spacing cannot drift along the
        // chain. Centres 10, 30, 50, 120 give a group of the first three; the gap of 70 then
        // starts afresh at 120.
        if (spaced && (current.pairs.size() == 1 || diff2ValueMax(d, current.spacing) <= 0.2f)) {
          current.spacing = current.pairs.size() == 1 ? d : current.spacing;
          current.pairs.push_back(static_cast<int>(i));
          continue;
        }
        // Saved before close(), which empties the current chain.
        const int last = current.pairs.back();
        close();
        // The gap is usable but differs from the chain's spacing, so the last valley also becomes
        // the first of a new chain. One valley can therefore be in two groups, and marking it
        // twice changes nothing.
        if (spaced) {
          current.pairs = {last, static_cast<int>(i)};
          current.spacing = d;
          continue;
        }
      }
      current.pairs = {static_cast<int>(i)};
    }
    // The chain still open at the end of the row has to be stored as well.
    close();
    for (const EquiGroup& g : groups)
      for (int i : g.pairs) markAt(marks, width, r, centres[i]);
  });
}

// Keeps the whole pair at its rounded centre instead of a mark. If two valleys of a row round to
// the same pixel, the later one replaces the earlier; entries that no valley hits are not reset
// here.
void getMydImage2(const std::uint8_t* data, int step, int width, int height, int x0, int, int y0, int y1,
                  PairTable& table) {
  if (width < 1 || height < 1) return;
  table.resize(static_cast<size_t>(width) * height);
  scanValleys(data, step, width, height, x0, y0, y1, [&](int r, int left, const std::vector<DPair>& pairs) {
    for (const DPair& p : pairs) {
      const int x = static_cast<int>(std::lround(p.getCenter1() + left));
      if (x >= 0 && x < width) table[static_cast<size_t>(r) * width + x] = std::make_unique<DPair>(p);
    }
  });
}

namespace {

// A default DPoint has sign 0, which stands for a missing side in a pair made from a single run.
bool hasSide(const DPoint& d) { return d.sign != 0; }

// Runs of a row as the cell detector's valley image finds them (a rising
// run's peak starts at its start), kept from two steps on.
void findRuns3(const std::uint8_t* p, int width, std::vector<DPoint>& runs) {
  runs.clear();
  DPoint run;
  // Runs of a single step are discarded. Resetting run afterwards keeps sums and strength from
  // leaking into the next run.
  auto store = [&] {
    if (run.sign != 0 && run.count > 1) runs.push_back(run);
    run = DPoint();
  };
  for (int j = 0; j + 1 < width; ++j) {
    const int d = p[j + 1] - p[j];
    const int sign = d > 0 ? 1 : (d < 0 ? -1 : 0);
    // A flat step ends the run, so rises separated by a plateau become separate runs.
    if (sign == 0) {
      store();
    } else if (run.sign == sign) {
      run.sum += d;
      run.length += 1;
      // From the fourth step on, strength is the largest change over any four consecutive steps,
      // and peak is where that window starts. For 50, 40, 20, 10, 5, 4 the first window gives -45
      // and the second -36, so strength stays -45 with peak 0 and count 4. All steps share one
      // sign, so the first full window always beats the three-step sum.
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
    } else {
      store();
      run.sign = sign;
      run.start = j;
      run.length = 1;
      // A falling run keeps peak -1 until it has four steps; readers then fall back on start.
      run.peak = sign > 0 ? j : -1;
      run.sum = d;
    }
  }
  // A run that reaches the row's right border has not been stored by the loop.
  store();
  // Turns the total change into the mean change per step, so runs of different length compare: -45
  // over 4 steps becomes -11.25. The 0.8 limit below applies to this mean, so the division must
  // come first.
  for (DPoint& r : runs) r.strength /= static_cast<float>(r.count);
  runs.erase(std::remove_if(runs.begin(), runs.end(), [](const DPoint& r) { return std::fabs(r.strength) < 0.8f; }),
             runs.end());
}

// Adding 0.5 and truncating rounds to the nearest column. Truncation goes toward zero, so values
// of v between -1 and 0 still land in column 0, while v below width keeps the index inside the
// row.
void mark3(std::uint8_t* row, int width, float c) {
  const float v = c + 0.5f;
  if (v > -1.0f && v < static_cast<float>(width)) row[static_cast<int>(v)] = 255;
}

float sideCentre(const DPair& pair) {
  return static_cast<float>(hasSide(pair.left) ? pair.left.windowCentre() : pair.right.windowCentre());
}

// p0 must be the left valley and p1 the right one, because each uses a different centre of a
// complete pair. A pair with one side has no such centre and is marked at the middle of its run's
// window.
void markPairs3(std::uint8_t* row, int width, const DPair& p0, const DPair& p1) {
  mark3(row, width, hasSide(p0.left) && hasSide(p0.right) ? p0.getCenterRight2() : sideCentre(p0));
  mark3(row, width, hasSide(p1.left) && hasSide(p1.right) ? p1.getCenterLeft2() : sideCentre(p1));
}

// A lone valley: completed by the strongest opposite run outside it, else
// marked at the border nearer to the strongest other run and at that run.
void markLonePair3(std::uint8_t* row, int width, const DPair& pair, const std::vector<DPoint>& runs) {
  // One best value serves both directions, so the strongest candidate wins wherever it lies. Only
  // a rise to the left or a fall to the right qualifies: these are the sides of a neighbouring
  // valley that face this one.
  float best = 0.0f;
  int found = -1;
  bool onLeft = false;
  for (size_t l = 0; l < runs.size(); ++l) {
    const DPoint& r = runs[l];
    if (pair.getValidLeft() > static_cast<float>(r.start)) {
      if (r.sign == 1 && r.strength > best) {
        best = r.strength;
        found = static_cast<int>(l);
        onLeft = true;
      }
    } else if (static_cast<float>(r.start) > pair.getValidRight() && r.sign == -1 && -r.strength > best) {
      best = -r.strength;
      found = static_cast<int>(l);
      onLeft = false;
    }
  }
  if (found >= 0) {
    DPair extra;
    // The run becomes the near side of the missing valley, and the argument order keeps the left
    // valley first, as markPairs3 needs.
    if (onLeft) {
      extra.right = runs[found];
      markPairs3(row, width, extra, pair);
    } else {
      extra.left = runs[found];
      markPairs3(row, width, pair, extra);
    }
    return;
  }
  // No run could complete a second valley, so the strongest run of either sign is taken instead,
  // leaving out those that start where the pair's own sides start. If there is none, the row stays
  // unmarked.
  float strongest = 0.0f;
  int chosen = -1;
  for (size_t l = 0; l < runs.size(); ++l) {
    const DPoint& r = runs[l];
    if (r.start == pair.left.start || r.start == pair.right.start) continue;
    if (std::fabs(r.strength) > strongest) {
      strongest = std::fabs(r.strength);
      chosen = static_cast<int>(l);
    }
  }
  if (chosen < 0) return;
  const float mid = (pair.left.start + pair.left.length + pair.right.start) * 0.5f;
  const float c = static_cast<float>(runs[chosen].windowCentre());
  mark3(row, width, c > mid ? pair.getCenterRight2() : pair.getCenterLeft2());
  mark3(row, width, c);
}

}  // namespace

// Expects at most two valleys per row, the left and right border of a cell. A row with none or
// with more than two is left unmarked because the right ones cannot be told apart.
void getMydImage3(const std::uint8_t* data, int step, int width, int height, std::uint8_t* marks) {
  if (!data || !marks || width < 2 || height < 1 || step < width) return;
  std::vector<DPoint> runs;
  std::vector<DPair> pairs;
  for (int r = 0; r < height; ++r) {
    findRuns3(data + static_cast<size_t>(r) * step, width, runs);
    pairs.clear();
    for (size_t k = 0; k + 1 < runs.size(); ++k) {
      const DPoint& a = runs[k];
      const DPoint& b = runs[k + 1];
      // The sides of a valley must have similar slopes. The second test admits shallow valleys
      // whose relative difference is large: slopes of -3 and 1 differ by only 2 levels per step
      // and pass.
      const bool alike = diff2ValueMax(std::fabs(a.strength), std::fabs(b.strength)) < 0.5f ||
                         std::fabs(a.strength + b.strength) < 2.5f;
      // start + length is the last pixel of the fall, so the rise may begin there or one flat step
      // later.
      if (a.sign == -1 && b.sign == 1 && b.start - (a.start + a.length) <= 1 && alike) {
        pairs.push_back({a, b});
        // The rising run is used up by this pair and must not be looked at again as a single.
        ++k;
      } else if (std::fabs(a.strength) > 10.0f) {
        DPair single;
        (a.sign == -1 ? single.left : single.right) = a;
        pairs.push_back(single);
      }
    }
    std::uint8_t* row = marks + static_cast<size_t>(r) * width;
    if (pairs.size() == 1) markLonePair3(row, width, pairs[0], runs);
    if (pairs.size() == 2) markPairs3(row, width, pairs[0], pairs[1]);
  }
}

// Works in three stages: grow chains of marked pixels downward, join segments that fit one common
// line, then drop short, sparse or deviating ones. The window is clipped to the picture, and an
// empty one gives no segments.
std::vector<LineSeg> getLines(const std::uint8_t* marks, int width, int height, int x0, int x1, int y0, int y1) {
  std::vector<LineSeg> segments;
  x0 = std::max(0, x0);
  y0 = std::max(0, y0);
  x1 = std::min(x1, width);
  y1 = std::min(y1, height);
  if (!marks || x1 <= x0 || y1 <= y0) return segments;
  // Covers the whole picture rather than the window, so it shares its index with marks. A pixel
  // flagged here starts no new chain.
  std::vector<std::uint8_t> used(static_cast<size_t>(width) * height, 0);
  static const int kColumnOrder[3] = {0, -1, 1};
  std::vector<PointI> chain;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const size_t at = static_cast<size_t>(y) * width + x;
      if (marks[at] == 0 || used[at]) continue;
      chain.assign(1, PointI{x, y});
      float slope = 0.0f, intercept = 0.0f, error = 0.0f;
      // The body is empty because growChain does the work in the condition and returns false once
      // the chain can grow no further.
      while (growChain(marks, used, width, x0, x1, y1, kColumnOrder, chain,
                       [](const std::vector<PointI>& t, float& e, float& s, float& b) {
                         return getLine(t, g_disFromLine, e, s, b);
                       },
                       slope, intercept, error)) {
      }
      // A single pixel has no direction, so it makes no segment.
      if (chain.size() >= 2) segments.push_back(createLine(chain, slope, intercept, error));
    }
  }
  // A join lengthens segment i and may bring it within reach of one that was already passed over,
  // so passes repeat until one joins nothing.
  for (bool joined = true; joined;) {
    joined = false;
    for (size_t i = 0; i < segments.size(); ++i) {
      for (size_t j = i + 1; j < segments.size();) {
        const LineSeg& a = segments[i];
        const LineSeg& b = segments[j];
        // A cheap box test spares the line fit for distant segments. Gaps of up to 10 pixels
        // across and 30 down are allowed: if a ends at row 40, a b starting at row 70 is tried and
        // one starting at 71 is skipped.
        if (a.minX - 10 > b.maxX || b.minX > a.maxX + 10 || a.minY - 30 > b.maxY || b.minY > a.maxY + 30) {
          ++j;
          continue;
        }
        float error, slope, intercept;
        estimateConnection(a, b, error, slope, intercept);
        if (error < g_disFromLine) {
          // b refers to an element of the vector, so it must be used before the erase. j stays put
          // afterwards because the next segment has moved into its place; i is below j and is not
          // moved.
          connect2Line(segments[i], b, slope, intercept, error);
          segments.erase(segments.begin() + static_cast<std::ptrdiff_t>(j));
          joined = true;
        } else {
          ++j;
        }
      }
    }
  }
  // Written as a negated condition so that a segment whose length or density is not a number is
  // dropped too.
  segments.erase(std::remove_if(segments.begin(), segments.end(),
                                [](const LineSeg& s) { return !(s.length >= 4.0f && s.density >= 0.3f); }),
                 segments.end());
  // Directions are compared up to their sign: chains run downward either way.
  Vector2F mean{0.0f, 0.0f};
  for (const LineSeg& s : segments) {
    // Flips upward directions so that opposite ones add up in the mean instead of cancelling out.
    const float sign = s.dir.y < 0 ? -1.0f : 1.0f;
    mean.x += sign * s.dir.x;
    mean.y += sign * s.dir.y;
  }
  const float len = std::sqrt(mean.x * mean.x + mean.y * mean.y);
  // A zero sum, as with no segments, has no direction; the filter is then skipped rather than
  // dividing by zero.
  if (len > 0.0f) {
    mean = {mean.x / len, mean.y / len};
    segments.erase(std::remove_if(segments.begin(), segments.end(),
                                  [&](const LineSeg& s) {
                                    // The product of two unit vectors is the cosine of their
                                    // angle, so segments more than about 25 degrees off the mean
                                    // direction are dropped.
                                    return !(std::fabs(s.dir.x * mean.x + s.dir.y * mean.y) >= 0.9063f);
                                  }),
                   segments.end());
  }
  return segments;
}

// Only whether an entry is occupied matters; the pair's contents are not read. A table smaller
// than the picture gives an empty result.
std::vector<LineSeg> getLines2(const PairTable& table, int width, int height, int x0, int x1, int y0, int y1) {
  if (width < 1 || height < 1 || table.size() < static_cast<size_t>(width) * height) return {};
  std::vector<std::uint8_t> marks(static_cast<size_t>(width) * height, 0);
  for (size_t i = 0; i < marks.size(); ++i)
    if (table[i]) marks[i] = 255;
  return getLines(marks.data(), width, height, x0, x1, y0, y1);
}

// Fills only the geometry and leaves points empty, so a fit over the segment's points has nothing
// to work with. Two equal ends give length 0 and leave dir at its default.
LineSeg createLine(PointI a, PointI b) {
  LineSeg s;
  s.p1 = toF(a);
  s.p2 = toF(b);
  s.length = distance(s.p1.x, s.p1.y, s.p2.x, s.p2.y);
  if (s.length > 0.0f) s.dir = {(s.p2.x - s.p1.x) / s.length, (s.p2.y - s.p1.y) / s.length};
  s.minX = std::min(s.p1.x, s.p2.x);
  s.maxX = std::max(s.p1.x, s.p2.x);
  s.minY = std::min(s.p1.y, s.p2.y);
  s.maxY = std::max(s.p1.y, s.p2.y);
  return s;
}

std::vector<LineSeg> getLines4(const std::uint8_t* marks, int width, int height) {
  std::vector<LineSeg> segments;
  if (!marks || width < 1 || height < 1) return segments;
  try {
    const cv::Mat picture(height, width, CV_8UC1, const_cast<std::uint8_t*>(marks));
    std::vector<cv::Vec4i> found;
    // The limits scale with the picture's height: at 60 rows a line needs 10 votes and a length of
    // 15 pixels. Below 36 rows the votes stay at 6, the value that height / 6 reaches at 36. Gaps
    // of up to 15 pixels are bridged.
    cv::HoughLinesP(picture, found, 1, CV_PI / 180, height < 36 ? 6 : height / 6, height / 4.0, 15);
    for (const cv::Vec4i& l : found) {
      LineSeg s = createLine(PointI{l[0], l[1]}, PointI{l[2], l[3]});
      if (s.length > 0.0f) segments.push_back(s);
    }
  } catch (const std::exception&) {
    segments.clear();
  }
  return segments;
}

// Links each marked pixel to its marked neighbours, so the segments are one step long; longer
// lines are not assembled here.
std::vector<LineSeg> getLines5(const std::uint8_t* marks, int width, int height) {
  std::vector<LineSeg> segments;
  if (!marks || width < 1 || height < 1) return segments;
  // Right, lower left, below and lower right. The other four neighbours reach this pixel from
  // their own turn, so each adjacent pair is linked once.
  static const int kForward[4][2] = {{1, 0}, {-1, 1}, {0, 1}, {1, 1}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (!marks[static_cast<size_t>(y) * width + x]) continue;
      for (const auto& d : kForward) {
        const int xx = x + d[0], yy = y + d[1];
        if (xx < 0 || xx >= width || yy >= height || !marks[static_cast<size_t>(yy) * width + xx]) continue;
        segments.push_back(createLine(PointI{x, y}, PointI{xx, yy}));
      }
    }
  }
  std::stable_sort(segments.begin(), segments.end(), leftCompare);
  // Ends are compared in both orders, since a segment and its reverse count as the same.
  auto same = [](const LineSeg& a, const LineSeg& b) {
    const bool ends = (isSamePoint(a.p1, b.p1) && isSamePoint(a.p2, b.p2)) ||
                      (isSamePoint(a.p1, b.p2) && isSamePoint(a.p2, b.p1));
    return ends && !(a.maxX < b.minX || b.maxX < a.minX || a.maxY < b.minY || b.maxY < a.minY);
  };
  std::vector<LineSeg> kept;
  for (const LineSeg& s : segments) {
    bool duplicate = false;
    // Sorted by the first end's x: an equal segment starts at most 1 px to the left.
    for (size_t k = kept.size(); k-- > 0 && kept[k].p1.x >= s.p1.x - 2.0f && !duplicate;) duplicate = same(kept[k], s);
    if (!duplicate) kept.push_back(s);
  }
  return kept;
}

// One fit over the points of both segments. A failed fit sets error to FLT_MAX, so a caller's test
// against a limit rejects the join without a separate flag.
void estimateConnection(const LineSeg& a, const LineSeg& b, float& error, float& slope, float& intercept) {
  std::vector<PointI> points = a.points;
  points.insert(points.end(), b.points.begin(), b.points.end());
  if (!getLine(points, g_disFromLine, error, slope, intercept)) error = FLT_MAX;
}

// Same contract as estimateConnection, but fitted by getLineExclude with its own limit.
void estimateConnection2(const LineSeg& a, const LineSeg& b, float& error, float& slope, float& intercept) {
  std::vector<PointI> points = a.points;
  points.insert(points.end(), b.points.begin(), b.points.end());
  if (!getLineExclude(points, g_disFromLineRomove, error, slope, intercept)) error = FLT_MAX;
}

// Fits from the regression sums stored with each segment instead of summing all points again. A
// sumX of 0 is taken as not yet computed, which is why a and b are not const: their sums are
// filled in here.
void estimateConnection5(LineSeg2& a, LineSeg2& b, float& error, float& slope, float& intercept) {
  if (a.lr.sumX == 0) a.lr.calc(a.points);
  if (b.lr.sumX == 0) b.lr.calc(b.points);
  const std::int64_t n = static_cast<std::int64_t>(a.points.size() + b.points.size());
  if (n == 0 || !(a.lr + b.lr).getLine(n, slope, intercept)) {
    error = FLT_MAX;
    return;
  }
  std::vector<PointI> inliers;
  // The sums give the line but not its error, so the points are still visited once. The inlier
  // list is not passed on.
  getError(a.points, b.points, slope, intercept, FLT_MAX, error, inliers);
}

void connect2Line2(LineSeg2& a, const LineSeg2& b, float slope, float intercept, float error) {
  // a's sums are taken before the join, from its own points alone; b's are added after it, so a.lr
  // covers both. Missing sums of b go into a local copy because b is const.
  if (a.lr.sumX == 0) a.lr.calc(a.points);
  lr_support sums = b.lr;
  if (sums.sumX == 0) sums.calc(b.points);
  connect2Line(a, b, slope, intercept, error);
  a.lr += sums;
}

// Measures to an end of the segment, not to the line itself: p2 when the point projects beyond p1
// along dir, otherwise p1. For (0,0) to (10,0) and the point (13,4), t is 13 and the result is 5.
float shortDistance2Line(const LineSeg& s, float x, float y) {
  const float t = (x - s.p1.x) * s.dir.x + (y - s.p1.y) * s.dir.y;
  const Vector2F end = t > 0.0f ? s.p2 : s.p1;
  return distance(x, y, end.x, end.y);
}

int twoLineIntersection(Vector2F a1, Vector2F a2, Vector2F b1, Vector2F b2, float& x, float& y) {
  return twoLineIntersection(a1.x, a1.y, a2.x, a2.y, b1.x, b1.y, b2.x, b2.y, x, y);
}

// The segments from lo to hi, both included, must be in ascending order of minX. Only an exact
// match counts, and with several equal values any one of them may be returned. An empty list gives
// hi = -1 and so the result -1.
int binarySearch(const std::vector<LineSeg>& segments, int lo, int hi, float x) {
  lo = std::max(lo, 0);
  hi = std::min(hi, static_cast<int>(segments.size()) - 1);
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    if (segments[mid].minX == x) return mid;
    if (segments[mid].minX < x) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return -1;
}

int searchLinePos(const std::vector<LineSeg>& segments, float x) {
  return binarySearch(segments, 0, static_cast<int>(segments.size()) - 1, x);
}

float overlapLen(const LineSeg&, const LineSeg&) { return 0.0f; }

// A vote among the rectangles whose long side is close to W and short side close to H; others do
// not count. A tie, or no matching rectangle, gives false.
bool getViewMode(const std::vector<Rect3>& rects, float W, float H) {
  int set = 0, clear = 0;
  for (const Rect3& r : rects) {
    if (!(diff2ValueMax(r.longSide, W) <= 0.25f && diff2ValueMax(r.shortSide, H) <= 0.25f)) continue;
    (r.rotated ? set : clear) += 1;
  }
  return set > clear;
}

// The area is an upright box built from corners 0 to 2, so any tilt of rect is ignored. A
// rectangle counts only when all four of its corners are inside.
bool isRectFoundInArea(const Rect3& rect, const std::vector<Rect3>& rects) {
  const Vector2F* c = rect.corners;
  const float w = c[1].x - c[0].x, h = c[2].y - c[1].y;
  for (const Rect3& r : rects) {
    bool inside = true;
    for (const Vector2F& p : r.corners) inside = inside && isInRect(p.x, p.y, c[0].x, c[0].y, w, h);
    if (inside) return true;
  }
  return false;
}

// Dividing by the larger area keeps a small rectangle inside a big one from scoring high: 10 x 10
// inside 20 x 10 gives 0.5. Two boxes without area give 0 instead of a division by zero.
float areaOverlap(const Rect3& a, const Rect3& b) {
  const float wa = a.right - a.left, ha = a.bottom - a.top, wb = b.right - b.left, hb = b.bottom - b.top;
  const float larger = std::max(wa * ha, wb * hb);
  if (!(larger > 0.0f)) return 0.0f;
  return overlapArea2Rectangles(a.left, a.top, wa, ha, b.left, b.top, wb, hb) / larger;
}

bool cvMatFromBinary(const std::uint8_t* data, int width, int height, cv::Mat& picture) {
  try {
    // Thrown so that bad arguments take the same message and return path as an OpenCV failure.
    if (!data || width < 1 || height < 1) throw std::invalid_argument("no picture");
    // The first Mat only borrows data, with rows packed at width bytes; clone gives picture its
    // own pixels, so the caller may release data afterwards.
    picture = cv::Mat(height, width, CV_8UC1, const_cast<std::uint8_t*>(data)).clone();
    return true;
  } catch (const std::exception&) {
    std::printf("Create mat error\n");
    std::fflush(stdout);
    return false;
  }
}

// out has height columns and width rows: in a 3 x 2 picture the pixel (2, 1) goes to index 2 * 2 +
// 1 = 5, the last one. data must not point into out, which is cleared and resized first.
void getTranspose(const std::uint8_t* data, int width, int height, std::vector<std::uint8_t>& out) {
  out.clear();
  if (!data || width < 1 || height < 1) return;
  out.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) out[static_cast<size_t>(x) * height + y] = data[static_cast<size_t>(y) * width + x];
}

// x and y may be negative or reach past the picture: with x = -2 the first two columns of out stay
// 0 and copying starts at column 2. out is packed at width bytes per row, whatever step is.
void getCrop(const std::uint8_t* data, int step, int pictureWidth, int pictureHeight, int x, int y, int width,
             int height, std::vector<std::uint8_t>& out) {
  out.clear();
  if (!data || width < 1 || height < 1) return;
  out.assign(static_cast<size_t>(width) * height, 0);
  // Pixels of the window outside the picture stay 0.
  for (int r = std::max(0, -y); r < height && y + r < pictureHeight; ++r)
    for (int c = std::max(0, -x); c < width && x + c < pictureWidth; ++c)
      out[static_cast<size_t>(r) * width + c] = data[static_cast<size_t>(y + r) * step + x + c];
}

bool printMyd(const std::string& inPath, const std::string& outPath, const PairTable& table, int width, int height) {
  // Negative sizes are raised to 0 before the conversion, since they would otherwise become huge
  // unsigned numbers.
  if (table.size() < static_cast<size_t>(std::max(width, 0)) * std::max(height, 0)) return false;
  return redraw(inPath, outPath, [&](cv::Mat& p) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (table[static_cast<size_t>(y) * width + x]) cv::circle(p, cv::Point(x, y), 1, kRed);
  });
}

bool printMyd2(const std::string& inPath, const std::string& outPath, const RunTable& table, int width, int height) {
  if (table.size() < static_cast<size_t>(std::max(width, 0)) * std::max(height, 0)) return false;
  return redraw(inPath, outPath, [&](cv::Mat& p) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const DPoint* run = table[static_cast<size_t>(y) * width + x].get();
        // Each run is drawn from its table column over its full length, rising runs in red and the
        // others in blue.
        if (run) cv::line(p, cv::Point(x, y), cv::Point(x + run->length, y), run->sign > 0 ? kRed : kBlue);
      }
  });
}

bool printMyd3(const std::string& inPath, const std::string& outPath, const std::uint8_t* marks, int width,
               int height) {
  if (!marks) return false;
  return redraw(inPath, outPath, [&](cv::Mat& p) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (marks[static_cast<size_t>(y) * width + x]) cv::circle(p, cv::Point(x, y), 1, kRed);
  });
}

bool printLines(const std::string& inPath, const std::string& outPath, const std::vector<LineSeg>& segments) {
  return redraw(inPath, outPath, [&](cv::Mat& p) {
    for (const LineSeg& s : segments) cv::line(p, cv::Point2f(s.p1.x, s.p1.y), cv::Point2f(s.p2.x, s.p2.y), kRed);
  });
}

bool printLines3(const std::string& inPath, const std::string& outPath, const std::vector<LineSeg2>& segments) {
  return redraw(inPath, outPath, [&](cv::Mat& p) {
    for (const LineSeg2& s : segments) cv::line(p, cv::Point2f(s.p1.x, s.p1.y), cv::Point2f(s.p2.x, s.p2.y), kRed);
  });
}

// Draws on high_contrast.bmp from folder, with list a in red and list b in blue on top.
bool saveCombineLines(const std::string& folder, const std::vector<rough_line>& a, const std::vector<rough_line>& b,
                      const std::string& outPath) {
  return redraw(inFolder(folder, "high_contrast.bmp"), outPath, [&](cv::Mat& p) {
    for (const rough_line& l : a) cv::line(p, cv::Point2f(l.x1, l.y1), cv::Point2f(l.x2, l.y2), kRed);
    for (const rough_line& l : b) cv::line(p, cv::Point2f(l.x1, l.y1), cv::Point2f(l.x2, l.y2), kBlue);
  });
}

// Entries of 0 and above count as crossings and negative ones as none. The background is
// combine_lines.bmp, so a picture of that name must have been saved in folder beforehand.
bool saveIntersection(const std::string& folder, const std::vector<int>& crossingMap, int width, int height,
                      const std::string& outPath) {
  if (crossingMap.size() < static_cast<size_t>(std::max(width, 0)) * std::max(height, 0)) return false;
  return redraw(inFolder(folder, "combine_lines.bmp"), outPath, [&](cv::Mat& p) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (crossingMap[static_cast<size_t>(y) * width + x] >= 0) cv::circle(p, cv::Point(x, y), 1, kRed);
  });
}

bool saveImageWithRects2(const std::string& inPath, const std::vector<Rect3>& rects, const std::string& outPath) {
  return redraw(inPath, outPath, [&](cv::Mat& p) {
    for (const Rect3& r : rects) drawRect3Sides(p, r);
  });
}

bool saveImageWithRects3(const std::string& inPath, const std::vector<Rect3>& rects, const std::string& outPath) {
  return saveImageWithRects2(inPath, rects, outPath);
}

// Adds a red circle at each corner, drawn after the sides of its rectangle so that they do not
// cover it.
bool saveImageWithRectsRotation(const std::string& inPath, const std::vector<Rect3>& rects,
                                const std::string& outPath) {
  return redraw(inPath, outPath, [&](cv::Mat& p) {
    for (const Rect3& r : rects) {
      drawRect3Sides(p, r);
      for (const Vector2F& c : r.corners) cv::circle(p, cv::Point2f(c.x, c.y), 3, kRed);
    }
  });
}

}  // namespace PanelDetector
