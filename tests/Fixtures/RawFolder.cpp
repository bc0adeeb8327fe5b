/*
 * Assembles radiometric TIFF frames and pre-release JPEG frames byte by byte and writes them, with
 * their logs, as folders for a reader to open. A specification goes in, a string of bytes comes
 * out, and the folder writers pass that string on to disk. ByteWriter carries the TIFF side:
 * offsets are its current size, so data that others point to is written first or patched in
 * afterwards. Sample values, positions and times follow from the frame index, so expected results
 * can be computed without reading the files. Faults are put in per frame or per log line.
 */
#include "RawFolder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "DataFolder.h"
#include "GPSPictureInfo.h"
#include "TempDir.h"

namespace {

const uint16_t kAscii = 2, kShort = 3, kLong = 4, kRational = 5, kByte = 1;

struct TiffEntry {
    uint16_t code;
    uint16_t type;
    // Number of values, not bytes: three rationals count 3 and take 24 bytes.
    uint32_t count;
    std::string data;  // the value's bytes, little-endian
};

// Collects a TIFF file in memory. Offsets count from the first byte collected, so the file header
// has to be written before anything else.
class ByteWriter {
public:
    explicit ByteWriter(bool bigEndian) : big_(bigEndian) {}
    std::string& bytes() { return out_; }
    uint32_t size() const { return static_cast<uint32_t>(out_.size()); }
    void u16(uint16_t v) { put(v, 2); }
    void u32(uint32_t v) { put(v, 4); }
    // Overwrites four bytes that were written earlier, in the file's byte order. The field must
    // already exist, because nothing is appended here.
    void patch32(uint32_t at, uint32_t v)
    {
        for (int k = 0; k < 4; ++k)
            out_[at + k] = static_cast<char>(v >> (8 * (big_ ? 3 - k : k)));
    }
    // TIFF wants directories and separately stored values to begin at even offsets.
    void align()
    {
        if (out_.size() % 2)
            out_ += '\0';
    }

    // Writes a directory at the end; returns its offset and where its
    // next-directory field lies.
    uint32_t directory(const std::vector<TiffEntry>& entries, uint32_t* nextField,
                       std::vector<uint32_t>* valueFields = nullptr)
    {
        align();
        const uint32_t at = size();
        u16(static_cast<uint16_t>(entries.size()));
        std::vector<uint32_t> fields;
        // Entries are written in the order given. TIFF asks for ascending codes, so callers must
        // list them that way.
        for (const TiffEntry& e : entries) {
            u16(e.code);
            u16(e.type);
            u32(e.count);
            fields.push_back(size());
            // A value of up to four bytes sits in the field itself, filled up with zeros. A longer
            // one leaves zeros here for now, to be replaced by its offset.
            std::string inline4 = e.data.size() <= 4 ? e.data : std::string();
            inline4.resize(4, '\0');
            out_ += inline4;
        }
        *nextField = size();
        u32(0);
        // Long values follow in a second pass, because the entries and the next-directory field
        // have to stay in one piece.
        for (size_t k = 0; k < entries.size(); ++k) {
            if (entries[k].data.size() <= 4)
                continue;
            align();
            patch32(fields[k], size());
            out_ += entries[k].data;
        }
        if (valueFields)
            *valueFields = fields;
        return at;
    }

private:
    void put(uint32_t v, int n)
    {
        // Picks the bytes from the top down for big-endian and from the bottom up otherwise: 42 as
        // two bytes is 00 2A or 2A 00.
        for (int k = 0; k < n; ++k)
            out_ += static_cast<char>(v >> (8 * (big_ ? n - 1 - k : k)));
    }
    bool big_;
    std::string out_;
};

std::string le16(uint16_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
// The low half comes first: 0x00010002 becomes 02 00 01 00.
std::string le32(uint32_t v) { return le16(static_cast<uint16_t>(v & 0xFFFF)) + le16(static_cast<uint16_t>(v >> 16)); }

TiffEntry shortEntry(uint16_t code, uint16_t v) { return TiffEntry{code, kShort, 1, le16(v)}; }
TiffEntry longEntry(uint16_t code, uint32_t v) { return TiffEntry{code, kLong, 1, le32(v)}; }
// The count includes the closing zero byte, as TIFF requires: a text of three letters counts 4 and
// still fits into the entry itself.
TiffEntry asciiEntry(uint16_t code, const std::string& text)
{
    return TiffEntry{code, kAscii, static_cast<uint32_t>(text.size() + 1), text + std::string(1, '\0')};
}
// Numerator and denominator take four bytes each, so even a single rational is too long for the
// entry and is stored behind the directory.
TiffEntry rationalEntry(uint16_t code, const Rational* values, int n)
{
    std::string data;
    for (int k = 0; k < n; ++k)
        data += le32(values[k].first) + le32(values[k].second);
    return TiffEntry{code, kRational, static_cast<uint32_t>(n), data};
}

// Local time `seconds` after 2019/05/01 10:20:30.
tm timeAfterStart(int seconds)
{
    tm t{};
    t.tm_year = 119;
    t.tm_mon = 4;
    t.tm_mday = 1;
    t.tm_hour = 10;
    t.tm_min = 20;
    // Negative values and values past the minute are allowed, as mktime carries them over: 45
    // gives 75 seconds, which becomes 10:21:15.
    t.tm_sec = 30 + seconds;
    t.tm_isdst = -1;
    mktime(&t);
    // Filled in by mktime; cleared so that just the date and the clock time remain, independent of
    // the time zone's daylight rule.
    t.tm_wday = t.tm_yday = t.tm_isdst = 0;
    return t;
}

// Frames follow every two seconds. Negative k gives times before the first frame, as the
// calibration log needs.
tm frameTime(int k)
{
    return timeAfterStart(2 * k);
}

// The masks let each ramp wrap within its own byte: x = 52 gives 260, kept as 4, instead of
// spilling into the next channel.
unsigned visibleColour(int x, int y)
{
    return static_cast<unsigned>(((x * 5) & 0xFF) << 16 | ((y * 9) & 0xFF) << 8 | 0x40);
}

}  // namespace

// The altitude as an attribute. The text is inserted as it stands, so a value such as "inf" passes
// through. The absolute altitude beside it is fixed, so a reader that takes the wrong one gets 90.
std::string xmpAttributeAltitude(const std::string& value)
{
    return "<x:xmpmeta><rdf:Description drone-dji:AbsoluteAltitude=\"+90.00\" drone-dji:RelativeAltitude=\"" + value +
           "\" drone-dji:GimbalYawDegree=\"+0.00\"/></x:xmpmeta>";
}

// The same altitude written as an element of its own, the other form XMP allows for a simple
// property.
std::string xmpElementAltitude(const std::string& value)
{
    return "<x:xmpmeta><rdf:Description><drone-dji:RelativeAltitude>" + value +
           "</drone-dji:RelativeAltitude></rdf:Description></x:xmpmeta>";
}

// Lays the file out as header, Exif directory, GPS directory, main directory and pixel strip. The
// two sub-directories come before the main one because its entries hold their offsets.
std::string tiffBytes(const RawTiffSpec& spec)
{
    ByteWriter w(spec.bigEndian);
    w.bytes() += spec.bigEndian ? "MM" : "II";
    w.u16(42);
    w.u32(0);  // first directory, patched below

    const long sampleCount = long(spec.width) * spec.height;
    char stamp[32];
    snprintf(stamp, sizeof stamp, "%04d:%02d:%02d %02d:%02d:%02d", spec.taken.tm_year + 1900, spec.taken.tm_mon + 1,
             spec.taken.tm_mday, spec.taken.tm_hour, spec.taken.tm_min, spec.taken.tm_sec);
    uint32_t unusedNext = 0;
    std::vector<TiffEntry> exifEntries;
    // takenText, when set, replaces the formatted time and is written unchecked, which allows
    // malformed dates. Without writeTaken the entry is left out.
    if (spec.writeTaken)
        exifEntries.push_back(asciiEntry(36867, spec.takenText.empty() ? std::string(stamp) : spec.takenText));
    exifEntries.push_back(asciiEntry(37521, spec.subSeconds));
    const uint32_t exif = w.directory(exifEntries, &unusedNext);
    uint32_t gps = 0;
    if (spec.writeGps) {
        // An empty hemisphere reference leaves its entry out, while the coordinate itself is still
        // written.
        std::vector<TiffEntry> entries;
        if (!spec.latitudeRef.empty())
            entries.push_back(asciiEntry(1, spec.latitudeRef));
        entries.push_back(rationalEntry(2, spec.latitude, 3));
        if (!spec.longitudeRef.empty())
            entries.push_back(asciiEntry(3, spec.longitudeRef));
        entries.push_back(rationalEntry(4, spec.longitude, 3));
        entries.push_back(TiffEntry{5, kByte, 1, std::string(1, static_cast<char>(spec.altitudeRef))});
        entries.push_back(rationalEntry(6, &spec.gpsAltitude, 1));
        gps = w.directory(entries, &unusedNext);
    }

    // The order of this list matters beyond the ascending codes: the strip offset has to follow as
    // the seventh entry, because it is patched by its index further down.
    std::vector<TiffEntry> main = {shortEntry(256, spec.width), shortEntry(257, spec.height),
                                   shortEntry(258, spec.bitsPerSample), shortEntry(259, spec.compression),
                                   asciiEntry(271, spec.make), asciiEntry(272, spec.model)};
    const uint32_t stripOffset = 0;  // patched once the strip is written
    if (spec.stripCount == 1) {
        main.push_back(longEntry(273, stripOffset));
        main.push_back(longEntry(277, 1));
        main.push_back(longEntry(279, static_cast<uint32_t>(2 * sampleCount)));
    } else {
        std::string offsets, counts;
        const uint32_t each = static_cast<uint32_t>(2 * sampleCount / spec.stripCount);
        for (uint32_t k = 0; k < spec.stripCount; ++k) {
            offsets += le32(stripOffset + k * each);
            counts += le32(each);
        }
        main.push_back(TiffEntry{273, kLong, spec.stripCount, offsets});
        main.push_back(longEntry(277, 1));
        main.push_back(TiffEntry{279, kLong, spec.stripCount, counts});
    }
    if (!spec.xmp.empty())
        main.push_back(TiffEntry{700, kByte, static_cast<uint32_t>(spec.xmp.size()), spec.xmp});
    main.push_back(longEntry(34665, exif));
    if (spec.writeGps)
        main.push_back(longEntry(34853, gps));
    uint32_t next = 0;
    std::vector<uint32_t> fields;
    const uint32_t first = w.directory(main, &next, &fields);
    // Byte 4 of the header holds the offset of the first directory, which is known only now.
    w.patch32(4, first);
    if (spec.loopChain) {
        // A second directory whose successor is the first again.
        uint32_t secondNext = 0;
        const uint32_t second = w.directory({shortEntry(256, spec.width)}, &secondNext);
        // The chain now runs from the main directory to the second and back, so a reader that
        // follows it without a limit would never finish.
        w.patch32(next, second);
        w.patch32(secondNext, first);
    }

    // The strip last, so that a short strip is also a short file.
    w.align();
    // fields[6] is the value field of entry 273, the strip offset. An entry added before it in the
    // list would shift this index.
    if (spec.stripCount == 1)
        w.patch32(fields[6], w.size());
    // A negative stripBytesWritten means the whole strip. Other values change the bytes written
    // but not the size the directory states: a 4 x 2 frame states 16 bytes, and 10 leaves five
    // samples.
    const long written = spec.stripBytesWritten < 0 ? 2 * sampleCount : spec.stripBytesWritten;
    std::string strip;
    // Samples missing from the specification are written as zero, so a short list still gives a
    // full frame.
    for (long k = 0; k < sampleCount; ++k)
        strip += le16(k < long(spec.samples.size()) ? spec.samples[k] : 0);
    strip.resize(static_cast<size_t>(written), '\0');
    w.bytes() += strip;
    return w.bytes();
}

// Different steps along x and y make swapped axes show up, and the step per frame tells frames
// apart: frame 1 at (2, 3) gives 7329 + 25 + 6 + 3 = 7363.
uint16_t rawSample(int k, int x, int y)
{
    return static_cast<uint16_t>(7329 + 25 * k + 3 * x + y);
}

// File numbers start at 1 while k starts at 0. The visible picture of the same frame carries the
// same number.
std::wstring rawTiffName(int k)
{
    wchar_t name[32];
    swprintf(name, 32, L"DJI_%04d_R.tif", k + 1);
    return name;
}

std::wstring rawVisibleName(int k)
{
    wchar_t name[32];
    swprintf(name, 32, L"DJI_%04d.jpg", k + 1);
    return name;
}

// Describes frame k of a folder. The values differ from frame to frame, so a reader that mixes
// frames up is noticed.
RawTiffSpec rawFrameSpec(const RawFolderSpec& folder, int k)
{
    RawTiffSpec s;
    s.width = folder.width;
    s.height = folder.height;
    s.make = folder.make;
    s.model = folder.model;
    // Only the seconds move; degrees and minutes keep their defaults. Frame 0 has 12.34 seconds of
    // latitude and frame 1 has 12.41.
    s.latitude[2] = Rational{static_cast<uint32_t>(1234 + 7 * k), 100};
    s.longitude[2] = Rational{static_cast<uint32_t>(5678 + 11 * k), 100};
    s.gpsAltitude = Rational{static_cast<uint32_t>(1205 + k), 10};
    // A negative relative altitude leaves the XMP packet out, so the frame carries its GPS
    // altitude alone. Otherwise the height rises by one metre per frame.
    if (folder.relativeAltitude >= 0) {
        char value[32];
        snprintf(value, sizeof value, "+%.2f", folder.relativeAltitude + k);
        s.xmp = xmpAttributeAltitude(value);
    }
    s.taken = frameTime(k);
    char sub[8];
    snprintf(sub, sizeof sub, "%03d", 250 + k);
    s.subSeconds = sub;
    for (int y = 0; y < folder.height; ++y)
        for (int x = 0; x < folder.width; ++x)
            s.samples.push_back(rawSample(k, x, y));
    // Applied last, so that a fault overrides the regular value set above. Frames beyond the end
    // of the fault list get none.
    switch (k < static_cast<int>(folder.faults.size()) ? folder.faults[k] : RawFrameFault::None) {
    case RawFrameFault::None: break;
    case RawFrameFault::NoDateTimeOriginal: s.writeTaken = false; break;
    case RawFrameFault::ShortDateTimeOriginal: s.takenText = "2019:05:01 10:20"; break;
    case RawFrameFault::ClockNeverSet: s.takenText = "0000:00:00 00:00:00"; break;
    case RawFrameFault::LatitudeBeyondPole: s.latitude[0] = Rational{135, 1}; break;
    case RawFrameFault::InfiniteAltitude: s.xmp = xmpAttributeAltitude("inf"); break;
    }
    return s;
}

bool writeRawFolder(const std::wstring& folder, const RawFolderSpec& spec)
{
    bool ok = true;
    // A negative count stands for one visible picture per frame; other values allow folders where
    // the two numbers differ.
    const int visibles = spec.visibleCount < 0 ? spec.count : spec.visibleCount;
    // The results are gathered with &=, which does not short-circuit, so the remaining files are
    // still written after a failure.
    for (int k = 0; k < spec.count; ++k)
        ok &= writeFileBytes(folder + L"\\" + rawTiffName(k), tiffBytes(rawFrameSpec(spec, k)));
    for (int k = 0; k < visibles; ++k)
        ok &= saveJpeg(folder + L"\\" + rawVisibleName(k), spec.visibleWidth, spec.visibleHeight, visibleColour);
    if (spec.writeLogs) {
        std::vector<std::string> calibration, flight;
        // Both logs have five lines whatever the frame count. The calibration lines run from
        // 10:20:10 to 10:20:18, before the first frame, at about 70 m; the flight lines start at
        // 10:20:30 and 120 m.
        for (int k = 0; k < 5; ++k) {
            GPSPictureInfo r{};
            r.latitude = 35.1;
            r.longitude = 139.2;
            r.height = 70.0 + 0.1 * k;
            r.time = frameTime(-10 + k);
            r.gpsFixOk = 1;
            char line[1024];
            formatFlightDataLine(r, line, sizeof line);
            // The last character of the formatted text is cut off before the lines go to
            // crlfLines, so the text must not be empty.
            calibration.push_back(std::string(line, std::strlen(line) - 1));
            r.height = 120.0 + k;
            r.time = frameTime(k);
            formatFlightDataLine(r, line, sizeof line);
            flight.push_back(std::string(line, std::strlen(line) - 1));
        }
        ok &= writeFileBytes(folder + L"\\Tavrelo_Calibration_0001.txt", crlfLines(calibration));
        ok &= writeFileBytes(folder + L"\\Tavrelo_Data_0001.txt", crlfLines(flight));
    }
    return ok;
}

// Builds a JPEG-like stream of markers and segments: one to skip, an optional header, the samples
// in blocks and the end marker. Segment lengths are big-endian and count their own two bytes,
// while the fields inside are little-endian.
std::string preReleaseFrameBytes(const PreReleaseFrameSpec& spec)
{
    std::string out = "\xFF\xD8";
    // An APP1 segment that the reader passes over whole.
    out += "\xFF\xE1";
    // The braces make a string of the two bytes 0 and 8, the segment's length: two for itself and
    // six for the text below. Round brackets would mean something else.
    out += std::string{0, 8};
    // The explicit size keeps the two zero bytes, at which a plain literal would end.
    out += std::string("Exif\0\0", 6);
    if (spec.withHeader) {
        // The length field is part of this block, so the offsets below count from the first length
        // byte, not from the marker. 376 is stored as 01 78.
        std::string header(376, '\0');
        header[0] = static_cast<char>(376 >> 8);
        header[1] = static_cast<char>(376 & 0xFF);
        auto put16 = [&header](size_t at, uint16_t v) {
            header[at] = static_cast<char>(v & 0xFF);
            header[at + 1] = static_cast<char>(v >> 8);
        };
        put16(184, spec.width);
        put16(186, spec.height);
        // Offset and scale are split into a 16-bit fraction and a 16-bit integer part, which
        // preReleaseTemperature puts together again.
        put16(206, spec.offsetFraction);
        put16(208, spec.offsetInteger);
        put16(210, spec.scaleFraction);
        put16(212, spec.scaleInteger);
        // A shorter text leaves zeros behind it and a longer one is cut, so neither reaches into
        // the neighbouring fields.
        std::memcpy(&header[356], spec.date.data(), std::min<size_t>(8, spec.date.size()));
        std::memcpy(&header[368], spec.time.data(), std::min<size_t>(6, spec.time.size()));
        out += "\xFF\xEA" + header;
    }
    const long total = long(spec.width) * spec.height;
    // One segment cannot hold a large frame because its length field has 16 bits: 56 bytes plus
    // two per sample must stay within 65535, which limits a segment to 32739 samples.
    for (long start = 0; start < total; start += kPreReleaseSamplesPerSegment) {
        const long n = std::min<long>(kPreReleaseSamplesPerSegment, total - start);
        // Two length bytes, 54 bytes of zeros and the samples: 100 samples give 256, stored as 01
        // 00.
        const long length = 2 + 54 + 2 * n;
        out += "\xFF\xEB";
        out += static_cast<char>((length >> 8) & 0xFF);
        out += static_cast<char>(length & 0xFF);
        out += std::string(54, '\0');
        for (long k = start; k < start + n; ++k)
            out += le16(static_cast<uint16_t>(k < long(spec.samples.size()) ? spec.samples[k] : 0));
    }
    out += "\xFF\xD9";
    // A negative value keeps the stream whole, and a value at or past its end changes nothing.
    if (spec.truncateAt >= 0 && spec.truncateAt < long(out.size()))
        out.resize(static_cast<size_t>(spec.truncateAt));
    return out;
}

// Converts a stored sample by the header's fixed-point numbers: an integer part of 20 with a
// fraction of 32768 makes 20.5.
double preReleaseTemperature(const PreReleaseFrameSpec& spec, int16_t s)
{
    const double offset = spec.offsetInteger + spec.offsetFraction / 65536.0;
    const double scale = spec.scaleInteger + spec.scaleFraction / 65536.0;
    return s * scale + offset;
}

PreReleaseFrameSpec preReleaseFolderFrame(int k, uint16_t width, uint16_t height)
{
    PreReleaseFrameSpec s;
    s.width = width;
    s.height = height;
    const tm t = frameTime(k);
    char date[16], time[16];
    // Eight digits of date and six of time, exactly the room the frame header has for them.
    snprintf(date, sizeof date, "%04d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    snprintf(time, sizeof time, "%02d%02d%02d", t.tm_hour, t.tm_min, t.tm_sec);
    s.date = date;
    s.time = time;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            s.samples.push_back(static_cast<int16_t>((k + 1) * 10 + x + y));
    return s;
}

namespace {

// Inverse of preReleaseTemperature, whose offset and scale are recovered from samples 0 and 1. The
// scale must not be zero. With offset 20 and scale 0.5, 21.3 gives 2.6 and is stored as 3, which
// reads back as 21.5.
std::vector<int16_t> preReleaseSamples(const PreReleaseFrameSpec& frame, const std::vector<float>& temperatures)
{
    const double offset = preReleaseTemperature(frame, 0);
    const double scale = preReleaseTemperature(frame, 1) - offset;
    std::vector<int16_t> samples;
    // Limited before the cast, because converting a double outside the range of int16_t is
    // undefined.
    for (float t : temperatures)
        samples.push_back(static_cast<int16_t>(std::max(-32768.0, std::min(32767.0, std::round((t - offset) / scale)))));
    return samples;
}

std::wstring preReleaseFrameName(int k, bool mx)
{
    wchar_t name[32];
    swprintf(name, 32, mx ? L"T%05dmx.jpg" : L"t%05dir.jpg", k + 1);
    return name;
}

}  // namespace

bool writePreReleaseFolder(const std::wstring& folder, const PreReleaseFolderSpec& spec)
{
    bool ok = true;
    for (int k = 0; k < spec.count; ++k) {
        const bool unreadable = std::find(spec.unreadableFrames.begin(), spec.unreadableFrames.end(), k)
                                != spec.unreadableFrames.end();
        PreReleaseFrameSpec frame = preReleaseFolderFrame(k, spec.width, spec.height);
        // Frames beyond the end of the temperature list keep the ramp of preReleaseFolderFrame.
        if (k < static_cast<int>(spec.temperatures.size()))
            frame.samples = preReleaseSamples(frame, spec.temperatures[k]);
        if (unreadable)
            frame.truncateAt = static_cast<long>(preReleaseFrameBytes(frame).size()) / 2;
        const std::string bytes = preReleaseFrameBytes(frame);
        if (spec.infraredNames)
            ok &= writeFileBytes(folder + L"\\" + preReleaseFrameName(k, false), bytes);
        // When both names are wanted, the mx files hold plain text instead of a frame, so a reader
        // that opens the wrong one fails. On their own they carry the real frames.
        if (spec.mxNames)
            ok &= writeFileBytes(folder + L"\\" + preReleaseFrameName(k, true),
                                 spec.infraredNames ? std::string("not a frame") : bytes);
    }
    // An empty list means one line per frame at the frame's own time, two seconds apart. A given
    // list may have more or fewer lines than there are frames.
    std::vector<int> lineSeconds = spec.lineSeconds;
    if (lineSeconds.empty())
        for (int k = 0; k < spec.count; ++k)
            lineSeconds.push_back(2 * k);
    std::vector<std::string> result;
    {
        const tm t = timeAfterStart(0);
        char line[64];
        snprintf(line, sizeof line, "%04d/%02d/%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                 t.tm_hour, t.tm_min, t.tm_sec);
        // The result file opens with a line that holds the start time alone, ahead of the position
        // lines.
        result.push_back(line);
    }
    for (size_t n = 0; n < lineSeconds.size(); ++n) {
        FramePicture p{};
        // Each line moves a little, about a metre north per step, so lines can be told apart by
        // position as well as by height.
        p.latitude = 35.1 + 0.00001 * n;
        p.longitude = 139.2 + 0.00002 * n;
        p.height = preReleaseLineHeight(static_cast<int>(n));
        p.time = timeAfterStart(lineSeconds[n]);
        p.microseconds = 0;
        // The fault list may be shorter than the lines; the rest stay as they are.
        switch (n < spec.lineFaults.size() ? spec.lineFaults[n] : PreReleaseLineFault::None) {
        case PreReleaseLineFault::None: break;
        case PreReleaseLineFault::LatitudeBeyondPole: p.latitude = 135; break;
        case PreReleaseLineFault::NoDate:
            p.time = tm{};
            // A tm counts months from 0 and years from 1900, so these values stand for month 0 of
            // year 0, together with day 0 from the cleared struct.
            p.time.tm_mon = -1;
            p.time.tm_year = -1900;
            break;
        }
        result.push_back(resultLineFor(p));
    }
    ok &= writeFileBytes(folder + L"\\Tavrelo_Result20190501102030.txt", crlfLines(result));
    return ok;
}

// Short form that leaves the other settings at the defaults of PreReleaseFolderSpec.
bool writePreReleaseFolder(const std::wstring& folder, int count, uint16_t width, uint16_t height)
{
    PreReleaseFolderSpec spec;
    spec.count = count;
    spec.width = width;
    spec.height = height;
    return writePreReleaseFolder(folder, spec);
}

// The height written in result line n, starting at 60 m. The folder writer calls this too, so
// expected and written values cannot drift apart.
double preReleaseLineHeight(int n)
{
    return 60.0 + n;
}

// Makes the file-local clock available to callers, who can compare a line's time with the value it
// was written from.
tm preReleaseLineTime(int seconds)
{
    return timeAfterStart(seconds);
}
