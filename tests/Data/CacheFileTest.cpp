#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "CacheFile.h"
#include "FullDisk.h"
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

// A reader whose parsing ran out of memory let the failure go up into the
// window procedure that had called it, which ended the program. The file is
// refused as a damaged one: kept until its data change, then backed up.
TEST_F(CacheFileRule, aReadingThatRunsOutOfMemoryRefusesTheFileAsDamaged)
{
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(state.readBytes(path.c_str(), &bytes));
    bool taken = true;
    EXPECT_NO_THROW(taken = state.parse(path.c_str(), []() -> bool { throw std::bad_alloc(); }));
    EXPECT_FALSE(taken);
    EXPECT_EQ(state.read(), CacheRead::Damaged);
    ASSERT_TRUE(saveCacheFile(state, path.c_str(), "new\n"));
    EXPECT_EQ(readFileBytes(path), "damaged\n");
    state.noteChange();
    ASSERT_TRUE(saveCacheFile(state, path.c_str(), "new\n"));
    EXPECT_EQ(readFileBytes(backup), "damaged\n");

    EXPECT_TRUE(state.parse(path.c_str(), [] { return true; }));
    EXPECT_EQ(state.read(), CacheRead::Whole);
    EXPECT_TRUE(state.parse(path.c_str(), [] { return false; }));
    EXPECT_EQ(state.read(), CacheRead::Damaged);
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

// What stands beside a damaged file before a save with an edit (each name
// after the file's own, bytes or null for a folder), and where the damaged
// original is then kept.
struct BackupCase {
    const char* name;
    std::vector<std::pair<const wchar_t*, const char*>> present;
    const wchar_t* keptAs;  // null: no new backup
    bool saved;             // the save succeeds and the file holds the edit
};

void PrintTo(const BackupCase& c, std::ostream* out)
{
    *out << c.name;
}

class CacheFileBackup : public CacheFileRule, public ::testing::WithParamInterface<BackupCase> {
protected:
    void put(const std::wstring& name, const char* bytes)
    {
        if (bytes)
            ASSERT_TRUE(writeFileBytes(name, bytes));
        else
            ASSERT_TRUE(CreateDirectoryW(name.c_str(), nullptr));
    }
    bool isFolder(const std::wstring& p) const
    {
        const DWORD attributes = GetFileAttributesW(p.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    }
};

TEST_P(CacheFileBackup, eachDamagedOriginalIsKeptUnderTheNextFreeName)
{
    const BackupCase& c = GetParam();
    for (const auto& entry : c.present)
        put(path + entry.first, entry.second);
    readAs(false);
    state.noteChange();
    EXPECT_EQ(saveCacheFile(state, path.c_str(), "new\n"), c.saved);
    EXPECT_EQ(readFileBytes(path), c.saved ? "new\r\n" : "damaged\n");
    // Nothing that stood there is replaced.
    for (const auto& entry : c.present) {
        const std::wstring name = path + entry.first;
        if (entry.second)
            EXPECT_EQ(readFileBytes(name), entry.second);
        else
            EXPECT_TRUE(isFolder(name));
    }
    if (c.keptAs) {
        EXPECT_EQ(readFileBytes(path + c.keptAs), "damaged\n");
        EXPECT_FALSE(exists(path + c.keptAs + L".tmp"));
    }
    for (const wchar_t* name : {L".bak", L".1.bak", L".2.bak", L".3.bak"}) {
        const bool stood = std::any_of(c.present.begin(), c.present.end(),
                                       [&](const auto& entry) { return std::wstring(entry.first) == name; });
        if (!stood && (!c.keptAs || std::wstring(c.keptAs) != name)) {
            EXPECT_FALSE(exists(path + name)) << "a backup too many";
        }
    }
    EXPECT_FALSE(exists(path + L".tmp"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CacheFileBackup,
    ::testing::Values(
        BackupCase{"noBackupYet", {}, L".bak", true},
        BackupCase{"anEarlierDamagesBackup", {{L".bak", "first\n"}}, L".1.bak", true},
        BackupCase{"twoEarlierBackups", {{L".bak", "first\n"}, {L".1.bak", "second\n"}}, L".2.bak", true},
        BackupCase{"anEmptyBakLeftByAFullDisk", {{L".bak", ""}}, L".1.bak", true},
        BackupCase{"aFolderNamedBak", {{L".bak", nullptr}}, L".1.bak", true},
        BackupCase{"theNewestBackupHoldsItAlready", {{L".bak", "first\n"}, {L".1.bak", "damaged\n"}}, nullptr, true},
        // The copy cannot be written, as on a full disk: nothing is overwritten.
        BackupCase{"theBackupsTemporaryNameIsAFolder", {{L".bak.tmp", nullptr}}, nullptr, false}),
    [](const ::testing::TestParamInfo<BackupCase>& info) { return std::string(info.param.name); });

TEST_F(CacheFileRule, whenEveryBackupNameIsTakenTheFileIsNotOverwritten)
{
    std::vector<std::wstring> names{backup};
    for (int k = 1; k < 100; ++k)
        names.push_back(path + L"." + std::to_wstring(k) + L".bak");
    for (const std::wstring& name : names)
        ASSERT_TRUE(writeFileBytes(name, "older\n"));
    readAs(false);
    state.noteChange();
    EXPECT_FALSE(saveCacheFile(state, path.c_str(), "new\n"));
    EXPECT_EQ(readFileBytes(path), "damaged\n");
    EXPECT_FALSE(exists(path + L".100.bak"));

    // One name given back is taken.
    ASSERT_TRUE(DeleteFileW(names[57].c_str()));
    EXPECT_TRUE(saveCacheFile(state, path.c_str(), "new\n"));
    EXPECT_EQ(readFileBytes(names[57]), "damaged\n");
}

// On a full disk the copy stops short; the empty name it leaves must not
// stand as the backup at the next session, or the original goes unkept.
TEST(CacheFileFullDisk, aCopyCutShortIsNoBackup)
{
    FullDisk disk(64 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "no disk of its own can be mounted here (the folder cases stand in)";
    const std::wstring path = disk.file(L"cache.txt");
    const std::string damaged(3000, 'd');
    ASSERT_TRUE(writeFileBytes(path, damaged));
    auto openDamagedAndEdit = [&](CacheFileState& state) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(state.readBytes(path.c_str(), &bytes));
        state.setParsed(path.c_str(), false);
        state.noteChange();
    };
    CacheFileState full;
    openDamagedAndEdit(full);
    ASSERT_TRUE(disk.fill());
    EXPECT_FALSE(saveCacheFile(full, path.c_str(), "new\n"));
    EXPECT_EQ(readFileBytes(path), damaged);
    disk.release();

    CacheFileState next;
    openDamagedAndEdit(next);
    EXPECT_TRUE(saveCacheFile(next, path.c_str(), "new\n"));
    EXPECT_EQ(readFileBytes(path), "new\r\n");
    bool kept = false;
    for (const wchar_t* name : {L".bak", L".1.bak", L".2.bak"})
        kept |= readFileBytes(path + name) == damaged;
    EXPECT_TRUE(kept) << "the damaged original is in no backup";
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
