// Closing the real program while no new file can be made beside the files
// of the open folder (as when another program holds them or the disk is
// full): data that did not change close without a box; changed data are
// still reported, naming only what could not be saved.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "DataFolder.h"
#include "ProgramRun.h"
#include "TempDir.h"
#include "UiDriver.h"

namespace {

const wchar_t* const kClosedFiles[] = {L"Result_PanelInfo_Data.txt", L"Result_Camera_Info.txt",
                                       L"Result_Position_Data.txt",  L"Result_Hotspot_Link.txt",
                                       L"Tavrelo_Hotspot.txt",       L"Result_AreaSetting.txt"};

class HeldFilesClose : public testing::Test {
protected:
    void SetUp() override
    {
        folder = first.exeFolder.path() + L"\\held";
        cache = folder + L"\\cache";
        CreateDirectoryW(folder.c_str(), nullptr);
        ASSERT_TRUE(writeConvertedFolder(folder, surveySpec(3)));
        // A first session writes every file of the folder.
        ASSERT_TRUE(open(first));
        EXPECT_EQ(close(first), L"");
        for (const wchar_t* name : kClosedFiles)
            ASSERT_TRUE(CreateDirectoryW((cache + L"\\" + name + L".tmp").c_str(), nullptr)) << name;
    }
    void TearDown() override
    {
        for (const wchar_t* name : kClosedFiles)
            RemoveDirectoryW((cache + L"\\" + name + L".tmp").c_str());
    }
    bool open(ProgramRun& run)
    {
        if (!run.start())
            return false;
        ui::setTopmost(run.mainWindow, true);
        return run.openFolder(folder, 120000) && run.idle();
    }
    static bool press(ProgramRun& run, const wchar_t* text)
    {
        ui::Match match = ui::byClass(L"Button", text);
        match.visibleOnly = true;
        HWND button = ui::find(run.mainWindow, match);
        return button && ui::waitUntil([&] { return ui::isEnabled(button); }, ui::kTimeout) && ui::click(button)
               && ui::settle(run.mainWindow);
    }
    // Closes the main window; the text of the box the close shows (empty:
    // none), answered with OK. The box is saved as `shot` beside the tests.
    static std::wstring close(ProgramRun& run, const wchar_t* shot = nullptr)
    {
        if (!ui::postClose(run.mainWindow))
            return L"(not closed)";
        std::wstring text;
        DWORD code = 1;
        EXPECT_TRUE(ui::waitUntil(
            [&] {
                HWND box = ui::waitForMessageBox(run.program, 200);
                if (box && !ui::messageBoxText(box).empty()) {
                    text = ui::messageBoxText(box);
                    if (shot) {
                        EXPECT_TRUE(ui::saveWindowScreenshot(box, ui::screenshotPath(shot)));
                    }
                    ui::answerMessageBox(box, IDOK);
                }
                return run.program.waitForExit(0, &code);
            },
            ui::kTimeout, 100));
        EXPECT_EQ(code, 0u);
        return text;
    }

    ProgramRun first;
    std::wstring folder, cache;
};

TEST_F(HeldFilesClose, UnchangedDataCloseWithoutABox)
{
    ProgramRun second;
    ASSERT_TRUE(open(second));
    EXPECT_EQ(close(second), L"");
}

TEST_F(HeldFilesClose, ChangedPositionsAreReportedAlone)
{
    ProgramRun second;
    ASSERT_TRUE(open(second));
    // Shift and a click in the middle of the overview select a picture; a
    // click whose Shift the program did not see yet is given again.
    HWND canvas = ui::find(second.mainWindow, ui::byClassAt(L"Static", 5, 5));
    ASSERT_NE(canvas, nullptr);
    const SIZE size = ui::clientSize(canvas);
    HWND rotation = ui::find(second.mainWindow, ui::byClass(L"Button", L"画像補正(回転、高度)"));
    ASSERT_NE(rotation, nullptr);
    bool selected = false;
    for (int attempt = 0; attempt < 3 && !selected; ++attempt)
        selected = ui::sendClick(canvas, size.cx / 2, size.cy / 2, {VK_SHIFT})
                   && ui::waitUntil([&] { return ui::isEnabled(rotation); }, ui::kTimeout);
    ASSERT_TRUE(selected);
    ASSERT_TRUE(press(second, L"画像補正(回転、高度)"));
    ASSERT_TRUE(press(second, L"回転→"));
    ASSERT_TRUE(press(second, L"角度一括適用"));
    EXPECT_FALSE(ui::answerNextMessageBox(second.program, IDYES).empty());
    ASSERT_TRUE(second.idle());
    EXPECT_TRUE(ui::saveWindowScreenshot(second.mainWindow, ui::screenshotPath(L"close-held-turned")));
    EXPECT_EQ(close(second, L"close-held-box"), L"保存に失敗しました。\n" + cache + L"\\Result_Position_Data.txt");
}

}  // namespace
