// The geometry of the analysis-area polygon on the ground plane.
#pragma once
#include <vector>

#include "DataTypes.h"

// The kind of a segment of the polygon being drawn.
enum AreaSegmentKind {
    Diagonal = 1,
    Straight = 2,
};

// The vertex a click at plane point p adds after the vertices so far, whose
// last segment has the kind lastKind (0 when none is known); false when a
// straight segment would turn back on the last straight one (the click is
// refused).
bool areaVertexForClick(const std::vector<Vector2D>& vertices, int lastKind, int kind, Vector2D p, Vector2D* vertex);
// Squares the closing segment and drops a first vertex left on the line of
// the last and the second; false (nothing changed) below two vertices.
bool squareAreaPolygon(std::vector<Vector2D>* vertices);
