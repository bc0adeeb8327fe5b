/*
 * Computes the ring colour and the next display mode from plain numbers, and carries a candidate
 * from one linked picture into another. For the carrying, both pictures' hotspots are turned onto
 * a common plane, the candidate's offset from its linked hotspot is scaled to the other picture's
 * pixels, and the sum is turned back into that picture's frame. The inside test is built on the
 * same point, so the two cannot disagree.
 */
#include <cmath>

#include "HotspotAdjustment.h"
#include "HotspotDetail.h"
#include "ResultData.h"

COLORREF adjustmentRingColour(int type, bool selected, bool unique, double temperature, double panelAverage,
                              double threshold)
{
    if (selected)
        return RGB(0, 255, 0);
    if (type == Disabled)
        return RGB(160, 160, 160);
    if (type == Keypoint)
        return RGB(0, 0, 255);
    // With a threshold of 10 and a panel average of 30 the limit is 40, and a unique hotspot is
    // dark red from 60 on. With a sum of -5 it is dark red from 20 on, not from 15.
    double limit = threshold + panelAverage;
    bool hot = limit < 0 ? temperature >= 20 : temperature >= limit + 20;
    return unique && hot ? RGB(96, 0, 0) : RGB(255, 0, 0);
}

int nextHotspotShowMode(int current, int step)
{
    // The remainder keeps the sign of a sum below zero (several notches
    // back at once): -1 and -2 both show everything.
    const int r = (current + step + 3) % 3;
    // From mode 2 one notch forward gives 6 % 3 = 0; from mode 0 one notch back gives 2, and four
    // back give -1, which also becomes 2.
    return r == 0 || r == 1 ? r : 2;
}

namespace {

struct Offset {
    double x, y;
};

// The offset of hotspot (i, j) from its frame centre turned onto the plane.
Offset planeOffset(const ResultData& data, int i, int j)
{
    Vector2DPolar polar{};
    data.getPolarCoordinates(i, j, &polar);
    double psi = polar.angle + data.getDirection(i) + data.getBaseDirection();
    return Offset{polar.distance * std::cos(psi), polar.distance * std::sin(psi)};
}

double metresPerPixel(const ResultData& data, int i)
{
    return ResultData::getMeterPerPixel(data.getInfraredWidth(), ResultData::getViewAngle(), data.getHeight(i));
}

}  // namespace

POINT carriedCandidatePoint(const ResultData& data, HotspotNumber hx, HotspotNumber hy, int c)
{
    // Pixels of x per pixel of y: at 0.04 and 0.02 metres a pixel, 10 pixels in x are 20 in y. If
    // either height is 0 the scale stays 1, which avoids a division by zero.
    double sigma = 1;
    if (data.getHeight(hx.picture) * data.getHeight(hy.picture) != 0)
        sigma = metresPerPixel(data, hx.picture) / metresPerPixel(data, hy.picture);
    Offset oy = planeOffset(data, hy.picture, hy.index);
    Offset oc = planeOffset(data, hx.picture, c);
    Offset ox = planeOffset(data, hx.picture, hx.index);
    // The candidate keeps its place relative to the linked hotspot; if c is hx itself, the point
    // falls on hy.
    double vx = oy.x + sigma * (oc.x - ox.x);
    double vy = oy.y + sigma * (oc.y - ox.y);
    double r = std::sqrt(vx * vx + vy * vy);
    // Undoes the turn that planeOffset made for picture y.
    double beta = std::atan2(vy, vx) - (data.getDirection(hy.picture) + data.getBaseDirection());
    double px = std::trunc(data.getInfraredWidth() / 2 + r * std::cos(beta));
    double py = std::trunc(data.getInfraredHeight() / 2 + r * std::sin(beta));
    // Far outside any frame either way; kept representable.
    auto clamp = [](double v) { return !(v > -1e8) ? -100000000 : v > 1e8 ? 100000000 : static_cast<int>(v); };
    // The clamp turns a value that is not a number into -100000000, which lies outside the frame.
    return POINT{clamp(px), clamp(py)};
}

bool carriedCandidateInside(const ResultData& data, HotspotNumber hx, HotspotNumber hy, int c)
{
    POINT p = carriedCandidatePoint(data, hx, hy, c);
    // PtInRect leaves out the right and bottom edges, so x runs from 0 to width - 1.
    RECT frame{0, 0, data.getInfraredWidth(), data.getInfraredHeight()};
    return PtInRect(&frame, p) != 0;
}
