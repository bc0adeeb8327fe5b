/*
 * Computes a SHA-1 digest from bytes handed over in pieces. sha1Init comes first; sha1Update then
 * collects bytes in the 64-byte buffer and compresses full blocks into the five state words, and
 * sha1Final pads by way of sha1Update and writes the digest out. The low six bits of the byte
 * count tell how full the buffer is, so the two have to change together.
 */
#include "Sha1.h"

#include <cstring>

namespace {

uint32_t rotateLeft(uint32_t value, int bits)
{
    // Bits must be 1 to 31, as a shift by 32 is undefined.
    return (value << bits) | (value >> (32 - bits));
}

void compress(uint32_t state[5], const unsigned char block[64])
{
    uint32_t w[80];
    for (int i = 0; i < 16; ++i) {
        w[i] = static_cast<uint32_t>(block[i * 4]) << 24 | static_cast<uint32_t>(block[i * 4 + 1]) << 16
            | static_cast<uint32_t>(block[i * 4 + 2]) << 8 | static_cast<uint32_t>(block[i * 4 + 3]);
    }
    for (int i = 16; i < 80; ++i)
        w[i] = rotateLeft(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    for (int i = 0; i < 80; ++i) {
        uint32_t f;
        uint32_t k;
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDC;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6;
        }
        uint32_t next = rotateLeft(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = rotateLeft(b, 30);
        b = a;
        a = next;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
}

}  // namespace

void sha1Init(Sha1Context* context)
{
    context->count[0] = 0;
    context->count[1] = 0;
    context->state[0] = 0x67452301;
    context->state[1] = 0xEFCDAB89;
    context->state[2] = 0x98BADCFE;
    context->state[3] = 0x10325476;
    context->state[4] = 0xC3D2E1F0;
    std::memset(context->buffer, 0, sizeof(context->buffer));
}

void sha1Update(Sha1Context* context, const void* data, unsigned length)
{
    if (length == 0 || !data)
        return;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    unsigned used = context->count[0] & 63;
    uint32_t low = context->count[0] + length;
    // An unsigned sum below its operand has wrapped: 0xFFFFFFF0 plus 0x20 gives 0x10, and the high
    // word takes the carry.
    if (low < context->count[0])
        ++context->count[1];
    context->count[0] = low;
    unsigned i = 0;
    // With 60 bytes held and 10 given, 4 complete the block, the loop finds no further 64 and 6
    // stay in the buffer.
    if (used + length >= 64) {
        i = 64 - used;
        std::memcpy(context->buffer + used, bytes, i);
        compress(context->state, context->buffer);
        for (; i + 63 < length; i += 64)
            compress(context->state, bytes + i);
        used = 0;
    }
    std::memcpy(context->buffer + used, bytes + i, length - i);
}

void sha1Final(Sha1Context* context, unsigned char digest[kSha1DigestSize])
{
    // The length in bits, taken before the padding because sha1Update counts those bytes too.
    uint32_t high = (context->count[1] << 3) | (context->count[0] >> 29);
    uint32_t low = context->count[0] << 3;
    unsigned char bits[8];
    for (int i = 0; i < 4; ++i) {
        bits[i] = static_cast<unsigned char>(high >> (24 - 8 * i));
        bits[i + 4] = static_cast<unsigned char>(low >> (24 - 8 * i));
    }
    const unsigned char one = 0x80;
    const unsigned char zero = 0x00;
    sha1Update(context, &one, 1);
    // After a 3-byte message and the 0x80, 52 zeros follow; the 8 length bytes then fill the
    // block, which compresses it.
    while ((context->count[0] & 63) != 56)
        sha1Update(context, &zero, 1);
    sha1Update(context, bits, 8);
    for (int i = 0; i < kSha1DigestSize; ++i)
        digest[i] = static_cast<unsigned char>(context->state[i / 4] >> (24 - 8 * (i % 4)));
}
