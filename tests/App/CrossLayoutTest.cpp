// The cross layout of hotspot correction and the rules that need no window:
// slots, scales, the transforms both ways, segment distances, ring colours,
// display steps and where a candidate is carried through a link.
#include <gtest/gtest.h>

#include <cmath>

#include "CrossLayout.h"
#include "DataTypes.h"
#include "Graphics.h"
#include "HotspotAdjustment.h"

namespace {

const double kPi = 3.14159265358979323846;

// Centre picture 9 on a 960 by 960 canvas, with the same angle for every picture; the neighbours
// come in slot order, north, east, south, west.
CrossLayout layoutOf(const int neighbours[4], double angle, int w = 640, int h = 512)
{
    return makeCrossLayout(960, 960, w, h, 9, neighbours, [angle](int) { return angle; });
}

}  // namespace

TEST(CrossLayout, SlotsSitAboveRightBelowLeftOfTheCentre)
{
    const int neighbours[4] = {1, 2, 3, 4};
    CrossLayout layout = layoutOf(neighbours, 0);
    // A third of 960 is 320, so the cell centres fall at 160, 480 and 800. The centre picture
    // takes the last slot, after the four neighbours.
    const POINT centres[5] = {{480, 160}, {800, 480}, {480, 800}, {160, 480}, {480, 480}};
    const int pictures[5] = {1, 2, 3, 4, 9};
    for (int slot = 0; slot < 5; ++slot) {
        EXPECT_EQ(layout.slots[slot].centre.x, centres[slot].x) << slot;
        EXPECT_EQ(layout.slots[slot].centre.y, centres[slot].y) << slot;
        EXPECT_EQ(layout.slots[slot].picture, pictures[slot]) << slot;
    }
}

TEST(CrossLayout, RepeatedNeighboursAreShownOnce)
{
    struct Case {
        int neighbours[4];
        int shown[4];
    };
    // Only east and west give way, and only to north or south. Two alike on opposite sides both
    // stay, as {1, 2, 1, 2} shows.
    const Case cases[] = {
        {{1, 1, 3, 4}, {1, -1, 3, 4}},  // east repeats north
        {{1, 3, 3, 4}, {1, -1, 3, 4}},  // east repeats south
        {{1, 2, 3, 1}, {1, 2, 3, -1}},  // west repeats north
        {{1, 2, 3, 3}, {1, 2, 3, -1}},  // west repeats south
        {{-1, 2, -1, 4}, {-1, 2, -1, 4}},
        {{1, 2, 1, 2}, {1, 2, 1, 2}},   // north and south alike stay both
        {{-1, -1, -1, -1}, {-1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        CrossLayout layout = layoutOf(c.neighbours, 0);
        for (int d = 0; d < 4; ++d)
            EXPECT_EQ(layout.slots[d].picture, c.shown[d]) << c.neighbours[0] << c.neighbours[1] << c.neighbours[2]
                                                           << c.neighbours[3] << " slot " << d;
        // A dropped east picture must still be found, in the slot of the twin that stayed: with
        // {1, 3, 3, 4} picture 3 is in slot 2. An absent neighbour, -1, has no slot, although
        // empty slots hold -1 too.
        EXPECT_EQ(crossNeighbourSlotOf(layout, c.neighbours[1]), c.neighbours[1] < 0 ? -1
                                                                    : c.shown[1] >= 0 ? 1
                                                                    : c.neighbours[1] == c.neighbours[0] ? 0 : 2);
    }
}

TEST(CrossLayout, TheTurnedFrameFitsAThirdOfTheCanvas)
{
    const int neighbours[4] = {-1, -1, -1, -1};
    for (double angle : {0.0, 0.3, kPi / 4, kPi / 2, 2.5, -1.2, kPi}) {
        CrossLayout layout = layoutOf(neighbours, angle);
        POINT corners[4];
        crossFootprint(layout, kCrossCentre, corners);
        LONG left = corners[0].x, right = left, top = corners[0].y, bottom = top;
        for (const POINT& c : corners) {
            left = std::min(left, c.x);
            right = std::max(right, c.x);
            top = std::min(top, c.y);
            bottom = std::max(bottom, c.y);
        }
        // The cell is 320 pixels wide; one more is allowed for corners rounded to whole pixels.
        EXPECT_LE(right - left, 321) << angle;
        EXPECT_LE(bottom - top, 321) << angle;
    }
    EXPECT_DOUBLE_EQ(crossScale(960, 640, 512, 0), 0.5);
    // A quarter turn gives 0.4, not 0.5: the 640 side then stands 256 pixels high, the same height
    // as the unturned frame has with 512 * 0.5.
    EXPECT_DOUBLE_EQ(crossScale(960, 640, 512, kPi / 2), 0.4);
}

TEST(CrossLayout, ScreenPointsComeBackWithinTwoPixels)
{
    const int neighbours[4] = {1, 2, 3, 4};
    for (double angle : {0.0, 0.3, kPi / 4, kPi / 2, 2.5, -1.2}) {
        CrossLayout layout = layoutOf(neighbours, angle);
        for (int slot = 0; slot < 5; ++slot) {
            int worst = 0;
            for (int x = 0; x < 640; x += 37)
                for (int y = 0; y < 512; y += 41) {
                    // The trip is judged on the canvas, because reducing the picture merges
                    // several of its pixels into one. In picture pixels the allowance grows as the
                    // scale shrinks: at 0.5 it is 2 / 0.5 + 1.5 = 5.5.
                    POINT shown = crossScreenPoint(layout, slot, x, y);
                    POINT back = crossPicturePoint(layout, slot, shown);
                    POINT again = crossScreenPoint(layout, slot, back.x, back.y);
                    worst = std::max(worst, static_cast<int>(std::max(std::labs(again.x - shown.x),
                                                                      std::labs(again.y - shown.y))));
                    // The infrared point itself within what a canvas pixel covers.
                    EXPECT_LE(std::hypot(back.x - x, back.y - y), 2 / layout.slots[slot].scale + 1.5);
                }
            EXPECT_LE(worst, 2) << angle << " slot " << slot;
        }
    }
}

TEST(CrossLayout, FootprintsAreTestedNeighboursFirst)
{
    // The frames of neighbouring slots meet along a shared edge.
    const int neighbours[4] = {-1, 2, -1, -1};
    // Cells and pictures are both 100 pixels here, so the scale is 1: the centre frame covers x
    // 100 to 200 and the east frame x 200 to 300, both y 100 to 200.
    CrossLayout layout = makeCrossLayout(300, 300, 100, 100, 9, neighbours, [](int) { return 0.0; });
    POINT centre[4], east[4];
    crossFootprint(layout, kCrossCentre, centre);
    crossFootprint(layout, 1, east);
    int both = 0;
    // The strip straddles the shared edge at x = 200 and reaches above and below both frames, so
    // the east slot, the centre and -1 all come up as expected answers.
    for (int x = 190; x < 210; ++x)
        for (int y = 60; y < 240; ++y) {
            POINT p{x, y};
            bool inCentre = isPointInPolygon(p, 4, centre), inEast = isPointInPolygon(p, 4, east);
            int expected = inEast ? 1 : inCentre ? kCrossCentre : -1;
            both += inCentre && inEast;
            ASSERT_EQ(crossSlotAt(layout, p), expected) << x << "," << y;
        }
    EXPECT_EQ(both, 0) << "frames a third of the canvas apart only meet";
    EXPECT_EQ(crossSlotAt(layout, POINT{150, 150}), kCrossCentre);
    // This point lies in the north cell, but that neighbour is absent, and an empty slot must not
    // be hit.
    EXPECT_EQ(crossSlotAt(layout, POINT{150, 5}), -1);
}

TEST(CrossLayout, PackedHotspotsKeepPictureAndIndex)
{
    // 70000 does not fit in 16 bits, so the index needs a wider field than that. Picture 0 with
    // index 0 is a real hotspot and must differ from the empty marker.
    for (auto [p, j] : {std::pair<int, int>{0, 0}, {7, 123}, {65535, 2}, {3, 70000}}) {
        PackedHotspot h = packHotspot(p, j);
        EXPECT_EQ(packedPicture(h), p);
        EXPECT_EQ(packedIndex(h), j);
        EXPECT_NE(h, kNoHotspot);
    }
    EXPECT_EQ(packHotspot(-1, -1), kNoHotspot);
}

TEST(CrossLayout, PointToSegmentDistance)
{
    struct Case {
        POINT p, a, b;
        double distance;
    };
    // Beyond an end the distance is to that end, not to the endless line: (13, 4) is 3 and 4 away
    // from b, so 5 rather than 4. A segment of length zero has no direction to project on, and the
    // distance to its point counts.
    const Case cases[] = {
        {{5, 3}, {0, 0}, {10, 0}, 3},      // beside the middle
        {{5, -4}, {0, 0}, {10, 0}, 4},
        {{13, 4}, {0, 0}, {10, 0}, 5},     // beyond b
        {{-3, -4}, {0, 0}, {10, 0}, 5},    // beyond a
        {{0, 5}, {0, 0}, {10, 10}, std::sqrt(12.5)},
        {{4, 4}, {2, 2}, {2, 2}, std::sqrt(8.0)},  // a point segment
    };
    for (const Case& c : cases)
        EXPECT_NEAR(pointSegmentDistance(c.p, c.a, c.b), c.distance, 1e-9) << c.p.x << "," << c.p.y;
}

TEST(CrossLayout, LinkLinesRunFromRimToRim)
{
    POINT a, b;
    // Each end moves 10 pixels towards the other, from 100 to 110 and from 200 to 190.
    linkLineEnds(POINT{100, 100}, POINT{200, 100}, 10, &a, &b);
    EXPECT_EQ(a.x, 110);
    EXPECT_EQ(a.y, 100);
    EXPECT_EQ(b.x, 190);
    EXPECT_EQ(b.y, 100);
    // An upward line, where y falls from the first point to the second, so the first end must move
    // by a negative amount.
    linkLineEnds(POINT{100, 100}, POINT{100, 0}, 10, &a, &b);
    EXPECT_EQ(a.y, 90);
    EXPECT_EQ(b.y, 10);
}

TEST(HotspotRules, RingColours)
{
    const COLORREF red = RGB(255, 0, 0), dark = RGB(96, 0, 0);
    struct Case {
        int type;
        bool selected, unique;
        double temperature, average, threshold;
        COLORREF colour;
    };
    const double nan = std::nan("");
    // Selection wins over type, and grey and blue ignore the temperature. Otherwise a unique
    // hotspot turns dark from 20 above threshold plus average, here 5 + 30 + 20 = 55. A negative
    // sum counts as 0, so with an average of -30 the limit is 20, not -5.
    const Case cases[] = {
        {Enabled, true, true, 90, 30, 5, RGB(0, 255, 0)},
        {Disabled, false, true, 90, 30, 5, RGB(160, 160, 160)},
        {Keypoint, false, true, 90, 30, 5, RGB(0, 0, 255)},
        {Enabled, false, true, 55, 30, 5, dark},    // at threshold + average + 20
        {Enabled, false, true, 54.9, 30, 5, red},
        {Candidate, false, true, 56, 30, 5, dark},
        {Candidate, false, false, 90, 30, 5, red},  // not a unique hotspot
        {Enabled, false, true, 20, -30, 5, dark},   // a negative sum: 20 counts
        {Enabled, false, true, 19.9, -30, 5, red},
        {Enabled, false, true, 90, nan, 5, red},    // no panel average
    };
    for (const Case& c : cases)
        EXPECT_EQ(adjustmentRingColour(c.type, c.selected, c.unique, c.temperature, c.average, c.threshold), c.colour)
            << c.type << " " << c.temperature << " " << c.average;
}

TEST(HotspotRules, DisplaySteps)
{
    // Below -3 the remainder is negative: -1 and -2 show everything.
    const int cases[][3] = {{0, 1, 1},  {1, 1, 2},  {2, 1, 0},  {0, -1, 2}, {2, -1, 1}, {1, -2, 2},
                            {0, 3, 0},  {0, -4, 2}, {0, -5, 2}, {1, -6, 2}, {2, -7, 2}, {0, -6, 0},
                            {1, -5, 2}, {0, -7, 2}};
    // Each row holds the mode, the step and the next mode. The sum is taken % 3, which keeps the
    // sign in C++, and a negative remainder becomes 2: mode 0 with step -5 leaves -2 and gives 2,
    // where wrapping round would give 1.
    for (const auto& c : cases)
        EXPECT_EQ(nextHotspotShowMode(c[0], c[1]), c[2]) << c[0] << " " << c[1];
}
