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

}  // namespace
