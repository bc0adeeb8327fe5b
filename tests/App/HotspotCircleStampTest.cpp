// The composites' hotspot circle copied from its stamp: against the rings
// drawn in place, and far from the canvas origin, where drawing the rings in
// place ends the drawing thread under Wine.
#include <windows.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "GdiplusSession.h"
#include "HotspotCircleStamp.h"

namespace {

using BitmapPtr = std::unique_ptr<Gdiplus::Bitmap>;

BitmapPtr clearCanvas(int width, int height)
{
    BitmapPtr canvas(new Gdiplus::Bitmap(width, height, PixelFormat32bppARGB));
    Gdiplus::Graphics(canvas.get()).Clear(Gdiplus::Color(0, 0, 0, 0));
    return canvas;
}

// The pixels of the square of side `side` whose top left corner is (x0, y0)
// in `bitmap`, row by row.
std::vector<Gdiplus::ARGB> square(Gdiplus::Bitmap& bitmap, int x0, int y0, int side)
{
    std::vector<Gdiplus::ARGB> pixels;
    for (int y = y0; y < y0 + side; ++y)
        for (int x = x0; x < x0 + side; ++x) {
            Gdiplus::Color c;
            bitmap.GetPixel(x, y, &c);
            pixels.push_back(c.GetValue());
        }
    return pixels;
}

}  // namespace

// The reference: the rings drawn in place 40 pixels further right and down,
// where nothing cuts them and Wine rasterizes them as at ordinary places.
TEST(HotspotCircleStamp, GivesTheRingsAsDrawnInPlaceAlsoWhereTheCanvasCutsThem)
{
    GdiplusSession gdiplus;
    struct Case {
        int left, top, diameter;
    };
    // The composites' diameters (8 at least, 15 for 1,500 pixels high, 250
    // for 25,000), odd and even places, and circles cut by each edge or
    // near the top one.
    const Case cases[] = {{20, 20, 8},  {33, 47, 8},   {40, 41, 15},  {101, 60, 15}, {64, 64, 21}, {30, 40, 250},
                          {-5, 30, 15}, {140, -6, 15}, {148, 140, 16}, {60, 2, 8},   {80, 5, 21}};
    const int side = 150, shift = 40;
    for (const Case& c : cases) {
        BitmapPtr reference = clearCanvas(side + c.diameter + 2 * shift, side + c.diameter + 2 * shift);
        BitmapPtr stamped = clearCanvas(side, side);
        {
            Gdiplus::Graphics graphics(reference.get());
            drawHotspotRings(graphics, c.left + shift, c.top + shift, c.diameter);
        }
        {
            Gdiplus::Graphics graphics(stamped.get());
            ASSERT_TRUE(HotspotCircleStamp(c.diameter).draw(graphics, c.left, c.top));
        }
        const std::vector<Gdiplus::ARGB> expected = square(*reference, shift, shift, side);
        int red = 0;
        for (Gdiplus::ARGB p : expected)
            red += p == 0xFFFF0000;
        EXPECT_GT(red, 8) << c.left << "," << c.top;
        EXPECT_EQ(square(*stamped, 0, 0, side), expected) << c.left << "," << c.top << " d " << c.diameter;
    }
}

namespace {

struct FarCircle {
    Gdiplus::Bitmap* canvas;
    int left, top, diameter;
    bool drawn = false;
};

DWORD WINAPI drawFarCircle(void* parameter)
{
    auto* job = static_cast<FarCircle*>(parameter);
    Gdiplus::Graphics graphics(job->canvas);
    job->drawn = HotspotCircleStamp(job->diameter).draw(graphics, job->left, job->top);
    return 0;
}

}  // namespace

TEST(HotspotCircleStamp, FarFromTheOriginItIsTheSameCircleAsNearIt)
{
    GdiplusSession gdiplus;
    // 3,000 x 10,000 pixels: a composite of a plant 300 m by 1 km.
    BitmapPtr canvas = clearCanvas(3000, 10000);
    ASSERT_EQ(canvas->GetLastStatus(), Gdiplus::Ok);
    FarCircle job{canvas.get(), 2950, 9950, 15};
    // On a thread of its own: a thread that runs out of stack is ended
    // without a word, and the test is to fail, not to wait for it.
    HANDLE thread = CreateThread(nullptr, 0, drawFarCircle, &job, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    const DWORD waited = WaitForSingleObject(thread, 60000);
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    CloseHandle(thread);
    ASSERT_EQ(waited, WAIT_OBJECT_0) << "the drawing did not end";
    ASSERT_EQ(code, 0u) << "the drawing thread was ended by the system";
    ASSERT_TRUE(job.drawn);

    BitmapPtr nearby = clearCanvas(40, 40);
    {
        Gdiplus::Graphics graphics(nearby.get());
        ASSERT_TRUE(HotspotCircleStamp(15).draw(graphics, 10, 10));
    }
    EXPECT_EQ(square(*canvas, 2940, 9940, 40), square(*nearby, 0, 0, 40));
}
