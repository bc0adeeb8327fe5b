// The steps of the camera and rotation panels' values and their limits.
#pragma once

constexpr double kZoomMin = 0.01;
constexpr double kZoomMax = 5;
constexpr double kTurnLimit = 99999.99;
constexpr double kOffsetLimit = 9999999;

// The zoom one step of +-0.01 on; *limited when it reached an end (the
// operator is told). Stepping down to 0.01 counts as reaching the end.
double steppedZoom(double zoom, double step, bool* limited);
// A value one step on while it is inside +-limit, clamped to the limit;
// false (value unchanged) when it already stands at the limit.
bool steppedValue(double* value, double step, double limit);

class EditBox;

// The zoom and turn fields of the camera and rotation panels: one step of
// the value shown in `box` (the operator is told at an end), and a typed
// value taken over or refused (the kept value shown again, the field
// focused); a field that still shows the held value keeps it.
void stepZoomField(double* zoom, double step, EditBox* box);
void stepTurnField(double* turn, double step, EditBox* box);
void takeZoomField(double* zoom, EditBox* box);
void takeTurnField(double* turn, EditBox* box);
