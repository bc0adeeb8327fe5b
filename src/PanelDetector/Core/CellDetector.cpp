#include "CellDetector.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

#include <opencv2/core.hpp>

#include "HoughLine.h"
#include "Tuning.h"
#include "UtilFuncs.h"
#include "ValleyImage.h"
#include "dsolar.h"
#include "geometry_util.h"

namespace PanelDetector {

namespace {

// The valley marks of a row (or column) depend on its own pixels alone, and
// the windows of a scan overlap: a window shares rows with the windows above
// it in its column of windows, and columns with those beside it in its row
// of windows. Each span of a picture row or column is marked once and kept
// here while the scan uses it.
struct SpanMarks {
  int start = -1, length = 0;  // the span the marks belong to
  RowMarks marks;
};

struct ScanMarks {
  int height = 0;
  std::vector<SpanMarks> rows;     // per column of windows and picture row
  std::vector<SpanMarks> columns;  // per picture column
  void begin(int windowsAcross, int width, int pictureHeight) {
    height = pictureHeight;
    rows.assign(static_cast<size_t>(windowsAcross) * pictureHeight, SpanMarks());
    columns.assign(static_cast<size_t>(width), SpanMarks());
  }
};

// Where the window under test lies in its scan; without a scan its lines
// are marked afresh.
struct WindowPlace {
  ScanMarks* scan = nullptr;
  int column = 0;  // of windows
  int x0 = 0, y0 = 0;
};

// The pixels of a window of n x h pixels: row r, column c at
// data[(y0 + r) * step + x0 + c].
struct WindowPixels {
  const std::uint8_t* data;
  int step, x0, y0, n, h;
};

// A window's column of pixels and its valley images, reused for every window of one call.
struct WindowBuffers {
  std::vector<std::uint8_t> column;
  std::vector<std::uint8_t> marks;
  std::vector<LineSeg> vertical, horizontal;
  WindowPlace place;
  LineScratch hough;
};

float dot(Vector2F a, Vector2F b) { return a.x * b.x + a.y * b.y; }

float quadArea(const Rect3& c) {
  return areaQuad(c.corners[0].x, c.corners[0].y, c.corners[1].x, c.corners[1].y, c.corners[2].x,
                  c.corners[2].y, c.corners[3].x, c.corners[3].y);
}

void sidesOf(const Rect3& c, float& a, float& b) {
  const Vector2F* p = c.corners;
  a = (distance(p[0].x, p[0].y, p[1].x, p[1].y) + distance(p[2].x, p[2].y, p[3].x, p[3].y)) / 2.0f;
  b = (distance(p[1].x, p[1].y, p[2].x, p[2].y) + distance(p[3].x, p[3].y, p[0].x, p[0].y)) / 2.0f;
}

float pairWeightedMean(const std::vector<float>& v) {
  double num = 0.0, den = 0.0;
  for (size_t i = 0; i < v.size(); ++i) {
    for (size_t j = i + 1; j < v.size(); ++j) {
      const double w = 1.0 - diff2ValueMax(v[i], v[j]);
      num += (static_cast<double>(v[i]) + v[j]) * w;
      den += 2.0 * w;
    }
  }
  // Fewer than two values, or no agreeing pair, give 0 / 0 on purpose: the
  // filters then keep every cell.
  return static_cast<float>(num / den);
}

float cellRatio(const Rect3& c) {
  return c.longSide > c.shortSide ? c.longSide / c.shortSide : c.shortSide / c.longSide;
}

// The borders along the window's rows (alongRows) or columns, as getMydImage4
// and getLines3 see them in the window or in its transpose; `cached`, when
// given, holds the marks of the picture lines that they are, each cut to the
// span from `start` on. A line's pixels are read only when its marks are not
// kept: rows in place, columns gathered.
void bordersOf(WindowBuffers& buffers, const WindowPixels& window, bool alongRows, SpanMarks* cached, int start,
               std::vector<LineSeg>& borders) {
  const int length = alongRows ? window.n : window.h;
  const int lines = alongRows ? window.h : window.n;
  std::vector<std::uint8_t>& marks = buffers.marks;
  marks.assign(static_cast<size_t>(length) * lines, 0);
  auto marksOf = [&](int k) {
    const std::uint8_t* corner = window.data + static_cast<size_t>(window.y0) * window.step + window.x0;
    if (alongRows) return valleyMarksOfRow(corner + static_cast<size_t>(k) * window.step, length, 10.0f, buffers.hough);
    std::vector<std::uint8_t>& column = buffers.column;
    column.resize(static_cast<size_t>(length));
    for (int r = 0; r < length; ++r) column[static_cast<size_t>(r)] = corner[static_cast<size_t>(r) * window.step + k];
    return valleyMarksOfRow(column.data(), length, 10.0f, buffers.hough);
  };
  for (int k = 0; k < lines; ++k) {
    RowMarks found;
    if (!cached) {
      found = marksOf(k);
    } else {
      SpanMarks& span = cached[k];
      if (span.start != start || span.length != length) span = {start, length, marksOf(k)};
      found = span.marks;
    }
    for (int m = 0; m < found.count; ++m) marks[static_cast<size_t>(k) * length + found.at[m]] = 255;
  }
  getLines3(marks.data(), length, lines, borders, buffers.hough);
}

bool stopRequested() { return gStopDetect.load(std::memory_order_relaxed) == 1; }

bool testWindow(WindowBuffers& buffers, const WindowPixels& window, float gapLimit, float x0, float y0, Rect3& cell);

// The test of the window of columns x0..x0+n-1 and rows y0..y0+h-1.
bool testPictureWindow(WindowBuffers& buffers, const std::uint8_t* data, int step, int x0, int y0, int n, int h,
                       float gapLimit, Rect3& cell) {
  return testWindow(buffers, WindowPixels{data, step, x0, y0, n, h}, gapLimit, static_cast<float>(x0),
                    static_cast<float>(y0), cell);
}

void transposeBack(LineSeg& s) {
  std::swap(s.p1.x, s.p1.y);
  std::swap(s.p2.x, s.p2.y);
  std::swap(s.dir.x, s.dir.y);
}

bool testWindow(WindowBuffers& buffers, const WindowPixels& window, float gapLimit, float x0, float y0, Rect3& cell) {
  const int n = window.n, h = window.h;
  if (!window.data || n < 2 || h < 2) return false;
  const WindowPlace& place = buffers.place;
  ScanMarks* scan = place.scan;
  std::vector<LineSeg>& A = buffers.vertical;
  bordersOf(buffers, window, true,
            scan ? &scan->rows[static_cast<size_t>(place.column) * scan->height + place.y0] : nullptr, place.x0, A);
  if (A.size() < 2) return false;
  std::vector<LineSeg>& B = buffers.horizontal;
  bordersOf(buffers, window, false, scan ? &scan->columns[static_cast<size_t>(place.x0)] : nullptr, place.y0, B);
  if (A.size() > 2) keepBest2(A, h, buffers.hough);
  if (B.size() > 2) keepBest2(B, n, buffers.hough);
  if (A.size() != 2 || B.size() != 2) return false;
  if (!(dot(A[0].dir, A[1].dir) >= 0.9848f) || !(dot(B[0].dir, B[1].dir) >= 0.9848f)) return false;
  transposeBack(B[0]);
  transposeBack(B[1]);
  for (const LineSeg& a : A) {
    if (!(dot(a.dir, B[0].dir) <= 0.2588f) || !(dot(a.dir, B[1].dir) <= 0.2588f)) return false;
  }
  float skew = 0.0f;
  for (const LineSeg& a : A) {
    for (const LineSeg& b : B) {
      const float deg = static_cast<float>(angle2Line(a.dir, b.dir) * 180.0 / CV_PI);
      skew += std::fabs(deg - 90.0f);
    }
  }
  if (!(skew <= 45.0f)) return false;

  Vector2F p[4];  // P00, P01, P10, P11
  const LineSeg* pairs[4][2] = {{&A[0], &B[0]}, {&A[0], &B[1]}, {&A[1], &B[0]}, {&A[1], &B[1]}};
  float gaps = 0.0f;
  for (int k = 0; k < 4; ++k) {
    gaps += twoLineIntersection(*pairs[k][0], *pairs[k][1], p[k].x, p[k].y);
    if (gaps == FLT_MAX) return false;
  }
  if (!(gaps <= gapLimit)) return false;
  for (const Vector2F& q : p) {
    if (!(q.x >= 1.0f && q.x <= n - 1.0f && q.y >= 1.0f && q.y <= h - 1.0f)) return false;
  }
  const Vector2F order[4] = {p[0], p[2], p[3], p[1]};
  for (int k = 0; k < 4; ++k) cell.corners[k] = {order[k].x + x0, order[k].y + y0};
  cell.angleSum = angle2Line(A[0].dir, A[1].dir) + angle2Line(B[0].dir, B[1].dir);
  return true;
}

bool secondScanWindow(WindowBuffers& buffers, const std::uint8_t* data, int step, int width, int height,
                      const RectF& window, float W, float H, Rect3& cell) {
  if (!data) return false;
  const Vector2F* c = window.corners;
  if (!(c[0].x >= 0.0f && c[0].y >= 0.0f && c[1].x < 1e9f && c[3].y < 1e9f)) return false;
  const int x0 = static_cast<int>(c[0].x);
  const int y0 = static_cast<int>(c[0].y);
  const int x1 = std::min(width, static_cast<int>(c[1].x));
  const int y1 = std::min(height, static_cast<int>(c[3].y));
  if (x1 - x0 < 2 || y1 - y0 < 2) return false;
  const float gapLimit = W == 0.0f ? distance(c[0].x, c[0].y, c[1].x, c[1].y) / 2.0f
                                   : std::min(W, H) * 2.0f / 3.0f;
  // The pixels start at the truncated corner, the crossings are placed from
  // the corner itself.
  return testWindow(buffers, WindowPixels{data, step, x0, y0, x1 - x0, y1 - y0}, gapLimit, c[0].x, c[0].y, cell);
}

}  // namespace

bool checkCellWindow(const std::uint8_t* window, int n, int h, float gapLimit, float x0, float y0,
                     Rect3& cell) {
  WindowBuffers buffers;
  LineScratchScope scope(buffers.hough);
  return testWindow(buffers, WindowPixels{window, n, 0, 0, n, h}, gapLimit, x0, y0, cell);
}

bool checkCell2(const std::uint8_t* data, int step, int width, int height, const RectF& window,
                float W, float H, Rect3& cell) {
  WindowBuffers buffers;
  LineScratchScope scope(buffers.hough);
  return secondScanWindow(buffers, data, step, width, height, window, W, H, cell);
}

void setCellSides(Rect3& cell) {
  float a, b;
  sidesOf(cell, a, b);
  if (a < b) {
    cell.longSide = b;
    cell.shortSide = a;
    cell.rotated = 1;
  } else {
    cell.longSide = a;
    cell.shortSide = b;
    cell.rotated = 0;
  }
}

void getSameAverageSize(const std::vector<Rect3*>& cells, float& W, float& H) {
  std::vector<float> longs, shorts;
  for (Rect3* c : cells) {
    setCellSides(*c);
    longs.push_back(c->longSide);
    shorts.push_back(c->shortSide);
  }
  W = pairWeightedMean(longs);
  H = pairWeightedMean(shorts);
}

void getSameAverageRatio(const std::vector<Rect3*>& cells, float& r) {
  std::vector<float> ratios;
  for (Rect3* c : cells) {
    c->ratio = cellRatio(*c);
    ratios.push_back(c->ratio);
  }
  r = pairWeightedMean(ratios);
}

bool isGoodSize(const Rect3& cell, float W, float H) {
  float a, b;
  sidesOf(cell, a, b);
  const float l = std::max(a, b), s = std::min(a, b);
  if (l < gMinLen || s < gMinLen || l > gMaxLen || s > gMaxLen) return false;
  return diff2ValueMax(l, W) < 0.5f && diff2ValueMax(s, H) < 0.5f;
}

void removeBySize(std::vector<Rect3>& cells, float W, float H) {
  cells.erase(std::remove_if(cells.begin(), cells.end(),
                             [&](const Rect3& c) {
                               return diff2ValueMax(W, c.longSide) > 0.25f || diff2ValueMax(H, c.shortSide) > 0.25f;
                             }),
              cells.end());
}

void removeByRatio(std::vector<Rect3>& cells, float r, float tolerance) {
  cells.erase(std::remove_if(cells.begin(), cells.end(),
                             [&](const Rect3& c) { return std::fabs(cellRatio(c) - r) > tolerance; }),
              cells.end());
}

bool leftCompare3(const Rect3& a, const Rect3& b) { return a.left < b.left; }

void orderRect3Corners(Rect3& cell) {
  Vector2F* c = cell.corners;
  const float xy[8] = {c[0].x, c[0].y, c[1].x, c[1].y, c[2].x, c[2].y, c[3].x, c[3].y};
  if (!isClockwise(xy, 4)) {
    std::swap(c[1], c[3]);
    std::swap(cell.longSide, cell.shortSide);
  }
  if (cell.shortSide > cell.longSide) {
    const Vector2F first = c[0];
    c[0] = c[1];
    c[1] = c[2];
    c[2] = c[3];
    c[3] = first;
    std::swap(cell.longSide, cell.shortSide);
  }
  if (c[0].x > c[2].x) {
    std::swap(c[0], c[2]);
    std::swap(c[1], c[3]);
  }
  cell.calcBound();
}

std::vector<Rect3> mergeRect(std::vector<Rect3>& cells) {
  std::stable_sort(cells.begin(), cells.end(), leftCompare3);
  std::vector<Rect3> result;
  std::vector<bool> removed(cells.size(), false);
  std::vector<size_t> group;
  for (size_t li = 0; li < cells.size(); ++li) {
    if (removed[li]) continue;
    const Rect3& leader = cells[li];
    const float leaderArea = quadArea(leader);
    const float lw = leader.right - leader.left, lh = leader.bottom - leader.top;
    group.assign(1, li);
    for (size_t k = li + 1; k < cells.size(); ++k) {
      if (removed[k]) continue;
      const Rect3& c = cells[k];
      if (c.left > leader.right + 10.0f) break;
      if (c.right < leader.left - 10.0f || c.bottom < leader.top - 10.0f || c.top > leader.bottom + 10.0f)
        continue;
      const float cw = c.right - c.left, ch = c.bottom - c.top;
      const float overlap = overlapArea2Rectangles(leader.left, leader.top, lw, lh, c.left, c.top, cw, ch);
      // A degenerate pair of boxes (larger area 0) counts as not overlapping.
      if (!(overlap / std::max(lw * lh, cw * ch) >= 0.4f)) continue;
      removed[k] = true;
      if (quadArea(c) <= minRectQuadRate * leaderArea) group.push_back(k);
    }
    int maxArea = 0;
    for (size_t k : group) {
      const float a = quadArea(cells[k]);
      if (a > static_cast<float>(maxArea)) maxArea = a < 2e9f ? static_cast<int>(a) : 2000000000;
    }
    // Cells below one pixel of area would otherwise divide by zero.
    const float m = static_cast<float>(std::max(maxArea, 1));
    float best = 0.0f;
    int bestIndex = -1;
    for (size_t k : group) {
      const float score = (1.0f - cells[k].angleSum / static_cast<float>(CV_PI / 2)) * 0.4f +
                          quadArea(cells[k]) / m * 0.6f;
      if (score > best) {
        best = score;
        bestIndex = static_cast<int>(k);
      }
    }
    if (bestIndex >= 0) result.push_back(cells[bestIndex]);
  }
  // The caller's list loses the members that were merged into a group.
  std::vector<Rect3> remaining;
  for (size_t k = 0; k < cells.size(); ++k)
    if (!removed[k]) remaining.push_back(cells[k]);
  cells.swap(remaining);
  return result;
}

void detectSolarCell(const std::uint8_t* data, int step, int width, int height, std::vector<Rect3>& out) {
  out.clear();
  if (!data || width < 1 || height < 1 || step < width) return;
  const int half = gMaxLen / 2;
  // A scan that does not advance would never end.
  if (half < 1) return;

  WindowBuffers buffers;
  LineScratchScope scope(buffers.hough);
  ScanMarks scan;
  scan.begin((width + half - 1) / half, width, height);
  std::vector<Rect3> first;
  for (int y = 0; y < height; y += half) {
    if (stopRequested()) return;
    const int h = std::min(y + gMaxLen, height) - y;
    for (int x = 0; x < width; x += half) {
      const int n = std::min(x + gMaxLen, width) - x;
      buffers.place = {&scan, x / half, x, y};
      Rect3 cell;
      if (n >= 2 && h >= 2 && testPictureWindow(buffers, data, step, x, y, n, h, static_cast<float>(half), cell))
        first.push_back(cell);
    }
  }
  if (first.size() < 3) return;

  std::vector<Rect3*> refs;
  for (Rect3& c : first) refs.push_back(&c);
  float W, H;
  getSameAverageSize(refs, W, H);
  // Sides lie inside 80-pixel windows; anything else is not a size estimate.
  if (!(W >= 0.0f && W < 1e6f && H >= 0.0f && H < 1e6f)) return;
  const int J = static_cast<int>(W * 0.5f);
  const int K = std::max(static_cast<int>(H * 0.5f), static_cast<int>(J / gCellRatio));
  const int M = static_cast<int>(J * 3.5);
  const int L = static_cast<int>(K * 3.5);
  if (J < 1 || K < 1) return;

  std::vector<Rect3> second;
  scan.begin((width + J - 1) / J, width, height);
  for (int y = 0; y < height; y += K) {
    if (stopRequested()) return;
    for (int x = 0; x < width; x += J) {
      if (x > 0 && stopRequested()) return;
      buffers.place = {&scan, x / J, x, y};
      RectF window;
      window.corners[0] = {static_cast<float>(x), static_cast<float>(y)};
      window.corners[1] = {static_cast<float>(x + M), static_cast<float>(y)};
      window.corners[2] = {static_cast<float>(x + M), static_cast<float>(y + L)};
      window.corners[3] = {static_cast<float>(x), static_cast<float>(y + L)};
      Rect3 cell;
      if (secondScanWindow(buffers, data, step, width, height, window, W, H, cell)) {
        setCellSides(cell);
        if (isGoodSize(cell, W, H)) second.push_back(cell);
      }
    }
  }
  buffers.place = WindowPlace();

  refs.clear();
  for (Rect3& c : second) refs.push_back(&c);
  float W2, H2;
  getSameAverageSize(refs, W2, H2);
  removeBySize(second, W2, H2);
  std::vector<Rect3> copy = second;
  removeByRatio(copy, gCellRatio, 0.3f);
  refs.clear();
  for (Rect3& c : copy) refs.push_back(&c);
  float r;
  getSameAverageRatio(refs, r);
  removeByRatio(second, r, 0.35f);
  if (stopRequested()) return;

  for (Rect3& c : second) {
    orderRect3Corners(c);
    c.calcBound();
  }
  if (stopRequested()) return;
  out = mergeRect(second);
}

}  // namespace PanelDetector
