// Making panel blocks: the outlines of a drag rectangle cut into columns and
// of a four-corner outline cut into strips, the convexity test of clicked
// corners, and the names and hotspot counts of new blocks.
#pragma once
#include <windows.h>

#include <array>
#include <string>
#include <vector>

#include "DataTypes.h"

class PanelData;
class ResultData;

using PlaneOutline = std::array<Vector2D, 4>;
using CanvasOutline = std::array<POINT, 4>;

// The n columns of the rectangle spanned by the plane points a and b
// (metres), west to east, each of width (east - west) / n, with the corners
// south-west, north-west, north-east, south-east. Empty when the rectangle
// has no width or no height, or n is below 1.
std::vector<PlaneOutline> splitDragRectangle(Vector2D a, Vector2D b, int n);

// The n strips of the outline p0, p1, p2, p3 (canvas pixels) cut across the
// sides p0-p3 and p1-p2: strip k has the corners at k/n and (k + 1)/n along
// those sides, each coordinate offset k * (side) / n truncated toward zero.
// Empty when n is below 1.
std::vector<CanvasOutline> splitOutlineStrips(POINT p0, POINT p1, POINT p2, POINT p3, int n);

// Whether p0, p1, p2, p3 (canvas pixels, in this order) go once around a
// convex quadrilateral, in either direction: every corner turns the same
// way. A concave or self-crossing outline, a repeated point or three points
// on one line fail. Exact for points of the canvas.
bool isConvexOutline(POINT p0, POINT p1, POINT p2, POINT p3);
// Whether the four corner angles of the outline (each between the edges to
// its neighbours, 0 to pi) add up to one full turn within 1e-14. Rounding
// makes a few convex outlines fail; corners on one line pass (their angles
// are 0 or pi), a repeated point fails (its angle is not a number).
bool cornerAnglesMakeFullTurn(POINT p0, POINT p1, POINT p2, POINT p3);

// Whether the outline p0, p1, p2, p3 (canvas pixels, in this order) has a
// signed area other than zero; four corners on one line have none, three
// on a line and the fourth beside it have a triangle's. Exact.
bool enclosesArea(POINT p0, POINT p1, POINT p2, POINT p3);

// The name of block `number` of a creation: prefix, "-" and the number in
// decimal; the prefix "A" when it is null or empty.
std::wstring panelBlockName(const wchar_t* prefix, int number);

// Replaces every whitespace character of text by the ideographic space
// U+3000, which the block file keeps inside a name; true when any was
// replaced.
bool replaceWhitespaceInName(std::wstring& text);
// A block-name field's text as the block file keeps it: whitespace replaced
// as above and, with `dropHalves`, every half of a surrogate pair without
// its other half removed. A field's length limit cuts a pair typed or
// pasted across it; until the text is taken, or the field is full, the
// second half of a typed pair may still come in a message of its own.
// `caret`, an index into the text, moves back by the halves removed before
// it. True when the text changed.
bool fitBlockName(std::wstring& text, bool dropHalves, size_t* caret = nullptr);

// Names block `block` of `blocks` (panelBlockName) and stores the number of
// unique hotspots inside its corners (0 without a result).
void nameAndCountPanelBlock(PanelData& blocks, const ResultData* data, int block,
                            const wchar_t* prefix, int number);
