/*
 * Supplies the plane and space geometry of the detectors: distances, areas, crossings,
 * projections, angles, containment tests, hulls and small matrices. The free functions keep no
 * state between calls. The faster crossing tests wrap twoLineIntersection and extend its result
 * codes, and the plane projections end in projectionPointOnLine1, which wants a unit direction.
 * With y pointing down, a positive cross product is a clockwise turn on the screen, and the
 * orientation and triangle tests rely on that sign.
 */
#include "geometry_util.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace PanelDetector {

namespace {

Vector2F sub(Vector2F a, Vector2F b) { return {a.x - b.x, a.y - b.y}; }
float dot(Vector2F a, Vector2F b) { return a.x * b.x + a.y * b.y; }
float cross(Vector2F a, Vector2F b) { return a.x * b.y - a.y * b.x; }

// A zero vector comes back unchanged instead of turning into NaN through a division by zero.
Vector2F normalised(Vector2F v) {
  float len = std::sqrt(v.x * v.x + v.y * v.y);
  if (len == 0.0f) return v;
  return {v.x / len, v.y / len};
}

Vector3F sub3(Vector3F a, Vector3F b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float dot3(Vector3F a, Vector3F b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector3F cross3(Vector3F a, Vector3F b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

bool inClosedBox(float x, float y, float ax, float ay, float bx, float by) {
  return x >= std::min(ax, bx) && x <= std::max(ax, bx) && y >= std::min(ay, by) &&
         y <= std::max(ay, by);
}

bool inTriangleBox(float x, float y, const Vector2F t[3]) {
  float minX = std::min({t[0].x, t[1].x, t[2].x});
  float maxX = std::max({t[0].x, t[1].x, t[2].x});
  float minY = std::min({t[0].y, t[1].y, t[2].y});
  float maxY = std::max({t[0].y, t[1].y, t[2].y});
  return x >= minX && x <= maxX && y >= minY && y <= maxY;
}

}  // namespace

float distance(float x1, float y1, float x2, float y2) {
  return std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
}

float squaredDistance(float x1, float y1, float x2, float y2) {
  return (x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1);
}

float getDistancePointsPow(cv::Point2f a, cv::Point2f b) {
  return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

// Measures at right angles to y = a * x + b by dividing the vertical gap by the line's norm. For y
// = 0.75x + 1 and the point (4,9) the gap is 5, the norm 1.25 and the distance 4.
float distancePointToLine(int x, int y, float a, float b) {
  return std::fabs(a * static_cast<float>(x) + b - static_cast<float>(y)) / std::sqrt(a * a + 1.0f);
}

// Splits the shape along the diagonal from corner 0 to corner 2 and adds both triangles, so convex
// corners must be given in order around it. (0,0), (4,0), (4,3), (0,3) give 6 + 6 = 12.
float areaQuad(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3) {
  float t1 = std::fabs((x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0)) * 0.5f;
  float t2 = std::fabs((x2 - x0) * (y3 - y0) - (x3 - x0) * (y2 - y0)) * 0.5f;
  return t1 + t2;
}

float areaTriangle(Vector2F p1, Vector2F p2, Vector2F p3) {
  return std::fabs(cross(sub(p2, p1), sub(p3, p1))) * 0.5f;
}

bool isInRect(float x, float y, float left, float top, float width, float height) {
  return left <= x && x <= left + width && top <= y && y <= top + height;
}

float overlapArea2Rectangles(float x1, float y1, float w1, float h1,
                             float x2, float y2, float w2, float h2) {
  float dy = std::min(y1 + h1, y2 + h2) - std::max(y1, y2);
  float dx = std::min(x1 + w1, x2 + w2) - std::max(x1, x2);
  return dy * dx;
}

// Returns -1 for nearly parallel lines, leaving x and y unwritten; otherwise bit 1 is set when the
// crossing lies on the first segment and bit 2 when it lies on the second. Segments (0,0)-(4,4)
// and (0,6)-(2,4) have lines that cross at (3,3), which is on the first only, so the code is 1.
int twoLineIntersection(float x1, float y1, float x2, float y2,
                        float x3, float y3, float x4, float y4, float& x, float& y) {
  float den = (x1 - x2) * (y3 - y4) - (x3 - x4) * (y1 - y2);
  if (std::fabs(den) < 1e-5f) return -1;
  float c12 = x1 * y2 - y1 * x2;
  float c34 = x3 * y4 - y3 * x4;
  x = ((x3 - x4) * c12 - (x1 - x2) * c34) / den;
  y = ((y3 - y4) * c12 - (y1 - y2) * c34) / den;
  int code = 0;
  // The crossing is already on both lines, so lying in a segment's bounding box is enough to be on
  // the segment.
  if (inClosedBox(x, y, x1, y1, x2, y2)) code |= 1;
  if (inClosedBox(x, y, x3, y3, x4, y4)) code |= 2;
  return code;
}

// Adds the code -2 for segments whose boxes are apart; x and y are then unwritten, as with -1. The
// comparisons are strict, so boxes that merely touch still get the full test.
int fastTwoLineIntersection(Vector2F a1, Vector2F a2, Vector2F b1, Vector2F b2, float& x, float& y) {
  if (std::max(a1.x, a2.x) < std::min(b1.x, b2.x) || std::max(b1.x, b2.x) < std::min(a1.x, a2.x) ||
      std::max(a1.y, a2.y) < std::min(b1.y, b2.y) || std::max(b1.y, b2.y) < std::min(a1.y, a2.y))
    return -2;
  return twoLineIntersection(a1.x, a1.y, a2.x, a2.y, b1.x, b1.y, b2.x, b2.y, x, y);
}

int fastTwoLineIntersectionExceptEnd(Vector2F a1, Vector2F a2, Vector2F b1, Vector2F b2,
                                     float& x, float& y) {
  int code = fastTwoLineIntersection(a1, a2, b1, b2, x, y);
  if (code != 3) return code;
  Vector2F p{x, y};
  // A crossing that coincides with an end of either segment becomes code 4, which lets callers
  // tell touching from true crossing.
  for (Vector2F end : {a1, a2, b1, b2}) {
    if (std::fabs(p.x - end.x) < 1e-5f && std::fabs(p.y - end.y) < 1e-5f) return 4;
  }
  return code;
}

// The direction must have length 1, because t is both measured and applied with it: (3,4)
// projected on (1,0) from the origin gives (3,0), but on (2,0) t is 6 and the result (12,0). The
// wrappers below normalise first.
Vector2F projectionPointOnLine1(Vector2F p, Vector2F origin, Vector2F lineDirection) {
  CV_DbgAssert(lineDirection.x != 0 || lineDirection.y != 0);
  // Steep fitted lines have base points far from the pixels (y = -1000 x0):
  // single precision would lose the segment's length there.
  const double t = (static_cast<double>(p.x) - origin.x) * lineDirection.x +
                   (static_cast<double>(p.y) - origin.y) * lineDirection.y;
  return {static_cast<float>(origin.x + t * lineDirection.x), static_cast<float>(origin.y + t * lineDirection.y)};
}

Vector2F projectionPointOnLine(Vector2F p, Vector2F origin, Vector2F direction) {
  return projectionPointOnLine1(p, origin, normalised(direction));
}

Vector2F projectionPointOnLine2D(Vector2F p, Vector2F origin, Vector2F direction) {
  return projectionPointOnLine1(p, origin, normalised(direction));
}

float pistancePoint2Line2D(Vector2F p, Vector2F origin, Vector2F direction) {
  Vector2F q = projectionPointOnLine2D(p, origin, direction);
  return distance(p.x, p.y, q.x, q.y);
}

// Approximates 1 / sqrt(s) for positive s. The integer step halves and negates the exponent for a
// first guess, and one Newton step refines it: s = 4 starts near 0.483 and ends near 0.499. memcpy
// moves the bits without breaking the aliasing rules.
float invSqrt(float s) {
  std::uint32_t i;
  std::memcpy(&i, &s, sizeof i);
  std::uint32_t j = 0x5f3759dfu - (i >> 1);
  float y;
  std::memcpy(&y, &j, sizeof y);
  return y * (1.5f - 0.5f * s * y * y);
}

// The result lies in 0 to pi and inherits the error of invSqrt, so parallel vectors can read as a
// few hundredths of a radian; compare with a tolerance. A zero vector gives a cosine of 0 and so a
// right angle, not NaN.
float angle2Line(Vector2F u, Vector2F v) {
  float r = invSqrt((u.x * u.x + u.y * u.y) * (v.x * v.x + v.y * v.y));
  // Rounding can carry the cosine a hair past 1, where acos has no value.
  float c = std::max(-1.0f, std::min(1.0f, dot(u, v) * r));
  return std::acos(c);
}

// The angle is taken at p2, between the arms to p1 and p3.
float angle2Line(Vector2F p1, Vector2F p2, Vector2F p3) {
  return angle2Line(sub(p1, p2), sub(p3, p2));
}

// The sum is twice the signed area. The corners (0,0), (4,0), (4,3), (0,3) add up to 24, which is
// positive and clockwise on the screen; a shape without area gives false.
bool isClockwise(const float* xy, int n) {
  float sum = 0.0f;
  for (int i = 0; i < n; ++i) {
    int k = (i + 1) % n;
    sum += xy[2 * i] * xy[2 * k + 1] - xy[2 * k] * xy[2 * i + 1];
  }
  return sum > 0.0f;
}

// Compares the directions a1 to a2 and b1 to b2. Normalising makes the threshold a bound on the
// sine of the angle between them, independent of length; the checks for equal points come first
// because such a pair has no direction.
int isClockwise(Vector2F a1, Vector2F a2, Vector2F b1, Vector2F b2) {
  if (isSamePoint(a1, a2)) return -2;
  if (isSamePoint(b1, b2)) return -3;
  Vector2F v1 = normalised(sub(a2, a1));
  Vector2F v2 = normalised(sub(b2, b1));
  CV_DbgAssert(v1.x != 0 || v1.y != 0);
  CV_DbgAssert(v2.x != 0 || v2.y != 0);
  float c = cross(v1, v2);
  if (std::fabs(c) < 1e-4f) return 0;
  return c > 0 ? 1 : -1;
}

// Here the vectors keep their length, so the threshold applies to twice the triangle's area, not
// to an angle.
int isClockwise(Vector2F p1, Vector2F p2, Vector2F p3) {
  float c = cross(sub(p2, p1), sub(p3, p2));
  if (c < -1e-4f) return -1;
  if (c > 1e-4f) return 1;
  return 0;
}

bool isSamePoint(Vector2F p, Vector2F q) {
  return std::fabs(p.x - q.x) < 1e-5f && std::fabs(p.y - q.y) < 1e-5f;
}

bool compareByX(Vector2F a, Vector2F b) { return a.x < b.x; }

bool isPointInPolygon(float x, float y, const float* xy, int n) {
  if (n < 1) return false;
  bool inside = false;
  for (int i = 0, j = n - 1; i < n; j = i++) {
    float xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
    // Each edge that crosses the row of y to the right of the point flips the answer. Testing only
    // one side with > counts a shared corner once and skips horizontal edges, so yj - yi is never
    // 0 in the division.
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
}

// The triangle must run clockwise on the screen: its inner points then give products of at least 0
// for all three edges, while the opposite order makes them negative. The small negative limit
// admits points on an edge despite rounding.
bool isInsideTriangle(float x, float y, const Vector2F triangle[3]) {
  if (!inTriangleBox(x, y, triangle)) return false;
  Vector2F p{x, y};
  for (int i = 0; i < 3; ++i) {
    Vector2F a = triangle[i];
    Vector2F b = triangle[(i + 1) % 3];
    if (cross(sub(b, a), sub(p, a)) < -0.001f) return false;
  }
  return true;
}

// Counts edge crossings instead of signs, so the corners may run either way round.
bool isInsideTriangle1(float x, float y, const Vector2F triangle[3]) {
  if (!inTriangleBox(x, y, triangle)) return false;
  bool inside = false;
  for (int i = 0, j = 2; i < 3; j = i++) {
    double xi = triangle[i].x, yi = triangle[i].y, xj = triangle[j].x, yj = triangle[j].y;
    if ((yi > y) != (yj > y)) {
      double xc = (xj - xi) * (y - yi) / (yj - yi) + xi;
      // A point this close to a crossed edge counts as inside, whatever the crossings counted so
      // far.
      if (std::fabs(x - xc) < 0.0001) return true;
      if (x < xc) inside = !inside;
    }
  }
  return inside;
}

bool isInsideTriangleExceptVertices(float x, float y, const Vector2F triangle[3]) {
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(x - triangle[i].x) < 1e-5f && std::fabs(y - triangle[i].y) < 1e-5f) return false;
  }
  return isInsideTriangle1(x, y, triangle);
}

// Builds the hull in two passes over points sorted by x, which convexHull arranges. Sorted (0,0),
// (1,0), (2,0), (3,2) give (0,0), (2,0), (3,2), (0,0): the point on a straight side is dropped.
std::vector<Vector2F> convexHullY(const Vector2F* p, int n) {
  if (n <= 0) return {};
  std::vector<Vector2F> h(2 * static_cast<size_t>(n));
  int k = 0;
  auto turn = [](Vector2F o, Vector2F a, Vector2F b) { return cross(sub(a, o), sub(b, o)); };
  for (int i = 0; i < n; ++i) {
    while (k >= 2 && turn(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  // The limit t protects the finished first chain, so the way back removes only points that it
  // added itself.
  for (int i = n - 2, t = k + 1; i >= 0; --i) {
    while (k >= t && turn(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  // The first point stays repeated at the end when there are two or more points; a caller that
  // counts corners must allow for it.
  h.resize(k);
  return h;
}

std::vector<Vector2F> convexHull(std::vector<Vector2F> points) {
  std::stable_sort(points.begin(), points.end(), compareByX);
  return convexHullY(points.data(), static_cast<int>(points.size()));
}

void getSymmetricPoint(Vector3F p, Vector3F centre, Vector3F& out) {
  out = {2 * centre.x - p.x, 2 * centre.y - p.y, 2 * centre.z - p.z};
}

// Meets the line through p along d with the triangle's plane. Returns 1 for a hit, 0 for none, 2
// when the line lies in the plane and -1 for a triangle without area; out is written only with 1.
int Intersect3D_RayTriangle(Vector3F a, Vector3F b, Vector3F c, Vector3F p, Vector3F d, Vector3F& out) {
  Vector3F u = sub3(b, a);
  Vector3F v = sub3(c, a);
  Vector3F n = cross3(u, v);
  if (std::sqrt(dot3(n, n)) < 1e-8f) return -1;
  Vector3F w0 = sub3(p, a);
  float num = -dot3(n, w0);
  float den = dot3(n, d);
  if (std::fabs(den) < 1e-8f) return num == 0.0f ? 2 : 0;
  float r = num / den;
  Vector3F hit{p.x + r * d.x, p.y + r * d.y, p.z + r * d.z};
  float uu = dot3(u, u), uv = dot3(u, v), vv = dot3(v, v);
  Vector3F w = sub3(hit, a);
  float wu = dot3(w, u), wv = dot3(w, v);
  // D equals minus the squared length of n, so the area check above keeps it from being 0. The hit
  // is a + s * u + t * v and lies inside when s and t are not negative and add up to at most 1.
  float D = uv * uv - uu * vv;
  float s = (uv * wv - vv * wu) / D;
  if (s < 0.0f || s > 1.0f) return 0;
  float t = (uv * wu - uu * wv) / D;
  if (t < 0.0f || s + t > 1.0f) return 0;
  out = hit;
  return 1;
}

// Turns p about an axis through the origin by an angle in radians. The axis must have length 1, or
// the matrix also distorts: (1,0,0) about (0,0,1) by a quarter turn gives (0,1,0).
Vector3F rotate(Vector3F p, Vector3F axis, float angle) {
  float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
  float x = axis.x, y = axis.y, z = axis.z;
  float m[9] = {t * x * x + c,     t * x * y - s * z, t * x * z + s * y,
                t * x * y + s * z, t * y * y + c,     t * y * z - s * x,
                t * x * z - s * y, t * y * z + s * x, t * z * z + c};
  return {m[0] * p.x + m[1] * p.y + m[2] * p.z, m[3] * p.x + m[4] * p.y + m[5] * p.z,
          m[6] * p.x + m[7] * p.y + m[8] * p.z};
}

// Matrices are row by row here. The product is collected in r first, so out may be the same array
// as a or b.
void matrix3Muliply(const float* a, const float* b, float* out) {
  float r[9];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      r[i * 3 + j] = a[i * 3] * b[j] + a[i * 3 + 1] * b[3 + j] + a[i * 3 + 2] * b[6 + j];
  std::memcpy(out, r, sizeof r);
}

void matrix3Transpose(const float* in, float* out) {
  float r[9];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[j * 3 + i] = in[i * 3 + j];
  std::memcpy(out, r, sizeof r);
}

// Unlike the 3x3 product, this one reads and writes its matrices column by column, so element
// (row, col) is at col * 4 + row.
void matrix4Muliply(const float* a, const float* b, float* out) {
  float r[16];
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 4; ++row) {
      float s = 0.0f;
      for (int k = 0; k < 4; ++k) s += a[k * 4 + row] * b[col * 4 + k];
      r[col * 4 + row] = s;
    }
  std::memcpy(out, r, sizeof r);
}

void matrix4Transpose(const float* in, float* out) {
  float r[16];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r[j * 4 + i] = in[i * 4 + j];
  std::memcpy(out, r, sizeof r);
}

// Looks at just two corners per side, so it depends on their order. Corners (1,2), (9,0), (10,5),
// (2,7) give left 1, right 10, top 0 and bottom 7.
void Rect3::calcBound() {
  left = std::min(corners[3].x, corners[0].x);
  right = std::max(corners[2].x, corners[1].x);
  top = std::min(corners[1].y, corners[0].y);
  bottom = std::max(corners[3].y, corners[2].y);
}

void DCoordinateChanger2D::SetNewCoordSystemValue(Vector2F newOrigin, Vector2F newAxisX,
                                                  Vector2F newAxisY) {
  origin = newOrigin;
  axisX = newAxisX;
  axisY = newAxisY;
  const float a[9] = {axisX.x, axisY.x, 0, axisX.y, axisY.y, 0, 0, 0, 1};
  const float b[9] = {1, 0, origin.x, 0, 1, origin.y, 0, 0, 1};
  matrix3Muliply(a, b, toNew);
  matrix3Transpose(toNew, toOrigin);
}

// Works from the stored origin and axes, not the matrices. With origin (10,5), axisX (0,1) and
// axisY (-1,0), the point (7,9) is offset by (-3,4) and becomes (4,3).
Vector2F DCoordinateChanger2D::Convert2NewCoordSystem2(Vector2F p) const {
  Vector2F d = sub(p, origin);
  return {dot(axisX, d), dot(axisY, d)};
}

Vector2F DCoordinateChanger2D::Convert2NewCoordSystem(Vector2F p) const {
  return {toNew[0] * p.x + toNew[1] * p.y + toNew[2], toNew[3] * p.x + toNew[4] * p.y + toNew[5]};
}

Vector2F DCoordinateChanger2D::Convert2OriginCoordSystem(Vector2F p) const {
  return {toOrigin[0] * p.x + toOrigin[1] * p.y + toOrigin[2],
          toOrigin[3] * p.x + toOrigin[4] * p.y + toOrigin[5]};
}

}  // namespace PanelDetector
