/*
 * Reads a TIFF held in memory by following its chain of directories and gathering the wanted
 * entries into a TiffInfo. parseTiffBytes walks the chain, hands Exif and GPS entries to
 * walkSubDirectory and the XMP packet to readRelativeAltitude, and judges the frame only after the
 * walk, from the values gathered. Offsets come from the file, so they pass through Bytes::fits
 * before anything is read there. Text results point into the caller's bytes and carry a length,
 * since they need not be terminated.
 */
#include "TiffInfo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const uint16_t kImageWidth = 256;
const uint16_t kImageLength = 257;
const uint16_t kBitsPerSample = 258;
const uint16_t kCompression = 259;
const uint16_t kMake = 271;
const uint16_t kModel = 272;
const uint16_t kStripOffsets = 273;
const uint16_t kStripByteCounts = 279;
const uint16_t kXmp = 700;
const uint16_t kExifDirectory = 34665;
const uint16_t kGpsDirectory = 34853;
const uint16_t kGpsLatitudeRef = 1;
const uint16_t kGpsLatitude = 2;
const uint16_t kGpsLongitudeRef = 3;
const uint16_t kGpsLongitude = 4;
const uint16_t kGpsAltitudeRef = 5;
const uint16_t kGpsAltitude = 6;
const uint16_t kDateTimeOriginal = 36867;
const uint16_t kSubSecTimeOriginal = 37521;
const uint16_t kTypeShort = 3;
const uint16_t kNoCompression = 1;
const char kRelativeAltitudeKey[] = "drone-dji:RelativeAltitude";
const size_t kRelativeAltitudeKeyLength = sizeof kRelativeAltitudeKey - 1;
// Each directory is visited once; a chain longer than this is not a camera's.
const size_t kMaxDirectories = 1024;

// A view of the file that owns nothing. u16 and u32 do not check their offset: the caller must
// have covered it with fits first.
struct Bytes {
    const uint8_t* data;
    size_t size;

    bool fits(uint64_t offset, uint64_t length) const
    {
        // Subtracting after the first test avoids the sum offset + length, which could wrap and
        // let a huge length pass.
        return offset <= size && length <= size - offset;
    }
    uint32_t u16(size_t offset) const { return data[offset] | (data[offset + 1] << 8); }
    uint32_t u32(size_t offset) const
    {
        // The top byte is widened to unsigned before the shift, because 0x80 or more shifted by 24
        // does not fit a signed int.
        return data[offset] | (data[offset + 1] << 8) | (data[offset + 2] << 16) |
               (static_cast<uint32_t>(data[offset + 3]) << 24);
    }
};

// One 12-byte directory entry: code at 0, type at 2, count at 4 and the value field at 8. The
// field holds either the data or its offset in the file.
struct Entry {
    uint16_t code;
    uint16_t type;
    uint32_t count;
    size_t field;  // offset of the 4-byte value field
};

Entry entryAt(const Bytes& b, size_t offset)
{
    return Entry{static_cast<uint16_t>(b.u16(offset)), static_cast<uint16_t>(b.u16(offset + 2)),
                 b.u32(offset + 4), offset + 8};
}

// The entry's single value: 16 bits for SHORT, 32 bits for LONG and
// anything else.
uint32_t scalarOf(const Bytes& b, const Entry& e)
{
    // A little-endian SHORT fills the first two bytes of the field; the other two are ignored, as
    // they may hold anything.
    return e.type == kTypeShort ? b.u16(e.field) : b.u32(e.field);
}

// Where `length` bytes of the entry's data lie: inside the value field when
// they fit in it, else at its offset. False when they do not lie in the file.
bool dataOf(const Bytes& b, const Entry& e, uint64_t length, size_t* offset)
{
    // No check is needed here, since the caller has already found the whole directory to lie in
    // the file. A reference such as "N" with its NUL has length 2 and sits in the field, while
    // three rationals take 24 bytes and are reached by offset.
    if (length <= 4) {
        *offset = e.field;
        return true;
    }
    const uint32_t at = b.u32(e.field);
    if (!b.fits(at, length))
        return false;
    *offset = at;
    return true;
}

// A text entry (count bytes) up to its first NUL within the count.
bool textOf(const Bytes& b, const Entry& e, const char** text, uint32_t* length)
{
    // On failure the outputs are left as they were, so an unusable entry does not disturb a text
    // found earlier.
    size_t offset = 0;
    if (!dataOf(b, e, e.count, &offset))
        return false;
    const uint32_t count = e.count;
    const void* nul = count ? std::memchr(b.data + offset, 0, count) : nullptr;
    *text = reinterpret_cast<const char*>(b.data + offset);
    *length = nul ? static_cast<uint32_t>(static_cast<const uint8_t*>(nul) - (b.data + offset)) : count;
    return true;
}

// Copies at most size - 1 bytes of a text into a terminated buffer.
void copyText(const char* text, size_t length, char* out, size_t size)
{
    const size_t n = length < size - 1 ? length : size - 1;
    std::memcpy(out, text, n);
    out[n] = '\0';
}

// Numerator over denominator of `count` rationals; false when one of them
// lies outside the file or has denominator 0 (a missing value).
bool rationalsOf(const Bytes& b, const Entry& e, int count, double* values)
{
    size_t offset = 0;
    // An entry may hold more rationals than asked for, but not fewer. On a false return `values`
    // may be partly filled, so callers use 0 instead.
    if (e.count < static_cast<uint32_t>(count) || !dataOf(b, e, 8u * count, &offset))
        return false;
    for (int k = 0; k < count; ++k) {
        const uint32_t numerator = b.u32(offset + 8 * k);
        const uint32_t denominator = b.u32(offset + 8 * k + 4);
        if (denominator == 0)
            return false;
        values[k] = double(numerator) / double(denominator);
    }
    return true;
}

// Gives 1, -1, or 0 for a missing or unknown letter; as a factor, 0 turns the coordinate into 0,
// the value for no position.
double signOf(const Bytes& b, const Entry& e, char positive, char negative)
{
    const char* text = nullptr;
    uint32_t length = 0;
    if (!textOf(b, e, &text, &length) || length == 0)
        return 0;
    return text[0] == positive ? 1 : (text[0] == negative ? -1 : 0);
}

void readTakenTime(const Bytes& b, const Entry& e, tm* out)
{
    const char* text = nullptr;
    uint32_t length = 0;
    *out = tm{};
    if (!textOf(b, e, &text, &length))
        return;
    char buffer[64];
    copyText(text, length, buffer, sizeof buffer);
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // All six numbers are needed, otherwise the time stays zeroed. "2024:05:17 10:20:30" gives
    // tm_year 124 and tm_mon 4.
    if (sscanf(buffer, "%4d:%4d:%4d %4d:%4d:%4d", &year, &month, &day, &hour, &minute, &second) < 6)
        return;
    out->tm_year = year - 1900;
    out->tm_mon = month - 1;
    out->tm_mday = day;
    out->tm_hour = hour;
    out->tm_min = minute;
    out->tm_sec = second;
}

int32_t readMicroseconds(const Bytes& b, const Entry& e)
{
    const char* text = nullptr;
    uint32_t length = 0;
    if (!textOf(b, e, &text, &length))
        return 0;
    char buffer[32];
    copyText(text, length, buffer, sizeof buffer);
    const double number = std::strtod(buffer, nullptr);
    double scale = 1;
    // The text is the fraction of a second, so its digit count sets the scale. The entry's count
    // includes the NUL: "123" has count 4, exponent 6 - 3 = 3, and becomes 123000.
    const long long exponent = 6 - (static_cast<long long>(e.count) - 1);
    for (long long k = 0; k < exponent; ++k)
        scale *= 10;
    // Stopping once the scale has sunk to 0 keeps a huge count from the file from running billions
    // of rounds.
    for (long long k = exponent; k < 0 && scale > 0; ++k)
        scale /= 10;
    const double value = number * scale;
    // Written as a negated test so that NaN, which strtod accepts as text, also gives 0.
    if (!(value > 0))
        return 0;
    return value >= 999999 ? 999999 : static_cast<int32_t>(value);
}

// The Exif or GPS directory at `offset`: a single directory, not a chain.
void walkSubDirectory(const Bytes& b, uint32_t offset, TiffInfo* info)
{
    // Signs and magnitudes are collected first and joined after the loop, so the order of the
    // entries does not matter.
    double latitudeSign = 0, longitudeSign = 0, latitude = 0, longitude = 0, altitude = 0;
    uint32_t altitudeRef = 0;
    if (b.fits(offset, 2)) {
        const uint32_t count = b.u16(offset);
        if (b.fits(offset + 2ull, 12ull * count)) {
            for (uint32_t k = 0; k < count; ++k) {
                const Entry e = entryAt(b, offset + 2 + 12 * k);
                double dms[3];
                switch (e.code) {
                case kGpsLatitudeRef: latitudeSign = signOf(b, e, 'N', 'S'); break;
                case kGpsLongitudeRef: longitudeSign = signOf(b, e, 'E', 'W'); break;
                case kGpsLatitude:
                    // Degrees, minutes and seconds: 48, 30 and 36 give 48 + 0.5 + 0.01 = 48.51.
                    latitude = rationalsOf(b, e, 3, dms) ? dms[0] + dms[1] / 60 + dms[2] / 3600 : 0;
                    break;
                case kGpsLongitude:
                    longitude = rationalsOf(b, e, 3, dms) ? dms[0] + dms[1] / 60 + dms[2] / 3600 : 0;
                    break;
                // The reference is a single byte held in the value field; 1 makes the altitude
                // negative below.
                case kGpsAltitudeRef: altitudeRef = b.data[e.field]; break;
                case kGpsAltitude: altitude = rationalsOf(b, e, 1, dms) ? dms[0] : 0; break;
                case kDateTimeOriginal: readTakenTime(b, e, &info->takenTime); break;
                case kSubSecTimeOriginal: info->microseconds = readMicroseconds(b, e); break;
                default: break;
                }
            }
        }
    }
    info->latitude = latitudeSign * latitude;
    info->longitude = longitudeSign * longitude;
    // An altitude already found is kept. With entries in ascending code order, XMP (700) comes
    // before the GPS directory (34853), so the relative altitude takes precedence.
    if (info->altitude == 0)
        info->altitude = altitudeRef == 1 ? -altitude : altitude;
}

void readRelativeAltitude(TiffInfo* info)
{
    const char* packet = info->xmp;
    const size_t length = info->xmpLength;
    if (length <= kRelativeAltitudeKeyLength)
        return;
    // The strict bound leaves at least one byte after the key, which packet[after] reads.
    for (size_t k = 0; k + kRelativeAltitudeKeyLength < length; ++k) {
        if (std::memcmp(packet + k, kRelativeAltitudeKey, kRelativeAltitudeKeyLength) != 0)
            continue;
        const size_t after = k + kRelativeAltitudeKeyLength;
        char buffer[64];
        // sscanf needs a terminator, which the packet may lack, so up to 63 bytes after the
        // separator are copied.
        copyText(packet + after + 1, length - after - 1, buffer, sizeof buffer);
        double value = 0;
        // XMP can write the value as an attribute, ="+35.20", or as an element, >+35.20<; both
        // give 35.2. The first occurrence of the key decides, even when no number follows it.
        if (packet[after] == '=' && sscanf(buffer, "\"%lf\"", &value) == 1)
            info->altitude = value;
        else if (packet[after] == '>' && sscanf(buffer, "%lf<", &value) == 1)
            info->altitude = value;
        return;
    }
}

}  // namespace

bool tiffTextEquals(const char* text, uint32_t length, const char* expected)
{
    const size_t n = std::strlen(expected);
    return text && length == n && std::memcmp(text, expected, n) == 0;
}

int parseTiffBytes(const uint8_t* data, size_t size, TiffInfo* info)
{
    *info = TiffInfo{};
    const Bytes b{data, size};
    if (!data || size < 8 || data[0] != 0x49 || data[1] != 0x49 || b.u16(2) != 42)
        return 0;
    // Stands in when no strip byte count entry is found: the file size, capped to fit int32_t.
    info->stripByteCount = size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(size);

    // These starting values are what a missing entry means: 1 bit per sample and no strip are
    // refused at the end, while no compression is accepted.
    uint32_t bitsPerSample = 1, compression = kNoCompression, stripCount = 0;
    uint64_t stripOffset = 0;
    std::vector<uint32_t> visited;
    for (uint32_t directory = b.u32(4); directory != 0 && visited.size() < kMaxDirectories;) {
        bool seen = false;
        for (uint32_t v : visited)
            seen = seen || v == directory;
        // A repeated directory would loop forever. A broken link ends the walk but keeps what was
        // gathered, so the frame can still be accepted.
        if (seen || !b.fits(directory, 2))
            break;
        visited.push_back(directory);
        const uint32_t count = b.u16(directory);
        // The extra 4 bytes are the link to the next directory, read after the entries.
        if (!b.fits(directory + 2ull, 12ull * count + 4))
            break;
        for (uint32_t k = 0; k < count; ++k) {
            const Entry e = entryAt(b, directory + 2 + 12 * k);
            switch (e.code) {
            case kImageWidth: info->width = static_cast<uint16_t>(scalarOf(b, e)); break;
            case kImageLength: info->height = static_cast<uint16_t>(scalarOf(b, e)); break;
            // A count above 1 means several samples per pixel; the 0 makes the final check refuse
            // it.
            case kBitsPerSample: bitsPerSample = e.count == 1 ? scalarOf(b, e) : 0; break;
            case kCompression: compression = scalarOf(b, e); break;
            case kMake: textOf(b, e, &info->make, &info->makeLength); break;
            case kModel: textOf(b, e, &info->model, &info->modelLength); break;
            case kStripOffsets:
                stripCount = e.count;
                stripOffset = scalarOf(b, e);
                break;
            case kStripByteCounts:
                info->stripByteCount = static_cast<int32_t>(scalarOf(b, e) & 0x7FFFFFFF);
                break;
            case kXmp:
                // textOf runs first, so the packet is recorded even when the altitude is already
                // known.
                if (textOf(b, e, &info->xmp, &info->xmpLength) && info->altitude == 0)
                    readRelativeAltitude(info);
                break;
            case kExifDirectory:
            case kGpsDirectory:
                walkSubDirectory(b, b.u32(e.field), info);
                break;
            default: break;
            }
        }
        directory = b.u32(directory + 2 + 12 * count);
    }

    // The 64-bit factor keeps the product from overflowing: 640 x 512 samples need 655360 bytes.
    // This size, not stripByteCount, is what must fit in the file.
    const uint64_t frameBytes = 2ull * info->width * info->height;
    if (info->width == 0 || info->height == 0 || bitsPerSample != 16 || compression != kNoCompression ||
        stripCount != 1 || !b.fits(stripOffset, frameBytes)) {
        *info = TiffInfo{};
        return 0;
    }
    // fileBuffer stays null here; a caller that goes on to exportInfraredData must set it to the
    // buffer that was parsed.
    info->strip = data + stripOffset;
    return 1;
}
