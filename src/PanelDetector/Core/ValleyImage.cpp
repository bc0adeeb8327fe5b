/*
 * Finds the line segments that run down a small picture along the inner edges of two dark valleys.
 * Each row is split into rising and falling brightness runs, a falling run followed closely by a
 * rising one makes a valley, and the row gets at most two marks, normally one on each of the
 * chosen valleys. The marks of all rows form a mask, from which getLines3 grows chains of points,
 * joins the segments that fit one line and drops short or sparse ones. Working buffers come from a
 * LineScratch, lent by the thread or made on the spot, and are overwritten by each call.
 */
#include "ValleyImage.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "HoughLine.h"
#include "LinearRegression.h"
#include "Tuning.h"
#include "UtilFuncs.h"
#include "dsolar.h"

namespace PanelDetector {

// The extreme value stands for a missing side: no run starts left of it, which switches off the
// search on that side in markRowOfRuns. getValidRight does the same with the opposite extreme.
float DPair::getValidLeft() const {
  return left.sign != 0 ? static_cast<float>(left.start) : -FLT_MAX;
}

float DPair::getValidRight() const {
  return right.sign != 0 ? static_cast<float>(right.start + right.length) : FLT_MAX;
}

// The left edge of the valley, blended between the window centre of the falling run and the pixel
// where that run ends; the stronger the run is against its softness, the nearer the result is to
// the window centre. With strength equal to softness the weight is 0.5, so a centre of 10 and an
// end of 14 give 12. With neither side the extreme value returned is dropped by markRow.
float DPair::getCenterLeft2() const {
  if (left.sign == -1) {
    const float x = static_cast<float>(sigmoidOfFloat(std::fabs(left.strength) - left.softness));
    return static_cast<float>(left.windowCentre()) * x +
           static_cast<float>(left.start + left.length) * (1.0f - x);
  }
  if (right.sign == 1) return static_cast<float>(right.start - 1);
  return -FLT_MAX;
}

// Mirror of getCenterLeft2: the blend runs between the rising run's window centre and its first
// pixel.
float DPair::getCenterRight2() const {
  if (right.sign == 1) {
    const float x = static_cast<float>(sigmoidOfFloat(std::fabs(right.strength) - right.softness));
    return static_cast<float>(right.windowCentre()) * x + static_cast<float>(right.start) * (1.0f - x);
  }
  if (left.sign == -1) return static_cast<float>(left.start + left.length + 1);
  return FLT_MAX;
}

float DPair::getCenterLeft() const {
  const bool hasLeft = left.sign != 0, hasRight = right.sign != 0;
  // Falling strengths are negative, so the subtractions add magnitudes and this is a weighted mean
  // of the two window centres. Centres 10 and 14 with strengths -4 and 12 give 208 / 16 = 13,
  // which is then held at or left of the falling run's end.
  if (hasLeft && hasRight) {
    const float c = (right.windowCentre() * right.strength - left.windowCentre() * left.strength) /
                    (right.strength - left.strength);
    return std::min(c, static_cast<float>(left.start + left.length));
  }
  if (hasLeft) return static_cast<float>(left.windowCentre());
  if (hasRight) return static_cast<float>(right.start);
  return 0.0f;
}

float DPair::getCenterRight() const {
  const bool hasLeft = left.sign != 0, hasRight = right.sign != 0;
  if (hasLeft && hasRight) {
    const float c = (right.windowCentre() * right.strength - left.windowCentre() * left.strength) /
                    (right.strength - left.strength);
    return std::max(c, static_cast<float>(right.start));
  }
  if (hasLeft) return static_cast<float>(left.start + left.length);
  if (hasRight) return static_cast<float>(right.windowCentre());
  return 0.0f;
}

namespace {

bool hasSide(const DPoint& p) { return p.sign != 0; }

// Drops the blank run that follows a flat step and runs of a single step, whose count is still 0;
// so the later division by count has at least 2 below it.
void storeRun(std::vector<DPoint>& runs, const DPoint& run) {
  if (run.sign != 0 && run.count > 1) runs.push_back(run);
}

// The monotone runs of one row, strengths as steps per pixel, weak ones removed.
void findRuns(const std::uint8_t* p, int width, std::vector<DPoint>& runs) {
  runs.clear();
  DPoint run;
  for (int j = 0; j + 1 < width; ++j) {
    const int step = static_cast<int>(p[j + 1]) - static_cast<int>(p[j]);
    // A flat step ends the run, so two slopes of the same sign with a level pixel step between
    // them stay separate.
    if (step == 0) {
      storeRun(runs, run);
      run = DPoint();
      continue;
    }
    const int sign = step > 0 ? 1 : -1;
    if (run.sign == sign) {
      run.sum += step;
      run.length += 1;
      // From the fourth step on, the strength is the largest change over any four steps of the
      // run. For 10, 14, 20, 30, 42, 62 it is 20 after three steps, 32 after four and 48 after
      // five, and count 4 turns that into 12 per pixel. The first window beats the three-step sum
      // because all steps share a sign.
      if (run.length > 3) {
        const float d = static_cast<float>(static_cast<int>(p[j + 1]) - static_cast<int>(p[j - 3]));
        if (sign > 0 ? d > run.strength : d < run.strength) {
          run.strength = d;
          run.peak = j - 3;
          run.count = 4;
        }
      } else {
        run.count = run.length;
        run.strength = static_cast<float>(run.sum);
      }
    } else {
      storeRun(runs, run);
      run = DPoint();
      run.sign = sign;
      run.start = j;
      run.length = 1;
      run.peak = sign > 0 ? j : -1;
      run.count = 0;
      run.sum = step;
      run.strength = 0.0f;
    }
  }
  storeRun(runs, run);
  size_t kept = 0;
  // Compacts in place: kept does not pass the run being read, so no unread run is overwritten.
  for (DPoint& r : runs) {
    r.strength /= static_cast<float>(r.count);
    if (std::fabs(r.strength) >= 3.0f) runs[kept++] = r;
  }
  runs.resize(kept);
}

// The window centre of a pair's only side.
float singleSideCentre(const DPair& pair) {
  return static_cast<float>(hasSide(pair.left) ? pair.left.windowCentre() : pair.right.windowCentre());
}

void markRow(RowMarks& row, int width, float c) {
  // The fallback positions of a one-sided pair can lie one pixel past the row.
  const float v = c + 0.5f;
  // Every way of marking a row marks it twice.
  if (!(v > -1.0f && v < static_cast<float>(width)) || row.count == 2) return;
  // The test above comes before the conversion because a missing side can hand in a value near
  // FLT_MAX. Truncation rounds c to the nearest pixel, and v between -1 and 0 gives pixel 0. In a
  // row of width 8, a c of 7.6 gives 8.1 and is dropped.
  row.at[row.count++] = static_cast<int>(v);
}

// p0 is the left valley and p1 the right one, so the marks go on the edges that face each other. A
// valley with one side has no such edge to choose and is marked at that side's window centre.
void markTwoPairs(RowMarks& row, int width, const DPair& p0, const DPair& p1) {
  markRow(row, width, hasSide(p0.left) && hasSide(p0.right) ? p0.getCenterRight2() : singleSideCentre(p0));
  markRow(row, width, hasSide(p1.left) && hasSide(p1.right) ? p1.getCenterLeft2() : singleSideCentre(p1));
}

void markRowOfRuns(const std::vector<DPoint>& runs, RowMarks& row, int width, float minGap,
                   std::vector<DPair>& pairs) {
  pairs.clear();
  const size_t n = runs.size();
  for (size_t k = 0; k + 1 < n; ++k) {
    const DPoint& a = runs[k];
    const DPoint& b = runs[k + 1];
    // A falling run ends at pixel start + length, and the rising run may start there or one pixel
    // later: a start of 5 and a length of 3 pair with a run starting at 8 or 9, not at 10. The
    // extra ++k keeps the rising run out of a second pair.
    if (a.sign == -1 && b.sign == 1 && b.start - (a.start + a.length) <= 1) {
      pairs.push_back({a, b});
      ++k;
    } else if (std::fabs(a.strength) > 10.0f) {
      DPair single;
      if (a.sign == -1) single.left = a; else single.right = a;
      pairs.push_back(single);
    }
  }

  // No valley at all: the strongest bright band takes over, a rising run and a falling run
  // somewhere to its right. Its flanks serve as the right side of a left valley and the left side
  // of a right valley.
  if (pairs.empty()) {
    float best = 0.0f;
    int bi = -1, bk = -1;
    for (size_t i = 0; i < n; ++i) {
      if (runs[i].sign != 1) continue;
      for (size_t k = i + 1; k < n; ++k) {
        if (runs[k].sign != -1) continue;
        const float s = runs[i].strength - runs[k].strength;
        if (s > best) {
          best = s;
          bi = static_cast<int>(i);
          bk = static_cast<int>(k);
        }
      }
    }
    if (bi < 0) return;
    DPair p0, p1;
    p0.right = runs[bi];
    p1.left = runs[bk];
    markTwoPairs(row, width, p0, p1);
    return;
  }

  // One valley: its missing partner is sought as a single flank, a rising run to its left or a
  // falling run to its right, whichever is strongest.
  if (pairs.size() == 1) {
    const DPair& pair = pairs[0];
    const float validLeft = pair.getValidLeft();
    const float validRight = pair.getValidRight();
    float best = 0.0f;
    int found = -1;
    bool foundLeft = false;
    for (size_t l = 0; l < n; ++l) {
      const DPoint& r = runs[l];
      if (validLeft > static_cast<float>(r.start)) {
        if (r.sign == 1 && r.strength > best) {
          best = r.strength;
          found = static_cast<int>(l);
          foundLeft = true;
        }
      } else if (static_cast<float>(r.start) > validRight) {
        if (r.sign == -1 && -r.strength > best) {
          best = -r.strength;
          found = static_cast<int>(l);
          foundLeft = false;
        }
      }
    }
    if (found >= 0) {
      DPair extra;
      if (foundLeft) {
        extra.right = runs[found];
        markTwoPairs(row, width, extra, pair);
      } else {
        extra.left = runs[found];
        markTwoPairs(row, width, pair, extra);
      }
      return;
    }
    // No flank of the right direction exists, so the strongest run outside the pair, of either
    // sign, gives the second mark at its window centre. The valley is marked on the side facing
    // that run. The marks may then stand in right-to-left order.
    float bestAbs = 0.0f;
    int chosen = -1;
    for (size_t l = 0; l < n; ++l) {
      const DPoint& r = runs[l];
      if (r.start == pair.left.start || r.start == pair.right.start) continue;
      if (std::fabs(r.strength) > bestAbs) {
        bestAbs = std::fabs(r.strength);
        chosen = static_cast<int>(l);
      }
    }
    if (chosen < 0) return;
    const float mid = (pair.left.start + pair.left.length + pair.right.start) * 0.5f;
    const float c = static_cast<float>(runs[chosen].windowCentre());
    markRow(row, width, c > mid ? pair.getCenterRight2() : pair.getCenterLeft2());
    markRow(row, width, c);
    return;
  }

  // Exactly two valleys are taken as they stand, without the minGap test.
  if (pairs.size() == 2) {
    markTwoPairs(row, width, pairs[0], pairs[1]);
    return;
  }

  // With three or more valleys, the two that bound the strongest band at least minGap wide are
  // chosen. The score adds the magnitudes of all sides present: sides -5 and 8 with -7 and 6 give
  // 26. The two facing sides are required, the outer ones just raise the score.
  float best = 0.0f;
  int bk = -1, bl = -1;
  for (size_t k = 0; k < pairs.size(); ++k) {
    if (!hasSide(pairs[k].right)) continue;
    for (size_t l = k + 1; l < pairs.size(); ++l) {
      if (!hasSide(pairs[l].left)) continue;
      const float gap = pairs[l].getCenterLeft2() - pairs[k].getCenterRight2();
      if (gap < minGap) continue;
      float score = pairs[k].right.strength - pairs[l].left.strength;
      if (hasSide(pairs[k].left)) score -= pairs[k].left.strength;
      if (hasSide(pairs[l].right)) score += pairs[l].right.strength;
      if (score > best) {
        best = score;
        bk = static_cast<int>(k);
        bl = static_cast<int>(l);
      }
    }
  }
  if (bk < 0) return;
  markRow(row, width, pairs[bk].getCenterRight2());
  markRow(row, width, pairs[bl].getCenterLeft2());
}

}  // namespace

RowMarks valleyMarksOfRow(const std::uint8_t* row, int width, float minGap) {
  if (LineScratch* lent = threadLineScratch()) return valleyMarksOfRow(row, width, minGap, *lent);
  LineScratch own;
  return valleyMarksOfRow(row, width, minGap, own);
}

RowMarks valleyMarksOfRow(const std::uint8_t* row, int width, float minGap, LineScratch& scratch) {
  RowMarks marks;
  if (!row || width < 2) return marks;
  std::vector<DPoint>& runs = scratch.runs;
  findRuns(row, width, runs);
  if (runs.size() >= 2) markRowOfRuns(runs, marks, width, minGap, scratch.pairs);
  return marks;
}

// The picture's rows are step bytes apart, while the rows of marks are packed at width. Marks are
// set to 255 and nothing is cleared, so the caller must pass a zeroed mask.
void getMydImage4(const std::uint8_t* data, int step, int width, int height, std::uint8_t* marks,
                  float minGap) {
  if (!data || !marks || width < 2 || height < 1) return;
  for (int r = 0; r < height; ++r) {
    const RowMarks row = valleyMarksOfRow(data + static_cast<size_t>(r) * step, width, minGap);
    for (int k = 0; k < row.count; ++k) marks[static_cast<size_t>(r) * width + row.at[k]] = 255;
  }
}

std::vector<LineSeg> getLines3(const std::uint8_t* marks, int width, int height) {
  std::vector<LineSeg> segments;
  if (LineScratch* lent = threadLineScratch()) {
    getLines3(marks, width, height, segments, *lent);
  } else {
    LineScratch own;
    getLines3(marks, width, height, segments, own);
  }
  return segments;
}

void getLines3(const std::uint8_t* marks, int width, int height, std::vector<LineSeg>& segments,
               LineScratch& scratch) {
  std::vector<std::vector<PointI>>& pool = scratch.pointPool;
  // The point lists must go back to the pool before the clear, which would free their memory.
  for (LineSeg& s : segments) recyclePoints(s.points, pool);
  segments.clear();
  if (!marks || width < 1 || height < 1) return;
  std::vector<std::uint8_t>& used = scratch.used;
  used.assign(static_cast<size_t>(width) * height, 0);
  static const int kColumnOrder[5] = {0, -1, 1, -2, 2};
  std::vector<PointI>& chain = scratch.chain;
  ChainFit fit;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = marks + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      // A row holds a mark or two: its empty stretches are passed eight
      // bytes at a time.
      for (std::uint64_t eight; x + 8 <= width && (std::memcpy(&eight, row + x, 8), eight == 0);) x += 8;
      if (x >= width) break;
      const size_t at = static_cast<size_t>(y) * width + x;
      if (row[x] == 0 || used[at]) continue;
      chain.assign(1, PointI{x, y});
      // The sums have to restart together with the chain: grows expects them to cover exactly the
      // points since start.
      fit.start(chain.front());
      float slope = 0.0f, intercept = 0.0f, error = 0.0f;
      while (growChain(marks, used, width, 0, width, height, kColumnOrder, chain,
                       [&fit](const std::vector<PointI>& t, float& e, float& s, float& b) {
                         // ChainFit gives a verdict and no line, so zeros are passed on; the
                         // values left in slope, intercept and error have no meaning until
                         // getLineT fills them after the loop.
                         e = s = b = 0.0f;
                         return fit.grows(t, g_disFromLine);
                       },
                       slope, intercept, error)) {
      }
      if (chain.size() < 2) continue;
      // The line of the chain's last fit.
      getLineT(chain, g_disFromLine, error, slope, intercept);
      segments.emplace_back();
      if (!pool.empty()) {
        segments.back().points.swap(pool.back());
        pool.pop_back();
      }
      createLine(segments.back(), chain, slope, intercept, error);
    }
  }

  // A width of 16 gives a tolerance of 4 and a width of 40 is capped at 6; a height of 32 gives
  // 12.
  const int xTol = std::min(static_cast<int>(width * 0.25f), 6);
  const int yTol = static_cast<int>(height * 0.4f);
  // A pass repeats the tests of every pair; a pair that failed is not tested
  // again until one of its two segments has taken in another one.
  const size_t n0 = segments.size();
  std::vector<size_t>& id = scratch.ids;
  std::vector<int>& version = scratch.versions;
  // Erasing shifts positions in segments, so the tables are addressed by each segment's first
  // index, kept in id. A version counts how often a segment has taken in another; the -1 in
  // failedAt matches no version, which marks a pair as untested.
  id.resize(n0);
  version.assign(n0, 0);
  for (size_t k = 0; k < n0; ++k) id[k] = k;
  std::vector<std::pair<int, int>>& failedAt = scratch.failedAt;
  failedAt.assign(n0 * n0, {-1, -1});
  // The Hough votes of each segment, cast when it first takes others in
  // and kept while it does: a trial adds the other's votes and takes them
  // back when it fails. They stay for the next pass, where they serve as
  // long as the segment has not changed. Every distance of a point of the
  // window lies below the stride.
  std::vector<LineScratch::SegmentVotes>& segmentVotes = scratch.segmentVotes;
  if (segmentVotes.size() < n0) segmentVotes.resize(n0);
  // The scratch may hold votes from an earlier call; -1 makes them stale while their memory is
  // reused.
  for (size_t k = 0; k < n0; ++k) segmentVotes[k].version = -1;
  // The longest distance in the window is its diagonal: 33 x 25 gives 40, hence a stride of 42.
  const int stride =
      static_cast<int>(std::sqrt(static_cast<double>(width - 1) * (width - 1) +
                                 static_cast<double>(height - 1) * (height - 1))) + 2;
  std::vector<PointI>& both = scratch.joined;
  // Each further pass follows at least one join, which removes a segment, so the loop ends.
  for (bool joined = true; joined;) {
    joined = false;
    for (size_t i = 0; i < segments.size(); ++i) {
      // The box is read once per pass and does not follow joins made in the loop below. Pairs
      // refused by the box are not entered in failedAt, so the next pass tests them against the
      // grown box.
      const float minX = segments[i].minX, maxX = segments[i].maxX;
      const float minY = segments[i].minY, maxY = segments[i].maxY;
      LineScratch::SegmentVotes& mine = segmentVotes[id[i]];
      HoughVotes& votes = mine.votes;
      for (size_t j = i + 1; j < segments.size();) {
        const LineSeg& s = segments[j];
        if (minX - xTol > s.maxX || s.minX > maxX + xTol || minY - yTol > s.maxY || s.minY > maxY + yTol) {
          ++j;
          continue;
        }
        std::pair<int, int>& failed = failedAt[id[i] * n0 + id[j]];
        if (failed.first == version[id[i]] && failed.second == version[id[j]]) {
          ++j;
          continue;
        }
        float error, slope, intercept;
        if (isPotentialParallel(segments[i], s, static_cast<float>(yTol))) {
          // As estimateConnection3, with segment i's votes cast once.
          if (mine.version != version[id[i]]) {
            votes.start(stride);
            votes.add(segments[i].points);
            votes.keep();
            mine.version = version[id[i]];
          }
          votes.add(s.points);
          // Must list the same points as the votes now hold, since getBestLine takes the votes as
          // cast for exactly these.
          both.assign(segments[i].points.begin(), segments[i].points.end());
          both.insert(both.end(), s.points.begin(), s.points.end());
          if (!getBestLine(both, votes, g_disFromLineRomove, error, slope, intercept, scratch)) error = FLT_MAX;
          if (error < g_disFromLine) {
            connect2Line(segments[i], s, slope, intercept, error, scratch);
            votes.keep();
            // The new version voids the failures recorded for segment i, as its points have
            // changed, while its kept votes already include the joined points and stay current.
            mine.version = ++version[id[i]];
            recyclePoints(segments[j].points, pool);
            // Ends the life of s, whose points were used above. id must be erased in step, and j
            // stays because the next segment moves into its place.
            segments.erase(segments.begin() + static_cast<std::ptrdiff_t>(j));
            id.erase(id.begin() + static_cast<std::ptrdiff_t>(j));
            joined = true;
            continue;
          }
          // Brings the votes back to segment i alone, ready for the next trial.
          votes.takeBack(s.points);
        }
        failed = {version[id[i]], version[id[j]]};
        ++j;
      }
    }
  }

  size_t kept = 0;
  for (size_t k = 0; k < segments.size(); ++k) {
    if (segments[k].length >= 4.0f && segments[k].density >= 0.3f) {
      // Swapping rather than overwriting keeps the rejected segments' point lists alive behind
      // kept, so that they can be returned to the pool.
      if (kept != k) std::swap(segments[kept], segments[k]);
      ++kept;
    }
  }
  for (size_t k = kept; k < segments.size(); ++k) recyclePoints(segments[k].points, pool);
  segments.resize(kept);
}

}  // namespace PanelDetector
