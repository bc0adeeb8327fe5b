/*
 * Draws synthetic thermal frames and visible pictures of solar panels with known cell outlines,
 * and scores detected polygons against those outlines. A spec is laid out in flat coordinates
 * around the array's centre, Placement maps it to pixels, and the shapes are painted on a
 * supersampled canvas that is then shrunk and given noise. Each generator is seeded from the
 * spec's seed, so adding, removing or moving a random draw changes the values drawn after it.
 * scoreDetection rates one frame and addScore merges such scores.
 */
#include "PanelFrames.h"

#include <algorithm>
#include <cmath>
#include <random>

#include <opencv2/imgproc.hpp>

namespace {

const double kPi = 3.14159265358979323846;

// Maps a point given relative to the array's centre to pixel coordinates: rotation first, then the
// optional perspective, then the shift to the centre.
struct Placement {
  cv::Point2f centre;
  float c, s;
  // Perspective of a tilted camera: a point at offset d from the centre
  // moves to d / (1 + tilt . d).
  cv::Point2f tilt{0.0f, 0.0f};
  cv::Point2f map(float x, float y) const {
    // With y pointing down, a positive angle turns clockwise on screen: at 90 degrees the point
    // (10, 0) lands 10 pixels below the centre.
    const float dx = c * x - s * y, dy = s * x + c * y;
    if (tilt.x == 0.0f && tilt.y == 0.0f) return {centre.x + dx, centre.y + dy};
    // With tilt.x = 0.0001, an offset of 200 pixels shrinks to 200 / 1.02 = 196.1. The divisor
    // must stay above zero, which holds for small tilts.
    const float k = 1.0f / (1.0f + tilt.x * dx + tilt.y * dy);
    return {centre.x + dx * k, centre.y + dy * k};
  }
};

// The corners run around the rectangle from (x0, y0). The hotspot code in makePanelFrame relies on
// this order to find opposite edges.
Quad mapRect(const Placement& pl, float x0, float y0, float x1, float y1) {
  return {pl.map(x0, y0), pl.map(x1, y0), pl.map(x1, y1), pl.map(x0, y1)};
}

// Fills a polygon given in pixel-centre coordinates on a canvas supersampled s times.
void fillQuad(cv::Mat& canvas, const Quad& q, int s, const cv::Scalar& value) {
  const int kShift = 4;
  cv::Point pts[4];
  for (int i = 0; i < 4; ++i) {
    // A pixel's centre becomes the centre of its s x s block: for s = 4, pixel 10 covers 40 to 43
    // and maps to 41.5. The fixed-point shift then keeps sixteenths of a canvas pixel.
    const double x = (q[i].x + 0.5) * s - 0.5, y = (q[i].y + 0.5) * s - 0.5;
    pts[i] = cv::Point(static_cast<int>(std::lround(x * (1 << kShift))), static_cast<int>(std::lround(y * (1 << kShift))));
  }
  cv::fillConvexPoly(canvas, pts, 4, value, cv::LINE_8, kShift);
}

// True only when every corner lies between the centres of the outermost pixels, so a cell that
// reaches into their outer half counts as cut.
bool inside(const Quad& q, float w, float h) {
  for (const cv::Point2f& p : q)
    if (p.x < 0 || p.y < 0 || p.x > w - 1 || p.y > h - 1) return false;
  return true;
}

// Compares the bounding box with the picture's outer pixel edges, so a rotated quad near a corner
// may pass without covering a pixel.
bool touches(const Quad& q, float w, float h) {
  float minX = q[0].x, maxX = q[0].x, minY = q[0].y, maxY = q[0].y;
  for (const cv::Point2f& p : q) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  return maxX >= -0.5f && minX <= w - 0.5f && maxY >= -0.5f && minY <= h - 0.5f;
}

// The hull gives the area and overlap functions a convex outline in one winding; a dented polygon
// is therefore scored as its hull.
std::vector<cv::Point2f> clockwise(std::vector<cv::Point2f> p) {
  std::vector<cv::Point2f> hull;
  cv::convexHull(p, hull, true);
  return hull;
}

double polygonArea(const std::vector<cv::Point2f>& p) { return p.size() < 3 ? 0.0 : cv::contourArea(p); }

double intersection(const std::vector<cv::Point2f>& a, const std::vector<cv::Point2f>& b) {
  if (a.size() < 3 || b.size() < 3) return 0.0;
  std::vector<cv::Point2f> out;
  // The last argument makes a polygon lying wholly within the other count with its full area.
  return cv::intersectConvexConvex(a, b, out, true);
}

cv::Rect2f boxOf(const std::vector<cv::Point2f>& p) {
  float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
  for (const cv::Point2f& q : p) {
    minX = std::min(minX, q.x);
    maxX = std::max(maxX, q.x);
    minY = std::min(minY, q.y);
    maxY = std::max(maxY, q.y);
  }
  return {minX, minY, maxX - minX, maxY - minY};
}

// Mean corner distance under the best of the 8 ways to pair the corners, as a found polygon may
// start anywhere and wind either way. With dir 1 and shift 1, truth corners 0 to 3 meet found
// corners 1, 0, 3, 2. Polygons without exactly four corners give 0.
double cornerDistance(const std::vector<cv::Point>& found, const Quad& truth) {
  if (found.size() != 4) return 0.0;
  double best = 1e30;
  for (int dir = 0; dir < 2; ++dir) {
    for (int shift = 0; shift < 4; ++shift) {
      double sum = 0.0;
      for (int i = 0; i < 4; ++i) {
        const int k = dir == 0 ? (i + shift) % 4 : (4 + shift - i) % 4;
        sum += std::hypot(found[k].x - truth[i].x, found[k].y - truth[i].y);
      }
      best = std::min(best, sum / 4.0);
    }
  }
  return best;
}

void finishRatios(DetectionScore& s) {
  // Polygons matched to cut cells are neither right nor wrong: 10 found, 2 ignored and 6 matched
  // give a precision of 6 / 8 = 0.75.
  const int counted = s.foundCells - s.ignored;
  s.precision = counted > 0 ? static_cast<double>(s.matchedFound) / counted : 0.0;
  s.recall = s.truthCells > 0 ? static_cast<double>(s.matchedTruth) / s.truthCells : 0.0;
}

}  // namespace

PanelFrameSpec randomPanelFrameSpec(std::uint32_t seed, float angleDeg, float noiseSigma) {
  std::mt19937 rng(seed);
  auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
  PanelFrameSpec spec;
  spec.seed = seed;
  spec.angleDeg = angleDeg;
  spec.cellLong = uni(24.0f, 66.0f);
  // The clamp overrides the drawn ratio at both ends: 24 / 1.85 = 12.97 is raised to 14, and 66 /
  // 1.5 = 44 is lowered to 40.
  spec.cellShort = std::max(14.0f, std::min(40.0f, spec.cellLong / uni(1.5f, 1.85f)));
  spec.cellLongAlongRow = (rng() & 1) != 0;
  spec.inRowGap = uni(1.0f, 4.0f);
  spec.tableGap = uni(8.0f, 30.0f);
  spec.cellsPerTableRow = 2 + static_cast<int>(rng() % 6);
  spec.cellRowsPerTable = 1 + static_cast<int>(rng() % 4);
  spec.noiseSigma = noiseSigma;
  spec.blurSigma = uni(0.5f, 1.0f);
  spec.hotspots = static_cast<int>(rng() % 5);
  return spec;
}

PanelFrameSpec flightPanelFrameSpec(std::uint32_t seed, float noiseSigma) {
  // The scrambled seed keeps these draws apart from those of randomPanelFrameSpec, which starts
  // from the plain seed.
  std::mt19937 rng(seed * 3266489917u + 5u);
  auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
  // Rows lie within 4 degrees of the horizontal or the vertical.
  const float angle = ((rng() & 1) != 0 ? 90.0f : 0.0f) + uni(-4.0f, 4.0f);
  PanelFrameSpec spec = randomPanelFrameSpec(seed, angle, noiseSigma);
  spec.hotObjects = 2 + static_cast<int>(rng() % 6);
  spec.tiltDeg = uni(0.0f, 6.0f);
  return spec;
}

namespace {

// A camera of about 45 degrees across 640 pixels.
const float kFocalPixels = 770.0f;

// Hot rectangles and discs on the ground: each is drawn only where its box
// lies wholly on bare ground, so that no cell of the truth is covered.
void drawHotObjects(cv::Mat& canvas, const PanelFrameSpec& spec, float groundTemp, float cellTemp) {
  std::mt19937 rng(spec.seed * 1103515245u + 12345u);
  auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
  const int S = std::max(1, spec.supersample);
  // i advances only when an object is placed, and the limit on tries ends the loop on crowded
  // frames, which may then get fewer objects than asked for.
  for (int i = 0, tries = 0; i < spec.hotObjects && tries < 200; ++tries) {
    const float w = uni(4.0f, 28.0f), h = uni(4.0f, 28.0f);
    const float x = uni(0.0f, spec.width - w), y = uni(0.0f, spec.height - h);
    const cv::Rect box(static_cast<int>(x * S), static_cast<int>(y * S), static_cast<int>(w * S), static_cast<int>(h * S));
    if ((box & cv::Rect(0, 0, canvas.cols, canvas.rows)) != box) continue;
    // The exact comparison works because untouched ground still holds the very value the canvas
    // was filled with. Objects drawn earlier no longer match it, so they never overlap.
    cv::Mat ground = canvas(box) == groundTemp;
    if (cv::countNonZero(ground) != box.area()) continue;
    const float temp = cellTemp + uni(5.0f, 25.0f);
    if ((rng() & 1) != 0) {
      cv::rectangle(canvas, box, cv::Scalar(temp), cv::FILLED);
    } else {
      cv::ellipse(canvas, cv::Point(box.x + box.width / 2, box.y + box.height / 2),
                  cv::Size(box.width / 2, box.height / 2), 0, 0, 360, cv::Scalar(temp), cv::FILLED);
    }
    ++i;
  }
}

}  // namespace

// The painting order matters: ground, tables, cells, hotspots, then hot objects, each over the
// last. Outlines are recorded while the cells are painted; texture, noise and blur come after the
// shrinking and leave them unchanged.
PanelFrame makePanelFrame(const PanelFrameSpec& spec) {
  std::mt19937 rng(spec.seed * 2654435761u + 17u);
  auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
  const int W = spec.width, H = spec.height, S = std::max(1, spec.supersample);
  const float groundTemp = uni(12.0f, 22.0f);
  const float cellTemp = uni(32.0f, 42.0f);
  // The ranges keep the three levels apart: gaps are at least 32 - 8 = 24 degrees, while the
  // ground is at most 22.
  const float gapTemp = cellTemp - uni(3.0f, 8.0f);

  const float a = static_cast<float>(spec.angleDeg * kPi / 180.0);
  Placement pl{{(W - 1) * 0.5f + uni(-10.0f, 10.0f), (H - 1) * 0.5f + uni(-10.0f, 10.0f)}, std::cos(a), std::sin(a)};
  if (spec.tiltDeg != 0.0f) {
    // The tilt direction takes nothing from rng, so a tilted frame keeps the temperatures and
    // centre of the flat one with the same seed.
    std::mt19937 tiltRng(spec.seed * 2891336453u + 7u);
    const float towards = std::uniform_real_distribution<float>(0.0f, static_cast<float>(2 * kPi))(tiltRng);
    // At 6 degrees this is 0.105 / 770, about 0.00014 per pixel, so a point 300 pixels out along
    // the tilt moves in by about 4 percent.
    const float k = static_cast<float>(std::tan(spec.tiltDeg * kPi / 180.0)) / kFocalPixels;
    pl.tilt = {k * std::cos(towards), k * std::sin(towards)};
  }
  const float cw = spec.cellLongAlongRow ? spec.cellLong : spec.cellShort;
  const float ch = spec.cellLongAlongRow ? spec.cellShort : spec.cellLong;
  const float g = spec.inRowGap;
  const float aw = spec.arrayFill * W, ah = spec.arrayFill * H;
  // Tables larger than the array are cut down so that at least one fits.
  const int perRow = std::max(1, std::min(spec.cellsPerTableRow, static_cast<int>((aw - g) / (cw + g))));
  const int rowsPerTable = std::max(1, std::min(spec.cellRowsPerTable, static_cast<int>((ah - g) / (ch + g))));
  // A gap runs along both outer edges too, hence one more gap than cells. With aw = 640, cw = 50
  // and g = 2, up to 638 / 52 = 12 cells fit, and they take 600 + 26 = 626 pixels.
  const float tw = perRow * cw + (perRow + 1) * g;
  const float th = rowsPerTable * ch + (rowsPerTable + 1) * g;

  cv::Mat canvas(H * S, W * S, CV_32F, cv::Scalar(groundTemp));
  PanelFrame frame;
  std::vector<Quad> all;
  // Only whole tables are laid. If even a one-cell table exceeds the array, the loops place
  // nothing and the frame has no cells.
  for (float ty = -ah / 2; ty + th <= ah / 2; ty += th + spec.tableGap) {
    for (float tx = -aw / 2; tx + tw <= aw / 2; tx += tw + spec.tableGap) {
      const Quad table = mapRect(pl, tx, ty, tx + tw, ty + th);
      if (!touches(table, static_cast<float>(W), static_cast<float>(H))) continue;
      // The whole table is painted at gap temperature first, so the strips its cells leave free
      // become the gaps.
      fillQuad(canvas, table, S, cv::Scalar(gapTemp));
      for (int r = 0; r < rowsPerTable; ++r) {
        for (int c = 0; c < perRow; ++c) {
          const float x0 = tx + g + c * (cw + g), y0 = ty + g + r * (ch + g);
          const Quad cell = mapRect(pl, x0, y0, x0 + cw, y0 + ch);
          if (!touches(cell, static_cast<float>(W), static_cast<float>(H))) continue;
          fillQuad(canvas, cell, S, cv::Scalar(cellTemp + uni(-0.6f, 0.6f)));
          // Cells cut by the border are kept apart, so that a detector is neither rewarded nor
          // blamed for them in scoreDetection.
          if (inside(cell, static_cast<float>(W), static_cast<float>(H))) {
            frame.cells.push_back(cell);
          } else {
            frame.partial.push_back(cell);
          }
        }
      }
    }
  }
  // The check for cells must precede the modulo, which would otherwise divide by zero. Two spots
  // may fall on the same cell.
  for (int i = 0; i < spec.hotspots && !frame.cells.empty(); ++i) {
    const Quad& cell = frame.cells[rng() % frame.cells.size()];
    const float u = uni(0.3f, 0.7f), v = uni(0.3f, 0.7f);
    // Goes u of the way along two opposite edges, then v of the way between those points. This
    // follows the tilted outline, and 0.3 to 0.7 keeps the centre away from the cell's edges.
    const cv::Point2f top = cell[0] + (cell[1] - cell[0]) * u;
    const cv::Point2f bottom = cell[3] + (cell[2] - cell[3]) * u;
    const cv::Point2f p = top + (bottom - top) * v;
    const float radius = uni(1.5f, 3.0f);
    cv::circle(canvas, cv::Point(static_cast<int>((p.x + 0.5f) * S), static_cast<int>((p.y + 0.5f) * S)),
               static_cast<int>(radius * S), cv::Scalar(cellTemp + uni(6.0f, 15.0f)), cv::FILLED);
  }
  // Must follow the cells, because the search for bare ground reads the painted canvas.
  if (spec.hotObjects > 0) drawHotObjects(canvas, spec, groundTemp, cellTemp);

  // Area averaging blends the temperatures within each S x S block, which gives edge pixels
  // in-between values.
  cv::resize(canvas, frame.temperature, cv::Size(W, H), 0, 0, cv::INTER_AREA);
  // A generator of its own, so that a frame depends on its seed alone.
  cv::RNG cvRng(spec.seed * 747796405u + 1u);
  // A coarse random grid, enlarged smoothly, makes broad warm and cool patches of roughly 1.5
  // degrees.
  cv::Mat texture(6, 8, CV_32F), smoothTexture;
  cvRng.fill(texture, cv::RNG::UNIFORM, cv::Scalar(-1.5), cv::Scalar(1.5));
  cv::resize(texture, smoothTexture, cv::Size(W, H), 0, 0, cv::INTER_CUBIC);
  // Taken before texture and noise, while pure ground still has its exact value; blended edge
  // pixels fall outside the mask.
  cv::Mat groundMask = cv::abs(frame.temperature - groundTemp) < 0.01f;
  cv::add(frame.temperature, smoothTexture, frame.temperature, groundMask);
  cv::Mat noise(H, W, CV_32F);
  cvRng.fill(noise, cv::RNG::NORMAL, cv::Scalar(0), cv::Scalar(spec.noiseSigma));
  frame.temperature += noise;
  // The blur comes after the noise and so softens it too: the final noise is weaker than
  // noiseSigma and correlated between neighbours.
  if (spec.blurSigma > 0) cv::GaussianBlur(frame.temperature, frame.temperature, cv::Size(0, 0), spec.blurSigma);
  return frame;
}

// Stretches the frame's own range to 0..255: from 15 to 40 degrees the scale is 10.2, so 25
// degrees becomes 102. A constant frame has no range and turns black.
cv::Mat temperatureToGrey(const cv::Mat& temperature) {
  double lo = 0, hi = 0;
  cv::minMaxLoc(temperature, &lo, &hi);
  const double scale = hi > lo ? 255.0 / (hi - lo) : 0.0;
  cv::Mat grey, out;
  temperature.convertTo(grey, CV_8U, scale, -lo * scale);
  cv::cvtColor(grey, out, cv::COLOR_GRAY2BGR);
  return out;
}

cv::Mat makeVisiblePicture(const VisiblePictureSpec& spec) {
  std::mt19937 rng(spec.seed * 2246822519u + 3u);
  auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
  const int W = spec.width, H = spec.height, S = std::max(1, spec.supersample);
  cv::Mat canvas(H * S, W * S, CV_8UC3, cv::Scalar(70, 140, 120));
  const float a = static_cast<float>(spec.angleRad);
  Placement pl{{(W - 1) * 0.5f, (H - 1) * 0.5f}, std::cos(a), std::sin(a)};
  // Half the diagonal plus one panel, so that the rows cover the picture's corners at any angle.
  const float reach = std::hypot(static_cast<float>(W), static_cast<float>(H)) * 0.5f + spec.panelLong;
  const float rowPitch = spec.panelShort + 2 * spec.panelGap + spec.rowGap;
  const float pitch = spec.panelLong + spec.panelGap;
  for (float y = -reach; y < reach; y += rowPitch) {
    fillQuad(canvas, mapRect(pl, -reach, y, reach, y + spec.panelShort + 2 * spec.panelGap), S,
             cv::Scalar(200, 200, 200));
    // A new offset for each row keeps the panels of neighbouring rows from lining up.
    const float offset = uni(0.0f, pitch);
    for (float x = -reach + offset; x + pitch < reach; x += pitch) {
      const float shade = uni(-12.0f, 12.0f);
      fillQuad(canvas, mapRect(pl, x, y + spec.panelGap, x + spec.panelLong, y + spec.panelGap + spec.panelShort), S,
               cv::Scalar(120 + shade, 55 + shade, 35 + shade));
    }
  }
  cv::Mat picture, signedPicture;
  cv::resize(canvas, picture, cv::Size(W, H), 0, 0, cv::INTER_AREA);
  cv::RNG cvRng(spec.seed * 747796405u + 2u);
  cv::Mat noise(H, W, CV_16SC3);
  cvRng.fill(noise, cv::RNG::NORMAL, cv::Scalar(0, 0, 0), cv::Scalar(6, 6, 6));
  // Signed 16-bit values let the noise go below 0 or above 255; the conversion back clamps, so 250
  // + 9 ends as 255.
  picture.convertTo(signedPicture, CV_16SC3);
  signedPicture += noise;
  signedPicture.convertTo(picture, CV_8UC3);
  return picture;
}

// Each found polygon goes to the truth outline with the highest overlap ratio. Whole cells come
// first in the list and cut ones after them, so an index of `whole` or more means a cut cell.
DetectionScore scoreDetection(const std::vector<std::vector<cv::Point>>& found, const PanelFrame& truth,
                              double minIou) {
  DetectionScore score;
  score.truthCells = static_cast<int>(truth.cells.size());
  score.foundCells = static_cast<int>(found.size());
  std::vector<std::vector<cv::Point2f>> cells;
  for (const Quad& q : truth.cells) cells.push_back(clockwise({q.begin(), q.end()}));
  const size_t whole = cells.size();
  for (const Quad& q : truth.partial) cells.push_back(clockwise({q.begin(), q.end()}));
  std::vector<cv::Rect2f> boxes;
  std::vector<double> areas;
  for (const auto& c : cells) {
    boxes.push_back(boxOf(c));
    areas.push_back(polygonArea(c));
  }
  std::vector<bool> matched(whole, false);
  double cornerSum = 0.0;
  int cornerCount = 0;
  for (const std::vector<cv::Point>& f : found) {
    // Skipped polygons stay in foundCells and so lower the precision.
    if (f.size() < 3) continue;
    std::vector<cv::Point2f> fp;
    for (const cv::Point& p : f) fp.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y));
    fp = clockwise(fp);
    const double fa = polygonArea(fp);
    const cv::Rect2f fb = boxOf(fp);
    double bestIou = 0.0;
    int best = -1;
    int covered = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
      // Cheap box test that spares the exact intersection for pairs that cannot overlap.
      if ((fb & boxes[i]).area() <= 0) continue;
      const double inter = intersection(fp, cells[i]);
      // Counts whole cells at least half covered; two or more mean that one polygon has swallowed
      // neighbours, whether or not it also matches a cell.
      if (i < whole && areas[i] > 0 && inter >= 0.5 * areas[i]) ++covered;
      const double uni = fa + areas[i] - inter;
      // Shared area over joint area: two areas of 100 sharing 80 give 80 / 120 = 0.67.
      const double iou = uni > 0 ? inter / uni : 0.0;
      if (iou > bestIou) {
        bestIou = iou;
        best = static_cast<int>(i);
      }
    }
    if (covered >= 2) ++score.overMerged;
    if (best < 0 || bestIou < minIou) continue;
    if (static_cast<size_t>(best) >= whole) {
      ++score.ignored;
      continue;
    }
    // Two polygons on the same cell both count here, but matchedTruth counts that cell once.
    ++score.matchedFound;
    matched[best] = true;
    cornerSum += cornerDistance(f, truth.cells[best]);
    ++cornerCount;
  }
  score.matchedTruth = static_cast<int>(std::count(matched.begin(), matched.end(), true));
  score.cornerError = cornerCount > 0 ? cornerSum / cornerCount : 0.0;
  finishRatios(score);
  return score;
}

void addScore(DetectionScore& a, const DetectionScore& b) {
  // The mean error is weighted by matches and must be merged before the counts change: 2.0 over 30
  // and 1.0 over 10 give 70 / 40 = 1.75. The ratios are recomputed from the summed counts.
  const int corners = a.matchedFound + b.matchedFound;
  a.cornerError = corners > 0 ? (a.cornerError * a.matchedFound + b.cornerError * b.matchedFound) / corners : 0.0;
  a.truthCells += b.truthCells;
  a.foundCells += b.foundCells;
  a.matchedFound += b.matchedFound;
  a.matchedTruth += b.matchedTruth;
  a.ignored += b.ignored;
  a.overMerged += b.overMerged;
  finishRatios(a);
}

// Hashes each number byte by byte, low byte first, so the result does not depend on the machine's
// byte order. Polygon order and starting corner do change it.
std::uint64_t polygonHash(const std::vector<std::vector<cv::Point>>& polygons) {
  std::uint64_t h = 14695981039346656037ull;
  auto mix = [&h](std::int64_t v) {
    for (int b = 0; b < 8; ++b) {
      h ^= static_cast<std::uint64_t>(v >> (8 * b)) & 0xff;
      h *= 1099511628211ull;
    }
  };
  mix(static_cast<std::int64_t>(polygons.size()));
  for (const std::vector<cv::Point>& p : polygons) {
    // Mixing in the sizes separates lists that hold the same points but split them differently
    // between polygons.
    mix(static_cast<std::int64_t>(p.size()));
    for (const cv::Point& c : p) {
      mix(c.x);
      mix(c.y);
    }
  }
  return h;
}
