// Detection quality on generated frames, guarded against regression: each
// case's recall and precision must stay within a small margin of the
// baseline measured when the detector was built. Away from 0 and 90 degrees
// the cell detector relies on the copy turned by 45 degrees, whose
// interpolation softens the narrow gaps, so those cases have lower baselines.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "PanelDetector.h"
#include "PanelFrames.h"

namespace {

struct QualityCase {
  const char* name;
  int type;  // the panel finder's kind of cell finder
  float angleDeg;
  float noiseSigma;
  int width, height;
  int frames;
  double baselineRecall;
  double baselinePrecision;
  bool tallTables = false;  // frames for the line-model finder (below)
};

// The line-model finder takes its cell model from segments of at least
// 80 px and matches rectangles with their long side horizontal: tables at
// least 80 px high and wide, cells lying along the rows.
void makeTablesTall(PanelFrameSpec& spec) {
  const float kMinSide = 80.0f;
  spec.cellLongAlongRow = true;
  const float g = spec.inRowGap;
  const int rows = static_cast<int>(std::ceil((kMinSide - g) / (spec.cellShort + g)));
  const int columns = static_cast<int>(std::ceil((kMinSide - g) / (spec.cellLong + g)));
  spec.cellRowsPerTable = std::max(spec.cellRowsPerTable, rows);
  spec.cellsPerTableRow = std::max(spec.cellsPerTableRow, columns);
}

const double kMargin = 0.05;

PanelDetector::Polygon rounded(const Quad& q) {
  PanelDetector::Polygon p;
  for (const cv::Point2f& c : q) p.emplace_back(static_cast<int>(std::lround(c.x)), static_cast<int>(std::lround(c.y)));
  return p;
}

TEST(Scoring, TruthScoresPerfectlyAndMergesAreCounted) {
  PanelFrameSpec spec;
  spec.angleDeg = 7.0f;
  spec.arrayFill = 1.2f;
  const PanelFrame frame = makePanelFrame(spec);
  ASSERT_GT(frame.cells.size(), 20u);
  ASSERT_FALSE(frame.partial.empty());
  PanelDetector::Polygons found;
  for (const Quad& q : frame.cells) found.push_back(rounded(q));
  DetectionScore s = scoreDetection(found, frame);
  EXPECT_DOUBLE_EQ(s.recall, 1.0);
  EXPECT_DOUBLE_EQ(s.precision, 1.0);
  EXPECT_LT(s.cornerError, 0.71);
  EXPECT_EQ(s.overMerged, 0);

  // One polygon over two neighbouring cells, one far off, one on a cut cell.
  const Quad& a = frame.cells[0];
  const Quad& b = frame.cells[1];
  found = {{rounded(a)[0], rounded(b)[1], rounded(b)[2], rounded(a)[3]},
           {{1, 1}, {5, 1}, {5, 5}, {1, 5}},
           rounded(frame.partial.front())};
  s = scoreDetection(found, frame);
  EXPECT_EQ(s.overMerged, 1);
  EXPECT_EQ(s.ignored, 1);
  EXPECT_EQ(s.matchedFound, 0);
  EXPECT_DOUBLE_EQ(s.precision, 0.0);
}

class DetectionQuality : public ::testing::TestWithParam<QualityCase> {};

TEST_P(DetectionQuality, StaysAtBaseline) {
  const QualityCase& q = GetParam();
  DetectionScore total;
  for (int i = 0; i < q.frames; ++i) {
    PanelFrameSpec spec = randomPanelFrameSpec(100u + 7919u * static_cast<unsigned>(i), q.angleDeg, q.noiseSigma);
    spec.width = q.width;
    spec.height = q.height;
    if (q.tallTables) makeTablesTall(spec);
    const PanelFrame frame = makePanelFrame(spec);
    PanelDetector::Polygons found;
    PanelDetector::findSolarPanels(temperatureToGrey(frame.temperature), found, q.type);
    addScore(total, scoreDetection(found, frame));
  }
  std::printf("type %d %s: truth %d found %d recall %.3f precision %.3f corner error %.2f px over-merged %d\n",
              q.type, q.name, total.truthCells, total.foundCells, total.recall, total.precision, total.cornerError,
              total.overMerged);
  ASSERT_GT(total.truthCells, 0);
  EXPECT_GE(total.recall, q.baselineRecall - kMargin);
  EXPECT_GE(total.precision, q.baselinePrecision - kMargin);
  EXPECT_EQ(total.overMerged, 0);
  if (total.matchedFound > 0) {
    EXPECT_LT(total.cornerError, 3.0);
  }
}

// Cell detector (type 2), then the line-model finder (type 1) on frames
// made for it: in the picture's own orientation or turned slightly (at 3
// degrees its near-horizontal segments already break up).
const QualityCase kQualityCases[] = {
    {"upright", 2, 0.0f, 0.2f, 640, 512, 2, 1.000, 0.970},
    {"upright_quiet", 2, 0.0f, 0.05f, 640, 512, 2, 1.000, 0.955},
    {"upright_noisy", 2, 0.0f, 0.4f, 640, 512, 2, 1.000, 0.919},
    {"upright_small_frame", 2, 0.0f, 0.2f, 320, 256, 3, 1.000, 1.000},
    {"turned3", 2, 3.0f, 0.2f, 640, 512, 2, 1.000, 0.950},
    {"turned8", 2, 8.0f, 0.2f, 640, 512, 2, 0.943, 0.948},
    {"turned45", 2, 45.0f, 0.2f, 640, 512, 2, 0.156, 1.000},
    {"turned87", 2, 87.0f, 0.2f, 640, 512, 2, 1.000, 0.944},
    {"turned90", 2, 90.0f, 0.2f, 640, 512, 2, 1.000, 0.934},
    {"lineModel_upright", 1, 0.0f, 0.2f, 640, 512, 3, 0.997, 0.851, true},
    {"lineModel_upright_quiet", 1, 0.0f, 0.05f, 640, 512, 3, 0.823, 0.830, true},
    {"lineModel_upright_noisy", 1, 0.0f, 0.4f, 640, 512, 3, 0.985, 0.832, true},
    {"lineModel_upright_small_frame", 1, 0.0f, 0.2f, 320, 256, 3, 0.967, 0.935, true},
    {"lineModel_turned1", 1, 1.0f, 0.2f, 640, 512, 3, 0.991, 0.844, true},
    {"lineModel_turned3", 1, 3.0f, 0.2f, 640, 512, 3, 0.456, 0.899, true},
};

INSTANTIATE_TEST_SUITE_P(Frames, DetectionQuality, ::testing::ValuesIn(kQualityCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
