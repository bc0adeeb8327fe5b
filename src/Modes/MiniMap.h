// The minimap's geometry and the hover detail's hit test and text.
#pragma once
#include <string>

struct HotspotDetail;

// The overview box of the ground plane (metres).
struct PlaneBox {
    double minX, minY, maxX, maxY;
};

// The side of the minimap's plotting square, in pixels.
const int kMiniMapSide = 280;

// Plane point (x, y) to a point of a w x h plotting area: the box scaled
// evenly so that its longer side fills the area, corner (minX, minY) at the
// area's bottom-left (0, h). A box without extent puts every point there.
void planeToMiniMap(const PlaneBox& box, double x, double y, int w, int h, int* px, int* py);
// The plotting-area point (mx, my) (already less the square's offset) back
// to the plane, for a square of side L.
void miniMapToPlane(const PlaneBox& box, int mx, int my, int L, double* x, double* y);

// Picture i's plane position to a point of a w x h plotting area.
void gpsPosToMiniMapPixel(int i, int w, int h, int* px, int* py);
// The picture whose plane position is nearest to (x, y), the lower index on
// a tie; -1 without pictures.
int getNearestId(double x, double y);

// Whether a click at squared distance d2 from a dot hits it.
inline bool miniMapHit(int d2) { return d2 <= 24; }
// The squared hover radius at getViewRatio() `ratio`.
int hoverRadiusSquared(double ratio);
// The radius of the hotspot rings drawn in HOME at getViewRatio() `ratio`.
int hotspotRingRadius(double ratio);

// The hover text: `listPosition` is the 0-based place in the report list or
// -1 when not listed; a panel average of NaN reads "not computed".
std::wstring hotspotDetailText(const HotspotDetail& detail, int listPosition);
// A temperature rounded to hundredths as a stream writes it, e.g. "41.26".
std::wstring hundredthsText(double value);
