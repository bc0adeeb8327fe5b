#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "TextConvert.h"

TEST(TextConvert, Utf8RoundTripOfJapanese)
{
    const wchar_t* text = L"日本語　テスト";
    std::unique_ptr<char[]> utf8(toUTF8String(text));
    EXPECT_STREQ(utf8.get(), "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x80\x80\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88");
    std::unique_ptr<wchar_t[]> back(fromUTF8String(utf8.get()));
    EXPECT_STREQ(back.get(), text);
}
