// Files far longer than their content: a preallocated "ResultData.json" left
// by a crash and a ".dat" frame longer than its header says are not read
// whole, and an unreadable document is read once per opening, not once per
// picture.
#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "CacheFile.h"
#include "DataFolder.h"
#include "ResultData.h"
#include "ResultJson.h"
#include "TempDir.h"
#include "TempFrame.h"

namespace {

const unsigned long long kMegabyte = 1024 * 1024;
// The length of the files of the field reports: 2.1 GB.
const unsigned long long kHugeFile = 2100 * kMegabyte;
// What reading one of the files above may add to the process's peak.
const unsigned long long kReadMemory = 64 * kMegabyte;

struct Memory {
    unsigned long long workingSet = 0;
    unsigned long long peak = 0;
};

Memory memoryNow()
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return Memory{counters.WorkingSetSize, counters.PeakWorkingSetSize};
}

// The peak working set has not grown by more than kReadMemory beyond where
// the process stood at `before`.
void expectNoBigRead(const Memory& before, const char* what)
{
    const unsigned long long ceiling = std::max(before.peak, before.workingSet + kReadMemory);
    EXPECT_LE(memoryNow().peak, ceiling) << what << " was read whole";
}

PanelPolygons square(int x, int y, int side)
{
    return PanelPolygons{{cv::Point(x, y), cv::Point(x + side, y), cv::Point(x + side, y + side), cv::Point(x, y + side)}};
}

class FileSizeBounds : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(writeConvertedFolder(dir.path(), spec));
        data.reset(new ResultData(dir.path().c_str()));
        ASSERT_TRUE(data->isAvailable());
    }
    std::wstring json() const { return dir.file(L"ResultData.json"); }

    TempDir dir{L"bounds"};
    ConvertedFolderSpec spec = surveySpec(3);
    std::unique_ptr<ResultData> data;
};

// A frame file reads as the frame its header names, however long the file;
// one shorter than that is no frame.
TEST_F(FileSizeBounds, aFrameFileIsReadAsFarAsItsHeaderSays)
{
    const std::wstring frameFile = dir.file(L"T00001IR.dat");
    const unsigned long long frameLength = 8 + 2ull * spec.frameWidth * spec.frameHeight;
    ASSERT_EQ(fileLength(frameFile), frameLength);
    struct Case {
        const char* name;
        unsigned long long length;
        bool reads;
    } cases[] = {
        {"one byte short", frameLength - 1, false},
        {"exact", frameLength, true},
        {"one byte over", frameLength + 1, true},
        {"2.1 GB", kHugeFile, true},
    };
    const std::string whole = readFileBytes(frameFile);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeFileBytes(frameFile, whole));
        ASSERT_TRUE(setFileLength(frameFile, c.length));
        const Memory before = memoryNow();
        int w = -1, h = -1;
        std::unique_ptr<float[]> frame(data->getTempData(0, &w, &h, nullptr));
        expectNoBigRead(before, "the frame file");
        if (!c.reads) {
            EXPECT_EQ(frame, nullptr);
            EXPECT_EQ(w, 0);
            continue;
        }
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(w, spec.frameWidth);
        EXPECT_EQ(h, spec.frameHeight);
        EXPECT_NEAR(frame[w * h - 1], frameTemperature(0, w - 1, h - 1), 0.006);
    }
}

// A document beyond the text readers' bound (a preallocated file of zeros)
// is unreadable without being read, and no rewrite replaces it.
TEST_F(FileSizeBounds, aDocumentBeyondTheBoundIsUnreadableAndKept)
{
    for (const unsigned long long length : {kMaxTextFileBytes + 1, kHugeFile}) {
        SCOPED_TRACE(length);
        const std::string head = "{\"images\":[]}";
        ASSERT_TRUE(writeFileBytes(json(), head));
        ASSERT_TRUE(setFileLength(json(), length));
        const Memory before = memoryNow();
        PanelPolygons polygons = square(1, 1, 2);
        EXPECT_FALSE(getPanels(*data, 0, polygons));
        EXPECT_TRUE(polygons.empty());
        EXPECT_FALSE(setPanels(*data, 1, square(2, 2, 3)));
        expectNoBigRead(before, "the document");
        EXPECT_EQ(fileLength(json()), length);
        std::unique_ptr<FILE, int (*)(FILE*)> file(_wfopen(json().c_str(), L"rb"), fclose);
        ASSERT_TRUE(file);
        std::string start(head.size(), '\0');
        ASSERT_EQ(fread(&start[0], 1, start.size(), file.get()), start.size());
        EXPECT_EQ(start, head);
    }
}

// Sets the file's last write time `hours` back, as a file that has lain in
// the folder since an earlier session.
bool ageFile(const std::wstring& path, int hours)
{
    HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER t;
    t.LowPart = now.dwLowDateTime;
    t.HighPart = now.dwHighDateTime;
    t.QuadPart -= 36000000000ull * hours;
    FILETIME then{t.LowPart, t.HighPart};
    const bool ok = SetFileTime(file, nullptr, nullptr, &then) != 0;
    return CloseHandle(file) && ok;
}

// Reads the document for picture 0 while another program holds it without
// sharing, as an editor or a backup tool may: the read fails.
bool failWhileHeld(const ResultData& data, const std::wstring& path)
{
    HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held == INVALID_HANDLE_VALUE)
        return false;
    PanelPolygons polygons;
    const bool read = getPanels(data, 0, polygons);
    CloseHandle(held);
    return !read;
}

// An unreadable document is read once for an opening: its later pictures,
// and rewrites, take the failure without reading the file again. The next
// opening reads it again, and so does the same opening once the file has
// changed.
TEST_F(FileSizeBounds, anUnreadableDocumentIsReadOncePerOpening)
{
    ASSERT_TRUE(setPanels(*data, 0, square(1, 1, 2)));
    ASSERT_TRUE(setPanels(*data, 1, square(2, 2, 3)));
    ASSERT_TRUE(ageFile(json(), 1));
    const std::string stored = readFileBytes(json());
    PanelPolygons polygons;

    ASSERT_TRUE(failWhileHeld(*data, json()));
    EXPECT_FALSE(getPanels(*data, 1, polygons));
    EXPECT_FALSE(setPanels(*data, 2, square(3, 3, 4)));
    EXPECT_EQ(readFileBytes(json()), stored);
    ResultData reopened(dir.path().c_str());
    ASSERT_TRUE(getPanels(reopened, 1, polygons));
    EXPECT_EQ(polygons, square(2, 2, 3));

    ASSERT_TRUE(ageFile(json(), 2));
    ASSERT_TRUE(failWhileHeld(reopened, json()));
    ASSERT_TRUE(writeFileBytes(json(), stored));
    ASSERT_TRUE(getPanels(reopened, 0, polygons));
    EXPECT_EQ(polygons, square(1, 1, 2));
}

}  // namespace
