// The boxes of an opening that fails, through the folder button's path on the
// real main window: each says what is wrong and names the file it is about,
// and a folder that is not opened is not written into.
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "DataFolder.h"
#include "DialogDriver.h"
#include "FileUtil.h"
#include "FolderOpening.h"
#include "FullDisk.h"
#include "Globals.h"
#include "MainWindow.h"
#include "ProgramFixture.h"
#include "RawFolder.h"
#include "ResultData.h"
#include "TiffConverter.h"

namespace {

// Every file and folder under `folder` with its size and last write.
std::map<std::wstring, std::pair<ULONGLONG, ULONGLONG>> treeOf(const std::wstring& folder)
{
    std::map<std::wstring, std::pair<ULONGLONG, ULONGLONG>> tree;
    std::vector<std::wstring> pending{L""};
    while (!pending.empty()) {
        const std::wstring relative = pending.back();
        pending.pop_back();
        WIN32_FIND_DATAW entry;
        HANDLE search = FindFirstFileW((folder + relative + L"\\*").c_str(), &entry);
        if (search == INVALID_HANDLE_VALUE)
            continue;
        do {
            const std::wstring name = entry.cFileName;
            if (name == L"." || name == L"..")
                continue;
            const std::wstring path = relative + L"\\" + name;
            tree[path] = {(static_cast<ULONGLONG>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow,
                          (static_cast<ULONGLONG>(entry.ftLastWriteTime.dwHighDateTime) << 32) |
                              entry.ftLastWriteTime.dwLowDateTime};
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                pending.push_back(path);
        } while (FindNextFileW(search, &entry));
        FindClose(search);
    }
    return tree;
}

class OpeningBoxes : public ProgramTest {
protected:
    std::vector<std::wstring> open(const std::wstring& path) { return openTellingBoxes(path, &captions); }
    std::vector<std::wstring> captions;
};

// A result file holding only its header was converted again and told as a
// folder without infrared data.
TEST_F(OpeningBoxes, AResultFileOfItsHeaderAloneIsToldAsHoldingNoSensorLines)
{
    for (bool raw : {false, true}) {
        SCOPED_TRACE(raw ? "converted from a raw folder" : "converted, without its TIFF frames");
        const std::wstring path = emptyDirectory(L"header");
        if (raw) {
            RawFolderSpec spec;
            ASSERT_TRUE(writeRawFolder(path, spec));
            ASSERT_EQ(TiffConverter::convert(path.c_str(), nullptr), ConvertOk);
        } else {
            ASSERT_TRUE(writeConvertedFolder(path, surveySpec(3)));
        }
        std::vector<wchar_t*> names;
        ASSERT_TRUE(searchFiles(path.c_str(), L"Tavrelo_Result*.txt", names));
        const std::wstring resultFile = path + L"\\" + names[0];
        searchFiles_cleanup(names);
        const std::string header = readFileBytes(resultFile);
        ASSERT_TRUE(writeFileBytes(resultFile, header.substr(0, header.find('\n') + 1)));
        // The next conversion would name its result file by a later second.
        Sleep(1100);
        const auto before = treeOf(path);
        EXPECT_EQ(open(path), std::vector<std::wstring>{resourceText(115)});
        EXPECT_EQ(captions, std::vector<std::wstring>{resourceText(116)});
        EXPECT_EQ(result, nullptr);
        EXPECT_EQ(treeOf(path), before);
    }
}

// After the box for a position beyond the bounds, an already converted folder
// was told that it could not be converted, and its cache got a new
// "FlightData.txt" though the folder was not opened.
TEST_F(OpeningBoxes, APositionBeyondTheBoundsIsToldAloneAndNothingIsWritten)
{
    RawFolderSpec spec;
    spec.count = 4;
    spec.faults = {RawFrameFault::None, RawFrameFault::LatitudeBeyondPole};
    const std::wstring path = emptyDirectory(L"pole");
    ASSERT_TRUE(writeRawFolder(path, spec));
    const std::wstring wrong = gpsErrorText({2}, PositionNoLatitude);

    // Converted by this opening: its data cannot be used, and that is told.
    EXPECT_EQ(open(path), (std::vector<std::wstring>{wrong, resourceText(147)}));
    EXPECT_EQ(captions, (std::vector<std::wstring>{resourceText(152), resourceText(136)}));
    EXPECT_EQ(result, nullptr);
    EXPECT_FALSE(existFile((path + L"\\cache").c_str()));

    const auto converted = treeOf(path);
    EXPECT_EQ(open(path), std::vector<std::wstring>{wrong});
    EXPECT_EQ(captions, std::vector<std::wstring>{resourceText(152)});
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(treeOf(path), converted);
}

// A conversion that failed on a file named no file; a frame file that could
// not be written was told as a broken TIFF frame.
TEST_F(OpeningBoxes, AConversionThatFailsOnAFileNamesIt)
{
    const std::wstring blocked = emptyDirectory(L"blocked");
    ASSERT_TRUE(writeRawFolder(blocked, RawFolderSpec{}));
    // Wine ignores read-only files for root: a folder blocks the name.
    ASSERT_TRUE(CreateDirectoryW((blocked + L"\\T00002IR.dat").c_str(), nullptr));
    EXPECT_EQ(open(blocked), std::vector<std::wstring>{resourceText(kFrameFileFailedText) + L"\n" + blocked +
                                                       L"\\T00002IR.dat"});
    EXPECT_EQ(captions, std::vector<std::wstring>{resourceText(155)});

    FullDisk disk(2 * 1024 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "no disk of its own can be mounted here";
    RawFolderSpec spec;
    spec.count = 1;
    spec.writeLogs = false;
    ASSERT_TRUE(writeRawFolder(disk.path(), spec));
    ASSERT_TRUE(disk.fill());
    EXPECT_EQ(open(disk.path()), std::vector<std::wstring>{resourceText(kFrameFileFailedText) + L"\n" +
                                                           disk.file(L"T00001IR.dat")});
    // Room for the frame file, none for the visible copy.
    ASSERT_TRUE(disk.giveBack(4096));
    EXPECT_EQ(open(disk.path()), std::vector<std::wstring>{resourceText(173) + L"\n" + disk.file(L"T00001VB.jpg")});
    EXPECT_EQ(captions, std::vector<std::wstring>{resourceText(155)});
    EXPECT_EQ(result, nullptr);
}

}  // namespace
