#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "DataFolder.h"
#include "FileUtil.h"
#include "FullDisk.h"
#include "GPSPictureInfo.h"
#include "Graphics.h"
#include "RawFolder.h"
#include "ResultData.h"
#include "SensorLogs.h"
#include "TempDir.h"
#include "TiffConverter.h"

namespace {

std::wstring numbered(const wchar_t* format, int k)
{
    wchar_t name[32];
    swprintf(name, 32, format, k);
    return name;
}

std::vector<std::wstring> resultFiles(const TempDir& dir)
{
    std::vector<wchar_t*> names;
    searchFiles(dir.path().c_str(), L"Tavrelo_Result*.txt", names);
    std::vector<std::wstring> out(names.begin(), names.end());
    searchFiles_cleanup(names);
    return out;
}

// A raw folder of `count` frames on the disk, converted, its result file
// removed again: what the next conversion writes anew is the result file.
void convertWithoutResultFile(const FullDisk& disk, int count)
{
    RawFolderSpec spec;
    spec.count = count;
    spec.writeLogs = false;
    ASSERT_TRUE(writeRawFolder(disk.path(), spec));
    ASSERT_EQ(TiffConverter::convert(disk.path().c_str(), nullptr), ConvertOk);
    std::vector<wchar_t*> names;
    ASSERT_TRUE(searchFiles(disk.path().c_str(), L"Tavrelo_Result*.txt", names));
    ASSERT_TRUE(DeleteFileW(disk.file(names[0]).c_str()));
    searchFiles_cleanup(names);
}

double dms(const Rational* r)
{
    return double(r[0].first) / r[0].second + double(r[1].first) / r[1].second / 60 +
           double(r[2].first) / r[2].second / 3600;
}

TEST(Convert, WritesFramesCopiesAndResultFile)
{
    TempDir dir(L"conv");
    RawFolderSpec spec;
    ASSERT_TRUE(writeRawFolder(dir.path(), spec));
    int progress = 0;
    ASSERT_EQ(TiffConverter::convert(dir.path().c_str(), &progress), ConvertOk);
    EXPECT_EQ(progress, 87);  // 7 of 8 steps

    for (int k = 0; k < spec.count; ++k) {
        const std::string dat = readFileBytes(dir.file(numbered(L"T%05dIR.dat", k + 1)));
        std::string expected;
        const int32_t size[2] = {spec.width, spec.height};
        expected.append(reinterpret_cast<const char*>(size), 8);
        for (int y = 0; y < spec.height; ++y)
            for (int x = 0; x < spec.width; ++x) {
                const int16_t v = static_cast<int16_t>(rawSample(k, x, y) * 4 - 27315);
                expected.append(reinterpret_cast<const char*>(&v), 2);
            }
        EXPECT_EQ(dat, expected) << k;
        EXPECT_EQ(readFileBytes(dir.file(numbered(L"T%05dVB.jpg", k + 1))),
                  readFileBytes(dir.file(rawVisibleName(k))));
    }

    const std::vector<std::wstring> results = resultFiles(dir);
    ASSERT_EQ(results.size(), 1u);
    const std::vector<std::string> lines = textLines(readFileBytes(dir.file(results[0])));
    ASSERT_EQ(lines.size(), size_t(spec.count + 1));
    EXPECT_EQ(lines[0], "2019/05/01 10:20:30");
    for (int k = 0; k < spec.count; ++k) {
        const RawTiffSpec frame = rawFrameSpec(spec, k);
        char expected[512];
        snprintf(expected, sizeof expected,
                 "2019/05/01 10:20:%02d.%06d -- Acc: 0 0 0, Gyr: 0 0 0, Mag: 0 0 0, iTOW: 0, "
                 "Latitude: %.8f, Longitude: %.8f, Height: %g, gpsFixOk: 1, 3D-fix",
                 30 + 2 * k, (250 + k) * 1000, dms(frame.latitude), dms(frame.longitude), 50.25 + k);
        EXPECT_EQ(lines[k + 1], expected);
    }

    ResultData data(dir.path().c_str());
    EXPECT_TRUE(data.isAvailable());
    EXPECT_EQ(data.getDataCount(), spec.count);
    EXPECT_EQ(data.getInfraredWidth(), spec.width);
    EXPECT_NEAR(data.getTempMin(), 7329 * 0.04 - 273.15, 0.006);
}

TEST(Convert, RawSampleBecomesHundredthsOfADegree)
{
    EXPECT_EQ(static_cast<int16_t>(7329 * 4 - 27315), 2001);
    TempDir dir(L"conv1");
    RawTiffSpec frame;
    frame.width = 1;
    frame.height = 1;
    frame.samples = {7329};
    ASSERT_TRUE(writeFileBytes(dir.file(L"one.TIF"), tiffBytes(frame)));
    ASSERT_EQ(TiffConverter::convert(dir.path().c_str(), nullptr), ConvertOk);
    const std::string dat = readFileBytes(dir.file(L"T00001IR.dat"));
    ASSERT_EQ(dat.size(), 10u);
    EXPECT_EQ(static_cast<uint8_t>(dat[8]) | (static_cast<uint8_t>(dat[9]) << 8), 2001);
}

struct MakerCase {
    const char* make;
    const char* model;
    bool visible;
};

// Folders without visible JPEGs get a black 1600 x 1200 placeholder per frame;
// the maker and model of the first frame say whether the folder has visible
// pictures.
TEST(Convert, VisiblePicturesOrPlaceholderByMaker)
{
    const MakerCase cases[] = {{"DJI", "XT2", true}, {"FLIR", "Duo Pro R", true}, {"DJI", "XT2 ", false},
                               {"FLIR", "Vue Pro R", false}, {"Acme", "XT2", false}};
    for (const MakerCase& c : cases) {
        TempDir dir(L"maker");
        RawFolderSpec spec;
        spec.count = 2;
        spec.make = c.make;
        spec.model = c.model;
        spec.visibleCount = c.visible ? -1 : 0;
        ASSERT_TRUE(writeRawFolder(dir.path(), spec));
        ASSERT_EQ(TiffConverter::convert(dir.path().c_str(), nullptr), ConvertOk) << c.model;
        ResultData data(dir.path().c_str());
        EXPECT_EQ(data.hasVisible(), c.visible) << c.model;
        if (c.visible) {
            EXPECT_EQ(data.getVisibleWidth(), spec.visibleWidth);
            continue;
        }
        EXPECT_EQ(data.getVisibleWidth(), 1600) << c.model;
        EXPECT_EQ(data.getVisibleHeight(), 1200) << c.model;
        cv::Mat first = Graphics::loadCVImage(dir.file(L"T00001VB.jpg").c_str());
        ASSERT_FALSE(first.empty());
        EXPECT_EQ(cv::countNonZero(first.reshape(1)), 0) << c.model;
        EXPECT_EQ(readFileBytes(dir.file(L"T00001VB.jpg")), readFileBytes(dir.file(L"T00002VB.jpg")));
    }
}

// The first TIFF that can be read decides; an unreadable one, or a name that
// only matches "*.tif" through its 8.3 alias, is passed over.
TEST(Convert, FirstReadableFrameDecidesVisibility)
{
    TempDir dir(L"vis");
    RawFolderSpec spec;
    spec.count = 1;
    spec.visibleCount = 0;
    spec.model = "Vue Pro R";
    ASSERT_TRUE(writeRawFolder(dir.path(), spec));
    ASSERT_EQ(TiffConverter::convert(dir.path().c_str(), nullptr), ConvertOk);
    RawTiffSpec visible = rawFrameSpec(RawFolderSpec{}, 0);
    ASSERT_TRUE(writeFileBytes(dir.file(L"A_broken.tif"), "II*\0"));
    ASSERT_TRUE(writeFileBytes(dir.file(L"B_frame.tifx"), tiffBytes(visible)));
    ResultData data(dir.path().c_str());
    ASSERT_TRUE(data.isAvailable());
    EXPECT_FALSE(data.hasVisible());
    DeleteFileW(dir.file(rawTiffName(0)).c_str());
    EXPECT_TRUE(data.hasVisible());  // no readable frame left
}

TEST(Convert, NamesCountByExtensionWithoutCase)
{
    TempDir dir(L"ext");
    RawTiffSpec frame;
    frame.width = 2;
    frame.height = 2;
    for (const wchar_t* name : {L"A.TIF", L"b.Tiff", L"tif", L".tif"})
        ASSERT_TRUE(writeFileBytes(dir.file(name), tiffBytes(frame)));
    ASSERT_TRUE(writeFileBytes(dir.file(L"d.jpeg"), "not a picture"));
    ASSERT_EQ(TiffConverter::convert(dir.path().c_str(), nullptr), ConvertOk);
    EXPECT_TRUE(existFile(dir.file(L"T00002IR.dat").c_str()));
    EXPECT_FALSE(existFile(dir.file(L"T00003IR.dat").c_str()));
    EXPECT_TRUE(existFile(dir.file(L"T00002VB.jpg").c_str()));  // d.jpeg is no visible picture
}

TEST(Convert, FailuresBeforeAnyFrame)
{
    TempDir dir(L"fail");
    EXPECT_EQ(TiffConverter::convert((dir.path() + L"\\missing").c_str(), nullptr), FolderNotOpened);
    EXPECT_EQ(TiffConverter::convert(dir.path().c_str(), nullptr), NoInfraredData);

    RawFolderSpec spec;
    spec.visibleCount = 2;
    ASSERT_TRUE(writeRawFolder(dir.path(), spec));
    EXPECT_EQ(TiffConverter::convert(dir.path().c_str(), nullptr), UnpairedPictures);
    EXPECT_FALSE(existFile(dir.file(L"T00001IR.dat").c_str()));
    EXPECT_TRUE(resultFiles(dir).empty());
}

// Listing 100000 files under Wine takes minutes, so the counting rule is
// checked on its own; FailuresBeforeAnyFrame covers the same codes end to end.
TEST(Convert, CountsOfTheListing)
{
    struct Case {
        size_t tiffs, jpegs;
        int expected;
    };
    const Case cases[] = {{0, 0, NoInfraredData},  {0, 3, NoInfraredData},      {99999, 0, ConvertOk},
                          {99999, 99999, ConvertOk}, {100000, 0, TooManyFiles}, {3, 2, UnpairedPictures},
                          {3, 4, UnpairedPictures},  {3, 3, ConvertOk}};
    for (const Case& c : cases)
        EXPECT_EQ(TiffConverter::checkCounts(c.tiffs, c.jpegs), c.expected) << c.tiffs << " " << c.jpegs;
}

// The conversion named no file: the operator could not tell which frame of
// the flight was broken.
TEST(Convert, UnreadableFrameStopsTheConversionAndIsNamed)
{
    TempDir dir(L"bad");
    RawFolderSpec spec;
    ASSERT_TRUE(writeRawFolder(dir.path(), spec));
    RawTiffSpec bigEndian = rawFrameSpec(spec, 1);
    bigEndian.bigEndian = true;
    ASSERT_TRUE(writeFileBytes(dir.file(rawTiffName(1)), tiffBytes(bigEndian)));
    std::wstring failed;
    EXPECT_EQ(TiffConverter::convert(dir.path().c_str(), nullptr, &failed), InfraredDataError);
    EXPECT_EQ(failed, dir.file(rawTiffName(1)));
    EXPECT_TRUE(resultFiles(dir).empty());
}

// A frame file, visible copy or placeholder that cannot be written used to
// count as converted, pairing every later picture with the wrong frame; a
// frame file that cannot be written was told as a broken TIFF frame, and
// none of them named the file.
TEST(Convert, WriteFailuresAreConversionErrorsThatNameTheFile)
{
    struct Case {
        const wchar_t* blocked;
        int visibleCount;
        int expected;
    };
    const Case cases[] = {{L"T00002IR.dat", -1, FrameFileFailed},
                          {L"T00002VB.jpg", -1, VisibleCopyFailed},
                          {L"T00002VB.jpg", 0, VisibleCopyFailed}};
    for (const Case& c : cases) {
        TempDir dir(L"wfail");
        RawFolderSpec spec;
        spec.visibleCount = c.visibleCount;
        ASSERT_TRUE(writeRawFolder(dir.path(), spec));
        // Wine ignores read-only files for root: a folder blocks the name.
        ASSERT_TRUE(CreateDirectoryW(dir.file(c.blocked).c_str(), nullptr));
        std::wstring failed;
        EXPECT_EQ(TiffConverter::convert(dir.path().c_str(), nullptr, &failed), c.expected) << c.blocked;
        EXPECT_EQ(failed, dir.file(c.blocked));
        EXPECT_TRUE(resultFiles(dir).empty());
    }
}

// On a full disk the box said only that visible data or flight data could
// not be made, and a frame file that could not be written was told as a
// broken TIFF frame.
TEST(Convert, AFullDiskNamesTheFileThatCannotBeWritten)
{
    struct Case {
        const char* name;
        const wchar_t* removed;  // outputs of a first conversion removed before the disk fills
        int expected;
        const wchar_t* failed;
    };
    const Case cases[] = {
        {"frame file", L"T00001IR.dat", FrameFileFailed, L"T00001IR.dat"},
        {"visible copy", L"T00001VB.jpg", VisibleCopyFailed, L"T00001VB.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FullDisk disk(2 * 1024 * 1024);
        if (!disk.mounted())
            GTEST_SKIP() << "no disk of its own can be mounted here";
        // One frame: its own rewrites take back the room they free.
        ASSERT_NO_FATAL_FAILURE(convertWithoutResultFile(disk, 1));
        ASSERT_TRUE(DeleteFileW(disk.file(c.removed).c_str()));
        ASSERT_TRUE(disk.fill());
        std::wstring failed;
        EXPECT_EQ(TiffConverter::convert(disk.path().c_str(), nullptr, &failed), c.expected);
        EXPECT_EQ(failed, disk.file(c.failed));
    }
}

TEST(Convert, ResultFileThatCannotBeCreated)
{
    TempDir dir(L"rfail");
    RawFolderSpec spec;
    spec.count = 1;
    ASSERT_TRUE(writeRawFolder(dir.path(), spec));
    const time_t now = time(nullptr);
    for (int s = 0; s < 30; ++s) {
        const time_t t = now + s;
        tm local;
        localtime_s(&local, &t);
        wchar_t name[64];
        swprintf(name, 64, L"Tavrelo_Result%04d%02d%02d%02d%02d%02d.txt", local.tm_year + 1900, local.tm_mon + 1,
                 local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
        CreateDirectoryW(dir.file(name).c_str(), nullptr);
    }
    std::wstring failed;
    EXPECT_EQ(TiffConverter::convert(dir.path().c_str(), nullptr, &failed), ResultFileFailed);
    EXPECT_EQ(failed.rfind(dir.file(L"Tavrelo_Result"), 0), 0u) << std::string(failed.begin(), failed.end());
}

// Frames whose line the reader refused used to move every later picture onto
// the next frame's line, and the last frame was dropped.
TEST(Convert, EveryFrameReadsBackAsItsOwnRecord)
{
    using F = RawFrameFault;
    struct Case {
        const char* name;
        std::vector<RawFrameFault> faults;
    };
    const Case cases[] = {
        {"in the middle",
         {F::None, F::None, F::NoDateTimeOriginal, F::ShortDateTimeOriginal, F::ClockNeverSet,
          F::LatitudeBeyondPole, F::InfiniteAltitude, F::None, F::None}},
        {"first and last undated",
         {F::ClockNeverSet, F::None, F::None, F::None, F::None, F::None, F::None, F::None, F::NoDateTimeOriginal}},
    };
    for (const Case& c : cases) {
        RawFolderSpec spec;
        spec.count = static_cast<int>(c.faults.size());
        TempDir cleanDir(L"clean"), dir(L"faulty");
        ASSERT_TRUE(writeRawFolder(cleanDir.path(), spec));
        spec.faults = c.faults;
        ASSERT_TRUE(writeRawFolder(dir.path(), spec));
        ASSERT_EQ(TiffConverter::convert(cleanDir.path().c_str(), nullptr), ConvertOk);
        ASSERT_EQ(TiffConverter::convert(dir.path().c_str(), nullptr), ConvertOk);
        ResultData clean(cleanDir.path().c_str()), data(dir.path().c_str());
        ASSERT_TRUE(data.isAvailable()) << c.name;
        ASSERT_EQ(data.getDataCount(), spec.count) << c.name;
        EXPECT_FALSE(data.isResultFileShort()) << c.name;
        std::vector<int> missing;
        for (int k = 0; k < spec.count; ++k) {
            const GPSPictureInfo p = data[k], q = clean[k];
            wchar_t name[9];
            copyBaseName(p.infraredName, name);
            EXPECT_EQ(std::wstring(name), numbered(L"T%05dIR", k + 1)) << c.name << " " << k;
            int w = 0, h = 0;
            float* frame = data.getTempData(k, &w, &h, nullptr);
            ASSERT_NE(frame, nullptr);
            EXPECT_FLOAT_EQ(frame[0], float((rawSample(k, 0, 0) * 4 - 27315) / 100.0)) << c.name << " " << k;
            delete[] frame;
            const RawFrameFault fault = c.faults[k];
            EXPECT_DOUBLE_EQ(p.latitude, fault == F::LatitudeBeyondPole ? 0 : q.latitude) << c.name << " " << k;
            EXPECT_DOUBLE_EQ(p.longitude, q.longitude) << c.name << " " << k;
            EXPECT_DOUBLE_EQ(p.height, fault == F::InfiniteAltitude ? 0 : q.height) << c.name << " " << k;
            if (fault == F::LatitudeBeyondPole || fault == F::InfiniteAltitude)
                missing.push_back(k + 1);
            // An undated frame takes the time of the nearest dated one before
            // it, or after it when it comes first.
            auto dated = [&](int j) {
                return c.faults[j] != F::NoDateTimeOriginal && c.faults[j] != F::ShortDateTimeOriginal &&
                       c.faults[j] != F::ClockNeverSet;
            };
            int source = k;
            if (!dated(k)) {
                source = k - 1;
                while (source >= 0 && !dated(source))
                    --source;
                if (source < 0)
                    for (source = k + 1; !dated(source);)
                        ++source;
            }
            EXPECT_TRUE(sameCalendarTime(p.time, clean[source].time)) << c.name << " " << k;
            EXPECT_EQ(p.microseconds, q.microseconds) << c.name << " " << k;
        }
        ASSERT_EQ(data.getpiccount(), static_cast<int>(missing.size())) << c.name;
        for (size_t m = 0; m < missing.size(); ++m) {
            EXPECT_EQ(data.getpicnum(static_cast<int>(m)), missing[m]) << c.name;
            EXPECT_EQ(data.getErrornumber(missing[m]),
                      c.faults[missing[m] - 1] == F::LatitudeBeyondPole ? PositionNoLatitude : PositionNoHeight);
        }
        // The report's dates are those of the nearest dated frames.
        const tm first = clean[c.faults.front() == F::None ? 0 : 1].time;
        const tm last = clean[spec.count - (c.faults.back() == F::None ? 1 : 2)].time;
        EXPECT_EQ(std::wstring(data.getFirstDateString()), std::wstring(clean.getDateString(&first))) << c.name;
        EXPECT_EQ(std::wstring(data.getLastDateString()), std::wstring(clean.getDateString(&last))) << c.name;
    }
}

// A result file cut short by a full disk stayed, and every later opening
// read it (the oldest by name) instead of the whole one of the conversion
// after it.
TEST(Convert, AResultFileThatCannotBeWrittenWholeIsRemoved)
{
    FullDisk disk(2 * 1024 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "no disk of its own can be mounted here";
    // A result file of more than a page. A first conversion leaves the
    // frames and copies, whose rewrites take no more room; its result file
    // goes, so that only one page is free for the next one.
    ASSERT_NO_FATAL_FAILURE(convertWithoutResultFile(disk, 40));
    std::vector<wchar_t*> names;
    ASSERT_TRUE(disk.fill());
    ASSERT_TRUE(disk.giveBack(4096));
    // Each conversion names its result file by the second it starts in.
    auto nextSecond = [] {
        const time_t start = time(nullptr);
        while (time(nullptr) == start)
            Sleep(20);
    };
    nextSecond();
    std::wstring failed;
    EXPECT_EQ(TiffConverter::convert(disk.path().c_str(), nullptr, &failed), ResultFileFailed);
    EXPECT_EQ(failed.rfind(disk.file(L"Tavrelo_Result"), 0), 0u) << std::string(failed.begin(), failed.end());
    EXPECT_FALSE(searchFiles(disk.path().c_str(), L"Tavrelo_Result*.txt", names));
    searchFiles_cleanup(names);

    disk.release();
    nextSecond();
    ASSERT_EQ(TiffConverter::convert(disk.path().c_str(), nullptr), ConvertOk);
    ResultData data(disk.path().c_str());
    ASSERT_TRUE(data.isAvailable());
    EXPECT_FALSE(data.isResultFileShort());
    EXPECT_EQ(data.getDataCount(), 40);
}

// A second conversion after a failure used to take the first one's numbered
// copies and placeholders for visible pictures of the drone.
TEST(Convert, SecondConversionIgnoresItsOwnOutputs)
{
    TempDir dir(L"again");
    RawFolderSpec spec;
    spec.model = "Vue Pro R";
    spec.visibleCount = 0;
    ASSERT_TRUE(writeRawFolder(dir.path(), spec));
    const std::wstring blocked = dir.file(L"T00003IR.dat");
    ASSERT_TRUE(CreateDirectoryW(blocked.c_str(), nullptr));
    ASSERT_NE(TiffConverter::convert(dir.path().c_str(), nullptr), ConvertOk);
    ASSERT_TRUE(RemoveDirectoryW(blocked.c_str()));
    ASSERT_TRUE(writeFileBytes(dir.file(L"T00001IR.JPG"), "rendered"));
    EXPECT_EQ(TiffConverter::convert(dir.path().c_str(), nullptr), ConvertOk);
    ResultData data(dir.path().c_str());
    EXPECT_TRUE(data.isAvailable());
    EXPECT_EQ(data.getDataCount(), 3);
    EXPECT_FALSE(data.hasVisible());
}

TEST(Convert, NumberedOutputNames)
{
    EXPECT_TRUE(TiffConverter::isNumberedOutput(L"T00001VB.jpg"));
    EXPECT_TRUE(TiffConverter::isNumberedOutput(L"t12345ir.JPG"));
    EXPECT_TRUE(TiffConverter::isNumberedOutput(L"T00009PN.jpg"));
    EXPECT_FALSE(TiffConverter::isNumberedOutput(L"DJI_0001.jpg"));
    EXPECT_FALSE(TiffConverter::isNumberedOutput(L"T0001VB.jpg"));
    EXPECT_FALSE(TiffConverter::isNumberedOutput(L"T0000AVB.jpg"));
}

}  // namespace
