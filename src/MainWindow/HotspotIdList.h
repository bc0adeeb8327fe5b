// One entry of the report hotspot list.
#pragma once

struct HotspotIdList {
    int hotspotId;
    double viewRatio;
    int picnum;
    int hotnum;
    int bestpicnum;
};
