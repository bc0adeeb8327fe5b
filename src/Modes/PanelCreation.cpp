/*
 * Computes the outlines, corner tests, names and hotspot counts for new panel blocks. A drag
 * rectangle is cut in plane metres and a clicked outline in canvas pixels, so the strips of the
 * latter still have to be mapped to the plane. Each outline must be added to PanelData before
 * nameAndCountPanelBlock is called, since that function takes the block's index and reads its
 * corners back.
 */
#include "PanelCreation.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "PanelData.h"
#include "ResultData.h"
#include "TextConvert.h"

std::vector<PlaneOutline> splitDragRectangle(Vector2D a, Vector2D b, int n)
{
    std::vector<PlaneOutline> outlines;
    if (a.x == b.x || a.y == b.y || n < 1)
        return outlines;
    const double west = std::min(a.x, b.x);
    const double east = std::max(a.x, b.x);
    const double south = std::min(a.y, b.y);
    const double north = std::max(a.y, b.y);
    const double w = (east - west) / n;
    outlines.reserve(n);
    for (int k = 0; k < n; ++k) {
        // Both edges are computed from the west side, not added up, so a column's right edge is
        // the same value as the next one's left. From 0 to 30 with n 3, column 1 runs from 10 to
        // 20.
        const double left = west + k * w;
        const double right = west + (k + 1) * w;
        outlines.push_back(PlaneOutline{Vector2D{left, south}, Vector2D{left, north},
                                        Vector2D{right, north}, Vector2D{right, south}});
    }
    return outlines;
}

namespace {

// The point k/n of the way from a to b, each offset truncated toward zero.
POINT alongSide(POINT a, POINT b, long long k, long long n)
{
    // The products are taken in 64 bits. From 10 to 0 with k 1 and n 3 the offset is -3, giving 7;
    // k equal to n gives b exactly.
    return POINT{static_cast<LONG>(a.x + k * (static_cast<long long>(b.x) - a.x) / n),
                 static_cast<LONG>(a.y + k * (static_cast<long long>(b.y) - a.y) / n)};
}

// The z component of (b - a) x (c - b): the turn at b.
long long turnAt(POINT a, POINT b, POINT c)
{
    // For (0,0), (10,0), (10,10) the turn is 10 * 10 - 0 * 0 = 100. Only the sign matters to the
    // caller, and zero means no turn.
    const long long ux = static_cast<long long>(b.x) - a.x;
    const long long uy = static_cast<long long>(b.y) - a.y;
    const long long vx = static_cast<long long>(c.x) - b.x;
    const long long vy = static_cast<long long>(c.y) - b.y;
    return ux * vy - uy * vx;
}

}  // namespace

std::vector<CanvasOutline> splitOutlineStrips(POINT p0, POINT p1, POINT p2, POINT p3, int n)
{
    std::vector<CanvasOutline> outlines;
    if (n < 1)
        return outlines;
    outlines.reserve(n);
    for (int k = 0; k < n; ++k)
        outlines.push_back(CanvasOutline{alongSide(p0, p3, k, n), alongSide(p1, p2, k, n),
                                         alongSide(p1, p2, k + 1, n), alongSide(p0, p3, k + 1, n)});
    return outlines;
}

bool isConvexOutline(POINT p0, POINT p1, POINT p2, POINT p3)
{
    // With four corners, turns of one sign can only add up to one full turn,
    // so the outline is simple and convex.
    const long long turns[4] = {turnAt(p3, p0, p1), turnAt(p0, p1, p2), turnAt(p1, p2, p3),
                                turnAt(p2, p3, p0)};
    const bool left = std::all_of(turns, turns + 4, [](long long t) { return t > 0; });
    const bool right = std::all_of(turns, turns + 4, [](long long t) { return t < 0; });
    return left || right;
}

bool enclosesArea(POINT p0, POINT p1, POINT p2, POINT p3)
{
    // Twice the signed area is the cross product of the diagonals.
    const long long ax = static_cast<long long>(p2.x) - p0.x, ay = static_cast<long long>(p2.y) - p0.y;
    const long long bx = static_cast<long long>(p3.x) - p1.x, by = static_cast<long long>(p3.y) - p1.y;
    return ax * by - ay * bx != 0;
}

namespace {

// The angle at corner b between the edges to a and c.
double cornerAngle(POINT a, POINT b, POINT c)
{
    const double ux = a.x - b.x, uy = a.y - b.y;
    const double vx = c.x - b.x, vy = c.y - b.y;
    return std::acos((ux * vx + uy * vy) / std::sqrt((ux * ux + uy * uy) * (vx * vx + vy * vy)));
}

}  // namespace

bool cornerAnglesMakeFullTurn(POINT p0, POINT p1, POINT p2, POINT p3)
{
    const double sum = cornerAngle(p1, p0, p3) + cornerAngle(p0, p1, p2) + cornerAngle(p1, p2, p3) +
                       cornerAngle(p2, p3, p0);
    // A square gives four right angles and passes. A concave corner is measured by its smaller
    // angle, so the sum falls short. A sum that is not a number fails the comparison.
    return std::fabs(sum - 6.283185307179586) < 1e-14;
}

std::wstring panelBlockName(const wchar_t* prefix, int number)
{
    std::wstring name = prefix && prefix[0] ? prefix : L"A";
    return name + L"-" + std::to_wstring(number);
}

namespace {

bool isWhitespace(wchar_t c)
{
    // The ideographic space is not in this list, so a name already converted is reported as
    // unchanged.
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F;
}

}  // namespace

bool replaceWhitespaceInName(std::wstring& text)
{
    bool replaced = false;
    for (wchar_t& c : text) {
        if (isWhitespace(c)) {
            c = 0x3000;
            replaced = true;
        }
    }
    return replaced;
}

bool fitBlockName(std::wstring& text, bool dropHalves, size_t* caret)
{
    const size_t length = text.size();
    if (dropHalves) {
        const size_t moved = dropUnpairedSurrogates(&text[0], caret ? *caret : 0);
        // The halves are removed inside the string's own buffer, so its length is set again from
        // the terminator.
        text.resize(wcslen(text.c_str()));
        if (caret)
            *caret = moved;
    }
    // Replacing whitespace keeps the length, so the caret stays valid and a different length can
    // only come from removed halves.
    const bool replaced = replaceWhitespaceInName(text);
    return replaced || text.size() != length;
}

void nameAndCountPanelBlock(PanelData& blocks, const ResultData* data, int block,
                            const wchar_t* prefix, int number)
{
    blocks.setPanelName(block, panelBlockName(prefix, number).c_str());
    blocks.setHotspotCount(block, data ? data->getHotspotCountInArea(blocks.getPanelPos(block), 4) : 0);
}
