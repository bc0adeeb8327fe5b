/*
 * Reads the calibration and flight logs of a folder and answers questions about position and
 * direction at a given time. Both constructors fetch the bytes of the first matching file and pass
 * them through the same line filter; the calibration reduces the lines to a mean, the flight log
 * keeps a thinned list. The queries look a record up by calendar second and then work on its
 * neighbours by index, so they depend on the list staying in file order.
 */
#include "SensorLogs.h"

#include <cmath>
#include <string>

#include "CacheFile.h"
#include "FileUtil.h"
#include "Projection.h"

namespace {

// The bytes of the first file of `folder` matching `pattern`.
bool readFirstMatch(const wchar_t* folder, const wchar_t* pattern, std::vector<uint8_t>* bytes)
{
    std::vector<wchar_t*> names;
    if (!folder || !searchFiles(folder, pattern, names))
        return false;
    // The name is copied into `path` before the cleanup gets the list; nothing may refer to
    // `names` after that.
    std::wstring path = std::wstring(folder) + L"\\" + names[0];
    searchFiles_cleanup(names);
    return readTextFileBytes(path.c_str(), bytes) == FileBytes::Read;
}

// Calls `take` with every line of `bytes` that parses as a sensor line with
// a position within the bounds and a date: a log line stands for no picture,
// so one that cannot be used whole is passed over.
template <typename Take>
void forEachSensorLine(const std::vector<uint8_t>& bytes, Take take)
{
    scanSensorLines(bytes.data(), bytes.size(), [&](const GPSPictureInfo& record, bool parsed, int flaws) {
        if (parsed && flaws == 0)
            take(record);
        return true;
    });
}

double instantOf(const GPSPictureInfo& r)
{
    // mktime rewrites the structure it is given, so it works on a copy. With tm_isdst at -1 it
    // decides itself whether daylight saving time applies.
    tm t = r.time;
    t.tm_isdst = -1;
    return static_cast<double>(mktime(&t)) + r.microseconds / 1000000.0;
}

}  // namespace

bool sameCalendarTime(const tm& a, const tm& b)
{
    return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday &&
           a.tm_hour == b.tm_hour && a.tm_min == b.tm_min && a.tm_sec == b.tm_sec;
}

double normalizeAngle(double angle)
{
    // fmod keeps the sign of its dividend, so -pi/2 stays negative and becomes 3 pi/2 by adding a
    // turn. A tiny negative angle plus a full turn can round to exactly 2 pi, which the second
    // test brings to 0 to keep the range half-open.
    const double full = 2 * kPi;
    double a = std::fmod(angle, full);
    if (a < 0)
        a += full;
    if (a >= full)
        a = 0;
    return a;
}

CalibrationData::CalibrationData(const wchar_t* folder)
{
    std::vector<uint8_t> bytes;
    if (!readFirstMatch(folder, L"Tavrelo_Calibration*.txt", &bytes))
        return;
    GPSPictureInfo sum{};
    forEachSensorLine(bytes, [&](const GPSPictureInfo& record) {
        if (record.fixType == 2 || record.fixType == 3) {
            sum += record;
            ++count;
        }
    });
    if (count > 0) {
        GPSPictureInfo mean = sum / count;
        // Only the averaged values; the calendar fields stay 0.
        average = GPSPictureInfo{};
        average += mean;
    }
    // Reading the file is enough: it counts as available even when no line had a usable fix, and
    // the height is then 0.
    available = true;
}

FlightData::FlightData(const wchar_t* folder)
{
    std::vector<uint8_t> bytes;
    if (!readFirstMatch(folder, L"Tavrelo_Data*.txt", &bytes))
        return;
    // Compares with the last kept line only, so iTOW values 0, 100, 100, 200, 100 keep 100, 200,
    // 100. Leading lines with iTOW 0 are dropped because of the starting value.
    int lastTOW = 0;
    forEachSensorLine(bytes, [&](const GPSPictureInfo& record) {
        if (record.iTOW != lastTOW) {
            records.push_back(record);
            lastTOW = record.iTOW;
        }
    });
    available = true;
}

bool FlightData::getCorrectedGPSData(GPSPictureInfo* out, const tm* time, double speed, int window) const
{
    *out = GPSPictureInfo{};
    if (!time || records.empty())
        return false;
    const int count = static_cast<int>(records.size());
    int j = -1;
    for (int k = 0; k < count; ++k) {
        if (sameCalendarTime(records[k].time, *time)) {
            j = k;
            break;
        }
    }
    if (j < 0)
        return false;
    const GPSPictureInfo& centre = records[j];
    const double deg = kPi / 180.0;
    const double centreInstant = instantOf(centre);
    int summed = 0;
    const int from = std::max(j - window, 0);
    const int to = std::min(count, j + window);
    for (int k = from; k < to; ++k) {
        const GPSPictureInfo& r = records[k];
        // The centre is exempt from the speed test, since its time difference of 0 would exclude
        // it. For speed 10 a neighbour passes when its distance from the centre over the time
        // between them is 5 to 15 m/s.
        if (speed > 0 && k != j) {
            double north, east;
            ll2xy(r.latitude * deg, r.longitude * deg, centre.latitude * deg, centre.longitude * deg,
                  &north, &east);
            const double dt = std::fabs(instantOf(r) - centreInstant);
            if (dt <= 0)
                continue;
            const double v = std::hypot(north, east) / dt;
            if (v < speed * 0.5 || v > speed * 1.5)
                continue;
        }
        out += r;
        ++summed;
    }
    if (summed > 1)
        *out = *out / summed;
    return true;
}

double FlightData::getGPSCardinalDirection(const tm* time) const
{
    if (!time)
        return 0;
    // Without a break the loop ends on the last match, whereas getCorrectedGPSData stops at the
    // first; several records can share one second.
    const int count = static_cast<int>(records.size());
    int b = -1;
    for (int k = 0; k < count; ++k)
        if (sameCalendarTime(records[k].time, *time))
            b = k;
    if (b < 0)
        return 0;
    // Up to two records on either side, clamped to the list: b = 1 of 10 records gives the span 0
    // to 3. A single record gives an empty span and so 0.
    return meanStepDirection(records, std::max(b, 2) - 2, std::min(b + 2, count - 1));
}

double meanStepDirection(const std::vector<GPSPictureInfo>& records, int from, int to)
{
    // `to` is itself read, as k + 1 in the last step, so it must be a valid index.
    if (from < 0 || to >= static_cast<int>(records.size()) || to <= from)
        return 0;
    double dLat = 0, dLon = 0;
    for (int k = from; k < to; ++k) {
        dLat += records[k + 1].latitude - records[k].latitude;
        dLon += records[k + 1].longitude - records[k].longitude;
    }
    // With latitude as the second argument, north is 0 and east pi/2; a step due west gives -pi/2,
    // which normalizeAngle turns into 3 pi/2. No movement at all gives 0.
    return normalizeAngle(std::atan2(dLon / (to - from), dLat / (to - from)));
}
