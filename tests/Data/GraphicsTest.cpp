/*
 * Checks the picture helpers: conversion between GDI+ bitmaps and OpenCV matrices, loading and
 * saving, turning, drawing, transparency, cutting, colour maps and the point-in-polygon test.
 * Small pictures with known pixels give expected values that can be worked out by hand, while
 * drawTurned is compared with what GDI+ itself draws. GDI+ must be running before the first bitmap
 * is made, which the global environment of this executable sees to. Bitmaps returned by the
 * helpers belong to the caller and are held in BitmapPtr.
 */
#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Graphics.h"
#include "TempDir.h"

namespace {

using BitmapPtr = std::unique_ptr<Gdiplus::Bitmap>;
const double kHalfPi = 1.5707963267948966;

// Gives the pixel as 0xAARRGGBB.
uint32_t pixelAt(Gdiplus::Bitmap* bitmap, int x, int y)
{
    Gdiplus::Color c;
    bitmap->GetPixel(x, y, &c);
    return c.GetValue();
}

TEST(Graphics, ConvertsBetweenBitmapAndMatrix)
{
    BitmapPtr bitmap(new Gdiplus::Bitmap(2, 1, PixelFormat32bppARGB));
    bitmap->SetPixel(0, 0, Gdiplus::Color(0x80, 0x11, 0x22, 0x33));
    bitmap->SetPixel(1, 0, Gdiplus::Color(0xFF, 0xA0, 0xB0, 0xC0));
    cv::Mat m = Graphics::toCVMatrix(bitmap.get());
    ASSERT_EQ(m.type(), CV_8UC3);
    // The matrix holds blue, green, red, the reverse of the order in Color's constructor, and has
    // no channel for alpha.
    EXPECT_EQ(m.at<cv::Vec3b>(0, 0), cv::Vec3b(0x33, 0x22, 0x11));
    BitmapPtr back(Graphics::toBitmap(&m));
    ASSERT_TRUE(back);
    // The alpha of 0x80 was lost on the way through the matrix, so the pixel comes back opaque.
    EXPECT_EQ(pixelAt(back.get(), 0, 0), 0xFF112233u);
    EXPECT_EQ(pixelAt(back.get(), 1, 0), 0xFFA0B0C0u);

    cv::Mat grey(1, 1, CV_8UC1, cv::Scalar(7));
    BitmapPtr fromGrey(Graphics::toBitmap(&grey));
    // The one grey value is repeated in all three colours.
    EXPECT_EQ(pixelAt(fromGrey.get(), 0, 0), 0xFF070707u);
    cv::Mat empty;
    EXPECT_EQ(Graphics::toBitmap(&empty), nullptr);
    EXPECT_TRUE(Graphics::toCVMatrix(nullptr).empty());
}

TEST(Graphics, EncodersByMimeType)
{
    CLSID clsid;
    EXPECT_GE(Graphics::GetEncoderClsid(L"image/jpeg", &clsid), 0);
    EXPECT_GE(Graphics::GetEncoderClsid(L"image/png", &clsid), 0);
    // The registered type is "image/jpeg"; a file extension put in its place finds no encoder.
    EXPECT_EQ(Graphics::GetEncoderClsid(L"image/jpg", &clsid), -1);
}

TEST(Graphics, SavesByExtensionAndReportsFailures)
{
    TempDir dir(L"gfx");
    cv::Mat picture(8, 6, CV_8UC3, cv::Scalar(10, 200, 30));
    ASSERT_TRUE(Graphics::saveCVImage(dir.file(L"a.JPEG").c_str(), picture));
    ASSERT_TRUE(Graphics::saveCVImage(dir.file(L"a.bmp").c_str(), picture));
    EXPECT_EQ(readFileBytes(dir.file(L"a.JPEG")).substr(0, 2), "\xFF\xD8");
    // A ".bmp" name gets PNG content. The letters start at the second byte of a PNG file.
    EXPECT_EQ(readFileBytes(dir.file(L"a.bmp")).substr(1, 3), "PNG");
    // A folder already has this name, so the file cannot be written.
    ASSERT_TRUE(CreateDirectoryW(dir.file(L"taken.png").c_str(), nullptr));
    EXPECT_FALSE(Graphics::saveCVImage(dir.file(L"taken.png").c_str(), picture));
    cv::Mat empty;
    EXPECT_FALSE(Graphics::saveCVImage(dir.file(L"empty.png").c_str(), empty));

    cv::Mat loaded = Graphics::loadCVImage(dir.file(L"a.bmp").c_str());
    ASSERT_EQ(loaded.size(), picture.size());
    // Equality is exact because PNG keeps pixels without loss. The matrix is addressed by row,
    // then column.
    EXPECT_EQ(loaded.at<cv::Vec3b>(3, 2), cv::Vec3b(10, 200, 30));
}

// A missing or undecodable picture gives nothing to draw, never a throw.
TEST(Graphics, MissingPicturesLoadAsNothing)
{
    TempDir dir(L"gfxm");
    // Begins with the JPEG start marker, so only decoding it can show that it is broken.
    ASSERT_TRUE(writeFileBytes(dir.file(L"broken.jpg"), "\xFF\xD8 not really"));
    EXPECT_TRUE(Graphics::loadCVImage(dir.file(L"none.png").c_str()).empty());
    EXPECT_TRUE(Graphics::loadCVImage(dir.file(L"broken.jpg").c_str()).empty());
    for (int type : {0, 1})
        EXPECT_EQ(Graphics::loadBitmap(dir.file(L"none.png").c_str(), type, 0.5, 0.3), nullptr);
}

TEST(Graphics, LoadBitmapSizes)
{
    TempDir dir(L"gfxl");
    // OpenCV takes rows first: this picture is 640 wide and 512 high.
    cv::Mat picture(512, 640, CV_8UC3, cv::Scalar(1, 2, 3));
    ASSERT_TRUE(Graphics::saveCVImage(dir.file(L"v.png").c_str(), picture));
    struct Case {
        int type;
        double ratio;
        UINT width, height;
    };
    // Type 0 gives 1600 x 1200 times the ratio whatever the picture's size, and 11 gives no more
    // than ratio 1. Type 1 scales the picture itself: 640 x 512 at 0.5 is 320 x 256. A negative
    // ratio or NAN gives full size, and 0 still gives one pixel instead of an empty bitmap.
    const Case cases[] = {{0, 0.5, 800, 600}, {0, 11, 1600, 1200}, {1, 0.5, 320, 256},
                          {1, -1, 640, 512}, {1, 0, 1, 1}, {1, NAN, 640, 512}};
    for (const Case& c : cases) {
        BitmapPtr b(Graphics::loadBitmap(dir.file(L"v.png").c_str(), c.type, c.ratio, 0));
        ASSERT_TRUE(b) << c.ratio;
        EXPECT_EQ(b->GetWidth(), c.width) << c.type << " " << c.ratio;
        EXPECT_EQ(b->GetHeight(), c.height) << c.type << " " << c.ratio;
    }
    BitmapPtr turned(Graphics::loadBitmap(dir.file(L"v.png").c_str(), 1, 1, kHalfPi));
    // A quarter turn swaps the sides, so the height of 512 becomes the width.
    EXPECT_EQ(turned->GetWidth(), 512u);
}

TEST(Graphics, RotatesWithFixedPointSampling)
{
    BitmapPtr source(new Gdiplus::Bitmap(4, 2, PixelFormat32bppARGB));
    // The colours encode the position, red as 10 * x and green as 100 + y, so a turned pixel tells
    // where it came from.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            source->SetPixel(x, y, Gdiplus::Color(255, 10 * x, 100 + y, 0));
    BitmapPtr turned(Graphics::rotateBitmap(source.get(), kHalfPi));
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->GetWidth(), 2u);
    EXPECT_EQ(turned->GetHeight(), 4u);
    // New pixel (x, y) samples the source at (4 - y, x); column 4 is outside.
    EXPECT_EQ(pixelAt(turned.get(), 0, 0), 0u);
    // (1, 1) samples (4 - 1, 1) = (3, 1): red 30, green 101. Below, (0, 3) samples (4 - 3, 0) =
    // (1, 0): red 10, green 100.
    EXPECT_EQ(pixelAt(turned.get(), 1, 1), Gdiplus::Color(255, 30, 101, 0).GetValue());
    EXPECT_EQ(pixelAt(turned.get(), 0, 3), Gdiplus::Color(255, 10, 100, 0).GetValue());

    BitmapPtr same(Graphics::rotateBitmap(source.get(), 0));
    EXPECT_EQ(pixelAt(same.get(), 2, 1), pixelAt(source.get(), 2, 1));
}

namespace {

// What GDI+ draws: the picture's bitmap, turned, at pixel size on a
// transparent canvas.
std::vector<uint32_t> drawnThroughGdiplus(const cv::Mat& picture, double angle, int left, int top, int width,
                                          int height)
{
    BitmapPtr bitmap(Graphics::toBitmap(&picture));
    if (angle != 0)
        bitmap.reset(Graphics::rotateBitmap(bitmap.get(), angle));
    Gdiplus::Bitmap canvas(width, height, PixelFormat32bppARGB);
    {
        // Lives in its own block so that drawing has ended before the canvas is locked.
        Gdiplus::Graphics graphics(&canvas);
        graphics.Clear(Gdiplus::Color(0, 0, 0, 0));
        // The size is passed because GDI+ would otherwise scale the bitmap by its resolution.
        graphics.DrawImage(bitmap.get(), left, top, static_cast<int>(bitmap->GetWidth()),
                           static_cast<int>(bitmap->GetHeight()));
    }
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    Gdiplus::BitmapData data{};
    Gdiplus::Rect all(0, 0, width, height);
    // With a user input buffer, LockBits copies into the memory named here, so size, stride,
    // format and address must be set before the call. Rows of width * 4 bytes leave no gaps, which
    // makes the vector comparable with drawTurned's canvas.
    data.Width = width;
    data.Height = height;
    data.Stride = width * 4;
    data.PixelFormat = PixelFormat32bppARGB;
    data.Scan0 = pixels.data();
    canvas.LockBits(&all, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf, PixelFormat32bppARGB,
                    &data);
    canvas.UnlockBits(&data);
    return pixels;
}

}  // namespace

// The crops draw their turned pictures in memory: pixel for pixel what GDI+
// draws of the turned bitmap, with the half-transparent edges of the turn,
// pictures cut by every edge of the canvas, and the canvas's memory lent
// from one call to the next.
TEST(Graphics, DrawsTurnedPicturesAsGdiplusDrawsThem)
{
    cv::Mat colour(37, 52, CV_8UC3), grey(30, 41, CV_8UC1);
    // Random pixels make a shift by even one pixel show up; the upper bound 256 is exclusive.
    cv::randu(colour, 0, 256);
    cv::randu(grey, 0, 256);
    struct Case {
        const cv::Mat* picture;
        double angle;
        int left, top, width, height;
    } cases[] = {
        {&colour, 0, 10, 7, 80, 60},       {&colour, 0, -20, -9, 40, 30},    {&colour, 0.3, 5, 4, 90, 80},
        {&colour, -0.3, -11, 13, 60, 50},  {&colour, -kHalfPi, 3, 2, 70, 70}, {&colour, 2.4, 30, -15, 64, 48},
        {&colour, -2.9, 50, 40, 60, 50},   {&grey, 0.7, -5, -6, 50, 55},      {&grey, 0, 0, 0, 41, 30},
        {&colour, 1.1, 200, 200, 40, 40},  {&colour, 0.05, 0, 0, 1, 1},
        // Beside the canvas, its rows across the canvas's.
        {&colour, 0, 90, 5, 80, 60},       {&colour, 0, -60, 5, 80, 60},     {&colour, 0.3, -90, 5, 80, 60},
    };
    // Kept across the cases on purpose: sizes go up and down, so pixels left from an earlier call
    // would be counted as differences.
    std::vector<uint32_t> canvas, scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "angle " << c.angle << " at " << c.left << "," << c.top << " on "
                                        << c.width << "x" << c.height);
        ASSERT_TRUE(Graphics::drawTurned(*c.picture, c.angle, c.left, c.top, canvas, c.width, c.height, scratch));
        const std::vector<uint32_t> expected = drawnThroughGdiplus(*c.picture, c.angle, c.left, c.top, c.width, c.height);
        ASSERT_EQ(canvas.size(), expected.size());
        // Counted first, so a bad case gives one failure instead of thousands.
        int differing = 0;
        for (size_t k = 0; k < canvas.size(); ++k)
            differing += canvas[k] != expected[k];
        EXPECT_EQ(differing, 0);
    }
    cv::Mat floats(4, 4, CV_32FC1, cv::Scalar(1));
    EXPECT_FALSE(Graphics::drawTurned(floats, 0, 0, 0, canvas, 8, 8, scratch));
    EXPECT_FALSE(Graphics::drawTurned(cv::Mat(), 0, 0, 0, canvas, 8, 8, scratch));
    // A refused picture still leaves a cleared canvas of the size asked for, 8 x 8 = 64 pixels.
    EXPECT_EQ(std::count(canvas.begin(), canvas.end(), 0u), 64) << "left transparent";
}

TEST(Graphics, AlphaAndTrimming)
{
    BitmapPtr b(new Gdiplus::Bitmap(3, 3, PixelFormat32bppARGB));
    b->SetPixel(0, 0, Gdiplus::Color(200, 1, 2, 3));
    b->SetPixel(1, 1, Gdiplus::Color(0, 9, 9, 9));
    b->SetPixel(2, 2, Gdiplus::Color(255, 4, 5, 6));
    Graphics::setAlphaChannel(b.get(), 0.5);
    // Alpha is multiplied, 200 * 0.5 = 100, and the colours stay as they are.
    EXPECT_EQ(pixelAt(b.get(), 0, 0), Gdiplus::Color(100, 1, 2, 3).GetValue());
    EXPECT_EQ(pixelAt(b.get(), 1, 1) >> 24, 0u);
    // A factor above 1 does not raise alpha: it stays 100.
    Graphics::setAlphaChannel(b.get(), 7);
    EXPECT_EQ(pixelAt(b.get(), 0, 0) >> 24, 100u);

    BitmapPtr cut(Graphics::trimBitmap(b.get(), 2, 2, 2, 2));
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->GetWidth(), 2u);
    // The cut starts at (2, 2), the last pixel of the 3 x 3 source. Its alpha was halved above,
    // 255 * 0.5 = 127.5, cut to 127. The rest of the 2 x 2 result lies outside the source and is
    // transparent.
    EXPECT_EQ(pixelAt(cut.get(), 0, 0), Gdiplus::Color(127, 4, 5, 6).GetValue());
    EXPECT_EQ(pixelAt(cut.get(), 1, 1), 0u);
    EXPECT_EQ(Graphics::trimBitmap(b.get(), 0, 0, 0, 2), nullptr);
}

TEST(Graphics, BrightnessHueAndStretch)
{
    const int pixels[3] = {static_cast<int>(0xFFFF0000), static_cast<int>(0xFF00FF00), static_cast<int>(0xFF0000FF)};
    std::unique_ptr<int[]> bright(Graphics::getBrightnessMap(pixels, 3, 1));
    // Brightness is a weighted sum in 256ths: red gives 255 * 77 >> 8 = 76 and blue 255 * 29 >> 8
    // = 28.
    EXPECT_EQ(bright[0], 255 * 77 >> 8);
    EXPECT_EQ(bright[2], 255 * 29 >> 8);
    std::unique_ptr<int[]> hue(Graphics::getHueMap(pixels, 3, 1));
    EXPECT_EQ(hue[0], 0);
    // Hue is scaled from 360 degrees to 255: green at 120 gives 85, blue at 240 gives 170.
    EXPECT_EQ(hue[1], 120 * 255 / 360);
    EXPECT_EQ(hue[2], 240 * 255 / 360);

    BitmapPtr source(new Gdiplus::Bitmap(4, 2, PixelFormat32bppARGB));
    BitmapPtr twice(Graphics::stretchBitmap(source.get(), 2));
    EXPECT_EQ(twice->GetWidth(), 8u);
    EXPECT_EQ(twice->GetHeight(), 4u);
}

struct PointCase {
    double x, y;
    bool inside;
};

TEST(Graphics, PointInPolygonForPixelsAndPlanePoints)
{
    const POINT square[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const Vector2D plane[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // The left edge counts as outside and the right edge as inside, so a point on the edge shared
    // by two such squares side by side belongs to just one of them.
    const PointCase cases[] = {{5, 5, true}, {15, 5, false}, {0, 5, false}, {10, 5, true}, {5, -1, false}};
    for (const PointCase& c : cases) {
        // The cases are whole numbers, so the cast loses nothing and both overloads judge the same
        // point.
        const POINT p{static_cast<LONG>(c.x), static_cast<LONG>(c.y)};
        EXPECT_EQ(isPointInPolygon(p, 4, square), c.inside) << c.x << "," << c.y;
        EXPECT_EQ(isPointInPolygon(Vector2D{c.x, c.y}, 4, plane), c.inside) << c.x << "," << c.y;
    }
    EXPECT_FALSE(isPointInPolygon(POINT{5, 5}, 0, square));
    const Vector2D triangle[3] = {{0, 0}, {4, 0}, {0, 4}};
    EXPECT_TRUE(isPointInPolygon(Vector2D{1.5, 1.5}, 3, triangle));
    // The slanted side is x + y = 4. 1.5 + 1.5 = 3 lies inside it; 2.5 + 2.5 = 5 lies beyond it,
    // though still within the bounding box.
    EXPECT_FALSE(isPointInPolygon(Vector2D{2.5, 2.5}, 3, triangle));
}

}  // namespace
