// What the converter takes from one radiometric TIFF frame, and the parser of
// the frame's bytes. Includes no Windows header: it also builds natively.
#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>

struct TiffInfo {
    double latitude;   // degrees, north positive; 0 without a GPS value
    double longitude;  // degrees, east positive; 0 without a GPS value
    double altitude;   // metres: XMP relative altitude, else GPS altitude
    tm takenTime;      // local date and time of the shot (years since 1900, month 0-11)
    int32_t microseconds;
    // The first strip inside fileBuffer: width * height unsigned 16-bit
    // little-endian samples, row-major. May be unaligned: read bytewise.
    const uint8_t* strip;
    int32_t stripByteCount;
    uint16_t width;
    uint16_t height;
    // Make, Model and the XMP packet inside fileBuffer, each with its length
    // in bytes (up to its first NUL within the entry's count).
    const char* make;
    const char* model;
    const char* xmp;
    uint32_t makeLength;
    uint32_t modelLength;
    uint32_t xmpLength;
    // The whole file (malloc), owned; released by destroyTiffInfo.
    uint8_t* fileBuffer;
};

// Parses the little-endian TIFF bytes [data, data + size) into `info` (which
// is zeroed first); the pointers of `info` point into `data`, which stays the
// caller's. Returns 1 for a usable radiometric frame: byte order "II", magic
// 42, one uncompressed strip of 16-bit samples whose width * height samples
// lie inside the bytes, non-zero width and height. Returns 0 otherwise. Never
// reads outside the range; the directory chain is walked once per directory.
int parseTiffBytes(const uint8_t* data, size_t size, TiffInfo* info);

// Whether `text` of `length` bytes equals the NUL-terminated `expected`.
bool tiffTextEquals(const char* text, uint32_t length, const char* expected);
