// Plane (and a little space) geometry of panel detection. Coordinates are
// picture pixels with y downward; "clockwise" is clockwise on the screen.
// Every function is pure and may run on any number of threads.
#pragma once

#include <vector>

#include <opencv2/core.hpp>

#include "DetectTypes.h"

namespace PanelDetector {

// Distances, areas and boxes.
float distance(float x1, float y1, float x2, float y2);
float squaredDistance(float x1, float y1, float x2, float y2);
float getDistancePointsPow(cv::Point2f a, cv::Point2f b);
// Squared distance of pixel (x, y) from the line y = a * x + b.
// Inline: the line fits call it for every point of every trial.
inline float squareDistancePointToLine(int x, int y, float a, float b) {
  const float e = a * static_cast<float>(x) + b - static_cast<float>(y);
  return e * e / (a * a + 1.0f);
}
float distancePointToLine(int x, int y, float a, float b);
// Area of the triangles (P0, P1, P2) and (P0, P2, P3), each taken absolute.
float areaQuad(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3);
float areaTriangle(Vector2F p1, Vector2F p2, Vector2F p3);
bool isInRect(float x, float y, float left, float top, float width, float height);
// Product of the two overlap extents; neither is clamped at 0, so two boxes
// apart along both axes give a positive value.
float overlapArea2Rectangles(float x1, float y1, float w1, float h1,
                             float x2, float y2, float w2, float h2);

// Lines and angles.
// Crossing of the line P1 P2 with the line P3 P4: -1 (outputs untouched) when
// parallel; otherwise bit 0 set when on the closed box of P1 P2, bit 1 for P3 P4.
int twoLineIntersection(float x1, float y1, float x2, float y2,
                        float x3, float y3, float x4, float y4, float& x, float& y);
// -2 when the segments' boxes do not overlap, else as twoLineIntersection.
int fastTwoLineIntersection(Vector2F a1, Vector2F a2, Vector2F b1, Vector2F b2, float& x, float& y);
// As fastTwoLineIntersection, 4 when the crossing is on both and at an end point.
int fastTwoLineIntersectionExceptEnd(Vector2F a1, Vector2F a2, Vector2F b1, Vector2F b2,
                                     float& x, float& y);
// Projection of p on the line through origin along the unit direction.
Vector2F projectionPointOnLine1(Vector2F p, Vector2F origin, Vector2F direction);
// The same with the direction normalised first.
Vector2F projectionPointOnLine(Vector2F p, Vector2F origin, Vector2F direction);
Vector2F projectionPointOnLine2D(Vector2F p, Vector2F origin, Vector2F direction);
float pistancePoint2Line2D(Vector2F p, Vector2F origin, Vector2F direction);
// Fast inverse square root with one Newton step (a little below 1 / sqrt(s)).
float invSqrt(float s);
// Angle in radians between two directions, through invSqrt: parallel
// directions give a small positive angle (up to about 0.06), not 0.
float angle2Line(Vector2F u, Vector2F v);
// Angle at p2 between p2->p1 and p2->p3.
float angle2Line(Vector2F p1, Vector2F p2, Vector2F p3);
// Shoelace sum of n interleaved (x, y) points is positive: clockwise on screen.
bool isClockwise(const float* xy, int n);
// Sign of the cross product of the two segments' directions (0 when nearly
// parallel); -2 / -3 when the first / second segment has coincident ends.
int isClockwise(Vector2F a1, Vector2F a2, Vector2F b1, Vector2F b2);
// Sign of (p2 - p1) x (p3 - p2), 0 within 1e-4.
int isClockwise(Vector2F p1, Vector2F p2, Vector2F p3);
bool isSamePoint(Vector2F p, Vector2F q);
bool compareByX(Vector2F a, Vector2F b);

// Point in polygon tests.
bool isPointInPolygon(float x, float y, const float* xy, int n);
bool isInsideTriangle(float x, float y, const Vector2F triangle[3]);
bool isInsideTriangle1(float x, float y, const Vector2F triangle[3]);
bool isInsideTriangleExceptVertices(float x, float y, const Vector2F triangle[3]);

// Convex hull by the monotone chain; the hull starts and ends with its first point.
std::vector<Vector2F> convexHull(std::vector<Vector2F> points);
std::vector<Vector2F> convexHullY(const Vector2F* sortedByX, int n);

// Space.
void getSymmetricPoint(Vector3F p, Vector3F centre, Vector3F& out);
// 1 hit (out written), 0 parallel or miss, 2 in the plane, -1 degenerate triangle.
int Intersect3D_RayTriangle(Vector3F a, Vector3F b, Vector3F c, Vector3F p, Vector3F d, Vector3F& out);
// p turned by angle (radians) about the unit axis through the origin.
Vector3F rotate(Vector3F p, Vector3F axis, float angle);

// Matrices: 3 x 3 row-major, 4 x 4 column-major.
void matrix3Muliply(const float* a, const float* b, float* out);
void matrix3Transpose(const float* in, float* out);
void matrix4Muliply(const float* a, const float* b, float* out);
void matrix4Transpose(const float* in, float* out);

}  // namespace PanelDetector
