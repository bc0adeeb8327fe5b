#include "PanelData.h"

#include <cmath>
#include <cstdio>
#include <cwchar>
#include <memory>

#include "CacheParsers.h"
#include "Graphics.h"
#include "Resource.h"
#include "ResultData.h"
#include "TextConvert.h"

PanelData* panelData = nullptr;

// A name of kPanelNameLength wide characters takes at most three bytes of
// UTF-8 a character (a surrogate pair four for two), so that the block file
// keeps every name the name field can hold.
static_assert(kPanelNameLength * 3 <= static_cast<int>(kPanelNameBytes), "a name the field holds fits the file");

namespace {

const int kDefaultNameId = 705;
// Largest split grid built in memory; split counts come from a file and
// must not size an allocation of any size.
const long long kMaxSplitNodes = 1000000;

Vector2D along(const Vector2D& a, const Vector2D& b, int i, int k)
{
    return Vector2D{a.x + i * (b.x - a.x) / k, a.y + i * (b.y - a.y) / k};
}

double cross(double ax, double ay, double bx, double by)
{
    return ax * by - ay * bx;
}

// Crossing of the line through a1 and a2 with the line through b1 and b2;
// not finite when they are parallel or a line has no direction.
Vector2D crossing(const Vector2D& a1, const Vector2D& a2, const Vector2D& b1, const Vector2D& b2)
{
    const double dax = a2.x - a1.x, day = a2.y - a1.y;
    const double dbx = b2.x - b1.x, dby = b2.y - b1.y;
    const double t = cross(b1.x - a1.x, b1.y - a1.y, dbx, dby) / cross(dax, day, dbx, dby);
    return Vector2D{a1.x + t * dax, a1.y + t * day};
}

bool isFinite(const Vector2D& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// Node (row r, column c) of the split grid with m rows and n columns of
// cells, m = cx and n = cy: the corners P0 (0, 0), P1 (0, n), P2 (m, n) and
// P3 (m, 0); the edge nodes divide their edges equally; an inner node is the
// crossing of its column line with its row line.
Vector2D gridNode(const Vector2D p[4], int m, int n, int r, int c)
{
    const Vector2D top = along(p[0], p[1], c, n);
    const Vector2D bottom = along(p[3], p[2], c, n);
    const Vector2D left = along(p[0], p[3], r, m);
    const Vector2D right = along(p[1], p[2], r, m);
    if (r == 0)
        return top;
    if (r == m)
        return bottom;
    if (c == 0)
        return left;
    if (c == n)
        return right;
    return crossing(top, bottom, left, right);
}

bool gridSizeAllowed(int m, int n)
{
    return m >= 1 && n >= 1 && (static_cast<long long>(m) + 1) * (static_cast<long long>(n) + 1) <= kMaxSplitNodes;
}

// The corners of cell (c, r), 1 <= c <= n and 1 <= r <= m; false when one is
// not finite.
bool cellCorners(const Vector2D p[4], int m, int n, int c, int r, Vector2D out[4])
{
    out[0] = gridNode(p, m, n, r - 1, c - 1);
    out[1] = gridNode(p, m, n, r - 1, c);
    out[2] = gridNode(p, m, n, r, c);
    out[3] = gridNode(p, m, n, r, c - 1);
    return isFinite(out[0]) && isFinite(out[1]) && isFinite(out[2]) && isFinite(out[3]);
}

void clearCorners(Vector2D out[4])
{
    for (int k = 0; k < 4; ++k)
        out[k] = Vector2D{0, 0};
}

}  // namespace

wchar_t* ResultData::getPanelInfoPath()
{
    return cacheFile(L"Result_PanelInfo_Data.txt");
}

Matrix<Vector2D>* getInternalSplitCoordinates(const Vector2D corners[4], int cx, int cy)
{
    if (!corners || !gridSizeAllowed(cx, cy))
        return nullptr;
    std::unique_ptr<Matrix<Vector2D>> grid(new Matrix<Vector2D>(cy + 1, cx + 1));
    for (int r = 0; r <= cx; ++r) {
        for (int c = 0; c <= cy; ++c) {
            const Vector2D node = gridNode(corners, cx, cy, r, c);
            if (!isFinite(node))
                return nullptr;
            grid->at(c, r) = node;
        }
    }
    return grid.release();
}

PanelData::PanelData() : selectedPanel(-1), selectedCell{0, 0} {}

PanelData::~PanelData() = default;

int PanelData::panelSettingAdd(const Vector2D corners[4])
{
    wchar_t name[Resource::kStringSize];
    name[0] = L'\0';
    Resource::getString(kDefaultNameId, name);
    PanelInfo block;
    block.name = name;
    block.hotspotCount = 0;
    for (int k = 0; k < 4; ++k)
        block.corners[k] = corners[k];
    block.splitCount = SIZE{0, 0};
    panels.push_back(block);
    file.noteChange();
    return static_cast<int>(panels.size()) - 1;
}

bool PanelData::panelSettingDelete(int i)
{
    if (i >= 0 && i < getPanelNameCountMax()) {
        panels.erase(panels.begin() + i);
        file.noteChange();
    }
    return true;
}

bool PanelData::setPanelName(int i, const wchar_t* name)
{
    const std::wstring text = name ? name : L"";
    if (panels[i].name != text) {
        panels[i].name = text;
        file.noteChange();
    }
    return true;
}

void PanelData::setHotspotCount(int i, int n)
{
    if (panels[i].hotspotCount != n) {
        panels[i].hotspotCount = n;
        file.noteChange();
    }
}

bool PanelData::setPanelHotspotCount(int i, int n)
{
    setHotspotCount(i, n);
    return true;
}

bool PanelData::movePanel(int i, double dx, double dy)
{
    if (dx == 0 && dy == 0)
        return true;
    for (Vector2D& corner : panels[i].corners) {
        corner.x += dx;
        corner.y += dy;
    }
    file.noteChange();
    return true;
}

Vector2D PanelData::getPoint(int i, int k) const
{
    if (k < 0 || k > 3)
        return Vector2D{0, 0};
    return panels[i].corners[k];
}

void PanelData::setInternalSplitCount(int i, int cx, int cy)
{
    if (panels[i].splitCount.cx != cx || panels[i].splitCount.cy != cy) {
        panels[i].splitCount = SIZE{cx, cy};
        file.noteChange();
    }
}

void PanelData::setSelectedPanelId(int i)
{
    if (i < 0 || i >= getPanelNameCountMax())
        i = -1;
    if (i != selectedPanel)
        selectedCell = PanelCell{0, 0};
    selectedPanel = i;
}

int PanelData::findPanel(double x, double y) const
{
    const Vector2D p{x, y};
    for (int i = getPanelNameCountMax() - 1; i >= 0; --i)
        if (isPointInPolygon(p, 4, panels[i].corners))
            return i;
    return -1;
}

const wchar_t* PanelData::getPanelNameDetail(double x, double y) const
{
    const Vector2D p{x, y};
    for (const PanelInfo& block : panels)
        if (isPointInPolygon(p, 4, block.corners))
            return block.name.c_str();
    return nullptr;
}

bool PanelData::savePanelInfo() const
{
    return result && savePanelInfo(result->getPanelInfoPath());
}

bool PanelData::savePanelInfo(const wchar_t* path) const
{
    std::string text;
    for (const PanelInfo& block : panels) {
        std::unique_ptr<char[]> name(toUTF8String(block.name.c_str()));
        const Vector2D* c = block.corners;
        appendFormat(&text, "%s %d,%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf,%d,%d\n", name ? name.get() : "",
                     block.hotspotCount, c[0].x, c[0].y, c[1].x, c[1].y, c[2].x, c[2].y, c[3].x, c[3].y,
                     static_cast<int>(block.splitCount.cx), static_cast<int>(block.splitCount.cy));
    }
    return saveCacheFile(file, path, text);
}

bool PanelData::loadPanelInfo()
{
    return result && loadPanelInfo(result->getPanelInfoPath());
}

bool PanelData::loadPanelInfo(const wchar_t* path)
{
    // Blocks held before the loading are not the file's: the data then
    // differ from the file.
    const bool othersHeld = !panels.empty() || file.changed();
    std::vector<uint8_t> bytes;
    const size_t held = panels.size();
    bool read = file.readBytes(path, &bytes);
    if (read && !file.parse(path, [&] { return appendBlocks(bytes); })) {
        panels.erase(panels.begin() + static_cast<long>(held), panels.end());
        read = false;
    }
    if (othersHeld)
        file.noteChange();
    return read;
}

bool PanelData::appendBlocks(const std::vector<uint8_t>& bytes)
{
    std::vector<PanelBlockLine> lines;
    bool whole = parsePanelBlockFile(bytes.data(), bytes.size(), &lines);
    for (const PanelBlockLine& line : lines) {
        wchar_t name[kPanelNameLength + 1];
        fromUTF8String(line.name.c_str(), static_cast<int>(line.name.size()), name, kPanelNameLength + 1);
        // A name cut here would not come back as the file holds it.
        std::unique_ptr<char[]> kept(toUTF8String(name));
        whole = whole && kept && line.name == kept.get();
        PanelInfo block;
        block.name = name;
        block.hotspotCount = line.hotspotCount;
        for (int k = 0; k < 4; ++k)
            block.corners[k] = line.corners[k];
        block.splitCount = SIZE{line.splitX, line.splitY};
        panels.push_back(block);
    }
    return whole;
}

bool PanelData::saveHotspotNumInfo(const wchar_t* path) const
{
    if (!path)
        return false;
    std::string text;
    for (const PanelInfo& block : panels) {
        std::unique_ptr<char[]> name(toUTF8String(block.name.c_str()));
        appendFormat(&text, "%s,%d\n", name ? name.get() : "", block.hotspotCount);
    }
    return replaceFile(path, text, true);
}

bool PanelData::getInternalSquare(int i, int column, int row, Vector2D out[4]) const
{
    const PanelInfo& block = panels[i];
    const int m = static_cast<int>(block.splitCount.cx);
    const int n = static_cast<int>(block.splitCount.cy);
    if (m < 1 || n < 1 || column < 1 || column > n || row < 1 || row > m ||
        !cellCorners(block.corners, m, n, column, row, out)) {
        clearCorners(out);
        return false;
    }
    return true;
}

bool PanelData::getInternalSquareFind(double x, double y, int* block, int* column, int* row, Vector2D out[4]) const
{
    *block = findPanel(x, y);
    *column = 0;
    *row = 0;
    clearCorners(out);
    if (*block < 0)
        return false;
    const PanelInfo& info = panels[*block];
    const int m = static_cast<int>(info.splitCount.cx);
    const int n = static_cast<int>(info.splitCount.cy);
    if (!gridSizeAllowed(m, n))
        return false;
    const Vector2D p{x, y};
    for (int c = 1; c <= n; ++c) {
        for (int r = 1; r <= m; ++r) {
            Vector2D cell[4];
            if (cellCorners(info.corners, m, n, c, r, cell) && isPointInPolygon(p, 4, cell)) {
                *column = c;
                *row = r;
                for (int k = 0; k < 4; ++k)
                    out[k] = cell[k];
                return true;
            }
        }
    }
    return false;
}
