// The flight's sensor logs in a data folder: the calibration log, whose mean
// GPS height is the ground reference of all picture heights, and the flight log.
#pragma once
#include <vector>

#include "GPSPictureInfo.h"

class CalibrationData {
public:
    // Averages the lines with a 2D or 3D fix of the first
    // "Tavrelo_Calibration*.txt" of `folder`.
    explicit CalibrationData(const wchar_t* folder);
    virtual ~CalibrationData() = default;

    // Mean height of the averaged lines in metres; 0 when none.
    double getGPSHeight() const { return count > 0 ? average.height : 0.0; }
    GPSPictureInfo getAverage() const { return average; }
    bool isAvailable() const { return available; }

private:
    int count = 0;
    GPSPictureInfo average{};
    bool available = false;
};

class FlightData {
public:
    // Keeps the lines of the first "Tavrelo_Data*.txt" of `folder` whose
    // iTOW differs from the last kept line's (starting from 0).
    explicit FlightData(const wchar_t* folder);
    virtual ~FlightData() = default;

    bool isAvailable() const { return available; }
    GPSPictureInfo operator[](unsigned i) const { return i < records.size() ? records[i] : GPSPictureInfo{}; }
    unsigned getCount() const { return static_cast<unsigned>(records.size()); }

    // Mean of the records within `window` of the first record at `time`;
    // with speed > 0 (m/s) only records whose apparent speed to it lies within
    // +-50 % of `speed` take part. False when no record has that time.
    bool getCorrectedGPSData(GPSPictureInfo* out, const tm* time, double speed, int window) const;
    // Direction of travel (radians from north, clockwise, in [0, 2 pi)) around
    // the last record at `time`; 0 when there is none.
    double getGPSCardinalDirection(const tm* time) const;

private:
    std::vector<GPSPictureInfo> records;
    bool available = false;
};

// Whether two calendar times name the same second.
bool sameCalendarTime(const tm& a, const tm& b);
// Direction (radians from north, clockwise, in [0, 2 pi)) of the mean
// latitude and longitude step between records[from] ... records[to]; 0 when
// the span is empty.
double meanStepDirection(const std::vector<GPSPictureInfo>& records, int from, int to);
// Brings an angle into [0, 2 pi).
double normalizeAngle(double angle);
