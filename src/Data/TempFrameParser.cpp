/*
 * Turns the bytes of both frame formats into new[] arrays of degrees that the caller frees with
 * delete[]. The \".dat\" parser checks the header's size against the bytes and converts the values
 * in one pass. The pre-release parser walks the file word by word: a header segment supplies size,
 * scaling and time stamp and allocates the frame, and the data segments after it fill the frame in
 * order. Sizes are handed out only together with a complete frame.
 */
#include "TempFrame.h"

#include <new>

namespace {

// Markers and segment lengths are big-endian, as in JPEG; the other binary numbers read from these
// segments are little-endian.
const int kSegmentApp1 = 0xFFE1;
const int kSegmentHeader = 0xFFEA;
const int kSegmentData = 0xFFEB;
// The header segment's fields, counted from its length word.
const size_t kHeaderBytes = 376;
// Bytes between a data segment's length word and its first sample.
const size_t kDataSkip = 54;
// Upper limit of samples taken from one segment; a frame of 50000 takes 19200, 19200 and 11600.
const int kSamplesPerSegment = 19200;

int32_t int32At(const uint8_t* p)
{
    // The top byte is widened to unsigned first, because shifting 0x80 or more by 24 would
    // overflow an int. A set top bit gives a negative number, which the size checks reject.
    return static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

// Gives 0 to 65535; callers that need a signed value cast to int16_t, so the bytes 9C FF are read
// as 65436 and become -100.
unsigned u16le(const uint8_t* p) { return p[0] | (p[1] << 8); }
unsigned u16be(const uint8_t* p) { return (p[0] << 8) | p[1]; }

// A fixed-point 16.16 number stored as fraction word, then integer word.
double fixedPoint(const uint8_t* p)
{
    // The bytes 00 80 01 00 give 1 + 32768 / 65536 = 1.5. Both words are unsigned, so the result
    // is never negative.
    return u16le(p + 2) + u16le(p) / 65536.0;
}

// Digits as the frame's firmware writes them: each character's code minus
// that of "0", so other characters give whatever that arithmetic gives.
int digitValue(const uint8_t* p, int n)
{
    int value = 0;
    for (int k = 0; k < n; ++k)
        value = value * 10 + (p[k] - '0');
    return value;
}

// The byte 0xFF in the date or time marks a stamp that was never set.
bool stampSet(const uint8_t* header)
{
    // These are the same 8 date and 6 time characters that the parser later passes to digitValue.
    for (int k = 0; k < 8; ++k)
        if (header[356 + k] == 0xFF)
            return false;
    for (int k = 0; k < 6; ++k)
        if (header[368 + k] == 0xFF)
            return false;
    return true;
}

float* fail(float* frame, int* width, int* height)
{
    // `frame` may be null here, as delete[] then does nothing.
    delete[] frame;
    *width = 0;
    *height = 0;
    return nullptr;
}

}  // namespace

uint64_t temperatureFrameFileSize(const uint8_t* data, size_t size)
{
    if (!data || size < kFrameHeaderBytes)
        return 0;
    const int32_t w = int32At(data), h = int32At(data + 4);
    if (w <= 0 || h <= 0)
        return 0;
    // Computed in 64 bits, where even two sizes of 2^31 - 1 do not overflow. A 640 x 480 frame
    // gives 8 + 614400 = 614408.
    return kFrameHeaderBytes + 2ull * uint64_t(w) * uint64_t(h);
}

float* parseTemperatureFrame(const uint8_t* data, size_t size, int* width, int* height)
{
    *width = 0;
    *height = 0;
    const uint64_t needed = temperatureFrameFileSize(data, size);
    // Checked before allocating, so a false header cannot ask for more values than the bytes hold.
    // Surplus bytes are accepted and ignored.
    if (needed == 0 || needed > size)
        return nullptr;
    const int32_t w = int32At(data), h = int32At(data + 4);
    const size_t count = size_t(w) * size_t(h);
    float* frame = new (std::nothrow) float[count];
    if (!frame)
        return nullptr;
    const uint8_t* values = data + kFrameHeaderBytes;
    for (size_t k = 0; k < count; ++k)
        frame[k] = static_cast<float>(static_cast<int16_t>(u16le(values + 2 * k)) / 100.0);
    *width = w;
    *height = h;
    return frame;
}

// Succeeds at one point only, when the last sample is stored; every other way out of the loop ends
// in fail(). `time` is written at the header, so it may be set even though the result is null.
float* parsePreReleaseFrame(const uint8_t* data, size_t size, int* width, int* height, tm* time)
{
    *width = 0;
    *height = 0;
    float* frame = nullptr;
    size_t total = 0, filled = 0;
    int w = 0, h = 0;
    double offset = 0, scale = 0;
    size_t pos = 0;
    // Unknown words are stepped over two bytes at a time, so a marker is found only at an even
    // distance from where the previous step stopped.
    while (data && pos + 2 <= size) {
        const unsigned word = u16be(data + pos);
        pos += 2;
        if (word == kSegmentApp1) {
            if (pos + 2 > size)
                break;
            const unsigned length = u16be(data + pos);
            pos += 2;
            // The length includes its own two bytes; below 2 the unsigned subtraction would wrap
            // around.
            if (length < 2)
                break;
            // This may move past the end; the loop condition then stops the scan, so `size - pos`
            // in the branches cannot wrap.
            pos += length - 2;
        } else if (word == kSegmentHeader) {
            if (size - pos < kHeaderBytes)
                break;
            const uint8_t* header = data + pos;
            const size_t length = u16be(header);
            if (length < kHeaderBytes)
                break;
            w = static_cast<int>(u16le(header + 184));
            h = static_cast<int>(u16le(header + 186));
            offset = fixedPoint(header + 206);
            scale = fixedPoint(header + 210);
            if (!stampSet(header))
                break;
            total = size_t(w) * size_t(h);
            // The samples must fit in the remaining bytes before anything is allocated for them.
            if (total == 0 || 2 * total > size - pos)
                break;
            // A further header starts over: the earlier frame is dropped and filling begins again
            // at 0.
            delete[] frame;
            frame = new (std::nothrow) float[total];
            if (!frame)
                break;
            filled = 0;
            if (time) {
                *time = tm{};
                // tm counts years from 1900 and months from 0: \"2021\" is stored as 121 and
                // \"03\" as 2.
                time->tm_year = digitValue(header + 356, 4) - 1900;
                time->tm_mon = digitValue(header + 360, 2) - 1;
                time->tm_mday = digitValue(header + 362, 2);
                time->tm_hour = digitValue(header + 368, 2);
                time->tm_min = digitValue(header + 370, 2);
                time->tm_sec = digitValue(header + 372, 2);
            }
            pos += length;
        } else if (word == kSegmentData) {
            // Samples need the size and scaling of a header, so data ahead of one ends the scan.
            if (!frame || size - pos < 2 + kDataSkip)
                break;
            pos += 2 + kDataSkip;
            size_t n = total - filled;
            if (n > size_t(kSamplesPerSegment))
                n = kSamplesPerSegment;
            if ((size - pos) / 2 < n)
                break;
            // A raw value of -10 with scale 0.5 and offset 20 gives 15 degrees. `pos` advances
            // along with k and ends behind the last sample taken.
            for (size_t k = 0; k < n; ++k, pos += 2)
                frame[filled + k] = static_cast<float>(static_cast<int16_t>(u16le(data + pos)) * scale + offset);
            filled += n;
            if (filled == total) {
                *width = w;
                *height = h;
                return frame;
            }
        }
    }
    return fail(frame, width, height);
}
