// Conversions between the program's UTF-16 wide strings and UTF-8 or the
// OEM code page. Returned arrays come from new[]; the caller deletes them.
#pragma once
#include <cstddef>

char* toUTF8String(const wchar_t* text);
// Converts `length` wide characters (-1: through the terminator) into
// `buffer` of `size` bytes; returns `size`. The result is always terminated
// and is empty when it does not fit.
int toUTF8String(const wchar_t* text, int length, char* buffer, int size);

wchar_t* fromUTF8String(const char* text);
// Converts the first `length` bytes of `text` (-1: through the terminator)
// into `buffer` of `size` wide characters: at most size - 1 characters and a
// terminator, cut before a surrogate pair that does not fit whole. Returns
// `size`.
int fromUTF8String(const char* text, int length, wchar_t* buffer, int size);

// Removes from the terminated `text`, in place, every half of a surrogate
// pair whose other half is missing: what a cut through a pair at a length
// limit leaves, and what UTF-8 would keep only as U+FFFD. Returns
// `position` (an index into the text) moved back by the halves removed
// before it.
size_t dropUnpairedSurrogates(wchar_t* text, size_t position = 0);

wchar_t* fromOEMCodePageString(const char* text);
// Null when a character has no representation in the OEM code page.
const char* toOEMCodePageString(const wchar_t* text);

wchar_t* clone(const wchar_t* text);
