// The cross layout of hotspot correction: the centre picture with its four
// neighbours around it on the main canvas, each turned by its angle and
// scaled so that its turned frame fits a box a third of the canvas wide.
// The drawing and every hit test of the mode place pictures and hotspots
// through it.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>

class ResultData;

// Slots 0 to 3 hold the neighbours above, right of, below and left of the
// centre; slot 4 holds the centre picture.
const int kCrossSlots = 5;
const int kCrossCentre = 4;
// Hotspots within this many canvas pixels of a point are at that point.
const double kHotspotReach = 10;

struct CrossSlot {
    int picture = -1;  // -1: empty
    POINT centre{};
    double angle = 0;  // radians: base direction + the picture's direction
    double scale = 0;  // canvas pixels per infrared pixel
};

struct CrossLayout {
    CrossSlot slots[kCrossSlots];
    // The neighbours as asked for, before repeated ones were left out.
    int neighbours[4] = {-1, -1, -1, -1};
    int width = 0;   // infrared frame
    int height = 0;
};

// The scale at which a w x h frame turned by `angle` fits a box W/3 wide.
double crossScale(int canvasWidth, int w, int h, double angle);

// The layout for a canvas of W x H around `centre` (-1: none) with its four
// neighbours (-1: none); `angleOf` gives a picture's angle.
CrossLayout makeCrossLayout(int canvasWidth, int canvasHeight, int w, int h, int centre,
                            const int neighbours[4], const std::function<double(int)>& angleOf);
// The same for the open folder's selected picture on the main canvas.
CrossLayout currentCrossLayout();

// Infrared pixel (x, y) of the picture in `slot` as shown on the canvas.
POINT crossScreenPoint(const CrossLayout& layout, int slot, int x, int y);
// The infrared pixel shown at canvas point p in `slot` (may lie outside the frame).
POINT crossPicturePoint(const CrossLayout& layout, int slot, POINT p);
// The shown frame of the picture in `slot`.
void crossFootprint(const CrossLayout& layout, int slot, POINT corners[4]);
// The first non-empty slot (neighbours first, then the centre) whose
// footprint holds p; -1 when none.
int crossSlotAt(const CrossLayout& layout, POINT p);
// The first non-empty neighbour slot showing `picture`; -1 when none.
int crossNeighbourSlotOf(const CrossLayout& layout, int picture);

// A hotspot found by a hit test: picture in the low 32 bits, index in the
// high 32 bits; -1 (all bits set) for none.
typedef int64_t PackedHotspot;
const PackedHotspot kNoHotspot = -1;
PackedHotspot packHotspot(int picture, int index);
int packedPicture(PackedHotspot h);
int packedIndex(PackedHotspot h);

// The first hotspot of `data`, in slot order and ascending index, whatever
// its type, whose shown position lies less than kHotspotReach from p.
PackedHotspot crossHotspotAt(const CrossLayout& layout, const ResultData& data, POINT p);
// The same among the hotspots that `shown` accepts (by type).
PackedHotspot crossHotspotAt(const CrossLayout& layout, const ResultData& data, POINT p,
                             const std::function<bool(int type)>& shown);
// The first slot whose footprint holds p has a hotspot (any type) less
// than kHotspotReach from it.
bool crossHotspotUnder(const CrossLayout& layout, const ResultData& data, POINT p);

// The drawn line of a link from P (a hotspot of the centre picture) to Q
// (its member in a neighbour), each end pulled `shorten` pixels in so that
// it runs from rim to rim of the circles: a near P, b near Q.
void linkLineEnds(POINT p, POINT q, int shorten, POINT* a, POINT* b);

// The distance of p from the segment a-b: to b beyond b, to a beyond a,
// else the perpendicular distance.
double pointSegmentDistance(POINT p, POINT a, POINT b);
