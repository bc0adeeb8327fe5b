#include "ValueSteps.h"

#include "Controls.h"
#include "MainWindow.h"

namespace {

// A step adds exactly its size to the value held (a loaded height of
// 30.935 m, zoom 0.7734, becomes 31.335 m, not the shown 0.77 plus a step).
// The limit tests allow for the rounding of binary fractions, so that steps
// of hundredths from a value on that grid meet the limit as the fields show
// it (0.02 - 0.01 is the lower limit 0.01).
const double kRoundingTolerance = 1e-9;

}  // namespace

double steppedZoom(double zoom, double step, bool* limited)
{
    double next = zoom + step;
    *limited = false;
    if (step > 0 && next > kZoomMax + kRoundingTolerance) {
        *limited = true;
        return kZoomMax;
    }
    if (step < 0 && next <= kZoomMin + kRoundingTolerance) {
        *limited = true;
        return kZoomMin;
    }
    return next;
}

bool steppedValue(double* value, double step, double limit)
{
    if ((step > 0 && !(*value < limit)) || (step < 0 && !(*value > -limit)))
        return false;
    double next = *value + step;
    *value = next > limit ? limit : next < -limit ? -limit : next;
    return true;
}

void stepZoomField(double* zoom, double step, EditBox* box)
{
    bool limited;
    *zoom = steppedZoom(*zoom, step, &limited);
    box->setTextAsFloat(*zoom, 2);
    if (limited) {
        MainWindow::getInstance()->showMessageBox(818, 819, MB_ICONERROR);
        box->setFocus();
    }
}

void stepTurnField(double* turn, double step, EditBox* box)
{
    if (!steppedValue(turn, step, kTurnLimit)) {
        MainWindow::getInstance()->showOutOfRangeError(402, -kTurnLimit, kTurnLimit, 2);
        return;
    }
    box->setTextAsFloat(*turn, 2);
}

void takeZoomField(double* zoom, EditBox* box)
{
    // The field shows the held value rounded to its decimals: left as shown,
    // it keeps the value (a height of 30.935 m stays, not 40 * 0.77).
    if (box->showsNumber(*zoom, 2))
        return;
    double value = box->getTextAsFloat();
    if (value >= kZoomMin && value <= kZoomMax) {
        *zoom = value;
        box->setTextAsFloat(value, 2);
        return;
    }
    MainWindow::getInstance()->showMessageBox(818, 819, MB_ICONERROR);
    box->setTextAsFloat(*zoom, 2);
    box->setFocus();
}

void takeTurnField(double* turn, EditBox* box)
{
    if (box->showsNumber(*turn, 2))
        return;
    double value = box->getTextAsFloat();
    if (value >= -kTurnLimit && value <= kTurnLimit) {
        *turn = value;
        box->setTextAsFloat(value, 2);
        return;
    }
    MainWindow::getInstance()->showOutOfRangeError(402, -kTurnLimit, kTurnLimit, 2);
    box->setTextAsFloat(*turn, 2);
    box->setFocus();
}
