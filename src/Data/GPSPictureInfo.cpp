#include "GPSPictureInfo.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include <string>

#include "Memory.h"
#include "TextLines.h"

namespace {

const char kSensorFormat[] =
    "%d/%d/%d%d:%d:%lg -- Acc: %lg %lg %lg, Gyr: %lg %lg %lg, Mag: %lg %lg %lg, iTOW: %lg, "
    "Latitude: %lf, Longitude: %lf, Height: %lf, gpsFixOk: %d, %s\n";

int truncateToInt(double v)
{
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0)
        return 2147483647;
    if (v <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(v);
}

bool formatLine(const GPSPictureInfo& r, const char* format, char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return false;
    int n = snprintf(buffer, size, format, r.time.tm_year + 1900, r.time.tm_mon + 1, r.time.tm_mday,
                     r.time.tm_hour, r.time.tm_min, r.time.tm_sec, r.microseconds, r.accX, r.accY,
                     r.accZ, r.gyrX, r.gyrY, r.gyrZ, r.magX, r.magY, r.magZ, r.iTOW, r.latitude,
                     r.longitude, r.height, r.gpsFixOk, "3D-fix");
    if (n < 0 || static_cast<size_t>(n) >= size) {
        buffer[0] = '\0';
        return false;
    }
    return true;
}

}  // namespace

bool hasSensorDate(const GPSPictureInfo& r)
{
    const tm& t = r.time;
    return t.tm_year >= kFirstSensorYear - 1900 && t.tm_year <= kLastSensorYear - 1900 && t.tm_mon >= 0 &&
           t.tm_mon <= 11 && t.tm_mday >= 1 && t.tm_mday <= 31 && t.tm_hour >= 0 && t.tm_hour <= 23 &&
           t.tm_min >= 0 && t.tm_min <= 59 && t.tm_sec >= 0 && t.tm_sec <= 60;
}

bool parseSensorInfo(const char* line, GPSPictureInfo& record, int* flaws)
{
    std::memset(&record, 0, sizeof record);
    if (flaws)
        *flaws = 0;
    if (!line)
        return false;
    const size_t length = std::strlen(line);
    char* fixWord = reinterpret_cast<char*>(ALLOCATE_MEMORY(length + 1));
    fixWord[0] = '\0';

    int year = 0, month = 0, day = 0, hour = 0, minute = 0, gpsFixOk = 0;
    double seconds = 0, iTOW = 0;
    double acc[3] = {0, 0, 0}, gyr[3] = {0, 0, 0}, mag[3] = {0, 0, 0};
    double latitude = 0, longitude = 0, height = 0;
    int count = sscanf(line, kSensorFormat, &year, &month, &day, &hour, &minute, &seconds, &acc[0],
                       &acc[1], &acc[2], &gyr[0], &gyr[1], &gyr[2], &mag[0], &mag[1], &mag[2],
                       &iTOW, &latitude, &longitude, &height, &gpsFixOk, fixWord);

    record.accX = acc[0]; record.accY = acc[1]; record.accZ = acc[2];
    record.gyrX = gyr[0]; record.gyrY = gyr[1]; record.gyrZ = gyr[2];
    record.magX = mag[0]; record.magY = mag[1]; record.magZ = mag[2];
    record.iTOW = truncateToInt(iTOW);
    record.latitude = latitude;
    record.longitude = longitude;
    record.height = height;
    record.gpsFixOk = gpsFixOk;
    const double whole = std::floor(seconds);
    record.time.tm_sec = truncateToInt(whole);
    // Rounded, not truncated: "07.250001" is 250001 us although its binary
    // double lies just below it.
    long micro = std::lround((seconds - whole) * 1000000.0);
    record.microseconds = micro > 999999 ? 999999 : (micro < 0 ? 0 : static_cast<int>(micro));
    record.time.tm_min = minute;
    record.time.tm_hour = hour;
    record.time.tm_mday = day;
    record.time.tm_mon = month - 1;
    record.time.tm_year = year - 1900;

    bool accepted = false;
    if (count == 21 || count == 20) {
        if (count == 21) {
            if (!std::strcmp(fixWord, "3D-fix") || !std::strcmp(fixWord, "3D-Fix"))
                record.fixType = 3;
            else if (!std::strcmp(fixWord, "2D-fix") || !std::strcmp(fixWord, "2D-Fix"))
                record.fixType = 2;
        }
        int found = 0;
        // A value outside the bounds is no position: it counts as missing,
        // as a 0 does.
        auto bound = [&found](double* value, double limit) {
            if (!(std::fabs(*value) <= limit)) {
                *value = 0;
                found |= SensorLinePositionOutOfBounds;
            }
        };
        bound(&record.latitude, 90);
        bound(&record.longitude, 180);
        bound(&record.height, kMaxSensorHeight);
        if (!hasSensorDate(record))
            found |= SensorLineNoDate;
        if (flaws)
            *flaws = found;
        accepted = true;
    } else if (count != 6) {
        std::memset(&record, 0, sizeof record);
    }
    free(fixWord);
    return accepted;
}

SensorLineScan scanSensorLines(const uint8_t* data, size_t size,
                               const std::function<bool(const GPSPictureInfo&, bool, int)>& take)
{
    SensorLineScan scan;
    TextLineReader lines(data, size);
    TextLine line;
    std::string text;
    while (lines.next(&line)) {
        ++scan.lines;
        scan.lastLineTorn = !line.terminated;
        GPSPictureInfo record;
        bool parsed = false;
        int flaws = 0;
        if (line.size() <= kMaxSensorLineLength && !std::memchr(line.begin, '\0', line.size())) {
            text.assign(line.begin, line.end);
            parsed = parseSensorInfo(text.c_str(), record, &flaws);
        } else {
            std::memset(&record, 0, sizeof record);
        }
        if (!take(record, parsed, flaws))
            break;
    }
    return scan;
}

GPSPictureInfo& operator+=(GPSPictureInfo& a, const GPSPictureInfo& b)
{
    a.accX += b.accX; a.accY += b.accY; a.accZ += b.accZ;
    a.gyrX += b.gyrX; a.gyrY += b.gyrY; a.gyrZ += b.gyrZ;
    a.magX += b.magX; a.magY += b.magY; a.magZ += b.magZ;
    a.latitude += b.latitude;
    a.longitude += b.longitude;
    a.height += b.height;
    return a;
}

GPSPictureInfo* operator+=(GPSPictureInfo* a, const GPSPictureInfo& b)
{
    *a += b;
    return a;
}

GPSPictureInfo operator/(GPSPictureInfo a, int n)
{
    const double d = n;
    a.accX /= d; a.accY /= d; a.accZ /= d;
    a.gyrX /= d; a.gyrY /= d; a.gyrZ /= d;
    a.magX /= d; a.magY /= d; a.magZ /= d;
    a.latitude /= d;
    a.longitude /= d;
    a.height /= d;
    return a;
}

bool formatFlightDataLine(const GPSPictureInfo& record, char* buffer, size_t size)
{
    return formatLine(record,
                      "%04d/%02d/%02d %02d:%02d:%02d.%06d -- Acc: %lg %lg %lg, Gyr: %lg %lg %lg, "
                      "Mag: %lg %lg %lg, iTOW: %d, Latitude: %lf, Longitude: %lf, Height: %lg, "
                      "gpsFixOk: %d, %s\n",
                      buffer, size);
}

bool formatResultLine(const GPSPictureInfo& record, char* buffer, size_t size)
{
    return formatLine(record,
                      "%04d/%02d/%02d %02d:%02d:%02d.%06d -- Acc: %lg %lg %lg, Gyr: %lg %lg %lg, "
                      "Mag: %lg %lg %lg, iTOW: %d, Latitude: %.8lf, Longitude: %.8lf, Height: %lg, "
                      "gpsFixOk: %d, %s\n",
                      buffer, size);
}

void copyBaseName(const wchar_t (&name)[8], wchar_t (&out)[9])
{
    std::wmemcpy(out, name, 8);
    out[8] = L'\0';
}

void setBaseName(wchar_t (&name)[8], const wchar_t* text)
{
    std::wmemset(name, L'\0', 8);
    for (int k = 0; k < 8 && text && text[k]; ++k)
        name[k] = text[k];
}
