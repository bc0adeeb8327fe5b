// Process-wide tuning values of panel detection. Detection reads them on every
// call and never writes them.
#pragma once

#include <atomic>

namespace PanelDetector {

extern int gMaxLen;                 // first-scan window side, largest cell side (px)
extern int gMinLen;                 // smallest accepted cell side (px)
extern float gCellRatio;            // expected long / short side of a cell
extern float minRectQuadRate;       // largest area factor of a merge-group member
extern float maxRectDistanceRate;   // corner neighbourhood, times the cell area (px^2)
extern float minPointlDist;         // margin of the corner-order and row-order tests (px)
extern float g_disFromLine;         // chaining distance and joining-error limit (px)
extern float g_disFromLineRomove;   // inlier distance of the joining line search (px)
extern int gAngleBegin;             // first Hough angle (degrees)
extern int gAngleEnd;               // end of the Hough angles, exclusive (degrees)

// Read by routines outside the cell detector.
extern float perpendRate;
extern float radianAccuracy;
extern int gMaxAngle;
extern int rho;
extern int thresh;
extern int minLineLength;
extern int maxLineGap;
extern float maxPositiveRadian;
extern float distPowDiff;

// When set to 1 the cell detector gives up at its next check and finds nothing.
extern std::atomic<int> gStopDetect;

}  // namespace PanelDetector
