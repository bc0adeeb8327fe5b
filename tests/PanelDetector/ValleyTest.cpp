// The valley image of grey rows and the chaining of its marks into segments.
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "ValleyImage.h"

using namespace PanelDetector;

namespace {

// A row of grey values: flat at base, with ramps of the given (start pixel,
// end pixel, end value) applied in order.
struct Ramp {
  // from must lie inside the row and be smaller than to, since makeRow reads the pixel at from and
  // divides by to - from.
  int from, to, value;
};

// Each ramp begins at the value the row has at its start pixel and leaves its end value on
// everything to the right, so a valley takes two ramps: one down and one back up. End values must
// stay within 0 to 255 to fit the bytes returned.
std::vector<std::uint8_t> makeRow(int width, int base, const std::vector<Ramp>& ramps) {
  std::vector<int> v(width, base);
  for (const Ramp& r : ramps) {
    const int start = v[r.from];
    for (int x = r.from; x < width; ++x) {
      if (x <= r.to) {
        // Integer interpolation: from 200 at pixel 10 to 100 at pixel 14, pixel 12 gets 200 +
        // (-100) * 2 / 4 = 150.
        v[x] = start + (r.value - start) * (x - r.from) / (r.to - r.from);
      } else {
        v[x] = r.value;
      }
    }
  }
  return std::vector<std::uint8_t>(v.begin(), v.end());
}

// Runs the row as a picture of height 1 and returns the marked positions from left to right, so
// the expected lists must be ascending too.
std::vector<int> marksOf(const std::vector<std::uint8_t>& row) {
  const int width = static_cast<int>(row.size());
  std::vector<std::uint8_t> marks(width, 0);
  getMydImage4(row.data(), width, width, 1, marks.data(), 10.0f);
  std::vector<int> at;
  for (int x = 0; x < width; ++x)
    if (marks[x]) at.push_back(x);
  return at;
}

struct RowCase {
  const char* name;
  std::vector<std::uint8_t> row;
  std::vector<int> marks;
};

class ValleyRow : public ::testing::TestWithParam<RowCase> {};

TEST_P(ValleyRow, MarksBorders) { EXPECT_EQ(marksOf(GetParam().row), GetParam().marks); }

const RowCase kRowCases[] = {
    {"flat", makeRow(60, 128, {}), {}},
    {"gentleSlopes", makeRow(60, 100, {{5, 25, 150}, {30, 55, 100}}), {}},
    {"oneNarrowValley", makeRow(60, 200, {{10, 14, 100}, {14, 18, 200}}), {}},
    {"twoNarrowValleys", makeRow(60, 200, {{10, 14, 100}, {14, 18, 200}, {40, 44, 100}, {44, 48, 200}}), {16, 42}},
    {"wideBottomSidesStandAlone", makeRow(60, 200, {{20, 24, 100}, {26, 30, 200}, {45, 49, 150}}), {22, 28}},
    {"wideBottomLastRunOnlyRises", makeRow(60, 200, {{20, 24, 100}, {26, 30, 200}}), {25, 28}},
    {"darkThenBright", makeRow(60, 100, {{10, 14, 200}, {40, 44, 100}}), {12, 42}},
};
INSTANTIATE_TEST_SUITE_P(Valley, ValleyRow, ::testing::ValuesIn(kRowCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(Valley, MarksStayInsideTheirRow) {
  // This generator's sequence is fixed by the standard, so the same rows are tested everywhere.
  std::mt19937 rng(7);
  const int width = 37, height = 400;
  std::vector<std::uint8_t> grey(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    int v = static_cast<int>(rng() % 256);
    for (int x = 0; x < width; ++x) {
      const int kind = static_cast<int>(rng() % 6);
      // A random walk: steps of 40 or 15 up or down, and no step for two of the six kinds, which
      // leaves flat stretches between the edges.
      v += kind == 0 ? 40 : kind == 1 ? -40 : kind == 2 ? 15 : kind == 3 ? -15 : 0;
      v = std::max(0, std::min(255, v));
      grey[static_cast<size_t>(y) * width + x] = static_cast<std::uint8_t>(v);
    }
  }
  // Zeroed bytes before and after the marks. A write up to 64 bytes outside the picture on either
  // side shows up as a value other than 0.
  const size_t guard = 64;
  std::vector<std::uint8_t> marks(static_cast<size_t>(width) * height + 2 * guard, 0);
  getMydImage4(grey.data(), width, width, height, marks.data() + guard, 10.0f);
  for (size_t i = 0; i < guard; ++i) {
    EXPECT_EQ(marks[i], 0);
    EXPECT_EQ(marks[marks.size() - 1 - i], 0);
  }
  for (int y = 0; y < height; ++y) {
    int count = 0;
    for (int x = 0; x < width; ++x) count += marks[guard + static_cast<size_t>(y) * width + x] != 0;
    // Two marks, a left and a right one, are the most a row may get.
    EXPECT_LE(count, 2) << "row " << y;
  }
}

struct ChainCase {
  const char* name;
  std::vector<std::pair<int, int>> marks;  // (x, y)
  int width, height;
  std::vector<float> lengths;              // of the segments returned, in order
};

// Both ends are included, so rows 0 to 19 give 20 marks but a segment of length 19.
std::vector<std::pair<int, int>> columnMarks(int x, int y0, int y1) {
  std::vector<std::pair<int, int>> m;
  for (int y = y0; y <= y1; ++y) m.push_back({x, y});
  return m;
}

// a is taken by value, so the caller's list stays as it was.
std::vector<std::pair<int, int>> join(std::vector<std::pair<int, int>> a, const std::vector<std::pair<int, int>>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class Chaining : public ::testing::TestWithParam<ChainCase> {};

TEST_P(Chaining, GivesSegments) {
  const ChainCase& c = GetParam();
  std::vector<std::uint8_t> marks(static_cast<size_t>(c.width) * c.height, 0);
  // Marks are (x, y) pairs, so second selects the row; each must lie inside width and height.
  for (const auto& m : c.marks) marks[static_cast<size_t>(m.second) * c.width + m.first] = 255;
  const std::vector<LineSeg> segs = getLines3(marks.data(), c.width, c.height);
  // Fatal, because the loop below indexes lengths by segment.
  ASSERT_EQ(segs.size(), c.lengths.size());
  for (size_t i = 0; i < segs.size(); ++i) EXPECT_NEAR(segs[i].length, c.lengths[i], 0.1f) << i;
}

// Lengths run from the first mark to the last, gaps included: rows 0 to 9 and 13 to 22 give 22
// across three empty rows, and six empty rows are still bridged to give 25. For two points, (4,4)
// to (5,8) has length sqrt(1 + 16), about 4.12, and is kept, while a length of exactly 4 is
// dropped.
const ChainCase kChainCases[] = {
    {"column", columnMarks(10, 0, 19), 30, 40, {19.0f}},
    {"shortGapKeepsChain", join(columnMarks(10, 0, 9), columnMarks(10, 13, 22)), 30, 40, {22.0f}},
    {"longGapJoinedAgain", join(columnMarks(10, 0, 9), columnMarks(10, 16, 25)), 30, 40, {25.0f}},
    {"twoColumns", join(columnMarks(5, 0, 19), columnMarks(25, 0, 19)), 30, 40, {19.0f, 19.0f}},
    {"singlePoint", {{4, 4}}, 30, 40, {}},
    {"twoPointsSlanted", {{4, 4}, {5, 8}}, 30, 40, {std::sqrt(17.0f)}},
    {"twoPointsOneColumnTooShort", {{4, 4}, {4, 8}}, 30, 40, {}},
};
INSTANTIATE_TEST_SUITE_P(Valley, Chaining, ::testing::ValuesIn(kChainCases),
                         [](const auto& i) { return std::string(i.param.name); });

// Density is points per unit of length, so an unbroken column comes out slightly above 1: 20
// points over a length of 19, about 1.053.
TEST(Valley, ChainedColumnDensity) {
  std::vector<std::uint8_t> marks(30 * 40, 0);
  for (int y = 0; y < 20; ++y) marks[static_cast<size_t>(y) * 30 + 10] = 255;
  const std::vector<LineSeg> segs = getLines3(marks.data(), 30, 40);
  ASSERT_EQ(segs.size(), 1u);
  EXPECT_NEAR(segs[0].density, 20.0f / 19.0f, 0.01f);
  EXPECT_EQ(segs[0].points.size(), 20u);
}

}  // namespace
