// The line-model cell finder: its cell model, crossings and rectangle groups
// on synthetic segments, and its results on generated panel frames.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "LineModelCells.h"
#include "PanelDetector.h"
#include "PanelFrames.h"

using namespace PanelDetector;

namespace {

// Horizontal segments at the rows and vertical ones at the columns, each
// reaching 5 px beyond the outer lines.
void gridSegments(const std::vector<float>& columns, const std::vector<float>& rows, std::vector<cv::Vec4f>& h,
                  std::vector<cv::Vec4f>& v) {
  // Both lists must be non-empty, since front() and back() are read. With columns 0 to 200 a row
  // segment runs from x -5 to 205, so it passes right through the outer columns instead of just
  // touching them.
  for (float y : rows) h.emplace_back(columns.front() - 5, y, columns.back() + 5, y);
  for (float x : columns) v.emplace_back(x, rows.front() - 5, x, rows.back() + 5);
}

TEST(CellModel, SmallestCellOfTheExpectedProportionsAndItsDiagnostics) {
  std::vector<cv::Vec4f> h, v;
  gridSegments({0, 50, 100, 150, 200}, {0, 30, 60, 90}, h, v);
  std::vector<cv::Point2f> model;
  // Both values start far above any squared side of the grid, so the first fitting cell can
  // replace them.
  float widthPow = 1e30f, lengthPow = 1e30f;
  testing::internal::CaptureStdout();
  findRectangleModel(h, v, model, 400.0f, widthPow, lengthPow, 1.01f, 0.01f);
  const std::string printed = testing::internal::GetCapturedStdout();
  ASSERT_EQ(model.size(), 4u);
  // Every cell is as small: the first in list order stays.
  EXPECT_EQ(model[0], cv::Point2f(0, 0));
  EXPECT_EQ(model[1], cv::Point2f(50, 0));
  EXPECT_EQ(model[2], cv::Point2f(50, 30));
  EXPECT_EQ(model[3], cv::Point2f(0, 30));
  // The results are squared sides, 30 * 30 and 50 * 50, while the printed diagnostics below give
  // the plain lengths 30 and 50.
  EXPECT_FLOAT_EQ(widthPow, 900.0f);
  EXPECT_FLOAT_EQ(lengthPow, 2500.0f);
  EXPECT_NE(printed.find("widthPow30\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("lengthPow50\n"), std::string::npos) << printed;

  // Square cells are not of the expected proportions.
  std::vector<cv::Vec4f> hs, vs;
  gridSegments({0, 40, 80}, {0, 40, 80}, hs, vs);
  // The first call left 900 and 2500 here. They are reset so that the empty result for 40 x 40
  // squares comes from their proportions and not from leftover limits.
  model.clear();
  widthPow = lengthPow = 1e30f;
  testing::internal::CaptureStdout();
  findRectangleModel(hs, vs, model, 400.0f, widthPow, lengthPow, 1.01f, 0.01f);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(model.empty());
}

TEST(CellGroups, EveryCellOfAGridWithCornersInOrder) {
  std::vector<cv::Vec4f> h, v;
  gridSegments({0, 50, 100, 150, 200}, {0, 30, 60, 90}, h, v);
  std::vector<RectF> rects;
  testing::internal::CaptureStdout();
  // No picture is needed to group segments, so an empty one is passed. Five columns and four rows
  // enclose 4 * 3 = 12 cells.
  getPanels(cv::Mat(), rects, h, v);
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("Width: 30\n"), std::string::npos) << printed;
  ASSERT_EQ(rects.size(), 12u);
  for (const RectF& r : rects) {
    // The differences are signed, so they also fix the corner order: top left, top right, bottom
    // right, bottom left. Left and right swapped would give -50 instead of 50.
    EXPECT_FLOAT_EQ(r.corners[1].x - r.corners[0].x, 50.0f);
    EXPECT_FLOAT_EQ(r.corners[2].y - r.corners[1].y, 30.0f);
    EXPECT_FLOAT_EQ(r.corners[3].x, r.corners[0].x);
    EXPECT_FLOAT_EQ(r.corners[2].x, r.corners[1].x);
    EXPECT_FLOAT_EQ(r.corners[3].y, r.corners[2].y);
  }
}

TEST(CellGroups, UprightCellsMatchTheirTopSideAgainstTheModelLength) {
  std::vector<cv::Vec4f> h, v;
  // The same grid with its sides exchanged: cells are 30 wide and 50 high, so the top side of 30
  // does not match a model length of 50 and no rectangle comes out.
  gridSegments({0, 30, 60, 90, 120}, {0, 50, 100, 150}, h, v);
  std::vector<RectF> rects;
  testing::internal::CaptureStdout();
  getPanels(cv::Mat(), rects, h, v);
  // The text is not needed, but the capture has to end here, because gtest allows only one stdout
  // capture at a time.
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(rects.empty());
}

TEST(CellGroups, ACrossingStartsAtMostOneGroup) {
  std::vector<cv::Vec4f> h, v;
  gridSegments({0, 50, 100}, {0, 30, 60}, h, v);
  std::vector<InterPoint2f> crossings;
  getLinesIntersectionPoints(h, v, crossings, 0.2f, 5.0f, true);
  ASSERT_EQ(crossings.size(), 9u);
  // Checks that the crossings come out sorted: none may order before its predecessor. getRects
  // below receives them in this order.
  for (size_t i = 1; i < crossings.size(); ++i) EXPECT_FALSE(PointSort(crossings[i], crossings[i - 1]));
  std::vector<std::vector<InterPoint2f>> groups;
  // 900 and 2500 are the squared cell sides 30 and 50. Three by three crossings enclose 2 * 2 = 4
  // cells, so four groups are expected although there are nine possible starts.
  getRects(900.0f, 2500.0f, crossings, static_cast<int>(crossings.size()), groups, 1.3f, 0.2f);
  ASSERT_EQ(groups.size(), 4u);
  // The shared middle crossing belongs to all four groups.
  int withMiddle = 0;
  for (const auto& g : groups)
    for (const InterPoint2f& p : g) withMiddle += p.point == cv::Point2f(50, 30);
  EXPECT_EQ(withMiddle, 4);

  // Crossings outside the segments count only when asked for.
  std::vector<InterPoint2f> outside;
  // The column at x = 43 passes 3 px beyond the end of the row segment at x = 40, and with the
  // last argument false this crossing is returned.
  getLinesIntersectionPoints({cv::Vec4f(0, 0, 40, 0)}, {cv::Vec4f(43, -20, 43, 20)}, outside, 0.2f, 5.0f, false);
  EXPECT_EQ(outside.size(), 1u);
  outside.clear();
  // Here the crossing (30, 0) lies inside both segments, and the same flag leaves it out: false
  // selects the outside crossings instead of adding them to the inside ones.
  getLinesIntersectionPoints({cv::Vec4f(0, 0, 40, 0)}, {cv::Vec4f(30, -20, 30, 20)}, outside, 0.2f, 5.0f, false);
  EXPECT_TRUE(outside.empty());
}

TEST(LineModelHelpers, DotsCrossingLinksAndTolerances) {
  EXPECT_NEAR(getDot({0, 0, 10, 0}, {0, 0, 0, 5}), 0.0f, 1e-6f);
  // The second segment runs from right to left, so the result is -1. Lengths 10 and 5 do not show
  // in it, as it is the cosine between the directions.
  EXPECT_NEAR(getDot({0, 0, 10, 0}, {5, 0, 0, 0}), -1.0f, 1e-6f);
  float out = 0;
  getDot({0, 0, 1, 1}, {0, 0, 1, 0}, out);
  EXPECT_NEAR(out, std::sqrt(0.5f), 1e-6f);

  struct Tol {
    float value, reference, tolerance;
    bool expected;
  };
  // With reference 0 the tolerance acts as an absolute limit: 1 is within 1.5, 2 is not. With
  // reference 100 it is a factor: 105 is below 110, 111 is above. The sign of the value is ignored
  // (-105 passes), but that of the reference is not (-100 fails).
  const Tol tols[] = {{-1.0f, 0.0f, 1.5f, true}, {2.0f, 0.0f, 1.5f, false}, {105.0f, 100.0f, 1.1f, true},
                      {-105.0f, 100.0f, 1.1f, true}, {111.0f, 100.0f, 1.1f, false}, {100.0f, -100.0f, 1.1f, false}};
  for (const Tol& t : tols) EXPECT_EQ(checkPositiveNumber(t.value, t.reference, t.tolerance), t.expected) << t.value;

  // Crossings are linked by a segment they share: p and q have b in common, q and r have c. p and
  // r share none, although the vertical segment of r passes through the start of a.
  const cv::Vec4f a(0, 0, 10, 0), b(5, -5, 5, 5), c(0, 20, 10, 20);
  const InterPoint2f p{{5, 0}, a, b}, q{{5, 20}, c, b}, r{{0, 20}, c, cv::Vec4f(0, -5, 0, 25)};
  EXPECT_TRUE(isOnLine(p, q));
  EXPECT_TRUE(isOnLine(q, r));
  EXPECT_FALSE(isOnLine(p, r));
}

TEST(CellCheck, OffByDefaultAndEmptyWithoutCells) {
  std::vector<RectF> rects(1);
  rects[0].corners[1] = {10, 0};
  // The picture is flat grey with no cell in it, yet the rectangle stays in the list: with the
  // default settings validateCells drops nothing here.
  const cv::Mat pic(40, 40, CV_8UC1, cv::Scalar(100));
  validateCells(pic.data, static_cast<int>(pic.step), pic.cols, pic.rows, rects);
  EXPECT_EQ(rects.size(), 1u);
}

}  // namespace
