// Parsing of a JSON document held in memory, with the checks the program's
// JSON files need before picojson sees them. Includes no Windows header.
#pragma once
#include <cstddef>

#include <picojson.h>

// Deeper than the shape of "ResultData.json" needs (root, "images", image,
// "panels", polygon, point: six levels), with room for other keys.
const int kMaxJsonNesting = 16;

// Parses [begin, end) as one JSON document (after a UTF-8 byte-order mark,
// which is passed over). False, with `out` null, when the
// text is not JSON, holds anything but white space after the document, or
// nests arrays and objects deeper than kMaxJsonNesting. The nesting is
// checked before parsing: picojson counts no depth for objects, and its
// recursion would otherwise run as deep as the text nests.
bool parseJsonText(const char* begin, const char* end, picojson::value* out);

// Whether the arrays and objects of [begin, end) nest no deeper than
// `limit` (brackets inside strings do not count).
bool jsonNestsWithin(const char* begin, const char* end, int limit);
