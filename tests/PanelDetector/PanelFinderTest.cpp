// The panel finder front end: polygon order, robustness and repeatability.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "CellDetector.h"
#include "PanelDetector.h"
#include "PanelFrames.h"

using namespace PanelDetector;

namespace {

// The list may hold no more corners than r.corners has room for, since std::copy does not check
// the destination; the cases here pass four.
RectF quad(std::initializer_list<Vector2F> corners) {
  RectF r;
  std::copy(corners.begin(), corners.end(), r.corners);
  return r;
}

// Corners run top left, top right, bottom right, bottom left, which is clockwise with y growing
// downward. box(1, 2) gives (1,2), (41,2), (41,22), (1,22).
RectF box(float x, float y, float w = 40, float h = 20) {
  return quad({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
}

// The first two quadrilaterals are the same 40 by 20 box entered at a different corner: one starts
// at the bottom left and needs one step round, the other at the bottom right and needs two. The
// corner sequence is only shifted, so the clockwise direction survives.
TEST(PanelOrder, TopLeftCornerFirst) {
  std::vector<RectF> rects = {quad({{0, 20}, {0, 0}, {40, 0}, {40, 20}}),
                              quad({{40, 20}, {0, 20}, {0, 0}, {40, 0}}),
                              quad({{20, 0}, {40, 20}, {20, 40}, {0, 20}})};
  sortTopsOfRects(rects);
  EXPECT_FLOAT_EQ(rects[0].corners[0].x, 0.0f);
  EXPECT_FLOAT_EQ(rects[0].corners[0].y, 0.0f);
  EXPECT_FLOAT_EQ(rects[0].corners[1].x, 40.0f);
  const Vector2F expected[4] = {{0, 0}, {40, 0}, {40, 20}, {0, 20}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_FLOAT_EQ(rects[1].corners[k].x, expected[k].x);
    EXPECT_FLOAT_EQ(rects[1].corners[k].y, expected[k].y);
  }
  // Turned by 45 degrees no corner tells: the order stays.
  EXPECT_FLOAT_EQ(rects[2].corners[0].x, 20.0f);
  EXPECT_FLOAT_EQ(rects[2].corners[0].y, 0.0f);
}

TEST(PanelOrder, RowsTopFirstEachLeftToRight) {
  // Boxes are 40 wide and 20 high, so neighbours in a row touch and the two rows lie 2 pixels
  // apart. The input starts with a box of the lower row.
  const std::vector<RectF> mixed = {box(80, 22), box(40, 0), box(0, 22), box(80, 0), box(40, 22), box(0, 0)};
  std::vector<RectF> out;
  sortRects(mixed, out);
  ASSERT_EQ(out.size(), 6u);
  const float xs[6] = {0, 40, 80, 0, 40, 80};
  const float ys[6] = {0, 0, 0, 22, 22, 22};
  // The first quadrilateral's row (the lower one here) is made first, but
  // the rows are then ordered by their first corner's y.
  for (int i = 0; i < 6; ++i) {
    EXPECT_FLOAT_EQ(out[i].corners[0].x, xs[i]) << i;
    EXPECT_FLOAT_EQ(out[i].corners[0].y, ys[i]) << i;
  }
  // out still holds the six boxes of the first call, so this shows that an empty input clears the
  // result too.
  sortRects({}, out);
  EXPECT_TRUE(out.empty());
}

// Row a starts at y 5 and its last top right corner is at y 30; row b has 0 for both. Each pair is
// asked both ways round, because an ordering used for sorting must not hold in both directions.
TEST(PanelOrder, CloseRowsOrderedByLastTopRight) {
  const std::vector<RectF> a = {box(0, 5), quad({{40, 5}, {80, 30}, {80, 50}, {40, 25}})};
  const std::vector<RectF> b = {box(0, 0), box(40, 0)};
  EXPECT_FALSE(RectsLinesSort(a, b));
  EXPECT_TRUE(RectsLinesSort(b, a));
  const std::vector<RectF> far = {box(0, 40)};
  EXPECT_TRUE(RectsLinesSort(b, far));
  EXPECT_FALSE(RectsLinesSort(far, b));
}

// Three boxes stand about 1 pixel apart in a row and the one at (300, 300) has no neighbour. The
// kept ones stay in input order, so the box at x 82 moves from index 3 to index 2.
TEST(PanelOrder, LonelyQuadrilateralsRemoved) {
  const std::vector<RectF> rects = {box(0, 0), box(41, 0), box(300, 300), box(82, 1)};
  std::vector<RectF> out = rects;
  removeWrongRect(rects, out);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_FLOAT_EQ(out[2].corners[0].x, 82.0f);
  // A single box has no neighbour either, so nothing is left.
  const std::vector<RectF> alone = {box(0, 0)};
  out = alone;
  removeWrongRect(alone, out);
  EXPECT_TRUE(out.empty());
}

// The values tell truncation from the alternatives: -0.5 becomes 0 where rounding down would give
// -1, 12.9 becomes 12 where rounding to nearest would give 13, and -7.2 becomes -7. The point
// placed in out beforehand must be gone afterwards.
TEST(PanelOrder, CornersTruncatedTowardZero) {
  Polygons out = {{cv::Point(9, 9)}};
  rectsToPolygons({quad({{-0.5f, 12.9f}, {12.9f, -0.5f}, {-1.7f, 40.99f}, {3.0f, -7.2f}}), box(1, 2)}, out);
  const Polygons expected = {{{0, 12}, {12, 0}, {-1, 40}, {3, -7}}, {{1, 2}, {41, 2}, {41, 22}, {1, 22}}};
  EXPECT_EQ(out, expected);
}

TEST(PanelTurn, MapsCellsBack) {
  cv::Mat picture(100, 160, CV_8U, cv::Scalar(0));
  const cv::Point2f centre((picture.cols - 1) * 0.5f, (picture.rows - 1) * 0.5f);
  // The two functions take the turn in different forms: rotateImg gets 315 degrees, and
  // rerotateRect the radians of what is missing to a full circle, 360 - 315 = 45 degrees or pi/4.
  const struct { float degrees; double radians; } turns[] = {{315.0f, CV_PI / 4}, {270.0f, CV_PI / 2}};
  for (const auto& t : turns) {
    // A new picture for each turn, because rotateImg changes its argument in place, size included.
    cv::Mat turned(picture.size(), CV_8U, cv::Scalar(0));
    cv::rectangle(turned, cv::Rect(30, 20, 3, 3), cv::Scalar(255), cv::FILLED);
    rotateImg(turned, t.degrees, centre);
    cv::Moments m = cv::moments(turned, false);
    // Guards the divisions by m00 below; a sum of zero would mean that the mark was lost in the
    // turn.
    ASSERT_GT(m.m00, 0.0);
    Rect3 cell;
    for (Vector2F& c : cell.corners) c = {static_cast<float>(m.m10 / m.m00), static_cast<float>(m.m01 / m.m00)};
    std::vector<Rect3> cells = {cell};
    // Takes the turned picture together with the rows and columns from before the turn, as the two
    // sizes differ.
    rerotateRect(cells, turned, centre, t.radians, picture.rows, picture.cols);
    EXPECT_NEAR(cells[0].corners[0].x, 31.0f, 1.5f) << t.degrees;
    EXPECT_NEAR(cells[0].corners[0].y, 21.0f, 1.5f) << t.degrees;
  }
  // Only the size is looked at, so the pixels may stay unset. A square of side 100 turned by 45
  // degrees needs 100 * sqrt(2), about 141.4, on each side.
  cv::Mat square(100, 100, CV_8U);
  rotateImg(square, 315.0f, {49.5f, 49.5f});
  EXPECT_NEAR(square.cols, 142, 2);
  EXPECT_EQ(square.cols, square.rows);
}

// The seed is fixed by default, so repeated calls with equal arguments describe the same frame.
// The result has three channels, which withChannels relies on for its conversions.
cv::Mat generatedPicture(float angleDeg, int width = 320, int height = 256, unsigned seed = 5) {
  PanelFrameSpec spec;
  spec.width = width;
  spec.height = height;
  spec.seed = seed;
  spec.angleDeg = angleDeg;
  return temperatureToGrey(makePanelFrame(spec).temperature);
}

TEST(PanelFinder, PolygonsRunInRowsClockwiseFromTopLeft) {
  for (float angle : {0.0f, 90.0f, 4.0f}) {
    Polygons found;
    findSolarPanels(generatedPicture(angle), found);
    // Fatal, because with no polygons the loops below would check nothing.
    ASSERT_GT(found.size(), 10u) << angle;
    for (const Polygon& p : found) {
      ASSERT_EQ(p.size(), 4u);
      // The signed area is positive for a run such as (0,0), (1,0), (1,1), (0,1), which is
      // clockwise when y grows downward.
      EXPECT_GT(cv::contourArea(p, true), 0.0) << "clockwise on screen";
      EXPECT_LT(p[0].x, p[1].x);
      EXPECT_LT(p[0].y, p[3].y);
      EXPECT_LT(p[0].x, p[2].x);
      EXPECT_LT(p[0].y, p[2].y);
    }
    // Rows are recovered from the order alone: while x grows the polygon belongs to the current
    // row, and otherwise it opens a new one. Neighbours in a row may differ by up to 12 pixels in
    // y, and a new row may start less than 12 pixels above the polygon before it. The count begins
    // at 1 for the first polygon's row.
    int rowStarts = 1;
    for (size_t i = 1; i < found.size(); ++i) {
      if (found[i][0].x > found[i - 1][0].x) {
        EXPECT_NEAR(found[i][0].y, found[i - 1][0].y, 12) << angle << " polygon " << i;
      } else {
        ++rowStarts;
        EXPECT_GT(found[i][0].y, found[i - 1][0].y - 12) << angle << " polygon " << i;
      }
    }
    EXPECT_GT(rowStarts, 1);
  }
}

TEST(PanelFinder, SingleCellGivesNothing) {
  cv::Mat picture(200, 200, CV_8UC3, cv::Scalar(30, 30, 30));
  cv::rectangle(picture, cv::Rect(80, 80, 40, 24), cv::Scalar(220, 220, 220), cv::FILLED);
  // One empty polygon is put in first, so the check fails if an earlier result is left standing.
  Polygons found = {{}};
  findSolarPanels(picture, found);
  EXPECT_TRUE(found.empty());
}

TEST(PanelFinder, KindsOfFinder) {
  const cv::Mat picture = generatedPicture(0.0f);
  // Kinds outside the known ones must end in an empty result, not in an error or in leftovers from
  // the caller.
  for (int type : {0, 3, -1}) {
    Polygons found = {{}};
    findSolarPanels(picture, found, type);
    EXPECT_TRUE(found.empty()) << type;
  }
  Polygons lineModel;
  findSolarPanels(picture, lineModel, 1);
  EXPECT_FALSE(lineModel.empty());
  for (const std::vector<cv::Point>& cell : lineModel) EXPECT_EQ(cell.size(), 4u);
}

// The value anything means that only the absence of exceptions is checked, for input whose result
// is not fixed.
enum class Finds { nothing, cells, anything };

struct RobustCase {
  const char* name;
  cv::Mat picture;
  Finds finds;
  bool noDirection = false;  // no panel side to measure: direction 0
};

cv::Mat noisePicture() {
  cv::Mat m(128, 160, CV_8UC3);
  // The fixed seed gives the same noise on every run. The upper bound of a uniform fill is
  // exclusive, so 256 lets 255 occur.
  cv::RNG rng(3);
  rng.fill(m, cv::RNG::UNIFORM, cv::Scalar::all(0), cv::Scalar::all(256));
  return m;
}

// Converts one and the same scene, so differing results come from the channel count alone. A count
// other than 1, 3 or 4 returns an empty picture.
cv::Mat withChannels(int channels) {
  cv::Mat bgr = generatedPicture(0.0f), out;
  if (channels == 1) cv::cvtColor(bgr, out, cv::COLOR_BGR2GRAY);
  if (channels == 3) out = bgr;
  if (channels == 4) cv::cvtColor(bgr, out, cv::COLOR_BGR2BGRA);
  return out;
}

cv::Mat asFloat() {
  cv::Mat f;
  // No scale is given, so the numbers stay the same and only their type changes.
  generatedPicture(0.0f).convertTo(f, CV_32FC3);
  return f;
}

class Robustness : public ::testing::TestWithParam<RobustCase> {};

TEST_P(Robustness, NeverThrows) {
  Polygons found = {{cv::Point(1, 1)}};
  EXPECT_NO_THROW(findSolarPanels(GetParam().picture, found));
  if (GetParam().finds != Finds::anything) {
    EXPECT_EQ(!found.empty(), GetParam().finds == Finds::cells);
  }
  // Starts at a value other than 0, so that a direction of 0 can only come from the call.
  double angle = -1.0;
  EXPECT_NO_THROW(angle = getPanelAngle(GetParam().picture));
  if (GetParam().noDirection) {
    EXPECT_EQ(angle, 0.0);
  }
}

// The pictures are made during static initialisation, before the tests run. The same scene gives
// cells with three or four channels of bytes but nothing with one channel or with floats.
const RobustCase kRobustCases[] = {
    {"empty", cv::Mat(), Finds::nothing, true},
    {"onePixel", cv::Mat(1, 1, CV_8UC3, cv::Scalar::all(9)), Finds::nothing, true},
    {"tiny", cv::Mat(7, 5, CV_8UC3, cv::Scalar::all(200)), Finds::nothing, true},
    {"uniform", cv::Mat(256, 320, CV_8UC3, cv::Scalar::all(128)), Finds::nothing, true},
    {"noise", noisePicture(), Finds::anything},
    {"oneChannel", withChannels(1), Finds::nothing},
    {"threeChannels", withChannels(3), Finds::cells},
    {"fourChannels", withChannels(4), Finds::cells},
    {"floatPicture", asFloat(), Finds::nothing},
    {"oneRow", cv::Mat(1, 400, CV_8UC3, cv::Scalar::all(50)), Finds::nothing, true},
    {"uniformWide", cv::Mat(512, 640, CV_8UC3, cv::Scalar(40, 160, 90)), Finds::nothing, true},
};
// The name field becomes part of the test name, so names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(PanelFinder, Robustness, ::testing::ValuesIn(kRobustCases),
                         [](const auto& i) { return std::string(i.param.name); });

// Frames of the tables in bench/panels/hashes, recorded before the line
// machinery was made faster: every change to it must keep the polygons bit
// for bit (the benchmark checks all 96; these are the quick ones).
struct RecordedCase {
  bool flight;  // flight-like frame, else the generator's plain one
  int frame;
  int type;
  std::uint64_t hash;
};

const RecordedCase kRecorded[] = {
    {false, 0, 2, 0x2e688ed11fce01dbull}, {false, 1, 2, 0x12efcc7f93df2fb1ull},
    {false, 4, 2, 0xb8ea10f9ee34ce09ull}, {false, 5, 2, 0x3dadd8af5ec82d97ull},
    {false, 0, 1, 0x4d6375a5a7187301ull}, {false, 2, 1, 0x95edce24515ee5a0ull},
    {true, 0, 2, 0xd58a5ecb021ded45ull},  {true, 1, 2, 0xf280edb3abf27600ull},
};

// Rebuilds each frame from its number, so the seed formulas, the angles and the last argument
// belong to the recorded hashes and cannot change without them. Plain frame 4 uses seed 500 + 7919
// * 4 = 32176 and angles[4], 87 degrees; flight frame 1 uses seed 8819 and 0.1 + 0.9 / 23, about
// 0.139.
TEST(PanelFinder, PolygonsAsRecorded) {
  const float angles[] = {0.0f, 3.0f, 8.0f, 45.0f, 87.0f, 90.0f};
  for (const RecordedCase& c : kRecorded) {
    const unsigned i = static_cast<unsigned>(c.frame);
    // The flight table spreads 24 frames over the noise 0.1 to 1.
    const PanelFrameSpec spec = c.flight ? flightPanelFrameSpec(900u + 7919u * i, 0.1f + 0.9f * c.frame / 23.0f)
                                         : randomPanelFrameSpec(500u + 7919u * i, angles[i % 6], 0.2f);
    Polygons found;
    findSolarPanels(temperatureToGrey(makePanelFrame(spec).temperature), found, c.type);
    EXPECT_EQ(polygonHash(found), c.hash) << (c.flight ? "flight" : "plain") << " frame " << c.frame << " type " << c.type;
  }
}

TEST(PanelFinder, SameOnEightThreadsAsSerialAndOnRepeat) {
  std::vector<cv::Mat> pictures;
  for (int i = 0; i < 8; ++i) pictures.push_back(generatedPicture(i * 12.0f, 256, 200, 40u + i));
  // Sized before the threads start: each thread writes only its own element, and no vector grows
  // while they run.
  std::vector<Polygons> parallel(pictures.size()), serial(pictures.size()), again(pictures.size());
  std::vector<std::thread> threads;
  // The index is captured by value because the loop goes on changing it; the vectors are captured
  // by reference and outlive the threads, which are joined below.
  for (size_t i = 0; i < pictures.size(); ++i)
    threads.emplace_back([&, i] { findSolarPanels(pictures[i], parallel[i]); });
  for (std::thread& t : threads) t.join();
  for (size_t i = 0; i < pictures.size(); ++i) findSolarPanels(pictures[i], serial[i]);
  for (size_t i = 0; i < pictures.size(); ++i) findSolarPanels(pictures[i], again[i]);
  size_t total = 0;
  for (size_t i = 0; i < pictures.size(); ++i) {
    EXPECT_EQ(parallel[i], serial[i]) << i;
    EXPECT_EQ(again[i], serial[i]) << i;
    total += serial[i].size();
  }
  // Keeps the comparisons from passing merely because every result is empty.
  EXPECT_GT(total, 50u);
}

}  // namespace

namespace {

// Run in a fresh process (a death test), so that the line tables are first
// built by eight detections starting at once.
void firstDetectionsOnEightThreads() {
  std::vector<cv::Mat> pictures;
  for (int i = 0; i < 8; ++i) pictures.push_back(generatedPicture(i * 3.0f, 240, 192, 60u + i));
  // The threaded run has to come before the serial one here, or the tables would already be built
  // when the threads start.
  std::vector<Polygons> parallel(pictures.size()), serial(pictures.size());
  std::vector<std::thread> threads;
  for (size_t i = 0; i < pictures.size(); ++i)
    threads.emplace_back([&, i] { findSolarPanels(pictures[i], parallel[i]); });
  for (std::thread& t : threads) t.join();
  size_t total = 0;
  for (size_t i = 0; i < pictures.size(); ++i) {
    findSolarPanels(pictures[i], serial[i]);
    // The exit code carries the result to the parent process: 1 for a difference, 2 when nothing
    // was found at all, 0 for success.
    if (serial[i] != parallel[i]) std::exit(1);
    total += serial[i].size();
  }
  std::exit(total > 0 ? 0 : 2);
}

// The suite name ends in DeathTest, which makes GoogleTest run it ahead of the ordinary suites.
TEST(PanelFinderDeathTest, FirstUseOnEightThreadsMatchesSerial) {
  EXPECT_EXIT(firstDetectionsOnEightThreads(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
