// Line fitting, segments, joining tests and crossings.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "HoughLine.h"
#include "LinearRegression.h"
#include "Tuning.h"
#include "dsolar.h"

using namespace PanelDetector;

namespace {

std::vector<PointI> column(int x, int y0, int y1) {
  std::vector<PointI> p;
  for (int y = y0; y <= y1; ++y) p.push_back({x, y});
  return p;
}

LineSeg segmentOf(const std::vector<PointI>& points) {
  float error = 0, slope = 0, intercept = 0;
  EXPECT_TRUE(getLineT(points, 3.0f, error, slope, intercept));
  return createLine(points, slope, intercept, error);
}

TEST(HoughTables, BuiltOnceFromManyThreads) {
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) threads.emplace_back([] { ensureSinCosTable(); });
  for (std::thread& t : threads) t.join();
  ASSERT_EQ(gSins.size(), 90u);
  ASSERT_EQ(gCoses.size(), 90u);
  EXPECT_FLOAT_EQ(gSins[45], 0.0f);
  EXPECT_FLOAT_EQ(gCoses[45], 1.0f);
  EXPECT_NEAR(gSins[0], -std::sqrt(0.5f), 1e-6f);
}

TEST(HoughLines, ColumnPeaksNearThetaZero) {
  const std::vector<LinePolar> lines = getHoughLine(column(10, 0, 9), 3);
  ASSERT_FALSE(lines.empty());
  EXPECT_LE(lines.size(), 3u);
  EXPECT_NEAR(lines[0].theta, 0.0f, 3.0f);
  EXPECT_NEAR(lines[0].normalDistance, 10.0f, 1.0f);
}

// An accumulator of h rows (angles) and w columns (distances) holding the
// given votes at (t, d).
struct Vote {
  int t, d, votes;
};
std::vector<int> accumulator(int w, int h, std::initializer_list<Vote> votes) {
  std::vector<int> acc(static_cast<size_t>(w) * h, 0);
  for (const Vote& v : votes) acc[static_cast<size_t>(v.t) * w + v.d] = v.votes;
  return acc;
}

std::vector<std::pair<int, int>> peakCells(const std::vector<int>& acc, int w, int h, int n = 100) {
  std::vector<LocalHoughPoint> peaks;
  getHoughPeaks(acc, w, h, n, peaks);
  std::vector<std::pair<int, int>> cells;
  for (const LocalHoughPoint& p : peaks) {
    EXPECT_EQ(p.votes, acc[static_cast<size_t>(p.index)]);
    cells.emplace_back(p.index / w, p.index % w);
  }
  return cells;
}

using Cells = std::vector<std::pair<int, int>>;

// The window reaches three cells before a cell and two after it, in rows
// and in columns: a stronger cell three before hides it, three after not.
TEST(HoughPeaks, WindowReachesThreeBeforeAndTwoAfter) {
  const int w = 20, h = 20;
  EXPECT_EQ(peakCells(accumulator(w, h, {{10, 10, 5}, {13, 10, 6}}), w, h), (Cells{{13, 10}, {10, 10}}));
  EXPECT_EQ(peakCells(accumulator(w, h, {{10, 10, 5}, {10, 13, 6}}), w, h), (Cells{{10, 13}, {10, 10}}));
  EXPECT_EQ(peakCells(accumulator(w, h, {{10, 10, 5}, {7, 10, 6}}), w, h), (Cells{{7, 10}}));
  EXPECT_EQ(peakCells(accumulator(w, h, {{10, 10, 5}, {10, 7, 6}}), w, h), (Cells{{10, 7}}));
  EXPECT_EQ(peakCells(accumulator(w, h, {{10, 10, 5}, {12, 12, 6}}), w, h), (Cells{{12, 12}}));
  EXPECT_EQ(peakCells(accumulator(w, h, {{10, 10, 5}, {7, 7, 6}}), w, h), (Cells{{7, 7}}));
}

// Equal neighbours are both peaks; a plateau is not, because too few cells
// of the window have fewer votes.
TEST(HoughPeaks, EqualNeighboursBothPeaksPlateauNone) {
  const int w = 20, h = 20;
  EXPECT_EQ(peakCells(accumulator(w, h, {{10, 10, 4}, {10, 11, 4}, {11, 10, 4}}), w, h),
            (Cells{{10, 10}, {10, 11}, {11, 10}}));
  // A 5 x 5 plateau (rows and columns 8 to 12): the centre's 6 x 6 window
  // holds 25 equal cells and 11 fewer (not more than 18). A cell is a peak
  // where its window holds at most 17 plateau cells; the uneven window makes
  // that (9, 9) and (12, 9), but not (10, 12) or (11, 12).
  std::vector<int> plateau(static_cast<size_t>(w) * h, 0);
  for (int t = 8; t <= 12; ++t)
    for (int d = 8; d <= 12; ++d) plateau[static_cast<size_t>(t) * w + d] = 3;
  const Cells found = peakCells(plateau, w, h);
  EXPECT_EQ(std::count(found.begin(), found.end(), std::make_pair(10, 10)), 0);
  EXPECT_EQ(found, (Cells{{8, 8}, {8, 9}, {8, 10}, {8, 11}, {8, 12}, {9, 8}, {9, 9}, {9, 12}, {10, 8}, {11, 8},
                          {12, 8}, {12, 9}, {12, 12}}));
}

// Windows are clipped at the edges, and half of the clipped window counts.
TEST(HoughPeaks, ClippedWindowsAtTheEdges) {
  // Corner (0, 0): window rows 0..2, columns 0..2, 9 cells; with three
  // equal cells 6 are fewer (more than 4): a peak; with five, 4 are not.
  const int w = 10, h = 10;
  EXPECT_EQ(peakCells(accumulator(w, h, {{0, 0, 2}, {0, 1, 2}, {1, 0, 2}}), w, h),
            (Cells{{0, 0}, {0, 1}, {1, 0}}));
  const Cells five = peakCells(accumulator(w, h, {{0, 0, 2}, {0, 1, 2}, {1, 0, 2}, {1, 1, 2}, {2, 2, 2}}), w, h);
  EXPECT_EQ(std::count(five.begin(), five.end(), std::make_pair(0, 0)), 0);
  // The last column and row: a cell there sees three before it only.
  EXPECT_EQ(peakCells(accumulator(w, h, {{9, 9, 1}}), w, h), (Cells{{9, 9}}));
  EXPECT_TRUE(peakCells(std::vector<int>(static_cast<size_t>(w) * h, 0), w, h).empty());
}

// Most votes first, equal votes in index order (angle row, then distance),
// and only the first n.
TEST(HoughPeaks, OrderAndCount) {
  const int w = 30, h = 30;
  const std::vector<int> acc =
      accumulator(w, h, {{20, 5, 3}, {2, 25, 3}, {2, 5, 7}, {25, 25, 3}, {12, 15, 9}, {20, 25, 7}});
  EXPECT_EQ(peakCells(acc, w, h), (Cells{{12, 15}, {2, 5}, {20, 25}, {2, 25}, {20, 5}, {25, 25}}));
  EXPECT_EQ(peakCells(acc, w, h, 3), (Cells{{12, 15}, {2, 5}, {20, 25}}));
  EXPECT_EQ(peakCells(acc, w, h, 4), (Cells{{12, 15}, {2, 5}, {20, 25}, {2, 25}}));
  EXPECT_TRUE(peakCells(acc, w, h, 0).empty());
}

struct Line {
  float d, theta;
};

std::vector<std::pair<float, float>> grouped(std::initializer_list<Line> lines) {
  std::vector<LinePolar> in;
  for (const Line& l : lines) in.push_back({l.d, l.theta});
  std::vector<std::pair<float, float>> out;
  for (const LinePolar& l : groupHoughLines(in)) out.emplace_back(l.normalDistance, l.theta);
  return out;
}

using Lines = std::vector<std::pair<float, float>>;

TEST(HoughGroups, LinesOfOneDistanceWithinTwoDegrees) {
  // 5 and 7 join (gap 2); 10 is 3 from the range 5..7: a group of its own.
  EXPECT_EQ(grouped({{10, 5}, {10, 7}, {10, 10}}), (Lines{{10, 6.0f}, {10, 10.0f}}));
  // A group widens as it takes lines: 5, 7, 9 and 11 make one group.
  EXPECT_EQ(grouped({{4, 5}, {4, 7}, {4, 9}, {4, 11}}), (Lines{{4, 8.0f}}));
  // Of two groups 2 degrees away the first made takes the line.
  EXPECT_EQ(grouped({{3, 0}, {3, 4}, {3, 2}}), (Lines{{3, 1.0f}, {3, 4.0f}}));
  // The nearest group takes it, not the first.
  EXPECT_EQ(grouped({{3, 0}, {3, 5}, {3, 7}}), (Lines{{3, 0.0f}, {3, 6.0f}}));
  // A theta inside a group's range joins it at once; the result is the mean
  // of the thetas, not the middle of the range.
  EXPECT_EQ(grouped({{3, 0}, {3, 2}, {3, 1}}), (Lines{{3, 1.0f}}));
  EXPECT_EQ(grouped({{3, 0}, {3, 2}, {3, 4}, {3, 1}}), (Lines{{3, 1.75f}}));
  // Distances in the order of their first lines; only equal distances group.
  EXPECT_EQ(grouped({{7, 1}, {6, 1}, {7, 2}, {6, 30}, {8, 1}}),
            (Lines{{7, 1.5f}, {6, 1.0f}, {6, 30.0f}, {8, 1.0f}}));
  EXPECT_TRUE(grouped({}).empty());
}

// One point (5, 0): the accumulator is 5 wide, and only the angles whose
// cosine is below 0.9 give a distance inside it (4); these cells hold one
// vote each and are all peaks. The first three by index (-45, -44 and -43
// degrees) make one group.
TEST(HoughLines, ExactLinesOfOnePoint) {
  const std::vector<LinePolar> lines = getHoughLine({{5, 0}}, 3);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].normalDistance, 4.0f);
  EXPECT_EQ(lines[0].theta, -44.0f);
  const std::vector<LinePolar> more = getHoughLine({{5, 0}}, 90);
  ASSERT_EQ(more.size(), 2u);
  EXPECT_EQ(more[0].normalDistance, 4.0f);
  EXPECT_EQ(more[1].normalDistance, 4.0f);
  // -45..-26 and 26..44 degrees.
  EXPECT_FLOAT_EQ(more[0].theta, -35.5f);
  EXPECT_FLOAT_EQ(more[1].theta, 35.0f);
}

TEST(HoughLines, PointsAtOriginAreACallerError) {
  EXPECT_THROW(getHoughLine(std::vector<PointI>{{0, 0}, {0, 0}}, 3), cv::Exception);
  float e, s, b;
  EXPECT_FALSE(getHoughLine(column(1, 0, 5), 2.0f, e, s, b));
}

TEST(HoughLines, GroupHelpers) {
  ThetaGroup g;
  g.minTheta = g.maxTheta = 5;
  EXPECT_EQ(getThetaDistance({0, 5}, g), 0);
  EXPECT_EQ(getThetaDistance({0, 9}, g), 4);
  expandRange(g, {3, 9});
  EXPECT_EQ(g.maxTheta, 9);
  EXPECT_EQ(g.lines.size(), 1u);
  float slope, intercept;
  convert2LinearLine({10, 0}, slope, intercept);
  EXPECT_FLOAT_EQ(slope, 1000.0f);
  EXPECT_FLOAT_EQ(intercept, -10000.0f);
}

TEST(BestLine, ColumnGivesSteepLine) {
  float error = -1, slope = 0, intercept = 0;
  ASSERT_TRUE(getBestLine(column(10, 0, 9), 2.0f, error, slope, intercept));
  EXPECT_FLOAT_EQ(slope, 1000.0f);
  EXPECT_FLOAT_EQ(intercept, -10000.0f);
  EXPECT_FLOAT_EQ(error, 0.0f);
}

TEST(BestLine, SlantedPoints) {
  std::vector<PointI> p;
  for (int y = 0; y < 30; ++y) p.push_back({20 + y / 3, y});
  float error, slope, intercept;
  ASSERT_TRUE(getBestLine(p, 2.0f, error, slope, intercept));
  EXPECT_NEAR(slope, 3.0f, 0.3f);
  EXPECT_LT(error, 0.5f);
}

struct FitCase {
  const char* name;
  std::vector<PointI> points;
  float maxDist;
  bool ok;
  float slope, intercept, error;
};

class TransposedFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(TransposedFit, GivesLine) {
  const FitCase& c = GetParam();
  float error = -1, slope = -1, intercept = -1;
  ASSERT_EQ(getLineT(c.points, c.maxDist, error, slope, intercept), c.ok);
  if (!c.ok) return;
  EXPECT_NEAR(slope, c.slope, 1e-3f);
  EXPECT_NEAR(intercept, c.intercept, 1e-2f);
  EXPECT_NEAR(error, c.error, 1e-4f);
}

std::vector<PointI> columnThenOutlier() {
  std::vector<PointI> p = column(7, 0, 19);
  p.push_back({17, 20});
  return p;
}

const FitCase kFitCases[] = {
    {"twoPoints", {{0, 0}, {2, 4}}, 3, true, 2, 0, 0},
    {"twoPointsIntegerQuotient", {{0, 0}, {2, 1}}, 3, true, 0, 0, 0},
    {"twoPointsVertical", {{3, 0}, {3, 5}}, 3, true, 1000, -3000, 0},
    {"column", column(7, 0, 5), 3, true, 1000, -7000, 0},
    {"diagonal", {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, 3, true, 1, 0, 0},
    {"horizontal", {{0, 4}, {5, 4}, {9, 4}}, 3, true, 0.001f, 4, 0},
    {"outlierFails", columnThenOutlier(), 3, false, 0, 0, 0},
    {"onePointFails", {{1, 1}}, 3, false, 0, 0, 0},
};
INSTANTIATE_TEST_SUITE_P(LineFit, TransposedFit, ::testing::ValuesIn(kFitCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(LeastSquares, YOnX) {
  float slope, intercept;
  ASSERT_TRUE(getLine(column(4, 0, 6), slope, intercept));
  EXPECT_FLOAT_EQ(slope, 1000.0f);
  EXPECT_FLOAT_EQ(intercept, -4000.0f);
  ASSERT_TRUE(getLine({{0, 1}, {1, 3}, {2, 5}, {3, 7}}, slope, intercept));
  EXPECT_FLOAT_EQ(slope, 2.0f);
  EXPECT_FLOAT_EQ(intercept, 1.0f);
  EXPECT_THROW(getLine({{1, 1}}, slope, intercept), cv::Exception);
}

TEST(LeastSquares, ErrorAndInliers) {
  std::vector<PointI> inliers;
  float error;
  getError({{0, 0}, {1, 0}, {2, 3}}, 0, 0, 2.0f, error, inliers);
  EXPECT_EQ(inliers.size(), 2u);
  EXPECT_FLOAT_EQ(error, 3.0f);
}

TEST(Segments, ColumnOfTwentyMarks) {
  const LineSeg s = segmentOf(column(5, 0, 19));
  EXPECT_NEAR(s.length, 19.0f, 0.05f);
  EXPECT_NEAR(s.density, 20.0f / 19.0f, 0.01f);
  EXPECT_NEAR(s.dir.y, 1.0f, 1e-3f);
  EXPECT_NEAR(s.minY, 0.0f, 0.05f);
  EXPECT_NEAR(s.maxY, 19.0f, 0.05f);
  EXPECT_EQ(s.points.size(), 20u);
  EXPECT_THROW(createLine({{1, 1}}, 0, 0, 0), cv::Exception);
}

TEST(Segments, JoinSortsPointsAlongTheLine) {
  LineSeg a = segmentOf(column(5, 10, 19));
  const LineSeg b = segmentOf(column(5, 0, 6));
  float error, slope, intercept;
  estimateConnection3(a, b, error, slope, intercept);
  EXPECT_LT(error, 0.1f);
  connect2Line(a, b, slope, intercept, error);
  ASSERT_EQ(a.points.size(), 17u);
  EXPECT_EQ(a.points.front().y, 0);
  EXPECT_EQ(a.points.back().y, 19);
  EXPECT_NEAR(a.length, 19.0f, 0.05f);
}

TEST(Segments, ConnectionErrorMeasuresOnlyBestLineInliers) {
  const LineSeg a = segmentOf(column(5, 0, 19));
  const LineSeg b = segmentOf(column(25, 0, 19));
  float error, slope, intercept;
  estimateConnection3(a, b, error, slope, intercept);
  EXPECT_LT(error, 1.0f);
  EXPECT_FALSE(isPotentialParallel(a, b, 8.0f));
  LineSeg scattered;
  scattered.points = {{1, 1}, {2, 30}};
  LineSeg other;
  other.points = {{40, 3}};
  estimateConnection3(scattered, other, error, slope, intercept);
  EXPECT_EQ(error, FLT_MAX);
}

TEST(Segments, BandsOfOneLineCross) {
  const LineSeg a = segmentOf(column(5, 0, 9));
  const LineSeg b = segmentOf(column(6, 16, 30));
  EXPECT_TRUE(isPotentialParallel(a, b, 8.0f));
  EXPECT_FALSE(isPotentialParallel(a, b, 2.0f));
  EXPECT_TRUE(isLineIntersecQuad({0, 5}, {20, 5}, {5, 0}, {10, 0}, {10, 10}, {5, 10}));
  EXPECT_FALSE(isLineIntersecQuad({6, 5}, {8, 5}, {5, 0}, {10, 0}, {10, 10}, {5, 10}));
}

TEST(Segments, CrossingDistance) {
  std::vector<PointI> row;
  for (int x = 0; x <= 20; ++x) row.push_back({x, 10});
  float error, slope, intercept;
  ASSERT_TRUE(getLineT(row, 3, error, slope, intercept));
  const LineSeg horizontal = createLine(row, slope, intercept, error);
  float x, y;
  EXPECT_NEAR(twoLineIntersection(segmentOf(column(8, 0, 20)), horizontal, x, y), 0.0f, 1e-4f);
  EXPECT_NEAR(x, 8.0f, 0.05f);
  EXPECT_NEAR(y, 10.0f, 0.05f);
  EXPECT_NEAR(twoLineIntersection(segmentOf(column(8, 15, 30)), horizontal, x, y), 5.0f, 0.05f);
  EXPECT_NEAR(twoLineIntersection(segmentOf(column(30, 15, 30)), horizontal, x, y), 15.0f, 0.1f);
}

TEST(Segments, BestPairKeepsParallelOnes) {
  std::vector<PointI> shortRow;
  for (int x = 10; x < 30; ++x) shortRow.push_back({x, 30});
  float error, slope, intercept;
  ASSERT_TRUE(getLineT(shortRow, 3, error, slope, intercept));
  std::vector<LineSeg> segs = {segmentOf(column(5, 0, 60)), segmentOf(column(50, 0, 60)),
                               createLine(shortRow, slope, intercept, error)};
  keepBest2(segs, 80);
  ASSERT_EQ(segs.size(), 2u);
  EXPECT_EQ(segs[0].points.front().x, 5);
  EXPECT_EQ(segs[1].points.front().x, 50);
  std::vector<LineSeg> two = {segs[1], segs[0]};
  keepBest2(two, 80);
  EXPECT_EQ(two[0].points.front().x, 50);
}

}  // namespace
