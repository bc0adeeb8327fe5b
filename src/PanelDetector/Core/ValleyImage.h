// Cell borders of a grey window: dark valleys between bright cells, found row
// by row (the valley image), then chained down the rows into segments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "DetectTypes.h"

namespace PanelDetector {

struct LineScratch;

// Marks (255) at most two pixels per row of marks, a width x height buffer with
// step width that the caller zeroed: the two borders of the best bright span
// between valleys. data: 8-bit grey, step bytes per row. minGap: smallest
// distance in pixels between the two marks of the span in a row of several valleys.
void getMydImage4(const std::uint8_t* data, int step, int width, int height, std::uint8_t* marks,
                  float minGap);
// The columns that getMydImage4 marks in one row of width pixels (a row's
// marks depend on its own pixels alone).
struct RowMarks {
  int count = 0;
  int at[2];
};
RowMarks valleyMarksOfRow(const std::uint8_t* row, int width, float minGap);
RowMarks valleyMarksOfRow(const std::uint8_t* row, int width, float minGap, LineScratch& scratch);
// Chains the marks down the rows into straight segments, joins segments on one
// line and drops short or sparse ones.
std::vector<LineSeg> getLines3(const std::uint8_t* marks, int width, int height);
// The same into `segments`, whose point buffers are kept for reuse in the
// scratch's pool.
void getLines3(const std::uint8_t* marks, int width, int height, std::vector<LineSeg>& segments,
               LineScratch& scratch);


// One growth step of a chain of marked pixels (row-major `marks` and `used`,
// `width` pixels a row): the first marked, unused pixel in the four rows
// below the chain's last point (rows from yEnd on and columns outside
// [x0, x1) excluded), columns tried in `order`, whose addition keeps
// fit(points, error, slope, intercept) true. That pixel joins the chain and
// is marked used, and the fit's values are kept. True when the chain grew.
template <size_t N, typename Fit>
bool growChain(const std::uint8_t* marks, std::vector<std::uint8_t>& used, int width, int x0, int x1, int yEnd,
               const int (&order)[N], std::vector<PointI>& chain, Fit fit,
               float& slope, float& intercept, float& error) {
  const PointI last = chain.back();
  for (int yy = last.y + 1; yy <= last.y + 4 && yy < yEnd; ++yy) {
    for (int dc : order) {
      const int xx = last.x + dc;
      if (xx < x0 || xx >= x1) continue;
      const size_t c = static_cast<size_t>(yy) * width + xx;
      if (marks[c] == 0 || used[c]) continue;
      // The candidate is tried on the chain itself and taken off again when
      // the fit fails.
      chain.push_back({xx, yy});
      float s, b, e;
      if (fit(chain, e, s, b)) {
        used[c] = 1;
        slope = s;
        intercept = b;
        error = e;
        return true;
      }
      chain.pop_back();
    }
  }
  return false;
}

}  // namespace PanelDetector
