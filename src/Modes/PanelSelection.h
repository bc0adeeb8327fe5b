// The geometry of the copy selection in management-number mode: which
// blocks a drag rectangle takes, the box of the selected blocks, where a
// paste puts them, whether a shifted box stays on the canvas, and which
// blocks a deletion removes.
#pragma once
#include <windows.h>

#include <vector>

#include "DataTypes.h"

class PanelData;

// A box in plane metres.
struct PlaneBox {
    double minX, minY, maxX, maxY;
};

// Whether all four canvas corners lie in the quadrilateral (left, top),
// (left, bottom), (right, bottom), (right, top) of the drag rectangle, in
// whichever direction it was dragged.
bool outlineInsideDrag(const POINT corners[4], int left, int top, int right, int bottom);

// The box of every corner of the blocks `ids` (ids that are not blocks are
// passed over), seeded from the first corner, so that blocks on either side
// of the origin get their true box. False when no id is a block.
bool selectionBounds(const PanelData& blocks, const std::vector<int>& ids, PlaneBox* box);

// What a paste adds to every corner: the box's north-west corner goes to
// the cursor (plane metres).
Vector2D pasteOffset(const PlaneBox& box, Vector2D cursor);

// Whether the canvas box (left, top, right, bottom) moved by (dx, dy) lies
// strictly inside `client`.
bool shiftedBoxInside(RECT box, int dx, int dy, RECT client);

// The blocks a deletion removes: `selected` (when it is a block) and the
// copy selection `ids`, each once, highest index first, so that removing
// them in this order removes the blocks the indices named. `count` is the
// number of blocks.
std::vector<int> blocksToRemove(int selected, const std::vector<int>& ids, int count);
