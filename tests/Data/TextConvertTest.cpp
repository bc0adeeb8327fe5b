#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <memory>
#include <string>

#include "Resource.h"
#include "TextConvert.h"

namespace {
const char kNihongoUtf8[] = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";
}

TEST(TextConvert, Utf8RoundTripOfJapanese)
{
    const wchar_t* text = L"日本語　テスト";
    std::unique_ptr<char[]> utf8(toUTF8String(text));
    EXPECT_STREQ(utf8.get(), "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x80\x80\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88");
    std::unique_ptr<wchar_t[]> back(fromUTF8String(utf8.get()));
    EXPECT_STREQ(back.get(), text);
}

TEST(TextConvert, EmptyTextsGiveTerminatedEmptyArrays)
{
    std::unique_ptr<char[]> a(toUTF8String(L""));
    std::unique_ptr<wchar_t[]> b(fromUTF8String(""));
    std::unique_ptr<wchar_t[]> c(fromOEMCodePageString(""));
    std::unique_ptr<wchar_t[]> d(clone(L""));
    EXPECT_STREQ(a.get(), "");
    EXPECT_STREQ(b.get(), L"");
    EXPECT_STREQ(c.get(), L"");
    EXPECT_STREQ(d.get(), L"");
}

struct BufferCase {
    int length;
    int size;
    const wchar_t* expected;
};

class FromUtf8Buffer : public ::testing::TestWithParam<BufferCase> {};

TEST_P(FromUtf8Buffer, StoresAtMostSizeMinusOneCharacters)
{
    const BufferCase& c = GetParam();
    wchar_t buffer[200];
    wmemset(buffer, L'#', 200);
    EXPECT_EQ(fromUTF8String(kNihongoUtf8, c.length, buffer, c.size), c.size);
    EXPECT_STREQ(buffer, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FromUtf8Buffer,
                         ::testing::Values(BufferCase{9, 200, L"日本語"},
                                           BufferCase{-1, 200, L"日本語"},
                                           BufferCase{6, 200, L"日本"},
                                           BufferCase{9, 3, L"日本"},
                                           BufferCase{-1, 2, L"日"},
                                           BufferCase{9, 1, L""},
                                           BufferCase{0, 200, L""}));

// "日𠮷": a three-byte character, then a four-byte one that takes a
// surrogate pair. A cut through the pair kept its first half, which UTF-8
// then wrote as U+FFFD.
TEST(TextConvert, FromUtf8BufferCutsBeforeASurrogatePairThatDoesNotFit)
{
    const char text[] = "\xE6\x97\xA5\xF0\xA0\xAE\xB7";
    const struct {
        int size;
        const wchar_t* expected;
    } cases[] = {{4, L"日\U00020BB7"}, {3, L"日"}, {2, L"日"}, {200, L"日\U00020BB7"}};
    for (const auto& c : cases) {
        wchar_t buffer[200];
        EXPECT_EQ(fromUTF8String(text, -1, buffer, c.size), c.size);
        EXPECT_STREQ(buffer, c.expected) << c.size;
    }
}

TEST(TextConvert, UnpairedSurrogatesAreDroppedAndThePositionFollows)
{
    const struct {
        const wchar_t* text;
        size_t position;
        const wchar_t* expected;
        size_t moved;
    } cases[] = {
        {L"ab\xD842", 3, L"ab", 2},                    // a pair cut at a field's limit
        {L"a\xD842" L"b", 2, L"ab", 1},                // a pasted pair cut in the middle
        {L"\xDFB7x\xDFB7", 1, L"x", 0},               // second halves alone
        {L"\xD842\xD842\xDFB7", 3, L"\U00020BB7", 2}, // the first of two first halves
        {L"日\U00020BB7", 3, L"日\U00020BB7", 3},
        {L"", 0, L"", 0},
    };
    for (const auto& c : cases) {
        std::wstring text = c.text;
        const size_t moved = dropUnpairedSurrogates(&text[0], c.position);
        EXPECT_STREQ(text.c_str(), c.expected) << c.position;
        EXPECT_EQ(moved, c.moved) << c.position;
    }
}

TEST(TextConvert, ToUtf8BufferRefusesWhatDoesNotFit)
{
    char buffer[32];
    EXPECT_EQ(toUTF8String(L"日本語", -1, buffer, 32), 32);
    EXPECT_STREQ(buffer, kNihongoUtf8);
    EXPECT_EQ(toUTF8String(L"日本語", 2, buffer, 32), 32);
    EXPECT_STREQ(buffer, "\xE6\x97\xA5\xE6\x9C\xAC");
    // Nine bytes and a terminator need ten; a cut UTF-8 sequence is never kept.
    EXPECT_EQ(toUTF8String(L"日本語", -1, buffer, 9), 9);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(toUTF8String(L"日本語", 3, buffer, 9), 9);
    EXPECT_STREQ(buffer, "");
}

// Under the Japanese locale the OEM code page is 932 (Shift_JIS).
TEST(TextConvert, OemCodePageIsShiftJisUnderJapaneseLocale)
{
    ASSERT_EQ(GetOEMCP(), 932u);
    std::unique_ptr<wchar_t[]> text(fromOEMCodePageString("\x93\xfa\x96\x7b\x8c\xea 123"));
    EXPECT_STREQ(text.get(), L"日本語 123");
    std::unique_ptr<const char[]> back(toOEMCodePageString(L"日本語 123"));
    ASSERT_NE(back.get(), nullptr);
    EXPECT_STREQ(back.get(), "\x93\xfa\x96\x7b\x8c\xea 123");
    // A character outside the code page has no representation.
    EXPECT_EQ(toOEMCodePageString(L"\u00e9\u20ac\U0001F600"), nullptr);
}

TEST(Resource, StringTableKeepsJapaneseTexts)
{
    wchar_t buffer[Resource::kStringSize];
    EXPECT_STREQ(Resource::getString(136, buffer), L"エラー");
    EXPECT_STREQ(Resource::getString(137, buffer), L"cache");
    EXPECT_STREQ(Resource::getString(108), L"枚");
    EXPECT_STREQ(Resource::getString(168, buffer),
                 L"データフォルダが開けませんでした。\n指定するデータフォルダを再度確認して下さい。");
    // An id the table does not hold gives the empty text.
    EXPECT_STREQ(Resource::getString(100, buffer), L"");
}
