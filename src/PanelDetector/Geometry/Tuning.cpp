/*
 * Gives the shared detection settings and the stop flag their starting values,
 * constant-initialised and so ready before any dynamic initialiser reads them.
 */
#include "Tuning.h"

namespace PanelDetector {

int gMaxLen = 80;
int gMinLen = 10;
float gCellRatio = 1.67f;
float minRectQuadRate = 1.4f;
float maxRectDistanceRate = 0.1f;
float minPointlDist = 10.0f;
float g_disFromLine = 3.0f;
float g_disFromLineRomove = 2.0f;
int gAngleBegin = -45;
int gAngleEnd = 45;

float perpendRate = 0.1f;
float radianAccuracy = 0.04f;
int gMaxAngle = 15;
int rho = 12;
int thresh = 50;
int minLineLength = 10;
int maxLineGap = 10;
float maxPositiveRadian = 0.52f;
float distPowDiff = 500.0f;

// Atomic, so one thread can set it while another polls it.
std::atomic<int> gStopDetect{0};

}  // namespace PanelDetector
