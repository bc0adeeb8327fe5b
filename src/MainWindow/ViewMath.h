// The arithmetic of the main canvas's view, apart from the window.
#pragma once

// Canvas pixels per metre that fit a box of boxWidth x boxHeight metres into
// the canvas; a side without length sets no limit, and a box without any
// extent gets 10, the ratio of the empty view.
double fitViewRatio(double canvasWidth, double canvasHeight, double boxWidth, double boxHeight);
// The view ratio after `notches` wheel notches of 1.1 each from `ratio`:
// at most 100, at least `fit` with a folder open; 0 notches keep it exactly.
double zoomedViewRatio(double ratio, int notches, bool folderOpen, double fit);

// The visible picture's crop that the infrared frame sees, in the visible
// picture normalised to 1600 x 1200.
struct VisibleCrop {
    int left, top, width, height;
};
VisibleCrop visibleCrop(int infraredWidth, int infraredHeight, double ratioX, double ratioY,
                        double offsetX, double offsetY);

// Pictures are prepared at no more than this many canvas pixels per picture
// pixel; a larger ratio is drawn stretched from a picture prepared at it.
constexpr double kMaxPreparedRatio = 10;
// The ratio loadBitmap prepares a picture at for the requested one: a
// negative or undefined ratio counts as 1, a larger one as kMaxPreparedRatio.
double preparedPictureRatio(double ratio);

// While one is open (user-interface thread), the canvas conversions use the
// overview box as it was when the first was opened, instead of computing it
// from every picture's footprint per conversion: for drawings that convert
// many points while no picture moves.
class ViewBatch {
public:
    ViewBatch();
    ~ViewBatch();
    ViewBatch(const ViewBatch&) = delete;
    ViewBatch& operator=(const ViewBatch&) = delete;
};
