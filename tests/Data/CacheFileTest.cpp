#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "CacheFile.h"
#include "TempDir.h"

namespace {

class CacheFileRule : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(writeFileBytes(path, "damaged\n")); }
    // Reads the file into `state` as a reader that found it whole or not.
    void readAs(bool whole)
    {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(state.readBytes(path.c_str(), &bytes));
        state.setParsed(path.c_str(), whole);
    }
    bool exists(const std::wstring& p) const { return GetFileAttributesW(p.c_str()) != INVALID_FILE_ATTRIBUTES; }

    TempDir dir{L"rule"};
    std::wstring path = dir.file(L"cache.txt");
    std::wstring backup = path + L".bak";
    CacheFileState state;
};

TEST_F(CacheFileRule, aFileNotReadWholeIsKeptUntilItsDataChange)
{
    readAs(false);
    EXPECT_EQ(state.read(), CacheRead::Damaged);
    ASSERT_TRUE(saveCacheFile(state, path.c_str(), "new\n"));
    EXPECT_EQ(readFileBytes(path), "damaged\n");
    EXPECT_FALSE(exists(backup));

    state.noteChange();
    ASSERT_TRUE(saveCacheFile(state, path.c_str(), "new\n"));
    EXPECT_EQ(readFileBytes(path), "new\r\n");
    EXPECT_EQ(readFileBytes(backup), "damaged\n");
    EXPECT_EQ(state.read(), CacheRead::Whole);
    EXPECT_FALSE(state.changed());
    EXPECT_FALSE(exists(path + L".tmp"));

    // Now whole: written as usual, and an earlier ".bak" is never replaced.
    ASSERT_TRUE(saveCacheFile(state, path.c_str(), "newer\n"));
    EXPECT_EQ(readFileBytes(path), "newer\r\n");
    ASSERT_TRUE(writeFileBytes(path, "damaged again\n"));
    readAs(false);
    state.noteChange();
    ASSERT_TRUE(saveCacheFile(state, path.c_str(), "third\n"));
    EXPECT_EQ(readFileBytes(backup), "damaged\n");
}

TEST_F(CacheFileRule, wholeMissingAndOtherFilesAreWrittenAsBefore)
{
    readAs(true);
    ASSERT_TRUE(saveCacheFile(state, path.c_str(), "a\n"));
    EXPECT_EQ(readFileBytes(path), "a\r\n");
    EXPECT_FALSE(exists(backup));

    const std::wstring missing = dir.file(L"missing.txt");
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(state.readBytes(missing.c_str(), &bytes));
    EXPECT_EQ(state.read(), CacheRead::Missing);
    EXPECT_TRUE(state.readWhole());
    ASSERT_TRUE(saveCacheFile(state, missing.c_str(), "b\n"));
    EXPECT_EQ(readFileBytes(missing), "b\r\n");

    // A damaged file's rule covers that file only.
    ASSERT_TRUE(writeFileBytes(path, "damaged\n"));
    readAs(false);
    const std::wstring other = dir.file(L"export.txt");
    ASSERT_TRUE(writeFileBytes(other, "old\n"));
    ASSERT_TRUE(saveCacheFile(state, other.c_str(), "c\n"));
    EXPECT_EQ(readFileBytes(other), "c\r\n");
    EXPECT_EQ(readFileBytes(path), "damaged\n");
}

// The opening loads the links and blocks only when the hotspot file could be
// read; the closing used to overwrite them with nothing.
TEST_F(CacheFileRule, aFileNeverLoadedIsKeptLikeADamagedOne)
{
    EXPECT_EQ(state.read(), CacheRead::NotRead);
    ASSERT_TRUE(saveCacheFile(state, path.c_str(), ""));
    EXPECT_EQ(readFileBytes(path), "damaged\n");
    state.noteChange();
    ASSERT_TRUE(saveCacheFile(state, path.c_str(), "x\n"));
    EXPECT_EQ(readFileBytes(backup), "damaged\n");
}

TEST_F(CacheFileRule, aFolderInThePlaceOfTheFileIsUnreadableAndFailsToSave)
{
    DeleteFileW(path.c_str());
    ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr));
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(state.readBytes(path.c_str(), &bytes));
    EXPECT_EQ(state.read(), CacheRead::Damaged);
    EXPECT_TRUE(saveCacheFile(state, path.c_str(), "x\n"));  // kept: nothing changed
    state.noteChange();
    EXPECT_FALSE(saveCacheFile(state, path.c_str(), "x\n"));
    EXPECT_FALSE(exists(backup));
    EXPECT_FALSE(exists(path + L".tmp"));
}

// A close used to rewrite every file it had read, so a file that another
// program held, or a full disk, failed the save of data that never changed.
TEST_F(CacheFileRule, aFileThatHoldsTheTextIsNotWrittenAgain)
{
    enum class Block { None, TemporaryFolder, HeldUnshared };
    const struct {
        const char* onDisk;
        const char* text;
        Block block;
        bool saved;
        bool written;
    } cases[] = {
        {"a\r\nb\r\n", "a\nb\n", Block::TemporaryFolder, true, false},
        {"", "", Block::TemporaryFolder, true, false},
        {"a\r\nb\r\n", "a\nc\n", Block::TemporaryFolder, false, false},
        // The same lines with bare LF: the text mode would write CR LF.
        {"a\nb\n", "a\nb\n", Block::TemporaryFolder, false, false},
        {"a\r\nb\r\n", "a\nb\n", Block::None, true, false},
        {"a\r\n", "a\nb\n", Block::None, true, true},
        // A file that cannot be read for comparing is written as before.
        {"a\r\nb\r\n", "a\nb\n", Block::HeldUnshared, false, false},
    };
    const std::wstring temporary = path + L".tmp";
    for (size_t k = 0; k < sizeof cases / sizeof cases[0]; ++k) {
        const auto& c = cases[k];
        SCOPED_TRACE(k);
        ASSERT_TRUE(writeFileBytes(path, c.onDisk));
        readAs(true);
        WIN32_FILE_ATTRIBUTE_DATA info;
        ASSERT_TRUE(GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &info));
        const FILETIME before = info.ftLastWriteTime;
        Sleep(20);
        if (c.block == Block::TemporaryFolder) {
            ASSERT_TRUE(CreateDirectoryW(temporary.c_str(), nullptr));
        }
        HANDLE held = c.block == Block::HeldUnshared
                          ? CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)
                          : INVALID_HANDLE_VALUE;
        if (c.block == Block::HeldUnshared) {
            ASSERT_NE(held, INVALID_HANDLE_VALUE);
        }
        EXPECT_EQ(saveCacheFile(state, path.c_str(), c.text), c.saved);
        if (held != INVALID_HANDLE_VALUE)
            CloseHandle(held);
        RemoveDirectoryW(temporary.c_str());
        ASSERT_TRUE(GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &info));
        EXPECT_EQ(CompareFileTime(&before, &info.ftLastWriteTime) != 0, c.written);
        EXPECT_EQ(readFileBytes(path), c.written ? "a\r\nb\r\n" : c.onDisk);
        // The file still describes the data, whether written or left.
        if (c.saved) {
            EXPECT_EQ(state.read(), CacheRead::Whole);
            EXPECT_FALSE(state.changed());
        }
        EXPECT_FALSE(exists(backup));
    }
}

// The comparison does not trust the change flag: data changed and changed
// back leave the file alone, and a damaged file that already holds the text
// needs no copy.
TEST_F(CacheFileRule, aChangedOrDamagedStateStillCompares)
{
    ASSERT_TRUE(writeFileBytes(path, "a\r\n"));
    readAs(true);
    state.noteChange();
    const std::wstring temporary = path + L".tmp";
    ASSERT_TRUE(CreateDirectoryW(temporary.c_str(), nullptr));
    EXPECT_TRUE(saveCacheFile(state, path.c_str(), "a\n"));
    EXPECT_FALSE(state.changed());
    EXPECT_EQ(state.read(), CacheRead::Whole);

    readAs(false);
    state.noteChange();
    EXPECT_TRUE(saveCacheFile(state, path.c_str(), "a\n"));
    EXPECT_EQ(state.read(), CacheRead::Whole);
    EXPECT_FALSE(exists(backup));
    EXPECT_EQ(readFileBytes(path), "a\r\n");
    RemoveDirectoryW(temporary.c_str());
}

}  // namespace
