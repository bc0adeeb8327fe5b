/*
 * Checks the Base64 and SHA-1 functions against known vectors and against themselves. The helpers
 * wrap the C-style calls: encode and decode turn the allocated buffers into strings and free them,
 * and hex makes a digest comparable with printed text. The Base64 tests go through the standard,
 * line-broken and URL-safe variants in both directions, including line breaks, padding and foreign
 * characters. The SHA-1 test hashes each message twice, once whole and once in pieces, and each
 * run must go through init, update and final in that order.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Base64.h"
#include "Sha1.h"

namespace {

// The returned text belongs to the caller and is released with free. A null result becomes a
// marker containing "<", which no Base64 variant produces, so it cannot pass for real output.
std::string encode(const std::string& bytes, int variant)
{
    char* text = base64Encode(bytes.data(), bytes.size(), variant);
    std::string out = text ? text : "<null>";
    std::free(text);
    return out;
}

std::string decode(const std::string& text, int variant)
{
    size_t length = 0;
    char* bytes = base64Decode(text.c_str(), &length, variant);
    if (!bytes)
        return "<null>";
    // The decoder puts a zero after the data that length does not count. The check is the
    // non-fatal kind, as the fatal one cannot be used in a function that returns a value.
    EXPECT_EQ(bytes[length], '\0');
    // Built with the explicit length, so zero bytes inside the data are kept.
    std::string out(bytes, length);
    std::free(bytes);
    return out;
}

std::string hex(const unsigned char* bytes, size_t count)
{
    std::string out;
    // Two digits and the terminator.
    char pair[3];
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(pair, sizeof(pair), "%02x", bytes[i]);
        out += pair;
    }
    return out;
}

// Every byte value, in a run longer than two lines of 76 characters.
std::string allBytes(size_t count)
{
    std::string out;
    // 37 is odd, so the sequence 11, 48, 85 and so on passes through all 256 values before it
    // repeats.
    for (size_t i = 0; i < count; ++i)
        out += static_cast<char>((i * 37 + 11) & 0xFF);
    return out;
}

}  // namespace

TEST(Base64, PublishedVectorsInTheThreeVariants)
{
    struct Case {
        // Becomes a std::string up to the first zero byte, so a case cannot contain one.
        const char* bytes;
        const char* standard;
        const char* url;
    };
    // RFC 4648, section 10.
    const Case cases[] = {
        {"", "", ""},
        {"f", "Zg==", "Zg"},
        {"fo", "Zm8=", "Zm8"},
        {"foo", "Zm9v", "Zm9v"},
        {"foob", "Zm9vYg==", "Zm9vYg"},
        {"fooba", "Zm9vYmE=", "Zm9vYmE"},
        {"foobar", "Zm9vYmFy", "Zm9vYmFy"},
        {"\xfb\xff", "+/8=", "-_8"},
    };
    // The last case separates the alphabets: the bytes fb ff split into the six-bit values 62, 63
    // and 60, and the first two are "+/" in the standard form but "-_" in the URL-safe one, which
    // also drops the padding.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.standard);
        EXPECT_EQ(encode(c.bytes, kBase64Standard), c.standard);
        EXPECT_EQ(encode(c.bytes, kBase64Mime), c.standard);
        EXPECT_EQ(encode(c.bytes, kBase64Url), c.url);
        EXPECT_EQ(decode(c.standard, kBase64Standard), c.bytes);
        EXPECT_EQ(decode(c.url, kBase64Url), c.bytes);
    }
    // Null input gives null back even with a length of 3, and decoding then accepts a null length
    // pointer as well.
    EXPECT_EQ(base64Encode(nullptr, 3, kBase64Standard), nullptr);
    EXPECT_EQ(base64Decode(nullptr, nullptr, kBase64Standard), nullptr);
}

TEST(Base64, LineBrokenFormHasBreaksEverySeventySixCharacters)
{
    std::string bytes = allBytes(200);
    std::string text = encode(bytes, kBase64Mime);
    std::string plain = encode(bytes, kBase64Standard);
    // 200 bytes make 67 groups of three, the last one incomplete, and each group gives 4
    // characters: 268.
    ASSERT_EQ(plain.size(), 268u);
    // 268 characters: lines of 76, 76, 76 and 40, no break after the last.
    ASSERT_EQ(text.size(), 268u + 3 * 2);
    // Each break shifts what follows by two, so they sit at 76, 76 + 2 + 76 = 154 and 154 + 2 + 76
    // = 232.
    EXPECT_EQ(text.substr(76, 2), "\r\n");
    EXPECT_EQ(text.substr(154, 2), "\r\n");
    EXPECT_EQ(text.substr(232, 2), "\r\n");
    EXPECT_NE(text.substr(text.size() - 2), "\r\n");
    std::string joined;
    for (char c : text)
        if (c != '\r' && c != '\n')
            joined += c;
    EXPECT_EQ(joined, plain);
    // Exactly one full line gets no break.
    EXPECT_EQ(encode(allBytes(57), kBase64Mime).size(), 76u);
}

TEST(Base64, RoundTripsIncludingTheLineBrokenForm)
{
    // The lengths lie around the edges: 0 to 3 for the padding, 56 to 58 around one full line (57
    // / 3 * 4 = 76 characters), and 114 for exactly two lines.
    const size_t lengths[] = {0, 1, 2, 3, 56, 57, 58, 114, 200, 1000};
    const int variants[] = {kBase64Standard, kBase64Mime, kBase64Url};
    for (size_t length : lengths) {
        for (int variant : variants) {
            SCOPED_TRACE(testing::Message() << length << " bytes, variant " << variant);
            std::string bytes = allBytes(length);
            EXPECT_EQ(decode(encode(bytes, variant), variant), bytes);
        }
    }
}

TEST(Base64, DecodingPassesOverForeignCharactersAndStopsAtPadding)
{
    EXPECT_EQ(decode("Zm9v\r\nYmFy", kBase64Mime), "foobar");
    EXPECT_EQ(decode("Zm 9v\tYm\nE=", kBase64Standard), "fooba");
    // Decoding ends at the first "=", so the valid group after it is ignored.
    EXPECT_EQ(decode("Zg==Zm9v", kBase64Standard), "f");
    // No padding character in the URL-safe variant: "=" is foreign there.
    EXPECT_EQ(decode("Zm=9v", kBase64Url), "foo");
    // "-" and "_" are foreign to the standard alphabet. Only "8" remains, and its six bits do not
    // fill a byte.
    EXPECT_EQ(decode("-_8", kBase64Standard), "");
}

TEST(Sha1, PublishedTestVectors)
{
    struct Case {
        std::string message;
        const char* digest;
    };
    // FIPS 180-1 appendices A and B, and the empty message.
    const Case cases[] = {
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.digest);
        unsigned char digest[kSha1DigestSize];
        Sha1Context context;
        sha1Init(&context);
        sha1Update(&context, c.message.data(), static_cast<unsigned>(c.message.size()));
        sha1Final(&context, digest);
        EXPECT_EQ(hex(digest, kSha1DigestSize), c.digest);

        // The same bytes fed in uneven pieces, with empty ones between.
        sha1Init(&context);
        size_t at = 0;
        // Piece sizes run 1, 4, 13, 40, 121, 102 and so on, never above 131, so the pieces meet
        // the 64-byte blocks of SHA-1 at changing offsets. The empty message skips the loop and
        // goes straight from init to final.
        for (unsigned piece = 1; at < c.message.size(); piece = piece * 3 % 131 + 1) {
            // Cuts the last piece to what is left: "abc" is fed as 1 byte and then 2 instead of 4.
            unsigned take = static_cast<unsigned>(std::min<size_t>(piece, c.message.size() - at));
            sha1Update(&context, c.message.data() + at, take);
            // An update of length 0 must leave the running hash unchanged.
            sha1Update(&context, c.message.data(), 0);
            at += take;
        }
        sha1Final(&context, digest);
        EXPECT_EQ(hex(digest, kSha1DigestSize), c.digest);
    }
}
