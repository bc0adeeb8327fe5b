/*
 * Wraps vswprintf so that a negative count, or one that reaches `size`, leaves an empty string and
 * gives false.
 */
#include "TextFormat.h"

#include <cstdarg>
#include <cwchar>

bool formatText(wchar_t* buffer, size_t size, const wchar_t* format, ...)
{
    if (!buffer || size == 0)
        return false;
    va_list args;
    va_start(args, format);
    int n = vswprintf(buffer, size, format, args);
    va_end(args);
    if (n < 0 || static_cast<size_t>(n) >= size) {
        buffer[0] = L'\0';
        return false;
    }
    return true;
}
