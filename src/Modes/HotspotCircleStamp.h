// The hotspot circle of the overview composites: a white ring under a red
// one, drawn once near the origin of a small bitmap of its own and copied to
// every hotspot.
//
// Wine's GDI+ flattens curves in canvas coordinates with a flatness test
// that loses its precision far from the origin and then halves the curve
// until the thread's stack is gone: a circle near (3000, 10000) on a large
// composite already ends the thread that draws it. Its rings also come out a
// few pixels different far out and within about 12 pixels of the top edge.
// The stamp is drawn where they come out as at ordinary places, and copying
// an opaque bitmap at whole pixels gives that circle at every place.
#pragma once
#include <windows.h>
#include <gdiplus.h>

#include <memory>

class HotspotCircleStamp {
public:
    explicit HotspotCircleStamp(int diameter);
    // The circle whose bounding square has its top left corner at (left,
    // top) and the stamp's diameter as side, as the rings would be drawn
    // there by DrawEllipse; false when the stamp could not be made or drawn.
    bool draw(Gdiplus::Graphics& graphics, int left, int top) const;

private:
    // Room around the circle's square: the rings' width, and the distance
    // from the stamp's top edge at which they are drawn as elsewhere.
    static constexpr int kMargin = 16;
    std::unique_ptr<Gdiplus::Bitmap> stamp_;
};

// The rings themselves, drawn with the pens the composites specify.
void drawHotspotRings(Gdiplus::Graphics& graphics, int left, int top, int diameter);
