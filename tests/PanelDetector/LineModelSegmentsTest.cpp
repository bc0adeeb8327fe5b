// The line-model segment finder: dark gap marks of grey rows, their chaining
// into segments with fit sums, and the dark lines of whole pictures.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "LineModelSegments.h"

using namespace PanelDetector;

namespace {

std::vector<int> marksOfRow(const std::vector<int>& values) {
  const int width = static_cast<int>(values.size());
  std::vector<std::uint8_t> row(values.begin(), values.end()), marks(width, 0);
  getMydImage5(row.data(), width, width, 1, marks.data());
  std::vector<int> at;
  for (int x = 0; x < width; ++x)
    if (marks[x]) at.push_back(x);
  return at;
}

// A flat row of base with a valley: falls by depth over fall steps starting at
// from, stays flat for bottom pixels, rises back over rise steps.
std::vector<int> valleyRow(int width, int base, int from, int fall, int bottom, int rise, int depth) {
  std::vector<int> v(width, base);
  int x = from;
  for (int k = 1; k <= fall; ++k) v[x + k] = base - depth * k / fall;
  x += fall;
  for (int k = 1; k <= bottom; ++k) v[x + k] = base - depth;
  x += bottom;
  for (int k = 1; k <= rise; ++k) v[x + k] = base - depth + depth * k / rise;
  for (int k = x + rise + 1; k < width; ++k) v[k] = base;
  return v;
}

struct MarkCase {
  const char* name;
  std::vector<int> row;
  std::vector<int> marks;
};

class GapMarks : public ::testing::TestWithParam<MarkCase> {};

TEST_P(GapMarks, MarkTheGapCentre) { EXPECT_EQ(marksOfRow(GetParam().row), GetParam().marks); }

const MarkCase kMarkCases[] = {
    {"flat", std::vector<int>(40, 120), {}},
    // Three falling and three rising steps of 20, adjacent: one two-sided pair
    // marked at (start 10 + length 3 + start 13) / 2.
    {"narrowValley", valleyRow(40, 200, 10, 3, 0, 3, 60), {13}},
    {"valleyOneFlatPixel", valleyRow(40, 200, 10, 3, 1, 3, 60), {14}},
    // Two-step sides are runs of count 2: never kept.
    {"twoStepSides", valleyRow(40, 200, 10, 2, 0, 2, 60), {}},
    // 1.5 grey levels per pixel is below the strength of 2.
    {"softSides", valleyRow(40, 200, 10, 4, 0, 4, 6), {}},
    // A wide flat bottom: a steep side stands alone at its window centre, but
    // the last run of a row only ever takes part as a valley's rising side.
    {"wideBottom", valleyRow(40, 200, 5, 3, 10, 3, 60), {6}},
    {"wideBottomThenMore", [] {
       std::vector<int> v = valleyRow(40, 200, 5, 3, 10, 3, 60);
       for (int x = 30; x < 40; ++x) v[x] = 200 - 20 * std::min(x - 29, 3);
       return v;
     }(), {6, 19}},
};

INSTANTIATE_TEST_SUITE_P(Rows, GapMarks, ::testing::ValuesIn(kMarkCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LrSupport, FitMatchesClosedForm) {
  // y = 0.5 x + 3 exactly on even x.
  std::vector<PointI> points;
  for (int x = 0; x <= 20; x += 2) points.push_back({x, x / 2 + 3});
  lr_support s;
  s.calc(points);
  float slope = 0, intercept = 0;
  ASSERT_TRUE(s.getLine(static_cast<std::int64_t>(points.size()), slope, intercept));
  EXPECT_NEAR(slope, 0.5f, 1e-5f);
  EXPECT_NEAR(intercept, 3.0f, 1e-4f);

  lr_support a, b;
  a.calc({points.begin(), points.begin() + 4});
  b.calc({points.begin() + 4, points.end()});
  const lr_support sum = a + b;
  EXPECT_EQ(sum.sumX, s.sumX);
  EXPECT_EQ(sum.sumXX, s.sumXX);
  EXPECT_EQ(sum.sumY, s.sumY);
  EXPECT_EQ(sum.sumYY, s.sumYY);
  EXPECT_EQ(sum.sumXY, s.sumXY);

  lr_support vertical;
  vertical.calc({{5, 0}, {5, 1}, {5, 2}});
  EXPECT_FALSE(vertical.getLine(3, slope, intercept));
}

std::vector<std::uint8_t> columnMarks(int width, int height, int x, int y0, int y1) {
  std::vector<std::uint8_t> marks(static_cast<size_t>(width) * height, 0);
  for (int y = y0; y < y1; ++y) marks[static_cast<size_t>(y) * width + x] = 255;
  return marks;
}

TEST(Chaining, ColumnGivesOneSegmentAndGapsAreJoined) {
  std::vector<std::uint8_t> marks = columnMarks(20, 60, 7, 5, 25);
  std::vector<LineSeg2> segs = getLines6(marks.data(), 20, 60);
  ASSERT_EQ(segs.size(), 1u);
  EXPECT_NEAR(segs[0].length, 19.0f, 0.1f);
  EXPECT_NEAR(segs[0].p1.x, 7.0f, 0.01f);

  // A gap of eight rows splits the chain; the parts lie on one line and join.
  for (int y = 25; y < 50; ++y) marks[static_cast<size_t>(y) * 20 + 7] = y < 33 ? 0 : 255;
  segs = getLines6(marks.data(), 20, 60);
  ASSERT_EQ(segs.size(), 1u);
  EXPECT_EQ(segs[0].points.size(), 37u);
  EXPECT_NEAR(segs[0].p2.y - segs[0].p1.y, 44.0f, 0.5f);
}

TEST(Chaining, SingleMarkGivesNothingTwoMarksTheTwoPointLine) {
  std::vector<std::uint8_t> marks(30 * 30, 0);
  marks[10 * 30 + 10] = 255;
  EXPECT_TRUE(getLines6(marks.data(), 30, 30).empty());
  marks[14 * 30 + 11] = 255;
  const std::vector<LineSeg2> segs = getLines6(marks.data(), 30, 30);
  ASSERT_EQ(segs.size(), 1u);
  EXPECT_FLOAT_EQ(segs[0].slope, 4.0f);  // the integer quotient 4 / 1
  EXPECT_NEAR(segs[0].length, std::sqrt(17.0f), 0.01f);
}

TEST(Joining, CollinearSegmentsPickALineThatServesBoth) {
  std::vector<PointI> a, b;
  for (int x = 0; x < 20; ++x) a.push_back({x, 2 * x / 10 + 5});
  for (int x = 30; x < 50; ++x) b.push_back({x, 2 * x / 10 + 5});
  LineSeg2 sa = createLine2(a, 0.2f, 5.0f, 0.0f), sb = createLine2(b, 0.2f, 5.0f, 0.0f);
  float error = -1, slope = 0, intercept = 0;
  const int kind = estimateConnection4(&sa, &sb, error, slope, intercept);
  EXPECT_GE(kind, 0);
  EXPECT_LT(error, 1.0f);
  EXPECT_NE(sa.lr.sumX, 0);

  // A segment far off the first one's line: no line serves both.
  std::vector<PointI> c;
  for (int x = 0; x < 20; ++x) c.push_back({x, 40});
  LineSeg2 sc = createLine2(c, 0.0f, 40.0f, 0.0f);
  const int far = estimateConnection4(&sa, &sc, error, slope, intercept);
  EXPECT_TRUE(far == -1 || error > 4.0f);
}

// Bright picture with dark lines 3 px wide at the given columns and rows.
cv::Mat gridPicture(int width, int height, const std::vector<int>& columns, const std::vector<int>& rows) {
  cv::Mat pic(height, width, CV_8UC1, cv::Scalar(200));
  for (int x : columns) cv::rectangle(pic, cv::Rect(x - 1, 0, 3, height), cv::Scalar(60), cv::FILLED);
  for (int y : rows) cv::rectangle(pic, cv::Rect(0, y - 1, width, 3), cv::Scalar(60), cv::FILLED);
  cv::GaussianBlur(pic, pic, cv::Size(5, 5), 1.0);
  return pic;
}

bool hasSegmentNear(const std::vector<cv::Vec4f>& segs, bool vertical, float at, float minLength) {
  for (const cv::Vec4f& s : segs) {
    const float pos = vertical ? (s[0] + s[2]) / 2 : (s[1] + s[3]) / 2;
    const float len = std::hypot(s[2] - s[0], s[3] - s[1]);
    if (std::fabs(pos - at) <= 1.5f && len >= minLength) return true;
  }
  return false;
}

TEST(SolarCanny, FindsKnownDarkLines) {
  const std::vector<int> columns = {30, 90, 150}, rows = {25, 70};
  const cv::Mat pic = gridPicture(180, 100, columns, rows);
  std::vector<cv::Vec4f> vertical, horizontal;
  solarCanny(pic.data, static_cast<int>(pic.step), pic.cols, pic.rows, vertical, horizontal);
  for (int x : columns) EXPECT_TRUE(hasSegmentNear(vertical, true, static_cast<float>(x), 60.0f)) << x;
  for (int y : rows) EXPECT_TRUE(hasSegmentNear(horizontal, false, static_cast<float>(y), 100.0f)) << y;
  for (const cv::Vec4f& s : vertical) EXPECT_LT(std::fabs(s[2] - s[0]), std::fabs(s[3] - s[1]) * 0.2f + 1.0f);
  for (const cv::Vec4f& s : horizontal) EXPECT_LT(std::fabs(s[3] - s[1]), std::fabs(s[2] - s[0]) * 0.2f + 1.0f);
}

TEST(SolarCanny, PictureWithoutGapsGivesNothing) {
  const cv::Mat pic(60, 80, CV_8UC1, cv::Scalar(150));
  std::vector<cv::Vec4f> vertical, horizontal;
  solarCanny(pic.data, static_cast<int>(pic.step), pic.cols, pic.rows, vertical, horizontal);
  EXPECT_TRUE(vertical.empty());
  EXPECT_TRUE(horizontal.empty());
}

}  // namespace
