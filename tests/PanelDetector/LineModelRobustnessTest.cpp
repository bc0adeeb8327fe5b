// Every routine of the line-model finder and of the further routines on
// empty, tiny, uniform and noise pictures: results may be empty, but nothing
// raises, crashes or reads outside the picture.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "FurtherRegression.h"
#include "FurtherSegments.h"
#include "FurtherValley.h"
#include "GridPanelFinder.h"
#include "LineModelCells.h"
#include "LineModelSegments.h"
#include "PanelDetector.h"

using namespace PanelDetector;

namespace {

struct PictureCase {
  const char* name;
  cv::Mat grey;  // 8-bit one channel, possibly empty
};

// The low byte of each mt19937 value is used directly, without a distribution, because the
// standard fixes the generator's sequence but not how distributions use it. A seed therefore gives
// the same picture on every platform.
cv::Mat noise(int w, int h, unsigned seed) {
  cv::Mat m(h, w, CV_8UC1);
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) m.at<std::uint8_t>(y, x) = static_cast<std::uint8_t>(rng() & 0xff);
  return m;
}

std::vector<PictureCase> pictureCases() {
  // The last case is a 150 x 90 view into a picture 161 wide, so its rows lie 161 bytes apart. A
  // routine that used the width as the step would read the wrong pixels. The view shares ownership
  // of the pixels, so they outlive the temporary.
  return {{"empty", cv::Mat()},
          {"onePixel", cv::Mat(1, 1, CV_8UC1, cv::Scalar(7))},
          {"twoByTwo", noise(2, 2, 1)},
          {"oneRow", noise(50, 1, 2)},
          {"oneColumn", noise(1, 50, 3)},
          {"uniform", cv::Mat(120, 160, CV_8UC1, cv::Scalar(128))},
          {"noise", noise(160, 120, 4)},
          {"noiseOddStep", noise(161, 97, 5)(cv::Rect(3, 2, 150, 90))}};
}

class LineModelRobustness : public ::testing::TestWithParam<PictureCase> {};

TEST_P(LineModelRobustness, NoRoutineFails) {
  const cv::Mat& g = GetParam().grey;
  // For the empty case w, h and step are 0 and the pointer below is null.
  const int w = g.cols, h = g.rows, step = static_cast<int>(g.step);
  const std::uint8_t* d = g.empty() ? nullptr : g.data;
  testing::internal::CaptureStdout();

  std::vector<cv::Vec4f> vertical, horizontal;
  solarCanny(d, step, w, h, vertical, horizontal);
  // The name is a C string, so it is compared through std::string; a plain == would compare
  // addresses. Noise may yield segments, so only the uniform picture has a fixed result.
  if (GetParam().name == std::string("uniform")) {
    EXPECT_TRUE(vertical.empty());
    EXPECT_TRUE(horizontal.empty());
  }
  std::vector<RectF> rects;
  findLineModelCells(g, g, rects);
  getPanels(g, rects, horizontal, vertical);
  std::vector<RectF> grid;
  // getPanels takes the horizontal segments first, getPanels2 the vertical ones. Both lists have
  // the same type, so the compiler would not notice a swap.
  getPanels2(vertical, horizontal, w, h, grid);

  // The window check on rectangles inside, across and far outside the picture.
  std::vector<RectF> probes(3);
  // The far corners still fit a 32-bit int, but a sum such as 1e9 + 2e9 does not. In the tiny
  // pictures even the first rectangle lies partly or wholly outside.
  const float corners[3][4][2] = {{{2, 2}, {30, 2}, {30, 20}, {2, 20}},
                                  {{-40, -40}, {500, -40}, {500, 300}, {-40, 300}},
                                  {{1e9f, 1e9f}, {2e9f, 1e9f}, {2e9f, 2e9f}, {1e9f, 2e9f}}};
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 4; ++k) probes[r].corners[k] = {corners[r][k][0], corners[r][k][1]};
  for (RectF& r : probes) checkCell(d, step, w, h, r);

  cv::Mat colour;
  // cvtColor raises on an empty source, so for that case the colour picture stays empty too.
  if (!g.empty()) cv::cvtColor(g, colour, cv::COLOR_GRAY2BGR);
  Polygons polygons;
  findSolarPanels(colour, polygons, 1);
  checkIncline(g);
  std::vector<cv::Vec4f> hough;
  detectLines(g, hough);

  // At least one byte is allocated, so marks.data() is a valid pointer even for the empty picture.
  std::vector<std::uint8_t> marks(static_cast<size_t>(std::max(w, 1)) * std::max(h, 1), 0);
  // The rows asked for run from -5 to h + 5, but marks holds only h rows, so the routine must clip
  // the range before it writes.
  getMydImage(d, step, w, h, 0, w, -5, h + 5, marks.data());
  getMydImage3(d, step, w, h, marks.data());
  PairTable table;
  getMydImage2(d, step, w, h, 0, w, 0, h, table);
  // Reads the marks written above, again with ranges reaching 3 px past each edge; getLines2
  // likewise works on the table that getMydImage2 filled.
  getLines(marks.data(), w, h, -3, w + 3, -3, h + 3);
  getLines2(table, w, h, 0, w, 0, h);
  getLines4(marks.data(), w, h);
  getLines5(marks.data(), w, h);
  std::vector<std::uint8_t> crop;
  getCrop(d, step, w, h, -10, -10, 30, 30, crop);
  testing::internal::GetCapturedStdout();
}

// gtest requires unique test names made of letters, digits and underscores, so a new case needs
// such a name.
INSTANTIATE_TEST_SUITE_P(Pictures, LineModelRobustness, ::testing::ValuesIn(pictureCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LineModelRobustnessTypes, WrongPictureTypesGiveEmptyResults) {
  const cv::Mat wide(40, 40, CV_16UC1, cv::Scalar(1000)), colour(40, 40, CV_8UC3, cv::Scalar(1, 2, 3));
  std::vector<RectF> rects;
  findLineModelCells(wide, wide, rects);
  findLineModelCells(colour, colour, rects);
  // Both pictures have the right type but differ in size. Their pixels are not initialised, so the
  // result must not depend on them.
  findLineModelCells(cv::Mat(10, 10, CV_8UC1), cv::Mat(20, 20, CV_8UC1), rects);
  EXPECT_TRUE(rects.empty());
  EXPECT_FLOAT_EQ(checkIncline(colour), 0.0f);
  std::vector<cv::Vec4f> segs;
  detectLines(wide, segs);
  EXPECT_TRUE(segs.empty());
  EXPECT_FALSE(drawLines(segs, wide, "x.bmp"));
}

}  // namespace
