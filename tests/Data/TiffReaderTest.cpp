/*
 * Builds small TIFF frames in memory from a RawTiffSpec, parses them with parseTiffBytes and
 * compares the TiffInfo with what the spec holds. The tests start from plainFrame, change the
 * fields they are about and turn the spec into bytes with tiffBytes. A return of 1 means a usable
 * frame and 0 a refused one. The last test goes through files on disk instead, where the TiffInfo
 * holds the file's bytes until destroyTiffInfo.
 */
#include <gtest/gtest.h>

#include <string>

#include "RawFolder.h"
#include "TempDir.h"
#include "TiffReader.h"

namespace {

const uint8_t* bytesOf(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Degrees, minutes and seconds as one decimal number: 35/1, 30/1 and 36/1 give 35 + 0.5 + 0.01 =
// 35.51. The casts keep the divisions from being integer ones, and no denominator may be zero.
double dms(const Rational* r)
{
    return double(r[0].first) / r[0].second + double(r[1].first) / r[1].second / 60 +
           double(r[2].first) / r[2].second / 3600;
}

// At 4 by 3 pixels of two bytes the strip holds 24 bytes, a number the tests count on.
RawTiffSpec plainFrame()
{
    RawFolderSpec folder;
    folder.width = 4;
    folder.height = 3;
    return rawFrameSpec(folder, 0);
}

TEST(TiffReader, ReadsSizeTextsPositionAndTime)
{
    RawTiffSpec spec = plainFrame();
    spec.xmp.clear();
    const std::string bytes = tiffBytes(spec);
    TiffInfo info;
    ASSERT_EQ(parseTiffBytes(bytesOf(bytes), bytes.size(), &info), 1);
    EXPECT_EQ(info.width, 4);
    EXPECT_EQ(info.height, 3);
    EXPECT_TRUE(tiffTextEquals(info.make, info.makeLength, "DJI"));
    EXPECT_TRUE(tiffTextEquals(info.model, info.modelLength, "XT2"));
    EXPECT_NEAR(info.latitude, dms(spec.latitude), 1e-12);
    EXPECT_NEAR(info.longitude, dms(spec.longitude), 1e-12);
    EXPECT_NEAR(info.altitude, 120.5, 1e-12);
    // tm_year counts from 1900 and tm_mon from 0, so 119 and 4 stand for 2019 and May.
    EXPECT_EQ(info.takenTime.tm_year, 119);
    EXPECT_EQ(info.takenTime.tm_mon, 4);
    EXPECT_EQ(info.takenTime.tm_mday, 1);
    EXPECT_EQ(info.takenTime.tm_sec, 30);
    EXPECT_EQ(info.microseconds, 250000);
    ASSERT_NE(info.strip, nullptr);
    // Sample 5 lies in bytes 10 and 11, low byte first.
    EXPECT_EQ(info.strip[2 * 5] | (info.strip[2 * 5 + 1] << 8), spec.samples[5]);
    EXPECT_EQ(info.stripByteCount, 24);
}

struct AltitudeCase {
    const char* name;
    std::string xmp;
    uint8_t reference;
    double expected;
};

TEST(TiffReader, AltitudeComesFromXmpElseFromGps)
{
    // The element row sets the reference to 1 and still expects +52.3, as the reference turns the
    // sign of the GPS altitude and not of the XMP one. In the last row no value follows the key,
    // so the GPS altitude is used.
    const AltitudeCase cases[] = {
        {"attribute", xmpAttributeAltitude("+52.30"), 0, 52.3},
        {"element", xmpElementAltitude("+52.30"), 1, 52.3},
        {"no key", "<x:xmpmeta/>", 0, 120.5},
        {"below sea level", "", 1, -120.5},
        {"key at the end", "drone-dji:RelativeAltitude", 0, 120.5},
    };
    for (const AltitudeCase& c : cases) {
        RawTiffSpec spec = plainFrame();
        spec.xmp = c.xmp;
        spec.altitudeRef = c.reference;
        const std::string bytes = tiffBytes(spec);
        TiffInfo info;
        ASSERT_EQ(parseTiffBytes(bytesOf(bytes), bytes.size(), &info), 1) << c.name;
        EXPECT_NEAR(info.altitude, c.expected, 1e-9) << c.name;
    }
}

TEST(TiffReader, SouthWestAndMissingValues)
{
    RawTiffSpec south = plainFrame();
    south.latitudeRef = "S";
    south.longitudeRef = "W";
    RawTiffSpec noRefs = plainFrame();
    noRefs.latitudeRef = "";
    noRefs.longitudeRef = "";
    RawTiffSpec zeroDenominator = plainFrame();
    // One zero denominator, here in the minutes, makes the whole latitude 0 while the longitude is
    // still read.
    zeroDenominator.latitude[1] = Rational{6, 0};
    zeroDenominator.gpsAltitude = Rational{5, 0};
    // An XMP altitude would win over the GPS one and hide its zero denominator.
    zeroDenominator.xmp.clear();
    RawTiffSpec noGps = plainFrame();
    noGps.writeGps = false;

    // One info serves all four parses, so the zeros expected after the southern frame also show
    // that old values do not stay.
    TiffInfo info;
    std::string bytes = tiffBytes(south);
    ASSERT_EQ(parseTiffBytes(bytesOf(bytes), bytes.size(), &info), 1);
    EXPECT_NEAR(info.latitude, -dms(south.latitude), 1e-12);
    EXPECT_NEAR(info.longitude, -dms(south.longitude), 1e-12);
    bytes = tiffBytes(noRefs);
    ASSERT_EQ(parseTiffBytes(bytesOf(bytes), bytes.size(), &info), 1);
    EXPECT_EQ(info.latitude, 0);
    EXPECT_EQ(info.longitude, 0);
    bytes = tiffBytes(zeroDenominator);
    ASSERT_EQ(parseTiffBytes(bytesOf(bytes), bytes.size(), &info), 1);
    EXPECT_EQ(info.latitude, 0);
    EXPECT_NEAR(info.longitude, dms(zeroDenominator.longitude), 1e-12);
    EXPECT_EQ(info.altitude, 0);
    bytes = tiffBytes(noGps);
    ASSERT_EQ(parseTiffBytes(bytesOf(bytes), bytes.size(), &info), 1);
    EXPECT_EQ(info.latitude, 0);
    EXPECT_EQ(info.longitude, 0);
}

TEST(TiffReader, TakenTimeNeedsAllSixNumbers)
{
    RawTiffSpec spec = plainFrame();
    spec.taken = tm{};
    spec.taken.tm_year = -1900;  // written as "0000:01:00 00:00:00"
    std::string bytes = tiffBytes(spec);
    // Cut the stamp after its date: "0000:01:00" then NULs.
    const size_t at = bytes.find("0000:01:00 ");
    ASSERT_NE(at, std::string::npos);
    // Offset 10 is the space after the date, so the text ends there with three of its six numbers.
    bytes[at + 10] = '\0';
    TiffInfo info;
    ASSERT_EQ(parseTiffBytes(bytesOf(bytes), bytes.size(), &info), 1);
    // The year 0000 taken from the cut stamp would give -1900, so 0 shows that the date was
    // dropped.
    EXPECT_EQ(info.takenTime.tm_year, 0);
    EXPECT_EQ(info.takenTime.tm_mon, 0);
    EXPECT_EQ(info.takenTime.tm_mday, 0);
}

struct FaultCase {
    const char* name;
    RawTiffSpec spec;
};

// Frames the converter cannot use are refused instead of being read past
// their bytes or taken as a wrong frame.
TEST(TiffReader, RefusesUnusableFrames)
{
    std::vector<FaultCase> cases;
    // Each case starts from a fresh plain frame, so it carries one fault.
    auto add = [&cases](const char* name, void (*change)(RawTiffSpec&)) {
        RawTiffSpec s = plainFrame();
        change(s);
        cases.push_back(FaultCase{name, s});
    };
    add("big-endian", [](RawTiffSpec& s) { s.bigEndian = true; });
    add("compressed", [](RawTiffSpec& s) { s.compression = 5; });
    add("8-bit", [](RawTiffSpec& s) { s.bitsPerSample = 8; });
    add("two strips", [](RawTiffSpec& s) { s.stripCount = 2; });
    add("zero width", [](RawTiffSpec& s) { s.width = 0; });
    add("short strip", [](RawTiffSpec& s) { s.stripBytesWritten = 23; });
    for (const FaultCase& c : cases) {
        const std::string bytes = tiffBytes(c.spec);
        TiffInfo info;
        EXPECT_EQ(parseTiffBytes(bytesOf(bytes), bytes.size(), &info), 0) << c.name;
        EXPECT_EQ(info.strip, nullptr) << c.name;
    }
}

TEST(TiffReader, SurvivesLoopsAndTruncation)
{
    RawTiffSpec loop = plainFrame();
    loop.loopChain = true;
    std::string bytes = tiffBytes(loop);
    TiffInfo info;
    EXPECT_EQ(parseTiffBytes(bytesOf(bytes), bytes.size(), &info), 1);

    // Every prefix of a frame parses without reading past it.
    const std::string whole = tiffBytes(plainFrame());
    // The longest prefix lacks a single byte, and even that one must give 0.
    for (size_t n = 0; n < whole.size(); ++n) {
        std::string prefix = whole.substr(0, n);
        EXPECT_EQ(parseTiffBytes(bytesOf(prefix), prefix.size(), &info), 0) << n;
    }
}

TEST(TiffReader, ReadsFilesAndOwnsTheirBytes)
{
    TempDir dir(L"tiff");
    ASSERT_TRUE(writeFileBytes(dir.file(L"a.tif"), tiffBytes(plainFrame())));
    ASSERT_TRUE(writeFileBytes(dir.file(L"b.tif"), "MM\0*"));
    TiffInfo info;
    ASSERT_EQ(readTiffFile(dir.file(L"a.tif").c_str(), &info), 1);
    EXPECT_NE(info.fileBuffer, nullptr);
    // The strip is expected inside fileBuffer, so it must not be used after destroyTiffInfo.
    EXPECT_GE(info.strip, info.fileBuffer);
    destroyTiffInfo(&info);
    EXPECT_EQ(info.fileBuffer, nullptr);
    EXPECT_EQ(info.width, 0);
    EXPECT_EQ(readTiffFile(dir.file(L"b.tif").c_str(), &info), 0);
    EXPECT_EQ(readTiffFile(dir.file(L"none.tif").c_str(), &info), 0);
}

}  // namespace
