// Generator of folders as the drone leaves them: little-endian radiometric
// TIFF frames with the tags, Exif, GPS and XMP fields the reader uses,
// visible JPEGs and sensor logs; and pre-release folders of radiometric JPEG
// frames with their result file.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

// Numerator and denominator of a TIFF rational.
using Rational = std::pair<uint32_t, uint32_t>;

struct RawTiffSpec {
    uint16_t width = 32;
    uint16_t height = 24;
    std::string make = "DJI";
    std::string model = "XT2";
    // Degrees, minutes, seconds; the references say N/S and E/W ("" omits).
    Rational latitude[3] = {{35, 1}, {6, 1}, {1234, 100}};
    Rational longitude[3] = {{139, 1}, {12, 1}, {5678, 100}};
    std::string latitudeRef = "N";
    std::string longitudeRef = "E";
    bool writeGps = true;
    Rational gpsAltitude = {1205, 10};
    uint8_t altitudeRef = 0;
    // The XMP packet (empty: no XMP entry).
    std::string xmp;
    tm taken{};  // local date and time, written as "YYYY:MM:DD hh:mm:ss"
    // Written as DateTimeOriginal instead of `taken` when not empty.
    std::string takenText;
    bool writeTaken = true;  // false: no DateTimeOriginal entry
    std::string subSeconds = "250";
    // Raw samples (0.04 K units), row-major; missing ones are 0.
    std::vector<uint16_t> samples;

    // Faults for the reader's tests.
    bool bigEndian = false;
    uint16_t compression = 1;
    uint16_t bitsPerSample = 16;
    uint32_t stripCount = 1;
    // Strip bytes actually written (-1: all width * height samples).
    long stripBytesWritten = -1;
    // The last directory points back at the first instead of ending the chain.
    bool loopChain = false;
};

// XMP packets carrying drone-dji:RelativeAltitude as an attribute or element.
std::string xmpAttributeAltitude(const std::string& value);
std::string xmpElementAltitude(const std::string& value);

// The bytes of one TIFF frame.
std::string tiffBytes(const RawTiffSpec& spec);

// Faulty frames of the kinds drones have been seen to write.
enum class RawFrameFault {
    None,
    NoDateTimeOriginal,
    ShortDateTimeOriginal,  // fewer than six numbers
    ClockNeverSet,          // "0000:00:00 00:00:00"
    LatitudeBeyondPole,     // GPS rationals giving 135 degrees
    InfiniteAltitude,       // XMP relative altitude "inf"
};

struct RawFolderSpec {
    int count = 3;
    uint16_t width = 32;
    uint16_t height = 24;
    std::string make = "DJI";
    std::string model = "XT2";
    // Visible JPEGs written (-1: one per frame; 0: none).
    int visibleCount = -1;
    int visibleWidth = 64;
    int visibleHeight = 48;
    // XMP relative altitude of frame k: base + k (no XMP when negative).
    double relativeAltitude = 50.25;
    bool writeLogs = true;
    // The fault of frame k (none beyond the list's end).
    std::vector<RawFrameFault> faults;
};

// Frame k of a raw folder: its position, time and samples.
RawTiffSpec rawFrameSpec(const RawFolderSpec& folder, int k);
// The raw sample of frame k at (x, y).
uint16_t rawSample(int k, int x, int y);
// The names the generator gives frame k's TIFF and JPEG files.
std::wstring rawTiffName(int k);
std::wstring rawVisibleName(int k);

// Writes the raw folder; false when a file could not be written. GDI+ must
// be started when it writes visible pictures.
bool writeRawFolder(const std::wstring& folder, const RawFolderSpec& spec);

struct PreReleaseFrameSpec {
    uint16_t width = 160;
    uint16_t height = 120;
    // 16.16 fixed point: integer and fraction words.
    uint16_t offsetInteger = 20;
    uint16_t offsetFraction = 0x8000;  // offset 20.5
    uint16_t scaleInteger = 0;
    uint16_t scaleFraction = 0x0CCD;  // scale about 0.05
    std::string date = "20190501";
    std::string time = "102030";
    std::vector<int16_t> samples;  // missing ones are 0
    bool withHeader = true;
    // Bytes of the file written (-1: all).
    long truncateAt = -1;
};

// Samples per data segment of a pre-release frame.
const int kPreReleaseSamplesPerSegment = 19200;

// The bytes of one pre-release radiometric JPEG frame.
std::string preReleaseFrameBytes(const PreReleaseFrameSpec& spec);
// The temperature a pre-release frame gives for sample s.
double preReleaseTemperature(const PreReleaseFrameSpec& spec, int16_t s);

// Faults of a pre-release result-file line.
enum class PreReleaseLineFault {
    None,
    LatitudeBeyondPole,  // latitude 135 degrees
    NoDate,              // "0000/00/00 00:00:00"
};

// A pre-release folder: frames 2 s apart from 2019/05/01 10:20:30 with
// samples (k + 1) * 10 + x + y, and a result file whose line n has latitude
// 35.1 + 0.00001 n, longitude 139.2 + 0.00002 n and height
// preReleaseLineHeight(n).
struct PreReleaseFolderSpec {
    int count = 2;  // frames
    uint16_t width = 160;
    uint16_t height = 120;
    // Frame k is written as "t%05dir.jpg" and/or "T%05dmx.jpg" (k + 1); with
    // both, the "mx" files are stand-ins that cannot be read as frames.
    bool infraredNames = true;
    bool mxNames = false;
    // Seconds after the first frame's time of each result-file line (empty:
    // one line per frame at its frame's time).
    std::vector<int> lineSeconds;
    // Frames written cut off inside their data.
    std::vector<int> unreadableFrames;
    // The fault of result-file line n (none beyond the list's end).
    std::vector<PreReleaseLineFault> lineFaults;
    // Degrees Celsius of frame k, row by row (width x height values), in
    // place of the samples above where given; kept to the samples' steps.
    std::vector<std::vector<float>> temperatures;
};

bool writePreReleaseFolder(const std::wstring& folder, const PreReleaseFolderSpec& spec);
// A plain folder of `count` frames listed one line each.
bool writePreReleaseFolder(const std::wstring& folder, int count, uint16_t width, uint16_t height);
PreReleaseFrameSpec preReleaseFolderFrame(int k, uint16_t width, uint16_t height);
double preReleaseLineHeight(int n);
// The local time of a line `seconds` after the first frame's time.
tm preReleaseLineTime(int seconds);
