/*
 * Draws the two rings once into a transparent bitmap and then copies that bitmap to each place
 * asked for. If the bitmap cannot be made or cleared, the stamp stays empty and each draw returns
 * false, so callers must check the result.
 */
#include "HotspotCircleStamp.h"

#include <new>

void drawHotspotRings(Gdiplus::Graphics& graphics, int left, int top, int diameter)
{
    Gdiplus::Pen white(Gdiplus::Color(255, 255, 255, 255), 3.0f);
    Gdiplus::Pen red(Gdiplus::Color(255, 255, 0, 0), 2.5f);
    graphics.DrawEllipse(&white, left, top, diameter, diameter);
    graphics.DrawEllipse(&red, left, top, diameter, diameter);
}

HotspotCircleStamp::HotspotCircleStamp(int diameter)
{
    // A diameter of 20 gives a side of 52.
    const int side = diameter + 2 * kMargin;
    try {
        stamp_.reset(new Gdiplus::Bitmap(side, side, PixelFormat32bppARGB));
    } catch (const std::bad_alloc&) {
        return;
    }
    if (stamp_->GetLastStatus() != Gdiplus::Ok) {
        stamp_.reset();
        return;
    }
    Gdiplus::Graphics graphics(stamp_.get());
    if (graphics.Clear(Gdiplus::Color(0, 0, 0, 0)) != Gdiplus::Ok) {
        stamp_.reset();
        return;
    }
    drawHotspotRings(graphics, kMargin, kMargin, diameter);
}

bool HotspotCircleStamp::draw(Gdiplus::Graphics& graphics, int left, int top) const
{
    if (!stamp_)
        return false;
    const int side = static_cast<int>(stamp_->GetWidth());
    // The size is given so that GDI+ does not scale the stamp by the bitmap's resolution.
    return graphics.DrawImage(stamp_.get(), left - kMargin, top - kMargin, side, side) == Gdiplus::Ok;
}
