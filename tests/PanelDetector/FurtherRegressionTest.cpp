// Further line fits against closed-form lines, and the dominant edge
// direction of generated pictures at known angles.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "FurtherRegression.h"

using namespace PanelDetector;

namespace {

struct FitCase {
  const char* name;
  // Flat x, y pairs, so the number of points is half the number of values.
  std::vector<int> xy;
  bool ok;
  float slope, intercept;
};

class PairFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(PairFit, MatchesClosedForm) {
  const FitCase& c = GetParam();
  // Both start at 9 so that the failing cases, which expect 0, prove that a failed fit writes
  // zeros and does not leave its outputs untouched.
  float slope = 9, intercept = 9;
  EXPECT_EQ(getLine(c.xy.data(), static_cast<int>(c.xy.size() / 2), slope, intercept), c.ok);
  EXPECT_NEAR(slope, c.slope, 1e-4f);
  EXPECT_NEAR(intercept, c.intercept, 1e-3f);
}

// In the vertical case n times the sum of xx equals the square of the sum of x (3 * 48 = 12 * 12),
// so the slope's denominator is zero.
const FitCase kFitCases[] = {
    {"exactLine", {0, 1, 1, 3, 2, 5, 3, 7}, true, 2.0f, 1.0f},
    // (0,0), (1,1), (2,1), (3,3): n 4, sums x 6, xx 14, y 5, xy 12; slope
    // (4*12 - 6*5) / (4*14 - 36) = 0.9, intercept (14*5 - 6*12) / 20 = -0.1.
    {"scattered", {0, 0, 1, 1, 2, 1, 3, 3}, true, 0.9f, -0.1f},
    {"verticalFails", {4, 0, 4, 1, 4, 2}, false, 0.0f, 0.0f},
    {"noPointsFails", {}, false, 0.0f, 0.0f},
};

INSTANTIATE_TEST_SUITE_P(Pairs, PairFit, ::testing::ValuesIn(kFitCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FurtherFits, DistanceLimitsErrorsAndTwoPointLines) {
  const int xy[] = {0, 0, 1, 1, 2, 1, 3, 3};
  float slope, intercept, error = -1;
  // The farthest point, (2, 1), lies 0.7 / sqrt(1.81) = 0.52 from the fitted line, between the two
  // limits 1.0 and 0.3.
  EXPECT_TRUE(getLine(xy, 4, 1.0f, slope, intercept));
  EXPECT_FALSE(getLine(xy, 4, 0.3f, slope, intercept));
  // The same scattered points pass with a limit of 0, so zero means no limit here, not an exact
  // fit.
  ASSERT_TRUE(getLine(xy, 4, 0.0f, slope, intercept, error));
  // Residuals 0.1, 0.2, -0.7, 0.4 from y = 0.9 x - 0.1, squared over 1 + 0.81, summed.
  EXPECT_NEAR(error, (0.01f + 0.04f + 0.49f + 0.16f) / 1.81f, 1e-4f);

  // The truncated slope gives y = 2 x - 1, which passes through the first point but yields 7
  // instead of 8 at the second.
  EXPECT_TRUE(getLine(PointI{1, 1}, PointI{4, 8}, slope, intercept));
  EXPECT_FLOAT_EQ(slope, 2.0f);  // 7 / 3 as an integer quotient
  EXPECT_FLOAT_EQ(intercept, -1.0f);
  // A vertical pair gets the slope 1000 in place of an infinite one, and the intercept is -1000 *
  // 5, without the point's y.
  getLine(PointI{5, 1}, PointI{5, 9}, slope, intercept);
  EXPECT_FLOAT_EQ(slope, 1000.0f);
  EXPECT_FLOAT_EQ(intercept, -5000.0f);

  const std::vector<PointI> points = {{0, 1}, {1, 3}, {2, 5}, {3, 7}};
  ASSERT_TRUE(getLine(points, 0.5f, error, slope, intercept));
  EXPECT_NEAR(slope, 2.0f, 1e-5f);
  EXPECT_NEAR(error, 0.0f, 1e-5f);
  ASSERT_TRUE(getLine2(points, 0.5f, error, slope, intercept));
  EXPECT_NEAR(intercept, 1.0f, 1e-4f);
  EXPECT_FALSE(getLine(std::vector<PointI>{{0, 0}}, 1.0f, error, slope, intercept));
  // An ordinary least-squares line through these would be about y = 0.17 x + 0.57, leaving the
  // spike at x = 3 some 4.9 away, far over the limit of 1.
  EXPECT_FALSE(getLine2({{0, 0}, {1, 0}, {2, 0}, {3, 6}, {4, 0}, {5, 0}}, 1.0f, error, slope, intercept));
}

TEST(FurtherFits, ExcludeDropsAtMostAFifth) {
  std::vector<PointI> points;
  for (int x = 0; x < 10; ++x) points.push_back({x, 2 * x + 1});
  float error, slope, intercept;
  std::vector<PointI> oneOff = points;
  // Ten points allow two removals. Dropping this one leaves nine exactly on y = 2 x + 1, hence the
  // error of zero.
  oneOff[4].y += 30;
  ASSERT_TRUE(getLineExclude(oneOff, 0.5f, error, slope, intercept));
  EXPECT_NEAR(slope, 2.0f, 1e-4f);
  EXPECT_NEAR(intercept, 1.0f, 1e-3f);
  EXPECT_NEAR(error, 0.0f, 1e-4f);

  // Three far points need three removals; only two are allowed.
  std::vector<PointI> threeOff = points;
  threeOff[1].y += 30;
  threeOff[5].y -= 30;
  threeOff[8].y += 40;
  EXPECT_FALSE(getLineExclude(threeOff, 0.5f, error, slope, intercept));
}

TEST(FurtherFits, TransposeLine) {
  // Solving y = 2 x + 4 for x gives x = 0.5 y - 2.
  float slope = 2.0f, intercept = 4.0f;
  ASSERT_TRUE(transposeLine(slope, intercept));
  EXPECT_FLOAT_EQ(slope, 0.5f);
  EXPECT_FLOAT_EQ(intercept, -2.0f);
  // A horizontal line cannot be written as x over y, so the call fails and must leave the
  // intercept as it was.
  slope = 0.0f;
  intercept = 3.0f;
  EXPECT_FALSE(transposeLine(slope, intercept));
  EXPECT_FLOAT_EQ(intercept, 3.0f);
}

TEST(DLines, LengthsDirectionsAndCrossings) {
  std::vector<DLine> lines;
  line2dLine({cv::Vec4f(0, 0, 3, 4), cv::Vec4f(0, 0, 0, 2), cv::Vec4f(5, 5, 0, 5)}, lines);
  ASSERT_EQ(lines.size(), 3u);
  // lengthPow is the squared length: 9 + 16 = 25.
  EXPECT_FLOAT_EQ(lines[0].lengthPow, 25.0f);
  // The direction is the cosine to the x axis, 3 / 5 here. Its sign follows the order of the end
  // points, so the line from x 5 to x 0 gives -1.
  EXPECT_NEAR(findDirect(lines[0]), 0.6f, 1e-6f);
  EXPECT_NEAR(findDirect(lines[2]), -1.0f, 1e-6f);
  // Only the line of length 2 goes; the two of length 5 stay.
  removeShortLines(lines, 5.0f);
  EXPECT_EQ(lines.size(), 2u);
  EXPECT_TRUE(isIntersecting(cv::Vec4f(0, 0, 10, 10), cv::Vec4f(0, 10, 10, 0)));
  // The first segment stops at (4, 4), short of (5, 5) where its extension would meet the other,
  // so segments are tested and not endless lines.
  EXPECT_FALSE(isIntersecting(cv::Vec4f(0, 0, 4, 4), cv::Vec4f(0, 10, 10, 0)));
}

// Bright panels of 60 x 36 px with dark gaps, turned by the angle about the
// picture centre.
cv::Mat panelField(double angleDeg) {
  cv::Mat pic(400, 400, CV_8UC1, cv::Scalar(40));
  const cv::Point2f centre(200, 200);
  const double a = angleDeg * CV_PI / 180.0;
  const float c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
  // The pitch of 66 x 42 px leaves gaps of 6 px. The field spans 528 x 504 px, more than the
  // picture, so some panels are cut by its border and fillConvexPoly clips them.
  for (int row = -6; row < 6; ++row) {
    for (int col = -4; col < 4; ++col) {
      const float x0 = col * 66.0f, y0 = row * 42.0f;
      const cv::Point2f local[4] = {{x0, y0}, {x0 + 60, y0}, {x0 + 60, y0 + 36}, {x0, y0 + 36}};
      std::vector<cv::Point> quad;
      for (const cv::Point2f& p : local)
        quad.emplace_back(static_cast<int>(std::lround(centre.x + p.x * c - p.y * s)),
                          static_cast<int>(std::lround(centre.y + p.x * s + p.y * c)));
      cv::fillConvexPoly(pic, quad, cv::Scalar(200), cv::LINE_AA);
    }
  }
  return pic;
}

class Incline : public ::testing::TestWithParam<double> {};

TEST_P(Incline, FindsTheEdgeDirection) {
  const double deg = GetParam();
  const float found = checkIncline(panelField(deg));
  // The result is the angle to the x axis, folded into 0 to 90 degrees; the
  // edges run at deg and deg + 90.
  const double foundDeg = found * 180.0 / CV_PI;
  // For 30 degrees the edges run at 30 and 120, the latter folding to 60, so either 30 or 90 - 30
  // is accepted. At 0 degrees both 0 and 90 pass. Adding 180 before the remainder also keeps small
  // negative angles in range.
  const double a = std::fmod(deg + 180.0, 90.0);
  EXPECT_TRUE(std::fabs(foundDeg - a) < 3.0 || std::fabs(foundDeg - (90.0 - a)) < 3.0) << foundDeg;
}

INSTANTIATE_TEST_SUITE_P(Angles, Incline, ::testing::Values(0.0, 10.0, 20.0, 30.0));

TEST(Incline, NoEstimateWithoutEdges) {
  // A flat picture, an empty one and one of floats all give 0, which is also a valid result for an
  // upright field, so the value alone does not tell a caller that no estimate was made.
  EXPECT_FLOAT_EQ(checkIncline(cv::Mat(100, 100, CV_8UC1, cv::Scalar(90))), 0.0f);
  EXPECT_FLOAT_EQ(checkIncline(cv::Mat()), 0.0f);
  EXPECT_FLOAT_EQ(checkIncline(cv::Mat(50, 50, CV_32FC1, cv::Scalar(1))), 0.0f);
}

}  // namespace
