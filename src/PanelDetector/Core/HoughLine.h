// Hough transform over integer points, with its own peak grouping. Angles are
// degrees from gAngleBegin to gAngleEnd - 1; distances are pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "DetectTypes.h"

namespace PanelDetector {

// The line x cos(theta) + y sin(theta) = normalDistance, theta in degrees.
struct LinePolar {
  float normalDistance = 0.0f;
  float theta = 0.0f;
};

struct LocalHoughPoint {
  int index = 0;  // angle row * width + distance column
  int votes = 0;
};

struct ThetaGroup {
  int minTheta = 0;
  int maxTheta = 0;
  std::vector<LinePolar> lines;
};

struct LineScratch;

// Hough votes of a point set that can grow: the votes of one segment, to
// which another segment's are added for a trial join and taken back when it
// fails. The accumulator holds the distances below the stride given at the
// start, for at most 32767 points (a detector segment has at most two points
// a row of its window); the lines are those of getHoughLine for all points
// added. The votes are 16 bits wide, so that an accumulator fits the
// first-level cache, and no list of voted cells is kept: the peak search
// reads the rows eight cells at a time, and a start clears them, each row
// only where the box of the points added can have voted.
class HoughVotes {
public:
  HoughVotes() = default;
  HoughVotes(const HoughVotes&) = delete;
  HoughVotes& operator=(const HoughVotes&) = delete;
  HoughVotes(HoughVotes&&) = default;
  HoughVotes& operator=(HoughVotes&&) = default;

  // Empties the votes; the points to come have distances below stride.
  void start(int stride);
  void add(const std::vector<PointI>& points);
  // Takes back points added since the last keep() (or start).
  void takeBack(const std::vector<PointI>& points);
  // The points added so far stay.
  void keep();
  // At most n lines, strongest peaks first, as getHoughLine.
  void lines(int n, std::vector<LinePolar>& out);
  void lines(int n, std::vector<LinePolar>& out, LineScratch& scratch);

private:
  template <bool kAdd, bool kRaise> void vote(const std::vector<PointI>& points);
  // Per angle row, columns first[t] to last[t] (at most limit - 1) hold
  // every vote of the points added.
  void spans(int limit, std::vector<int>& first, std::vector<int>& last) const;

  std::vector<std::int16_t> cells_;  // angle rows of stride_ distances, then a row's padding
  std::vector<int> distances_;
  std::vector<int> clearFirst_, clearLast_;
  int stride_ = 0;
  int points_ = 0;
  int minX_ = 0, minY_ = 0, maxX_ = 0, maxY_ = 0;  // of the points added; minX_ > maxX_ before any
  int keptMinX_ = 0, keptMinY_ = 0, keptMaxX_ = 0, keptMaxY_ = 0;
  // Once the peak search has read every row, per angle row at least the
  // most votes of its existing cells, raised by the votes added since.
  std::vector<std::int16_t> rowMost_, keptRowMost_;
  std::vector<std::int16_t> counts_;  // of the cells a point voted in, by angle row
  bool rowMostKnown_ = false, keptRowMostKnown_ = false;
};

// Buffers that the line machinery reuses between calls: the Hough votes and
// peak lists, the point lists of the best-line search and the chaining state
// of the valley marks.
struct LineScratch {
  HoughVotes votes;
  std::vector<int> spanFirst, spanLast;  // the columns of each angle row that hold votes
  std::vector<LinePolar> bestLines;
  std::vector<LocalHoughPoint> peaks;
  std::vector<LinePolar> lines;
  std::vector<char> taken;
  struct Group {
    int minTheta, maxTheta;
    float normalDistance, thetaSum;
    int size;
  };
  std::vector<Group> groups;
  std::vector<PointI> joined;
  struct KeyedPoint {
    float key;
    int place;
    PointI point;
  };
  std::vector<KeyedPoint> keyed;  // points of two segments along a direction
  std::vector<PointI> inliers;
  std::vector<PointI> bestInliers;
  std::vector<std::vector<PointI>> pointPool;  // buffers of segments gone
  std::vector<PointI> chain;
  std::vector<std::uint8_t> used;
  std::vector<std::size_t> ids;
  std::vector<int> versions;
  std::vector<std::pair<int, int>> failedAt;
  struct SegmentVotes {
    int version = -1;  // of the segment whose votes these are; -1 none
    HoughVotes votes;
  };
  std::vector<SegmentVotes> segmentVotes;  // of the segments being joined, by id
  std::vector<DPoint> runs;
  std::vector<DPair> pairs;
};

// Moves the buffer of points that a segment no longer needs into the pool
// (points left empty), for the segments to come: a noisy frame makes and
// joins some hundred thousand segments.
void recyclePoints(std::vector<PointI>& points, std::vector<std::vector<PointI>>& pool);

// Lends scratch to the line machinery of this thread while it lives.
// mingw-w64 frees thread_local storage before the destructors of thread_local
// objects run at thread exit, so only a plain pointer is kept per thread.
class LineScratchScope {
public:
  explicit LineScratchScope(LineScratch& scratch);
  ~LineScratchScope();
  LineScratchScope(const LineScratchScope&) = delete;
  LineScratchScope& operator=(const LineScratchScope&) = delete;

private:
  LineScratch* previous_;
};

// The scratch lent to this thread, or null.
LineScratch* threadLineScratch();

// Sine and cosine of every Hough angle, index angle - gAngleBegin.
extern std::vector<float> gSins;
extern std::vector<float> gCoses;

// Appends every angle's sine and cosine to the tables.
void initSinCosTable();
// Builds the tables exactly once, whatever the number of calling threads.
void ensureSinCosTable();

// At most n lines through the points (x, y >= 0), strongest peaks first.
std::vector<LinePolar> getHoughLine(const std::vector<PointI>& points, int n);
// The same into `lines`, without allocating once the buffers have grown.
void getHoughLines(const std::vector<PointI>& points, int n, std::vector<LinePolar>& lines);
// The first n peaks of an accumulator of h angle rows of w distance cells
// (index t * w + d) of at most 32767 votes each, most votes first and equal
// votes in index order. A peak has votes, no cell of its window (rows
// t-3..t+2, columns d-3..d+2, clipped) has more, and more than half of the
// window's cells have fewer.
void getHoughPeaks(const std::vector<int>& accumulator, int w, int h, int n, std::vector<LocalHoughPoint>& peaks);
// One line per group of lines with one normal distance and thetas at most
// 2 degrees from the group's range, in the order of the distances' first
// lines and of the groups' making: the first line's distance and the mean
// of the group's thetas.
std::vector<LinePolar> groupHoughLines(const std::vector<LinePolar>& lines);
void groupHoughLines(const std::vector<LinePolar>& lines, std::vector<LinePolar>& grouped);
void groupHoughLines(const std::vector<LinePolar>& lines, std::vector<LinePolar>& grouped, LineScratch& scratch);
// Does nothing; kept for the callers of the older interface.
bool getHoughLine(const std::vector<PointI>& points, float maxDist, float& error, float& slope,
                  float& intercept);
bool accumCompare(const LocalHoughPoint& a, const LocalHoughPoint& b);
int getThetaDistance(const LinePolar& line, const ThetaGroup& group);
// Slope and intercept of y = slope * x + intercept; a vertical line gives
// slope 1000 and intercept -1000 * x.
void convert2LinearLine(const LinePolar& line, float& slope, float& intercept);
void expandRange(ThetaGroup& group, const LinePolar& line);

}  // namespace PanelDetector
