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

// Cells (accumulator indices) in a buffer that only grows: lists are
// appended to without branches, writing every cell and moving on only past
// those kept, and such a list must cost no clearing of its buffer.
struct CellList {
  std::vector<int> buffer;
  size_t size = 0;
  // Room for `room` more cells after the list; returns where they go.
  int* tail(size_t room) {
    if (buffer.size() < size + room) buffer.resize(size + room);
    return buffer.data() + size;
  }
  // The list ends before `last`, a pointer into the buffer.
  void finish(const int* last) { size = static_cast<size_t>(last - buffer.data()); }
  const int* begin() const { return buffer.data(); }
  const int* end() const { return buffer.data() + size; }
  void clear() { size = 0; }
};

struct LineScratch;

// The kept votes of a point set, to be cast again at the cost of a copy.
struct HoughSnapshot {
  std::vector<int> cells;   // the voted cells
  std::vector<int> counts;  // and their votes
  int stride = 0, most = 0, maxX = 0, maxY = 0;
};

// Hough votes of a point set that can grow: the votes of one segment, to
// which another segment's are added for a trial join and taken back when it
// fails. The accumulator holds the distances below the stride given at the
// start; the lines are those of getHoughLine for all points added.
class HoughVotes {
public:
  HoughVotes() = default;
  HoughVotes(const HoughVotes&) = delete;
  HoughVotes& operator=(const HoughVotes&) = delete;

  // Empties the votes; the points to come have distances below stride.
  void start(int stride);
  void add(const std::vector<PointI>& points);
  // Takes back points added since the last keep() (or start).
  void takeBack(const std::vector<PointI>& points);
  // The points added so far stay.
  void keep();
  // Copies the votes kept (no points added since keep()).
  void save(HoughSnapshot& snapshot) const;
  // The votes of a copy: as start(), adding the copy's points and keep().
  void restore(const HoughSnapshot& snapshot);
  // At most n lines, strongest peaks first, as getHoughLine.
  void lines(int n, std::vector<LinePolar>& out) const;
  void lines(int n, std::vector<LinePolar>& out, LineScratch& scratch) const;

private:
  void vote(const std::vector<PointI>& points, bool add);

  std::vector<int> cells_;   // all zero but the listed cells
  CellList voted_;           // cells with votes, each once, in order of first vote
  std::vector<int> distances_;
  int stride_ = 0;
  int most_ = 0, maxX_ = 0, maxY_ = 0;
  size_t keptVoted_ = 0;
  int keptMost_ = 0, keptMaxX_ = 0, keptMaxY_ = 0;
};

// Buffers that the line machinery reuses between calls: the Hough votes and
// peak lists, the point lists of the best-line search and the chaining state
// of the valley marks.
struct LineScratch {
  HoughVotes votes;
  HoughVotes joinVotes;          // the votes of the segment taking others in
  CellList high;                 // the voted cells of the upper vote counts
  CellList byVotes;              // the voted cells of one vote count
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
    HoughSnapshot votes;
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
// (index t * w + d), most votes first and equal votes in index order. A
// peak has votes, no cell of its window (rows t-3..t+2, columns d-3..d+2,
// clipped) has more, and more than half of the window's cells have fewer.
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
