// The close-up crops of the report hotspots: the geometry of a frame turned
// like the plant on the overview, and where a hotspot lies in it.
#pragma once
#include <vector>

// The bounding box of a frameWidth x frameHeight frame turned by a radians.
struct CropSize {
    int width;
    int height;
};
CropSize cropCanvasSize(double a, int frameWidth, int frameHeight);
// Quarter turns of a direction, 0 to 3, counted as the crops count them.
int cropQuarterTurns(double a);
// The place (*f, *g) of frame pixel (x, y) in the turned, unscaled frame.
void turnedHotspot(double a, double x, double y, int frameWidth, int frameHeight, double* f, double* g);
// How many corners of the rectangle centred in a w x h picture with half
// sizes s*x and s*y lie outside it.
int Picturesizecheck(int w, int h, double s, double x, double y);
// The visible crop rectangle of a picture of the given size for an infrared
// frame and the visible crop setting (ratios, offsets); false when a ratio is
// not above 0 (no visible crop).
bool visibleCropRect(int pictureWidth, int pictureHeight, int frameWidth, int frameHeight, double ratioX,
                     double ratioY, double offsetX, double offsetY, int* left, int* top, int* width, int* height);

// The older crop form, cut from the overview tiles (composite pixels, 10 a
// metre): a kTileCropWidth x kTileCropHeight picture around a hotspot, the
// tiles stretched by tileCropStretch(v) for view ratio v, or not made when
// that is 0 (v not above 0, or too large to leave a metre across).
constexpr int kTileCropWidth = 560;
constexpr int kTileCropHeight = 480;
double tileCropStretch(double v);
// One piece of a tile (row and column from 0) drawn into the crop: the
// piece in the tile's pixels and its place on the crop.
struct TileCropPiece {
    int row;
    int column;
    double sourceLeft, sourceTop, sourceWidth, sourceHeight;
    double left, top, width, height;
};
// The pieces around composite pixel (px, py) of a compositeWidth x
// compositeHeight composite cut into tiles of tileSide pixels; parts of the
// crop beyond the composite come from no tile.
std::vector<TileCropPiece> tileCropPieces(int px, int py, double v, int compositeWidth, int compositeHeight,
                                          int tileSide);
