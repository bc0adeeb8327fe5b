// The panel-row direction of visible pictures.
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "PanelDetector.h"
#include "PanelFrames.h"

using namespace PanelDetector;

namespace {

const double kDegree = CV_PI / 180.0;

// Equal dark rectangles on a bright ground, turned by angleRad clockwise on screen.
cv::Mat rectanglesPicture(double angleRad) {
  cv::Mat picture(400, 500, CV_8UC3, cv::Scalar(210, 210, 210));
  const cv::Point2f centre(250, 200);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) {
      const cv::RotatedRect box(centre + cv::Point2f(static_cast<float>((c - 1.5) * 90), static_cast<float>((r - 1) * 70)),
                                cv::Size2f(70, 40), 0);
      cv::Point2f p[4];
      box.points(p);
      cv::Point q[4];
      for (int k = 0; k < 4; ++k) {
        const cv::Point2f d = p[k] - centre;
        const float cs = static_cast<float>(std::cos(angleRad)), sn = static_cast<float>(std::sin(angleRad));
        q[k] = cv::Point(static_cast<int>(std::lround(centre.x + cs * d.x - sn * d.y)),
                         static_cast<int>(std::lround(centre.y + sn * d.x + cs * d.y)));
      }
      cv::fillConvexPoly(picture, q, 4, cv::Scalar(90, 40, 30), cv::LINE_AA);
    }
  }
  return picture;
}

struct AngleCase {
  const char* name;
  Polygons polygons;
  double expected;
};

class SideAngle : public ::testing::TestWithParam<AngleCase> {};

TEST_P(SideAngle, AveragesNearHorizontalFirstSides) {
  EXPECT_NEAR(getAngle(&GetParam().polygons), GetParam().expected, 1e-9);
}

const AngleCase kAngleCases[] = {
    {"none", {}, 0.0},
    {"axisAligned", {{{0, 0}, {10, 0}, {10, 5}, {0, 5}}}, 0.0},
    {"slightlyUpIsNegative", {{{0, 10}, {10, 9}, {10, 20}, {0, 20}}}, std::atan2(-1.0, 10.0)},
    {"leftwardSideCountsFromItsEnd", {{{10, 0}, {0, 1}, {0, 10}, {10, 10}}}, std::atan2(-1.0, 10.0)},
    {"leftwardSteepSideDoesNotCount", {{{10, 0}, {0, 12}, {0, 30}, {10, 30}}}, 0.0},
    // Turned counter-clockwise, traced from the top-right corner: the first
    // side points left and counts as its reverse, the second is steep.
    {"counterClockwiseOutline", {{{70, 0}, {0, 12}, {6, 47}, {76, 35}}}, std::atan2(-12.0, 70.0)},
    {"onlyThirdSideQualifies", {{{0, 0}, {0, 10}, {5, 20}, {20, 21}}}, 0.0},
    {"onlyClosingSideQualifies", {{{0, 10}, {0, 0}, {2, 30}, {-10, 10}}}, 0.0},
    {"twoPointsIgnored", {{{0, 0}, {10, 3}}}, 0.0},
    {"mean", {{{0, 0}, {10, 1}, {10, 10}, {0, 10}}, {{0, 0}, {10, 3}, {10, 10}, {0, 10}}},
     (std::atan2(1.0, 10.0) + std::atan2(3.0, 10.0)) / 2},
};
INSTANTIATE_TEST_SUITE_P(PanelAngle, SideAngle, ::testing::ValuesIn(kAngleCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(PanelAngle, RepeatedSquaresCountOnce) {
  const cv::Mat picture = rectanglesPicture(0.0);
  Polygons squares;
  findSquares(&picture, &squares);
  Polygons others, panels;
  findPanels(&picture, &others, &panels);
  // Every rectangle is found at several levels and channels; each distinct
  // quadrilateral stays once.
  EXPECT_GT(squares.size(), 2 * panels.size());
  EXPECT_GE(panels.size(), 12u);
  for (size_t i = 0; i < panels.size(); ++i)
    for (size_t j = i + 1; j < panels.size(); ++j) EXPECT_NE(panels[i], panels[j]) << i << " " << j;
  Polygons panelsOnly;
  findPanels(&picture, nullptr, &panelsOnly);
  EXPECT_EQ(panelsOnly, panels);
}

TEST(PanelAngle, PlainColourGivesNothing) {
  const cv::Mat plain(300, 400, CV_8UC3, cv::Scalar(20, 120, 60));
  Polygons squares;
  findSquares(&plain, &squares);
  EXPECT_TRUE(squares.empty());
  EXPECT_EQ(getPanelAngle(plain), 0.0);
}

// The polygon approximation puts corners on the cut corners of the traced
// outlines, which skews sides by a pixel or two: a few hundredths of a radian.
TEST(PanelAngle, EqualRectangles) {
  EXPECT_NEAR(getPanelAngle(rectanglesPicture(0.0)), 0.0, 0.05);
  EXPECT_NEAR(getPanelAngle(rectanglesPicture(10 * kDegree)), 0.1745, 0.05);
}

// The outlines of rectangles turned counter-clockwise start at a corner
// from which neither of the first two sides points right; such rows read as
// 0 while only sides pointing right counted.
TEST(PanelAngle, CounterClockwiseRows) {
  EXPECT_NEAR(getPanelAngle(rectanglesPicture(-20 * kDegree)), -20 * kDegree, 0.05);
  EXPECT_NEAR(getPanelAngle(rectanglesPicture(-10 * kDegree)), -10 * kDegree, 0.05);
}

TEST(PanelAngle, PathGoesThroughTheLoader) {
  const cv::Mat picture = rectanglesPicture(10 * kDegree);
  std::wstring asked;
  const double found = getPanelAngle(L"C:\\data\\DJI_0001.JPG", [&](const wchar_t* path) {
    asked = path;
    return picture;
  });
  EXPECT_EQ(asked, L"C:\\data\\DJI_0001.JPG");
  EXPECT_NEAR(found, 0.1745, 0.05);
  EXPECT_EQ(getPanelAngle(L"missing.jpg", [](const wchar_t*) { return cv::Mat(); }), 0.0);
  EXPECT_EQ(getPanelAngle(L"bad.jpg", [](const wchar_t*) -> cv::Mat { throw std::runtime_error("x"); }), 0.0);
  EXPECT_EQ(getPanelAngle(nullptr, [&](const wchar_t*) { return picture; }), 0.0);
  EXPECT_EQ(getPanelAngle(L"x.jpg", PictureLoader()), 0.0);
}

class GeneratedRows : public ::testing::TestWithParam<double> {};

TEST_P(GeneratedRows, DirectionWithinTwoDegrees) {
  VisiblePictureSpec spec;
  spec.angleRad = GetParam() * kDegree;
  spec.seed = 11;
  const double found = getPanelAngle(makeVisiblePicture(spec));
  std::printf("rows at %.1f degrees: found %.2f degrees\n", GetParam(), found / kDegree);
  EXPECT_NEAR(found / kDegree, GetParam(), 2.0);
}

INSTANTIATE_TEST_SUITE_P(PanelAngle, GeneratedRows,
                         ::testing::Values(-30.0, -10.0, -5.0, 0.0, 4.0, 5.0, 10.0, 17.0, 25.0, 30.0, 35.0));

// Angles found on generated rows, as the detector gave them when they were
// recorded: a faster search must find the same squares.
struct RecordedAngle {
  int degrees;
  double found;
};

class RecordedRows : public ::testing::TestWithParam<RecordedAngle> {};

TEST_P(RecordedRows, SameAngleAsRecorded) {
  VisiblePictureSpec spec;
  spec.angleRad = GetParam().degrees * kDegree;
  spec.seed = static_cast<std::uint32_t>(50 + GetParam().degrees);
  EXPECT_DOUBLE_EQ(getPanelAngle(makeVisiblePicture(spec)), GetParam().found);
}

const RecordedAngle kRecordedAngles[] = {
    {-40, -0.68695355422700699},
    {-35, -0.60450384564420423},
    {-30, -0.51800775417308997},
    {-25, -0.43675233876376501},
    {-20, -0.35532729528021983},
    {-15, -0.271598512256567},
    {-10, -0.14424249081906601},
    {-5, -0.060093257827611712},
    {0, -0.022565463454236389},
    {5, 0.061234165140427475},
    {10, 0.14498746417754174},
    {15, 0.25926820631312242},
    {20, 0.35455805936639123},
    {25, 0.43699428806250956},
    {30, 0.51861280389127085},
    {35, 0.60439869895375742},
    {40, 0.68689536739293655},
};
INSTANTIATE_TEST_SUITE_P(PanelAngle, RecordedRows, ::testing::ValuesIn(kRecordedAngles),
                         [](const auto& i) {
                           const int d = i.param.degrees;
                           return (d < 0 ? "minus" : "plus") + std::to_string(d < 0 ? -d : d);
                         });

}  // namespace
