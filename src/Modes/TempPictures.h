// The jobs that prepare the open folder's pictures for display: rendering the
// temperature pictures and placing the pictures on the ground plane. Each job
// function receives its ProgressBar::Parameters.
#pragma once
#include "ProgressBar.h"

// The data of one temperature-picture job (ProgressBar::Parameters::data).
struct TempPictureRequest {
    double rangeMin;
    double rangeMax;
    // 1 re-renders every picture, 0 only those whose file is missing.
    double force;
};

// Renders the infrared (and panel) pictures over the request's range.
unsigned long tempPictureJob(ProgressBar::Parameters* parameters);
// Places every picture at its GPS position and height, and turns it by the
// direction of its panel rows.
unsigned long defaultPositionJob(ProgressBar::Parameters* parameters);
// Puts every picture back on its GPS position; heights and directions kept.
unsigned long resetPositionJob(ProgressBar::Parameters* parameters);
