// Line fitting, segments, joining tests and crossings.
#include <cfloat>
#include <cmath>
#include <thread>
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
