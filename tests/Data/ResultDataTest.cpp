/*
 * Builds survey folders on disk, opens them with ResultData and checks the records, paths and
 * error lists it reports and the flight-data file it keeps in the cache. The folder must be
 * complete before open(), because the constructor does the reading; a test that changes files
 * later has to open again or call updatePanelDetected() or ensureFlightData(). Two layouts are
 * covered: converted folders, data version 1, whose lines carry on from a result file, and
 * pre-release folders, version 0, whose frames and lines are paired by their time steps. Indexes
 * into the data start at 0, while file names and reported picture numbers start at 1.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "CacheFile.h"
#include "DataFolder.h"
#include "FileUtil.h"
#include "FullDisk.h"
#include "GPSPictureInfo.h"
#include "RawFolder.h"
#include "ResultData.h"
#include "TempDir.h"

namespace {

// The object lives on the heap so that a test can end it early with reset() and open the same
// folder a second time. Reading is finished when this returns; a folder that cannot be used shows
// in isAvailable(), not in a null pointer.
std::unique_ptr<ResultData> open(const TempDir& dir)
{
    return std::unique_ptr<ResultData>(new ResultData(dir.path().c_str()));
}

// Turns a broken-down local time into seconds, so that two times can be subtracted across midnight
// or a month's end. The argument is a copy, which mktime may normalise without touching the
// caller's record.
time_t instant(tm t)
{
    // With -1 mktime works out itself whether summer time applies. A flag left over in one of two
    // compared values could otherwise put them an hour apart.
    t.tm_isdst = -1;
    return mktime(&t);
}

// Reads the file afresh at each call, so results taken before and after a step can be compared
// byte for byte.
std::string flightData(const TempDir& dir)
{
    return readFileBytes(dir.file(L"cache\\FlightData.txt"));
}

}  // namespace

TEST(ResultDataOpen, GoodFolder)
{
    TempDir dir;
    ConvertedFolderSpec spec = surveySpec(3);
    ASSERT_TRUE(writeConvertedFolder(dir.path(), spec));
    auto data = open(dir);
    ASSERT_TRUE(data->isAvailable());
    EXPECT_TRUE(data->getErrorcheck());
    EXPECT_EQ(data->getpiccount(), 0);
    // Version 1 stands for a converted folder; the pre-release tests below expect 0.
    EXPECT_EQ(data->getDataVersion(), 1);
    ASSERT_EQ(data->getDataCount(), 3);
    EXPECT_STREQ(data->getDataPath(), dir.path().c_str());
    EXPECT_EQ(std::wstring(data->getCachePath()), dir.path() + L"\\cache");
    EXPECT_TRUE(existFile(data->getCachePath()));
    EXPECT_EQ(data->getVisibleWidth(), 160);
    EXPECT_EQ(data->getVisibleHeight(), 120);
    EXPECT_EQ(data->getPictureWidth(0), 160);

    // The second argument picks the picture: 0 visible, 1 infrared, 2 panel. The index counts from
    // 0 and the name from 1, so index 0 gives T00001.
    EXPECT_EQ(std::wstring(data->getFilePath(0, 1)), dir.path() + L"\\T00001IR.JPG");
    // The visible pictures keep the ending the conversion gave their files.
    EXPECT_EQ(std::wstring(data->getFilePath(1, 0)), dir.path() + L"\\T00002VB.jpg");
    EXPECT_EQ(std::wstring(data->getFilePath(2, 2)), dir.path() + L"\\T00003PN.JPG");
    // A kind outside 0 to 2, here 7, falls back to the visible picture.
    EXPECT_EQ(std::wstring(data->getFilePath(2, 7)), dir.path() + L"\\T00003VB.jpg");
    EXPECT_EQ(std::wstring(data->getHotspotLinkFileName()), dir.path() + L"\\cache\\Result_Hotspot_Link.txt");
    // Hotspot pictures take the number as given and pad it to four digits: 7 becomes 0007, with no
    // step from index to number as in getFilePath.
    EXPECT_EQ(std::wstring(data->getfileNameIr(7)), dir.path() + L"\\cache\\HD0007IR.jpg");
    EXPECT_EQ(std::wstring(data->getfileNameVb(12)), dir.path() + L"\\cache\\HD0012VB.jpg");
    EXPECT_STREQ(data->getFirstDateString(), L"2019/5/1 10:20:30");
    EXPECT_STREQ(data->getLastDateString(), L"2019/5/1 10:20:34");
    EXPECT_STREQ(data->getDataCountString(), L"3枚");
    EXPECT_STREQ(data->getHotspotSumString(), L"0");

    // The allocating form returns the length without the closing zero: the folder's length plus
    // 13, which is one backslash, the eight characters of T00002IR and the four of .JPG. The
    // caller owns the buffer and frees it with delete[].
    wchar_t* path = nullptr;
    EXPECT_EQ(data->getFilePath(1, 1, &path), static_cast<int>(dir.path().size() + 13));
    EXPECT_EQ(std::wstring(path), dir.path() + L"\\T00002IR.JPG");
    delete[] path;
    EXPECT_EQ(data->getInfraredDataPath(2, &path), static_cast<int>(dir.path().size() + 13));
    EXPECT_EQ(std::wstring(path), dir.path() + L"\\T00003IR.dat");
    delete[] path;
    // Index 3 is one past the last picture. The pointer still holds the address just freed, so
    // finding null afterwards shows that the call clears it on failure and that a delete[] by the
    // caller would do no harm.
    EXPECT_EQ(data->getFilePath(3, 1, &path), -1);
    EXPECT_EQ(path, nullptr);

    // Records keep the result file's values and microseconds.
    GPSPictureInfo p1 = (*data)[1];
    EXPECT_NEAR(p1.latitude, spec.pictures[1].latitude, 1e-9);
    EXPECT_EQ(p1.microseconds, 250001);
    EXPECT_EQ(p1.fixType, 3);
    // Reading a record past the end yields one with latitude 0 instead of failing, so callers have
    // to check the index against getDataCount() themselves.
    EXPECT_EQ((*data)[9].latitude, 0);

    // The flight-data file is written once, one line per picture.
    std::string flight = flightData(dir);
    EXPECT_EQ(std::count(flight.begin(), flight.end(), '\n'), 3);
    EXPECT_NE(flight.find("2019/05/01 10:20:30.250000 -- "), std::string::npos);
    // Lines end in CR LF, yet the count above needs just the LF, one for each picture.
    EXPECT_NE(flight.find("\r\n"), std::string::npos);
}

// What the cache folder holds as "FlightData.txt" before an opening; a
// file of sensor lines stays, anything else is written from the result file.
// A file over the read bound used to be replaced without a backup, and a
// readable one of other bytes was kept and handed to the report: now a
// damaged original is kept as ".bak" and the file written again.
struct FlightDataCase {
    // Also becomes the end of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    std::string bytes;
    // File writes the bytes as they are, Missing leaves nothing there, Folder puts a directory
    // under the file's name, and OverTheBound writes the bytes and then stretches the file past
    // the read bound.
    enum Kind { File, Missing, Folder, OverTheBound } kind;
    // True when the opening is expected to replace what was there by lines made from the result
    // file.
    bool written;
    // True when the old content is expected under ".bak". An empty or missing file has nothing to
    // keep, so it is written again without one.
    bool backup;
};

// GoogleTest finds this by the argument's type and prints the name in place of the object's raw
// bytes. It has to stay in the same namespace as FlightDataCase for that lookup to work.
void PrintTo(const FlightDataCase& c, std::ostream* out)
{
    *out << c.name;
}

namespace {

// Puts a little-endian byte order mark first and a zero after each byte, so "2" becomes 32 00.
// This gives correct UTF-16 for ASCII text alone, which is what the sensor line is.
std::string utf16(const std::string& s)
{
    std::string out = "\xFF\xFE";
    for (char c : s) {
        out += c;
        out += '\0';
    }
    return out;
}

// A sensor line as the program writes it, of another place than the folder's.
const char kOtherFlightLine[] =
    "2019/05/01 10:20:30.250000 -- Acc: 0 0 0, Gyr: 0 0 0, Mag: 0 0 0, iTOW: 0, Latitude: 35.500000, "
    "Longitude: 139.500000, Height: 70, gpsFixOk: 1, 3D-fix\r\n";

}  // namespace

class FlightDataAtOpening : public ::testing::TestWithParam<FlightDataCase> {};

// Plants one kind of content, opens the folder and checks the file, its backup and the missing
// temporary file. A case that was rewritten is then opened again, and damaged again, to show that
// good content stays and bad content is replaced while the object is still open.
TEST_P(FlightDataAtOpening, AFileOfSensorLinesIsKeptAndAnyOtherWrittenAgain)
{
    const FlightDataCase& c = GetParam();
    TempDir dir;
    ASSERT_TRUE(writeConvertedFolder(dir.path(), surveySpec(2)));
    const std::wstring path = dir.file(L"cache\\FlightData.txt");
    // The result goes unchecked because a folder that exists already serves as well; if there is
    // none, the asserted writes below fail.
    CreateDirectoryW(dir.file(L"cache").c_str(), nullptr);
    // One byte more than the bound, the shortest length that exceeds it.
    const unsigned long long overTheBound = kMaxTextFileBytes + 1;
    if (c.kind == FlightDataCase::Folder)
        ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr));
    if (c.kind == FlightDataCase::File || c.kind == FlightDataCase::OverTheBound)
        ASSERT_TRUE(writeFileBytes(path, c.bytes));
    // Comes after the bytes are written, so the file begins with a good sensor line and its length
    // is the reason left for refusing it.
    if (c.kind == FlightDataCase::OverTheBound)
        ASSERT_TRUE(setFileLength(path, overTheBound));
    auto data = open(dir);
    ASSERT_TRUE(data->isAvailable());
    const std::string now = flightData(dir);
    // The survey has two pictures, hence two lines. The count matters, since kOtherFlightLine
    // starts with the same date and time but is a single line; the date check alone would also
    // pass on the old content.
    if (c.written) {
        EXPECT_EQ(std::count(now.begin(), now.end(), '\n'), 2);
        EXPECT_EQ(now.find("2019/05/01 10:20:30.250000 -- "), 0u);
    } else if (c.kind == FlightDataCase::File) {
        EXPECT_EQ(now, c.bytes);
    }
    const std::wstring backup = path + L".bak";
    EXPECT_EQ(existFile(backup.c_str()), c.backup);
    // For the stretched file the length is compared and the content is not read back, as it lies
    // beyond the bound for text files.
    if (c.backup && c.kind == FlightDataCase::OverTheBound)
        EXPECT_EQ(fileLength(backup), overTheBound);
    else if (c.backup)
        EXPECT_EQ(readFileBytes(backup), c.bytes);
    // A leftover ".tmp" would mean that a write was begun and not finished or cleaned up.
    EXPECT_FALSE(existFile((path + L".tmp").c_str()));
    // A folder in its place cannot be written: the report is told.
    EXPECT_EQ(data->ensureFlightData(), c.kind != FlightDataCase::Folder);
    // Written once: the next opening keeps the file and makes no backup.
    if (c.written) {
        // Ends the first object before the second opening, so the two never work on the same cache
        // at once.
        data.reset();
        auto again = open(dir);
        EXPECT_EQ(flightData(dir), now);
        // Backups do not overwrite each other: ".bak" is used while it is free, and ".1.bak" once
        // the first opening has taken it.
        const std::wstring nextBackup = path + (c.backup ? L".1.bak" : L".bak");
        EXPECT_FALSE(existFile(nextBackup.c_str()));
        // A file damaged after the opening is written again before a report names it.
        ASSERT_TRUE(writeFileBytes(path, "damaged"));
        // No new opening is needed: the object writes the file again from the records it holds,
        // and the bytes come out equal to those of the first opening.
        EXPECT_TRUE(again->ensureFlightData());
        EXPECT_EQ(flightData(dir), now);
        EXPECT_EQ(readFileBytes(nextBackup), "damaged");
    }
}

// A sensor line with a nan in it is refused like foreign text, whether in the position or in the
// acceleration. The binary case passes its length of 16, because a string built from the literal
// alone would end at the first zero byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, FlightDataAtOpening,
    ::testing::Values(
        FlightDataCase{"sensorLines", kOtherFlightLine, FlightDataCase::File, false, false},
        FlightDataCase{"missing", "", FlightDataCase::Missing, true, false},
        FlightDataCase{"empty", "", FlightDataCase::File, true, false},
        FlightDataCase{"aFolder", "", FlightDataCase::Folder, false, false},
        FlightDataCase{"otherText", "kept", FlightDataCase::File, true, true},
        FlightDataCase{"binary", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), FlightDataCase::File, true, true},
        FlightDataCase{"utf16", utf16(kOtherFlightLine), FlightDataCase::File, true, true},
        FlightDataCase{"nanLatitude",
                       "2019/05/01 10:20:30.250000 -- Acc: 0 0 0, Gyr: 0 0 0, Mag: 0 0 0, iTOW: 0, Latitude: nan, "
                       "Longitude: 139.500000, Height: 70, gpsFixOk: 1, 3D-fix\r\n",
                       FlightDataCase::File, true, true},
        FlightDataCase{"nanAcceleration",
                       "2019/05/01 10:20:30.250000 -- Acc: nan 0 0, Gyr: 0 0 0, Mag: 0 0 0, iTOW: 0, Latitude: 35.5, "
                       "Longitude: 139.500000, Height: 70, gpsFixOk: 1, 3D-fix\r\n",
                       FlightDataCase::File, true, true},
        FlightDataCase{"overTheReadBound", kOtherFlightLine, FlightDataCase::OverTheBound, true, true}),
    [](const ::testing::TestParamInfo<FlightDataCase>& info) { return std::string(info.param.name); });

// On a full disk the flight data used to stay an empty file for good.
TEST(ResultDataOpen, FlightDataLeftUnwrittenByAFullDiskIsWrittenNextTime)
{
    // A small disk of its own can be filled up quickly without touching the disk the other tests
    // use.
    FullDisk disk(1024 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "no disk of its own can be mounted here (the empty-file case stands in)";
    ASSERT_TRUE(writeConvertedFolder(disk.path(), surveySpec(2)));
    ASSERT_TRUE(CreateDirectoryW(disk.file(L"cache").c_str(), nullptr));
    const std::wstring path = disk.file(L"cache\\FlightData.txt");
    // The disk is filled after the folder and the cache directory are in place, so the flight data
    // is what finds no room.
    ASSERT_TRUE(disk.fill());
    {
        // The folder still opens when the flight data cannot be written, and ensureFlightData()
        // reports the failure. The block ends this object before the space is given back.
        ResultData full(disk.path().c_str());
        ASSERT_TRUE(full.isAvailable());
        EXPECT_FALSE(full.ensureFlightData());
    }
    disk.release();
    // ensureFlightData() is left out here on purpose of the check: the opening by itself must fill
    // in the two lines.
    ResultData next(disk.path().c_str());
    ASSERT_TRUE(next.isAvailable());
    const std::string now = readFileBytes(path);
    EXPECT_EQ(std::count(now.begin(), now.end(), '\n'), 2);
}

TEST(ResultDataOpen, FolderWithoutResultFileIsNotConverted)
{
    TempDir dir;
    auto data = open(dir);
    EXPECT_FALSE(data->isAvailable());
    // Nothing was read, so no error is reported. A result file that yields no record gives false
    // instead, as the next test shows, which lets a caller tell the two folders apart.
    EXPECT_TRUE(data->getErrorcheck());
    EXPECT_EQ(data->getDataPath(), nullptr);
    EXPECT_EQ(data->getCachePath(), nullptr);
    // The two folder getters return null here, but getFilePath returns an empty string, so its
    // result can be used as text without a null check.
    EXPECT_STREQ(data->getFilePath(0, 0), L"");
    // Looking at a folder that is not converted must leave nothing behind in it.
    EXPECT_FALSE(existFile(dir.file(L"cache").c_str()));
}

TEST(ResultDataOpen, ResultFileWithoutAcceptedLine)
{
    TempDir dir;
    ConvertedFolderSpec spec = surveySpec(2);
    spec.frameCount = 0;  // no frame to pair a line with
    ASSERT_TRUE(writeConvertedFolder(dir.path(), spec));
    auto data = open(dir);
    EXPECT_FALSE(data->isAvailable());
    EXPECT_FALSE(data->getErrorcheck());
    EXPECT_EQ(data->getDataCount(), 0);
    EXPECT_EQ(data->getVisibleWidth(), 0);
}

TEST(ResultDataOpen, MoreLinesThanFramesKeepsOneRecordPerFrame)
{
    TempDir dir;
    ConvertedFolderSpec spec = surveySpec(5);
    // Five lines meet three frames: the surplus lines are dropped, so each record has a frame to
    // show.
    spec.frameCount = 3;
    ASSERT_TRUE(writeConvertedFolder(dir.path(), spec));
    auto data = open(dir);
    ASSERT_TRUE(data->isAvailable());
    EXPECT_EQ(data->getDataCount(), 3);
}

TEST(ResultDataOpen, ShortVisibleListLeavesLaterPicturesWithoutVisible)
{
    TempDir dir;
    ConvertedFolderSpec spec = surveySpec(4);
    spec.visibleCount = 2;
    ASSERT_TRUE(writeConvertedFolder(dir.path(), spec));
    auto data = open(dir);
    ASSERT_TRUE(data->isAvailable());
    ASSERT_EQ(data->getDataCount(), 4);
    EXPECT_EQ(std::wstring(data->getFilePath(1, 0)), dir.path() + L"\\T00002VB.jpg");
    // A picture without a visible file gets the folder plus "\.JPG", which is not empty but names
    // no file. Callers have to test for existence and not for an empty string. The infrared path
    // of the same picture is unaffected.
    EXPECT_EQ(std::wstring(data->getFilePath(2, 0)), dir.path() + L"\\.JPG");
    EXPECT_FALSE(existFile(data->getFilePath(3, 0)));
    EXPECT_EQ(std::wstring(data->getFilePath(3, 1)), dir.path() + L"\\T00004IR.JPG");
}

// A visible picture is named with its file's ending as the folder lists it
// (a name that differs only in case makes the platform search the whole
// folder at every opening); the allocating form gives the same path.
TEST(ResultDataOpen, VisiblePicturesAreNamedAsTheFolderListsThem)
{
    TempDir dir;
    ASSERT_TRUE(writeConvertedFolder(dir.path(), surveySpec(3)));
    // Renamed through another name: a rename to the same name in another
    // case leaves the name as it was here.
    for (const wchar_t* renamed : {L"T00002VB.JPG", L"T00003VB.Jpg"}) {
        // The first eight characters, such as T00002VB, plus ".jpg" give the name the file had
        // before the renaming.
        const std::wstring original = dir.file(std::wstring(renamed, 8) + L".jpg");
        ASSERT_TRUE(MoveFileW(original.c_str(), dir.file(L"moved").c_str()));
        ASSERT_TRUE(MoveFileW(dir.file(L"moved").c_str(), dir.file(renamed).c_str()));
    }
    // Opened after the renaming, since the endings are those the folder has at the opening.
    auto data = open(dir);
    ASSERT_EQ(data->getDataCount(), 3);
    const wchar_t* names[] = {L"T00001VB.jpg", L"T00002VB.JPG", L"T00003VB.Jpg"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(std::wstring(data->getFilePath(i, 0)), dir.file(names[i])) << i;
        wchar_t* path = nullptr;
        data->getFilePath(i, 0, &path);
        EXPECT_EQ(std::wstring(path), dir.file(names[i])) << i;
        delete[] path;
        EXPECT_TRUE(existFile(data->getFilePath(i, 0))) << i;
        // Infrared names keep the fixed ending .JPG whatever the visible file is called. The text
        // is built for single-digit numbers, enough for three pictures.
        EXPECT_EQ(std::wstring(data->getFilePath(i, 1)).substr(dir.path().size()), L"\\T0000" + std::to_wstring(i + 1) + L"IR.JPG");
    }
}

TEST(ResultDataOpen, PanelPicturesAreNoticed)
{
    TempDir dir;
    ASSERT_TRUE(writeConvertedFolder(dir.path(), surveySpec(1)));
    auto data = open(dir);
    EXPECT_FALSE(data->isPanelDetected());
    // One byte that is no image is enough, so detection depends on the file being there and not on
    // its content. The answer from the opening stands until updatePanelDetected() looks again.
    ASSERT_TRUE(writeFileBytes(dir.file(L"T00001PN.jpg"), "x"));
    data->updatePanelDetected();
    EXPECT_TRUE(data->isPanelDetected());
}

struct OffsetCase {
    long headerAhead;  // seconds from the first line's time to the header's
    bool writeHeader;
    // Seconds by which each record's time is moved from the time in its line.
    long expectedShift;
    // True when the offset is refused and the flight data planted beforehand is replaced.
    bool rewritesFlightData;
};

class HeaderOffset : public ::testing::TestWithParam<OffsetCase> {};

// The header's lead over the first line is taken as a clock offset and rounded to half hours
// before it is added to the records. An offset that is refused leaves the times alone but has the
// flight data written anew.
TEST_P(HeaderOffset, MovesRecordsByWholeHalfHours)
{
    const OffsetCase& c = GetParam();
    TempDir dir;
    ConvertedFolderSpec spec = surveySpec(2);
    spec.headerOffsetSeconds = c.headerAhead;
    spec.writeHeader = c.writeHeader;
    ASSERT_TRUE(writeConvertedFolder(dir.path(), spec));
    CreateDirectoryW(dir.file(L"cache").c_str(), nullptr);
    // Flight data of other times: kept unless the offset is refused.
    ASSERT_TRUE(writeFileBytes(dir.file(L"cache\\FlightData.txt"), kOtherFlightLine));
    auto data = open(dir);
    ASSERT_TRUE(data->isAvailable());
    for (int k = 0; k < 2; ++k)
        EXPECT_EQ(instant((*data)[k].time) - instant(spec.pictures[k].time), c.expectedShift) << k;
    // The planted line is a good sensor line, which an opening normally keeps, so a change here
    // comes from the refused offset.
    EXPECT_EQ(flightData(dir) != kOtherFlightLine, c.rewritesFlightData);
}

// 9 h 14 min is 33240 s or 18.47 half hours and gives 18; 9 h 15 min is 18.5 and rounds up to 19.
// The limit lies below a whole day: 47 half hours are applied, 24 hours are refused, and a missing
// header is treated like a refused offset.
INSTANTIATE_TEST_SUITE_P(Cases, HeaderOffset,
                         ::testing::Values(OffsetCase{0, true, 0, false},
                                           OffsetCase{9 * 3600, true, 9 * 3600, false},
                                           OffsetCase{-9 * 3600, true, -9 * 3600, false},
                                           OffsetCase{9 * 3600 + 14 * 60, true, 18 * 1800, false},
                                           OffsetCase{9 * 3600 + 15 * 60, true, 19 * 1800, false},
                                           OffsetCase{47 * 1800, true, 47 * 1800, false},
                                           OffsetCase{24 * 3600, true, 0, true},
                                           OffsetCase{0, false, 0, true}));

struct PositionCase {
    double latitude, longitude, height;
    int code;
};

class PositionErrors : public ::testing::TestWithParam<PositionCase> {};

// Spoils the middle picture of three, so the test also shows that its neighbour keeps code 0 and
// that one bad picture makes getErrorcheck() false without making the folder unavailable.
TEST_P(PositionErrors, CodeNamesTheMissingValues)
{
    const PositionCase& c = GetParam();
    TempDir dir;
    ConvertedFolderSpec spec = surveySpec(3);
    spec.pictures[1].latitude = c.latitude;
    spec.pictures[1].longitude = c.longitude;
    spec.pictures[1].height = c.height;
    ASSERT_TRUE(writeConvertedFolder(dir.path(), spec));
    auto data = open(dir);
    ASSERT_TRUE(data->isAvailable());
    // Takes the picture's number, not its index: 2 is pictures[1]. getpicnum() returns the same
    // kind of number, while its own argument is a position in the error list that starts at 0.
    EXPECT_EQ(data->getErrornumber(2), c.code);
    EXPECT_EQ(data->getErrornumber(1), 0);
    EXPECT_EQ(data->getErrorcheck(), c.code == 0);
    if (c.code != 0) {
        ASSERT_EQ(data->getpiccount(), 1);
        EXPECT_EQ(data->getpicnum(0), 2);
    } else {
        EXPECT_EQ(data->getpiccount(), 0);
    }
}

// One value missing gives 1 for longitude, 2 for latitude, 3 for height; pairs give 4 for latitude
// and longitude, 5 for longitude and height, 6 for latitude and height; all three give 7. Values
// below zero count as missing too: longitude -1 with height -2 gives 5.
INSTANTIATE_TEST_SUITE_P(Cases, PositionErrors,
                         ::testing::Values(PositionCase{35.1, 139.2, 50, 0},
                                           PositionCase{35.1, 0, 50, 1},
                                           PositionCase{0, 139.2, 50, 2},
                                           PositionCase{35.1, 139.2, 0, 3},
                                           PositionCase{0, 0, 50, 4},
                                           PositionCase{35.1, -1, -2, 5},
                                           PositionCase{-33.9, 139.2, 0, 6},
                                           PositionCase{0, 0, 0, 7}));

TEST(ResultDataOpen, ManyPicturesWithoutPositionAreAllListed)
{
    TempDir dir;
    ConvertedFolderSpec spec = surveySpec(1200);
    // Frames of 2 by 2 pixels and a single visible picture keep a folder of 1200 pictures small
    // and quick to write.
    spec.frameWidth = 2;
    spec.frameHeight = 2;
    spec.visibleCount = 1;
    for (FramePicture& p : spec.pictures)
        p.height = 0;
    ASSERT_TRUE(writeConvertedFolder(dir.path(), spec));
    auto data = open(dir);
    ASSERT_TRUE(data->isAvailable());
    EXPECT_EQ(data->getpiccount(), 1200);
    // The last entry of the list, index 1199, is picture 1200: the list is complete and in order.
    EXPECT_EQ(data->getpicnum(1199), 1200);
    EXPECT_EQ(data->getErrornumber(1200), 3);
}

TEST(ResultDataValues, PictureRatioAndHeights)
{
    TempDir dir;
    ConvertedFolderSpec spec = surveySpec(2);
    // The calibration line's height of 20.5 serves as the ground level that getGPSHeight()
    // subtracts: 60.0 becomes 39.5 and 60.5 becomes 40.0.
    spec.calibrationLines = {
        "2019/05/01 10:00:00.000000 -- Acc: 0 0 0, Gyr: 0 0 0, Mag: 0 0 0, iTOW: 1, Latitude: 35.1, "
        "Longitude: 139.2, Height: 20.5, gpsFixOk: 1, 3D-fix"};
    ASSERT_TRUE(writeConvertedFolder(dir.path(), spec));
    auto data = open(dir);
    ASSERT_TRUE(data->isAvailable());
    // 640 pixels at 45 degrees from 40 m: 2 tan(22.5 deg) * 40 / 640 m per pixel.
    EXPECT_NEAR(data->getPictureRatio(640, 45, 40, 1), 0.8284271247461901 * 40 / 640, 1e-12);
    // An angle of 0 gives no ground width to divide, so the last argument, 3, comes back as the
    // ratio.
    EXPECT_DOUBLE_EQ(data->getPictureRatio(640, 0, 40, 3), 3);
    EXPECT_NEAR(data->getGPSHeight(0), 60.0 - 20.5, 1e-9);
    EXPECT_NEAR(data->getGPSHeight(1), 60.5 - 20.5, 1e-9);
    // Past the last picture the height is 0, the ground level not being subtracted.
    EXPECT_DOUBLE_EQ(data->getGPSHeight(5), 0);
    EXPECT_FALSE(data->enableCorrection(1, 2));
}

TEST(ResultDataValues, DirectionsOfTravelAndHeading)
{
    TempDir dir;
    ConvertedFolderSpec spec = surveySpec(3);
    for (int k = 0; k < 3; ++k) {
        spec.pictures[k].latitude = 35.0 + 0.0001 * k;  // due north
        spec.pictures[k].longitude = 139.0;
    }
    ASSERT_TRUE(writeConvertedFolder(dir.path(), spec));
    auto data = open(dir);
    ASSERT_TRUE(data->isAvailable());
    // North is 0, and the two vectors below show that angles grow clockwise in radians.
    EXPECT_NEAR(data->getGPSCardinalDirection(1), 0, 1e-12);
    // The second component counts towards the west, so east is -1. East gives a quarter turn and
    // west three quarters, not minus one quarter.
    ResultData::Vector3D east{0, -1, 0};
    EXPECT_NEAR(ResultData::getCardinalDirection(&east), 3.141592653589793 / 2, 1e-12);
    ResultData::Vector3D west{0, 1, 0};
    EXPECT_NEAR(ResultData::getCardinalDirection(&west), 3 * 3.141592653589793 / 2, 1e-12);
    // An index without a picture gives a value with its sign bit set. signbit also accepts -0.0,
    // which a test for less than zero would miss.
    EXPECT_TRUE(std::signbit(data->getCardinalDirection(7)));
}

TEST(ModulePath, IsTheExecutablesFolder)
{
    // The buffer comes from new[] and belongs to the caller, which is why the array form of
    // unique_ptr holds it; joinPath() below works the same way.
    std::unique_ptr<wchar_t[]> folder(getModulePath());
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring expected(exe);
    // Cuts at the last backslash and drops it too: the folder is returned without a closing
    // separator, and joinPath() puts one in.
    expected.resize(expected.find_last_of(L'\\'));
    EXPECT_EQ(std::wstring(folder.get()), expected);
    std::unique_ptr<wchar_t[]> joined(joinPath(L"C:\\a", L"b.txt"));
    EXPECT_STREQ(joined.get(), L"C:\\a\\b.txt");
}

// Pre-release folders: frames and result lines pair by position, a line
// whose time step differs from its frame's by 3 s or more is skipped and the
// next line is tried against the same frame. A frame that cannot be read, or
// a line without a date, has no time to compare: the frame takes the line in
// its place. The frames are 2 s apart, so that a line passed over would let
// the next frame take the following line.
struct PreReleasePairingCase {
    const char* what;
    std::vector<int> lineSeconds;  // after the first frame's time
    // Frame indexes from 0; getUnreadableFrames() reports the same frames from 1.
    std::vector<int> unreadableFrames;
    std::vector<int> keptLines;  // the line of each picture; picture k is frame k
    // One fault for each line, by the line's index; a list shorter than the lines leaves the rest
    // without fault.
    std::vector<PreReleaseLineFault> lineFaults;
};

void PrintTo(const PreReleasePairingCase& c, std::ostream* out)
{
    *out << c.what;
}

class PreReleasePairing : public ::testing::TestWithParam<PreReleasePairingCase> {};

// Checks each kept picture against the line it should have taken, and gathers on the way the
// picture numbers that should be reported as lacking a position or as unreadable. Those lists are
// compared after the loop.
TEST_P(PreReleasePairing, KeepsEveryFrameOnItsOwnLine)
{
    const PreReleasePairingCase& c = GetParam();
    SCOPED_TRACE(c.what);
    TempDir dir(L"prp");
    PreReleaseFolderSpec spec;
    spec.count = 3;
    spec.lineSeconds = c.lineSeconds;
    spec.unreadableFrames = c.unreadableFrames;
    spec.lineFaults = c.lineFaults;
    ASSERT_TRUE(writePreReleaseFolder(dir.path(), spec));
    auto data = open(dir);
    EXPECT_EQ(data->getDataVersion(), 0);
    ASSERT_TRUE(data->isAvailable());
    ASSERT_EQ(data->getDataCount(), static_cast<int>(c.keptLines.size()));
    auto faultOf = [&](int line) {
        return line < static_cast<int>(c.lineFaults.size()) ? c.lineFaults[line] : PreReleaseLineFault::None;
    };
    auto isUnreadable = [&](int frame) {
        return std::count(c.unreadableFrames.begin(), c.unreadableFrames.end(), frame) > 0;
    };
    std::vector<int> missing, unreadable;
    const int count = static_cast<int>(c.keptLines.size());
    for (int k = 0; k < count; ++k) {
        SCOPED_TRACE(k);
        const int line = c.keptLines[k];
        const GPSPictureInfo picture = (*data)[static_cast<unsigned>(k)];
        // The height is worked out from the line's index, so it tells which line the frame took
        // even where latitude or date is spoiled.
        EXPECT_DOUBLE_EQ(picture.height, preReleaseLineHeight(line));
        // A latitude beyond the pole does not cost the picture its place: it is kept with latitude
        // 0 and listed among the errors.
        if (faultOf(line) == PreReleaseLineFault::LatitudeBeyondPole) {
            EXPECT_EQ(picture.latitude, 0);
            missing.push_back(k + 1);
        } else {
            EXPECT_NEAR(picture.latitude, 35.1 + 0.00001 * line, 1e-9);
        }
        // An undated line takes the time of the nearest dated picture
        // before it, or after it for the first.
        int dated = k;
        for (int j = k; faultOf(c.keptLines[dated]) == PreReleaseLineFault::NoDate && j-- > 0;)
            dated = j;
        for (int j = k; faultOf(c.keptLines[dated]) == PreReleaseLineFault::NoDate && ++j < count;)
            dated = j;
        EXPECT_EQ(instant(picture.time), instant(preReleaseLineTime(c.lineSeconds[c.keptLines[dated]])));
        int w = 0, h = 0;
        tm stamp{};
        std::unique_ptr<float[]> frame(data->getTempData(k, &w, &h, &stamp));
        // An unreadable frame still has its record, checked above; just its temperatures are
        // missing, so null is returned and the checks on pixels are passed over.
        if (isUnreadable(k)) {
            EXPECT_FALSE(frame);
            unreadable.push_back(k + 1);
            continue;
        }
        ASSERT_TRUE(frame);
        // The frame's own time, 30 s plus 2 s a frame, stays as recorded even where the lines run
        // at other times.
        EXPECT_EQ(stamp.tm_sec, 30 + 2 * k);
        const PreReleaseFrameSpec source = preReleaseFolderFrame(k, spec.width, spec.height);
        // Column 7 of row 5: a pixel away from the first row also shows that the rows are laid out
        // by the returned width.
        EXPECT_NEAR(frame[7 + w * 5], preReleaseTemperature(source, source.samples[7 + spec.width * 5]), 1e-4);
    }
    EXPECT_EQ(data->getUnreadableFrames(), unreadable);
    // Unreadable frames do not count here; getErrorcheck() turns false for missing positions.
    EXPECT_EQ(data->getErrorcheck(), missing.empty());
    ASSERT_EQ(data->getpiccount(), static_cast<int>(missing.size()));
    for (size_t k = 0; k < missing.size(); ++k)
        EXPECT_EQ(data->getpicnum(static_cast<int>(k)), missing[k]);
    // Set when the lines ran out before the frames did, as with two pictures from three frames.
    EXPECT_EQ(data->isResultFileShort(), count < spec.count);
}

const PreReleaseLineFault kPole = PreReleaseLineFault::LatitudeBeyondPole;
const PreReleaseLineFault kNoDate = PreReleaseLineFault::NoDate;
const PreReleaseLineFault kNone = PreReleaseLineFault::None;

INSTANTIATE_TEST_SUITE_P(
    Lines, PreReleasePairing,
    ::testing::Values(
        PreReleasePairingCase{"one line per frame", {0, 2, 4}, {}, {0, 1, 2}, {}},
        PreReleasePairingCase{"the first line whatever its time", {100, 102, 104}, {}, {0, 1, 2}, {}},
        PreReleasePairingCase{"steps 2 s longer than the frames'", {0, 4, 8}, {}, {0, 1, 2}, {}},
        PreReleasePairingCase{"a step 3 s longer, then the right line", {0, 5, 2, 4}, {}, {0, 2, 3}, {}},
        PreReleasePairingCase{"a step 3 s shorter, then the right line", {0, -1, 2, 4}, {}, {0, 2, 3}, {}},
        PreReleasePairingCase{"a step 3 s longer at the end", {0, 4, 9}, {}, {0, 1}, {}},
        PreReleasePairingCase{"the step counted from the last kept line", {0, 5, 4}, {}, {0, 2}, {}},
        PreReleasePairingCase{"an unreadable first frame takes its line", {0, 2, 4}, {0}, {0, 1, 2}, {}},
        PreReleasePairingCase{"an unreadable middle frame takes its line", {0, 2, 4, 6}, {1}, {0, 1, 2}, {}},
        PreReleasePairingCase{"an unreadable last frame takes its line", {0, 2, 4}, {2}, {0, 1, 2}, {}},
        PreReleasePairingCase{"no frame readable", {0, 2, 4}, {0, 1, 2}, {0, 1, 2}, {}},
        PreReleasePairingCase{"after an unreadable frame the step counts from the last one read",
                              {0, 2, 9, 4}, {1}, {0, 1, 3}, {}},
        PreReleasePairingCase{"a first line beyond the bounds keeps its frame", {0, 2, 4}, {}, {0, 1, 2}, {kPole}},
        PreReleasePairingCase{"a middle line beyond the bounds keeps its frame", {0, 2, 4}, {}, {0, 1, 2},
                              {kNone, kPole}},
        PreReleasePairingCase{"a last line beyond the bounds keeps its frame", {0, 2, 4}, {}, {0, 1, 2},
                              {kNone, kNone, kPole}},
        PreReleasePairingCase{"a line beyond the bounds out of step is passed over", {0, 7, 2, 4}, {}, {0, 2, 3},
                              {kNone, kPole}},
        PreReleasePairingCase{"an undated first line takes the first frame", {0, 2, 4}, {}, {0, 1, 2}, {kNoDate}},
        PreReleasePairingCase{"an undated middle line takes its frame", {0, 2, 4}, {}, {0, 1, 2},
                              {kNone, kNoDate}},
        PreReleasePairingCase{"an undated last line takes the last frame", {0, 2, 4}, {}, {0, 1, 2},
                              {kNone, kNone, kNoDate}},
        PreReleasePairingCase{"an undated line and an unreadable frame", {0, 2, 4}, {1}, {0, 1, 2},
                              {kNone, kNoDate}}),
    [](const ::testing::TestParamInfo<PreReleasePairingCase>& info) {
        // The descriptions hold spaces, commas and apostrophes, which test names may not, so the
        // index names the case and SCOPED_TRACE gives the description on failure.
        return "case" + std::to_string(info.index);
    });

TEST(PreReleaseFolder, MxFramesServeWhenThereIsNoInfraredFrame)
{
    TempDir dir(L"prmx");
    PreReleaseFolderSpec spec;
    spec.infraredNames = false;
    spec.mxNames = true;
    ASSERT_TRUE(writePreReleaseFolder(dir.path(), spec));
    auto data = open(dir);
    ASSERT_TRUE(data->isAvailable());
    EXPECT_EQ(data->getDataVersion(), 0);
    ASSERT_EQ(data->getDataCount(), 2);
    EXPECT_EQ(data->getInfraredWidth(), 160);
    // In a pre-release folder the infrared picture lies in the cache and is named after the
    // frame's file with "_IR.JPG" added, so the name shows which file was used.
    EXPECT_EQ(std::wstring(data->getFilePath(1, 1)), dir.path() + L"\\cache\\T00002mx_IR.JPG");
    int w = 0, h = 0;
    // The time pointer may be null when the caller does not want the frame's time.
    std::unique_ptr<float[]> frame(data->getTempData(1, &w, &h, nullptr));
    ASSERT_TRUE(frame);
    const PreReleaseFrameSpec source = preReleaseFolderFrame(1, 160, 120);
    EXPECT_NEAR(frame[3], preReleaseTemperature(source, source.samples[3]), 1e-4);
}

// Every pre-release picture had the panel picture "<folder>\.JPG": detection
// with panels wrote all of them to one file from parallel threads.
TEST(PreReleaseFolder, EachPictureHasItsOwnPanelPictureInTheCache)
{
    TempDir dir(L"prpn");
    ASSERT_TRUE(writePreReleaseFolder(dir.path(), 2, 160, 120));
    auto data = open(dir);
    ASSERT_TRUE(data->isAvailable());
    ASSERT_EQ(data->getDataVersion(), 0);
    for (int i = 0; i < 2; ++i) {
        wchar_t expected[32];
        // Number from 1 in five digits, as in converted folders, but inside the cache.
        swprintf(expected, 32, L"\\cache\\T%05dPN.JPG", i + 1);
        EXPECT_EQ(std::wstring(data->getFilePath(i, 2)), dir.path() + expected);
        wchar_t* path = nullptr;
        ASSERT_GT(data->getFilePath(i, 2, &path), 0);
        EXPECT_EQ(std::wstring(path), dir.path() + expected);
        delete[] path;
    }
    EXPECT_FALSE(data->isPanelDetected());
    // For a pre-release folder the search for panel pictures looks in the cache, matching the
    // paths above.
    ASSERT_TRUE(writeFileBytes(dir.file(L"cache\\T00001PN.jpg"), "x"));
    data->updatePanelDetected();
    EXPECT_TRUE(data->isPanelDetected());
}

TEST(PreReleaseFolder, InfraredFramesComeBeforeMxFiles)
{
    TempDir dir(L"prboth");
    PreReleaseFolderSpec spec;
    spec.mxNames = true;  // unreadable stand-ins beside the frames
    ASSERT_TRUE(writePreReleaseFolder(dir.path(), spec));
    auto data = open(dir);
    ASSERT_TRUE(data->isAvailable());
    // Two pictures and not four: the mx files are ignored and not added when infrared frames are
    // present.
    ASSERT_EQ(data->getDataCount(), 2);
    EXPECT_EQ(std::wstring(data->getFilePath(0, 1)), dir.path() + L"\\cache\\t00001ir_IR.JPG");
}
