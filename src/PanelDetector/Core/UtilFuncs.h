// Small numeric helpers of panel detection.
#pragma once

#include <vector>

namespace PanelDetector {

// Relative difference |a - b| / max(|a|, |b|); 0 when both are 0.
float diff2ValueMax(float a, float b);
// |a - b| / |(a + b) / 2|; 0 when the mean is 0.
float diff2ValueAverage(float a, float b);
// |a - b| / max(a, b); 0 when both are 0.
float diff2PositiveValueMax(float a, float b);
// (a - b) / max(a, b); 0 when both are 0.
float diff2ValueSign(float a, float b);
double sigmoid(double x);
// sigmoid(x) for a single-precision x, from a table for the twelfths that a
// row's run strengths (small whole numbers over 1 to 4) less a softness give.
double sigmoidOfFloat(float x);
double sigmoidDeriv(double x);
// Mean in double precision; 0 for an empty list.
double average(const std::vector<float>& values);
// Sum of squared differences of two lists of one size.
double calcCost(const std::vector<float>& v1, const std::vector<float>& v2);

}  // namespace PanelDetector
