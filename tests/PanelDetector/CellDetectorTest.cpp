// The cell detector: window test, size filters, corner order and merging.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "CellDetector.h"
#include "PanelFrames.h"
#include "Tuning.h"
#include "geometry_util.h"

using namespace PanelDetector;

namespace {

// Corners run clockwise on screen from the top left (y grows downwards), and calcBound comes last
// because the bound is taken from them. The long and short sides are not set here, so tests that
// filter by size call setCellSides themselves. The merge cases use angleSum as the score, where
// the lower value wins.
Rect3 boxCell(float x, float y, float w, float h, float angleSum = 0.0f) {
  Rect3 c;
  c.corners[0] = {x, y};
  c.corners[1] = {x + w, y};
  c.corners[2] = {x + w, y + h};
  c.corners[3] = {x, y + h};
  c.angleSum = angleSum;
  c.calcBound();
  return c;
}

// Keeps the corners in the order given and leaves the bound uncalculated, so a bound seen after
// orderRect3Corners was set by that call. The list may hold four corners at most, as std::copy
// does not check the room in the array.
Rect3 cellOf(std::initializer_list<Vector2F> corners, float longSide, float shortSide) {
  Rect3 c;
  std::copy(corners.begin(), corners.end(), c.corners);
  c.longSide = longSide;
  c.shortSide = shortSide;
  return c;
}

// Compares place by place, so the right corners with another starting point or direction fail.
void expectCorners(const Rect3& c, std::initializer_list<Vector2F> expected) {
  int k = 0;
  for (const Vector2F& e : expected) {
    EXPECT_FLOAT_EQ(c.corners[k].x, e.x) << "corner " << k;
    EXPECT_FLOAT_EQ(c.corners[k].y, e.y) << "corner " << k;
    ++k;
  }
}

TEST(CornerOrder, Normalisation) {
  // Down, right, up is counter-clockwise on screen, so the order has to be reversed while (0, 0)
  // stays first.
  Rect3 square = cellOf({{0, 0}, {0, 10}, {10, 10}, {10, 0}}, 10, 10);
  orderRect3Corners(square);
  expectCorners(square, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});

  Rect3 ccw = cellOf({{0, 10}, {20, 10}, {20, 0}, {0, 0}}, 20, 10);
  orderRect3Corners(ccw);
  expectCorners(ccw, {{0, 0}, {20, 0}, {20, 10}, {0, 10}});
  EXPECT_FLOAT_EQ(ccw.longSide, 20.0f);

  // Already clockwise but starting at the bottom right: only the starting corner has to move, by
  // two places.
  Rect3 fromRight = cellOf({{20, 10}, {0, 10}, {0, 0}, {20, 0}}, 20, 10);
  orderRect3Corners(fromRight);
  expectCorners(fromRight, {{0, 0}, {20, 0}, {20, 10}, {0, 10}});
  EXPECT_FLOAT_EQ(fromRight.left, 0.0f);
  EXPECT_FLOAT_EQ(fromRight.bottom, 10.0f);

  Rect3 clockwise = cellOf({{0, 0}, {20, 0}, {20, 10}, {0, 10}}, 20, 10);
  orderRect3Corners(clockwise);
  expectCorners(clockwise, {{0, 0}, {20, 0}, {20, 10}, {0, 10}});
}

// keptLefts and keptTops must be equally long, because the test checks the result's size against
// keptLefts alone and then indexes both.
struct MergeCase {
  const char* name;
  std::vector<Rect3> cells;
  std::vector<float> keptLefts;  // of the result, in order
  std::vector<float> keptTops;
};

class Merge : public ::testing::TestWithParam<MergeCase> {};

TEST_P(Merge, KeepsOnePerGroup) {
  std::vector<Rect3> cells = GetParam().cells;
  const std::vector<Rect3> merged = mergeRect(cells);
  ASSERT_EQ(merged.size(), GetParam().keptLefts.size());
  for (size_t i = 0; i < merged.size(); ++i) {
    EXPECT_FLOAT_EQ(merged[i].left, GetParam().keptLefts[i]);
    EXPECT_FLOAT_EQ(merged[i].top, GetParam().keptTops[i]);
  }
}

// Boxes at y 0 and 5 share 50 of their 100 square pixels, and the one with angleSum 0.1 beats 0.3,
// hence top 5. The 12 x 13 box loses despite its better score 0.0, its area being 156 against 100.
// The diagonal pairs pin the behaviour at gaps of 7 (17 - 10, merged) and 5 (15 - 10, kept apart)
// on both axes. The last two cases with several survivors also fix the order of the result: left 0
// comes before 15, and 0, 50, 100 follow each other whatever the input order.
const MergeCase kMergeCases[] = {
    {"halfOverlapKeepsBetterScore", {boxCell(0, 0, 10, 10, 0.3f), boxCell(0, 5, 10, 10, 0.1f)}, {0}, {5}},
    {"tooLargeMemberDropped", {boxCell(0, 0, 10, 10, 0.3f), boxCell(0, 0, 12, 13, 0.0f)}, {0}, {0}},
    {"apartSevenMerges", {boxCell(0, 0, 10, 10, 0.1f), boxCell(17, 17, 10, 10, 0.2f)}, {0}, {0}},
    {"apartFiveStaysSeparate", {boxCell(15, 15, 10, 10), boxCell(0, 0, 10, 10)}, {0, 15}, {0, 15}},
    {"farApart", {boxCell(100, 0, 10, 10), boxCell(0, 0, 10, 10), boxCell(50, 50, 10, 10)}, {0, 50, 100}, {0, 50, 0}},
    {"empty", {}, {}, {}},
};
// The case name becomes part of the test's name, so each must be unique and made of characters
// GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(CellDetector, Merge, ::testing::ValuesIn(kMergeCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(CellSizes, PairWeightedMeans) {
  std::vector<Rect3> cells = {boxCell(0, 0, 40, 24), boxCell(0, 0, 24, 40), boxCell(0, 0, 42, 25)};
  // The functions work through pointers, so the rotated and ratio values they store can be read
  // back from cells.
  std::vector<Rect3*> refs = {&cells[0], &cells[1], &cells[2]};
  float W, H;
  getSameAverageSize(refs, W, H);
  // For comparison, with the 24 x 40 cell turned to 40 x 24 the plain means are 122 / 3 = 40.67
  // and 73 / 3 = 24.33. Without the turn the width would come out near 35.
  EXPECT_NEAR(W, 40.6f, 0.5f);
  EXPECT_NEAR(H, 24.3f, 0.5f);
  EXPECT_EQ(cells[1].rotated, 1);
  EXPECT_EQ(cells[0].rotated, 0);
  float r;
  getSameAverageRatio(refs, r);
  EXPECT_NEAR(r, 1.67f, 0.03f);
  EXPECT_NEAR(cells[2].ratio, 1.68f, 0.01f);

  // One cell forms no pair, so the mean is NaN. Ordered comparisons with NaN are false, and both
  // filters must then keep the cell instead of emptying the list.
  std::vector<Rect3*> one = {&cells[0]};
  getSameAverageSize(one, W, H);
  EXPECT_TRUE(std::isnan(W));
  std::vector<Rect3> kept = {cells[0]};
  removeBySize(kept, W, H);
  removeByRatio(kept, W, 0.3f);
  EXPECT_EQ(kept.size(), 1u);
}

TEST(CellSizes, Filters) {
  EXPECT_TRUE(isGoodSize(boxCell(0, 0, 40, 24), 40, 24));
  // This box and the next are given their own size as the expected one, so they are refused for
  // their dimensions alone. The 80 x 24 box after them is refused for being twice the expected
  // width.
  EXPECT_FALSE(isGoodSize(boxCell(0, 0, 40, 8), 40, 8));
  EXPECT_FALSE(isGoodSize(boxCell(0, 0, 90, 24), 90, 24));
  EXPECT_FALSE(isGoodSize(boxCell(0, 0, 80, 24), 40, 24));
  // Against 40 x 24, the second box is 1.4 times too long and the third about 1.6 times too high;
  // each has one side that fits.
  std::vector<Rect3> cells = {boxCell(0, 0, 40, 24), boxCell(0, 0, 56, 24), boxCell(0, 0, 40, 38)};
  for (Rect3& c : cells) setCellSides(c);
  removeBySize(cells, 40, 24);
  ASSERT_EQ(cells.size(), 1u);
  // The long to short ratios are 1.67, 1.0 and 1.67. The square is 0.67 away, beyond the 0.3
  // allowed, while the upright cell stays because its ratio ignores orientation; its right edge at
  // 24 identifies it below.
  std::vector<Rect3> ratios = {boxCell(0, 0, 40, 24), boxCell(0, 0, 40, 40), boxCell(0, 0, 24, 40)};
  for (Rect3& c : ratios) setCellSides(c);
  removeByRatio(ratios, 1.67f, 0.3f);
  ASSERT_EQ(ratios.size(), 2u);
  EXPECT_FLOAT_EQ(ratios[1].right, 24.0f);
}

TEST(CellWindow, FindsOneCell) {
  cv::Mat window(80, 80, CV_8U, cv::Scalar(40));
  cv::rectangle(window, cv::Rect(20, 25, 40, 24), cv::Scalar(220), cv::FILLED);
  cv::GaussianBlur(window, window, cv::Size(0, 0), 0.8);
  Rect3 cell;
  ASSERT_TRUE(checkCellWindow(window.data, 80, 80, 40.0f, 100.0f, 200.0f, cell));
  // The cell's place in the window plus the offset (100, 200) passed in: 20 + 100 = 120, 25 + 200
  // = 225, and 60 and 49 for the far corner.
  const Vector2F expected[4] = {{120, 225}, {160, 225}, {160, 249}, {120, 249}};
  for (const Vector2F& e : expected) {
    float best = 1e9f;
    // The nearest found corner is taken, so this test does not depend on the corner order.
    for (const Vector2F& c : cell.corners) best = std::min(best, std::hypot(c.x - e.x, c.y - e.y));
    EXPECT_LT(best, 2.5f);
  }
  EXPECT_LT(cell.angleSum, 0.15f);
  cv::Mat flat(80, 80, CV_8U, cv::Scalar(128));
  EXPECT_FALSE(checkCellWindow(flat.data, 80, 80, 40.0f, 0, 0, cell));
}

// The second scan's test reads the pixels from the truncated corner 0 of its
// window and places the crossings from the corner as given.
TEST(CellWindow, SecondScanShiftsByTheWindowCornerItself) {
  cv::Mat picture(120, 140, CV_8U, cv::Scalar(40));
  cv::rectangle(picture, cv::Rect(40, 45, 40, 24), cv::Scalar(220), cv::FILLED);
  cv::GaussianBlur(picture, picture, cv::Size(0, 0), 0.8);
  const auto window = [](float x, float y) {
    RectF w;
    w.corners[0] = {x, y};
    w.corners[1] = {x + 80, y};
    w.corners[2] = {x + 80, y + 80};
    w.corners[3] = {x, y + 80};
    return w;
  };
  Rect3 whole, fraction;
  const int step = static_cast<int>(picture.step);
  ASSERT_TRUE(checkCell2(picture.data, step, picture.cols, picture.rows, window(20, 20), 40, 24, whole));
  // Corner (20.75, 20.5) truncates to (20, 20), so both calls read the same pixels and may differ
  // only by the fraction 0.75, 0.5. Rounding the corner instead would read from column 21 and
  // break the equality.
  ASSERT_TRUE(checkCell2(picture.data, step, picture.cols, picture.rows, window(20.75f, 20.5f), 40, 24, fraction));
  for (int k = 0; k < 4; ++k) {
    EXPECT_FLOAT_EQ(fraction.corners[k].x, whole.corners[k].x + 0.75f) << k;
    EXPECT_FLOAT_EQ(fraction.corners[k].y, whole.corners[k].y + 0.5f) << k;
  }
}

class Detector : public ::testing::Test {
protected:
  // The detector reads one byte per pixel, so the three-channel picture is reduced to a single
  // grey channel first.
  static cv::Mat grey(const PanelFrameSpec& spec) {
    cv::Mat bgr = temperatureToGrey(makePanelFrame(spec).temperature), g;
    cv::cvtColor(bgr, g, cv::COLOR_BGR2GRAY);
    return g;
  }
};

TEST_F(Detector, NothingWithoutContrastOrRoom) {
  // Starts with three stale cells to show that the detector empties the output even when it finds
  // nothing.
  std::vector<Rect3> out(3);
  cv::Mat flat(200, 240, CV_8U, cv::Scalar(90));
  detectSolarCell(flat.data, static_cast<int>(flat.step), flat.cols, flat.rows, out);
  EXPECT_TRUE(out.empty());
  // Has full contrast but only 9 columns and 12 rows, so the size alone must rule it out.
  cv::Mat tiny(12, 9, CV_8U, cv::Scalar(0));
  cv::rectangle(tiny, cv::Rect(2, 2, 5, 6), cv::Scalar(255), cv::FILLED);
  detectSolarCell(tiny.data, static_cast<int>(tiny.step), tiny.cols, tiny.rows, out);
  EXPECT_TRUE(out.empty());
  // A size is given with no pixels, so the call has to return before reading any.
  detectSolarCell(nullptr, 0, 10, 10, out);
  EXPECT_TRUE(out.empty());
}

TEST_F(Detector, FindsCellsAndHonoursStopFlag) {
  PanelFrameSpec spec;
  spec.width = 320;
  spec.height = 256;
  const cv::Mat g = grey(spec);
  std::vector<Rect3> out;
  detectSolarCell(g.data, static_cast<int>(g.step), g.cols, g.rows, out);
  EXPECT_GT(out.size(), 20u);
  for (const Rect3& c : out) {
    const float xy[8] = {c.corners[0].x, c.corners[0].y, c.corners[1].x, c.corners[1].y,
                         c.corners[2].x, c.corners[2].y, c.corners[3].x, c.corners[3].y};
    EXPECT_TRUE(isClockwise(xy, 4));
    EXPECT_LE(c.corners[0].x, c.corners[2].x);
    EXPECT_GE(c.longSide, c.shortSide);
  }
  // The flag is a global shared with the other tests in this process, so it is reset before the
  // check. The output still holds the cells of the first run, which the stopped run must clear.
  gStopDetect = 1;
  detectSolarCell(g.data, static_cast<int>(g.step), g.cols, g.rows, out);
  gStopDetect = 0;
  EXPECT_TRUE(out.empty());
}

TEST_F(Detector, StepOfZeroEnds) {
  const int saved = gMaxLen;
  // The point is that the call returns at all: a scan with a step of zero would never advance. The
  // saved value goes back before the check so that later tests see the usual length.
  gMaxLen = 1;
  std::vector<Rect3> out;
  cv::Mat g(64, 64, CV_8U, cv::Scalar(10));
  detectSolarCell(g.data, static_cast<int>(g.step), g.cols, g.rows, out);
  gMaxLen = saved;
  EXPECT_TRUE(out.empty());
}

}  // namespace
