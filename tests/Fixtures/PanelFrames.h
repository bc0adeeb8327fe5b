// Synthetic infrared panel frames and visible panel pictures with known ground
// truth, and the scoring of found panel polygons against it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>

// What a generated infrared frame looks like. Lengths are frame pixels,
// temperatures degrees Celsius; unset ranges are drawn from the seed.
struct PanelFrameSpec {
  int width = 640;
  int height = 512;
  std::uint32_t seed = 1;
  float angleDeg = 0.0f;      // turn of the whole array, clockwise on the screen
  float cellLong = 40.0f;     // 24 to 66
  float cellShort = 24.0f;    // 14 to 40
  bool cellLongAlongRow = true;
  float inRowGap = 2.0f;      // gap between cells of a table, 1 to 4
  float tableGap = 16.0f;     // gap between tables, 8 to 30
  int cellsPerTableRow = 6;
  int cellRowsPerTable = 3;
  float arrayFill = 0.8f;     // array side over frame side before turning
  float noiseSigma = 0.2f;    // degrees Celsius
  float blurSigma = 0.7f;     // pixels
  int hotspots = 3;
  int supersample = 4;
  // Hot things on the ground beside the tables (roofs, vehicles, boxes).
  int hotObjects = 0;
  // Camera tilt away from straight down, degrees: the far side of the frame
  // shows the tables smaller. Its direction is drawn from the seed.
  float tiltDeg = 0.0f;
};

// Corners in pixel-centre coordinates (pixel i spans i - 0.5 to i + 0.5),
// clockwise on the screen.
using Quad = std::array<cv::Point2f, 4>;

struct PanelFrame {
  cv::Mat temperature;          // CV_32F, degrees Celsius
  std::vector<Quad> cells;      // cells wholly inside the frame: the truth
  std::vector<Quad> partial;    // cells cut by the frame edge: neither hit nor miss
};

PanelFrame makePanelFrame(const PanelFrameSpec& spec);
// A frame description drawn from the seed over the ranges above, at the given angle.
PanelFrameSpec randomPanelFrameSpec(std::uint32_t seed, float angleDeg, float noiseSigma);
// A frame as a flight shows it: randomPanelFrameSpec at a small angle drawn
// from the seed (within 4 degrees of the frame's axes), with 2 to 7 hot
// ground objects and a camera tilt of up to 6 degrees.
PanelFrameSpec flightPanelFrameSpec(std::uint32_t seed, float noiseSigma);

// Grey rendering over the frame's own temperature range, as three equal
// 8-bit channels (blue, green, red).
cv::Mat temperatureToGrey(const cv::Mat& temperature);

// A visible picture of panel rows running at angleRad (clockwise on screen).
struct VisiblePictureSpec {
  int width = 800;
  int height = 600;
  std::uint32_t seed = 1;
  double angleRad = 0.0;
  float panelLong = 70.0f;   // along the row, pixels
  float panelShort = 42.0f;
  float panelGap = 4.0f;
  float rowGap = 30.0f;
  int supersample = 2;
};

cv::Mat makeVisiblePicture(const VisiblePictureSpec& spec);

struct DetectionScore {
  int truthCells = 0;
  int foundCells = 0;
  int matchedFound = 0;   // found polygons matching a true cell
  int matchedTruth = 0;   // true cells matched by a found polygon
  int ignored = 0;        // found polygons on cells cut by the frame edge
  int overMerged = 0;     // found polygons covering two or more true cells
  double precision = 0.0; // matchedFound / (foundCells - ignored)
  double recall = 0.0;    // matchedTruth / truthCells
  double cornerError = 0.0;  // mean corner distance of matches, pixels
};

// Matches found polygons (integer corners) to true cells by intersection over
// union of at least minIou.
DetectionScore scoreDetection(const std::vector<std::vector<cv::Point>>& found, const PanelFrame& truth,
                              double minIou = 0.5);
// Adds the counts of b to a and recomputes the ratios.
void addScore(DetectionScore& a, const DetectionScore& b);

// FNV-1a over the polygon count and every corner: equal hashes mean equal
// polygon lists, bit for bit.
std::uint64_t polygonHash(const std::vector<std::vector<cv::Point>>& polygons);
