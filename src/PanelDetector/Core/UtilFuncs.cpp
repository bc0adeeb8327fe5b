#include "UtilFuncs.h"

#include <algorithm>
#include <cmath>

#include <opencv2/core.hpp>

namespace PanelDetector {

float diff2ValueMax(float a, float b) {
  if (a == 0.0f && b == 0.0f) return 0.0f;
  return std::fabs(a - b) / std::max(std::fabs(a), std::fabs(b));
}

float diff2ValueAverage(float a, float b) {
  float mean = (a + b) / 2.0f;
  if (mean == 0.0f) return 0.0f;
  return std::fabs(a - b) / std::fabs(mean);
}

float diff2PositiveValueMax(float a, float b) {
  if (a == 0.0f && b == 0.0f) return 0.0f;
  return std::fabs(a - b) / std::max(a, b);
}

float diff2ValueSign(float a, float b) {
  if (a == 0.0f && b == 0.0f) return 0.0f;
  return (a - b) / std::max(a, b);
}

double sigmoid(double x) { return 1.0 / (1.0 + std::exp(-x)); }

double sigmoidDeriv(double x) {
  double e = std::exp(-x);
  return e / ((1.0 + e) * (1.0 + e));
}

double average(const std::vector<float>& values) {
  if (values.empty()) return 0.0;
  double sum = 0.0;
  for (float v : values) sum += v;
  return sum / static_cast<double>(values.size());
}

double calcCost(const std::vector<float>& v1, const std::vector<float>& v2) {
  CV_Assert(v1.size() == v2.size());
  double sum = 0.0;
  for (size_t i = 0; i < v1.size(); ++i) {
    double d = static_cast<double>(v1[i]) - v2[i];
    sum += d * d;
  }
  return sum;
}

}  // namespace PanelDetector
