// The analysis-area polygon: vertices from clicks, the refused turn-back,
// closing, and the mode's handlers on the real main window.
#include <cmath>

#include "AreaGeometry.h"
#include "AreaSettingData.h"
#include "MainCanvas.h"
#include "ControlPanel.h"
#include "Globals.h"
#include "MainWindow.h"
#include "ProgramFixture.h"
#include "ResultData.h"

namespace {

std::vector<Vector2D> straightClicks(const std::vector<Vector2D>& clicks, std::vector<bool>* accepted)
{
    std::vector<Vector2D> vertices;
    std::vector<int> kinds;
    for (const Vector2D& p : clicks) {
        Vector2D v;
        bool ok = areaVertexForClick(vertices, kinds.empty() ? 0 : kinds.back(), Straight, p, &v);
        accepted->push_back(ok);
        if (!ok)
            continue;
        if (!vertices.empty())
            kinds.push_back(Straight);
        vertices.push_back(v);
    }
    return vertices;
}

void expectVertices(const std::vector<Vector2D>& got, const std::vector<Vector2D>& expected)
{
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_DOUBLE_EQ(got[i].x, expected[i].x) << i;
        EXPECT_DOUBLE_EQ(got[i].y, expected[i].y) << i;
    }
}

}  // namespace

TEST(AreaPolygon, StraightClicksAndTheRefusedTurnBack)
{
    std::vector<bool> accepted;
    std::vector<Vector2D> v = straightClicks({{0, 0}, {10, 1}, {10, 8}, {12, 3}}, &accepted);
    expectVertices(v, {{0, 0}, {10, 0}, {10, 8}});
    EXPECT_EQ(accepted, (std::vector<bool>{true, true, true, false}));

    accepted.clear();
    v = straightClicks({{0, 0}, {3, 3}}, &accepted);
    expectVertices(v, {{0, 0}, {0, 3}}) ;

    accepted.clear();
    v = straightClicks({{0, 0}, {5, 0}, {5, 0}}, &accepted);
    EXPECT_EQ(accepted.back(), true) << "a zero-length segment is accepted";
}

TEST(AreaPolygon, AfterADiagonalAnyStraightSegmentIsTaken)
{
    std::vector<Vector2D> vertices = {{0, 0}, {10, 0}};
    Vector2D v;
    EXPECT_TRUE(areaVertexForClick(vertices, Diagonal, Straight, {-5, 1}, &v));
    EXPECT_DOUBLE_EQ(v.x, -5);
    EXPECT_DOUBLE_EQ(v.y, 0);
    EXPECT_TRUE(areaVertexForClick(vertices, Straight, Diagonal, {-5, 1}, &v));
    EXPECT_DOUBLE_EQ(v.y, 1);
}

TEST(AreaPolygon, ClosingSquaresTheLastSegmentAndDropsARedundantFirstVertex)
{
    std::vector<bool> accepted;
    std::vector<Vector2D> v = straightClicks({{0, 0}, {0, 5}, {8, 5}, {8, -4}, {1, -4}}, &accepted);
    ASSERT_TRUE(squareAreaPolygon(&v));
    expectVertices(v, {{0, 5}, {8, 5}, {8, -4}, {0, -4}});

    std::vector<Vector2D> w = {{0, 0}, {10, 0}, {10, 8}, {1, 8}};
    ASSERT_TRUE(squareAreaPolygon(&w));
    expectVertices(w, {{0, 0}, {10, 0}, {10, 8}, {0, 8}});

    std::vector<Vector2D> one = {{3, 3}};
    EXPECT_FALSE(squareAreaPolygon(&one));
    expectVertices(one, {{3, 3}});
}

class AreaModeTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        openFolder(3);
        window->setMode(3);
        window->setControlPanel(3);
    }

    void clickAt(int x, int y)
    {
        window->mouseX = x;
        window->mouseY = y;
        window->canvas_MainOnClicked();
    }

    Vector2D planeAt(int x, int y)
    {
        Vector2D p;
        window->pixelToGPSPos(x, y, &p.x, &p.y);
        return p;
    }
};

TEST_F(AreaModeTest, ClicksCloseIntoARegionAndClearEmptiesIt)
{
    clickAt(100, 100);
    clickAt(300, 110);
    clickAt(310, 300);
    ASSERT_EQ(window->areaPoints.size(), 3u);
    EXPECT_EQ(window->areaDrawing, 1);
    EXPECT_DOUBLE_EQ(window->areaPoints[1].y, planeAt(100, 100).y) << "the second segment is horizontal";
    // The first click of a double click adds its vertex, then the double click closes.
    clickAt(100, 305);
    window->canvas_MainOnDblClicked();
    EXPECT_EQ(window->areaClosed, 1);
    EXPECT_EQ(window->areaDrawing, 0);
    EXPECT_NE(window->areaRegion, nullptr);
    size_t closed = window->areaPoints.size();
    clickAt(50, 50);
    EXPECT_EQ(window->areaPoints.size(), closed) << "a closed polygon takes no vertex";
    SendMessageW(window->getMainCanvas()->getHandle(), WM_RBUTTONDOWN, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(window->areaPoints.size(), closed) << "nor gives one back";
    window->AreaSettingClear();
    EXPECT_TRUE(window->areaPoints.empty());
    EXPECT_EQ(window->areaRegion, nullptr);
    EXPECT_EQ(window->areaClosed, 0);
}

TEST_F(AreaModeTest, RightClickTakesTheLastVertexBack)
{
    SendMessageW(window->getMainCanvas()->getHandle(), WM_RBUTTONDOWN, 0, MAKELPARAM(5, 5));
    EXPECT_TRUE(window->areaPoints.empty());
    clickAt(100, 100);
    clickAt(200, 100);
    SendMessageW(window->getMainCanvas()->getHandle(), WM_RBUTTONDOWN, 0, MAKELPARAM(5, 5));
    ASSERT_EQ(window->areaPoints.size(), 1u);
}

TEST_F(AreaModeTest, ADoubleClickOnFewerThanTwoVerticesClosesNothing)
{
    window->canvas_MainOnDblClicked();
    EXPECT_EQ(window->areaClosed, 0);
    clickAt(40, 40);
    window->canvas_MainOnDblClicked();
    EXPECT_EQ(window->areaClosed, 0);
    EXPECT_EQ(window->areaPoints.size(), 1u);
}

TEST_F(AreaModeTest, MoreThanAThousandSegmentsKeepTheirKinds)
{
    for (int i = 0; i < 1001; ++i)
        clickAt(100 + (i + 1) / 2, 100 + i / 2);
    EXPECT_GT(window->areaPoints.size(), 1000u);
    // The last segment went down: a straight click back up turns on it.
    const size_t held = window->areaPoints.size();
    clickAt(600, 550);
    EXPECT_EQ(window->areaPoints.size(), held);
    window->canvas_MainOnDblClicked();
    EXPECT_EQ(window->areaClosed, 1);
}

TEST_F(AreaModeTest, LeavingTheModeStoresUnclosedVertices)
{
    clickAt(100, 100);
    clickAt(300, 100);
    clickAt(300, 300);
    window->setMode(0);
    window->setControlPanel(0);
    std::vector<Vector2D> stored;
    ASSERT_TRUE(window->areaSettingData->loadAreaSetting(&stored));
    EXPECT_EQ(stored.size(), 3u);
}

namespace {

// Whether the mode's magenta ring of a unique hotspot lies around canvas
// pixel p on the back buffer.
bool ringAround(MainWindow* window, POINT p)
{
    HDC dc = window->getMainCanvas()->getBackBuffer();
    for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx)
            if (GetPixel(dc, p.x + dx, p.y + dy) == RGB(255, 0, 255))
                return true;
    return false;
}

void resizeWindow(MainWindow* window, SIZE outer)
{
    SetWindowPos(window->getHandle(), nullptr, 0, 0, outer.cx, outer.cy, SWP_NOZORDER | SWP_NOMOVE);
    pump(30);
}

}  // namespace

// The region of the closed polygon is kept in canvas pixels: after the
// window was resized in HOME, entering the mode rings the hotspots inside the
// polygon drawn, not those inside the region of the old view.
TEST_F(AreaModeTest, AResizeInHomeLeavesTheRingsInsideThePolygon)
{
    // Neighbouring frame pixels lie some 20 canvas pixels apart.
    addUniqueHotspot(0, result->getInfraredWidth() / 2, result->getInfraredHeight() / 2);
    addUniqueHotspot(0, result->getInfraredWidth() / 2 + 1, result->getInfraredHeight() / 2);
    ASSERT_EQ(result->getAllHotspotCount(), 2);
    Vector2D a = result->getAllHotspotPos(0), b = result->getAllHotspotPos(1);
    RECT outer;
    GetWindowRect(window->getHandle(), &outer);
    const SIZE large{outer.right - outer.left, outer.bottom - outer.top};
    const SIZE small{large.cx * 3 / 4, large.cy * 3 / 4};

    // A square about hotspot a in the view of the small window, a half side
    // of half the distance to hotspot b: b lies as far outside it as a inside.
    resizeWindow(window, small);
    window->resetView();
    POINT pa, pb;
    window->gpsPosToPixel(&a, &pa);
    window->gpsPosToPixel(&b, &pb);
    const double dx = pb.x - pa.x, dy = pb.y - pa.y, d = std::hypot(dx, dy);
    ASSERT_GT(d, 16) << "the rings of the two hotspots would touch";
    const double sx = dx / 2, sy = dy / 2;
    std::vector<Vector2D> square;
    const int corners[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
    for (const auto& c : corners) {
        Vector2D v;
        window->pixelToGPSPos(static_cast<int>(std::lround(pa.x + c[0] * sx - c[1] * sy)),
                              static_cast<int>(std::lround(pa.y + c[0] * sy + c[1] * sx)), &v.x, &v.y);
        square.push_back(v);
    }

    // The polygon closed in the large window, as an opening builds it.
    resizeWindow(window, large);
    window->resetView();
    window->areaPoints = square;
    window->areaClosed = 1;
    window->rebuildAreaRegion();
    window->getControlPanel()->enableAreaButton();
    clickStatusButton(503);
    resizeWindow(window, small);
    clickStatusButton(350);
    ASSERT_EQ(window->getMode(), 3);
    window->gpsPosToPixel(&a, &pa);
    window->gpsPosToPixel(&b, &pb);
    EXPECT_TRUE(ringAround(window, pa)) << "the hotspot inside the polygon";
    EXPECT_FALSE(ringAround(window, pb)) << "the hotspot outside it";
}
