/*
 * Converts text between UTF-16 and UTF-8 or the OEM code page. Functions returning a pointer give
 * a new[] array that the caller frees with delete[], and null for null. Those writing into a
 * caller's buffer return `size` whatever happens, so the buffer's content is the only sign of
 * failure: toUTF8String empties it when the text does not fit, fromUTF8String shortens the text.
 */
#include "TextConvert.h"

#include <windows.h>

#include <cstring>
#include <vector>

namespace {

bool isHighSurrogate(wchar_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool isLowSurrogate(wchar_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

char* wideToMulti(UINT codePage, const wchar_t* text)
{
    if (!text)
        return nullptr;
    // The first call only measures; with length -1 the count includes the terminator.
    int size = WideCharToMultiByte(codePage, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        size = 1;
    // Zero-filled with one spare element, so the result is terminated even if the conversion
    // fails; failure gives text, not null.
    char* out = new char[size + 1]();
    WideCharToMultiByte(codePage, 0, text, -1, out, size, nullptr, nullptr);
    return out;
}

wchar_t* multiToWide(UINT codePage, const char* text)
{
    if (!text)
        return nullptr;
    // Sizes here count wchar_t, not bytes.
    int size = MultiByteToWideChar(codePage, 0, text, -1, nullptr, 0);
    if (size <= 0)
        size = 1;
    wchar_t* out = new wchar_t[size + 1]();
    MultiByteToWideChar(codePage, 0, text, -1, out, size);
    return out;
}

}  // namespace

char* toUTF8String(const wchar_t* text)
{
    return wideToMulti(CP_UTF8, text);
}

int toUTF8String(const wchar_t* text, int length, char* buffer, int size)
{
    if (!buffer || size <= 0)
        return size;
    buffer[0] = '\0';
    if (!text)
        return size;
    int written = WideCharToMultiByte(CP_UTF8, 0, text, length, buffer, size, nullptr, nullptr);
    if (written <= 0) {
        // Too small a buffer: refuse rather than keep a cut character.
        buffer[0] = '\0';
        return size;
    }
    // An explicit length converts no terminator, so one is added. If the text fills the buffer
    // exactly there is no room for it and the result is emptied: four ASCII letters need a size of
    // 5.
    if (length != -1)
        buffer[written < size ? written : 0] = '\0';
    return size;
}

wchar_t* fromUTF8String(const char* text)
{
    return multiToWide(CP_UTF8, text);
}

int fromUTF8String(const char* text, int length, wchar_t* buffer, int size)
{
    if (!buffer || size <= 0)
        return size;
    buffer[0] = L'\0';
    if (!text)
        return size;
    int needed = MultiByteToWideChar(CP_UTF8, 0, text, length, nullptr, 0);
    if (needed <= 0)
        return size;
    // Converted whole first, because the API fails on a short buffer instead of giving the part
    // that fits.
    std::vector<wchar_t> all(static_cast<size_t>(needed) + 1, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, length, all.data(), needed);
    int keep = needed;
    if (length == -1)
        keep = needed - 1;  // the converted terminator
    // With size 4, \"abcdef\" keeps \"abc\". \"ab\" followed by a surrogate pair would keep three
    // units, the last being half the pair, so only \"ab\" stays.
    if (keep > size - 1) {
        keep = size - 1;
        // Half a character would be saved as U+FFFD: the cut goes before it.
        if (keep > 0 && isHighSurrogate(all[keep - 1]))
            --keep;
    }
    std::memcpy(buffer, all.data(), static_cast<size_t>(keep) * sizeof(wchar_t));
    buffer[keep] = L'\0';
    return size;
}

wchar_t* fromOEMCodePageString(const char* text)
{
    return multiToWide(CP_OEMCP, text);
}

const char* toOEMCodePageString(const wchar_t* text)
{
    if (!text)
        return nullptr;
    // Set when a character had to be replaced by the default one. wideToMulti cannot report this,
    // as the API requires null there for CP_UTF8.
    BOOL lossy = FALSE;
    int size = WideCharToMultiByte(CP_OEMCP, 0, text, -1, nullptr, 0, nullptr, &lossy);
    if (size <= 0 || lossy)
        return nullptr;
    char* out = new char[size + 1]();
    WideCharToMultiByte(CP_OEMCP, 0, text, -1, out, size, nullptr, &lossy);
    if (lossy) {
        delete[] out;
        return nullptr;
    }
    return out;
}

size_t dropUnpairedSurrogates(wchar_t* text, size_t position)
{
    if (!text)
        return position;
    // Compacts in place: `kept` never passes i, and once something is dropped it stays behind i -
    // 1, so both neighbours still hold their original values. Reading i + 1 is at most the
    // terminator. For \"a\", a lone surrogate and \"b\", position 2 becomes 1.
    size_t kept = 0, moved = position;
    for (size_t i = 0; text[i]; ++i) {
        const bool paired = isHighSurrogate(text[i]) ? isLowSurrogate(text[i + 1])
                            : isLowSurrogate(text[i]) ? i > 0 && isHighSurrogate(text[i - 1])
                                                      : true;
        if (paired)
            text[kept++] = text[i];
        else if (i < position)
            --moved;
    }
    text[kept] = L'\0';
    return moved;
}

wchar_t* clone(const wchar_t* text)
{
    if (!text)
        return nullptr;
    size_t n = wcslen(text);
    wchar_t* out = new wchar_t[n + 1];
    // n + 1 elements take the terminator along.
    std::memcpy(out, text, (n + 1) * sizeof(wchar_t));
    return out;
}
