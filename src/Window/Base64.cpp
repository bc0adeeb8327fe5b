/*
 * Turns bytes into Base64 text and back, with the variant number choosing the alphabet, padding
 * and line breaks. Encoding works out the full output size first, then writes through one small
 * helper that puts in the line breaks. Decoding collects 6-bit values in groups of four and writes
 * three bytes per full group, then settles a shorter last group. The two functions share the
 * alphabets but keep no state between calls.
 */
#include "Base64.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

const char kStandardAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const char kUrlAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
const size_t kLineLength = 76;

// The 6-bit value of `c` in `alphabet`, or -1.
int valueOf(const char* alphabet, char c)
{
    // strchr also matches the terminator, so without this test a NUL would get the value 64, which
    // does not fit in 6 bits.
    if (c == '\0')
        return -1;
    const char* found = std::strchr(alphabet, c);
    return found ? static_cast<int>(found - alphabet) : -1;
}

}  // namespace

char* base64Encode(const char* data, size_t length, int variant)
{
    if (!data)
        return nullptr;
    const bool url = variant == kBase64Url;
    const bool lines = variant == kBase64Mime;
    const char* alphabet = url ? kUrlAlphabet : kStandardAlphabet;
    // Keeps length to about 3/8 of SIZE_MAX, so that four characters per three bytes plus the line
    // breaks cannot overflow the size sums below.
    if (length > (SIZE_MAX - 8) / 4 * 3 / 2)
        return nullptr;
    size_t groups = (length + 2) / 3;
    size_t characters = groups * 4;
    // The - 1 keeps a break from following the last line: 57 bytes give 76 characters and no
    // break, 58 bytes give 80 and one.
    size_t breaks = lines && characters > 0 ? (characters - 1) / kLineLength : 0;
    char* out = static_cast<char*>(std::malloc(characters + breaks * 2 + 1));
    if (!out)
        return nullptr;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data);
    size_t at = 0;
    size_t written = 0;
    auto put = [&](char c) {
        // Counts characters written, not the position in out, because the CR LF pairs already
        // placed must not count towards the line length.
        if (lines && written > 0 && written % kLineLength == 0) {
            out[at++] = '\r';
            out[at++] = '\n';
        }
        out[at++] = c;
        ++written;
    };
    for (size_t i = 0; i < length; i += 3) {
        size_t left = length - i;
        // The bytes 4D 61 6E form 0x4D616E, which splits into 19, 22, 5 and 46: "TWFu". Absent
        // bytes stay zero, so 4D alone gives "TQ" and then the padding.
        uint32_t triple = static_cast<uint32_t>(bytes[i]) << 16;
        if (left > 1)
            triple |= static_cast<uint32_t>(bytes[i + 1]) << 8;
        if (left > 2)
            triple |= bytes[i + 2];
        put(alphabet[(triple >> 18) & 0x3F]);
        put(alphabet[(triple >> 12) & 0x3F]);
        if (left > 1)
            put(alphabet[(triple >> 6) & 0x3F]);
        else if (!url)
            put('=');
        if (left > 2)
            put(alphabet[triple & 0x3F]);
        else if (!url)
            put('=');
    }
    out[at] = '\0';
    return out;
}

char* base64Decode(const char* text, size_t* outLength, int variant)
{
    if (!text)
        return nullptr;
    const bool url = variant == kBase64Url;
    const char* alphabet = url ? kUrlAlphabet : kStandardAlphabet;
    size_t length = std::strlen(text);
    // Three bytes per full group, three spare for a partial one, and the NUL. Skipped characters
    // only make the block larger than needed.
    char* out = static_cast<char*>(std::malloc(length / 4 * 3 + 3 + 1));
    if (!out)
        return nullptr;
    size_t at = 0;
    uint32_t group = 0;
    int inGroup = 0;
    for (size_t i = 0; i < length; ++i) {
        if (!url && text[i] == '=')
            break;
        int value = valueOf(alphabet, text[i]);
        // Only alphabet characters take a place in a group, so line breaks
        // and other separators do not shift the bytes.
        if (value < 0)
            continue;
        group = (group << 6) | static_cast<uint32_t>(value);
        if (++inGroup == 4) {
            out[at++] = static_cast<char>((group >> 16) & 0xFF);
            out[at++] = static_cast<char>((group >> 8) & 0xFF);
            out[at++] = static_cast<char>(group & 0xFF);
            group = 0;
            inGroup = 0;
        }
    }
    // Two leftover characters hold one byte and three hold two; a single one has just 6 bits and
    // yields nothing. The shift moves the bits to where a full group has them: "TWE" becomes
    // 0x4D6100, giving 4D 61.
    if (inGroup >= 2) {
        group <<= 6 * (4 - inGroup);
        out[at++] = static_cast<char>((group >> 16) & 0xFF);
        if (inGroup == 3)
            out[at++] = static_cast<char>((group >> 8) & 0xFF);
    }
    out[at] = '\0';
    if (outLength)
        *outLength = at;
    return out;
}
