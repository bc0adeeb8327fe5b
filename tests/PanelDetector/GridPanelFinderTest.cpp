// The grid walk over segment crossings: cells of a generated grid of
// segments, its rectangle test and its neighbour looks.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "GridPanelFinder.h"

using namespace PanelDetector;

namespace {

// Each segment spans the full grid and ends on the outermost lines. The given order is kept, so
// shuffled positions give shuffled segments. Both lists need at least one entry, because the
// results of minmax_element are dereferenced.
void grid(const std::vector<float>& columns, const std::vector<float>& rows, std::vector<cv::Vec4f>& v,
          std::vector<cv::Vec4f>& h) {
  const auto [top, bottom] = std::minmax_element(rows.begin(), rows.end());
  const auto [left, right] = std::minmax_element(columns.begin(), columns.end());
  for (float x : columns) v.emplace_back(x, *top, x, *bottom);
  for (float y : rows) h.emplace_back(*left, y, *right, y);
}

TEST(GridPanels, OneCellPerGridSquareOfTheExpectedRatio) {
  std::vector<cv::Vec4f> v, h;
  // Cells of 50 x 30 px (ratio 1.67), the segments given in shuffled order.
  grid({120, 20, 220, 70, 170}, {70, 10, 130, 40, 100}, v, h);
  // The three entries put in beforehand must be gone afterwards: five columns and five rows leave
  // 4 * 4 = 16 cells.
  std::vector<RectF> rects(3);
  getPanels2(v, h, 240, 150, rects);
  ASSERT_EQ(rects.size(), 16u);
  // The corners go from top left over top right and bottom right to bottom left.
  for (const RectF& r : rects) {
    EXPECT_FLOAT_EQ(r.corners[1].x - r.corners[0].x, 50.0f);
    EXPECT_FLOAT_EQ(r.corners[0].y, r.corners[1].y);
    EXPECT_FLOAT_EQ(r.corners[2].y - r.corners[1].y, 30.0f);
    EXPECT_FLOAT_EQ(r.corners[3].x, r.corners[0].x);
    EXPECT_FLOAT_EQ(r.corners[3].y, r.corners[2].y);
  }
  // Raster order of the starting crossings.
  EXPECT_FLOAT_EQ(rects.front().corners[0].x, 20.0f);
  EXPECT_FLOAT_EQ(rects.front().corners[0].y, 10.0f);
  EXPECT_FLOAT_EQ(rects.back().corners[0].x, 170.0f);
  EXPECT_FLOAT_EQ(rects.back().corners[0].y, 100.0f);
}

TEST(GridPanels, SquareCellsAndEmptyInputGiveNothing) {
  std::vector<cv::Vec4f> v, h;
  // Square cells of 60 px: no pair of neighbours within gMaxLen has the ratio.
  grid({0, 60, 120}, {0, 60, 120}, v, h);
  std::vector<RectF> rects;
  getPanels2(v, h, 130, 130, rects);
  EXPECT_TRUE(rects.empty());
  // Neither missing segments nor, further down, a picture of zero size may yield a cell.
  getPanels2({}, {}, 100, 100, rects);
  EXPECT_TRUE(rects.empty());
  getPanels2(v, h, 0, 0, rects);
  EXPECT_TRUE(rects.empty());
}

// A crossing whose lines run exactly along x and y; tests that need line indices set them
// afterwards.
intersec_point at(int x, int y) {
  intersec_point p;
  p.x = x;
  p.y = y;
  p.hdx = 1;
  p.vdy = 1;
  return p;
}

struct RectCase {
  const char* name;
  intersec_point corners[4];
  bool ok;
};

class GridRectTest : public ::testing::TestWithParam<RectCase> {};

TEST_P(GridRectTest, Decides) {
  // The start values are negative, so an accepted rectangle must have overwritten the angle sum to
  // pass the check below.
  float angleSum = -1, deviation = -1;
  EXPECT_EQ(checkRect(GetParam().corners, 0, angleSum, deviation), GetParam().ok);
  if (GetParam().ok) {
    EXPECT_LT(deviation, 40.0f);
    EXPECT_GE(angleSum, 0.0f);
  }
}

// The sides of the slight parallelogram lean by 4 px over 30, about 8 degrees, and those of the
// strong one by 20 px, about 34. The trapezoid's sides lean by about 18 degrees in opposite
// directions.
const RectCase kRectCases[] = {
    {"rectangle", {at(0, 0), at(50, 0), at(50, 30), at(0, 30)}, true},
    {"slightParallelogram", {at(0, 0), at(50, 0), at(54, 30), at(4, 30)}, true},
    {"strongParallelogram", {at(0, 0), at(50, 0), at(70, 30), at(20, 30)}, false},
    {"trapezoid", {at(0, 0), at(50, 0), at(60, 30), at(-10, 30)}, false},
};

INSTANTIATE_TEST_SUITE_P(Quads, GridRectTest, ::testing::ValuesIn(kRectCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GridLooks, SameLineFirstThenDirectionAndExclusions) {
  intersec_point p = at(0, 0);
  p.hIndex = 1;
  p.vIndex = 1;
  intersec_point offLine = at(30, 2), onLine = at(60, 0), tooClose = at(5, 0), below = at(0, 30);
  offLine.hIndex = 2;
  onLine.hIndex = 1;
  tooClose.hIndex = 1;
  below.vIndex = 1;
  // The results below are positions in this list, so its order matters.
  const std::vector<intersec_point> candidates = {offLine, tooClose, onLine, below};
  const float limit = std::cos(15.0f * 3.14159265f / 180.0f);
  // The crossing at x = 60 wins over the nearer one at x = 30 because it shares the line index of
  // p. With it excluded, the other is taken, as it is only about 4 degrees off the 15 allowed by
  // the limit. With both excluded, the one at 5 px is still refused and the result is -1.
  EXPECT_EQ(lookRight(p, candidates, {}, limit), 2);
  EXPECT_EQ(lookRight(p, candidates, {2}, limit), 0);
  EXPECT_EQ(lookRight(p, candidates, {0, 2}, limit), -1);
  EXPECT_EQ(lookDown(p, candidates, {}, limit), 3);
  EXPECT_TRUE(areWeHere(2, 0, {0, 1, 2}));
  EXPECT_FALSE(areWeHere(2, 5, {0, 1, 2}));
}

}  // namespace
