// Draws the program's bitmap and icon resources at build time: the two
// colour-scale bars (60 x 210, 24 bits per pixel, highest palette entry in
// the top row) from the temperature pictures' palettes, and the program icon.
// Usage: make_resources COLOUR.bmp GREY.bmp ICON.ico
#include <cstdint>
#include <cstdio>
#include <vector>

#include "Palette.h"

namespace {

const int kBarWidth = 60;
const int kBarHeight = 210;

void put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(v & 255);
    out.push_back((v >> 8) & 255);
}

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// BITMAPINFOHEADER for a bottom-up picture.
void putInfoHeader(std::vector<uint8_t>& out, int width, int height, int bits, uint32_t imageSize)
{
    put32(out, 40);
    put32(out, static_cast<uint32_t>(width));
    put32(out, static_cast<uint32_t>(height));
    put16(out, 1);
    put16(out, static_cast<uint32_t>(bits));
    put32(out, 0);
    put32(out, imageSize);
    put32(out, 2835);
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
}

bool writeFile(const char* path, const std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

bool writeBar(const char* path, int type)
{
    const std::vector<uint32_t> palette = temperaturePalette(type);
    const int top = static_cast<int>(palette.size()) - 1;
    const int stride = (kBarWidth * 3 + 3) / 4 * 4;
    const uint32_t imageSize = static_cast<uint32_t>(stride * kBarHeight);
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    put32(out, 14 + 40 + imageSize);
    put32(out, 0);
    put32(out, 14 + 40);
    putInfoHeader(out, kBarWidth, kBarHeight, 24, imageSize);
    // Bottom-up rows: file row 0 is the bar's bottom row, the lowest entry.
    for (int fileRow = 0; fileRow < kBarHeight; ++fileRow) {
        const int entry = top * fileRow / (kBarHeight - 1);
        const uint32_t rgb = palette[entry];
        for (int x = 0; x < kBarWidth; ++x) {
            out.push_back(rgb & 255);
            out.push_back((rgb >> 8) & 255);
            out.push_back((rgb >> 16) & 255);
        }
        for (int pad = kBarWidth * 3; pad < stride; ++pad)
            out.push_back(0);
    }
    return writeFile(path, out);
}

// The icon: a tilted panel field of blue cells with one hot cell, on the
// colour palette's dark end, 32 x 32 pixels with alpha.
uint32_t iconPixel(int x, int y)
{
    const std::vector<uint32_t> colour = temperaturePalette(1);
    if (x < 2 || y < 2 || x > 29 || y > 29)
        return 0;
    const bool gap = (x - 2) % 7 == 6 || (y - 2) % 7 == 6;
    if (gap)
        return 0xFF000000u | colour[60];
    const int cellX = (x - 2) / 7;
    const int cellY = (y - 2) / 7;
    if (cellX == 2 && cellY == 1)
        return 0xFF000000u | colour[900];
    return 0xFF000000u | colour[200 + 40 * ((cellX + cellY) % 2)];
}

bool writeIcon(const char* path)
{
    const int size = 32;
    const uint32_t pixelBytes = size * size * 4;
    const uint32_t maskBytes = size * 4;  // one bit a pixel, rows of 4 bytes
    const uint32_t imageBytes = 40 + pixelBytes + maskBytes;
    std::vector<uint8_t> out;
    put16(out, 0);
    put16(out, 1);
    put16(out, 1);
    out.push_back(size);
    out.push_back(size);
    out.push_back(0);
    out.push_back(0);
    put16(out, 1);
    put16(out, 32);
    put32(out, imageBytes);
    put32(out, 6 + 16);
    putInfoHeader(out, size, size * 2, 32, pixelBytes + maskBytes);
    for (int row = size - 1; row >= 0; --row)
        for (int x = 0; x < size; ++x)
            put32(out, iconPixel(x, row));
    for (int row = size - 1; row >= 0; --row)
        for (int b = 0; b < 4; ++b) {
            uint8_t bits = 0;
            for (int k = 0; k < 8; ++k)
                if ((iconPixel(b * 8 + k, row) >> 24) == 0)
                    bits |= static_cast<uint8_t>(0x80 >> k);
            out.push_back(bits);
        }
    return writeFile(path, out);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_resources COLOUR.bmp GREY.bmp ICON.ico\n");
        return 2;
    }
    if (!writeBar(argv[1], 1) || !writeBar(argv[2], 0) || !writeIcon(argv[3])) {
        std::fprintf(stderr, "make_resources: cannot write the resources\n");
        return 1;
    }
    return 0;
}
