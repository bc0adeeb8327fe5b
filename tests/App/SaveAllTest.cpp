// Saving on close: every file of the open folder, one box for what failed.
#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "DataFolder.h"
#include "FileUtil.h"
#include "Globals.h"
#include "HotspotLinker.h"
#include "MainWindow.h"
#include "PanelData.h"
#include "ProgramFixture.h"
#include "Resource.h"
#include "ResultData.h"

// saveAll() and the destruction of the window both run under one BoxAnswerer, so the single check
// at the end covers a box raised by either of them.
TEST_F(ProgramTest, ClosingWithoutAFolderSavesNothingAndAsksNothing)
{
    BoxAnswerer boxes({});
    EXPECT_TRUE(window->saveAll());
    DestroyWindow(window->getHandle());
    pump(50);
    EXPECT_TRUE(boxes.texts().empty());
}

// Destroying the window is the only trigger here: the test never calls saveAll() itself, so the
// files can only come from opening the folder or from closing it.
TEST_F(ProgramTest, ClosingWritesEveryFileOfTheFolder)
{
    openFolder(3);
    DestroyWindow(window->getHandle());
    pump(50);
    for (const wchar_t* name : {L"Result_Camera_Info.txt", L"Result_Position_Data.txt",
                                L"Result_Hotspot_Link.txt", L"Tavrelo_Hotspot.txt",
                                L"Result_PanelInfo_Data.txt", L"Result_AreaSetting.txt"})
        EXPECT_TRUE(existFile(cacheFile(name).c_str())) << name;
}

TEST_F(ProgramTest, AFailedSaveIsReportedAndTheOtherFilesAreStillWritten)
{
    openFolder(3);
    std::wstring blocked = cacheFile(L"Result_Camera_Info.txt");
    // A directory that holds the file's name makes writing the file fail. CreateDirectoryW also
    // fails when the name is taken, so the assertion shows that no camera file existed yet after
    // the folder was opened.
    ASSERT_TRUE(CreateDirectoryW(blocked.c_str(), nullptr));
    BoxAnswerer boxes({IDOK});
    EXPECT_FALSE(window->saveAll());
    std::vector<std::wstring> texts = boxes.texts();
    ASSERT_EQ(texts.size(), 1u);
    wchar_t text[Resource::kStringSize];
    // Position 0 means that the box text begins with string 816. The file names come after it.
    EXPECT_EQ(texts[0].find(Resource::getString(816, text)), 0u);
    EXPECT_NE(texts[0].find(L"Result_Camera_Info.txt"), std::wstring::npos);
    // The box must list failures only: a file that could be written must not appear in it.
    EXPECT_EQ(texts[0].find(L"Result_Position_Data.txt"), std::wstring::npos);
    for (const wchar_t* name : {L"Result_Position_Data.txt", L"Result_Hotspot_Link.txt", L"Tavrelo_Hotspot.txt"})
        EXPECT_TRUE(existFile(cacheFile(name).c_str())) << name;
    RemoveDirectoryW(blocked.c_str());
}

TEST_F(ProgramTest, AFailedCommitOfTheModeLeftIsReported)
{
    openFolder(3);
    // Picture 0 is selected and mode 2 entered with its panel, so that the later switch to mode 0
    // has something to commit.
    window->setSelectedId(0);
    window->setMode(2);
    window->setControlPanel(2);
    std::wstring blocked = cacheFile(L"Result_Position_Data.txt");
    // Unlike the camera file above, this file may already exist, and a directory cannot take a
    // name in use. The result is ignored because a file that is absent is just as good.
    DeleteFileW(blocked.c_str());
    ASSERT_TRUE(CreateDirectoryW(blocked.c_str(), nullptr));
    // Two answers are ready because leaving the mode may raise more than one box. The checks below
    // ask for at least one and look only at the last.
    BoxAnswerer boxes({IDOK, IDOK});
    window->setMode(0);
    window->setControlPanel(0);
    pump(100);
    std::vector<std::wstring> texts = boxes.texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_NE(texts.back().find(L"Result_Position_Data.txt"), std::wstring::npos);
    // A failed commit is reported but does not hold the user in the old mode.
    EXPECT_EQ(window->getMode(), 0);
    RemoveDirectoryW(blocked.c_str());
}

namespace {

// The order counts: the parameterized test reads index 3 as the link file when it checks that the
// first session left a link.
const wchar_t* const kClosedFiles[] = {L"Result_PanelInfo_Data.txt", L"Result_Camera_Info.txt",
                                       L"Result_Position_Data.txt",  L"Result_Hotspot_Link.txt",
                                       L"Tavrelo_Hotspot.txt",       L"Result_AreaSetting.txt"};

// Position touches one file. HotspotAndLink touches two that depend on each other, since a link
// names hotspots by picture and index.
enum class Edit { None, Position, HotspotAndLink };

struct HeldClose {
    const char* name;
    Edit edit;
    // The files whose new file beside them cannot be made (a folder holds
    // its name), as when another program holds them or the disk is full.
    std::vector<const wchar_t*> blocked;
    // The files the close's box names, in any order; none: no box.
    std::vector<const wchar_t*> reported;
};

// GoogleTest finds this function by argument-dependent lookup, so it must stay in the namespace of
// HeldClose. Without it a failing case would be printed as raw bytes.
void PrintTo(const HeldClose& c, std::ostream* out)
{
    *out << c.name;
}

// A folder saved by one session with a hotspot on two pictures, their link,
// a block and an analysis area, then opened again as the operator opens it.
class SavedSession : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        path = newFolder(L"held");
        other = newFolder(L"other");
        open(path);
        result->addHotspot(0, 4, 4, Enabled);
        result->addHotspot(1, 6, 6, Enabled);
        // The arguments are picture and hotspot index, twice: hotspot 0 of picture 0 is linked to
        // hotspot 0 of picture 1. A negative result means that no link was made.
        ASSERT_GE(hotspotLinker->add(0, 0, 1, 0), 0);
        const Vector2D corners[4] = {{0, 0}, {10, 0}, {10, 5}, {0, 5}};
        panelData->setPanelName(panelData->panelSettingAdd(corners), L"A\u30001");
        window->areaPoints = {{-50, -50}, {50, -50}, {50, 50}};
        // Going to the other folder ends the first session, and coming back loads what it saved.
        // Without this round trip the additions above would still be pending changes, and the case
        // that expects no write could not hold.
        open(other);
        open(path);
        cache = result->getCachePath();
    }
    // Uses EXPECT because the ASSERT macros return without a value and do not compile in a
    // function that returns one. dirs keeps the TempDir alive for as long as the fixture.
    std::wstring newFolder(const wchar_t* name)
    {
        dirs.push_back(std::make_unique<TempDir>(name));
        EXPECT_TRUE(writeConvertedFolder(dirs.back()->path(), surveySpec(3)));
        return dirs.back()->path();
    }
    void open(const std::wstring& folder)
    {
        BoxAnswerer boxes({});
        window->openFolder(folder.c_str());
        pump(50);
        ASSERT_NE(result, nullptr);
        ASSERT_EQ(std::wstring(result->getDataPath()), folder);
        // The progress dialog is owned by the main window too; it has no text.
        for (const std::wstring& text : boxes.texts())
            ASSERT_EQ(text, L"");
    }
    // The link indices rest on what SetUp() left: picture 1 already has hotspot 0, so its new one
    // is 1, while picture 2 gets its first, 0. Edit::None falls through and changes nothing.
    static void edit(Edit kind)
    {
        if (kind == Edit::Position) {
            InternalPositionInfo p{};
            // The position is read first so that only the height differs and the other values go
            // back as they were.
            result->getPosition(2, &p);
            p.height += 1;
            result->setPosition(2, &p);
        } else if (kind == Edit::HotspotAndLink) {
            result->addHotspot(1, 8, 8, Enabled);
            result->addHotspot(2, 8, 8, Enabled);
            ASSERT_GE(hotspotLinker->add(1, 1, 2, 0), 0);
        }
    }

    std::vector<std::unique_ptr<TempDir>> dirs;
    std::wstring path, other, cache;
};

// WithParamInterface adds just the parameter. TestWithParam would bring in a second testing::Test
// base beside the one from ProgramTest.
class SaveOnClose : public SavedSession, public testing::WithParamInterface<HeldClose> {};

// The files a close's box names, one a line after its first text.
std::vector<std::wstring> namedFiles(const std::wstring& box)
{
    std::vector<std::wstring> lines;
    // Starting at the first line break skips the heading. For "T\nd\b.txt\nd\a.txt" the breaks are
    // at 1 and 9, so the first line is the 7 characters from 2, cut to "b.txt"; the sorted result
    // is a.txt, b.txt. A text without a break gives an empty list.
    size_t at = box.find(L'\n');
    while (at != std::wstring::npos) {
        const size_t end = box.find(L'\n', at + 1);
        const std::wstring line = box.substr(at + 1, end == std::wstring::npos ? std::wstring::npos : end - at - 1);
        // Without a backslash find_last_of returns npos, and npos + 1 wraps to 0, so the whole
        // line is kept.
        lines.push_back(line.substr(line.find_last_of(L'\\') + 1));
        at = end;
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

TEST_P(SaveOnClose, OnlyChangedDataIsWrittenAndEveryFailureReported)
{
    const HeldClose& c = GetParam();
    std::vector<std::string> before;
    for (const wchar_t* name : kClosedFiles)
        before.push_back(readFileBytes(cache + L"\\" + name));
    // If the link file were empty from the start, finding it unchanged later would prove nothing.
    ASSERT_FALSE(before[3].empty()) << "the link of the first session";
    edit(c.edit);
    // Only the name with .tmp is taken, so the new file cannot be made while the real one stays
    // readable for the comparison below.
    for (const wchar_t* name : c.blocked)
        ASSERT_TRUE(CreateDirectoryW((cache + L"\\" + name + L".tmp").c_str(), nullptr)) << name;
    std::vector<std::wstring> texts;
    {
        BoxAnswerer boxes({});
        DestroyWindow(window->getHandle());
        pump(50);
        texts = boxes.texts();
    }
    std::vector<std::wstring> reported(c.reported.begin(), c.reported.end());
    // The box may name the files in any order; namedFiles() sorts its result, so the expected
    // names are sorted too.
    std::sort(reported.begin(), reported.end());
    if (reported.empty()) {
        EXPECT_TRUE(texts.empty()) << (texts.empty() ? L"" : texts[0]);
    } else {
        ASSERT_EQ(texts.size(), 1u);
        wchar_t text[Resource::kStringSize];
        EXPECT_EQ(texts[0].find(Resource::getString(816, text)), 0u);
        EXPECT_EQ(namedFiles(texts[0]), reported);
    }
    // Each file reported, and every file of a folder left unchanged, is as it was.
    for (size_t k = 0; k < before.size(); ++k) {
        // The search value is a std::wstring so that names are compared by content and not by
        // pointer. With HotspotsUnsaved this covers the link file too: it is not blocked, yet it
        // must keep its old bytes because its hotspots were not saved.
        const bool kept = std::count(c.reported.begin(), c.reported.end(), std::wstring(kClosedFiles[k])) > 0
                          || c.edit == Edit::None;
        if (kept) {
            EXPECT_EQ(readFileBytes(cache + L"\\" + kClosedFiles[k]), before[k]) << kClosedFiles[k];
        }
    }
    for (const wchar_t* name : c.blocked)
        RemoveDirectoryW((cache + L"\\" + name + L".tmp").c_str());
}

// Blocking all the files turns a needless write into a reported failure: NothingChanged expects no
// box, PositionsChanged only the position file. HotspotsUnsaved blocks the hotspot file alone and
// still expects the link file in the box. The names become part of the test names, so they must be
// unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    HeldFiles, SaveOnClose,
    testing::Values(
        HeldClose{"NothingChanged", Edit::None, {std::begin(kClosedFiles), std::end(kClosedFiles)}, {}},
        HeldClose{"PositionsChanged", Edit::Position, {std::begin(kClosedFiles), std::end(kClosedFiles)},
                  {L"Result_Position_Data.txt"}},
        HeldClose{"HotspotsUnsaved", Edit::HotspotAndLink, {L"Tavrelo_Hotspot.txt"},
                  {L"Tavrelo_Hotspot.txt", L"Result_Hotspot_Link.txt"}}),
    [](const testing::TestParamInfo<HeldClose>& info) { return std::string(info.param.name); });

// An edit saved while the folder stays open (a link made in hotspot
// correction, a hotspot removed in the picture window) follows the close's
// order: the links only after the hotspots they name.
TEST_F(SavedSession, AnEditWhoseHotspotsCannotBeSavedKeepsTheLinkFile)
{
    const std::wstring links = cache + L"\\Result_Hotspot_Link.txt";
    const std::string before = readFileBytes(links);
    ASSERT_FALSE(before.empty());
    edit(Edit::HotspotAndLink);
    const std::wstring blocked = cache + L"\\Tavrelo_Hotspot.txt.tmp";
    ASSERT_TRUE(CreateDirectoryW(blocked.c_str(), nullptr));
    std::vector<std::wstring> texts;
    {
        BoxAnswerer boxes({IDOK});
        EXPECT_FALSE(window->saveHotspotsAndLinks(false));
        texts = boxes.texts();
    }
    // Removed before the assertions, because a failing ASSERT_EQ would leave the test and skip it.
    RemoveDirectoryW(blocked.c_str());
    ASSERT_EQ(texts.size(), 1u);
    // Written in sorted order, as namedFiles() returns it.
    const std::vector<std::wstring> reported{L"Result_Hotspot_Link.txt", L"Tavrelo_Hotspot.txt"};
    EXPECT_EQ(namedFiles(texts[0]), reported);
    EXPECT_EQ(readFileBytes(links), before);
}

}  // namespace
