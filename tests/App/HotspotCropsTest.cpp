// Crop geometry, the best-picture search and the crops on a folder in the
// data model, and the older crop form cut from the overview tiles.
#include <windows.h>
#include <gdiplus.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <omp.h>

#include "DataFolder.h"
#include "FileUtil.h"
#include "Globals.h"
#include "Graphics.h"
#include "HotspotCrops.h"
#include "HotspotLinker.h"
#include "MainWindow.h"
#include "OverviewComposites.h"
#include "ProgramFixture.h"
#include "ResultData.h"

TEST(HotspotCropGeometry, CanvasTurnsAndHotspotPlace)
{
    struct Case {
        double a;
        int width, height, q;
    } cases[] = {
        {0, 640, 512, 0},
        {1.5707963267948966, 512, 640, 0},
        {2.0, 0, 0, 1},
        {3.3, 0, 0, 2},
        {-0.3, 0, 0, 3},
        {-2.0, 0, 0, 2},
        {0.3, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cropQuarterTurns(c.a), c.q) << c.a;
        CropSize size = cropCanvasSize(c.a, 640, 512);
        if (c.width) {
            EXPECT_EQ(size.width, c.width) << c.a;
            EXPECT_EQ(size.height, c.height) << c.a;
        }
        // Every frame pixel lands inside the turned canvas, as a reference
        // rotation of the frame's corners about their bounding box places it.
        double minX = 1e9, minY = 1e9;
        for (auto [x, y] : {std::pair<double, double>{0, 0}, {640, 0}, {0, 512}, {640, 512}}) {
            minX = std::fmin(minX, std::cos(c.a) * x - std::sin(c.a) * y);
            minY = std::fmin(minY, std::sin(c.a) * x + std::cos(c.a) * y);
        }
        for (auto [x, y] : {std::pair<double, double>{100, 200}, {320, 256}, {600, 30}}) {
            double f, g;
            turnedHotspot(c.a, x, y, 640, 512, &f, &g);
            double refX = std::cos(c.a) * x - std::sin(c.a) * y - minX;
            double refY = std::sin(c.a) * x + std::cos(c.a) * y - minY;
            EXPECT_NEAR(f, refX, 1.0) << c.a << " x " << x;
            EXPECT_NEAR(g, refY, 1.0) << c.a << " y " << y;
        }
    }
    double f, g;
    turnedHotspot(1.5707963267948966, 100, 200, 640, 512, &f, &g);
    EXPECT_NEAR(f, 512 - 200, 1e-9);
    EXPECT_NEAR(g, 100, 1e-9);
}

TEST(HotspotCropGeometry, AnyFrameSizeTurnsLikeItsOwnBox)
{
    CropSize size = cropCanvasSize(0, 320, 240);
    EXPECT_EQ(size.width, 320);
    EXPECT_EQ(size.height, 240);
    double f, g;
    turnedHotspot(1.5707963267948966, 10, 20, 320, 240, &f, &g);
    EXPECT_NEAR(f, 240 - 20, 1e-9);
    EXPECT_NEAR(g, 10, 1e-9);
}

TEST(HotspotCropGeometry, VisibleCropIsSignedAndNeedsAPositiveRatio)
{
    int left, top, width, height;
    ASSERT_TRUE(visibleCropRect(1600, 1200, 640, 512, 1.76, 1.76, 0, 0, &left, &top, &width, &height));
    EXPECT_EQ(width, 1126);
    EXPECT_EQ(height, 901);
    EXPECT_EQ(left, (1600 - 1126) / 2);
    ASSERT_TRUE(visibleCropRect(1600, 1200, 640, 512, 3.0, 3.0, 10, 5, &left, &top, &width, &height));
    EXPECT_EQ(left, (1600 - 1920) / 2 + 10) << "a crop beyond the picture starts left of it";
    EXPECT_EQ(top, (1200 - 1536) / 2 - 5);
    EXPECT_FALSE(visibleCropRect(1600, 1200, 640, 512, 0, 1.76, 0, 0, &left, &top, &width, &height));
    EXPECT_FALSE(visibleCropRect(1600, 1200, 640, 512, NAN, 1.76, 0, 0, &left, &top, &width, &height));
    EXPECT_FALSE(visibleCropRect(1600, 1200, 640, 512, 1.76, -1, 0, 0, &left, &top, &width, &height));
}

TEST(HotspotCropGeometry, TheOlderFormStretchesTheTilesByWholeMetres)
{
    struct Case {
        double v, stretch;
    } cases[] = {
        {1.0, 1.0},
        {2.0, 2.0},
        {0.5, 0.5},
        // 560 / 3 = 186.7 metres taken as 186: 1860 tile pixels across.
        {0.3, 560.0 / 1860},
        {56.0, 56.0},
        // Less than a metre across, or no ratio at all: no crop.
        {57.0, 0},
        {0, 0},
        {-1.0, 0},
        {NAN, 0},
        {1e-12, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(tileCropStretch(c.v), c.stretch, 1e-12) << c.v;
}

TEST(HotspotCropGeometry, TheOlderFormTakesAPieceOfEveryTileItCovers)
{
    struct Piece {
        int row, column;
        double sourceLeft, sourceTop, sourceWidth, sourceHeight, left, top, width, height;
    };
    struct Case {
        const char* name;
        int px, py;
        double v;
        int compositeWidth, compositeHeight;
        std::vector<Piece> pieces;
    } cases[] = {
        {"a tile corner at the centre",
         5000,
         5000,
         1.0,
         12000,
         12000,
         {{0, 0, 4720, 4760, 280, 240, 0, 0, 280, 240},
          {0, 1, 0, 4760, 280, 240, 280, 0, 280, 240},
          {1, 0, 4720, 0, 280, 240, 0, 240, 280, 240},
          {1, 1, 0, 0, 280, 240, 280, 240, 280, 240}}},
        {"stretched twice",
         5000,
         100,
         2.0,
         12000,
         12000,
         {{0, 0, 4860, 0, 140, 220, 0, 40, 280, 440}, {0, 1, 0, 0, 140, 220, 280, 40, 280, 440}}},
        {"cut at the composite's edges",
         100,
         50,
         1.0,
         300,
         200,
         {{0, 0, 0, 0, 300, 200, 180, 190, 300, 200}}},
        {"beyond the composite", -1000, 50, 1.0, 300, 200, {}},
        {"no stretch", 100, 50, 0, 300, 200, {}},
    };
    for (const Case& c : cases) {
        std::vector<TileCropPiece> pieces = tileCropPieces(c.px, c.py, c.v, c.compositeWidth, c.compositeHeight, 5000);
        ASSERT_EQ(pieces.size(), c.pieces.size()) << c.name;
        for (size_t i = 0; i < pieces.size(); ++i) {
            const TileCropPiece& got = pieces[i];
            const Piece& want = c.pieces[i];
            EXPECT_EQ(got.row, want.row) << c.name << " " << i;
            EXPECT_EQ(got.column, want.column) << c.name << " " << i;
            const double gotValues[] = {got.sourceLeft, got.sourceTop, got.sourceWidth, got.sourceHeight,
                                        got.left,       got.top,       got.width,       got.height};
            const double wantValues[] = {want.sourceLeft, want.sourceTop, want.sourceWidth, want.sourceHeight,
                                         want.left,       want.top,       want.width,       want.height};
            for (int j = 0; j < 8; ++j)
                EXPECT_NEAR(gotValues[j], wantValues[j], 1e-9) << c.name << " piece " << i << " value " << j;
        }
    }
}

TEST(HotspotCropGeometry, CornersOutsideThePicture)
{
    EXPECT_EQ(Picturesizecheck(640, 512, 1, 100, 100), 0);
    EXPECT_EQ(Picturesizecheck(640, 512, 1, 400, 100), 4);
    EXPECT_EQ(Picturesizecheck(640, 512, 2, 50, 130), 4);
    EXPECT_EQ(Picturesizecheck(640, 512, 0.5, 600, 500), 0);
    EXPECT_EQ(Picturesizecheck(640, 512, 1, 400, 300), 4);
}

TEST_F(ProgramTest, AnUnlinkedHotspotIsItsOwnBestPictureAndWritesNoFile)
{
    openFolder(3);
    result->addHotspot(1, 5, 5, Enabled);
    result->initHotspotOverallPosition();
    for (int p = result->getDataCount() - 1; p >= 0; --p)
        for (int j = 0; j < result->getHotspotCount(p); ++j)
            result->getHotspotOverallPosition(p, j);
    ASSERT_EQ(result->getAllHotspotCount(), 1);
    std::wstring scratch = result->selcetIR();
    EXPECT_EQ(window->saveHotspotPictureAlgorithm(0, 12.0, 2), 1);
    EXPECT_FALSE(existFile(scratch.c_str()));
}

TEST_F(ProgramTest, CropsAreWrittenForTheEntryPosition)
{
    openFolder(2);
    result->addHotspot(0, 10, 8, Enabled);
    result->addHotspot(1, 12, 9, Enabled);
    result->initHotspotOverallPosition();
    for (int p = result->getDataCount() - 1; p >= 0; --p)
        for (int j = 0; j < result->getHotspotCount(p); ++j)
            result->getHotspotOverallPosition(p, j);
    ASSERT_EQ(result->getAllHotspotCount(), 2);
    // Two entries naming the same unique hotspot get a pair of crops each.
    window->hotspotIdList = {HotspotIdList{1, 1.0, 0, 0, 0}, HotspotIdList{1, 1.0, 0, 0, 0}};
    std::vector<std::wstring> failed;
    EXPECT_TRUE(window->saveHotspotCrops(&failed));
    EXPECT_TRUE(failed.empty());
    for (int n : {0, 1}) {
        EXPECT_TRUE(existFile(result->getfileNameIr(n))) << n;
        EXPECT_TRUE(existFile(result->getfileNameVb(n))) << n;
    }
    EXPECT_FALSE(existFile(result->getfileNameIr(-1)));
}

namespace {

unsigned brightFrame(int picture, int, int)
{
    return 0x406080 + 0x101010 * picture;
}

}  // namespace

// The best picture's score is the share of black pixels of its search crop:
// a picture whose file cannot be read draws nothing, scores as black and
// never wins; one that shows the hotspot wins over the hotspot's own.
TEST_F(ProgramTest, TheBestPictureIsTheLinkedOneWithTheFewestBlackPixels)
{
    openFolder(3);
    paintInfraredPictures(brightFrame);
    result->addHotspot(0, 16, 12, Enabled);
    result->addHotspot(1, 16, 12, Enabled);
    ASSERT_GE(hotspotLinker->add(0, 0, 1, 0), 0);
    result->initHotspotOverallPosition();
    for (int p = result->getDataCount() - 1; p >= 0; --p)
        for (int j = 0; j < result->getHotspotCount(p); ++j)
            result->getHotspotOverallPosition(p, j);
    ASSERT_EQ(result->getAllHotspotCount(), 1);
    HotspotNumber own = result->getAllHotspotNo(0);
    const int other = own.picture == 0 ? 1 : 0;
    std::wstring scratch = result->selcetIR();

    // The hotspot's own picture cannot be read: the linked one wins.
    wchar_t* ownFile = nullptr;
    result->getFilePath(own.picture, 1, &ownFile);
    ASSERT_TRUE(DeleteFileW(ownFile));
    delete[] ownFile;
    EXPECT_EQ(window->saveHotspotPictureAlgorithm(0, 0.1, 2), other);
    EXPECT_TRUE(existFile(scratch.c_str())) << "the search writes its scratch crop";

    // Neither can be read: every score is black and the own picture stays.
    wchar_t* otherFile = nullptr;
    result->getFilePath(other, 1, &otherFile);
    ASSERT_TRUE(DeleteFileW(otherFile));
    delete[] otherFile;
    EXPECT_EQ(window->saveHotspotPictureAlgorithm(0, 0.1, 2), own.picture);
}

namespace {

unsigned checkerFrame(int picture, int x, int y)
{
    return (x / 4 + y / 4) % 2 ? 0xE0E0E0 : 0x202020 + 0x300000 * picture;
}

bool isPng(const std::wstring& path)
{
    return readFileBytes(path).compare(0, 8, "\x89PNG\r\n\x1a\n") == 0;
}

// The share of sampled crop pixels that lie outside what the stretch
// around composite pixel (px, py) can blend there from the tile: the range
// of the four tile pixels around their source point (beyond the tile:
// transparent).
double mismatchedShare(Gdiplus::Bitmap& crop, Gdiplus::Bitmap& tile, int px, int py, double stretch)
{
    auto tilePixel = [&](int x, int y) {
        Gdiplus::Color c(0, 0, 0, 0);
        if (x >= 0 && y >= 0 && x < static_cast<int>(tile.GetWidth()) && y < static_cast<int>(tile.GetHeight()))
            tile.GetPixel(x, y, &c);
        return c;
    };
    int samples = 0, mismatched = 0;
    for (int y = 3; y < kTileCropHeight; y += 7)
        for (int x = 3; x < kTileCropWidth; x += 7) {
            const int sx = static_cast<int>(std::floor(px + (x + 0.5 - kTileCropWidth / 2) / stretch - 0.5));
            const int sy = static_cast<int>(std::floor(py + (y + 0.5 - kTileCropHeight / 2) / stretch - 0.5));
            int low[4] = {255, 255, 255, 255}, high[4] = {0, 0, 0, 0};
            bool opaque = true;
            for (int dy = 0; dy <= 1; ++dy)
                for (int dx = 0; dx <= 1; ++dx) {
                    const Gdiplus::Color c = tilePixel(sx + dx, sy + dy);
                    const int values[4] = {c.GetA(), c.GetR(), c.GetG(), c.GetB()};
                    for (int i = 0; i < 4; ++i) {
                        low[i] = std::min(low[i], values[i]);
                        high[i] = std::max(high[i], values[i]);
                    }
                    opaque = opaque && c.GetA() == 255;
                }
            Gdiplus::Color got;
            crop.GetPixel(x, y, &got);
            const int values[4] = {got.GetA(), got.GetR(), got.GetG(), got.GetB()};
            // Colours count only where the blend has no transparent part.
            bool inside = true;
            for (int i = 0; i < (opaque ? 4 : 1); ++i)
                inside = inside && values[i] >= low[i] - 24 && values[i] <= high[i] + 24;
            ++samples;
            if (!inside)
                ++mismatched;
        }
    return static_cast<double>(mismatched) / samples;
}

}  // namespace

// The older crop form: the tiles the composite was cut into, stretched at
// the entry's view ratio around the hotspot, as PNG under the crop names of
// its list position.
TEST_F(ProgramTest, TheOlderCropFormIsCutFromTheTilesAroundTheHotspot)
{
    openFolder(3);
    paintInfraredPictures(checkerFrame);
    addUniqueHotspot(2, 16, 12);
    ASSERT_EQ(result->getAllHotspotCount(), 1);
    int progress = 0;
    ASSERT_TRUE(window->saveWholePictureSplit(&progress));
    const std::wstring data = result->getDataPath();
    ASSERT_FALSE(existFile((data + compositeTileName(1, 0, 1)).c_str())) << "the plant fits one tile";
    window->hotspotIdList = {HotspotIdList{0, 1.0, 2, 0, 2}};
    const Vector2D place = result->getAllHotspotPos(0);
    int px, py;
    result->gpsPosToPixel(place.x, place.y, &px, &py, kCompositeScale);

    // The plant's pictures are 32 x 24 composite pixels here (their ratio
    // beyond 10 counts as 1): view ratios that show one picture and a rim.
    for (double v : {8.0, 14.0, 28.0}) {
        ASSERT_TRUE(window->trimConstitutionPicture(0, v)) << v;
        for (int type : {0, 1}) {
            const std::wstring cropPath = type == 0 ? result->getfileNameVb(0) : result->getfileNameIr(0);
            EXPECT_TRUE(isPng(cropPath)) << v << " type " << type;
            Gdiplus::Bitmap crop(cropPath.c_str());
            Gdiplus::Bitmap tile((data + compositeTileName(type, 0, 0)).c_str());
            ASSERT_EQ(crop.GetLastStatus(), Gdiplus::Ok);
            ASSERT_EQ(tile.GetLastStatus(), Gdiplus::Ok);
            EXPECT_EQ(crop.GetWidth(), 560u);
            EXPECT_EQ(crop.GetHeight(), 480u);
            EXPECT_LT(mismatchedShare(crop, tile, px, py, tileCropStretch(v)), 0.1) << v << " type " << type;
        }
    }
}

TEST_F(ProgramTest, TheOlderCropFormNeedsAListedHotspotAndAStretch)
{
    openFolder(2);
    addUniqueHotspot(0, 16, 12);
    int progress = 0;
    ASSERT_TRUE(window->saveWholePictureSplit(&progress));
    window->hotspotIdList = {HotspotIdList{0, 1.0, 0, 0, 0}};
    EXPECT_FALSE(window->trimConstitutionPicture(0, 0));
    EXPECT_FALSE(window->trimConstitutionPicture(0, 100));
    EXPECT_FALSE(existFile(result->getfileNameIr(0)));
    window->hotspotIdList.clear();
    EXPECT_FALSE(window->trimConstitutionPicture(0, 1.0));
    EXPECT_FALSE(existFile(result->getfileNameIr(-1)));
    EXPECT_FALSE(existFile(result->getfileNameVb(-1)));
}

// Without a visible crop setting the visible crop cannot be cut; it is
// written black, as for a picture that cannot be read, so that an earlier
// report's crop at that position is not embedded as this hotspot's.
TEST_F(ProgramTest, ARefusedVisibleCropReplacesAnEarlierReportsCrop)
{
    struct Case {
        double ratioX, ratioY;
    } cases[] = {{0, 1.76}, {1.76, -1}, {NAN, 1.76}};
    openFolder(2);
    addUniqueHotspot(0, 16, 12);
    window->hotspotIdList = {HotspotIdList{0, 1.0, 0, 0, 0}};
    const std::wstring visibleCrop = result->getfileNameVb(0);
    for (const Case& c : cases) {
        ASSERT_TRUE(saveJpeg(visibleCrop, 64, 48, [](int, int) { return 0xF0F0F0u; }));
        result->setCameraRatio(c.ratioY, c.ratioX);
        std::vector<std::wstring> failed;
        EXPECT_TRUE(window->saveHotspotCrops(&failed)) << c.ratioX << " " << c.ratioY;
        cv::Mat crop = Graphics::loadCVImage(visibleCrop.c_str());
        ASSERT_FALSE(crop.empty());
        double brightest = 0;
        cv::minMaxLoc(crop.reshape(1), nullptr, &brightest);
        EXPECT_LT(brightest, 16) << c.ratioX << " " << c.ratioY << ": the earlier crop stayed";
        EXPECT_TRUE(existFile(result->getfileNameIr(0)));
    }
}

namespace {

int paintedVisible = 0;

unsigned visibleStripes(int x, int y)
{
    return ((x / 6 + y / 5) % 3) * 0x405020 + 0x102030 * paintedVisible;
}

// `picture` scaled by `scale` and turned by -a, drawn with its corner at
// (left, top) on a clear canvas of `size` and saved as JPEG under `path`.
bool saveTurnedOnCanvas(cv::Mat picture, double scale, double a, CropSize size, int left, int top,
                        const std::wstring& path)
{
    if (scale != 1)
        cv::resize(picture, picture,
                   cv::Size(std::max(1, static_cast<int>(picture.cols * scale)),
                            std::max(1, static_cast<int>(picture.rows * scale))),
                   0, 0, cv::INTER_LINEAR);
    std::unique_ptr<Gdiplus::Bitmap> bitmap(Graphics::toBitmap(&picture));
    if (a != 0)
        bitmap.reset(Graphics::rotateBitmap(bitmap.get(), -a));
    Gdiplus::Bitmap canvas(size.width, size.height, PixelFormat32bppARGB);
    {
        Gdiplus::Graphics graphics(&canvas);
        graphics.Clear(Gdiplus::Color(0, 0, 0, 0));
        graphics.DrawImage(bitmap.get(), left, top, static_cast<int>(bitmap->GetWidth()),
                           static_cast<int>(bitmap->GetHeight()));
    }
    CLSID jpeg;
    return Graphics::GetEncoderClsid(L"image/jpeg", &jpeg) >= 0 && canvas.Save(path.c_str(), &jpeg, nullptr) == Gdiplus::Ok;
}

// A report crop of picture b around its hotspot (x, y) drawn as the crops
// are specified, step by step, and saved as JPEG under `path`.
bool saveSpecifiedCrop(int b, POINT point, double v, int kind, const std::wstring& path)
{
    const int w = result->getInfraredWidth(), h = result->getInfraredHeight();
    const double a = result->getDirection(b) + result->getBaseDirection();
    const double r = 2 * result->getPictureRatio(w, ResultData::getViewAngle(), result->getHeight(b), 5 * v);
    const CropSize size = cropCanvasSize(a, w, h);
    double F, G;
    turnedHotspot(a, point.x, point.y, w, h, &F, &G);
    int left = static_cast<int>(size.width / 2 - F * r), top = static_cast<int>(size.height / 2 - G * r);
    double scale = r < 0 || r > 10 ? 1 : r;
    if (static_cast<int>(F * r + size.width / 2) < size.width && top > 0
        && static_cast<int>(G * r + size.height / 2) < size.height && left > 0) {
        scale = 1;
        left = static_cast<int>(size.width / 2 - F);
        top = static_cast<int>(size.height / 2 - G);
    }
    wchar_t* file = nullptr;
    result->getFilePath(b, kind, &file);
    std::unique_ptr<wchar_t[]> owned(file);
    cv::Mat picture;
    if (kind == 0) {
        std::unique_ptr<Gdiplus::Bitmap> whole(Graphics::loadBitmap(file, 0, 1, 0));
        double ratioY, ratioX, offsetX, offsetY;
        result->getCameraRatio(&ratioY, &ratioX);
        result->getCameraOffset(&offsetX, &offsetY);
        const int cw = static_cast<int>(w * ratioX), ch = static_cast<int>(h * ratioY);
        std::unique_ptr<Gdiplus::Bitmap> cut(Graphics::trimBitmap(
            whole.get(), static_cast<int>((1600 - cw) / 2 + offsetX), static_cast<int>((1200 - ch) / 2 - offsetY), cw, ch));
        picture = Graphics::toCVMatrix(cut.get());
        scale /= (ratioX + ratioY) / 2;
    } else {
        picture = Graphics::loadCVImage(file);
    }
    return saveTurnedOnCanvas(picture, scale, a, size, left, top, path);
}

}  // namespace

// The crop job makes its entries side by side from pictures decoded once
// for several entries: every crop is still, byte for byte, the drawing of
// its own entry's best picture, whatever the entries that share pictures
// with it and on as many threads as there are.
TEST_F(ProgramTest, EveryCropIsTheDrawingOfItsOwnBestPicture)
{
    openFolder(4);
    paintInfraredPictures(checkerFrame);
    for (int i = 0; i < result->getDataCount(); ++i) {
        wchar_t* path = nullptr;
        result->getFilePath(i, 0, &path);
        std::unique_ptr<wchar_t[]> owned(path);
        paintedVisible = i;
        ASSERT_TRUE(saveJpeg(path, 160, 120, visibleStripes));
        result->setDirection(i, 0.4 * i - 0.5);
    }
    // A hotspot near the edge of picture 0 linked to one that picture 1
    // shows whole, and hotspots of their own on pictures 2 and 3; each
    // picture turned differently.
    result->addHotspot(0, 1, 2, Enabled);
    result->addHotspot(1, 16, 12, Enabled);
    ASSERT_GE(hotspotLinker->add(0, 0, 1, 0), 0);
    result->addHotspot(2, 20, 5, Enabled);
    addUniqueHotspot(3, 9, 17);
    ASSERT_EQ(result->getAllHotspotCount(), 3);
    // View ratios that draw the picture unscaled, scaled, and beyond 10.
    const double ratios[] = {0.01, 0.1, 1.0, 12.0};
    window->hotspotIdList.clear();
    for (int n = 0; n < 9; ++n)
        window->hotspotIdList.push_back(HotspotIdList{n % 3, ratios[n % 4], 0, 0, 0});
    TempDir expected(L"crops");
    const int threadsBefore = omp_get_max_threads();
    for (int threads : {1, 3}) {
        omp_set_num_threads(threads);
        std::vector<std::wstring> failed;
        EXPECT_TRUE(window->saveHotspotCrops(&failed)) << threads;
        for (int n = 0; n < window->getHotspotIdListSize(); ++n) {
            const HotspotIdList& entry = window->hotspotIdList[n];
            const int best = static_cast<int>(window->saveHotspotPictureAlgorithm(entry.hotspotId, entry.viewRatio, 2));
            POINT point;
            result->getHotspot(best, 0, &point);
            for (int kind : {0, 1}) {
                const std::wstring path = expected.path() + L"\\crop.jpg";
                ASSERT_TRUE(saveSpecifiedCrop(best, point, entry.viewRatio > 10 ? 1 : entry.viewRatio, kind, path));
                const std::wstring crop = kind == 0 ? result->getfileNameVb(n) : result->getfileNameIr(n);
                EXPECT_EQ(readFileBytes(crop), readFileBytes(path)) << threads << " threads, entry " << n << " kind " << kind;
            }
        }
    }
    omp_set_num_threads(threadsBefore);
}

namespace {

// The search crop of picture p around its hotspot at `point`, drawn as the
// search is specified, step by step, saved as JPEG under `path` and scored
// as that file reads back.
double specifiedSearchScore(int p, POINT point, double v, const std::wstring& path)
{
    const int w = result->getInfraredWidth(), h = result->getInfraredHeight();
    const double a = result->getDirection(p) + result->getBaseDirection();
    const double r = 2 * result->getPictureRatio(w, ResultData::getViewAngle(), result->getHeight(p), 5 * v);
    const double s = r < 0 || r > 10 ? 1 : r;
    const CropSize size = cropCanvasSize(a, w, h);
    double F, G;
    turnedHotspot(a, point.x, point.y, w, h, &F, &G);
    wchar_t* file = nullptr;
    result->getFilePath(p, 1, &file);
    std::unique_ptr<wchar_t[]> owned(file);
    if (!saveTurnedOnCanvas(Graphics::loadCVImage(file), s, a, size, static_cast<int>(size.width / 2 - F * r),
                            static_cast<int>(size.height / 2 - G * r), path))
        return 2;
    cv::Mat saved = Graphics::loadCVImage(path.c_str());
    long long black = 0;
    for (int y = 0; y < saved.rows; ++y)
        for (int x = 0; x < saved.cols; ++x) {
            const cv::Vec3b& pixel = saved.at<cv::Vec3b>(y, x);
            black += pixel[0] + pixel[1] + pixel[2] < 3;
        }
    return static_cast<double>(black) / (static_cast<double>(saved.rows) * saved.cols);
}

unsigned checkerTwinFrames(int picture, int x, int y)
{
    return checkerFrame(picture == 3 ? 2 : picture, x, y);
}

}  // namespace

// A pick searches the members of a large group side by side: the best
// picture is still the first member with the fewest black pixels, and the
// scratch file is left holding the last member's crop, as when the crops
// are saved and read back one after the other.
TEST_F(ProgramTest, APicksSearchOfAGroupIsTheOneAfterTheOther)
{
    const int n = 6;
    openFolder(n);
    paintInfraredPictures(checkerTwinFrames);
    // Hotspots near corners and in the middle; pictures 2 and 3 alike, so
    // that their scores tie and the earlier one must win.
    const POINT places[n] = {{1, 2}, {30, 3}, {16, 12}, {16, 12}, {2, 21}, {25, 18}};
    const double directions[n] = {0.3, -0.8, 0.5, 0.5, 2.2, 0};
    for (int p = 0; p < n; ++p) {
        result->addHotspot(p, places[p].x, places[p].y, Enabled);
        result->setDirection(p, directions[p]);
    }
    for (int p = 1; p < n; ++p)
        ASSERT_GE(hotspotLinker->add(p - 1, 0, p, 0), 0);
    result->initHotspotOverallPosition();
    for (int p = n - 1; p >= 0; --p)
        result->getHotspotOverallPosition(p, 0);
    ASSERT_EQ(result->getAllHotspotCount(), 1);
    const HotspotNumber own = result->getAllHotspotNo(0);
    const LinkGroup group = (*hotspotLinker)[result->getHotspotId(own.picture, own.index)];
    ASSERT_EQ(group.size(), static_cast<size_t>(n));
    TempDir expected(L"search");
    for (double v : {0.05, 0.1, 0.2}) {
        SCOPED_TRACE(testing::Message() << "view ratio " << v);
        int best = own.picture;
        double bestScore = 1.0;
        std::string last;
        for (size_t m = 0; m < group.size(); ++m) {
            const std::wstring path = expected.path() + L"\\member" + std::to_wstring(m) + L".jpg";
            POINT point;
            result->getHotspot(group[m].picture, group[m].index, &point);
            const double score = specifiedSearchScore(group[m].picture, point, v, path);
            if (score < bestScore) {
                bestScore = score;
                best = group[m].picture;
            }
            last = readFileBytes(path);
        }
        EXPECT_NE(best, own.picture) << "a linked picture shows it better";
        EXPECT_EQ(window->saveHotspotPictureAlgorithm(0, v, 2), best);
        EXPECT_EQ(readFileBytes(result->selcetIR()), last);
    }
}
