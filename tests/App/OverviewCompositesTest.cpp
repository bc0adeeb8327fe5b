// The overview composites: their geometry, the pictures in their drawing
// order, the hotspot circles and the panel blocks, drawn from a folder in
// the data model.
#include <windows.h>
#include <gdiplus.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "DataFolder.h"
#include "FileUtil.h"
#include "Globals.h"
#include "MainWindow.h"
#include "OverviewComposites.h"
#include "PanelData.h"
#include "ProgramFixture.h"
#include "ResultData.h"

// The geometry tests check pure arithmetic. The fixture tests open a folder, paint its infrared
// pictures in solid colours, let the window save a composite and read single pixels back, so that
// a colour tells which picture lies on top. Expected positions come from the data model at
// kCompositeScale. SetUp opens the folder and then paints it, before a test adds hotspots, blocks
// or a selection.
TEST(OverviewCompositeGeometry, CanvasAndCircleFollowTheDataArea)
{
    // The cases fit ten pixels a metre and a circle of a hundredth of the canvas height, fractions
    // dropped: 109.9 m gives 1099 pixels and a diameter of 10. An area of 0.05 m is half a pixel,
    // which leaves no canvas.
    struct Case {
        double width, height;  // metres
        int canvasWidth, canvasHeight, diameter;
    } cases[] = {
        {120.0, 80.0, 1200, 800, 8},
        {50.0, 300.0, 500, 3000, 30},
        // Real division: 1500 pixels high gives 15, not 10.
        {10.0, 150.0, 100, 1500, 15},
        {10.0, 109.9, 100, 1099, 10},
        {0.05, 0.05, 0, 0, 0},
        // Beyond 2^31 bytes the plant is too large for one bitmap.
        {30000.0, 2000.0, 0, 0, 0},
        {1e300, 1.0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The area starts at (-3, 7), so a size taken from the maximum alone would fail.
        CompositeSize size = compositeCanvasSize(-3.0, 7.0, -3.0 + c.width, 7.0 + c.height);
        EXPECT_EQ(size.width, c.canvasWidth) << c.width << " x " << c.height;
        EXPECT_EQ(size.height, c.canvasHeight) << c.width << " x " << c.height;
        if (c.diameter) {
            EXPECT_EQ(hotspotCircleDiameter(size.height), c.diameter) << c.height;
        }
    }
    // An empty data area (no positions) has no canvas.
    EXPECT_EQ(compositeCanvasSize(1, 1, 0, 0).width, 0);
    // Small canvases meet a lower bound. The name height goes from 16 at 800 to 10 at 300, where
    // the same proportion would give 6.
    EXPECT_EQ(hotspotCircleDiameter(0), 8);
    EXPECT_EQ(blockNameFontHeight(800), 16);
    EXPECT_EQ(blockNameFontHeight(300), 10);
}

// compositeDrawOrder turns a drawing step into a picture index. With five pictures and 2 selected,
// steps 0 and 1 keep their number, steps 2 and 3 give 3 and 4, and the last step gives 2, which
// puts it on top.
TEST(OverviewCompositeGeometry, DrawingOrderPutsTheSelectedPictureLast)
{
    struct Case {
        int count, selected;
        std::vector<int> order;
    } cases[] = {
        {5, 2, {0, 1, 3, 4, 2}},
        {5, -1, {0, 1, 2, 3, 4}},
        {5, 0, {1, 2, 3, 4, 0}},
        {5, 4, {0, 1, 2, 3, 4}},
        {1, 0, {0}},
        // A selection outside the pictures selects none.
        {3, 7, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        std::vector<int> order;
        for (int step = 0; step < c.count; ++step)
            order.push_back(compositeDrawOrder(step, c.count, c.selected));
        EXPECT_EQ(order, c.order) << c.selected;
    }
}

TEST(OverviewCompositeGeometry, PictureRatioOutsideItsRangeCountsAsOne)
{
    // The bounds 0 and 10 are themselves accepted. NaN compares false with both bounds, so a check
    // that merely rejects values below 0 or above 10 would let it through.
    const double cases[][2] = {{-0.5, 1}, {0, 0}, {0.75, 0.75}, {10, 10}, {10.5, 1}, {NAN, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(compositePictureRatio(c[0]), c[1]) << c[0];
}

namespace {

// A distinct colour for each picture.
unsigned colourOf(int picture)
{
    // The palette repeats after six pictures, so picture 6 looks like picture 0. Neighbours in the
    // list still differ, and it is neighbours that the tests compare.
    const unsigned colours[] = {0x2040C0, 0x20C040, 0xC0C020, 0x20C0C0, 0xC020C0, 0x808080};
    return colours[picture % 6];
}

unsigned solidColour(int picture, int, int)
{
    return colourOf(picture);
}

struct Pixel {
    int a, r, g, b;
};

Pixel pixelAt(Gdiplus::Bitmap& bitmap, int x, int y)
{
    Gdiplus::Color c;
    bitmap.GetPixel(x, y, &c);
    return Pixel{c.GetA(), c.GetR(), c.GetG(), c.GetB()};
}

// Tolerates a shift of up to 11 in a channel. Two palette colours differ by at least 64 in some
// channel, so they cannot be confused.
bool looksLike(const Pixel& p, unsigned colour)
{
    return p.a == 255 && std::abs(p.r - static_cast<int>((colour >> 16) & 0xFF)) < 12 &&
           std::abs(p.g - static_cast<int>((colour >> 8) & 0xFF)) < 12 && std::abs(p.b - static_cast<int>(colour & 0xFF)) < 12;
}

// Whether some pixel within `radius` of (x, y) is exactly the opaque colour.
bool exactNear(Gdiplus::Bitmap& bitmap, int x, int y, int radius, unsigned colour)
{
    // The square of 2 * radius + 1 pixels a side absorbs rounding of the position, while the
    // colour stays exact: a pixel blended with its surroundings does not count.
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            int px = x + dx, py = y + dy;
            if (px < 0 || py < 0 || px >= static_cast<int>(bitmap.GetWidth()) || py >= static_cast<int>(bitmap.GetHeight()))
                continue;
            Pixel p = pixelAt(bitmap, px, py);
            if (p.a == 255 && p.r == static_cast<int>((colour >> 16) & 0xFF) &&
                p.g == static_cast<int>((colour >> 8) & 0xFF) && p.b == static_cast<int>(colour & 0xFF))
                return true;
        }
    return false;
}

// A copy in the folder named by VELTARION_SCREENSHOTS, when it is set.
void keepForLooking(const std::wstring& path, const wchar_t* name)
{
    // The result of the copy is not looked at, so a missing folder does not fail the test. An
    // earlier copy of the same name is overwritten.
    const char* folder = getenv("VELTARION_SCREENSHOTS");
    if (folder && *folder)
        CopyFileW(path.c_str(), (std::wstring(folder, folder + strlen(folder)) + L"\\" + name + L".png").c_str(), FALSE);
}

}  // namespace

class OverviewCompositeTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // pictureCount is virtual and is called here, after construction, so a derived fixture's
        // override takes effect.
        openFolder(pictureCount());
        // Each picture's infrared file one solid colour.
        paintInfraredPictures(solidColour);
        output = std::make_unique<TempDir>(L"composite");
    }
    POINT canvasPoint(double x, double y)
    {
        int px, py;
        result->gpsPosToPixel(x, y, &px, &py, kCompositeScale);
        return POINT{px, py};
    }
    POINT pictureCentre(int i)
    {
        int px, py;
        result->gpsPosToPixel(i, &px, &py, kCompositeScale);
        return POINT{px, py};
    }
    virtual int pictureCount() const { return 5; }
    void expectLaterPicturesOnTop();
    std::unique_ptr<TempDir> output;
};

// Returns void because the ASSERT macros need it. A failed one leaves this function alone, so its
// callers do nothing afterwards.
void OverviewCompositeTest::expectLaterPicturesOnTop()
{
    std::wstring path = output->file(L"infrared.png");
    ASSERT_TRUE(window->saveWholePicture(path.c_str(), 1));
    Gdiplus::Bitmap composite(path.c_str());
    ASSERT_EQ(composite.GetLastStatus(), Gdiplus::Ok);
    double minX, minY, maxX, maxY;
    result->getDataAreaSize2(&minX, &minY, &maxX, &maxY);
    CompositeSize size = compositeCanvasSize(minX, minY, maxX, maxY);
    EXPECT_EQ(static_cast<int>(composite.GetWidth()), size.width);
    EXPECT_EQ(static_cast<int>(composite.GetHeight()), size.height);
    // Each picture's centre shows it or a later one; between two
    // neighbours the later one lies on top.
    for (int i = 0; i + 1 < result->getDataCount(); ++i) {
        // The pictures overlap halfway between neighbouring centres, so the colour there shows
        // which was drawn later: between 2 and 3 it must be colourOf(3).
        POINT a = pictureCentre(i), b = pictureCentre(i + 1);
        Pixel between = pixelAt(composite, (a.x + b.x) / 2, (a.y + b.y) / 2);
        EXPECT_TRUE(looksLike(between, colourOf(i + 1))) << i << ": " << between.r << "," << between.g << "," << between.b;
    }
    // Where no picture lies the canvas stays transparent.
    EXPECT_EQ(pixelAt(composite, 0, 0).a, 0);
}

TEST_F(OverviewCompositeTest, LaterPicturesCoverEarlierOnesOnTheWholeDataArea)
{
    expectLaterPicturesOnTop();
}

// More pictures than are prepared side by side at once: each batch is
// drawn after the one before it, in list order.
class OverviewCompositeManyPicturesTest : public OverviewCompositeTest {
protected:
    int pictureCount() const override { return 150; }
};

// Comparing neighbours is enough here: if a batch were drawn before its predecessor, the pair
// across their boundary would show the earlier picture.
TEST_F(OverviewCompositeManyPicturesTest, LaterPicturesCoverEarlierOnesAcrossBatches)
{
    expectLaterPicturesOnTop();
}

TEST_F(OverviewCompositeTest, EveryUniqueHotspotGetsAnOpaqueRedCircle)
{
    addUniqueHotspot(1, 10, 8);
    addUniqueHotspot(3, 20, 12);
    // Without this the loop below could pass without checking a circle.
    ASSERT_EQ(result->getAllHotspotCount(), 2);
    std::wstring path = output->file(L"infrared.png");
    ASSERT_TRUE(window->saveWholePicture(path.c_str(), 1));
    Gdiplus::Bitmap composite(path.c_str());
    ASSERT_EQ(composite.GetLastStatus(), Gdiplus::Ok);
    const int d = hotspotCircleDiameter(static_cast<int>(composite.GetHeight()));
    for (int k = 0; k < result->getAllHotspotCount(); ++k) {
        Vector2D position = result->getAllHotspotPos(k);
        // An odd diameter has unequal halves: 15 reaches 7 pixels to the left and up, 8 to the
        // right and down.
        POINT c = canvasPoint(position.x, position.y);
        // The circle's edge, on each side of the hotspot.
        for (POINT edge : {POINT{c.x - d / 2, c.y}, POINT{c.x + d - d / 2, c.y}, POINT{c.x, c.y - d / 2},
                           POINT{c.x, c.y + d - d / 2}})
            EXPECT_TRUE(exactNear(composite, edge.x, edge.y, 1, 0xFF0000)) << k << " at " << edge.x << "," << edge.y;
    }
}

TEST_F(OverviewCompositeTest, BlocksGetOpaqueOutlinesAndNamesAndTheSelectedPictureComesLast)
{
    // A block in the empty corner of the area, away from every picture.
    double minX, minY, maxX, maxY;
    result->getDataAreaSize2(&minX, &minY, &maxX, &maxY);
    // 12 m by 6 m, or 120 by 60 pixels. The model's y grows upwards and the canvas's downwards, so
    // maxY - 1 lies near the top.
    Vector2D corners[4] = {{minX + 1, maxY - 1}, {minX + 13, maxY - 1}, {minX + 13, maxY - 7}, {minX + 1, maxY - 7}};
    int block = panelData->panelSettingAdd(corners);
    ASSERT_TRUE(panelData->setPanelName(block, L"AB12"));
    window->setSelectedId(2);
    addUniqueHotspot(2, 16, 12);
    std::wstring path = output->file(L"infrared2.png");
    ASSERT_TRUE(window->saveWholePictureWithPanelData(path.c_str(), 1));
    keepForLooking(path, L"composite-blocks");
    Gdiplus::Bitmap composite(path.c_str());
    ASSERT_EQ(composite.GetLastStatus(), Gdiplus::Ok);

    POINT top0 = canvasPoint(corners[0].x, corners[0].y), top1 = canvasPoint(corners[1].x, corners[1].y);
    POINT edge{(top0.x + top1.x) / 2, top0.y};
    EXPECT_TRUE(exactNear(composite, edge.x, edge.y, 1, 0x000000)) << "black outline";
    EXPECT_TRUE(exactNear(composite, edge.x, edge.y, 2, 0xFFFFFF)) << "white outline";
    POINT centre = canvasPoint((corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2);
    EXPECT_TRUE(exactNear(composite, centre.x, centre.y, 12, 0xC00040)) << "the name in red";
    EXPECT_TRUE(exactNear(composite, centre.x, centre.y, 12, 0xFFFFFF)) << "its white border";
    // Twenty pixels above the centre is still within the outline, whose half height is 30 pixels,
    // so alpha 0 shows that the block is not filled.
    EXPECT_EQ(pixelAt(composite, centre.x, centre.y - 20).a, 0) << "beyond the block the canvas stays clear";

    // Picture 2 is drawn after its neighbours 1 and 3.
    for (int other : {1, 3}) {
        // The pair with 3 is the telling one, since in plain list order 3 would cover 2. Picture 2
        // covers 1 in either order.
        POINT a = pictureCentre(2), b = pictureCentre(other);
        Pixel between = pixelAt(composite, (a.x + b.x) / 2, (a.y + b.y) / 2);
        EXPECT_TRUE(looksLike(between, colourOf(2))) << other;
    }
}

TEST_F(OverviewCompositeTest, WithoutBlocksItIsThePlainCompositeInItsOrder)
{
    window->setSelectedId(-1);
    std::wstring plain = output->file(L"plain.png"), blocks = output->file(L"blocks.png");
    ASSERT_TRUE(window->saveWholePicture(plain.c_str(), 1));
    // The global pointer is cleared after the delete so that later code does not reach the freed
    // object.
    delete panelData;
    panelData = nullptr;
    ASSERT_TRUE(window->saveWholePictureWithPanelData(blocks.c_str(), 1));
    Gdiplus::Bitmap a(plain.c_str()), b(blocks.c_str());
    ASSERT_EQ(a.GetWidth(), b.GetWidth());
    ASSERT_EQ(a.GetHeight(), b.GetHeight());
    int differing = 0;
    // One pixel in nine is compared, by its whole ARGB value, to keep the slow GetPixel calls few.
    for (UINT y = 0; y < a.GetHeight(); y += 3)
        for (UINT x = 0; x < a.GetWidth(); x += 3) {
            Gdiplus::Color p, q;
            a.GetPixel(x, y, &p);
            b.GetPixel(x, y, &q);
            differing += p.GetValue() != q.GetValue();
        }
    EXPECT_EQ(differing, 0);
}

TEST_F(OverviewCompositeTest, APlantTooLargeForOneBitmapWritesNothing)
{
    InternalPositionInfo moved;
    // Index 4 is the last of the five pictures. Moving it 1,000 km along x makes the canvas about
    // ten million pixels wide.
    result->getPosition(4, &moved);
    moved.x += 1e6;
    result->setPosition(4, &moved);
    std::wstring path = output->file(L"infrared.png");
    EXPECT_FALSE(window->saveWholePicture(path.c_str(), 1));
    EXPECT_FALSE(window->saveWholePictureWithPanelData(path.c_str(), 1));
    EXPECT_FALSE(existFile(path.c_str()));
    std::vector<std::wstring> failed;
    BoxAnswerer none({});
    EXPECT_FALSE(window->saveWholePictures(&failed));
    EXPECT_EQ(failed.size(), 2u);
}

TEST_F(OverviewCompositeTest, TheJobWritesBothCompositesOfTheCacheFolder)
{
    std::vector<std::wstring> failed;
    EXPECT_TRUE(window->saveWholePictures(&failed));
    EXPECT_TRUE(failed.empty());
    EXPECT_TRUE(result->existWholePicture(false));
    EXPECT_TRUE(result->existWholePicture(true));
    Gdiplus::Bitmap visible(result->getWholePictureFileName(false));
    EXPECT_EQ(visible.GetLastStatus(), Gdiplus::Ok);
}

TEST_F(OverviewCompositeTest, TilesCoverTheCompositeAndKeepWhatExists)
{
    std::wstring plain = output->file(L"plain.png");
    ASSERT_TRUE(window->saveWholePicture(plain.c_str(), 1));
    Gdiplus::Bitmap whole(plain.c_str());
    std::wstring folder = result->getDataPath();
    // A visible tile already there is kept as it is.
    ASSERT_TRUE(writeFileBytes(folder + L"\\visible_01x01.png", "kept"));
    int progress = 0;
    EXPECT_TRUE(window->saveWholePictureSplit(&progress));
    EXPECT_EQ(progress, 100);
    EXPECT_EQ(readFileBytes(folder + L"\\visible_01x01.png"), "kept");
    // The canvas fits in one tile, so there must be no second one, and the first can be compared
    // with the whole composite.
    EXPECT_FALSE(existFile((folder + L"\\infrared_01x02.png").c_str()));
    Gdiplus::Bitmap tile((folder + L"\\infrared_01x01.png").c_str());
    ASSERT_EQ(tile.GetLastStatus(), Gdiplus::Ok);
    EXPECT_EQ(tile.GetWidth(), whole.GetWidth());
    EXPECT_EQ(tile.GetHeight(), whole.GetHeight());
    // The tile holds the pictures where the composite has them (no circles).
    for (int i = 0; i < result->getDataCount(); ++i) {
        POINT c = pictureCentre(i);
        Pixel a = pixelAt(whole, c.x + 3, c.y + 3), b = pixelAt(tile, c.x + 3, c.y + 3);
        EXPECT_TRUE(a.a == b.a && a.r == b.r && a.g == b.g && a.b == b.b) << i;
    }
    // A part of the canvas: its own size, the pictures shifted into it.
    RECT part{100, 50, 399, 249};
    std::wstring partPath = output->file(L"part.png");
    ASSERT_TRUE(window->saveWholePictureSplit(1, partPath.c_str(), &part));
    Gdiplus::Bitmap piece(partPath.c_str());
    // The bounds of the part are inclusive: 100 to 399 is 300 pixels, 50 to 249 is 200.
    EXPECT_EQ(piece.GetWidth(), 300u);
    EXPECT_EQ(piece.GetHeight(), 200u);
    POINT c = pictureCentre(2);
    // The comparison is made only if the centre of picture 2 falls within the part. A canvas point
    // (150, 90) would be read at (50, 40) in the piece.
    if (c.x >= part.left && c.x <= part.right && c.y >= part.top && c.y <= part.bottom) {
        Pixel p = pixelAt(piece, c.x - part.left, c.y - part.top), q = pixelAt(whole, c.x, c.y);
        EXPECT_TRUE(p.r == q.r && p.g == q.g && p.b == q.b);
    }
}
