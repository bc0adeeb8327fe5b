// The shortcuts of the line machinery give exactly what the plain
// computations give: votes taken back or searched between trials, a chain's
// fit grown from its sums, the whole-degree and sigmoid tables, the box test
// of crossing sides, the order of two joined segments' points and the best
// pair chosen with the buffers of the others kept for reuse.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "HoughLine.h"
#include "LinearRegression.h"
#include "UtilFuncs.h"
#include "dsolar.h"
#include "geometry_util.h"

using namespace PanelDetector;

namespace {

std::vector<PointI> noisyLine(std::mt19937& random, int n, float slope, float x0, float y0) {
  std::normal_distribution<float> jitter(0.0f, 0.8f);
  std::vector<PointI> points;
  for (int k = 0; k < n; ++k) {
    const float y = y0 + static_cast<float>(k);
    const float x = x0 + slope * static_cast<float>(k) + jitter(random);
    points.push_back({std::max(0, static_cast<int>(std::lround(x))), static_cast<int>(y)});
  }
  return points;
}

std::vector<LinePolar> linesOf(HoughVotes& votes) {
  std::vector<LinePolar> lines;
  votes.lines(3, lines);
  return lines;
}

void expectSameLines(const std::vector<LinePolar>& a, const std::vector<LinePolar>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t k = 0; k < a.size(); ++k) {
    EXPECT_EQ(a[k].normalDistance, b[k].normalDistance) << k;
    EXPECT_EQ(a[k].theta, b[k].theta) << k;
  }
}

TEST(HoughVotes, TrialsTakenBackAndKeptActAsVotesCastAgain) {
  std::mt19937 random(7);
  const int stride = 120;
  for (int round = 0; round < 20; ++round) {
    const std::vector<PointI> own = noisyLine(random, 5 + round * 3, 0.1f * (round % 7) - 0.3f, 30, 4);
    const std::vector<PointI> other = noisyLine(random, 6, 0.05f, 40, 50);
    // Votes that held something else at another stride before.
    HoughVotes trial;
    trial.start(200);
    trial.add(other);
    trial.start(stride);
    trial.add(own);
    trial.keep();
    HoughVotes cast;
    cast.start(stride);
    cast.add(own);
    expectSameLines(linesOf(trial), linesOf(cast));

    // A trial taken back, then one that stays.
    trial.add(other);
    cast.add(other);
    expectSameLines(linesOf(trial), linesOf(cast));
    trial.takeBack(other);
    HoughVotes fresh;
    fresh.start(stride);
    fresh.add(own);
    expectSameLines(linesOf(trial), linesOf(fresh));
    trial.add(other);
    trial.keep();
    expectSameLines(linesOf(trial), linesOf(cast));

    // The accumulator's spare distances change nothing.
    std::vector<PointI> both = own;
    both.insert(both.end(), other.begin(), other.end());
    expectSameLines(linesOf(trial), getHoughLine(both, 3));
  }
}

// Searched votes remember their rows' maxima and raise them as points come;
// the box of the points, and with it the existing distances, grows.
TEST(HoughVotes, SearchesBetweenSmallTrialsActAsVotesCastAgain) {
  std::mt19937 random(11);
  const int stride = 160;
  for (int round = 0; round < 10; ++round) {
    std::vector<PointI> all = noisyLine(random, 8, 0.2f * (round % 5) - 0.4f, 20, 10);
    const std::vector<PointI> more = noisyLine(random, 12, 0.3f, 25 + 4 * round, 30);
    HoughVotes trial;
    trial.start(stride);
    trial.add(all);
    trial.keep();
    linesOf(trial);
    for (size_t k = 0; k < more.size(); ++k) {
      const std::vector<PointI> one{more[k]};
      trial.add(one);
      if (k % 3 == 2) {
        linesOf(trial);
        trial.takeBack(one);
      } else {
        all.push_back(more[k]);
        trial.keep();
      }
      HoughVotes cast;
      cast.start(stride);
      cast.add(all);
      expectSameLines(linesOf(trial), linesOf(cast));
    }
  }
}

// The peaks as the definition gives them: every cell tested, the peaks
// sorted by votes (most first) and then by index.
std::vector<LocalHoughPoint> peaksOfEveryCell(const std::vector<int>& acc, int w, int h, int n) {
  std::vector<LocalHoughPoint> all;
  for (int t = 0; t < h; ++t) {
    for (int d = 0; d < w; ++d) {
      const int v = acc[static_cast<size_t>(t) * w + d];
      if (v <= 0) continue;
      int fewer = 0, cells = 0;
      bool higher = false;
      for (int r = std::max(0, t - 3); r <= std::min(h - 1, t + 2); ++r) {
        for (int c = std::max(0, d - 3); c <= std::min(w - 1, d + 2); ++c) {
          const int u = acc[static_cast<size_t>(r) * w + c];
          higher = higher || u > v;
          fewer += u < v;
          ++cells;
        }
      }
      if (!higher && fewer > cells / 2) all.push_back({t * w + d, v});
    }
  }
  std::stable_sort(all.begin(), all.end(), accumCompare);
  if (static_cast<int>(all.size()) > n) all.resize(static_cast<size_t>(n));
  return all;
}

TEST(HoughPeaks, AsEveryCellTestedAndSorted) {
  std::mt19937 random(11);
  for (int round = 0; round < 300; ++round) {
    const int w = 1 + static_cast<int>(random() % 40), h = 1 + static_cast<int>(random() % 30);
    const int most = 1 + static_cast<int>(random() % (round % 3 == 0 ? 4 : 60));
    std::vector<int> acc(static_cast<size_t>(w) * h, 0);
    const int voted = static_cast<int>(random() % (static_cast<unsigned>(w * h) + 1));
    for (int k = 0; k < voted; ++k) acc[random() % acc.size()] = 1 + static_cast<int>(random() % most);
    const int n = 1 + static_cast<int>(random() % 6);
    std::vector<LocalHoughPoint> peaks;
    getHoughPeaks(acc, w, h, n, peaks);
    const std::vector<LocalHoughPoint> expected = peaksOfEveryCell(acc, w, h, n);
    ASSERT_EQ(peaks.size(), expected.size()) << round;
    for (size_t k = 0; k < peaks.size(); ++k) {
      EXPECT_EQ(peaks[k].index, expected[k].index) << round << " " << k;
      EXPECT_EQ(peaks[k].votes, expected[k].votes) << round << " " << k;
    }
  }
}

// A chain grown the way the valley marks grow one: a point a row or a few
// rows down, mostly along a line, sometimes off it.
TEST(ChainFit, GrowsAsGetLineTOfTheWholeChain) {
  std::mt19937 random(5);
  std::uniform_int_distribution<int> step(1, 4), side(-2, 2), off(0, 9);
  for (int round = 0; round < 200; ++round) {
    const float maxDist = 0.5f + 0.25f * static_cast<float>(round % 8);
    std::vector<PointI> chain{{50 + round % 20, round % 7}};
    ChainFit fit;
    fit.start(chain.front());
    for (int k = 0; k < 40; ++k) {
      const PointI last = chain.back();
      const int dx = off(random) == 0 ? 4 * side(random) : side(random) / 2;
      chain.push_back({last.x + dx, last.y + step(random)});
      float error, slope, intercept;
      const bool whole = getLineT(chain, maxDist, error, slope, intercept);
      ASSERT_EQ(fit.grows(chain, maxDist), whole) << round << " " << k;
      if (!whole) chain.pop_back();
    }
  }
}

TEST(LineConversion, WholeDegreesAsComputed) {
  std::vector<float> thetas;
  for (int g = -90; g <= 90; ++g) thetas.push_back(static_cast<float>(g));
  for (float t : {-44.5f, -0.25f, 0.5f, 12.333f, 44.75f, 90.5f, -91.0f}) thetas.push_back(t);
  for (float theta : thetas) {
    LinePolar line;
    line.normalDistance = 37.0f;
    line.theta = theta;
    float slope, intercept;
    convert2LinearLine(line, slope, intercept);
    const float a = theta / 180.0f * static_cast<float>(CV_PI);
    const float s = std::sin(a), c = std::cos(a);
    const float expectedSlope = s == 0.0f ? 1000.0f : -c / s;
    const float expectedIntercept = s == 0.0f ? -1000.0f * 37.0f / c : 37.0f / s;
    EXPECT_EQ(slope, expectedSlope) << theta;
    EXPECT_EQ(intercept, expectedIntercept) << theta;
  }
}

TEST(Sigmoid, TableGivesTheComputedValue) {
  std::vector<float> xs;
  // Run strengths are sums of grey steps over one to four steps.
  for (int k = -1020; k <= 1020; ++k)
    for (int count = 1; count <= 4; ++count) xs.push_back(static_cast<float>(k) / static_cast<float>(count) - 6.0f);
  for (float x : {0.1f, -3.3f, 299.99f, 300.0f, 301.0f, -300.5f, 1e30f, -1e30f}) xs.push_back(x);
  for (float x : xs) EXPECT_EQ(sigmoidOfFloat(x), sigmoid(x)) << x;
  EXPECT_TRUE(std::isnan(sigmoidOfFloat(std::nanf(""))));
}

// The crossing test of a segment with a quadrilateral's sides, every side
// computed.
bool crossesEverySideComputed(Vector2F p, Vector2F q, const Vector2F c[4]) {
  for (int i = 0; i < 4; ++i) {
    float x, y;
    const Vector2F a = c[i], b = c[(i + 1) % 4];
    if (twoLineIntersection(p.x, p.y, q.x, q.y, a.x, a.y, b.x, b.y, x, y) == 3) return true;
  }
  return false;
}

TEST(Segments, BoxTestKeepsEveryCrossing) {
  std::mt19937 random(11);
  std::uniform_real_distribution<float> at(0.0f, 60.0f);
  int crossing = 0;
  for (int round = 0; round < 20000; ++round) {
    const Vector2F p{at(random), at(random)}, q{at(random), at(random)};
    Vector2F c[4];
    for (Vector2F& v : c) v = {at(random) * 0.3f + 20.0f, at(random) * 0.3f + 20.0f};
    if (round % 5 == 0) c[1] = c[0];  // a side of no length
    const bool expected = crossesEverySideComputed(p, q, c);
    crossing += expected;
    ASSERT_EQ(isLineIntersecQuad(p, q, c[0], c[1], c[2], c[3]), expected) << round;
  }
  EXPECT_GT(crossing, 1000);
}

TEST(Segments, JoinOrdersPointsAsOneSortByKeyAndPlace) {
  std::mt19937 random(5);
  for (int round = 0; round < 200; ++round) {
    std::vector<PointI> first = noisyLine(random, 8 + round % 20, 0.2f, 20, 0);
    std::vector<PointI> second = noisyLine(random, 3 + round % 9, 0.2f, 24, 18);
    if (round % 3 == 0) std::shuffle(second.begin(), second.end(), random);
    if (round % 4 == 1) first.push_back(first.front());  // a repeated point
    LineSeg a = createLine(first, 5.0f, -100.0f, 0.0f);
    const LineSeg b = createLine(second, 5.0f, -100.0f, 0.0f);
    // The order of one sort of both segments' points by their key along the
    // direction of the longer one, ties in their places.
    const Vector2F d = b.points.size() >= a.points.size() ? b.dir : a.dir;
    struct Keyed {
      float key;
      int place;
      PointI point;
    };
    std::vector<Keyed> keyed;
    for (const PointI& p : a.points) keyed.push_back({p.x * d.x + p.y * d.y, static_cast<int>(keyed.size()), p});
    for (const PointI& p : b.points) keyed.push_back({p.x * d.x + p.y * d.y, static_cast<int>(keyed.size()), p});
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& l, const Keyed& r) {
      return l.key < r.key || (l.key == r.key && l.place < r.place);
    });
    connect2Line(a, b, 5.0f, -100.0f, 0.0f);
    ASSERT_EQ(a.points.size(), keyed.size());
    for (size_t k = 0; k < keyed.size(); ++k) {
      ASSERT_EQ(a.points[k].x, keyed[k].point.x) << round << " " << k;
      ASSERT_EQ(a.points[k].y, keyed[k].point.y) << round << " " << k;
    }
  }
}

TEST(Segments, BestPairWithScratchKeepsThePairAndPoolsTheOthers) {
  std::mt19937 random(11);
  std::uniform_real_distribution<float> lean(-0.3f, 0.3f);
  std::uniform_int_distribution<int> start(0, 60), length(4, 40);
  for (int round = 0; round < 100; ++round) {
    std::vector<LineSeg> segments;
    const size_t count = 3 + round % 6;
    for (size_t k = 0; k < count; ++k) {
      const float dx = lean(random);
      const float x0 = static_cast<float>(start(random)), y0 = static_cast<float>(start(random));
      // Points down the rows, x = x0 + dx (y - y0): the line y = x / dx + c.
      const float slope = 1.0f / (std::fabs(dx) < 0.01f ? 0.01f : dx);
      segments.push_back(createLine(noisyLine(random, length(random), dx, x0, y0), slope, y0 - slope * x0, 0.0f));
    }
    std::vector<LineSeg> plain = segments;
    keepBest2(plain, 80);
    LineScratch scratch;
    scratch.pointPool.clear();
    keepBest2(segments, 80, scratch);
    ASSERT_EQ(segments.size(), plain.size()) << round;
    for (size_t k = 0; k < plain.size(); ++k) {
      ASSERT_EQ(segments[k].points.size(), plain[k].points.size()) << round;
      for (size_t m = 0; m < plain[k].points.size(); ++m) {
        EXPECT_EQ(segments[k].points[m].x, plain[k].points[m].x);
        EXPECT_EQ(segments[k].points[m].y, plain[k].points[m].y);
      }
    }
    EXPECT_EQ(scratch.pointPool.size(), count - plain.size()) << round;
    for (const std::vector<PointI>& buffer : scratch.pointPool) {
      EXPECT_TRUE(buffer.empty());
      EXPECT_GT(buffer.capacity(), 0u);
    }
  }
}

}  // namespace
