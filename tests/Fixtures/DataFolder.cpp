/*
 * Builds a converted data folder whose content can be computed in advance. A spec is turned into
 * result lines by resultFileLines, and the three-argument writeConvertedFolder puts frames,
 * pictures, result file and optional logs on disk; the shorter overload only supplies undamaged
 * lines. A caller can pass lines through damagedResultLine in between. GDI+ must be running
 * whenever visible pictures are written, because they go through saveJpeg.
 */
#include "DataFolder.h"

#include <windows.h>
#include <gdiplus.h>

#include <cmath>
#include <cstdio>
#include <memory>

#include "GPSPictureInfo.h"
#include "TempDir.h"

namespace {

// The mask wraps the ramp at 256 and the byte fills all three channels: (10, 20) gives 70 + 60 =
// 130, so 0x828282.
unsigned greyRamp(int x, int y)
{
    unsigned v = static_cast<unsigned>((x * 7 + y * 3) & 0xFF);
    return (v << 16) | (v << 8) | v;
}

bool jpegEncoder(CLSID* clsid)
{
    UINT count = 0, size = 0;
    if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0)
        return false;
    // The size is in bytes and exceeds count entries, since the strings the entries point to lie
    // in the same block; the buffer must outlive the search.
    std::unique_ptr<char[]> buffer(new char[size]);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.get());
    Gdiplus::GetImageEncoders(count, size, codecs);
    for (UINT k = 0; k < count; ++k) {
        if (wcscmp(codecs[k].MimeType, L"image/jpeg") == 0) {
            *clsid = codecs[k].Clsid;
            return true;
        }
    }
    return false;
}

// "2019/05/01 10:20:30.250000 ": the date and time a converted line starts with.
const size_t kResultDateLength = 27;

// The line without the field that starts with `label`, up to its ", ".
std::string withoutField(std::string line, const std::string& label)
{
    const size_t at = line.find(label);
    if (at == std::string::npos)
        return line;
    const size_t end = line.find(", ", at);
    // The separator goes with the field: "A:1, Gyr:2, B:3" becomes "A:1, B:3". A last field has no
    // separator after it, so everything from the label on is erased.
    line.erase(at, end == std::string::npos ? std::string::npos : end + 2 - at);
    return line;
}

}  // namespace

std::string crlfLines(const std::vector<std::string>& all)
{
    std::string out;
    for (const std::string& l : all)
        out += l + "\r\n";
    return out;
}

// A final CR LF adds no empty line, but an empty line in the middle is kept. Without a last CR LF,
// find gives npos and substr cuts the oversized length to the rest of the text.
std::vector<std::string> textLines(const std::string& text)
{
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find("\r\n", at);
        out.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 2;
    }
    return out;
}

std::wstring resultFilePath(const std::wstring& folder, const ConvertedFolderSpec& spec)
{
    return folder + L"\\" + std::wstring(spec.resultFileName.begin(), spec.resultFileName.end());
}

std::string damagedResultLine(const std::string& line, ResultLineDamage damage)
{
    // Lines too short to hold a date, such as the 19-character header line, come back unchanged;
    // substr would throw on them.
    if (line.size() < kResultDateLength)
        return line;
    switch (damage) {
    case ResultLineDamage::BlankDate: return line.substr(kResultDateLength);
    // The blank after the date is taken from the line itself, so the fields behind it keep their
    // columns.
    case ResultLineDamage::SpacesForDate: return std::string(kResultDateLength - 1, ' ') + line.substr(kResultDateLength - 1);
    // This date has 19 characters instead of 26, so the fields behind it move 7 columns to the
    // left.
    case ResultLineDamage::ExifDate: return "0000:00:00 00:00:00" + line.substr(kResultDateLength - 1);
    case ResultLineDamage::NoGyrField: return withoutField(line, "Gyr:");
    case ResultLineDamage::NoHeightField: return withoutField(line, "Height:");
    }
    return line;
}

ConvertedFolderSpec surveySpec(int count)
{
    ConvertedFolderSpec spec;
    for (int k = 0; k < count; ++k) {
        FramePicture p{};
        p.latitude = 35.1 + 0.00001 * k;
        p.longitude = 139.2 + 0.00002 * k;
        p.height = 60.0 + 0.5 * k;
        p.time.tm_year = 119;
        p.time.tm_mon = 4;
        p.time.tm_mday = 1;
        p.time.tm_hour = 10;
        p.time.tm_min = 20;
        p.time.tm_sec = 30 + 2 * k;
        p.time.tm_isdst = -1;
        // Carries seconds past 59 into the minutes: picture 15 has 30 + 30 = 60 seconds and
        // becomes 10:21:00.
        mktime(&p.time);
        // mktime also fills these derived fields; zeroing them leaves just the date and clock
        // values in the spec.
        p.time.tm_wday = p.time.tm_yday = p.time.tm_isdst = 0;
        p.microseconds = 250000 + k;
        spec.pictures.push_back(p);
    }
    return spec;
}

// One row is worth exactly one stored hundredth: picture 1 at (2, 3) gives 20 + 1 + 0.5 + 0.03 =
// 21.53, written as 2153. A frame value is a short, so temperatures must stay within 327.67.
double frameTemperature(int picture, int x, int y)
{
    return 20.0 + picture + 0.25 * x + 0.01 * y;
}

// Width and height come first as 4 bytes each, then 2 bytes per value, low byte first throughout.
// A 32 x 24 frame takes 8 + 1536 = 1544 bytes. The number of values is not checked against the
// size.
std::string datFrameBytes(int width, int height, const std::vector<short>& values)
{
    std::string out(8, '\0');
    for (int k = 0; k < 4; ++k) {
        out[k] = static_cast<char>((static_cast<unsigned>(width) >> (8 * k)) & 0xFF);
        out[4 + k] = static_cast<char>((static_cast<unsigned>(height) >> (8 * k)) & 0xFF);
    }
    for (short v : values) {
        out += static_cast<char>(static_cast<unsigned short>(v) & 0xFF);
        out += static_cast<char>((static_cast<unsigned short>(v) >> 8) & 0xFF);
    }
    return out;
}

std::string resultLineFor(const FramePicture& p)
{
    GPSPictureInfo r{};
    r.latitude = p.latitude;
    r.longitude = p.longitude;
    r.height = p.height;
    r.time = p.time;
    r.microseconds = p.microseconds;
    r.gpsFixOk = 1;
    char line[1024];
    formatResultLine(r, line, sizeof line);
    std::string s = line;
    // crlfLines adds the line end later, so one left here would be doubled.
    if (!s.empty() && s.back() == '\n')
        s.pop_back();
    return s;
}

bool saveJpeg(const std::wstring& path, int width, int height, unsigned (*colour)(int, int))
{
    Gdiplus::Bitmap bitmap(width, height, PixelFormat24bppRGB);
    if (bitmap.GetLastStatus() != Gdiplus::Ok)
        return false;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned c = colour(x, y);
            bitmap.SetPixel(x, y, Gdiplus::Color(255, (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF));
        }
    CLSID clsid;
    // The encoder lookup must come first, as Save reads the clsid it fills in.
    return jpegEncoder(&clsid) && bitmap.Save(path.c_str(), &clsid, nullptr) == Gdiplus::Ok;
}

std::vector<std::string> resultFileLines(const ConvertedFolderSpec& spec)
{
    std::vector<std::string> result;
    if (spec.writeHeader && !spec.pictures.empty()) {
        tm header = spec.pictures[0].time;
        // surveySpec leaves 0 here, which mktime would take as "no summer time" and so move a
        // summer date by an hour in some zones; -1 lets the library decide.
        header.tm_isdst = -1;
        // Adding to time_t carries across minutes and days: an offset of -5 turns 10:20:30 into
        // 10:20:25.
        time_t t = mktime(&header) + spec.headerOffsetSeconds;
        tm h;
        localtime_s(&h, &t);
        char line[64];
        snprintf(line, sizeof line, "%04d/%02d/%02d %02d:%02d:%02d", h.tm_year + 1900, h.tm_mon + 1,
                 h.tm_mday, h.tm_hour, h.tm_min, h.tm_sec);
        result.push_back(line);
    }
    for (const FramePicture& p : spec.pictures)
        result.push_back(resultLineFor(p));
    return result;
}

bool writeConvertedFolder(const std::wstring& folder, const ConvertedFolderSpec& spec)
{
    return writeConvertedFolder(folder, spec, resultFileLines(spec));
}

bool writeConvertedFolder(const std::wstring& folder, const ConvertedFolderSpec& spec,
                          const std::vector<std::string>& resultLines)
{
    bool ok = true;
    const int count = static_cast<int>(spec.pictures.size());
    // A count may exceed the number of pictures, since a frame's content depends on its index
    // alone.
    const int frames = spec.frameCount < 0 ? count : spec.frameCount;
    const int visibles = spec.visibleCount < 0 ? count : spec.visibleCount;
    wchar_t name[64];
    for (int k = 0; k < frames; ++k) {
        std::vector<short> values;
        for (int y = 0; y < spec.frameHeight; ++y)
            for (int x = 0; x < spec.frameWidth; ++x)
                values.push_back(static_cast<short>(std::lround(frameTemperature(k, x, y) * 100)));
        swprintf(name, 64, L"T%05dIR.dat", k + 1);
        // &= does not short-circuit, so the remaining files are still written after one fails.
        ok &= writeFileBytes(folder + L"\\" + name, datFrameBytes(spec.frameWidth, spec.frameHeight, values));
    }
    for (int k = 0; k < visibles; ++k) {
        swprintf(name, 64, L"T%05dVB.jpg", k + 1);
        ok &= saveJpeg(folder + L"\\" + name, spec.visibleWidth, spec.visibleHeight, greyRamp);
    }

    ok &= writeFileBytes(resultFilePath(folder, spec), crlfLines(resultLines));
    if (!spec.calibrationLines.empty())
        ok &= writeFileBytes(folder + L"\\Tavrelo_Calibration_0001.txt", crlfLines(spec.calibrationLines));
    if (!spec.flightLines.empty())
        ok &= writeFileBytes(folder + L"\\Tavrelo_Data_0001.txt", crlfLines(spec.flightLines));
    return ok;
}
