/*
 * Checks the file helpers: splitting paths, searching a folder by wildcard, testing for existence,
 * reading file times and sorting names. The tests that need files create them in a temporary
 * folder of their own. Searches hand out a list of raw strings that searchFiles_cleanup releases,
 * which the local search helper wraps so that tests compare plain string vectors.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "FileUtil.h"
#include "TempDir.h"

namespace {

std::vector<std::wstring> search(const std::wstring& folder, const wchar_t* pattern)
{
    std::vector<wchar_t*> names;
    searchFiles(folder.c_str(), pattern, names);
    // The names are copied before the cleanup, so the result does not depend on the raw strings.
    std::vector<std::wstring> out(names.begin(), names.end());
    searchFiles_cleanup(names);
    EXPECT_TRUE(names.empty());
    return out;
}

struct PathCase {
    const wchar_t* path;
    const wchar_t* baseName;
    const wchar_t* ext;
};

class PathParts : public ::testing::TestWithParam<PathCase> {};

}  // namespace

TEST_P(PathParts, BaseNameAndExtension)
{
    const PathCase& c = GetParam();
    // Two writable copies, so a change one function makes in its buffer cannot reach the other.
    std::wstring a = c.path, b = c.path;
    EXPECT_STREQ(toBaseName(&a[0]), c.baseName);
    EXPECT_STREQ(getExt(&b[0]), c.ext);
}

// The base name is what stands before the last backslash, or the whole text without one. The
// extension starts after the last dot, even one in a folder name: "D:\x.y\file" gives "y\file".
INSTANTIATE_TEST_SUITE_P(Cases, PathParts,
                         ::testing::Values(PathCase{L"D:\\flight\\data\\a.txt", L"D:\\flight\\data", L"txt"},
                                           PathCase{L"a.txt", L"a.txt", L"txt"},
                                           PathCase{L"\\a.txt", L"", L"txt"},
                                           PathCase{L"photo.tar.gz", L"photo.tar.gz", L"gz"},
                                           PathCase{L"README", L"README", L""},
                                           PathCase{L"D:\\x.y\\file", L"D:\\x.y", L"y\\file"},
                                           PathCase{L"", L"", L""}));

TEST(SearchFiles, WildcardsIgnoreCaseAndGiveNamesOnly)
{
    TempDir dir;
    for (const wchar_t* name : {L"T00002IR.dat", L"T00001IR.dat", L"t00003ir.DAT", L"T00001VB.jpg",
                                L"x.jpeg", L"T0001IR.dat.bak"})
        ASSERT_TRUE(writeFileBytes(dir.file(name), "x"));

    // The pattern must cover the whole name, so "T0001IR.dat.bak" stays out.
    EXPECT_EQ(search(dir.path(), L"t*ir.dat"),
              (std::vector<std::wstring>{L"T00001IR.dat", L"T00002IR.dat", L"t00003ir.DAT"}));
    EXPECT_EQ(search(dir.path(), L"T0000?VB.JPG"), (std::vector<std::wstring>{L"T00001VB.jpg"}));
    EXPECT_EQ(search(dir.path(), L"*.jpg"), (std::vector<std::wstring>{L"T00001VB.jpg"}));
    EXPECT_TRUE(search(dir.path(), L"*.tif").empty());
}

TEST(SearchFiles, NamesComeSortedWhateverTheCreationOrder)
{
    TempDir dir;
    for (const wchar_t* name : {L"b2.txt", L"A1.txt", L"a3.txt", L"B0.txt"})
        ASSERT_TRUE(writeFileBytes(dir.file(name), "x"));
    // An order that counts case would put B0.txt before a3.txt.
    EXPECT_EQ(search(dir.path(), L"*.txt"),
              (std::vector<std::wstring>{L"A1.txt", L"a3.txt", L"B0.txt", L"b2.txt"}));
}

TEST(SearchFiles, EmptiesTheListAndRefusesOverlongSearchPaths)
{
    TempDir dir;
    ASSERT_TRUE(writeFileBytes(dir.file(L"a.txt"), "x"));
    std::vector<wchar_t*> names;
    EXPECT_TRUE(searchFiles(dir.path().c_str(), L"*.txt", names));
    // The list still holds the names of the search before; a search without a match returns false
    // and leaves it empty.
    EXPECT_FALSE(searchFiles(dir.path().c_str(), L"*.none", names));
    EXPECT_TRUE(names.empty());
    // 300 characters are more than MAX_PATH, 260.
    std::wstring longPattern(300, L'a');
    EXPECT_FALSE(searchFiles(dir.path().c_str(), longPattern.c_str(), names));
    EXPECT_FALSE(searchFiles((dir.path() + L"\\missing").c_str(), L"*", names));
}

TEST(ExistFile, PathsAndWildcards)
{
    TempDir dir;
    ASSERT_TRUE(writeFileBytes(dir.file(L"Tavrelo_Result2019.txt"), "x"));
    EXPECT_TRUE(existFile(dir.file(L"Tavrelo_Result2019.txt").c_str()));
    EXPECT_TRUE(existFile(dir.file(L"tavrelo_result*.TXT").c_str()));
    // A folder counts as existing too.
    EXPECT_TRUE(existFile(dir.path().c_str()));
    EXPECT_FALSE(existFile(dir.file(L"nothing*.txt").c_str()));
}

TEST(FileTime, WrittenTimeIsRecentUtc)
{
    TempDir dir;
    ASSERT_TRUE(writeFileBytes(dir.file(L"f.bin"), "x"));
    tm written{}, created{};
    ASSERT_TRUE(getFileTimeStd(dir.file(L"f.bin").c_str(), &created, nullptr, &written));
    SYSTEMTIME now;
    GetSystemTime(&now);
    // tm counts years from 1900 and months from 0, SYSTEMTIME from year 0 and month 1.
    EXPECT_EQ(written.tm_year + 1900, now.wYear);
    EXPECT_EQ(written.tm_mon + 1, now.wMonth);
    EXPECT_EQ(written.tm_wday, 0);
    EXPECT_FALSE(getFileTimeStd(dir.file(L"none.bin").c_str(), nullptr, nullptr, &written));
}

TEST(FileTime, PlatformTimesGiveTheCalendarFieldsOfTheStandardOnes)
{
    TempDir dir;
    ASSERT_TRUE(writeFileBytes(dir.file(L"f.bin"), "x"));
    std::wstring path = dir.file(L"f.bin");
    FILETIME created{}, written{};
    ASSERT_TRUE(getFileTimeWin(&path[0], &created, nullptr, &written));
    tm standard{};
    ASSERT_TRUE(getFileTimeStd(path.c_str(), nullptr, nullptr, &standard));
    SYSTEMTIME st;
    ASSERT_TRUE(FileTimeToSystemTime(&written, &st));
    tm fromWin{};
    SystemTimeToStdCTimeStruct(&st, &fromWin);
    // mktime folds the fields into one number and ignores tm_wday and tm_yday, so equal results
    // mean the same date and time.
    EXPECT_EQ(mktime(&fromWin), mktime(&standard));
    std::wstring missing = dir.file(L"none.bin");
    EXPECT_FALSE(getFileTimeWin(&missing[0], &created, nullptr, nullptr));

    // Weekday, milliseconds and day of the year are not carried over.
    SYSTEMTIME given = {2019, 4, 1, 2, 13, 5, 59, 999};
    tm fields;
    // The filler shows that the fields expected as 0 are written by the conversion and not left
    // over.
    memset(&fields, 0x55, sizeof(fields));
    SystemTimeToStdCTimeStruct(&given, &fields);
    // 2019 - 1900 = 119, and April, month 4, becomes 3. The 999 milliseconds are dropped, so the
    // second stays 59.
    EXPECT_EQ(fields.tm_year, 119);
    EXPECT_EQ(fields.tm_mon, 3);
    EXPECT_EQ(fields.tm_mday, 2);
    EXPECT_EQ(fields.tm_hour, 13);
    EXPECT_EQ(fields.tm_min, 5);
    EXPECT_EQ(fields.tm_sec, 59);
    EXPECT_EQ(fields.tm_wday, 0);
    EXPECT_EQ(fields.tm_yday, 0);
    EXPECT_EQ(fields.tm_isdst, 0);
}

// The order of a FAT or exFAT card's listing (creation order) must not decide
// which frame gets which number.
TEST(SortFileNames, OrdinalWithoutCase)
{
    std::vector<std::wstring> names{L"DJI_0010.tif", L"dji_0002.TIF", L"DJI_0001.tif", L"a.tif", L"B.tif"};
    sortFileNames(names);
    // If case counted, the capitals would come first: B.tif, DJI_0001.tif, DJI_0010.tif, a.tif,
    // dji_0002.TIF.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"a.tif", L"B.tif", L"DJI_0001.tif", L"dji_0002.TIF", L"DJI_0010.tif"}));
}
