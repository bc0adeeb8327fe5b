#include "ValueSteps.h"

#include <cmath>

namespace {

// Steps stay on the grid of hundredths the fields show.
double hundredths(double value)
{
    return std::round(value * 100) / 100;
}

}  // namespace

double steppedZoom(double zoom, double step, bool* limited)
{
    double next = hundredths(zoom + step);
    *limited = false;
    if (step > 0 && next > kZoomMax) {
        *limited = true;
        return kZoomMax;
    }
    if (step < 0 && next <= kZoomMin) {
        *limited = true;
        return kZoomMin;
    }
    return next;
}

bool steppedValue(double* value, double step, double limit)
{
    if ((step > 0 && !(*value < limit)) || (step < 0 && !(*value > -limit)))
        return false;
    double next = hundredths(*value + step);
    *value = next > limit ? limit : next < -limit ? -limit : next;
    return true;
}
