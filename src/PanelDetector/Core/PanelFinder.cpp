/*
 * Turns a thermal or visible picture into a list of panel-cell polygons. The picture is made grey,
 * contrast-equalised and blurred, and one of two cell finders runs on it; the cell detector runs
 * three times, on the picture as it is and on two turned copies whose cells are mapped back before
 * merging. The quadrilaterals then pass through a fixed chain: top-left corner first, rows from
 * the top, stray ones dropped, corners truncated to pixels. The row sorting reads corners 0 and 1
 * as the left and right ends of a top side, so it must come after the corner step.
 */
#include <algorithm>
#include <cmath>
#include <exception>

#include <opencv2/imgproc.hpp>

#include "CellDetector.h"
#include "HoughLine.h"
#include "LineModelCells.h"
#include "PanelDetector.h"
#include "Tuning.h"
#include "geometry_util.h"

namespace PanelDetector {

namespace {

// Degrees and angle describe the same turn with opposite signs: 315 degrees is -45, so its angle
// is pi/4, and 270 goes with pi/2. A mismatched pair would map the cells to wrong places. The
// corners are ordered again at the end because the corner that is top-left in the turned picture
// is another one after turning back.
std::vector<Rect3> detectTurned(const cv::Mat& blurred, float degrees, double angle, cv::Point2f centre) {
  cv::Mat turned = blurred.clone();
  rotateImg(turned, degrees, centre);
  std::vector<Rect3> cells;
  detectSolarCell(turned.data, static_cast<int>(turned.step), turned.cols, turned.rows, cells);
  rerotateRect(cells, turned, centre, angle, blurred.rows, blurred.cols);
  for (Rect3& c : cells) orderRect3Corners(c);
  return cells;
}

float quadArea(const RectF& r) {
  const Vector2F* c = r.corners;
  return areaQuad(c[0].x, c[0].y, c[1].x, c[1].y, c[2].x, c[2].y, c[3].x, c[3].y);
}

cv::Point2f asPoint(Vector2F v) { return {v.x, v.y}; }

// Polygon coordinates are the corners truncated toward zero.
int truncatedCoordinate(float v) {
  // Converting a float beyond the range of int is undefined, so such values give 0; NaN fails both
  // comparisons and gives 0 too. Otherwise 12.9 gives 12 and -0.7 gives 0.
  if (!(v > -2e9f && v < 2e9f)) return 0;
  return static_cast<int>(v);
}

void findCells(const cv::Mat& src, Polygons& out, int type) {
  // Returning here leaves out as it was; findSolarPanels has already emptied it.
  if (src.empty() || src.depth() != CV_8U || (src.channels() != 3 && src.channels() != 4)) return;
  ensureSinCosTable();
  cv::Mat grey, equalised, blurred;
  cv::cvtColor(src, grey, cv::COLOR_BGR2GRAY);
  cv::Ptr<cv::CLAHE> clahe = cv::createCLAHE(4.0, cv::Size(8, 8));
  clahe->apply(grey, equalised);
  cv::blur(equalised, blurred, cv::Size(3, 3));

  std::vector<RectF> rects;
  // For any type but 1 and 2 rects stays empty, and the steps below pass the empty list through to
  // an empty result.
  if (type == 1) findLineModelCells(grey, blurred, rects);
  if (type == 2) {
    std::vector<Rect3> all;
    detectSolarCell(blurred.data, static_cast<int>(blurred.step), blurred.cols, blurred.rows, all);
    // The middle between the first and last pixel centres: 640 columns give 319.5, not 320.
    const cv::Point2f centre((blurred.cols - 1) * 0.5f, (blurred.rows - 1) * 0.5f);
    std::vector<Rect3> cells315 = detectTurned(blurred, 315.0f, CV_PI / 4, centre);
    std::vector<Rect3> cells270 = detectTurned(blurred, 270.0f, CV_PI / 2, centre);
    all.insert(all.end(), cells315.begin(), cells315.end());
    all.insert(all.end(), cells270.begin(), cells270.end());
    std::vector<Rect3> merged = mergeRect(all);
    for (const Rect3& c : merged) {
      RectF r;
      std::copy(c.corners, c.corners + 4, r.corners);
      rects.push_back(r);
    }
  }
  sortTopsOfRects(rects);
  std::vector<RectF> ordered;
  sortRects(rects, ordered);
  std::vector<RectF> kept = ordered;
  removeWrongRect(ordered, kept);
  rectsToPolygons(kept, out);
}

}  // namespace

void rectsToPolygons(const std::vector<RectF>& rects, Polygons& out) {
  out.clear();
  for (const RectF& r : rects) {
    Polygon p;
    for (const Vector2F& c : r.corners) p.emplace_back(truncatedCoordinate(c.x), truncatedCoordinate(c.y));
    out.push_back(p);
  }
}

void findSolarPanels(const cv::Mat& src, Polygons& out) { findSolarPanels(src, out, 2); }

// A failure can come when some polygons are already in out, so each handler empties it again
// rather than leaving part of a result.
void findSolarPanels(const cv::Mat& src, Polygons& out, int type) {
  out.clear();
  try {
    findCells(src, out, type);
  } catch (const cv::Exception&) {
    out.clear();
  } catch (const std::exception&) {
    out.clear();
  } catch (...) {
    out.clear();
  }
}

void rotateImg(cv::Mat& picture, float degrees, cv::Point2f centre) {
  cv::Mat R = cv::getRotationMatrix2D(centre, degrees, 1.0);
  const cv::Rect box = cv::RotatedRect(cv::Point2f(0, 0), cv::Size2f(static_cast<float>(picture.cols),
                                       static_cast<float>(picture.rows)), degrees).boundingRect();
  // The matrix turns about centre within the old canvas; these shifts move the middle of the old
  // canvas to the middle of the new one. A 640 x 512 picture turned by 270 degrees gets a canvas
  // of about 512 x 640, so x shifts by about -64 and y by about +64.
  R.at<double>(0, 2) += box.width * 0.5 - picture.cols * 0.5;
  R.at<double>(1, 2) += box.height * 0.5 - picture.rows * 0.5;
  cv::Mat turned;
  cv::warpAffine(picture, turned, R, cv::Size(box.width, box.height), cv::INTER_LINEAR,
                 cv::BORDER_CONSTANT, cv::Scalar(0));
  picture = turned;
}

void rerotateRect(std::vector<Rect3>& cells, const cv::Mat& rotated, cv::Point2f, double angle, int rows,
                  int cols) {
  const float s = static_cast<float>(std::sin(angle));
  const float c = static_cast<float>(std::cos(angle));
  const float w = static_cast<float>(rotated.cols);
  // The unturned picture's own axes, expressed in the turned canvas: its top-left corner lies on
  // the top edge at x = rows * sin, its top-right corner on the right edge at y = cols * sin, its
  // bottom-left corner on the left edge at y = rows * cos. This holds for clockwise turns from 0
  // to pi/2. With 512 rows and pi/2 the origin is (512, 0).
  const Vector2F origin{rows * s, 0.0f};
  Vector2F axisX{w - rows * s, cols * s};
  Vector2F axisY{-rows * s, rows * c};
  const float lx = std::sqrt(axisX.x * axisX.x + axisX.y * axisX.y);
  const float ly = std::sqrt(axisY.x * axisY.x + axisY.y * axisY.y);
  // An axis of length zero cannot be normalised; the cells then stay in turned coordinates.
  if (!(lx > 0.0f && ly > 0.0f)) return;
  axisX = {axisX.x / lx, axisX.y / lx};
  axisY = {axisY.x / ly, axisY.y / ly};
  DCoordinateChanger2D changer;
  changer.SetNewCoordSystemValue(origin, axisX, axisY);
  for (Rect3& cell : cells)
    for (Vector2F& p : cell.corners) p = changer.Convert2NewCoordSystem2(p);
}

void sortTopsOfRects(std::vector<RectF>& rects) {
  const float t = minPointlDist;
  for (RectF& r : rects) {
    const Vector2F* c = r.corners;
    for (int k = 0; k < 4; ++k) {
      const Vector2F& next = c[(k + 1) % 4];
      const Vector2F& prev = c[(k + 3) % 4];
      // Corner k is the top-left one when the next corner lies clearly to its right and the
      // previous one clearly below it. The corners are shifted round, so their cyclic order stays;
      // when no corner qualifies, the quadrilateral is left alone.
      if (next.x - c[k].x > t && prev.y - c[k].y > t) {
        // Built aside because c points into r, which would be overwritten while still being read.
        RectF turned;
        for (int i = 0; i < 4; ++i) turned.corners[i] = c[(k + i) % 4];
        r = turned;
        break;
      }
    }
  }
}

bool RectsSort(const RectF& a, const RectF& b) { return a.corners[0].x < b.corners[0].x; }

// Both rows must be non-empty. When the left ends are about level, the top-right corners of the
// last cells decide, so the cells of each row must already be sorted from left to right.
bool RectsLinesSort(const std::vector<RectF>& a, const std::vector<RectF>& b) {
  const float d = a.front().corners[0].y - b.front().corners[0].y;
  if (std::fabs(d) < minPointlDist) return a.back().corners[1].y < b.back().corners[1].y;
  return a.front().corners[0].y < b.front().corners[0].y;
}

void sortRects(std::vector<RectF> rects, std::vector<RectF>& out) {
  out.clear();
  if (rects.empty()) return;
  std::vector<std::vector<RectF>> rows;
  rows.push_back({rects.front()});
  rects.erase(rects.begin());
  size_t i = 0;
  while (!rects.empty()) {
    // A full scan has ended without placing the remaining cells, so the first of them opens a new
    // row and the scan restarts. Cells passed over earlier get their next test after such a
    // restart, since the row they touch may have grown meanwhile.
    if (i >= rects.size()) {
      rows.push_back({rects.front()});
      rects.erase(rects.begin());
      i = 0;
      continue;
    }
    const RectF& q = rects[i];
    const cv::Point2f q0 = asPoint(q.corners[0]), q1 = asPoint(q.corners[1]);
    bool joined = false;
    for (std::vector<RectF>& row : rows) {
      for (const RectF& m : row) {
        // Cells join as side neighbours: the top-left corner of one close to the top-right corner
        // of the other, on either side.
        if (getDistancePointsPow(q0, asPoint(m.corners[1])) < 100.0f ||
            getDistancePointsPow(q1, asPoint(m.corners[0])) < 100.0f) {
          joined = true;
          break;
        }
      }
      if (joined) {
        row.push_back(q);
        break;
      }
    }
    if (joined) {
      // q refers into rects, so it had to be copied into its row before this erase. The next cell
      // slides into position i, which therefore does not advance.
      rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  for (std::vector<RectF>& row : rows) std::stable_sort(row.begin(), row.end(), RectsSort);

  // Straight insertion defines the order: the comparison is not transitive
  // within the margin, so a general sort could order the rows differently.
  std::vector<std::vector<RectF>> sorted;
  for (std::vector<RectF>& row : rows) {
    // A row that sorts before the front one goes there without being compared with the rows
    // between; other rows walk back from the end and stop behind the first row they do not
    // precede.
    size_t pos = sorted.size();
    if (!sorted.empty() && RectsLinesSort(row, sorted.front())) {
      pos = 0;
    } else {
      while (pos > 0 && RectsLinesSort(row, sorted[pos - 1])) --pos;
    }
    sorted.insert(sorted.begin() + static_cast<std::ptrdiff_t>(pos), std::move(row));
  }
  for (const std::vector<RectF>& row : sorted) out.insert(out.end(), row.begin(), row.end());
}

void removeWrongRect(std::vector<RectF> rects, std::vector<RectF>& out) {
  std::vector<bool> removed(rects.size(), false);
  for (size_t i = 0; i < rects.size(); ++i) {
    // The limit grows with the quadrilateral's own area, so a large one may accept a neighbour
    // that is itself too small to accept it in return.
    const float limit = maxRectDistanceRate * quadArea(rects[i]);
    bool near = false;
    for (size_t j = 0; j < rects.size() && !near; ++j) {
      // Quadrilaterals already removed no longer count as neighbours, so the result depends on the
      // list order. A lone quadrilateral has no neighbour and is removed.
      if (j == i || removed[j]) continue;
      for (int a = 0; a < 4 && !near; ++a)
        for (int b = 0; b < 4 && !near; ++b)
          near = getDistancePointsPow(asPoint(rects[i].corners[a]), asPoint(rects[j].corners[b])) < limit;
    }
    if (!near) removed[i] = true;
  }
  out.clear();
  for (size_t i = 0; i < rects.size(); ++i)
    if (!removed[i]) out.push_back(rects[i]);
}

}  // namespace PanelDetector
