// The sensor record of one picture and the sensor line it travels as.
#pragma once
#include <cstddef>
#include <ctime>
#include <cstdint>
#include <functional>

struct GPSPictureInfo {
    double accX, accY, accZ;
    double gyrX, gyrY, gyrZ;
    double magX, magY, magZ;
    int32_t iTOW;         // GPS time of week, truncated toward zero
    double latitude;      // degrees, north positive
    double longitude;     // degrees, east positive
    double height;        // metres
    int32_t gpsFixOk;
    int32_t fixType;      // 3: 3D fix, 2: 2D fix, otherwise 0
    tm time;              // local time, whole seconds
    int32_t microseconds; // 0-999999
    // Base names of the picture files: exactly eight characters, no terminator.
    wchar_t visibleName[8];
    wchar_t infraredName[8];
    wchar_t panelPictureName[8];
};

// What a whole sensor line held that its record cannot use.
enum SensorLineFlaw {
    // A latitude, longitude or height that is not finite or lies outside the
    // Earth's bounds (|latitude| <= 90, |longitude| <= 180, |height| <=
    // kMaxSensorHeight): that value is stored as 0, a missing value.
    SensorLinePositionOutOfBounds = 1,
    // A date and time that name no moment (a year outside kFirstSensorYear to
    // kLastSensorYear, the C runtime's calendar range, or a field outside its
    // calendar range): kept as the line gives them.
    SensorLineNoDate = 2,
};

// Reads one sensor line. True for a whole line (20 or 21 fields), whatever
// its values; `flaws` (may be null) receives the SensorLineFlaw bits of what
// the record cannot use. A line with only a date and a time keeps them and
// returns false; anything else leaves a zero record and returns false. The
// picture names are never set.
bool parseSensorInfo(const char* line, GPSPictureInfo& record, int* flaws = nullptr);

// What a line that parseSensorInfo does not take whole still gives: the
// date and time when the line starts with them as a sensor line does, and
// each value found after its label ("Acc:", "Latitude:", "gpsFixOk:", ...).
// What it does not give is 0, a missing value, and `flaws` receives the
// SensorLineFlaw bits as for a whole line (a line without a date has
// SensorLineNoDate).
void salvageSensorLine(const char* line, GPSPictureInfo& record, int* flaws);

// Whether a record's date and time name a moment (see SensorLineNoDate).
bool hasSensorDate(const GPSPictureInfo& record);

// Metres: far above any flight and below any ground.
const double kMaxSensorHeight = 1.0e5;
const int kFirstSensorYear = 1970;
const int kLastSensorYear = 3000;
// Longest sensor line read, in bytes without its line end; a longer line
// does not parse.
const size_t kMaxSensorLineLength = 1023;

struct SensorLineScan {
    size_t lines = 0;           // lines seen, empty ones included
    bool lastLineTorn = false;  // the last line has no line end
};
// Walks the lines of a sensor log or result file held in memory (see
// TextLines.h for line ends and the byte-order mark) and calls
// take(record, parsed, flaws) for each line with parseSensorInfo's record,
// result and flaws; a line holding a zero byte, or longer than
// kMaxSensorLineLength, does not parse. `take` returns false to stop the walk.
SensorLineScan scanSensorLines(const uint8_t* data, size_t size,
                               const std::function<bool(const GPSPictureInfo&, bool, int)>& take);

// Walks the lines of a result file as scanSensorLines does, for a reader in
// which every line holds a picture's place: a line that does not parse whole
// comes with what salvageSensorLine still reads from it, and blank lines
// (spaces and tabs at most) with a zero record and SensorLineNoDate. Blank
// lines that end the file, and a last line without a line end that does not
// parse whole (the file was cut inside it; lastLineTorn), are no lines and
// are not handed over.
SensorLineScan scanResultLines(const uint8_t* data, size_t size,
                               const std::function<bool(const GPSPictureInfo&, bool, int)>& take);

// Adds the motion values, latitude, longitude and height of `b` to `a`.
GPSPictureInfo& operator+=(GPSPictureInfo& a, const GPSPictureInfo& b);
GPSPictureInfo* operator+=(GPSPictureInfo* a, const GPSPictureInfo& b);
// A copy with the motion values, latitude, longitude and height divided by n.
GPSPictureInfo operator/(GPSPictureInfo a, int n);

// The two written forms of the sensor line (fix word "3D-fix", ending "\n"):
// the flight-data form with "%lf" coordinates, and the result-file form with
// eight decimals. Both return false, leaving an empty buffer, when the line
// does not fit.
bool formatFlightDataLine(const GPSPictureInfo& record, char* buffer, size_t size);
bool formatResultLine(const GPSPictureInfo& record, char* buffer, size_t size);

// Copies an eight-character base name into a nine-character buffer.
void copyBaseName(const wchar_t (&name)[8], wchar_t (&out)[9]);
// Sets an eight-character name from the first eight characters of `text`
// (padded with zeros when it is shorter).
void setBaseName(wchar_t (&name)[8], const wchar_t* text);
