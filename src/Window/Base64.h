// Base64 coding (RFC 4648) of byte strings. Results come from malloc; the
// caller releases them with free.
#pragma once
#include <cstddef>

// Standard alphabet with "=" padding and a CR LF after every 76 characters.
const int kBase64Mime = 1;
// URL-safe alphabet ("-" and "_"), no padding.
const int kBase64Url = 2;
// Any other variant: standard alphabet with "=" padding, no line breaks.
const int kBase64Standard = 0;

// A NUL-terminated text; null when `data` is null or memory is short.
char* base64Encode(const char* data, size_t length, int variant);
// The decoded bytes followed by a NUL; their count goes to `outLength` (may
// be null). Characters outside the alphabet (line breaks included) are
// passed over; decoding stops at the first padding character (not for
// kBase64Url) or at the end. Null when `text` is null or memory is short.
char* base64Decode(const char* text, size_t* outLength, int variant);
