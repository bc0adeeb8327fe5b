/*
 * Turns lines of sensor text into GPSPictureInfo records and back, and sums and divides records
 * for averaging. A walk over a file's bytes passes each line to the strict parser and hands the
 * record, whether it parsed, and its flaws to a callback that can stop the walk. For result files
 * the walk also salvages what a damaged line still holds, so that later lines keep their places.
 * Both readers share the time conversion and the bounds check.
 */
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

// Gives 21 values: six of date and time, nine readings, iTOW, three of position, gpsFixOk and the
// fix word. Day and hour need no separator in the format because %d skips white space. iTOW is
// read as a double, so a fraction or exponent does not stop the scan.
const char kSensorFormat[] =
    "%d/%d/%d%d:%d:%lg -- Acc: %lg %lg %lg, Gyr: %lg %lg %lg, Mag: %lg %lg %lg, iTOW: %lg, "
    "Latitude: %lf, Longitude: %lf, Height: %lf, gpsFixOk: %d, %s\n";

// Converting a double outside the range of int is undefined in C++, so such values are clamped
// first and NaN becomes 0. The rest lose their fraction toward zero.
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
    // snprintf returns the length the whole text needs, so a result equal to `size` already means
    // a cut line. The buffer is then emptied so that no partial line can be written out.
    if (n < 0 || static_cast<size_t>(n) >= size) {
        buffer[0] = '\0';
        return false;
    }
    return true;
}

// The calendar fields of a line's date and time; seconds may carry a fraction.
void setLineTime(GPSPictureInfo& record, int year, int month, int day, int hour, int minute, double seconds)
{
    const double whole = std::floor(seconds);
    record.time.tm_sec = truncateToInt(whole);
    // Rounded, not truncated: "07.250001" is 250001 us although its binary
    // double lies just below it.
    long micro = std::lround((seconds - whole) * 1000000.0);
    // Rounding can reach a full second: 7.9999996 gives 1000000, which is held at 999999 instead
    // of carrying into seconds, minutes and beyond.
    record.microseconds = micro > 999999 ? 999999 : (micro < 0 ? 0 : static_cast<int>(micro));
    record.time.tm_min = minute;
    record.time.tm_hour = hour;
    record.time.tm_mday = day;
    record.time.tm_mon = month - 1;
    record.time.tm_year = year - 1900;
}

// Any other word, the empty one included, gives 0.
int fixTypeOf(const char* word)
{
    if (!std::strcmp(word, "3D-fix") || !std::strcmp(word, "3D-Fix"))
        return 3;
    if (!std::strcmp(word, "2D-fix") || !std::strcmp(word, "2D-Fix"))
        return 2;
    return 0;
}

// The SensorLineFlaw bits of a read record; a position value outside the
// bounds is no position: it counts as missing, as a 0 does.
int boundRecord(GPSPictureInfo& record)
{
    int found = 0;
    auto bound = [&found](double* value, double limit) {
        // Written as a negated <= so that NaN, which fails every comparison, is caught too. A
        // latitude of 90.5 becomes 0 and sets the flag, while the other two values stay.
        if (!(std::fabs(*value) <= limit)) {
            *value = 0;
            found |= SensorLinePositionOutOfBounds;
        }
    };
    bound(&record.latitude, 90);
    bound(&record.longitude, 180);
    bound(&record.height, kMaxSensorHeight);
    // An implausible date is only flagged; the time fields keep what was read.
    if (!hasSensorDate(record))
        found |= SensorLineNoDate;
    return found;
}

// The values after `label` in `line` when all `count` of them read;
// false, leaving them as they are, otherwise.
bool labelledValues(const char* line, const char* label, double* values, int count)
{
    const char* at = std::strstr(line, label);
    if (!at)
        return false;
    at += std::strlen(label);
    // Values go to a local array first, so a triple that breaks off after two numbers leaves the
    // record untouched. `count` must be 1 or 3.
    double read[3] = {0, 0, 0};
    const int n = count == 3 ? sscanf(at, " %lg %lg %lg", &read[0], &read[1], &read[2]) : sscanf(at, " %lg", &read[0]);
    if (n != count)
        return false;
    for (int k = 0; k < count; ++k)
        values[k] = read[k];
    return true;
}

// An empty line is blank as well, since the loop has nothing to reject.
bool isBlank(const TextLine& line)
{
    for (const char* c = line.begin; c != line.end; ++c)
        if (*c != ' ' && *c != '\t')
            return false;
    return true;
}

// parseSensorInfo for a line held as bytes: a line holding a zero byte, or
// longer than kMaxSensorLineLength, does not parse and gives a zero record.
bool parseTextLine(const TextLine& line, std::string& text, GPSPictureInfo& record, int* flaws)
{
    // A zero byte would end the C string early, and the parser would judge only the part before
    // it.
    if (line.size() > kMaxSensorLineLength || std::memchr(line.begin, '\0', line.size())) {
        std::memset(&record, 0, sizeof record);
        *flaws = 0;
        return false;
    }
    // The bytes of a line have no terminator, which sscanf needs. The caller's string is reused so
    // that its capacity serves the following lines.
    text.assign(line.begin, line.end);
    return parseSensorInfo(text.c_str(), record, flaws);
}

}  // namespace

// Each field is tested by itself: day 31 passes in every month. Second 60 is allowed for a leap
// second.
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
    // The format's %s has no width limit, but a word cannot be longer than its line, so length + 1
    // bytes always hold it. Every way out from here must pass the free below.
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
    setLineTime(record, year, month, day, hour, minute, seconds);

    bool accepted = false;
    // 21 is a full line and 20 one without a fix word, which leaves fixType at 0. With exactly 6
    // the date and time stay in the record although the line is refused; any other count clears
    // it. Flaws are reported for accepted lines only.
    if (count == 21 || count == 20) {
        if (count == 21)
            record.fixType = fixTypeOf(fixWord);
        const int found = boundRecord(record);
        if (flaws)
            *flaws = found;
        accepted = true;
    } else if (count != 6) {
        std::memset(&record, 0, sizeof record);
    }
    free(fixWord);
    return accepted;
}

// Unlike parseSensorInfo, `flaws` must not be null here. Each label is searched for on its own, so
// damage in one group does not cost the groups after it; what cannot be read stays 0.
void salvageSensorLine(const char* line, GPSPictureInfo& record, int* flaws)
{
    std::memset(&record, 0, sizeof record);
    *flaws = 0;
    if (!line) {
        *flaws = SensorLineNoDate;
        return;
    }
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    double seconds = 0;
    // Date and time are taken only as a complete set of six. Otherwise the month day stays 0,
    // which hasSensorDate refuses, so the line is flagged as having no date.
    if (sscanf(line, "%d/%d/%d%d:%d:%lg", &year, &month, &day, &hour, &minute, &seconds) == 6)
        setLineTime(record, year, month, day, hour, minute, seconds);
    labelledValues(line, "Acc:", &record.accX, 3);
    labelledValues(line, "Gyr:", &record.gyrX, 3);
    labelledValues(line, "Mag:", &record.magX, 3);
    double iTOW = 0;
    if (labelledValues(line, "iTOW:", &iTOW, 1))
        record.iTOW = truncateToInt(iTOW);
    labelledValues(line, "Latitude:", &record.latitude, 1);
    labelledValues(line, "Longitude:", &record.longitude, 1);
    labelledValues(line, "Height:", &record.height, 1);
    if (const char* at = std::strstr(line, "gpsFixOk:")) {
        char word[16] = "";
        // The number is stored even when the word is missing; the fix type needs both. The width
        // 15 leaves room for the terminator in `word`.
        if (sscanf(at, "gpsFixOk: %d, %15s", &record.gpsFixOk, word) == 2)
            record.fixType = fixTypeOf(word);
    }
    *flaws = boundRecord(record);
}

namespace {

// The walk of both: `everyLine` for a result file, whose lines all reach
// the reader with what they still give, blank ones held back until a line
// follows them.
SensorLineScan walkSensorLines(const uint8_t* data, size_t size,
                               const std::function<bool(const GPSPictureInfo&, bool, int)>& take, bool everyLine)
{
    // `lines` counts the lines handed to `take`, including the one at which it stops the walk.
    SensorLineScan scan;
    TextLineReader lines(data, size);
    TextLine line;
    std::string text;
    GPSPictureInfo blank;
    std::memset(&blank, 0, sizeof blank);
    size_t blanks = 0;
    while (lines.next(&line)) {
        // "A\n\nB\n" hands over A, a zero record and B, three lines; "A\n\n" hands over A alone,
        // because no later line releases the blank.
        if (everyLine && isBlank(line)) {
            ++blanks;
            continue;
        }
        GPSPictureInfo record;
        int flaws = 0;
        const bool parsed = parseTextLine(line, text, record, &flaws);
        // A result file cut inside its last line ends before that line: the
        // file lists the pictures of its whole lines.
        if (everyLine && !parsed && !line.terminated) {
            scan.lastLineTorn = true;
            break;
        }
        // Held blanks go out before the line that follows them, so its position among the records
        // equals its position in the file. A torn last line has already left the loop, and blanks
        // before it are dropped with it.
        for (; blanks > 0; --blanks) {
            ++scan.lines;
            if (!take(blank, false, SensorLineNoDate))
                return scan;
        }
        ++scan.lines;
        // Set anew for each line, so it ends up describing the last one. A final line that parses
        // is handed over even without its line end, and the flag still tells of it.
        scan.lastLineTorn = !line.terminated;
        if (everyLine && !parsed && line.size() <= kMaxSensorLineLength) {
            // Filled again because parseTextLine leaves `text` alone when it refuses a zero byte;
            // salvage then sees the part before that byte.
            text.assign(line.begin, line.end);
            salvageSensorLine(text.c_str(), record, &flaws);
        } else if (everyLine && !parsed) {
            // A line over the length limit is not searched. It keeps its place with the zero
            // record.
            flaws = SensorLineNoDate;
        }
        if (!take(record, parsed, flaws))
            break;
    }
    return scan;
}

}  // namespace

SensorLineScan scanSensorLines(const uint8_t* data, size_t size,
                               const std::function<bool(const GPSPictureInfo&, bool, int)>& take)
{
    // In this mode blank, damaged and torn lines reach `take` too, without salvage.
    return walkSensorLines(data, size, take, false);
}

SensorLineScan scanResultLines(const uint8_t* data, size_t size,
                               const std::function<bool(const GPSPictureInfo&, bool, int)>& take)
{
    return walkSensorLines(data, size, take, true);
}

GPSPictureInfo& operator+=(GPSPictureInfo& a, const GPSPictureInfo& b)
{
    // Only readings and position are summed. Time, iTOW, gpsFixOk and fixType stay those of the
    // left operand, so an average carries the time of the record the sum began with.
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
    // Latitudes 35.0 and 35.5 sum to 70.5 and give 35.25 for n = 2. `n` must not be 0, or the
    // results are infinite or NaN.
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
    // Plain %lf keeps six decimals of a degree, about 0.1 m of latitude: 35.12345678 is written as
    // 35.123457.
    return formatLine(record,
                      "%04d/%02d/%02d %02d:%02d:%02d.%06d -- Acc: %lg %lg %lg, Gyr: %lg %lg %lg, "
                      "Mag: %lg %lg %lg, iTOW: %d, Latitude: %lf, Longitude: %lf, Height: %lg, "
                      "gpsFixOk: %d, %s\n",
                      buffer, size);
}

bool formatResultLine(const GPSPictureInfo& record, char* buffer, size_t size)
{
    // Eight decimals for latitude and longitude, about a millimetre; otherwise the line has the
    // form of formatFlightDataLine, and parseSensorInfo reads both.
    return formatLine(record,
                      "%04d/%02d/%02d %02d:%02d:%02d.%06d -- Acc: %lg %lg %lg, Gyr: %lg %lg %lg, "
                      "Mag: %lg %lg %lg, iTOW: %d, Latitude: %.8lf, Longitude: %.8lf, Height: %lg, "
                      "gpsFixOk: %d, %s\n",
                      buffer, size);
}

void copyBaseName(const wchar_t (&name)[8], wchar_t (&out)[9])
{
    // A name of eight characters fills its field without a terminator, so the ninth place of `out`
    // supplies one.
    std::wmemcpy(out, name, 8);
    out[8] = L'\0';
}

void setBaseName(wchar_t (&name)[8], const wchar_t* text)
{
    // Clearing first leaves zeros behind a shorter name, and a null text gives an all-zero name.
    // Characters past the eighth are dropped.
    std::wmemset(name, L'\0', 8);
    for (int k = 0; k < 8 && text && text[k]; ++k)
        name[k] = text[k];
}
