// Segment predicates, merging and filtering, the earlier rectangle finders
// and the debug pictures of the line-model module.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "FurtherSegments.h"
#include "TempDir.h"

using namespace PanelDetector;

namespace {

TEST(SegmentPredicates, Table) {
  float x = 0, y = 0;
  // The two diagonals of a 10 px square meet at (5, 5), and the crossing comes back through x and
  // y.
  EXPECT_TRUE(isIntersecting({0, 0, 10, 10}, {0, 10, 10, 0}, x, y));
  EXPECT_FLOAT_EQ(x, 5.0f);
  // The segment runs from (0, 1) to (2, 5), so the slope is (5 - 1) / 2 = 2 and the intercept 1;
  // the vector holds them in that order.
  const cv::Vec2f f = getLineFunction({0, 1, 2, 5});
  EXPECT_FLOAT_EQ(f[0], 2.0f);
  EXPECT_FLOAT_EQ(f[1], 1.0f);
  // Both sign and ratio count: 11 / 10 = 1.1 stays within 1.2, equal magnitudes of opposite sign
  // fail, and 13 / 10 = 1.3 is too much.
  EXPECT_TRUE(checkTwoNumbers(-10, -11, 1.2f));
  EXPECT_FALSE(checkTwoNumbers(10, -10, 1.2f));
  EXPECT_FALSE(checkTwoNumbers(10, 13, 1.2f));
  EXPECT_TRUE(isEdge({0, 0}, {3, 4}, 20.0f, 1.5f, 1.0f));
  // The angle is signed: turning from +x towards +y is positive and towards -y negative, so
  // swapping the two segments would matter to a caller.
  EXPECT_NEAR(getAngle({0, 0, 10, 0}, {0, 0, 0, 10}), CV_PI / 2, 1e-5);
  EXPECT_NEAR(getAngle({0, 0, 10, 0}, {0, 0, 0, -10}), -CV_PI / 2, 1e-5);
  cv::Vec4f out(1, 1, 1, 1);
  // With true the ends are put in ascending x. With false, as in the next call, x and y are
  // exchanged too, so a vertical segment of length 5 comes out lying along x.
  getPositiveDirect({5, 0, 0, 0}, out, true);
  EXPECT_EQ(out, cv::Vec4f(0, 0, 5, 0));
  getPositiveDirect({0, 0, 0, 5}, out, false);
  EXPECT_EQ(out, cv::Vec4f(0, 0, 5, 0));
  EXPECT_EQ(mergeLines({0, 0}, {10, 0}, {5, 1}, {20, 1}, true), cv::Vec4f(0, 0, 20, 1));
  // The x ranges 0..20 and 15..30 share 15..20. Against 25..30 a gap of 5 remains, and the 2 px
  // offset in y does not prevent stacking.
  EXPECT_TRUE(isStacking({0, 0, 20, 0}, {15, 2, 30, 2}));
  EXPECT_FALSE(isStacking({0, 0, 20, 0}, {25, 2, 30, 2}));
  EXPECT_TRUE(isSameDirection(true, {0, 0, 10, 1}, 1.05f));
  EXPECT_FALSE(isSameDirection(false, {0, 0, 10, 1}, 1.05f));
  // The upright at x = 12 is 2 px past the end at 10, within the margin of 3; at x = 14 it is 4 px
  // away.
  EXPECT_TRUE(isOverlapAABB({0, 0, 10, 0}, {12, -3, 12, 3}, 3.0f));
  EXPECT_FALSE(isOverlapAABB({0, 0, 10, 0}, {14, -3, 14, 3}, 3.0f));
  EXPECT_TRUE(isPerpendicular({0, 0, 10, 0}, {0, 0, 0.5f, 10}, 0.1f));
  EXPECT_TRUE(isParaell({0, 0, 10, 0}, {0, 3, 10, 3.5f}, 1.01f));
  EXPECT_NEAR(distance2ParaellLine({0, 3, 10, 3}, {0, 0, 10, 0}), 3.0f, 1e-5f);
  EXPECT_TRUE(isIncreaseLine({0, 0, 5, 10}, true));
  EXPECT_FALSE(isIncreaseLine({5, 0, 0, 10}, false));
  // Only the offset across the lines is measured, which gives 2. The gap in x from 10 to 11 is
  // left out; the nearest ends are about 2.24 apart.
  EXPECT_NEAR(distanceLine2Line({0, 2}, {10, 2}, {11, 0}, {20, 0}, true), 2.0f, 1e-5f);
  int index = 5;
  // The first candidate has a slope of the other sign. The second is off by a factor of 1.05 in
  // both slope and intercept, within 1.1, so its index is returned.
  EXPECT_TRUE(haveLinesFunct({2.0f, 10.0f}, {{-2.0f, 10.0f}, {2.1f, 10.5f}}, index, 1.1f, 1.1f));
  EXPECT_EQ(index, 1);
  // A failed search overwrites the index with -1, so the 1 found just before does not survive.
  EXPECT_FALSE(haveLinesFunct({2.0f, 10.0f}, {{-2.0f, 10.0f}}, index, 1.1f, 1.1f));
  EXPECT_EQ(index, -1);
}

TEST(SegmentTransforms, ExtendRotateArrange) {
  std::vector<cv::Vec4f> s = {{0, 0, 10, 5}, {3, 0, 3, 10}};
  // With false the 2 px are added along y and x follows the slope: at slope 0.5, y = -2 lies at x
  // = -4. The upright segment has no finite slope and keeps x = 3 while both ends move.
  extendLines(s, 2.0f, false);
  EXPECT_NEAR(s[0][1], -2.0f, 1e-5f);
  EXPECT_NEAR(s[0][0], -4.0f, 1e-5f);
  EXPECT_EQ(s[1], cv::Vec4f(3, -2, 3, 12));
  std::vector<cv::Vec4f> turned;
  rotateLines({cv::Vec4f(1, 2, 3, 4)}, turned, 0.3f);
  EXPECT_EQ(turned[0], cv::Vec4f(2, 1, 4, 3));
  // The first segment runs right to left, so its ends are swapped and their coordinates cut to
  // whole numbers, 9.7 to 9 and 3.9 to 3. The second is already in order and keeps its 1.5.
  std::vector<cv::Vec4f> edges = {{9.7f, 1.2f, 2.5f, 3.9f}, {1.5f, 2, 8, 2}};
  arrangeLineEdges(edges);
  EXPECT_EQ(edges[0], cv::Vec4f(2, 3, 9, 1));
  EXPECT_EQ(edges[1], cv::Vec4f(1.5f, 2, 8, 2));
  float a = 1, b = 2;
  convertTwoNumber(a, b);
  EXPECT_EQ(a, 2.0f);
}

TEST(SegmentMerging, DuplicatesMergeNoiseIsDropped) {
  // The first two overlap in x over 15..20 and lie 1 px apart, so they join into one from (0, 0)
  // to (40, 1). The third is 30 px away and stays by itself.
  std::vector<cv::Vec4f> s = {{0, 0, 20, 0}, {15, 1, 40, 1}, {0, 30, 40, 30}};
  mergeDuplicateLines(s, true, 1.01f);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0], cv::Vec4f(0, 0, 40, 1));

  std::vector<DLine> lines;
  // Ten level lines, 10 px apart, with lengths from 100 down to 91. The last value of each is its
  // squared length.
  for (int i = 0; i < 10; ++i) lines.push_back({0, i * 10.0f, 100.0f - i, i * 10.0f, (100.0f - i) * (100.0f - i)});
  lines.push_back({0, 0, 3, 40, 25 * 25.0f});
  std::vector<cv::Vec4f> kept;
  removedNoiseLines(kept, lines, 1.01f);
  EXPECT_EQ(kept.size(), 10u);  // the steep short line is neither long nor parallel
  // Four lines are too few to keep any, although they are long and parallel. The vector still
  // holds ten from the call before, so this also checks that old results are dropped.
  removedNoiseLines(kept, {lines.begin(), lines.begin() + 4}, 1.01f);
  EXPECT_TRUE(kept.empty());
}

// Crossings of a grid of segments.
std::vector<InterPoint2f> gridCrossings(const std::vector<float>& xs, const std::vector<float>& ys,
                                        std::vector<cv::Vec4f>& h, std::vector<cv::Vec4f>& v) {
  // Each segment overruns the grid by 5 px, so the outer crossings lie inside the segments and not
  // on their ends. The segments are appended to h and v for the caller's later use.
  for (float y : ys) h.emplace_back(xs.front() - 5, y, xs.back() + 5, y);
  for (float x : xs) v.emplace_back(x, ys.front() - 5, x, ys.back() + 5);
  std::vector<InterPoint2f> c;
  getLinesIntersectionPoints(h, v, c, 0.2f, 5.0f, true);
  return c;
}

TEST(EarlierRectangles, FourSegmentRectanglesAndModelPlacement) {
  std::vector<cv::Vec4f> h, v;
  const std::vector<InterPoint2f> crossings = gridCrossings({0, 50, 100}, {0, 30}, h, v);
  std::vector<RectV> rects;
  findRects3(h, v, rects, 1.01f);
  EXPECT_EQ(rects.size(), 3u);  // two cells and the pair of them

  std::vector<std::vector<InterPoint2f>> groups;
  // The 50 x 30 model fits with its first corner on (0, 0) or (50, 0). Starting from x = 100 it
  // would need crossings at x = 150, so there are two groups, each in the model's corner order.
  findRectsFromModel({{0, 0}, {50, 0}, {50, 30}, {0, 30}}, crossings, groups, 4.0f, 1.1f);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[1][0].point, cv::Point2f(50, 0));
  EXPECT_EQ(groups[1][2].point, cv::Point2f(100, 30));

  std::vector<cv::Vec4f> segs = h;
  // This short diagonal lies far from both groups and is the one segment to go; those of the grid
  // must all stay.
  segs.emplace_back(200, 200, 210, 210);
  removeNoiseLine(segs, groups);
  EXPECT_EQ(segs.size(), h.size());

  float width = -1;
  // The result is a squared length: the closest crossings are 30 px apart, between the two rows,
  // and 30 * 30 = 900.
  findWidthOfRects(crossings, width, 1.0f);
  EXPECT_FLOAT_EQ(width, 900.0f);
  std::vector<InterPoint2f> twice = crossings;
  twice.insert(twice.end(), crossings.begin(), crossings.end());
  std::vector<std::vector<InterPoint2f>> doubled = groups;
  doubled.insert(doubled.end(), groups.begin(), groups.end());
  mergeRects(doubled, 1.0f);
  EXPECT_EQ(doubled.size(), 2u);
  // Of each vertical pair 30 px apart the upper one has a later near crossing.
  EXPECT_EQ(removeNoisePoints(crossings, 0.0f, 1000.0f).size(), 3u);

  std::vector<InterPoint2f> turned(4);
  std::vector<InterPoint2f> placed;
  // Placing moves the first corner to (3, 3) and the second to (13, 3). The turn with cosine 0 and
  // sine 1 is about the first corner, so the offset (10, 0) becomes (0, 10) and the second corner
  // lands on (3, 13).
  moveRectModelTops({{0, 0}, {10, 0}, {10, 5}, {0, 5}}, {3, 3}, placed);
  rotateRectModelTops(placed, 0.0f, 1.0f, turned);
  EXPECT_NEAR(turned[1].point.x, 3.0f, 1e-5f);
  EXPECT_NEAR(turned[1].point.y, 13.0f, 1e-5f);
}

// Each wide character becomes one char, so this suits paths of plain ASCII characters only.
std::string narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

TEST(DebugPictures, WrittenInBuiltInTypesAndFailuresReported) {
  TempDir dir(L"lmdebug");
  const cv::Mat grey(40, 60, CV_8UC1, cv::Scalar(90));
  std::vector<RectF> rects(1);
  rects[0].corners[0] = {5, 5};
  rects[0].corners[1] = {30, 5};
  rects[0].corners[2] = {30, 20};
  rects[0].corners[3] = {5, 20};
  const std::string bmp = narrow(dir.file(L"rects.bmp"));
  ASSERT_TRUE(drawRects(rects, grey, bmp));
  const cv::Mat back = cv::imread(bmp, cv::IMREAD_COLOR);
  ASSERT_EQ(back.size(), grey.size());
  // Mat::at takes the row first: row 5, column 10 lies on the top edge from (5, 5) to (30, 5),
  // which must no longer have the background grey.
  EXPECT_NE(back.at<cv::Vec3b>(5, 10), cv::Vec3b(90, 90, 90));
  EXPECT_TRUE(drawPoints(std::vector<cv::Point2f>{{3, 3}}, grey, narrow(dir.file(L"points.ppm"))));
  // No external codec is built in: such a type is a reported failure.
  EXPECT_FALSE(drawPoints(std::vector<cv::Point2f>{{3, 3}}, grey, narrow(dir.file(L"points.png"))));
  // The folder in this path is not created beforehand, so the write fails and the function has to
  // return false.
  EXPECT_FALSE(drawModelRect({{1, 1}, {9, 1}, {9, 5}, {1, 5}}, grey, narrow(dir.file(L"missing\\m.bmp"))));
  EXPECT_FALSE(drawRects(rects, cv::Mat(), narrow(dir.file(L"empty.bmp"))));
  EXPECT_FALSE(drawRects(rects, grey, ""));
}

}  // namespace
