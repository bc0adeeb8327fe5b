/*
 * Arranges a centre picture and its neighbours as a cross on the canvas and converts points
 * between the canvas and each picture. makeCrossLayout settles picture, centre, angle and scale
 * per slot; drawing positions and hit tests then work from that layout alone, so both must be
 * given the same one. Slots 0 to 3 lie above, right, below and left of the centre picture, and a
 * negative picture number marks an empty slot. Hit tests project picture points onto the canvas
 * instead of converting the mouse position back.
 */
#include "CrossLayout.h"

#include <algorithm>
#include <cmath>

#include "Graphics.h"
#include "Globals.h"
#include "MainCanvas.h"
#include "MainWindow.h"
#include "ResultData.h"

namespace {

const double kPi = 3.14159265358979323846;

// Converting an out-of-range double to int is undefined, hence the bounds; the negated test also
// catches an undefined value.
int truncated(double v)
{
    // Points far off the canvas stay representable.
    if (!(v > -1e9))
        return -1000000000;
    if (v > 1e9)
        return 1000000000;
    return static_cast<int>(std::trunc(v));
}

}  // namespace

// Fits the turned picture into the box it fills unturned at a third of the canvas width. For 640 x
// 480 on a canvas 960 wide, angle 0 gives 320 / 640 = 0.5; a quarter turn has bounds 480 x 640, so
// the factor 480 / 640 lowers it to 0.375. An empty picture gives 0.
double crossScale(int canvasWidth, int w, int h, double angle)
{
    if (w <= 0 || h <= 0)
        return 0;
    double c = std::fabs(std::cos(angle));
    double s = std::fabs(std::sin(angle));
    double bw = std::trunc(w * c + h * s + 0.5);
    double bh = std::trunc(w * s + h * c + 0.5);
    if (bw <= 0 || bh <= 0)
        return 0;
    return (canvasWidth / 3.0) / w * std::min(w / bw, h / bh);
}

CrossLayout makeCrossLayout(int canvasWidth, int canvasHeight, int w, int h, int centre,
                            const int neighbours[4], const std::function<double(int)>& angleOf)
{
    CrossLayout layout;
    layout.width = w;
    layout.height = h;
    // All four neighbours are kept here, including one that is left out of the slots below as a
    // duplicate.
    for (int d = 0; d < 4; ++d)
        layout.neighbours[d] = neighbours[d];
    int shown[kCrossSlots] = {neighbours[0], neighbours[1], neighbours[2], neighbours[3], centre};
    // A neighbour east or west that is also the one north or south is shown once.
    if (shown[1] == neighbours[0] || shown[1] == neighbours[2])
        shown[1] = -1;
    if (shown[3] == neighbours[0] || shown[3] == neighbours[2])
        shown[3] = -1;
    POINT c{canvasWidth / 2, canvasHeight / 2};
    double third = canvasWidth / 3.0;
    for (int slot = 0; slot < kCrossSlots; ++slot) {
        CrossSlot& s = layout.slots[slot];
        s.picture = shown[slot];
        if (slot == kCrossCentre) {
            s.centre = c;
        } else {
            // Both directions step by a third of the width. On a 900 x 600 canvas the middle is
            // (450, 300), slot 0 sits at (450, 0) and slot 1 at (750, 300).
            s.centre.x = truncated(c.x + std::sin(slot * kPi / 2) * third);
            s.centre.y = truncated(c.y - std::cos(slot * kPi / 2) * third);
        }
        if (s.picture < 0)
            continue;
        s.angle = angleOf(s.picture);
        s.scale = crossScale(canvasWidth, w, h, s.angle);
    }
    return layout;
}

CrossLayout currentCrossLayout()
{
    MainWindow* window = MainWindow::getInstance();
    int neighbours[4] = {-1, -1, -1, -1};
    if (!result || !window)
        return CrossLayout();
    int centre = window->getSelectedId();
    // With no valid centre the neighbours stay -1 too, and every slot ends up empty.
    if (centre < 0 || centre >= result->getDataCount())
        centre = -1;
    for (int d = 0; d < 4 && centre >= 0; ++d)
        neighbours[d] = result->getAroundPictureId(centre, d);
    MainCanvas* canvas = window->getMainCanvas();
    return makeCrossLayout(canvas->clientWidth(), canvas->clientHeight(), result->getInfraredWidth(),
                           result->getInfraredHeight(), centre, neighbours,
                           [window](int i) { return window->getDirection(i); });
}

// Turns the point about the picture's middle, scales it, then moves it to the slot's centre. As y
// grows downwards, a positive angle turns clockwise on screen.
POINT crossScreenPoint(const CrossLayout& layout, int slot, int x, int y)
{
    const CrossSlot& s = layout.slots[slot];
    double dx = x - layout.width / 2;
    double dy = y - layout.height / 2;
    double c = std::cos(s.angle);
    double n = std::sin(s.angle);
    return POINT{truncated(s.centre.x + s.scale * (c * dx - n * dy)),
                 truncated(s.centre.y + s.scale * (n * dx + c * dy))};
}

// The inverse of crossScreenPoint, up to the pixels lost in truncation. The result may lie outside
// the picture; a slot without scale gives (-1, -1), which also avoids dividing by zero.
POINT crossPicturePoint(const CrossLayout& layout, int slot, POINT p)
{
    const CrossSlot& s = layout.slots[slot];
    if (!(s.scale > 0))
        return POINT{-1, -1};
    double dx = std::trunc((p.x - s.centre.x) / s.scale);
    double dy = std::trunc((p.y - s.centre.y) / s.scale);
    double c = std::cos(s.angle);
    double n = std::sin(s.angle);
    return POINT{truncated(c * dx + n * dy) + layout.width / 2, truncated(-n * dx + c * dy) + layout.height / 2};
}

void crossFootprint(const CrossLayout& layout, int slot, POINT corners[4])
{
    int w = layout.width, h = layout.height;
    // Corner offsets from the integer halves, as the hotspots are placed.
    const int x[4] = {0, 0, w, w};
    const int y[4] = {0, h, h, 0};
    for (int k = 0; k < 4; ++k)
        corners[k] = crossScreenPoint(layout, slot, x[k], y[k]);
}

int crossSlotAt(const CrossLayout& layout, POINT p)
{
    // Where footprints overlap the lowest slot wins, so a neighbour comes before the centre.
    for (int slot = 0; slot < kCrossSlots; ++slot) {
        if (layout.slots[slot].picture < 0)
            continue;
        POINT corners[4];
        crossFootprint(layout, slot, corners);
        if (isPointInPolygon(p, 4, corners))
            return slot;
    }
    return -1;
}

int crossNeighbourSlotOf(const CrossLayout& layout, int picture)
{
    for (int slot = 0; slot < 4; ++slot)
        if (picture >= 0 && layout.slots[slot].picture == picture)
            return slot;
    return -1;
}

PackedHotspot packHotspot(int picture, int index)
{
    // The index takes the high half, the picture the low one: picture 3, index 2 is
    // 0x0000000200000003. Going through uint32_t first keeps a negative picture from spreading its
    // sign bits over the index.
    return static_cast<PackedHotspot>((static_cast<uint64_t>(static_cast<uint32_t>(index)) << 32)
                                      | static_cast<uint32_t>(picture));
}

int packedPicture(PackedHotspot h)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(h) & 0xffffffffu));
}

int packedIndex(PackedHotspot h)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(h) >> 32));
}

namespace {

bool withinReach(POINT a, POINT b)
{
    double dx = a.x - b.x, dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy) < kHotspotReach;
}

// Returns the first hotspot in list order within reach, not the nearest; a null `shown` admits
// every type.
int nearHotspotInSlot(const CrossLayout& layout, const ResultData& data, int slot, POINT p,
                      const std::function<bool(int)>* shown)
{
    int picture = layout.slots[slot].picture;
    if (picture < 0 || picture >= data.getDataCount())
        return -1;
    for (int j = 0; j < data.getHotspotCount(picture); ++j) {
        if ((shown && !(*shown)(data.getHotspotType(picture, j))) || data.isStandIn(picture, j))
            continue;
        POINT h;
        data.getHotspot(picture, j, &h);
        if (withinReach(crossScreenPoint(layout, slot, h.x, h.y), p))
            return j;
    }
    return -1;
}

PackedHotspot hotspotAt(const CrossLayout& layout, const ResultData& data, POINT p,
                        const std::function<bool(int)>* shown)
{
    for (int slot = 0; slot < kCrossSlots; ++slot) {
        int j = nearHotspotInSlot(layout, data, slot, p, shown);
        if (j >= 0)
            return packHotspot(layout.slots[slot].picture, j);
    }
    return kNoHotspot;
}

}  // namespace

PackedHotspot crossHotspotAt(const CrossLayout& layout, const ResultData& data, POINT p)
{
    return hotspotAt(layout, data, p, nullptr);
}

PackedHotspot crossHotspotAt(const CrossLayout& layout, const ResultData& data, POINT p,
                             const std::function<bool(int type)>& shown)
{
    return hotspotAt(layout, data, p, &shown);
}

bool crossHotspotUnder(const CrossLayout& layout, const ResultData& data, POINT p)
{
    // Only the slot under the point is searched, so a hotspot within reach but belonging to
    // another slot does not count, unlike in hotspotAt.
    int slot = crossSlotAt(layout, p);
    return slot >= 0 && nearHotspotInSlot(layout, data, slot, p, nullptr) >= 0;
}

double pointSegmentDistance(POINT p, POINT a, POINT b)
{
    double abx = b.x - a.x, aby = b.y - a.y;
    double apx = p.x - a.x, apy = p.y - a.y;
    double bpx = p.x - b.x, bpy = p.y - b.y;
    // A positive product means that p lies beyond b: for a (0, 0), b (10, 0) and p (13, 4) the
    // distance is to b, 5.
    if (abx * bpx + aby * bpy > 0)
        return std::sqrt(bpx * bpx + bpy * bpy);
    if (abx * apx + aby * apy < 0)
        return std::sqrt(apx * apx + apy * apy);
    double length = std::sqrt(abx * abx + aby * aby);
    // When a and b coincide both products are 0, so the case arrives here and must not reach the
    // division.
    if (length == 0)
        return std::sqrt(apx * apx + apy * apy);
    // The cross product over the length is the perpendicular distance: p (5, 4) gives 40 / 10 = 4.
    return std::fabs(abx * apy - aby * apx) / length;
}

void linkLineEnds(POINT p, POINT q, int shorten, POINT* a, POINT* b)
{
    // The angle is taken with y upwards, which is why sy is subtracted at p and added at q. From
    // (0, 0) to (0, 10), shortened by 3, the ends are (0, 3) and (0, 7).
    double alpha = std::atan2(static_cast<double>(p.y - q.y), static_cast<double>(q.x - p.x));
    int cx = truncated(shorten * std::cos(alpha));
    int sy = truncated(shorten * std::sin(alpha));
    *a = POINT{p.x + cx, p.y - sy};
    *b = POINT{q.x - cx, q.y + sy};
}
