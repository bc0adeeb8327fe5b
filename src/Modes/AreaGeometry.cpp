/*
 * Places the vertices of a polygon whose straight segments run along the axes, and squares it when
 * it is closed.
 */
#include "AreaGeometry.h"

#include <cmath>

bool areaVertexForClick(const std::vector<Vector2D>& vertices, int lastKind, int kind, Vector2D p, Vector2D* vertex)
{
    if (vertices.empty() || kind == Diagonal) {
        *vertex = p;
        return true;
    }
    const Vector2D last = vertices.back();
    // The longer offset picks the axis: from (0, 0), a click at (5, 2) gives (5, 0). A tie goes
    // vertical.
    Vector2D v = std::fabs(last.x - p.x) > std::fabs(last.y - p.y) ? Vector2D{p.x, last.y} : Vector2D{last.x, p.y};
    if (vertices.size() >= 2 && lastKind == Straight) {
        const Vector2D before = vertices[vertices.size() - 2];
        const double dx = last.x - before.x, dy = last.y - before.y;
        const double ex = v.x - last.x, ey = v.y - last.y;
        if ((dx > 0 && ex < 0) || (dx < 0 && ex > 0) || (dy > 0 && ey < 0) || (dy < 0 && ey > 0))
            return false;
    }
    *vertex = v;
    return true;
}

bool squareAreaPolygon(std::vector<Vector2D>* vertices)
{
    std::vector<Vector2D>& v = *vertices;
    if (v.size() < 2)
        return false;
    Vector2D& last = v.back();
    const Vector2D before = v[v.size() - 2];
    if (last.x == before.x)
        last.y = v[0].y;
    else
        last.x = v[0].x;
    // For (2,0), (4,0), (4,3), (0,3), (0,1) the last becomes (0,0), and (2,0) is dropped as a
    // point inside an edge.
    if (v.size() >= 3 && ((v[0].x == v[1].x && v[1].x == last.x) || (v[0].y == v[1].y && v[1].y == last.y)))
        v.erase(v.begin());
    return true;
}
