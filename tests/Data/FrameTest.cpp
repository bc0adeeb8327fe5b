/*
 * Checks how temperature frames are read in two formats: ".dat" frames, a width and height
 * followed by hundredths of a degree, and pre-release frames, whose samples are spread over marked
 * segments. The parsers are tested on bytes in memory first, then through ResultData on whole
 * folders. A frame comes back as an array that the caller releases with delete[]; a frame that
 * cannot be read gives null.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "DataFolder.h"
#include "FileUtil.h"
#include "RawFolder.h"
#include "ResultData.h"
#include "TempDir.h"
#include "TempFrame.h"

namespace {

// The pointer leads into the string, which must outlive its use.
const uint8_t* bytesOf(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

TEST(TemperatureFrame, ReadsHundredthsOfADegree)
{
    // Samples are signed: -500 is -5.00 degrees and 2534 is 25.34.
    const std::string bytes = datFrameBytes(2, 1, {-500, 2534});
    int w = 0, h = 0;
    float* frame = parseTemperatureFrame(bytesOf(bytes), bytes.size(), &w, &h);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 1);
    EXPECT_NEAR(frame[0], -5.0, 1e-6);
    EXPECT_NEAR(frame[1], 25.34, 1e-5);
    delete[] frame;
}

// Frame sizes that the bytes cannot hold give null instead of an allocation
// of that size (the file ending after its first row included).
TEST(TemperatureFrame, RefusesSizesThatDoNotFitTheFile)
{
    // The header promises 3 x 2 = 6 samples, but only 3 follow.
    const std::string oneRow = datFrameBytes(3, 2, {1, 2, 3});
    // The product of these sides needs 62 bits. Cut to 32 bits it would be 1, exactly the one
    // sample present, so the size check must be done in a wider type.
    const std::string huge = datFrameBytes(0x7FFFFFFF, 0x7FFFFFFF, {1});
    const std::string negative = datFrameBytes(-2, 1, {1, 2});
    const std::string zero = datFrameBytes(0, 5, {});
    // Five bytes, less than the eight of width and height. The length is given because the text
    // holds zero bytes.
    const std::string shortHeader("\x02\x00\x00\x00\x01", 5);
    for (const std::string* bytes : {&oneRow, &huge, &negative, &zero, &shortHeader}) {
        // Starting from -1 shows that the parser itself sets the sizes to 0.
        int w = -1, h = -1;
        EXPECT_EQ(parseTemperatureFrame(bytesOf(*bytes), bytes->size(), &w, &h), nullptr);
        EXPECT_EQ(w, 0);
        EXPECT_EQ(h, 0);
    }
}

TEST(TemperatureFrame, ReadsFrameFilesAndTwoByteWords)
{
    TempDir dir(L"dat");
    ASSERT_TRUE(writeFileBytes(dir.file(L"a.dat"), datFrameBytes(1, 2, {100, -1})));
    int w = 0, h = 0;
    float* frame = readTemperatureFrameFile(dir.file(L"a.dat").c_str(), &w, &h);
    ASSERT_NE(frame, nullptr);
    // With width 1 the second sample is the second row; -1 is -0.01 degrees.
    EXPECT_NEAR(frame[1], -0.01, 1e-6);
    delete[] frame;
    EXPECT_EQ(readTemperatureFrameFile(dir.file(L"missing.dat").c_str(), &w, &h), nullptr);

    FILE* f = _wfopen(dir.file(L"a.dat").c_str(), L"rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(fgetw(f), 1);  // width 1, low word
    // The high word of the same four-byte width, as the low word comes first.
    EXPECT_EQ(fgetw(f), 0);
    fclose(f);
}

struct PreReleaseCase {
    uint16_t width;
    uint16_t height;
    int segments;
};

TEST(PreReleaseFrame, FillsTheFrameAcrossDataSegments)
{
    // One frame fits into a single segment; the other needs its samples joined from four.
    for (const PreReleaseCase c : {PreReleaseCase{160, 120, 1}, PreReleaseCase{320, 240, 4}}) {
        PreReleaseFrameSpec spec = preReleaseFolderFrame(0, c.width, c.height);
        const std::string bytes = preReleaseFrameBytes(spec);
        size_t segments = 0;
        // Counts the segment markers in the raw bytes, to be sure that the larger frame really is
        // split. The count is exact only while this byte pair does not turn up among the samples.
        for (size_t k = 0; k + 1 < bytes.size(); ++k)
            segments += bytes.compare(k, 2, "\xFF\xEB") == 0 ? 1 : 0;
        EXPECT_EQ(segments, size_t(c.segments));
        int w = 0, h = 0;
        tm stamp{};
        float* frame = parsePreReleaseFrame(bytesOf(bytes), bytes.size(), &w, &h, &stamp);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        const size_t last = size_t(c.width) * c.height - 1;
        EXPECT_NEAR(frame[0], preReleaseTemperature(spec, spec.samples[0]), 1e-4);
        EXPECT_NEAR(frame[last], preReleaseTemperature(spec, spec.samples[last]), 1e-4);
        // 19200 is the pixel count of the small frame, where the index wraps to 0. In the large
        // one it lies a quarter of the way into 76800 samples, well past the first row.
        EXPECT_NEAR(frame[19200 % (last + 1)], preReleaseTemperature(spec, spec.samples[19200 % (last + 1)]), 1e-4);
        delete[] frame;
    }
}

TEST(PreReleaseFrame, TakesTheHeaderTimeStamp)
{
    PreReleaseFrameSpec spec;
    spec.date = "20190501";
    spec.time = "102030";
    const std::string bytes = preReleaseFrameBytes(spec);
    int w = 0, h = 0;
    tm stamp;
    // With this filler, tm_isdst and tm_yday can be 0 below only if the parser writes them.
    std::memset(&stamp, 0x55, sizeof stamp);
    float* frame = parsePreReleaseFrame(bytesOf(bytes), bytes.size(), &w, &h, &stamp);
    ASSERT_NE(frame, nullptr);
    delete[] frame;
    // 2019 - 1900 = 119, and May, month 5, becomes 4.
    EXPECT_EQ(stamp.tm_year, 119);
    EXPECT_EQ(stamp.tm_mon, 4);
    EXPECT_EQ(stamp.tm_mday, 1);
    EXPECT_EQ(stamp.tm_hour, 10);
    EXPECT_EQ(stamp.tm_min, 20);
    EXPECT_EQ(stamp.tm_sec, 30);
    EXPECT_EQ(stamp.tm_isdst, 0);
    EXPECT_EQ(stamp.tm_yday, 0);
}

TEST(PreReleaseFrame, UnreadableFramesGiveNullAndSizesZero)
{
    PreReleaseFrameSpec noHeader;
    noHeader.withHeader = false;
    PreReleaseFrameSpec insideData;
    insideData.truncateAt = 2000;
    PreReleaseFrameSpec unsetStamp;
    // Bytes that are no digits. The loop below passes no stamp to fill, so an unset time makes the
    // frame unreadable even for a caller that does not ask for it.
    unsetStamp.time = "\xFF\xFF\xFF\xFF\xFF\xFF";
    PreReleaseFrameSpec tooLarge;  // 65535 x 65535 declared, 160 x 120 present
    tooLarge.width = 65535;
    tooLarge.height = 65535;
    // The last case is a segment whose length field is 0, less than the two bytes the field itself
    // takes. Its size, 6, is given because the text holds zero bytes.
    std::vector<std::string> cases = {preReleaseFrameBytes(noHeader), preReleaseFrameBytes(insideData),
                                      preReleaseFrameBytes(unsetStamp), std::string(),
                                      std::string("\xFF\xE1\x00\x00\xFF\xEA", 6)};
    {
        PreReleaseFrameSpec big;
        std::string bytes = preReleaseFrameBytes(big);
        // Sets the four bytes at 198 to 201 of an otherwise default frame to 0xFF; such a frame
        // must be refused too.
        bytes[12 + 2 + 184] = bytes[12 + 2 + 185] = bytes[12 + 2 + 186] = bytes[12 + 2 + 187] = '\xFF';
        cases.push_back(bytes);
    }
    for (const std::string& bytes : cases) {
        int w = -1, h = -1;
        EXPECT_EQ(parsePreReleaseFrame(bytesOf(bytes), bytes.size(), &w, &h, nullptr), nullptr);
        EXPECT_EQ(w, 0);
        EXPECT_EQ(h, 0);
    }
}

TEST(TempData, ReadsConvertedFrames)
{
    TempDir dir(L"tdv1");
    ConvertedFolderSpec spec = surveySpec(2);
    ASSERT_TRUE(writeConvertedFolder(dir.path(), spec));
    ResultData data(dir.path().c_str());
    ASSERT_TRUE(data.isAvailable());
    int w = 0, h = 0;
    tm stamp{};
    // A value no frame here would give, to show below that the stamp is left alone.
    stamp.tm_year = 77;
    float* frame = data.getTempData(1, &w, &h, &stamp);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(w, spec.frameWidth);
    EXPECT_EQ(h, spec.frameHeight);
    // Frames are stored row by row, so x = 5, y = 7 is at 5 + w * 7. The tolerance covers rounding
    // to hundredths, at most 0.005.
    EXPECT_NEAR(frame[5 + w * 7], frameTemperature(1, 5, 7), 0.006);
    EXPECT_EQ(stamp.tm_year, 77);  // only pre-release frames carry a stamp
    delete[] frame;
    // Two pictures have the indices 0 and 1, so 2 is past the end.
    EXPECT_EQ(data.getTempData(2, &w, &h, nullptr), nullptr);
    EXPECT_EQ(w, 0);
}

TEST(TempData, PreReleaseFolderOpensWithItsTemperatures)
{
    TempDir dir(L"tdv0");
    ASSERT_TRUE(writePreReleaseFolder(dir.path(), 2, 160, 120));
    ResultData data(dir.path().c_str());
    ASSERT_TRUE(data.isAvailable());
    EXPECT_EQ(data.getDataVersion(), 0);
    ASSERT_EQ(data.getDataCount(), 2);
    EXPECT_EQ(data.getInfraredWidth(), 160);
    int w = 0, h = 0;
    tm stamp{};
    float* frame = data.getTempData(1, &w, &h, &stamp);
    ASSERT_NE(frame, nullptr);
    const PreReleaseFrameSpec second = preReleaseFolderFrame(1, 160, 120);
    EXPECT_NEAR(frame[3 + 160 * 4], preReleaseTemperature(second, second.samples[3 + 160 * 4]), 1e-4);
    EXPECT_EQ(stamp.tm_sec, 32);
    delete[] frame;
}

// Rendering a pre-release folder used to write over its radiometric frames.
TEST(TempData, PreReleaseRenderingKeepsTheSourceFrames)
{
    TempDir dir(L"tdv0r");
    ASSERT_TRUE(writePreReleaseFolder(dir.path(), 1, 160, 120));
    const std::string before = readFileBytes(dir.file(L"t00001ir.jpg"));
    ResultData data(dir.path().c_str());
    ASSERT_TRUE(data.isAvailable());
    wchar_t* path = nullptr;
    ASSERT_GT(data.getFilePath(0, 1, &path), 0);
    // The rendering goes to the cache folder under a name with "_IR" added. File names ignore case
    // on Windows, so "t00001ir.JPG" beside the source would be the source itself.
    EXPECT_EQ(std::wstring(path), std::wstring(data.getCachePath()) + L"\\t00001ir_IR.JPG");
    EXPECT_EQ(std::wstring(data.getFilePath(0, 1)), std::wstring(path));
    EXPECT_TRUE(data.saveTemperaturePicture(0, 20, 40));
    EXPECT_TRUE(existFile(path));
    delete[] path;
    EXPECT_EQ(readFileBytes(dir.file(L"t00001ir.jpg")), before);
    int w = 0, h = 0;
    // The source must still parse as a radiometric frame after the rendering.
    float* frame = data.getTempData(0, &w, &h, nullptr);
    EXPECT_NE(frame, nullptr);
    delete[] frame;
}

}  // namespace
