// Plane geometry primitives of panel detection, by tables of cases.
#include <cfloat>
#include <cmath>

#include <gtest/gtest.h>

#include "DetectTypes.h"
#include "Tuning.h"
#include "UtilFuncs.h"
#include "geometry_util.h"

using namespace PanelDetector;

namespace {

const float kPi = 3.14159265f;

// These are values shared by the whole process, so a test that changes one has to restore it, or
// this check depends on the order of the tests.
TEST(Tuning, StartsAtDocumentedValues) {
  EXPECT_EQ(gMaxLen, 80);
  EXPECT_EQ(gMinLen, 10);
  EXPECT_FLOAT_EQ(gCellRatio, 1.67f);
  EXPECT_FLOAT_EQ(minRectQuadRate, 1.4f);
  EXPECT_FLOAT_EQ(maxRectDistanceRate, 0.1f);
  EXPECT_FLOAT_EQ(minPointlDist, 10.0f);
  EXPECT_FLOAT_EQ(g_disFromLine, 3.0f);
  EXPECT_FLOAT_EQ(g_disFromLineRomove, 2.0f);
  EXPECT_EQ(gAngleBegin, -45);
  EXPECT_EQ(gAngleEnd, 45);
  EXPECT_EQ(gStopDetect.load(), 0);
}

// One pair of segments with the expected code and point. The code adds 1 if the crossing lies on
// the first segment and 2 if it lies on the second, so 3 means both and 0 neither; -1 stands for
// parallel lines.
struct CrossingCase {
  const char* name;
  float x1, y1, x2, y2, x3, y3, x4, y4;
  int code;
  float x, y;
};

class Crossing : public ::testing::TestWithParam<CrossingCase> {};

TEST_P(Crossing, GivesCodeAndPoint) {
  const CrossingCase& c = GetParam();
  // Start values that differ from every real crossing in the table: for parallel lines they must
  // come back unchanged.
  float x = 123.0f, y = 456.0f;
  EXPECT_EQ(twoLineIntersection(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4, x, y), c.code);
  EXPECT_NEAR(x, c.x, 1e-4f);
  EXPECT_NEAR(y, c.y, 1e-4f);
}

// The point is that of the endless lines, even when it is on neither segment: in the fourth case y
// = 0 and x = 5 meet at (5, 0), outside 0..1 and 2..8. A touch at an end point counts as lying on
// the segment.
const CrossingCase kCrossingCases[] = {
    {"bothSegments", 0, 0, 10, 10, 0, 10, 10, 0, 3, 5, 5},
    {"firstOnly", 0, 0, 10, 0, 5, 2, 5, 8, 1, 5, 0},
    {"secondOnly", 5, 2, 5, 8, 0, 0, 10, 0, 2, 5, 0},
    {"neither", 0, 0, 1, 0, 5, 2, 5, 8, 0, 5, 0},
    {"atEndPoint", 0, 0, 10, 0, 10, 0, 10, 10, 3, 10, 0},
    {"parallelKeepsOutputs", 0, 0, 10, 0, 0, 5, 10, 5, -1, 123, 456},
    {"identicalLines", 0, 0, 10, 10, 2, 2, 8, 8, -1, 123, 456},
};
// The case names become part of the test names, so GoogleTest needs them unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Geometry, Crossing, ::testing::ValuesIn(kCrossingCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(Geometry, RelativeDifference) {
  // The difference is divided by the larger magnitude: -2 and 2 give 4 / 2 = 2, so the result can
  // exceed 1 when the signs differ. Two zeros give 0 and no division.
  struct { float a, b, expected; } cases[] = {{0, 0, 0}, {5, 0, 1}, {-2, 2, 2}, {10, 5, 0.5f}, {-4, -2, 0.5f}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(diff2ValueMax(c.a, c.b), c.expected) << c.a << " " << c.b;
  EXPECT_FLOAT_EQ(diff2ValueAverage(3, 1), 1.0f);
  // The average of 1 and -1 is zero, and the result is then 0, although the numbers differ.
  EXPECT_FLOAT_EQ(diff2ValueAverage(1, -1), 0.0f);
  EXPECT_FLOAT_EQ(diff2PositiveValueMax(4, 2), 0.5f);
  EXPECT_FLOAT_EQ(diff2ValueSign(2, 4), -0.5f);
  EXPECT_FLOAT_EQ(diff2ValueSign(0, 0), 0.0f);
}

TEST(Geometry, BoxOverlapIsNotClamped) {
  // The result is (10 - dx) * (10 - dy). At (15, 0) that is -5 * 10 = -50, but at (13, 13) two
  // negative factors give +9. A positive value alone therefore does not prove that the boxes
  // overlap.
  struct { float x2, y2, expected; } cases[] = {
      {5, 5, 25}, {0, 0, 100}, {13, 13, 9}, {15, 0, -50}, {17, 17, 49}};
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(overlapArea2Rectangles(0, 0, 10, 10, c.x2, c.y2, 10, 10), c.expected) << c.x2 << "," << c.y2;
}

TEST(Geometry, DistancesAndAreas) {
  EXPECT_FLOAT_EQ(distance(0, 0, 3, 4), 5.0f);
  EXPECT_FLOAT_EQ(squaredDistance(1, 1, 4, 5), 25.0f);
  EXPECT_FLOAT_EQ(getDistancePointsPow({1, 2}, {4, 6}), 25.0f);
  EXPECT_FLOAT_EQ(squareDistancePointToLine(0, 5, 0, 0), 25.0f);
  // The line is given by slope 1 and intercept 0: the point (0, 2) is sqrt(2) away from y = x, so
  // the square is 2.
  EXPECT_NEAR(squareDistancePointToLine(0, 2, 1, 0), 2.0f, 1e-6f);
  EXPECT_NEAR(distancePointToLine(0, 2, 1, 0), std::sqrt(2.0f), 1e-6f);
  // The area is positive for either direction of the corners, as the next case with the reversed
  // order shows.
  EXPECT_FLOAT_EQ(areaQuad(0, 0, 10, 0, 10, 5, 0, 5), 50.0f);
  EXPECT_FLOAT_EQ(areaQuad(0, 0, 0, 5, 10, 5, 10, 0), 50.0f);
  EXPECT_FLOAT_EQ(areaTriangle({0, 0}, {4, 0}, {0, 3}), 6.0f);
  EXPECT_TRUE(isInRect(10, 10, 0, 0, 10, 10));
  EXPECT_TRUE(isInRect(0, 0, 0, 0, 10, 10));
  EXPECT_FALSE(isInRect(10.01f, 5, 0, 0, 10, 10));
}

TEST(Geometry, ClockwiseOnScreen) {
  const float cw[8] = {0, 0, 10, 0, 10, 10, 0, 10};
  const float ccw[8] = {0, 10, 10, 10, 10, 0, 0, 0};
  // With y pointing down, going right and then down is clockwise as seen on the screen.
  EXPECT_TRUE(isClockwise(cw, 4));
  EXPECT_FALSE(isClockwise(ccw, 4));
  EXPECT_EQ(isClockwise(Vector2F{0, 0}, Vector2F{10, 0}, Vector2F{10, 10}), 1);
  EXPECT_EQ(isClockwise(Vector2F{0, 0}, Vector2F{10, 0}, Vector2F{10, -10}), -1);
  EXPECT_EQ(isClockwise(Vector2F{0, 0}, Vector2F{10, 0}, Vector2F{20, 0}), 0);
  // The form with four points compares the direction of the first pair with that of the second. A
  // pair of equal points has no direction: -2 reports the first pair and -3 the second, so callers
  // must not test for a negative value alone.
  EXPECT_EQ(isClockwise(Vector2F{0, 0}, Vector2F{0, 0}, Vector2F{1, 1}, Vector2F{2, 2}), -2);
  EXPECT_EQ(isClockwise(Vector2F{0, 0}, Vector2F{1, 0}, Vector2F{2, 2}, Vector2F{2, 2}), -3);
  EXPECT_EQ(isClockwise(Vector2F{0, 0}, Vector2F{1, 0}, Vector2F{0, 0}, Vector2F{0, 1}), 1);
  EXPECT_EQ(isClockwise(Vector2F{0, 0}, Vector2F{1, 0}, Vector2F{0, 0}, Vector2F{5, 0}), 0);
}

TEST(Geometry, AngleUsesFastInverseRoot) {
  // At a right angle the cosine is 0, which an error in the scale cannot change, so the tolerance
  // can be narrow.
  EXPECT_NEAR(angle2Line(Vector2F{1, 0}, Vector2F{0, 1}), kPi / 2, 1e-3f);
  // The root estimate is up to 0.176 % low, which keeps the cosine below 1 even for parallel
  // lines. The arc cosine of 0.99824 is about 0.059, hence a limit of 0.06 and no exact zero.
  const float parallel = angle2Line(Vector2F{1, 0}, Vector2F{2, 0});
  EXPECT_GT(parallel, 0.0f);
  EXPECT_LT(parallel, 0.06f);
  EXPECT_NEAR(angle2Line(Vector2F{1, 0}, Vector2F{-1, 0}), kPi, 0.07f);
  EXPECT_NEAR(angle2Line(Vector2F{0, 0}, Vector2F{1, 1}, Vector2F{2, 0}), kPi / 2, 1e-3f);
  for (float s : {1e-4f, 0.5f, 1.0f, 2.0f, 17.0f, 12345.0f}) {
    const float exact = 1.0f / std::sqrt(s);
    // The estimate may fall short of the exact value but not exceed it; the factor 1.000001 only
    // leaves room for rounding.
    EXPECT_LE(invSqrt(s), exact * 1.000001f) << s;
    EXPECT_GE(invSqrt(s), exact * (1.0f - 0.00176f)) << s;
  }
}

TEST(Geometry, ProjectionOnLine) {
  const Vector2F p = projectionPointOnLine1({3, 4}, {0, 0}, {1, 0});
  EXPECT_FLOAT_EQ(p.x, 3.0f);
  EXPECT_FLOAT_EQ(p.y, 0.0f);
  // The line runs through two points, here along y = x, and the foot of the perpendicular from (0,
  // 2) is (1, 1), at a distance of sqrt(2).
  const Vector2F q = projectionPointOnLine({0, 2}, {0, 0}, {5, 5});
  EXPECT_NEAR(q.x, 1.0f, 1e-5f);
  EXPECT_NEAR(q.y, 1.0f, 1e-5f);
  EXPECT_NEAR(pistancePoint2Line2D({0, 2}, {0, 0}, {5, 5}), std::sqrt(2.0f), 1e-5f);
}

TEST(Geometry, SegmentCrossingVariants) {
  float x = 0, y = 0;
  // The boxes around the segments, 0..1 and 5..6, are apart, which gives -2. This differs from the
  // -1 for parallel lines, and these two are not parallel.
  EXPECT_EQ(fastTwoLineIntersection({0, 0}, {1, 1}, {5, 5}, {6, 7}, x, y), -2);
  EXPECT_EQ(fastTwoLineIntersection({0, 0}, {10, 10}, {0, 10}, {10, 0}, x, y), 3);
  EXPECT_EQ(fastTwoLineIntersectionExceptEnd({0, 0}, {10, 10}, {0, 10}, {10, 0}, x, y), 3);
  // The segments share the end (10, 0), and this variant reports such a touch as 4, apart from a
  // true crossing with 3.
  EXPECT_EQ(fastTwoLineIntersectionExceptEnd({0, 0}, {10, 0}, {10, 0}, {10, 10}, x, y), 4);
}

TEST(Geometry, PointInPolygonAndTriangle) {
  const float square[8] = {0, 0, 10, 0, 10, 10, 0, 10};
  EXPECT_TRUE(isPointInPolygon(5, 5, square, 4));
  EXPECT_FALSE(isPointInPolygon(15, 5, square, 4));
  // A polygon without points contains nothing.
  EXPECT_FALSE(isPointInPolygon(5, 5, square, 0));
  const Vector2F tri[3] = {{0, 0}, {10, 0}, {0, 10}};
  EXPECT_TRUE(isInsideTriangle(2, 2, tri));
  EXPECT_FALSE(isInsideTriangle(8, 8, tri));
  EXPECT_TRUE(isInsideTriangle1(2, 2, tri));
  EXPECT_FALSE(isInsideTriangle1(8, 8, tri));
  // The point (5, 5) lies on the slanted side, where x + y = 10, and this variant counts the
  // border as inside.
  EXPECT_TRUE(isInsideTriangle1(5, 5, tri));
  EXPECT_FALSE(isInsideTriangleExceptVertices(0, 0, tri));
  EXPECT_TRUE(isInsideTriangleExceptVertices(2, 2, tri));
}

TEST(Geometry, ConvexHullClosesOnFirstPoint) {
  // The bottom edge from (0, 0) to (10, 0.5) passes x = 5 at y = 0.25, so (5, 1) lies inside, as
  // does (4, 5). Four corners remain, and the repeated first one makes five entries.
  const std::vector<Vector2F> hull = convexHull({{0, 0}, {5, 1}, {10, 0.5f}, {9, 10}, {1, 9}, {4, 5}});
  ASSERT_EQ(hull.size(), 5u);
  EXPECT_TRUE(isSamePoint(hull.front(), hull.back()));
  EXPECT_TRUE(isSamePoint(hull.front(), {0, 0}));
  for (const Vector2F& p : hull) {
    EXPECT_FALSE(isSamePoint(p, {5, 1}));
    EXPECT_FALSE(isSamePoint(p, {4, 5}));
  }
}

TEST(Geometry, SpaceRoutines) {
  Vector3F out;
  getSymmetricPoint({1, 2, 3}, {0, 0, 0}, out);
  EXPECT_FLOAT_EQ(out.x, -1.0f);
  EXPECT_FLOAT_EQ(out.z, -3.0f);
  const Vector3F a{0, 0, 0}, b{10, 0, 0}, c{0, 10, 0};
  // The codes are: 1 for a hit, 0 for none, 2 for a ray lying in the plane of the triangle, -1 for
  // a triangle whose corners are on one line. The output point is meaningful for the hit at (2, 2,
  // 0).
  EXPECT_EQ(Intersect3D_RayTriangle(a, b, c, {2, 2, 5}, {0, 0, -1}, out), 1);
  EXPECT_NEAR(out.z, 0.0f, 1e-5f);
  EXPECT_EQ(Intersect3D_RayTriangle(a, b, c, {8, 8, 5}, {0, 0, -1}, out), 0);
  EXPECT_EQ(Intersect3D_RayTriangle(a, b, c, {2, 2, 0}, {1, 0, 0}, out), 2);
  EXPECT_EQ(Intersect3D_RayTriangle(a, b, c, {2, 2, 5}, {1, 0, 0}, out), 0);
  EXPECT_EQ(Intersect3D_RayTriangle(a, b, {20, 0, 0}, {2, 2, 5}, {0, 0, -1}, out), -1);
  const Vector3F r = rotate({1, 0, 0}, {0, 0, 1}, kPi / 2);
  EXPECT_NEAR(r.x, 0.0f, 1e-6f);
  EXPECT_NEAR(r.y, 1.0f, 1e-6f);
}

TEST(Geometry, Matrices) {
  const float a[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  const float id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  float out[9];
  matrix3Muliply(a, id, out);
  for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(out[i], a[i]);
  // Elements are stored in a flat array, so place 1 receives the element from place 3, and the
  // other way round.
  matrix3Transpose(a, out);
  EXPECT_FLOAT_EQ(out[1], 4.0f);
  EXPECT_FLOAT_EQ(out[3], 2.0f);
  float m[16], t[16], p[16];
  for (int i = 0; i < 16; ++i) m[i] = static_cast<float>(i);
  matrix4Transpose(m, t);
  EXPECT_FLOAT_EQ(t[1], 4.0f);
  float i4[16] = {};
  // In a flat 4 x 4 matrix the diagonal is at 0, 5, 10 and 15.
  for (int i = 0; i < 4; ++i) i4[i * 5] = 1;
  matrix4Muliply(m, i4, p);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(p[i], m[i]);
}

TEST(Geometry, CoordinateChange) {
  DCoordinateChanger2D changer;
  const float r = std::sqrt(0.5f);
  changer.SetNewCoordSystemValue({10, 20}, {r, r}, {-r, r});
  // The point lies 4 units from the new origin along the first axis, since r * 4 in both x and y
  // has length 4, so its new coordinates are (4, 0).
  const Vector2F p = changer.Convert2NewCoordSystem2({10 + r * 4, 20 + r * 4});
  EXPECT_NEAR(p.x, 4.0f, 1e-5f);
  EXPECT_NEAR(p.y, 0.0f, 1e-5f);
  // toNew = A * B with A the axes in columns and B the shift by the origin.
  EXPECT_FLOAT_EQ(changer.toNew[0], r);
  EXPECT_FLOAT_EQ(changer.toNew[2], r * 10 - r * 20);
  // One matrix holds its shift at index 2 and the other at index 6, the places that a transposed 3
  // x 3 matrix exchanges.
  EXPECT_FLOAT_EQ(changer.toOrigin[6], changer.toNew[2]);
}

TEST(Geometry, BoundsOfOrderedCorners) {
  Rect3 cell;
  const Vector2F corners[4] = {{0, 0}, {10, 0}, {10, 5}, {0, 5}};
  // The bounds are computed from the corners, so these must be set first; they go round from the
  // top left over the top right.
  std::copy(corners, corners + 4, cell.corners);
  cell.calcBound();
  EXPECT_FLOAT_EQ(cell.left, 0.0f);
  EXPECT_FLOAT_EQ(cell.right, 10.0f);
  EXPECT_FLOAT_EQ(cell.top, 0.0f);
  EXPECT_FLOAT_EQ(cell.bottom, 5.0f);
  EXPECT_EQ(Rect3().rotated, 0);
  EXPECT_FLOAT_EQ(Rect3().ratio, 0.0f);
}

TEST(Geometry, SmallValueHelpers) {
  EXPECT_DOUBLE_EQ(sigmoid(0.0), 0.5);
  // The argument is x and not the sigmoid's value: at x = 0 the result is 0.5 * (1 - 0.5) = 0.25.
  EXPECT_DOUBLE_EQ(sigmoidDeriv(0.0), 0.25);
  EXPECT_DOUBLE_EQ(average({}), 0.0);
  EXPECT_DOUBLE_EQ(average({1, 2, 3, 6}), 3.0);
  // The squared differences are added and not averaged: 2 * 2 + 0 = 4. Empty lists cost 0, while
  // lists of unequal length throw.
  EXPECT_DOUBLE_EQ(calcCost({1, 2}, {3, 2}), 4.0);
  EXPECT_DOUBLE_EQ(calcCost({}, {}), 0.0);
  EXPECT_THROW(calcCost({1}, {1, 2}), cv::Exception);
}

}  // namespace
