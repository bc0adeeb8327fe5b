// Generator of converted data folders (result file, ".dat" temperature
// frames, numbered visible pictures, sensor logs) with known content.
#pragma once
#include <ctime>
#include <string>
#include <vector>

struct FramePicture {
    double latitude;   // degrees
    double longitude;  // degrees
    double height;     // metres (GPS)
    tm time;           // local time of the shot
    int microseconds;
};

struct ConvertedFolderSpec {
    std::vector<FramePicture> pictures;
    int frameWidth = 32;
    int frameHeight = 24;
    int visibleWidth = 160;
    int visibleHeight = 120;
    // Visible pictures written (-1: one per picture).
    int visibleCount = -1;
    // Temperature frames written (-1: one per picture).
    int frameCount = -1;
    // Seconds from the first picture's time to the header line's time.
    long headerOffsetSeconds = 0;
    bool writeHeader = true;
    // Lines of the calibration log (none: no log is written).
    std::vector<std::string> calibrationLines;
    std::vector<std::string> flightLines;
    std::string resultFileName = "Tavrelo_Result20190501102030.txt";
};

// A plain survey of `count` pictures 2 s apart from 2019/05/01 10:20:30,
// starting at latitude 35.1, longitude 139.2 and stepping north-east.
ConvertedFolderSpec surveySpec(int count);

// The temperature (degrees C) that frame `picture` holds at pixel (x, y).
double frameTemperature(int picture, int x, int y);

// Writes the folder; false when any file could not be written.
bool writeConvertedFolder(const std::wstring& folder, const ConvertedFolderSpec& spec);
// The lines of the result file writeConvertedFolder writes, without their ends.
std::vector<std::string> resultFileLines(const ConvertedFolderSpec& spec);
// Writes the folder with `resultLines` as its result file's lines.
bool writeConvertedFolder(const std::wstring& folder, const ConvertedFolderSpec& spec,
                          const std::vector<std::string>& resultLines);

// A ".dat" frame of the given size whose hundredths are `values` (row-major).
std::string datFrameBytes(int width, int height, const std::vector<short>& values);

// A sensor line in the result file's form for the given picture.
std::string resultLineFor(const FramePicture& p);

// Lines joined with CR LF ends, as the program's text files hold them, and
// the lines of such a text without their ends.
std::string crlfLines(const std::vector<std::string>& lines);
std::vector<std::string> textLines(const std::string& text);

// The result file writeConvertedFolder writes into `folder`.
std::wstring resultFilePath(const std::wstring& folder, const ConvertedFolderSpec& spec);

// Damage seen in result-file lines that other tools or a damaged card left:
// the date left blank, spaces or an EXIF date ("0000:00:00 00:00:00") in
// its place, a field dropped.
enum class ResultLineDamage { BlankDate, SpacesForDate, ExifDate, NoGyrField, NoHeightField };
// A line of the form resultLineFor writes, with that damage.
std::string damagedResultLine(const std::string& line, ResultLineDamage damage);

// Saves a width x height picture filled by `colour(x, y)` (0xRRGGBB) as a
// JPEG through GDI+; GDI+ must be started.
bool saveJpeg(const std::wstring& path, int width, int height, unsigned (*colour)(int, int));
