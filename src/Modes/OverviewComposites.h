// The overview composites: the whole plant drawn from every picture on the
// ground plane at 10 pixels per metre, with a circle on every unique hotspot
// (and, for the management-number workbook, the panel blocks and names).
#pragma once
#include <string>

// Canvas pixels per metre of the composites.
constexpr double kCompositeScale = 10;

// The canvas of a data area in metres; zero sides when the area is empty or
// too large for one 32-bit bitmap (more than 2^31 bytes).
struct CompositeSize {
    int width;
    int height;
};
CompositeSize compositeCanvasSize(double minX, double minY, double maxX, double maxY);
// The side of the tiles the composites are cut into, and the whole canvas a
// data area gives when it is cut so: zero sides when the area is empty or
// beyond 10^8 pixels a side.
constexpr int kCompositeTileSide = 5000;
CompositeSize compositeTiledSize(double minX, double minY, double maxX, double maxY);
// The data-folder file of the tile of `type` (0 visible, 1 infrared) in row
// and column (from 0), with its leading backslash, as "\visible_01x01.png" for type 0, row 0 and
// column 0.
std::wstring compositeTileName(int type, int row, int column);
// The hotspot circle's diameter for a canvas `height` pixels high.
int hotspotCircleDiameter(int height);
// The picture drawn at `step` of `count` when picture `selected` (-1 none)
// is to come last.
int compositeDrawOrder(int step, int count, int selected);
// A picture ratio as the composites take it: below 0 or above 10 (or not a
// number) it counts as 1.
double compositePictureRatio(double ratio);
// The height of the block-name font for a canvas `height` pixels high.
int blockNameFontHeight(int height);
