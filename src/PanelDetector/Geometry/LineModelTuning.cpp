/*
 * Sets the line-model finder's starting values; the length limits are squared, 6400 being 80 px.
 */
#include "LineModelTuning.h"

namespace PanelDetector {

float minLineLengthPow = 100.0f;
float minLineLongPow = 6400.0f;
float minWidthPow = 400.0f;
float rectLengthRatio = 2.7f;
float lengthPowRatio = 1.3f;
int gValidateCell = 0;
float gCellRatioThres = 0.4f;

}  // namespace PanelDetector
