/*
 * Bounds the nesting of a JSON text with a plain scan before the recursive parser runs, and builds
 * a whole tree for callers that need no context of their own.
 */
#include "JsonText.h"

#include <string>

bool jsonNestsWithin(const char* begin, const char* end, int limit)
{
    int depth = 0;
    bool inString = false;
    for (const char* p = begin; p < end; ++p) {
        const char c = *p;
        if (inString) {
            // The escaped character is skipped, so \" does not end the string.
            if (c == '\\')
                ++p;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With a limit of 16 the sixteenth open bracket passes and the seventeenth fails.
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
    picojson::value parsed;
    picojson::default_parse_context context(&parsed);
    if (!parseJsonTextWith(begin, end, context))
        return false;
    out->swap(parsed);
    return true;
}
