// A position file damaged a second time, with the backup of an earlier
// damage beside it, opened in the program through its folder button and
// edited in rotation and height: the edit's save keeps the damaged file
// under the next backup name and leaves the earlier backup as it was.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "DataFolder.h"
#include "GdiplusSession.h"
#include "ProgramRun.h"
#include "TempDir.h"
#include "UiDriver.h"

namespace {

// A folder under the local application data folder, which the folder
// chooser walks without the temporary folder's churn.
std::wstring quietFolder()
{
    wchar_t base[MAX_PATH] = {};
    GetEnvironmentVariableW(L"LOCALAPPDATA", base, MAX_PATH);
    return std::wstring(base) + L"\\veltarion-backup-" + std::to_wstring(GetCurrentProcessId());
}

class DamagedFileBackup : public testing::Test {
protected:
    void TearDown() override { removeTree(folder); }

    HWND visibleButton(const wchar_t* text) const
    {
        ui::Match match = ui::byClass(L"Button", text);
        match.visibleOnly = true;
        return ui::find(run.mainWindow, match);
    }
    // Presses a button and waits until the jobs it starts are over.
    bool press(const wchar_t* text) const
    {
        HWND button = visibleButton(text);
        return button && ui::click(button)
               && ui::waitUntil([&] { return run.program.dialogs().empty() && IsWindowEnabled(run.mainWindow); })
               && ui::settle(run.mainWindow);
    }

    std::wstring folder = quietFolder();
    ProgramRun run;
};

TEST_F(DamagedFileBackup, AnEditKeepsASecondDamageBesideTheFirstsBackup)
{
    {
        GdiplusSession gdiplus;
        CreateDirectoryW(folder.c_str(), nullptr);
        ASSERT_TRUE(writeConvertedFolder(folder, surveySpec(4)));
    }
    const std::wstring cache = folder + L"\\cache";
    const std::wstring positions = cache + L"\\Result_Position_Data.txt";
    CreateDirectoryW(cache.c_str(), nullptr);
    // Positions set by hand in an earlier session, cut short in the third line.
    const std::string damaged = "x:1.500000,y:2.500000,h:40.000000,dir:0.100000\r\n"
                                "x:3.500000,y:4.500000,h:41.000000,dir:0.200000\r\n"
                                "x:5.5000";
    const std::string earlier = "x:0.000000,y:0.000000,h:40.000000,dir:0.000000\r\n";
    ASSERT_TRUE(writeFileBytes(positions, damaged));
    ASSERT_TRUE(writeFileBytes(positions + L".bak", earlier));

    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.openFolder(folder));
    ui::setTopmost(run.mainWindow, true);
    // Opening and leaving a mode without an edit keeps the damaged file.
    ASSERT_TRUE(press(L"画像補正(回転、高度)"));
    ASSERT_TRUE(press(L"HOME"));
    EXPECT_EQ(readFileBytes(positions), damaged);

    ASSERT_TRUE(press(L"画像補正(回転、高度)"));
    ASSERT_TRUE(press(L"回転→"));
    EXPECT_TRUE(ui::saveScreenshot(ui::executableFolder() + L"\\backup-after-turn-"
                                   + std::to_wstring(GetSystemMetrics(SM_CXSCREEN)) + L".png"));
    ASSERT_TRUE(press(L"HOME"));
    EXPECT_EQ(readFileBytes(positions + L".bak"), earlier);
    EXPECT_EQ(readFileBytes(positions + L".1.bak"), damaged);
    const std::string edited = readFileBytes(positions);
    EXPECT_NE(edited, damaged);

    // The close writes the file that is now whole without a further backup.
    ASSERT_TRUE(ui::postClose(run.mainWindow));
    DWORD code = 1;
    ASSERT_TRUE(run.program.waitForExit(ui::kTimeout, &code));
    EXPECT_EQ(code, 0u);
    EXPECT_FALSE(GetFileAttributesW((positions + L".2.bak").c_str()) != INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(readFileBytes(positions + L".1.bak"), damaged);
}

// A save that fails when rotation and height is left used to show its box
// twice for one press of HOME: once for the store of the picture's values
// and once for the commit of the mode, both writing the position file.
TEST_F(DamagedFileBackup, AFailedSaveOnLeavingRotationAndHeightShowsOneBox)
{
    {
        GdiplusSession gdiplus;
        CreateDirectoryW(folder.c_str(), nullptr);
        ASSERT_TRUE(writeConvertedFolder(folder, surveySpec(4)));
    }
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.openFolder(folder));
    ui::setTopmost(run.mainWindow, true);
    ASSERT_TRUE(press(L"画像補正(回転、高度)"));
    // A folder where the new position file would be written: every save of
    // the changed positions fails.
    const std::wstring blocked = folder + L"\\cache\\Result_Position_Data.txt.tmp";
    ASSERT_TRUE(CreateDirectoryW(blocked.c_str(), nullptr));
    HWND turn = visibleButton(L"回転→");
    ASSERT_TRUE(turn && ui::click(turn) && ui::settle(run.mainWindow));
    ASSERT_TRUE(run.program.dialogs().empty()) << "a turn step saves nothing";

    HWND home = visibleButton(L"HOME");
    ASSERT_TRUE(home && ui::click(home));
    std::vector<std::wstring> boxes;
    // The boxes of the switch come before the HOME panel shows.
    ASSERT_TRUE(ui::waitUntil([&] {
        for (HWND box : run.program.dialogs()) {
            const std::wstring said = ui::messageBoxText(box);
            if (said.empty() || !ui::answerMessageBox(box, IDOK))
                continue;
            boxes.push_back(said);
        }
        return run.program.dialogs().empty() && visibleButton(L"PV監視データフォルダ選択") != nullptr
               && IsWindowEnabled(run.mainWindow);
    }));
    ui::settle(run.mainWindow);
    EXPECT_TRUE(run.program.dialogs().empty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(L"保存に失敗しました。"), std::wstring::npos);
    EXPECT_NE(boxes[0].find(L"Result_Position_Data.txt"), std::wstring::npos);
    RemoveDirectoryW(blocked.c_str());
}

}  // namespace
