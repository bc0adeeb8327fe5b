// Earlier valley images and chaining, joining tests and the picture and
// search utilities of the cell detector's module.
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "FurtherValley.h"
#include "TempDir.h"

using namespace PanelDetector;

namespace {

// A bright row with narrow dark valleys centred on the given columns.
std::vector<std::uint8_t> rowWithValleys(int width, const std::vector<int>& centres) {
  // Going outwards from a centre the values are 80, 120, 160 and 200. Nothing checks the bounds,
  // so a centre must be at least 3 px from both ends of the row.
  std::vector<std::uint8_t> row(width, 200);
  for (int c : centres)
    for (int d = -3; d <= 3; ++d) row[c + d] = static_cast<std::uint8_t>(200 - (3 - std::abs(d)) * 40);
  return row;
}

// Indices of the non-zero marks in ascending order, which lets the tests compare against plain
// lists.
std::vector<int> markedColumns(const std::vector<std::uint8_t>& marks) {
  std::vector<int> at;
  for (size_t x = 0; x < marks.size(); ++x)
    if (marks[x]) at.push_back(static_cast<int>(x));
  return at;
}

TEST(EarlierValleys, OnlyEquallySpacedSeriesAreMarked) {
  const int w = 200;
  // Three valleys 30 px apart, then a lone one far away.
  const std::vector<std::uint8_t> row = rowWithValleys(w, {20, 50, 80, 170});
  std::vector<std::uint8_t> marks(w, 0);
  // The spacings are 30, 30 and 90: the first three valleys form a series, and the one at 170 has
  // no neighbour at the same distance.
  getMydImage(row.data(), w, w, 1, 0, w, 0, 1, marks.data());
  EXPECT_EQ(markedColumns(marks), (std::vector<int>{20, 50, 80}));

  const std::vector<std::uint8_t> two = rowWithValleys(w, {20, 50});
  // The marks are cleared so that none left from the first call can count. Two valleys give just
  // one spacing, with no second one to match it, so nothing is marked.
  std::fill(marks.begin(), marks.end(), 0);
  getMydImage(two.data(), w, w, 1, 0, w, 0, 1, marks.data());
  EXPECT_TRUE(markedColumns(marks).empty());

  PairTable table;
  // This variant fills a table with one slot per pixel and also keeps the lone valley at 170,
  // which the marking variant leaves out. A slot must be checked for null before its centre is
  // read.
  getMydImage2(row.data(), w, w, 1, 0, w, 0, 1, table);
  ASSERT_EQ(table.size(), static_cast<size_t>(w));
  EXPECT_TRUE(table[50] && table[170]);
  EXPECT_FLOAT_EQ(table[50]->getCenter1(), 50.0f);
  EXPECT_FLOAT_EQ(DPair().getCenter1(), 0.0f);
}

TEST(EarlierValleys, SoftValleysOfAlikeSidesAreMarked) {
  // Two valleys falling and rising by 6 grey levels over 4 px (1.5 per px).
  std::vector<std::uint8_t> row(80, 200);
  // The integer division makes the depths 0, 1, 3, 4 and 6 from rim to centre, so the steps
  // alternate between 1 and 2 grey levels. On so gentle a slope the mark may be a little off the
  // centre, hence the tolerance of 3 px below.
  for (int c : {20, 55})
    for (int d = -4; d <= 4; ++d) row[c + d] = static_cast<std::uint8_t>(200 - (4 - std::abs(d)) * 3 / 2);
  std::vector<std::uint8_t> marks(80, 0);
  getMydImage3(row.data(), 80, 80, 1, marks.data());
  const std::vector<int> at = markedColumns(marks);
  ASSERT_EQ(at.size(), 2u);
  EXPECT_NEAR(at[0], 20, 3);
  EXPECT_NEAR(at[1], 55, 3);
  std::fill(marks.begin(), marks.end(), 0);
  const std::vector<std::uint8_t> flat(80, 90);
  getMydImage3(flat.data(), 80, 80, 1, marks.data());
  EXPECT_TRUE(markedColumns(marks).empty());
}

TEST(EarlierChaining, ColumnsOfMarksAndNeighbourSegments) {
  const int w = 30, h = 40;
  std::vector<std::uint8_t> marks(static_cast<size_t>(w) * h, 0);
  // Rows 5 to 34 of column 10 are marked. These are 30 marks, but the length runs from the first
  // to the last, 34 - 5 = 29.
  for (int y = 5; y < 35; ++y) marks[static_cast<size_t>(y) * w + 10] = 255;
  const std::vector<LineSeg> segs = getLines(marks.data(), w, h, 0, w, 0, h);
  ASSERT_EQ(segs.size(), 1u);
  EXPECT_NEAR(segs[0].length, 29.0f, 0.1f);
  PairTable table(static_cast<size_t>(w) * h);
  // The same column given as a table of pairs: a filled slot plays the part of a non-zero mark.
  for (int y = 5; y < 35; ++y) table[static_cast<size_t>(y) * w + 10] = std::make_unique<DPair>();
  EXPECT_EQ(getLines2(table, w, h, 0, w, 0, h).size(), 1u);

  // A 2 x 2 block: right, below and both diagonals, each once.
  std::vector<std::uint8_t> block(16, 0);
  // In a picture 4 px wide these indices are (1, 1), (2, 1), (1, 2) and (2, 2). Four marks that
  // all touch give 4 * 3 / 2 = 6 pairs, and the pieces come back ordered by the x of their first
  // point.
  block[5] = block[6] = block[9] = block[10] = 255;
  const std::vector<LineSeg> pieces = getLines5(block.data(), 4, 4);
  EXPECT_EQ(pieces.size(), 6u);
  for (size_t i = 1; i < pieces.size(); ++i) EXPECT_LE(pieces[i - 1].p1.x, pieces[i].p1.x);

  std::vector<std::uint8_t> tall(static_cast<size_t>(20) * 60, 0);
  for (int y = 0; y < 60; ++y) tall[static_cast<size_t>(y) * 20 + 7] = 255;
  const std::vector<LineSeg> hough = getLines4(tall.data(), 20, 60);
  ASSERT_FALSE(hough.empty());
  // The sign is dropped because an upright line may be given as pointing up or down.
  EXPECT_NEAR(std::fabs(hough[0].dir.y), 1.0f, 1e-3f);
}

TEST(EarlierJoining, ConnectionErrorsAndSums) {
  std::vector<PointI> a, b;
  // Two level runs at y = 3 with a gap from x = 9 to x = 15. They lie on one line, so joining them
  // costs no error and the common fit is y = 3.
  for (int x = 0; x < 10; ++x) a.push_back({x, 3});
  for (int x = 15; x < 25; ++x) b.push_back({x, 3});
  LineSeg2 sa = createLine2(a, 0, 3, 0), sb = createLine2(b, 0, 3, 0);
  float error, slope, intercept;
  estimateConnection(sa, sb, error, slope, intercept);
  EXPECT_NEAR(error, 0.0f, 1e-5f);
  estimateConnection2(sa, sb, error, slope, intercept);
  EXPECT_NEAR(error, 0.0f, 1e-5f);
  estimateConnection5(sa, sb, error, slope, intercept);
  EXPECT_NEAR(slope, 0.0f, 1e-5f);
  EXPECT_NEAR(intercept, 3.0f, 1e-4f);
  connect2Line2(sa, sb, slope, intercept, error);
  EXPECT_EQ(sa.points.size(), 20u);
  // The sums kept in the joined line must equal those computed afresh from all 20 points.
  // Otherwise a later fit from the sums would no longer describe the points stored with them.
  lr_support all;
  all.calc(sa.points);
  EXPECT_EQ(sa.lr.sumX, all.sumX);
  EXPECT_EQ(sa.lr.sumXY, all.sumXY);

  std::vector<PointI> far;
  for (int x = 0; x < 10; ++x) far.push_back({x, 30});
  // A run 27 px away is refused through a huge error value, so callers have to look at the error
  // before they use slope and intercept.
  estimateConnection(sa, createLine2(far, 0, 30, 0), error, slope, intercept);
  EXPECT_GT(error, 1e30f);

  const LineSeg s = createLine(PointI{0, 0}, PointI{10, 0});
  EXPECT_FLOAT_EQ(s.length, 10.0f);
  // Beyond an end the distance is taken to that end: from (13, 4) to (10, 0) it is 5, while the
  // endless line would be only 4 away.
  EXPECT_FLOAT_EQ(shortDistance2Line(s, 13, 4), 5.0f);
  EXPECT_FLOAT_EQ(shortDistance2Line(s, -3, 4), 5.0f);
}

TEST(SearchUtilities, BisectionOverlapAndViewMode) {
  std::vector<LineSeg> segs;
  // The x of the first points ascends, as a search by bisection needs. A value that is not there
  // gives -1, not the nearest position.
  for (int x : {1, 4, 9, 12}) segs.push_back(createLine(PointI{x, 0}, PointI{x + 2, 5}));
  EXPECT_EQ(searchLinePos(segs, 9.0f), 2);
  EXPECT_EQ(searchLinePos(segs, 5.0f), -1);
  EXPECT_EQ(searchLinePos({}, 5.0f), -1);
  // Segments that lie over each other still have no overlap length.
  EXPECT_EQ(overlapLen(segs[0], segs[0]), 0.0f);

  Rect3 a, b;
  a.left = 0, a.right = 10, a.top = 0, a.bottom = 10;
  b.left = 5, b.right = 15, b.top = 0, b.bottom = 10;
  // The common part is 5 * 10 = 50, divided by the area of one box, 100. Divided by the union of
  // 150 it would be a third. Boxes without area give 0 instead of a division by zero.
  EXPECT_FLOAT_EQ(areaOverlap(a, b), 0.5f);
  EXPECT_FLOAT_EQ(areaOverlap(Rect3(), Rect3()), 0.0f);

  Rect3 outer;
  outer.corners[0] = {0, 0}, outer.corners[1] = {20, 0}, outer.corners[2] = {20, 20}, outer.corners[3] = {0, 20};
  Rect3 inner;
  inner.corners[0] = {5, 5}, inner.corners[1] = {10, 5}, inner.corners[2] = {10, 10}, inner.corners[3] = {5, 10};
  // The first argument is the area and the list holds the rectangles looked for inside it, so
  // exchanging the two turns the answer round.
  EXPECT_TRUE(isRectFoundInArea(outer, {inner}));
  EXPECT_FALSE(isRectFoundInArea(inner, {outer}));

  std::vector<Rect3> cells(3);
  for (Rect3& c : cells) c.longSide = 40, c.shortSide = 24;
  // Two of the three cells of the expected size are rotated, and this majority decides. With an
  // expected long side of 80 no cell matches, and the answer is false despite the rotated ones.
  cells[0].rotated = cells[1].rotated = 1;
  EXPECT_TRUE(getViewMode(cells, 40, 24));
  EXPECT_FALSE(getViewMode(cells, 80, 24));
}

TEST(PictureUtilities, CopiesStayInsideThePicture) {
  const std::uint8_t data[6] = {1, 2, 3, 4, 5, 6};  // 3 x 2
  std::vector<std::uint8_t> t;
  // The rows 1 2 3 and 4 5 6 become three rows of two.
  getTranspose(data, 3, 2, t);
  EXPECT_EQ(t, (std::vector<std::uint8_t>{1, 4, 2, 5, 3, 6}));
  std::vector<std::uint8_t> crop;
  // The 3 x 3 window starts at column 1, row 0 and reaches one column and one row past the
  // picture. Those places are filled with 0 and the source is not read there.
  getCrop(data, 3, 3, 2, 1, 0, 3, 3, crop);
  EXPECT_EQ(crop, (std::vector<std::uint8_t>{2, 3, 0, 5, 6, 0, 0, 0, 0}));
  cv::Mat m;
  ASSERT_TRUE(cvMatFromBinary(data, 3, 2, m));
  EXPECT_EQ(m.at<std::uint8_t>(1, 2), 6);
  // Capturing has to start before the call, since the message goes to standard output as well as
  // the failure being returned.
  testing::internal::CaptureStdout();
  EXPECT_FALSE(cvMatFromBinary(nullptr, 3, 2, m));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Create mat error\n");
}

std::string narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

TEST(ValleyDebugPictures, ReadDrawWriteAndReportMissingFiles) {
  TempDir dir(L"valleydebug");
  const std::string folder = narrow(dir.path());
  // The drawing function gets just the folder, so the background must be stored there under this
  // name before the call.
  ASSERT_TRUE(cv::imwrite(folder + "\\high_contrast.bmp", cv::Mat(30, 30, CV_8UC3, cv::Scalar(50, 50, 50))));
  rough_line l(cv::Vec4f(0, 10, 29, 10));
  const std::string out = folder + "\\combined.bmp";
  ASSERT_TRUE(saveCombineLines(folder, {l}, {}, out));
  // OpenCV keeps blue, green, red in this order, so the line is red; row 10, column 15 lies on it.
  EXPECT_EQ(cv::imread(out).at<cv::Vec3b>(10, 15), cv::Vec3b(0, 0, 255));
  EXPECT_FALSE(saveIntersection(folder, std::vector<int>(900, -1), 30, 30, folder + "\\x.bmp"));

  Rect3 r;
  r.corners[0] = {2, 2}, r.corners[1] = {20, 2}, r.corners[2] = {20, 12}, r.corners[3] = {2, 12};
  // The picture written by the first save is the input here and for the marks below, so the order
  // of these calls matters.
  EXPECT_TRUE(saveImageWithRectsRotation(out, {r}, folder + "\\rects.bmp"));
  EXPECT_FALSE(saveImageWithRects2(folder + "\\none.bmp", {r}, folder + "\\rects2.bmp"));
  EXPECT_FALSE(printLines(out, folder + "\\lines.png", {}));
  std::vector<std::uint8_t> marks(900, 0);
  // Index 35 is column 5 of row 1 in a picture 30 px wide.
  marks[35] = 255;
  EXPECT_TRUE(printMyd3(out, folder + "\\marks.bmp", marks.data(), 30, 30));
}

}  // namespace
