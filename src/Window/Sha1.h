// SHA-1 digest (FIPS 180-1) of a byte stream fed in pieces.
#pragma once
#include <cstdint>

struct Sha1Context {
    uint32_t count[2];  // bytes so far: low, high word
    uint32_t state[5];
    unsigned char buffer[64];
};

const int kSha1DigestSize = 20;

void sha1Init(Sha1Context* context);
// Adds `length` bytes; whole 64-byte blocks are compressed at once.
void sha1Update(Sha1Context* context, const void* data, unsigned length);
// Writes the 20-byte digest (the state words, big-endian).
void sha1Final(Sha1Context* context, unsigned char digest[kSha1DigestSize]);
