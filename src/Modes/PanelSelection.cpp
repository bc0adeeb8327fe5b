/*
 * Stateless geometry in two systems: canvas pixels, whose y grows downwards, and plane metres,
 * whose y grows northwards. Block indices found with the drag test go into selectionBounds, and
 * its box in turn gives the paste offset or, turned into pixels by the caller, the canvas check.
 */
#include "PanelSelection.h"

#include <algorithm>
#include <functional>

#include "Graphics.h"
#include "PanelData.h"

bool outlineInsideDrag(const POINT corners[4], int left, int top, int right, int bottom)
{
    // Going round the rectangle in this order keeps its sides from crossing, also when right is
    // less than left.
    const POINT drag[4] = {{left, top}, {left, bottom}, {right, bottom}, {right, top}};
    for (int k = 0; k < 4; ++k)
        if (!isPointInPolygon(corners[k], 4, drag))
            return false;
    return true;
}

bool selectionBounds(const PanelData& blocks, const std::vector<int>& ids, PlaneBox* box)
{
    bool any = false;
    for (int id : ids) {
        if (id < 0 || id >= blocks.getPanelNameCountMax())
            continue;
        for (int k = 0; k < 4; ++k) {
            const Vector2D p = blocks.getPoint(id, k);
            if (!any) {
                *box = PlaneBox{p.x, p.y, p.x, p.y};
                any = true;
                continue;
            }
            box->minX = std::min(box->minX, p.x);
            box->minY = std::min(box->minY, p.y);
            box->maxX = std::max(box->maxX, p.x);
            box->maxY = std::max(box->maxY, p.y);
        }
    }
    return any;
}

Vector2D pasteOffset(const PlaneBox& box, Vector2D cursor)
{
    // A box with minX 10 and maxY 20 pasted at cursor (15, 50) gives the offset (5, 30).
    return Vector2D{cursor.x - box.minX, cursor.y - box.maxY};
}

bool shiftedBoxInside(RECT box, int dx, int dy, RECT client)
{
    return client.left < box.left + dx && box.right + dx < client.right && client.top < box.top + dy &&
           box.bottom + dy < client.bottom;
}

std::vector<int> blocksToRemove(int selected, const std::vector<int>& ids, int count)
{
    std::vector<int> removed;
    if (selected >= 0 && selected < count)
        removed.push_back(selected);
    for (int id : ids)
        if (id >= 0 && id < count)
            removed.push_back(id);
    // Sorting also puts equal indices side by side, which unique needs: selected 2 with ids 1, 2,
    // 5 gives 5, 2, 1.
    std::sort(removed.begin(), removed.end(), std::greater<int>());
    removed.erase(std::unique(removed.begin(), removed.end()), removed.end());
    return removed;
}
