// The view on the real main window with a generated folder: conversions,
// dragging, footprints and the loads of the picture cache.
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "DataFolder.h"
#include "Globals.h"
#include "Graphics.h"
#include "MainCanvas.h"
#include "MainWindow.h"
#include "PictureCache.h"
#include "ProgramFixture.h"
#include "ResultData.h"
#include "ViewMath.h"

namespace {

constexpr double kPi = 3.141592653589793;

class CanvasView : public ProgramTest {
public:
    using ProgramTest::paintInfraredPictures;
    int halfWidth() { return window->getMainCanvas()->clientWidth() / 2; }
    int halfHeight() { return window->getMainCanvas()->clientHeight() / 2; }

protected:
    int inView()
    {
        int n = 0;
        for (int i = 0; i < result->getDataCount(); ++i)
            n += window->excludePicture(i, 1) ? 0 : 1;
        return n;
    }
    void box(double* minX, double* minY, double* maxX, double* maxY)
    {
        result->getDataAreaSize2(minX, minY, maxX, maxY);
    }
    std::vector<unsigned char> canvasPixels() { return backBufferPixels(window->getMainCanvas()); }
    // Twelve pictures some 28 m apart, so that the whole-plant view shows
    // them shrunk, as on a real plant, still overlapping; the view reset.
    // The pictures' indices in order.
    std::vector<int> openSpreadPlant()
    {
        ConvertedFolderSpec spec = surveySpec(12);
        for (size_t k = 0; k < spec.pictures.size(); ++k) {
            spec.pictures[k].latitude = 35.1 + 0.0002 * k;
            spec.pictures[k].longitude = 139.2 + 0.0002 * k;
        }
        openFolder(spec);
        window->createDefaultTempPictures();
        window->resetView();
        std::vector<int> order(static_cast<size_t>(result->getDataCount()));
        for (size_t k = 0; k < order.size(); ++k)
            order[k] = static_cast<int>(k);
        return order;
    }
    // The pictures in view drawn on a cleared canvas one after another, in
    // `order`: each prepared alone, made the cache's DIB and blended centred
    // at its prepared size.
    std::vector<unsigned char> drawnOneByOne(int type, const std::vector<int>& order)
    {
        MainCanvas* canvas = window->getMainCanvas();
        canvas->clear(static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        HDC target = canvas->getBackBuffer();
        HDC source = CreateCompatibleDC(target);
        for (int i : order) {
            if (window->excludePicture(i, type))
                continue;
            EXPECT_LE(window->getPictureRatio(i), kMaxPreparedRatio);
            std::unique_ptr<Gdiplus::Bitmap> bitmap(window->loadPicture(i, type));
            CachedPicture picture = toCachedPicture(bitmap.get());
            int px, py;
            window->gpsPosToPixel(i, &px, &py);
            HGDIOBJ old = SelectObject(source, picture.dib);
            BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
            AlphaBlend(target, px - picture.width / 2, py - picture.height / 2, picture.width, picture.height, source,
                       0, 0, picture.width, picture.height, blend);
            SelectObject(source, old);
            deleteCachedPicture(picture);
        }
        DeleteDC(source);
        return canvasPixels();
    }
    std::vector<unsigned char> drawnByCanvas(int type)
    {
        MainCanvas* canvas = window->getMainCanvas();
        canvas->clear(static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        canvas->drawPictureAll(type);
        return canvasPixels();
    }
};

TEST_F(CanvasView, ResetViewCentresTheBox)
{
    openFolder(9);
    double minX, minY, maxX, maxY;
    box(&minX, &minY, &maxX, &maxY);
    EXPECT_DOUBLE_EQ(window->centerX, (maxX - minX) / 2);
    EXPECT_DOUBLE_EQ(window->centerY, -(maxY - minY) / 2);
    int px, py;
    window->gpsPosToPixel((minX + maxX) / 2, (minY + maxY) / 2, &px, &py);
    EXPECT_NEAR(px, halfWidth(), 1);
    EXPECT_NEAR(py, halfHeight(), 1);
    double x, y;
    window->pixelToGPSPos(px, py, &x, &y);
    EXPECT_NEAR(x, (minX + maxX) / 2, 1 / window->viewRatio);
    EXPECT_NEAR(y, (minY + maxY) / 2, 1 / window->viewRatio);
}

TEST_F(CanvasView, WithoutAFolderTheViewIsTheEmptyOne)
{
    window->resetView();
    EXPECT_EQ(window->viewRatio, 10);
    EXPECT_EQ(window->centerX, 0);
    window->zoomIn(-50, halfWidth(), halfHeight());
    EXPECT_LT(window->viewRatio, 0.1);  // only the upper limit applies
    window->zoomIn(100, halfWidth(), halfHeight());
    EXPECT_EQ(window->viewRatio, 100);
}

TEST_F(CanvasView, DraggingStopsWithTheCornerInTheMiddle)
{
    openFolder(9);
    double minX, minY, maxX, maxY;
    box(&minX, &minY, &maxX, &maxY);
    double ratio = window->viewRatio;
    window->dragX = 0;
    window->dragY = 0;
    window->mouseX = -100000;  // the plane follows the mouse far to the left and up
    window->mouseY = -100000;
    window->scroll();
    EXPECT_DOUBLE_EQ(window->centerX, maxX - minX);
    EXPECT_DOUBLE_EQ(window->centerY, -(maxY - minY));
    EXPECT_EQ(window->viewRatio, ratio);
    EXPECT_EQ(window->dragX, window->mouseX);
    window->mouseX = 100000;
    window->mouseY = 100000;
    window->scroll();
    EXPECT_DOUBLE_EQ(window->centerX, 0);
    EXPECT_DOUBLE_EQ(window->centerY, 0);
    int px, py;
    window->gpsPosToPixel(minX, maxY, &px, &py);
    EXPECT_EQ(px, halfWidth());
    EXPECT_EQ(py, halfHeight());
}

TEST_F(CanvasView, FootprintFollowsTheDirection)
{
    openFolder(4);
    const int i = 1;
    double s = window->getPictureRatio(i);
    int iw = result->getInfraredWidth(), ih = result->getInfraredHeight();
    EXPECT_NEAR(s, window->viewRatio * 2 * std::tan(22.5 * kPi / 180) * window->getHeight(i) / iw, 1e-12);
    struct Case {
        double theta;
        double width, height;
    } cases[] = {{0, iw * s, ih * s}, {kPi / 2, ih * s, iw * s}};
    for (const Case& c : cases) {
        // The direction also changes the overview box, and so the position.
        result->setDirection(i, c.theta - result->getBaseDirection());
        int cx, cy;
        window->gpsPosToPixel(i, &cx, &cy);
        POINT p[4];
        window->getPictureRect(i, 1, p);
        LONG left = p[0].x, right = p[0].x, top = p[0].y, bottom = p[0].y;
        for (const POINT& q : p) {
            left = q.x < left ? q.x : left;
            right = q.x > right ? q.x : right;
            top = q.y < top ? q.y : top;
            bottom = q.y > bottom ? q.y : bottom;
        }
        EXPECT_NEAR(right - left, c.width, 2) << c.theta;
        EXPECT_NEAR(bottom - top, c.height, 2) << c.theta;
        EXPECT_NEAR((left + right) / 2.0, cx, 1.5) << c.theta;
        EXPECT_NEAR((top + bottom) / 2.0, cy, 1.5) << c.theta;
        // Axis-parallel: every corner shares x or y with a neighbour.
        for (int k = 0; k < 4; ++k) {
            const POINT& a = p[k];
            const POINT& b = p[(k + 1) % 4];
            EXPECT_TRUE(std::abs(a.x - b.x) <= 1 || std::abs(a.y - b.y) <= 1) << c.theta;
        }
    }
}

TEST_F(CanvasView, BitmapLoadsPerDragStepAndNotch)
{
    openFolder(12);
    window->createDefaultTempPictures();
    MainCanvas* canvas = window->getMainCanvas();
    window->zoomIn(3, halfWidth(), halfHeight());
    canvas->drawPictureAll(1);
    int visible = inView();
    ASSERT_GT(visible, 0);
    unsigned long before = Picdat.loadCount();
    // A drag step draws from the cache.
    window->dragX = window->mouseX = 100;
    window->dragY = window->mouseY = 100;
    window->mouseX += 7;
    window->mouseY -= 3;
    window->scroll();
    canvas->drawPictureAll(1);
    EXPECT_EQ(Picdat.loadCount(), before);
    // A notch prepares every picture in view once.
    window->zoomIn(1, halfWidth(), halfHeight());
    visible = inView();
    before = Picdat.loadCount();
    canvas->drawPictureAll(1);
    EXPECT_EQ(Picdat.loadCount() - before, static_cast<unsigned long>(visible));
    // Dragging after the wheel still draws from the cache.
    before = Picdat.loadCount();
    for (int step = 0; step < 5; ++step) {
        window->mouseX += 3;
        window->scroll();
        canvas->drawPictureAll(1);
    }
    EXPECT_EQ(Picdat.loadCount(), before);
    // Stale entries are prepared again.
    canvas->PicTypReset();
    before = Picdat.loadCount();
    canvas->drawPictureAll(1);
    EXPECT_EQ(Picdat.loadCount() - before, static_cast<unsigned long>(inView()));
}

TEST_F(CanvasView, TheWholePlantDrawsAsPicturesPreparedOneByOne)
{
    const std::vector<int> order = openSpreadPlant();
    std::vector<int> reversed(order.rbegin(), order.rend());
    // The pictures overlap: drawn the other way round they look different.
    ASSERT_NE(drawnOneByOne(1, order), drawnOneByOne(1, reversed));
    const int threads = omp_get_max_threads();
    // Batches of four pictures a thread: three, two and one batch of 12.
    const struct {
        int type;
        int threads;
    } cases[] = {{1, 1}, {1, 2}, {1, 8}, {0, 2}};
    for (const auto& c : cases) {
        const std::vector<unsigned char> expected = drawnOneByOne(c.type, order);
        ASSERT_TRUE(std::any_of(expected.begin(), expected.end(), [](unsigned char b) { return b != 0; })) << c.type;
        omp_set_num_threads(c.threads);
        window->getMainCanvas()->PicTypReset();
        const unsigned long before = Picdat.loadCount();
        EXPECT_EQ(drawnByCanvas(c.type), expected) << c.type << " on " << c.threads;
        EXPECT_EQ(Picdat.loadCount() - before, static_cast<unsigned long>(inView())) << c.type << " on " << c.threads;
        // Later drawings come from the cache, the same.
        EXPECT_EQ(drawnByCanvas(c.type), expected) << c.type << " on " << c.threads;
        EXPECT_EQ(Picdat.loadCount() - before, static_cast<unsigned long>(inView())) << c.type << " on " << c.threads;
        omp_set_num_threads(threads);
    }
}

// The canvas copies its last drawing of the pictures when it would draw the
// same pictures at the same places again; every change of a picture's
// place, of the view, of the picture type or of the pictures' files draws
// them anew. Each drawing is what the pictures drawn one by one give.
TEST_F(CanvasView, ARepeatedDrawingShowsWhatThePicturesDrawnOneByOneGive)
{
    const std::vector<int> order = openSpreadPlant();
    const struct {
        const char* change;
        int type;
        void (*apply)(CanvasView* test);
    } cases[] = {
        {"none", 1, [](CanvasView*) {}},
        {"a picture moved", 1,
         [](CanvasView*) {
             InternalPositionInfo p{};
             result->getPosition(5, &p);
             p.x += 3;
             result->setPosition(5, &p);
         }},
        {"the view dragged", 1,
         [](CanvasView*) {
             MainWindow* window = MainWindow::getInstance();
             window->dragX = window->mouseX = 100;
             window->dragY = window->mouseY = 100;
             window->mouseX += 9;
             window->scroll();
         }},
        {"a notch", 1, [](CanvasView* test) { MainWindow::getInstance()->zoomIn(1, test->halfWidth(), test->halfHeight()); }},
        {"the visible pictures", 0, [](CanvasView*) {}},
        {"the pictures rendered again", 1,
         [](CanvasView* test) {
             test->paintInfraredPictures([](int p, int x, int) { return 0x102030u * (p + 1) + 0x010000u * (x % 64); });
             MainWindow::getInstance()->getMainCanvas()->PicTypReset();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        drawnByCanvas(1);
        c.apply(this);
        const std::vector<unsigned char> drawn = drawnByCanvas(c.type);
        EXPECT_EQ(drawn, drawnOneByOne(c.type, order));
        EXPECT_EQ(drawnByCanvas(c.type), drawn) << "drawn again unchanged";
    }
}

TEST_F(CanvasView, RatiosAboveTenArePreparedAtTen)
{
    openFolder(2);
    window->createDefaultTempPictures();
    wchar_t* path = nullptr;
    result->getFilePath(0, 1, &path);
    std::unique_ptr<Gdiplus::Bitmap> at10(loadBitmap(path, 10, 0, 1));
    std::unique_ptr<Gdiplus::Bitmap> at40(loadBitmap(path, 40, 0, 1));
    std::unique_ptr<Gdiplus::Bitmap> negative(loadBitmap(path, -3, 0, 1));
    delete[] path;
    ASSERT_TRUE(at10 && at40 && negative);
    EXPECT_EQ(at10->GetWidth(), static_cast<UINT>(result->getInfraredWidth() * 10));
    EXPECT_EQ(at40->GetWidth(), at10->GetWidth());
    EXPECT_EQ(negative->GetWidth(), static_cast<UINT>(result->getInfraredWidth()));
}

TEST_F(CanvasView, AStretchedPictureCoversItsFootprint)
{
    openFolder(3);
    window->createDefaultTempPictures();
    // Zoomed in so far that the picture ratio is above 10.
    const int i = 1;
    result->setDirection(i, -result->getBaseDirection());
    result->setHeight(i, 2000);
    window->viewRatio = 100;
    int cx, cy;
    window->gpsPosToPixel(i, &cx, &cy);
    window->zoomIn(0, cx, cy);
    ASSERT_GT(window->getPictureRatio(i), 10);
    MainCanvas* canvas = window->getMainCanvas();
    canvas->clear(static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    canvas->drawPictureAll(1);
    // The picture fills the whole canvas: a grid of samples finds (almost)
    // no black background.
    HDC dc = canvas->getBackBuffer();
    int w = canvas->clientWidth(), h = canvas->clientHeight();
    int black = 0;
    for (int gx = 0; gx < 4; ++gx)
        for (int gy = 0; gy < 4; ++gy)
            black += GetPixel(dc, 2 + gx * (w - 5) / 3, 2 + gy * (h - 5) / 3) == RGB(0, 0, 0) ? 1 : 0;
    EXPECT_LE(black, 2);
}

TEST_F(CanvasView, VisibleCropBeyondThePictureStaysEmpty)
{
    openFolder(2);
    wchar_t* path = nullptr;
    result->getFilePath(0, 0, &path);
    // A crop of 2400 x 1800, half as large again as the normalised
    // picture, drawn at a tenth of its size.
    double ratioX = 2400.0 / result->getInfraredWidth();
    double ratioY = 1800.0 / result->getInfraredHeight();
    result->setCameraRatio(ratioY, ratioX);
    result->setCameraOffset(0, 0);
    std::unique_ptr<Gdiplus::Bitmap> wide(loadBitmap(path, (ratioX + ratioY) / 2 / 10, 0, 0));
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->GetWidth(), 240u);
    EXPECT_EQ(wide->GetHeight(), 180u);
    Gdiplus::Color corner, middle;
    wide->GetPixel(3, 3, &corner);
    wide->GetPixel(120, 90, &middle);
    EXPECT_EQ(corner.GetR() | corner.GetG() | corner.GetB(), 0);
    EXPECT_NE(middle.GetR() | middle.GetG() | middle.GetB(), 0);
    // Ratios of 0 or NaN show no visible picture.
    for (double bad : {0.0, static_cast<double>(NAN)}) {
        result->setCameraRatio(bad, bad);
        EXPECT_EQ(loadBitmap(path, 1, 0, 0), nullptr) << bad;
    }
    delete[] path;
}

TEST_F(CanvasView, CacheStaysWithinItsBound)
{
    PictureCache cache(1);  // every bitmap exceeds it
    int calls = 0;
    auto prepare = [&]() {
        ++calls;
        return new Gdiplus::Bitmap(10, 10, PixelFormat32bppARGB);
    };
    cache.beginPass();
    cache.get(0, L"a", 1, 1, 0, prepare);
    cache.get(1, L"b", 1, 1, 0, prepare);
    cache.finish();
    EXPECT_EQ(cache.byteCount(), 800u);  // both in view: kept
    cache.beginPass();
    cache.get(1, L"b", 1, 1, 0, prepare);
    cache.finish();
    EXPECT_EQ(cache.byteCount(), 400u);  // the one out of view went
    EXPECT_EQ(calls, 2);
    cache.beginPass();
    cache.get(0, L"a", 1, 1, 0, prepare);  // prepared again
    cache.get(1, L"c", 1, 1, 0, prepare);  // another file: prepared again
    cache.finish();
    EXPECT_EQ(calls, 4);
}

}  // namespace

namespace {

TEST_F(CanvasView, ListedHotspotsTakeTheirNumberAndTheFileChangesOnlyThen)
{
    openFolder(4);
    for (int i = 0; i < result->getDataCount(); ++i)
        result->addHotspot(i, 10, 10, 2);
    result->initHotspotOverallPosition();
    for (int i = 0; i < result->getDataCount(); ++i)
        result->getHotspotOverallPosition(i, 0);
    ASSERT_EQ(result->getAllHotspotCount(), 4);
    HotspotNumber third = result->getAllHotspotNo(2);
    window->hotspotIdList.push_back(HotspotIdList{7, 1.5, third.picture, third.index, third.picture});
    std::wstring list = cacheFile(L"Hotspot_Id_List.txt");
    DeleteFileW(list.c_str());
    // The drawing renumbers nothing; the rebuild of the unique hotspots does.
    MainCanvas* canvas = window->getMainCanvas();
    canvas->drawHotspotAll(6);
    EXPECT_EQ(window->hotspotIdList[0].hotspotId, 7);
    EXPECT_EQ(GetFileAttributesW(list.c_str()), INVALID_FILE_ATTRIBUTES);
    window->uniqueHotspotsRebuilt();
    EXPECT_EQ(window->hotspotIdList[0].hotspotId, 2);
    FILE* file = _wfopen(list.c_str(), L"r");
    ASSERT_NE(file, nullptr);
    char line[200] = {};
    ASSERT_NE(fgets(line, sizeof line, file), nullptr);
    fclose(file);
    char expected[200];
    snprintf(expected, sizeof expected, "hotspotId : 2, viewRatio : 1.500000, picnum : %d, hotnum : %d, bestpicnum : %d\n",
             third.picture, third.index, third.picture);
    EXPECT_STREQ(line, expected);
    // Nothing renumbered: the file is left alone.
    DeleteFileW(list.c_str());
    window->uniqueHotspotsRebuilt();
    canvas->drawHotspotAll(6);
    EXPECT_EQ(GetFileAttributesW(list.c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace

namespace {

TEST_F(CanvasView, ABoxWithoutExtentHasADefinedView)
{
    openFolder(3);
    for (int i = 0; i < result->getDataCount(); ++i) {
        InternalPositionInfo p{5, 7, 0, 0};  // one point, no height: no footprint
        result->setPosition(i, &p);
    }
    window->resetView();
    EXPECT_EQ(window->viewRatio, 10);
    EXPECT_EQ(window->centerX, 0);
    EXPECT_EQ(window->centerY, 0);
    window->zoomIn(1, halfWidth() + 50, halfHeight() + 50);
    EXPECT_NEAR(window->viewRatio, 11, 1e-9);
    EXPECT_EQ(window->centerX, 0);  // kept on the box
    EXPECT_EQ(window->centerY, 0);
    int px, py;
    window->gpsPosToPixel(0, &px, &py);
    EXPECT_EQ(px, halfWidth());
    EXPECT_EQ(py, halfHeight());
    window->getMainCanvas()->drawPictureAll(1);  // draws nothing, and does not fail
}

TEST_F(CanvasView, WheelOutsideTheCanvasZoomsAboutTheMiddle)
{
    openFolder(6);
    double fit = window->viewRatio;
    double cx = window->centerX, cy = window->centerY;
    window->mouseX = 5;
    window->dragX = 0;
    window->zoom(1, -10000, -10000);
    EXPECT_NEAR(window->viewRatio, fit * 1.1, 1e-9);
    EXPECT_DOUBLE_EQ(window->centerX, cx);
    EXPECT_DOUBLE_EQ(window->centerY, cy);
    EXPECT_EQ(window->dragX, window->mouseX);
    window->zoom(-5, -10000, -10000);
    EXPECT_DOUBLE_EQ(window->viewRatio, fit);
}

}  // namespace
