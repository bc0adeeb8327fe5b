// Picture conversions between GDI+ bitmaps (32-bit ARGB, blue in the lowest
// byte) and OpenCV matrices (8-bit BGR or single channel), picture files
// through GDI+, the canvases' picture transforms, and point-in-polygon tests.
// No state; any thread, once the process has started GDI+.
#pragma once
#include <windows.h>
#include <gdiplus.h>

#include <opencv2/core.hpp>

#include <cstdint>
#include <vector>

#include "DataTypes.h"

class Graphics {
public:
    // Index of the GDI+ encoder whose MIME type is exactly `mimeType`, its
    // class id in *clsid; -1 when there is none.
    static int GetEncoderClsid(const wchar_t* mimeType, CLSID* clsid);

    // A new CV_8UC3 matrix of the bitmap's blue, green and red; empty for a
    // null or unreadable bitmap.
    static cv::Mat toCVMatrix(Gdiplus::Bitmap* bitmap);
    // A new ARGB bitmap (alpha 255) of a 3-channel (BGR) or 1-channel 8-bit
    // matrix; other matrices leave its pixels unset. Null for an empty matrix.
    static Gdiplus::Bitmap* toBitmap(const cv::Mat* picture);

    // The picture file as a CV_8UC3 matrix; empty when it cannot be loaded.
    static cv::Mat loadCVImage(const wchar_t* path);
    // Saves as JPEG when the extension is "jpg" or "jpeg" (any case), else
    // as PNG. False when the picture is empty or the file is not written.
    static bool saveCVImage(const wchar_t* path, cv::Mat& picture);

    // A picture file as the canvases draw it: `type` 0 (visible) is first
    // brought to 1600 x 1200; then scaled by `ratio` (outside 0 ... 10 it
    // counts as 1) and turned by `angle` radians. Null when the file cannot
    // be loaded.
    static Gdiplus::Bitmap* loadBitmap(const wchar_t* path, int type, double ratio, double angle);
    // A new bitmap of the source turned by `angle` radians about its centre,
    // sized to hold it; null for a null or unreadable source.
    static Gdiplus::Bitmap* rotateBitmap(Gdiplus::Bitmap* source, double angle);
    // Draws `picture` (8-bit, 3 channels BGR or 1 grey) as GDI+ draws, at
    // pixel size with its top-left corner at (left, top), the bitmap that
    // toBitmap makes of it turned by rotateBitmap by `angle` radians (not
    // turned at angle 0), on a transparent width x height canvas: `canvas`
    // becomes that canvas's 32-bit ARGB pixels, row after row. `scratch`
    // holds the picture's pixels meanwhile (both are lent so that their
    // memory serves call after call). False, with the canvas left
    // transparent, for a picture it cannot draw.
    static bool drawTurned(const cv::Mat& picture, double angle, int left, int top, std::vector<uint32_t>& canvas,
                           int width, int height, std::vector<uint32_t>& scratch);
    // Multiplies every non-zero alpha by `a` (clamped to 0 ... 1), in place.
    static void setAlphaChannel(Gdiplus::Bitmap* bitmap, double a);
    // A new width x height ARGB bitmap of the source rectangle at (x, y);
    // parts outside the source stay empty. Null for an empty rectangle.
    static Gdiplus::Bitmap* trimBitmap(Gdiplus::Bitmap* source, int x, int y, int width, int height);

    // Per 32-bit ARGB pixel: (blue * 29 + green * 150 + red * 77) >> 8, in
    // a new[] array of width * height.
    static int* getBrightnessMap(const int* pixels, int width, int height);
    // Per pixel the hue (0 ... 360 degrees) scaled to 0 ... 255, new[].
    static int* getHueMap(const int* pixels, int width, int height);
    // A new bitmap scaled by `factor` with bilinear sampling; null when the
    // result would be empty.
    static Gdiplus::Bitmap* stretchBitmap(Gdiplus::Bitmap* source, double factor);
};

// Whether p lies inside the polygon of n corners (closed back to the first):
// the winding number on the ray towards +x is not 0. False for n = 0. Pixel
// corners in integer arithmetic; plane corners (metres) in double.
bool isPointInPolygon(const POINT& p, unsigned n, const POINT* corners);
bool isPointInPolygon(const Vector2D& p, unsigned n, const Vector2D* corners);
