// The close-up crops of the report hotspots: the geometry of a frame turned
// like the plant on the overview, and where a hotspot lies in it.
#pragma once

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
