// The main canvas's hotspots, analysis area, panel blocks and texts.
#include <cmath>
#include <cstring>

#include "Globals.h"
#include "MainCanvas.h"
#include "MainWindow.h"
#include "PanelData.h"
#include "ResultData.h"
#include "ViewMath.h"

namespace {

// Selects a pen (and the hollow brush) into the back buffer for its
// lifetime; the previous pen and brush come back afterwards.
class PenScope {
public:
    // The default hollow brush leaves the inside of a shape unpainted; a caller that wants filled
    // shapes passes another brush. The brush is not deleted here, so it must be a stock object or
    // one the caller owns.
    PenScope(HDC dc, int style, int width, COLORREF colour, HGDIOBJ brush = GetStockObject(NULL_BRUSH))
        : dc(dc), pen(CreatePen(style, width, colour))
    {
        oldPen = SelectObject(dc, pen);
        oldBrush = SelectObject(dc, brush);
    }
    ~PenScope()
    {
        // The old brush and pen go back in first, because GDI does not delete a pen that is still
        // selected into a device context.
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(pen);
    }
    // A copy would delete the same pen twice.
    PenScope(const PenScope&) = delete;
    PenScope& operator=(const PenScope&) = delete;

private:
    HDC dc;
    HPEN pen;
    HGDIOBJ oldPen, oldBrush;
};

// Font, text colour and background mode for text, restored afterwards.
class TextScope {
public:
    // The font is borrowed and outlives the scope. The text colour is saved here but not set, so
    // the drawing code picks its own and may change it freely until the scope ends.
    TextScope(HDC dc, HFONT font) : dc(dc)
    {
        oldFont = SelectObject(dc, font);
        oldColour = GetTextColor(dc);
        oldMode = SetBkMode(dc, TRANSPARENT);
    }
    ~TextScope()
    {
        SetBkMode(dc, oldMode);
        SetTextColor(dc, oldColour);
        SelectObject(dc, oldFont);
    }
    TextScope(const TextScope&) = delete;
    TextScope& operator=(const TextScope&) = delete;

private:
    HDC dc;
    HGDIOBJ oldFont;
    COLORREF oldColour;
    int oldMode;
};

// A circle of radius r: `under` of width underWidth, `over` on top.
void drawRing(MainCanvas* canvas, int x, int y, int r, int underWidth, COLORREF over, int overWidth)
{
    HDC dc = canvas->getBackBuffer();
    {
        // The inner block puts the white pen away before the second one is selected. The circle
        // drawn on top has the same radius but a thinner pen, so white shows on both sides of it:
        // widths 6 and 4 leave one pixel inside and one outside.
        PenScope pen(dc, PS_SOLID, underWidth, RGB(255, 255, 255));
        canvas->drawCircle(x, y, r);
    }
    PenScope pen(dc, PS_SOLID, overWidth, over);
    canvas->drawCircle(x, y, r);
}

void drawPolygonWith(MainCanvas* canvas, const POINT* points, int n, int style, int width, COLORREF colour)
{
    PenScope pen(canvas->getBackBuffer(), style, width, colour);
    canvas->drawPolygon(points, n);
}

// p is taken by value, so gpsPosToPixel gets the address of a local copy and the caller's vertex
// stays as it is.
POINT toCanvas(MainWindow* window, Vector2D p)
{
    POINT out;
    window->gpsPosToPixel(&p, &out);
    return out;
}

// Text in `colour` with a one-pixel halo in `halo` around it.
void drawHaloText(HDC dc, int x, int y, const wchar_t* text, COLORREF halo, COLORREF colour)
{
    int length = static_cast<int>(std::wcslen(text));
    SetTextColor(dc, halo);
    // The nine halo copies, the centre one included, come before the coloured text, which would
    // otherwise be painted over. This relies on the transparent background mode set by TextScope;
    // with opaque cells each copy would wipe parts of the one before.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            TextOutW(dc, x + dx, y + dy, text, length);
    SetTextColor(dc, colour);
    TextOutW(dc, x, y, text, length);
}

// DT_CALCRECT draws nothing and just sizes the rectangle, using the font selected in dc at that
// moment. Select the font to be drawn with before calling this.
SIZE measureText(HDC dc, const wchar_t* text)
{
    RECT r{0, 0, 0, 0};
    DrawTextW(dc, text, -1, &r, DT_CALCRECT);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

}  // namespace

HotspotRing hotspotRing(double temperature, double panelAverage, double threshold, bool listed)
{
    if (listed)
        return HotspotRing{RGB(255, 150, 0), 2};
    // A negative limit counts as zero, so the bar for a hot ring does not fall below 20. With
    // threshold 5 and average 30 the limit is 35 and the ring turns hot from 55; with a limit of
    // -5 it turns hot from 20, not 15.
    double limit = threshold + panelAverage;
    bool hot = limit < 0 ? temperature >= 20 : temperature >= limit + 20;
    return hot ? HotspotRing{RGB(0, 255, 255), 4} : HotspotRing{RGB(0, 96, 255), 2};
}

// Takes the hotspot's offset from the middle of the infrared picture, scales it by the view ratio,
// turns it by the picture's direction and adds the picture's centre on the canvas. In a picture
// 640 wide, x = 420 at ratio 0.5 gives dx = 50; a quarter turn moves that offset from x to y. The
// global result must be set and i and j valid, as nothing is checked here.
POINT hotspotCanvasPoint(MainWindow* window, int i, int j)
{
    POINT h;
    result->getHotspot(i, j, &h);
    double s = window->getPictureRatio(i);
    double theta = window->getDirection(i);
    int cx, cy;
    window->gpsPosToPixel(i, &cx, &cy);
    double dx = (h.x - result->getInfraredWidth() / 2) * s;
    double dy = (h.y - result->getInfraredHeight() / 2) * s;
    POINT out;
    // The offset is truncated before the centre is added, so it rounds towards the picture's
    // centre on either side: 2.7 becomes 2 and -2.7 becomes -2.
    out.x = static_cast<LONG>(std::trunc(dx * std::cos(theta) - dy * std::sin(theta))) + cx;
    out.y = static_cast<LONG>(std::trunc(dx * std::sin(theta) + dy * std::cos(theta))) + cy;
    return out;
}

void MainCanvas::drawHotspotAll(int r)
{
    ViewBatch batch;
    MainWindow* window = MainWindow::getInstance();
    if (!result || !window)
        return;
    HDC dc = getBackBuffer();
    RECT client;
    GetClientRect(getHandle(), &client);
    // The pens of the three rings, made once for the drawing.
    const HotspotRing kinds[3] = {hotspotRing(0, 0, 0, true), hotspotRing(100, 0, 0, false),
                                  hotspotRing(0, 0, 0, false)};
    HPEN white = CreatePen(PS_SOLID, 6, RGB(255, 255, 255));
    HPEN pens[3];
    // The three sample calls yield, in order, the listed, the hot and the normal ring: 100 reaches
    // the bar of 20 and 0 does not. The pen indices used in the loop follow this order.
    for (int k = 0; k < 3; ++k)
        pens[k] = CreatePen(PS_SOLID, kinds[k].width, kinds[k].colour);
    HGDIOBJ oldPen = SelectObject(dc, white);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    int count = result->getAllHotspotCount();
    // A margin for the pen: the white ring, 6 wide, reaches about 3 pixels beyond r, so no visible
    // ring is skipped.
    const int reach = r + 6;
    for (int k = 0; k < count; ++k) {
        const bool listed = window->hotspotIdListEntryOf(k) != -1;
        POINT p = toCanvas(window, result->getAllHotspotPos(k));
        // A ring wholly outside the canvas leaves no pixel.
        if (p.x + reach < client.left || p.x - reach > client.right || p.y + reach < client.top ||
            p.y - reach > client.bottom)
            continue;
        HotspotRing ring = hotspotRing(result->getHotspotTemp(k), result->getPanelAveTemp(k),
                                       window->getThresholdTemp(), listed);
        // Finds the pen that matches the ring by comparing it with the samples. A further style
        // added to hotspotRing would end up as kind 2 here unless it gets its own sample and pen.
        int kind = listed ? 0 : ring.width == kinds[1].width && ring.colour == kinds[1].colour ? 1 : 2;
        SelectObject(dc, white);
        drawCircle(p.x, p.y, r);
        SelectObject(dc, pens[kind]);
        drawCircle(p.x, p.y, r);
    }
    // The original brush and pen return before the deletes, since one of the pens made here is
    // still selected.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(white);
    for (HPEN pen : pens)
        DeleteObject(pen);
}

namespace {

// Rings at the hotspots of type 1 or 2 of picture i, placed on its footprint.
void drawPictureHotspots(MainWindow* window, MainCanvas* canvas, int i, int r, int underWidth, COLORREF colour,
                         int width)
{
    ViewBatch batch;
    // Checks for both callers below, including a main canvas that does not exist yet and an index
    // outside the open folder.
    if (!result || !window || !canvas || i < 0 || i >= result->getDataCount())
        return;
    int n = result->getHotspotCount(i);
    for (int j = 0; j < n; ++j) {
        if (!result->isHotspot(i, j))
            continue;
        POINT p = hotspotCanvasPoint(window, i, j);
        drawRing(canvas, p.x, p.y, r, underWidth, colour, width);
    }
}

}  // namespace

void MainCanvas::drawHotspot(int i, int r)
{
    drawPictureHotspots(MainWindow::getInstance(), this, i, r, 6, RGB(255, 0, 0), 4);
}

// Same path as MainCanvas::drawHotspot, but with the caller's colour and a thinner ring, 2 over 4
// instead of 4 over 6.
void MainWindow::drawHotspotOnEachPicture(int i, COLORREF colour, int r)
{
    drawPictureHotspots(this, mainCanvas, i, r, 4, colour, 2);
}

void MainCanvas::drawHotspotArea(int r)
{
    ViewBatch batch;
    MainWindow* window = MainWindow::getInstance();
    if (!result || !window)
        return;
    int count = result->getAllHotspotCount();
    for (int k = 0; k < count; ++k) {
        POINT p = toCanvas(window, result->getAllHotspotPos(k));
        // The region is tested with canvas pixels, so it has to be built for the same view as the
        // points. Without a region every unique hotspot gets a ring.
        if (window->areaRegion && !PtInRegion(window->areaRegion, p.x, p.y))
            continue;
        drawRing(this, p.x, p.y, r, 4, RGB(255, 0, 255), 2);
    }
}

void MainCanvas::drawAreaSetting()
{
    ViewBatch batch;
    MainWindow* window = MainWindow::getInstance();
    if (!window || window->areaPoints.empty())
        return;
    HDC dc = getBackBuffer();
    // The white brush replaces the hollow default so that the vertex marks come out filled.
    PenScope pen(dc, PS_SOLID, 2, RGB(255, 255, 255), GetStockObject(WHITE_BRUSH));
    // Starting at the first vertex makes the first line zero length, which spares the loop a
    // special case: four vertices give three visible edges.
    POINT previous = toCanvas(window, window->areaPoints.front());
    for (const Vector2D& vertex : window->areaPoints) {
        POINT p = toCanvas(window, vertex);
        drawCircle(p.x, p.y, 2);
        drawLine(previous.x, previous.y, p.x, p.y);
        previous = p;
    }
    // After the loop previous holds the last vertex, so this adds the edge back to the first one.
    // An area still being drawn stays open.
    if (window->areaClosed == 1) {
        POINT first = toCanvas(window, window->areaPoints.front());
        drawLine(previous.x, previous.y, first.x, first.y);
    }
}

void MainCanvas::drawMultiSelectedPanels(int* ids, int n)
{
    ViewBatch batch;
    MainWindow* window = MainWindow::getInstance();
    if (!panelData || !window || !ids)
        return;
    for (int k = 0; k < n; ++k) {
        int i = ids[k];
        // Ids outside the current blocks are skipped, so a list that has become outdated does not
        // read past the panel data.
        if (i < 0 || i >= panelData->getPanelNameCountMax())
            continue;
        POINT corners[4];
        for (int c = 0; c < 4; ++c)
            corners[c] = toCanvas(window, panelData->getPoint(i, c));
        drawPolygonWith(this, corners, 4, PS_SOLID, 3, RGB(255, 21, 21));
    }
}

void MainCanvas::drawPanelSetting()
{
    ViewBatch batch;
    MainWindow* window = MainWindow::getInstance();
    if (!panelData || !window)
        return;
    int selected = panelData->getSelectedPanelId();
    int count = panelData->getPanelNameCountMax();
    for (int i = 0; i < count; ++i) {
        // The selected block is left for the end so that its outline, grid and name lie over its
        // neighbours.
        if (i == selected)
            continue;
        POINT corners[4];
        for (int c = 0; c < 4; ++c)
            corners[c] = toCanvas(window, panelData->getPoint(i, c));
        // White first, then a thin black line on the same path, leaves a black outline with a
        // one-pixel white edge that shows on dark and bright ground.
        drawPolygonWith(this, corners, 4, PS_SOLID, 3, RGB(255, 255, 255));
        drawPolygonWith(this, corners, 4, PS_SOLID, 1, RGB(0, 0, 0));
        drawPanelName(i);
    }
    // May be called with no selection: drawSelectedPanel returns on an id out of range.
    drawSelectedPanel(selected);
}

// Draws from the back to the front: dotted split grid, green outline, selected cell in cyan, then
// the name, so that the finer marks are not hidden by the grid.
void MainCanvas::drawSelectedPanel(int i)
{
    MainWindow* window = MainWindow::getInstance();
    if (!panelData || !window || i < 0 || i >= panelData->getPanelNameCountMax())
        return;
    Vector2D c[4];
    for (int k = 0; k < 4; ++k)
        c[k] = panelData->getPoint(i, k);
    SIZE split = panelData->getInternalSplitCount(i);
    {
        // GDI draws dotted pens only at a width of one pixel or less; a wider one would come out
        // solid. Width 0 means one pixel.
        PenScope pen(getBackBuffer(), PS_DOT, 0, RGB(255, 255, 255));
        for (const SplitLine& line : splitGridLines(c, split.cx, split.cy)) {
            POINT a = toCanvas(window, line.from);
            POINT b = toCanvas(window, line.to);
            drawLine(a.x, a.y, b.x, b.y);
        }
    }
    POINT corners[4];
    for (int k = 0; k < 4; ++k)
        corners[k] = toCanvas(window, c[k]);
    drawPolygonWith(this, corners, 4, PS_SOLID, 3, RGB(21, 255, 21));
    PanelCell cell = panelData->getSelectedInternalId();
    // Cells are numbered from 1, so a column or row below 1 means that no cell is selected.
    if (cell.column >= 1 && cell.row >= 1) {
        Vector2D square[4];
        panelData->getInternalSquare(i, cell.column, cell.row, square);
        POINT points[4];
        for (int k = 0; k < 4; ++k)
            points[k] = toCanvas(window, square[k]);
        drawPolygonWith(this, points, 4, PS_SOLID, 2, RGB(0, 255, 255));
    }
    drawPanelName(i);
}

// Lines of the nx split run from edge c0-c3 to edge c1-c2, those of the ny split from c0-c1 to
// c3-c2, so the corners must come in order around the block. With c0 (0,0), c1 (0,6), c2 (9,6), c3
// (9,0) and nx = 3, the first line goes from (3,0) to (3,6) and the second lies at x = 6. A count
// of 1 or less adds no line, as the outer edges are left to the outline.
std::vector<SplitLine> splitGridLines(const Vector2D c[4], int nx, int ny)
{
    auto along = [](Vector2D a, Vector2D b, double f) { return Vector2D{a.x + f * (b.x - a.x), a.y + f * (b.y - a.y)}; };
    std::vector<SplitLine> lines;
    for (int k = 1; k < nx; ++k) {
        double f = static_cast<double>(k) / nx;
        lines.push_back(SplitLine{along(c[0], c[3], f), along(c[1], c[2], f)});
    }
    for (int k = 1; k < ny; ++k) {
        double f = static_cast<double>(k) / ny;
        lines.push_back(SplitLine{along(c[0], c[1], f), along(c[3], c[2], f)});
    }
    return lines;
}

void MainCanvas::drawPanelName(int i)
{
    MainWindow* window = MainWindow::getInstance();
    if (!panelData || !window || i < 0 || i >= panelData->getPanelNameCountMax())
        return;
    // The mean of the four corners, formed in ground coordinates and converted once, so the name
    // stays in the middle at each zoom and turn.
    Vector2D centre{0, 0};
    for (int k = 0; k < 4; ++k) {
        Vector2D p = panelData->getPoint(i, k);
        centre.x += p.x / 4;
        centre.y += p.y / 4;
    }
    POINT c = toCanvas(window, centre);
    HDC dc = getBackBuffer();
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(getHandle(), WM_GETFONT, 0, 0));
    TextScope text(dc, font);
    const wchar_t* name = panelData->getPanelName(i);
    // Measured after TextScope has selected the font; half the size is then taken off to centre
    // the text.
    SIZE size = measureText(dc, name);
    drawHaloText(dc, c.x - size.cx / 2, c.y - size.cy / 2, name, RGB(255, 255, 255), RGB(192, 0, 64));
}

void MainCanvas::drawId(int selected, int count)
{
    std::wstring text = pictureIdText(selected, count);
    HDC dc = getBackBuffer();
    TextScope scope(dc, largeFont);
    RECT client;
    GetClientRect(getHandle(), &client);
    int length = static_cast<int>(text.size());
    SetTextColor(dc, RGB(0, 0, 0));
    // Four black copies lie diagonally around (2, 2), where the white text follows, and give it a
    // dark edge on bright pictures.
    const int shadow[4][2] = {{1, 1}, {1, 3}, {3, 1}, {3, 3}};
    for (const auto& offset : shadow)
        TextOutW(dc, client.left + offset[0], client.top + offset[1], text.c_str(), length);
    SetTextColor(dc, RGB(255, 255, 255));
    TextOutW(dc, client.left + 2, client.top + 2, text.c_str(), length);
}

void MainCanvas::drawHotspotShowMode()
{
    MainWindow* window = MainWindow::getInstance();
    if (!window)
        return;
    static const wchar_t* const modeTexts[3] = {L"全非表示モード", L"リンク表示モード", L"全表示モード"};
    int showMode = window->getHotspotShowMode();
    struct Row {
        const wchar_t* text;
        bool shown;
        COLORREF on, off;
    };
    // The top row names the state; it counts as never shown (grey halo, no
    // ring) and is white either way.
    const Row rows[4] = {
        {modeTexts[showMode < 0 || showMode > 2 ? 0 : showMode], false, RGB(255, 255, 255), RGB(255, 255, 255)},
        {L"特徴点", window->getKeypointShowMode(), RGB(0, 0, 255), RGB(0, 0, 128)},
        {L"ホットスポット", window->getEnabledHotspotShowMode() || window->getHotspotCandidateShowMode(),
         RGB(255, 0, 0), RGB(128, 0, 0)},
        {L"ホットスポット(削除候補)", window->getDisabledHotspotShowMode(), RGB(192, 192, 192),
         RGB(96, 96, 96)},
    };
    HDC dc = getBackBuffer();
    TextScope scope(dc, largeFont);
    int wm = 0, hm = 0;
    for (const Row& row : rows) {
        SIZE size = measureText(dc, row.text);
        wm = size.cx > wm ? size.cx : wm;
        hm = size.cy > hm ? size.cy : hm;
    }
    // All rows share one left edge, placed so that the widest row ends 10 pixels from the right
    // border.
    int x0 = clientWidth() - 10 - wm;
    int y = clientHeight() - 10 - hm;
    // Rows are stacked from the bottom up. At a height of 600 and hm = 20, row 3 starts at y = 570
    // and row 0 at 510.
    for (int k = 3; k >= 0; --k, y -= hm) {
        const Row& row = rows[k];
        COLORREF halo = row.shown ? RGB(255, 255, 255) : RGB(128, 128, 128);
        drawHaloText(dc, x0, y, row.text, halo, row.shown ? row.on : row.off);
        // The sample ring sits left of the text and scales with the row: hm = 20 gives radius 6
        // centred 10 pixels before x0, which ends 4 pixels short of the text.
        if (row.shown)
            drawRing(this, x0 - hm + 10, y + hm / 2, hm / 2 - 4, 4, row.on, 2);
    }
}
