/*
 * Scalar helpers: relative differences of two values, the logistic function with its derivative,
 * and a mean and squared-difference sum over float lists. The float version of the logistic
 * function reads a constant table built during static initialisation and computes whatever the
 * table does not hold exactly.
 */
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

// Meant for values that are not negative: the larger value itself, without its magnitude, is the
// divisor.
float diff2PositiveValueMax(float a, float b) {
  if (a == 0.0f && b == 0.0f) return 0.0f;
  return std::fabs(a - b) / std::max(a, b);
}

float diff2ValueSign(float a, float b) {
  if (a == 0.0f && b == 0.0f) return 0.0f;
  return (a - b) / std::max(a, b);
}

double sigmoid(double x) { return 1.0 / (1.0 + std::exp(-x)); }

namespace {

// Covers -300 to 300 in steps of 1/12, 7201 entries. The keys are kept beside the values so that a
// lookup can demand an exact match.
struct SigmoidTwelfths {
  static const int kLowest = -12 * 300, kHighest = 12 * 300;
  float keys[kHighest - kLowest + 1];
  double values[kHighest - kLowest + 1];
  SigmoidTwelfths() {
    for (int m = kLowest; m <= kHighest; ++m) {
      keys[m - kLowest] = static_cast<float>(m) / 12.0f;
      values[m - kLowest] = sigmoid(keys[m - kLowest]);
    }
  }
};

const SigmoidTwelfths gSigmoidTwelfths;

}  // namespace

double sigmoidOfFloat(float x) {
  const float twelfths = x * 12.0f;
  // The range test keeps the index inside the table, and NaN fails it. For 2.5 the product is 30,
  // so entry 3630 is compared.
  if (twelfths >= SigmoidTwelfths::kLowest && twelfths <= SigmoidTwelfths::kHighest) {
    const int at = static_cast<int>(std::lround(twelfths)) - SigmoidTwelfths::kLowest;
    // The nearest twelfth as a float may still differ from x in its last bits.
    if (gSigmoidTwelfths.keys[at] == x) return gSigmoidTwelfths.values[at];
  }
  return sigmoid(x);
}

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
