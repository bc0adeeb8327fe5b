// Groups of hotspots that show the same point of the plant in several pictures.
#pragma once

class HotspotLinker {
public:
    virtual ~HotspotLinker() = default;
    // Number of link groups that hold at least one hotspot of type 1 or 2.
    int hotspotCount() const;
};

// The hotspot links of the open folder, null while none is open.
extern HotspotLinker* hotspotLinker;
