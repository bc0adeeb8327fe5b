// Parsing of a JSON document held in memory, with the checks the program's
// JSON files need before picojson sees them. Includes no Windows header.
#pragma once
#include <cstddef>
#include <string>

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

// Parses [begin, end) with the checks of parseJsonText through a picojson
// parse context (whose callbacks build what the caller keeps of the
// document). False when a check fails or picojson meets a syntax error or
// throws; what the context built is then no document.
template <typename Context>
bool parseJsonTextWith(const char* begin, const char* end, Context& context)
{
    // A byte-order mark is no part of the document.
    if (end - begin >= 3 && begin[0] == '\xEF' && begin[1] == '\xBB' && begin[2] == '\xBF')
        begin += 3;
    if (!jsonNestsWithin(begin, end, kMaxJsonNesting))
        return false;
    // picojson throws for some inputs (a number beyond double) and keeps a
    // half-built value after a syntax error: neither may be taken as content.
    try {
        std::string error;
        const char* stop = picojson::_parse(context, begin, end, &error);
        if (!error.empty())
            return false;
        while (stop < end && (*stop == ' ' || *stop == '\t' || *stop == '\n' || *stop == '\r'))
            ++stop;
        return stop == end;
    } catch (...) {
        return false;
    }
}
