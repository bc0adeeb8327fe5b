/*
 * Checks how raw bytes become lines and how a line is read as fields. The rows of the line table
 * go through a TextLineReader until next returns false, and the lines are copied out and compared.
 * The field tests wrap a string in a TextLine, read it from left to right with LineFields and use
 * atEnd to tell whether the whole text was taken. A TextLine made here is a pair of pointers into
 * a string, which must outlive it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "TextLines.h"

namespace {

struct SplitCase {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
    bool lastTerminated;
};

// The flag starts true so that input without a line reports true, as the empty row expects;
// otherwise it ends as the state of the last line read.
std::vector<std::string> split(const std::string& bytes, bool* lastTerminated)
{
    TextLineReader reader(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    std::vector<std::string> out;
    TextLine line;
    *lastTerminated = true;
    while (reader.next(&line)) {
        out.emplace_back(line.begin, line.end);
        *lastTerminated = line.terminated;
    }
    return out;
}

// The C runtime's text mode ended a file at a 0x1A byte and knew only LF, so
// a file with CR line ends read as one line.
TEST(TextLineReader, everyLineEndEndsALineAndNothingElseEndsTheFile)
{
    // In the 0x1A row the length 7 keeps the zero byte, which would otherwise end the text, and
    // the literal is split after \x1A because a following b would be read as another hex digit.
    const SplitCase cases[] = {
        {"CR LF", "a\r\nb\r\n", {"a", "b"}, true},
        {"LF", "a\nb\n", {"a", "b"}, true},
        {"CR", "a\rb\r", {"a", "b"}, true},
        {"mixed, with an empty line", "a\r\n\nb\rc", {"a", "", "b", "c"}, false},
        {"0x1A and zero bytes are bytes", std::string("a\x1A" "b\n\0c\n", 7), {"a\x1A" "b", std::string("\0c", 2)},
         true},
        {"byte-order mark", "\xEF\xBB\xBFx\n", {"x"}, true},
        {"byte-order mark only at the start", "x\n\xEF\xBB\xBFy\n", {"x", "\xEF\xBB\xBFy"}, true},
        {"half a byte-order mark", "\xEF\xBB", {"\xEF\xBB"}, false},
        {"empty", "", {}, true},
        {"torn last line", "a\nb", {"a", "b"}, false},
    };
    for (const SplitCase& c : cases) {
        bool terminated = false;
        EXPECT_EQ(split(c.bytes, &terminated), c.lines) << c.what;
        EXPECT_EQ(terminated, c.lastTerminated) << c.what;
    }
    // A null pointer yields no line even with a size of 5.
    TextLineReader none(nullptr, 5);
    TextLine line;
    EXPECT_FALSE(none.next(&line));
}

TextLine lineOf(const std::string& text)
{
    return TextLine{text.data(), text.data() + text.size(), true};
}

template <typename T>
struct FieldCase {
    const char* text;
    bool ok;
    T value;
};

// Each text read as one field with `read`: whole exactly when `ok`, with `value`.
template <typename T, typename Read>
void expectFields(const std::vector<FieldCase<T>>& cases, Read read)
{
    for (const FieldCase<T>& c : cases) {
        // Held in a named string because the line points into it; a temporary would be gone before
        // read runs.
        const std::string text = c.text;
        LineFields f(lineOf(text));
        T v = 0;
        read(f, &v);
        // The result of read is ignored and atEnd decides. For "1e" it is false because the e is
        // left over, and for the empty text because the failed read is remembered although no byte
        // is left.
        EXPECT_EQ(f.atEnd(), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(LineFields, numbersInTheFormThePrintfFamilyWrites)
{
    expectFields<double>({{"1.250000", true, 1.25}, {"-7", true, -7},      {"+3.5", true, 3.5}, {".5", true, 0.5},
                          {"5.", true, 5},          {"1e3", true, 1000},   {"2.5E-1", true, 0.25},
                          {"1e308", true, 1e308},   {"1e309", false, 0},   {"nan", false, 0},   {"NaN", false, 0},
                          {"inf", false, 0},        {"0x10", false, 0},    {"", false, 0},      {"-", false, 0},
                          {".", false, 0},          {" 1", false, 0},      {"1 ", false, 0},    {"1e", false, 0}},
                         [](LineFields& f, double* v) { f.number(v); });
    // "1e" reads as 1 with the "e" left over.
    const std::string text = "1e";
    LineFields f(lineOf(text));
    double v = 0;
    EXPECT_TRUE(f.number(&v));
    EXPECT_EQ(v, 1);
    EXPECT_TRUE(f.literal("e"));
    EXPECT_TRUE(f.atEnd());
}

TEST(LineFields, integersWithinIntAndNaNWhereAsked)
{
    // The smallest int is written as -2147483647 - 1 because 2147483648 does not fit an int.
    expectFields<int>({{"0", true, 0},
                       {"-12", true, -12},
                       {"2147483647", true, 2147483647},
                       {"-2147483648", true, -2147483647 - 1},
                       {"2147483648", false, 0},
                       {"-2147483649", false, 0},
                       {"99999999999999999999", false, 0},
                       {"1.5", false, 0},
                       {"", false, 0},
                       {"+", false, 0}},
                      [](LineFields& f, int* v) { f.integer(v); });
    const std::string text = "max:NaN,min:20";
    const TextLine line = lineOf(text);
    LineFields f(line);
    double max = 0, min = 0;
    f.literal("max:");
    f.numberOrNaN(&max);
    f.literal(",min:");
    f.numberOrNaN(&min);
    EXPECT_TRUE(f.atEnd());
    // NaN equals nothing, itself included, so isnan is needed here.
    EXPECT_TRUE(std::isnan(max));
    EXPECT_EQ(min, 20);
    // Once a field fails, the rest fail too.
    LineFields g(line);
    // The line starts with "max:", so the second literal would match if the first failure did not
    // stick.
    EXPECT_FALSE(g.literal("min:"));
    EXPECT_FALSE(g.literal("max:"));
    EXPECT_FALSE(g.atEnd());
}

}  // namespace
