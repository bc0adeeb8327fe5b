// Earlier forms of the valley image and of segment chaining, further joining
// tests, small picture and search utilities, and debug pictures of the cell
// detector's module. Coordinates are picture pixels; grey pictures are 8-bit,
// row-major with a step in bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "DetectTypes.h"
#include "GridPanelFinder.h"
#include "LineModelSegments.h"

namespace PanelDetector {

// Equally spaced valleys of one row: indices of its pairs and the spacing (px).
struct EquiGroup {
  std::vector<int> pairs;
  float spacing = 0.0f;
};

// One valley pair per cell of a width x height table, or none.
using PairTable = std::vector<std::unique_ptr<DPair>>;
using RunTable = std::vector<std::unique_ptr<DPoint>>;

// Marks (in a width x height buffer, step width) the valleys of rows y0 to
// y1 - 1 (columns from x0) that belong to a series of at least three equally
// spaced valleys (10 to 60 px apart, agreeing within 0.2).
void getMydImage(const std::uint8_t* data, int step, int width, int height, int x0, int x1, int y0, int y1,
                 std::uint8_t* marks);
// The same row scan storing each valley at its centre in a width x height table.
void getMydImage2(const std::uint8_t* data, int step, int width, int height, int x0, int x1, int y0, int y1,
                  PairTable& table);
// The row scan of getMydImage4 with softer runs (mean step 0.8 or more) and
// valleys only of sides of alike strength. Rows of one or two valleys are
// marked as there; rows of none or of three and more get no mark.
void getMydImage3(const std::uint8_t* data, int step, int width, int height, std::uint8_t* marks);
// Chains the marks of the window x0..x1-1, y0..y1-1 downward with the
// least-squares fit, joins segments on one line, drops short, sparse and
// off-direction ones.
std::vector<LineSeg> getLines(const std::uint8_t* marks, int width, int height, int x0, int x1, int y0, int y1);
// The same over a table of valleys.
std::vector<LineSeg> getLines2(const PairTable& table, int width, int height, int x0, int x1, int y0, int y1);
// Probabilistic Hough segments of the mark picture.
std::vector<LineSeg> getLines4(const std::uint8_t* marks, int width, int height);
// Two-pixel segments of every mark and its marked forward neighbours.
std::vector<LineSeg> getLines5(const std::uint8_t* marks, int width, int height);

// Joining tests: error of the line through the points of both (largest float
// when there is none).
void estimateConnection(const LineSeg& a, const LineSeg& b, float& error, float& slope, float& intercept);
void estimateConnection2(const LineSeg& a, const LineSeg& b, float& error, float& slope, float& intercept);
void estimateConnection5(LineSeg2& a, LineSeg2& b, float& error, float& slope, float& intercept);
void connect2Line2(LineSeg2& a, const LineSeg2& b, float slope, float intercept, float error);
// A segment of two points: ends, unit direction, box and length.
LineSeg createLine(PointI a, PointI b);
float shortDistance2Line(const LineSeg& s, float x, float y);
int twoLineIntersection(Vector2F a1, Vector2F a2, Vector2F b1, Vector2F b2, float& x, float& y);
// Bisection over segments ordered by minX for one whose minX is x; -1 none.
int binarySearch(const std::vector<LineSeg>& segments, int lo, int hi, float x);
int searchLinePos(const std::vector<LineSeg>& segments, float x);
// Kept from an earlier joining test; always 0.
float overlapLen(const LineSeg& a, const LineSeg& b);
// Whether more of the cells near W x H have the rotated flag set than clear.
bool getViewMode(const std::vector<Rect3>& rects, float W, float H);
bool isRectFoundInArea(const Rect3& rect, const std::vector<Rect3>& rects);
float areaOverlap(const Rect3& a, const Rect3& b);

// Picture utilities.
// False (and "Create mat error" on standard output) when the picture cannot be made.
bool cvMatFromBinary(const std::uint8_t* data, int width, int height, cv::Mat& picture);
// out: height x width bytes, row x is column x of the picture.
void getTranspose(const std::uint8_t* data, int width, int height, std::vector<std::uint8_t>& out);
// Copies the window at (x, y) inside the picture (clipped) into out, rows packed.
void getCrop(const std::uint8_t* data, int step, int pictureWidth, int pictureHeight, int x, int y, int width,
             int height, std::vector<std::uint8_t>& out);

// Debug pictures: read the picture at inPath, draw, write to outPath; false
// when either file fails.
bool printMyd(const std::string& inPath, const std::string& outPath, const PairTable& table, int width, int height);
bool printMyd2(const std::string& inPath, const std::string& outPath, const RunTable& table, int width, int height);
bool printMyd3(const std::string& inPath, const std::string& outPath, const std::uint8_t* marks, int width,
               int height);
bool printLines(const std::string& inPath, const std::string& outPath, const std::vector<LineSeg>& segments);
bool printLines3(const std::string& inPath, const std::string& outPath, const std::vector<LineSeg2>& segments);
// Read "high_contrast.bmp" and "combine_lines.bmp" in folder.
bool saveCombineLines(const std::string& folder, const std::vector<rough_line>& a, const std::vector<rough_line>& b,
                      const std::string& outPath);
bool saveIntersection(const std::string& folder, const std::vector<int>& crossingMap, int width, int height,
                      const std::string& outPath);
bool saveImageWithRects2(const std::string& inPath, const std::vector<Rect3>& rects, const std::string& outPath);
bool saveImageWithRects3(const std::string& inPath, const std::vector<Rect3>& rects, const std::string& outPath);
bool saveImageWithRectsRotation(const std::string& inPath, const std::vector<Rect3>& rects, const std::string& outPath);

}  // namespace PanelDetector
