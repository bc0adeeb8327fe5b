#include "JsonText.h"

#include <string>

namespace {

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

bool jsonNestsWithin(const char* begin, const char* end, int limit)
{
    int depth = 0;
    bool inString = false;
    for (const char* p = begin; p < end; ++p) {
        const char c = *p;
        if (inString) {
            if (c == '\\')
                ++p;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

bool parseJsonText(const char* begin, const char* end, picojson::value* out)
{
    *out = picojson::value();
    // A byte-order mark is no part of the document.
    if (end - begin >= 3 && begin[0] == '\xEF' && begin[1] == '\xBB' && begin[2] == '\xBF')
        begin += 3;
    if (!jsonNestsWithin(begin, end, kMaxJsonNesting))
        return false;
    // picojson throws for some inputs (a number beyond double) and keeps a
    // half-built value after a syntax error: neither may be taken as content.
    try {
        picojson::value parsed;
        std::string error;
        const char* stop = picojson::parse(parsed, begin, end, &error);
        if (!error.empty())
            return false;
        while (stop < end && isJsonSpace(*stop))
            ++stop;
        if (stop != end)
            return false;
        out->swap(parsed);
        return true;
    } catch (...) {
        return false;
    }
}
