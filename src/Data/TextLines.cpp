/*
 * Splits a byte range into lines and reads one line's fields by moving a cursor over it. The lines
 * are pointers into the caller's bytes, not copies, so those bytes must outlive each TextLine and
 * the LineFields made from it. A field reader moves the shared cursor only once its field is
 * accepted; a refusal goes through fail(), after which later readers return false at once, so a
 * caller can chain them and test the end result.
 */
#include "TextLines.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// Longer than any number "%lf" writes for a value the readers accept (a
// double near 1e308 takes 316 characters and is refused anyway).
const size_t kMaxNumberLength = 400;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

}  // namespace

TextLineReader::TextLineReader(const uint8_t* data, size_t size)
    : at(reinterpret_cast<const char*>(data)), end(reinterpret_cast<const char*>(data) + (data ? size : 0))
{
    if (!data)
        at = end = nullptr;
    if (end - at >= 3 && std::memcmp(at, "\xEF\xBB\xBF", 3) == 0)
        at += 3;
}

bool TextLineReader::next(TextLine* line)
{
    if (at >= end)
        return false;
    const char* stop = at;
    while (stop < end && *stop != '\n' && *stop != '\r')
        ++stop;
    line->begin = at;
    line->end = stop;
    line->terminated = stop < end;
    // CR LF is stepped over as one line end; taken singly, the LF would show up as an extra empty
    // line.
    if (stop < end && *stop == '\r' && stop + 1 < end && stop[1] == '\n')
        at = stop + 2;
    else
        at = stop < end ? stop + 1 : stop;
    return true;
}

bool LineFields::literal(const char* text)
{
    if (!ok)
        return false;
    const size_t n = std::strlen(text);
    if (static_cast<size_t>(end - at) < n || std::memcmp(at, text, n) != 0)
        return fail();
    at += n;
    return true;
}

bool LineFields::integer(int* out)
{
    if (!ok)
        return false;
    const char* p = at;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    if (p == end || !isDigit(*p))
        return fail();
    // Accumulated as a negative number, whose range holds INT_MIN.
    long long value = 0;
    // The digits build a magnitude in 64 bits, checked after each one so that it cannot overflow.
    // The limit is 2147483648 after a minus sign, else 2147483647: "-2147483648" passes and
    // "2147483648" fails.
    const long long limit = negative ? -static_cast<long long>(std::numeric_limits<int>::min())
                                     : std::numeric_limits<int>::max();
    for (; p < end && isDigit(*p); ++p) {
        value = value * 10 + (*p - '0');
        if (value > limit)
            return fail();
    }
    *out = static_cast<int>(negative ? -value : value);
    at = p;
    return true;
}

bool LineFields::number(double* out)
{
    if (!ok)
        return false;
    const char* p = at;
    if (p < end && (*p == '+' || *p == '-'))
        ++p;
    const char* digits = p;
    while (p < end && isDigit(*p))
        ++p;
    size_t count = static_cast<size_t>(p - digits);
    if (p < end && *p == '.') {
        ++p;
        const char* fraction = p;
        while (p < end && isDigit(*p))
            ++p;
        count += static_cast<size_t>(p - fraction);
    }
    if (count == 0)
        return fail();
    if (p < end && (*p == 'e' || *p == 'E')) {
        const char* exponent = p + 1;
        if (exponent < end && (*exponent == '+' || *exponent == '-'))
            ++exponent;
        // An "e" counts as an exponent only when a digit follows, so "5em" gives 5 and leaves "em"
        // for the next reader.
        if (exponent < end && isDigit(*exponent)) {
            p = exponent;
            while (p < end && isDigit(*p))
                ++p;
        }
    }
    const size_t length = static_cast<size_t>(p - at);
    if (length > kMaxNumberLength)
        return fail();
    // The line has no terminator, and strtod would read on into the bytes after it, hence the
    // bounded copy.
    char text[kMaxNumberLength + 1];
    std::memcpy(text, at, length);
    text[length] = '\0';
    char* stop = nullptr;
    const double value = std::strtod(text, &stop);
    // The whole scanned text must be used, and an overflow such as "1e999", which strtod turns
    // into infinity, is refused.
    if (stop != text + length || !std::isfinite(value))
        return fail();
    *out = value;
    at = p;
    return true;
}

bool LineFields::numberOrNaN(double* out)
{
    if (!ok)
        return false;
    if (end - at >= 3 && std::memcmp(at, "NaN", 3) == 0) {
        at += 3;
        *out = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    return number(out);
}

bool LineFields::token(const char* stops, std::string* out)
{
    if (!ok)
        return false;
    const char* p = at;
    // The length given to memchr leaves out the terminator of `stops`, so a zero byte in the line
    // does not end a token. The stop byte itself stays unread, and an empty token is a success.
    while (p < end && !std::memchr(stops, *p, std::strlen(stops)))
        ++p;
    out->assign(at, p);
    at = p;
    return true;
}
