// Straight segments of chained border pixels: building, joining, the
// common-line tests, crossings and the choice of the best pair.
#pragma once

#include <vector>

#include "DetectTypes.h"

namespace PanelDetector {

struct LineScratch;

// Fills seg from points given in their order along the line y = slope * x +
// intercept: the ends are the projections of the first and last point.
// Needs at least two points.
void createLine(LineSeg& seg, const std::vector<PointI>& points, float slope, float intercept,
                float fitError);
LineSeg createLine(const std::vector<PointI>& points, float slope, float intercept, float fitError);
// Makes a the segment of the points of a and b, sorted along the direction of
// the one with more points.
void connect2Line(LineSeg& a, const LineSeg& b, float slope, float intercept, float fitError);
void connect2Line(LineSeg& a, const LineSeg& b, float slope, float intercept, float fitError, LineScratch& scratch);
// Fit error of the best line through the points of both (largest float when
// there is none); small when the two lie on one line.
void estimateConnection3(const LineSeg& a, const LineSeg& b, float& error, float& slope,
                         float& intercept);
// True when a's band (lengthened by margin at both ends, 3 px to each side)
// and b's band have crossing sides.
bool isPotentialParallel(const LineSeg& a, const LineSeg& b, float margin);
// True when segment p q crosses one of the sides of the quadrilateral c0..c3.
bool isLineIntersecQuad(Vector2F p, Vector2F q, Vector2F c0, Vector2F c1, Vector2F c2, Vector2F c3);
// Crossing (x, y) of the lines of both segments; returns its distance from the
// segments (0 when on both). Parallel lines give the largest float.
float twoLineIntersection(const LineSeg& a, const LineSeg& b, float& x, float& y);
// Keeps the best pair of more than two segments that run along a window side of len pixels.
void keepBest2(std::vector<LineSeg>& segments, int len);
// As keepBest2; the point buffers of the segments left out go to the
// scratch's pool for the segments to come.
void keepBest2(std::vector<LineSeg>& segments, int len, LineScratch& scratch);

}  // namespace PanelDetector
