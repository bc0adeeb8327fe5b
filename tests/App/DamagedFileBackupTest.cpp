// A damaged position file through the real main window's opening and
// closing: every damaged original that an edit overwrites is kept in a whole
// backup, whatever earlier backups, folders or a full disk stand in the way,
// and a backup that cannot be made keeps the file from being overwritten.
#include <string>
#include <vector>

#include "DataFolder.h"
#include "FileUtil.h"
#include "FullDisk.h"
#include "Globals.h"
#include "MainWindow.h"
#include "ProgramFixture.h"
#include "ResultData.h"

namespace {

const wchar_t kPositions[] = L"\\cache\\Result_Position_Data.txt";

// The first `lines` lines and half of the next: a file cut short.
std::string cutShort(const std::string& bytes, int lines)
{
    size_t at = 0;
    for (int k = 0; k < lines; ++k)
        at = bytes.find('\n', at) + 1;
    return bytes.substr(0, at + (bytes.find('\n', at) - at) / 2);
}

bool isFolder(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

class DamagedFileBackup : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        other = newFolder(L"other");
    }
    std::wstring newFolder(const wchar_t* name) { return ProgramTest::newFolder(name, 6); }
    void open(const std::wstring& path) { openThroughWindow(path); }
    // The close's saving; the texts of the boxes it showed.
    std::vector<std::wstring> close()
    {
        BoxAnswerer boxes({});
        window->saveAll();
        pump(50);
        return boxes.texts();
    }
    // A session that opens `path`, turns every picture as rotation and
    // height does and closes; the close's boxes. Opening another folder
    // then ends the session (its save of this folder must not fail: a box
    // of the opening's worker is not answered here).
    std::vector<std::wstring> turnEveryPicture(const std::wstring& path, double turn)
    {
        open(path);
        for (int i = 0; i < result->getDataCount(); ++i)
            result->setDirection(i, result->getDirection(i) + turn);
        return close();
    }
    void session(const std::wstring& path, double turn)
    {
        EXPECT_TRUE(turnEveryPicture(path, turn).empty());
        open(other);
    }

    std::wstring other;
};

TEST_F(DamagedFileBackup, AFileDamagedTwiceKeepsBothOriginals)
{
    const std::wstring path = newFolder(L"twice");
    const std::wstring positions = path + kPositions;
    session(path, 0);
    const std::string first = cutShort(readFileBytes(positions), 3);
    ASSERT_TRUE(writeFileBytes(positions, first));
    session(path, 0.1);
    EXPECT_EQ(readFileBytes(positions + L".bak"), first);

    // A later session sets the positions by hand; then the file is cut short.
    session(path, 0.2);
    const std::string byHand = readFileBytes(positions);
    const std::string second = cutShort(byHand, 4);
    ASSERT_TRUE(writeFileBytes(positions, second));
    session(path, 0.4);

    // Every line left by the hand's session is in a backup; the first stays.
    EXPECT_EQ(readFileBytes(positions + L".bak"), first);
    EXPECT_EQ(readFileBytes(positions + L".1.bak"), second);
    EXPECT_NE(readFileBytes(positions), byHand);
    EXPECT_FALSE(existFile((positions + L".2.bak").c_str()));
}

TEST_F(DamagedFileBackup, WhatStandsInTheBackupsWayIsPassedOverOrStopsTheSave)
{
    const struct {
        const char* name;
        const wchar_t* present;  // beside the file's name
        const char* bytes;       // null: a folder
        const wchar_t* keptAs;   // null: the save fails and the file stays
    } cases[] = {
        {"an earlier damage's backup", L".bak", "x:1,y:1,h:1,dir:1\n", L".1.bak"},
        {"an empty backup left by a full disk", L".bak", "", L".1.bak"},
        {"a folder named like the backup", L".bak", nullptr, L".1.bak"},
        {"the backup's temporary name taken by a folder", L".bak.tmp", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring path = newFolder(L"way");
        const std::wstring positions = path + kPositions;
        session(path, 0);
        const std::string damaged = cutShort(readFileBytes(positions), 2);
        ASSERT_TRUE(writeFileBytes(positions, damaged));
        const std::wstring present = positions + c.present;
        ASSERT_TRUE(c.bytes ? writeFileBytes(present, c.bytes) : CreateDirectoryW(present.c_str(), nullptr));

        const std::vector<std::wstring> boxes = turnEveryPicture(path, 0.1);
        if (c.bytes)
            EXPECT_EQ(readFileBytes(present), c.bytes);
        else
            EXPECT_TRUE(isFolder(present));
        if (c.keptAs) {
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(readFileBytes(positions + c.keptAs), damaged);
            EXPECT_NE(readFileBytes(positions), damaged);
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(boxes[0].find(L"Result_Position_Data.txt"), std::wstring::npos);
            EXPECT_EQ(readFileBytes(positions), damaged);
            EXPECT_FALSE(existFile((positions + L".bak").c_str()));
            RemoveDirectoryW(present.c_str());
        }
        open(other);
    }
}

// The copy that a full disk cut short used to stand as the backup at the
// next close, which then overwrote the damaged file with no copy.
TEST_F(DamagedFileBackup, AFullDiskLeavesNoBackupThatCounts)
{
    FullDisk disk(4 * 1024 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "no disk of its own can be mounted here (the cases of what stands in the way stand in)";
    const std::wstring path = disk.file(L"plant");
    ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr));
    ASSERT_TRUE(writeConvertedFolder(path, surveySpec(6)));
    const std::wstring positions = path + kPositions;
    session(path, 0);
    const std::string damaged = cutShort(readFileBytes(positions), 2);
    ASSERT_TRUE(writeFileBytes(positions, damaged));

    open(path);
    result->setDirection(0, result->getDirection(0) + 0.1);
    ASSERT_TRUE(disk.fill());
    const std::vector<std::wstring> full = close();
    ASSERT_FALSE(full.empty());
    EXPECT_NE(full[0].find(L"Result_Position_Data.txt"), std::wstring::npos);
    EXPECT_EQ(readFileBytes(positions), damaged);
    disk.release();

    // The next close has room.
    EXPECT_TRUE(close().empty());
    open(other);
    bool kept = false;
    for (const wchar_t* name : {L".bak", L".1.bak"})
        kept |= readFileBytes(positions + name) == damaged;
    EXPECT_TRUE(kept) << "the damaged original is in no backup";
    EXPECT_NE(readFileBytes(positions), damaged);
}

}  // namespace
