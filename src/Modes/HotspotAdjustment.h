// Decisions of hotspot correction and linking that depend on no window:
// the ring colour of a hotspot, the display step, and where a candidate of
// one picture should be seen in a linked picture.
#pragma once
#include <windows.h>

#include "DataTypes.h"

class ResultData;

// The ring of a hotspot of `type` in the cross layout. Candidates and
// confirmed hotspots are dark red when they are unique hotspots at least 20
// degrees above the threshold plus their panel average (above 20 when that
// sum is negative), else red.
COLORREF adjustmentRingColour(int type, bool selected, bool unique, double temperature, double panelAverage,
                              double threshold);

// The display mode after `step` wheel notches from `current` (0 all hidden,
// 1 link display, 2 all shown): the remainder of current + step + 3 by 3,
// every remainder other than 0 and 1 (also a negative one) showing all.
int nextHotspotShowMode(int current, int step);

// Where candidate c of picture x falls in picture y through the link of hx
// (in x) with hy (in y), in y's infrared pixels.
POINT carriedCandidatePoint(const ResultData& data, HotspotNumber hx, HotspotNumber hy, int c);
// Whether that point lies inside y's frame.
bool carriedCandidateInside(const ResultData& data, HotspotNumber hx, HotspotNumber hy, int c);
