// What one drawing of the minimap shows: the plotting square's origin, the
// client size, and each picture's dot with its fill, in drawing order; two
// drawings that compare equal give the same pixels.
#pragma once
#include <vector>

struct MiniMapDrawing {
    struct Dot {
        int x, y;
        unsigned long fill;
        bool operator==(const Dot& other) const { return x == other.x && y == other.y && fill == other.fill; }
    };
    int ox = 0, oy = 0, width = 0, height = 0;
    std::vector<Dot> dots;
    bool operator==(const MiniMapDrawing& other) const
    {
        return ox == other.ox && oy == other.oy && width == other.width && height == other.height
               && dots == other.dots;
    }
};
