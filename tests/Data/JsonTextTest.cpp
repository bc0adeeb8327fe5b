/*
 * Checks which texts parseJsonText takes as a document: how deep they may nest, what may surround
 * them and which numbers fit.
 */
#include <gtest/gtest.h>

#include <string>

#include "JsonText.h"

namespace {

bool parses(const std::string& text)
{
    picojson::value v;
    return parseJsonText(text.data(), text.data() + text.size(), &v);
}

std::string nested(const std::string& open, int depth, const std::string& close)
{
    std::string s;
    for (int k = 0; k < depth; ++k)
        s += open;
    // The innermost value keeps the text valid, so that depth alone decides: "[" with depth 2
    // gives [[1]].
    s += "1";
    for (int k = 0; k < depth; ++k)
        s += close;
    return s;
}

// picojson counts no depth for objects: 20,000 nested {"a": recursed until
// the stack ran out (the hotspot detection and the panel pictures froze).
TEST(JsonText, documentsNestedDeeperThanTheFileNeedsAreRefused)
{
    // The limit itself is still accepted; one level more is not.
    EXPECT_TRUE(parses(nested("{\"a\":", kMaxJsonNesting, "}")));
    EXPECT_FALSE(parses(nested("{\"a\":", kMaxJsonNesting + 1, "}")));
    EXPECT_FALSE(parses(nested("[", kMaxJsonNesting + 1, "]")));
    EXPECT_FALSE(parses(nested("{\"a\":", 20000, "}")));
    EXPECT_FALSE(parses(std::string(20000, '[')));
    // Brackets inside strings are text.
    EXPECT_TRUE(parses("{\"a\":\"" + std::string(100, '[') + "\\\"{\"}"));
    EXPECT_TRUE(jsonNestsWithin("[[]]", "[[]]" + 4, 2));
    EXPECT_FALSE(jsonNestsWithin("[[[]]]", "[[[]]]" + 6, 2));
}

TEST(JsonText, theWholeTextIsOneDocument)
{
    EXPECT_TRUE(parses("{\"images\":[]}"));
    EXPECT_TRUE(parses(" {\"images\":[]} \r\n"));
    EXPECT_TRUE(parses("\xEF\xBB\xBF{\"images\":[]}"));
    // Only white space may follow the document, so a second object or a stray control byte makes
    // it fail.
    EXPECT_FALSE(parses("{\"images\":[]}{}"));
    EXPECT_FALSE(parses("{\"images\":[]}\x1A"));
    EXPECT_FALSE(parses("{\"images\":[]"));
    EXPECT_FALSE(parses(""));
    // Well-formed as a number but too large for a double.
    EXPECT_FALSE(parses("1e999"));
}

}  // namespace
