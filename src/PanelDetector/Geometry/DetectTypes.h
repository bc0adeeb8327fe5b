// Plain records that the panel detectors pass between each other. All are
// copied by value; coordinates are picture pixels, x to the right, y down.
#pragma once

#include <vector>

namespace PanelDetector {

// A pixel position.
struct PointI {
  int x = 0;
  int y = 0;
};

// A point or a direction in the plane.
struct Vector2F {
  float x = 0.0f;
  float y = 0.0f;
};

struct Vector3F {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

// A quadrilateral. Once the front end has ordered it, corner 0 is the
// top-left one and the others follow clockwise on the screen.
struct RectF {
  Vector2F corners[4];
};

// One panel cell as the cell detector finds it; the corners come first so
// that they can be read as a RectF.
struct Rect3 {
  Vector2F corners[4];
  float longSide = 0.0f;   // mean length of the longer pair of opposite sides
  float shortSide = 0.0f;  // mean length of the other pair
  float ratio = 0.0f;      // longSide / shortSide where the detector sets it
  float left = 0.0f;
  float right = 0.0f;
  float top = 0.0f;
  float bottom = 0.0f;
  float angleSum = 0.0f;   // radians between both border pairs, added up
  int rotated = 0;         // 1 when sides 1-2 and 3-0 were the longer pair

  // Bounds from corners ordered top-left, top-right, bottom-right, bottom-left.
  void calcBound();
};

// A straight segment fitted to pixel points; the line is y = slope * x + intercept.
struct LineSeg {
  Vector2F p1;  // projection of the first point on the fitted line
  Vector2F p2;  // projection of the last point
  Vector2F dir; // unit direction from p1 to p2
  float fitError = 0.0f;
  float density = 0.0f;  // points per pixel of length
  float length = 0.0f;
  std::vector<PointI> points;
  float minX = 0.0f;
  float maxX = 0.0f;
  float minY = 0.0f;
  float maxY = 0.0f;
  float slope = 0.0f;
  float intercept = 0.0f;
};

// One monotone run of a row of grey values.
struct DPoint {
  int sign = 0;     // 1 rising, -1 falling, 0 none
  int start = -1;   // first step of the run
  int length = 0;   // number of steps
  int peak = -1;    // first step of the steepest window
  int count = 0;    // steps in that window
  int sum = 0;      // sum of the signed steps
  float strength = 0.0f;
  float softness = 6.0f;

  void copy(const DPoint& other) { *this = other; }
  // First pixel of the steepest window.
  int windowStart() const { return peak == -1 ? start : peak; }
  int windowCentre() const { return windowStart() + count / 2; }
};

// A dark valley: its falling side and its rising side, either may be empty.
struct DPair {
  DPoint left;
  DPoint right;

  float getValidLeft() const;
  float getValidRight() const;
  float getCenterLeft2() const;
  float getCenterRight2() const;
  float getCenterLeft() const;
  float getCenterRight() const;
  // Centre of the valley: the middle of its bottom, or its one side's window
  // centre; 0 for an empty pair.
  float getCenter1() const;
};

// A change of frame in the plane.
struct DCoordinateChanger2D {
  Vector2F origin;
  Vector2F axisX;
  Vector2F axisY;
  float toNew[9] = {};
  float toOrigin[9] = {};

  void SetNewCoordSystemValue(Vector2F newOrigin, Vector2F newAxisX, Vector2F newAxisY);
  // Coordinates of p (old frame) in the frame set last; axes must be unit.
  Vector2F Convert2NewCoordSystem2(Vector2F p) const;
  Vector2F Convert2NewCoordSystem(Vector2F p) const;
  Vector2F Convert2OriginCoordSystem(Vector2F p) const;
};

}  // namespace PanelDetector
