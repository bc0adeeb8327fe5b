// Folders with damaged frames, opened through the folder button of the real
// main window: frames without a date open with every picture and no box, and
// a frame file cut short is named in one box.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "DataFolder.h"
#include "ProgramRun.h"
#include "RawFolder.h"
#include "TempDir.h"
#include "UiDriver.h"

namespace {

// Undated frames used to be dropped from the result file's pairing: the
// folder opened with fewer pictures, told as a result file cut short.
TEST(DamagedFrames, FramesWithoutADateOpenWithEveryPictureAndNoBox)
{
    ProgramRun run;
    const std::wstring folder = run.exeFolder.path() + L"\\undated";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    RawFolderSpec spec;
    spec.count = 7;
    spec.faults = {RawFrameFault::None, RawFrameFault::None, RawFrameFault::NoDateTimeOriginal,
                   RawFrameFault::ShortDateTimeOriginal, RawFrameFault::ClockNeverSet};
    ASSERT_TRUE(writeRawFolder(folder, spec));

    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.chooseFolderUntilTitled(folder));
    // No box comes: the main window stays free for input.
    ASSERT_TRUE(run.idle());
    EXPECT_TRUE(ui::find(run.mainWindow, ui::byClass(L"Static", L"7枚")));
    EXPECT_TRUE(run.close());
}

TEST(DamagedFrames, AFrameFileCutShortIsNamedInOneBox)
{
    ProgramRun run;
    const std::wstring folder = run.exeFolder.path() + L"\\cut";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_TRUE(writeConvertedFolder(folder, surveySpec(4)));
    const std::wstring frame = folder + L"\\T00001IR.dat";
    const std::string bytes = readFileBytes(frame);
    ASSERT_TRUE(writeFileBytes(frame, bytes.substr(0, bytes.size() / 2)));

    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.chooseFolderUntilTitled(folder));
    HWND box = ui::waitForMessageBox(run.program);
    ASSERT_TRUE(box);
    EXPECT_EQ(ui::messageBoxCaption(box), L"データ異常");
    EXPECT_EQ(ui::messageBoxText(box), L"次の画像の赤外画像データが読めませんでした（画像 1）。\n"
                                       L"これらの画像は赤外画像が表示されず、ホットスポットも検出されません。");
    // The box itself, once it has drawn its text: a capture of the screen can
    // show the main window over it.
    ASSERT_TRUE(ui::settle(box));
    EXPECT_TRUE(ui::saveWindowScreenshot(box, ui::screenshotPath(L"unreadable-frames")));
    ASSERT_TRUE(ui::answerMessageBox(box, IDOK));
    ASSERT_TRUE(run.idle());
    EXPECT_TRUE(ui::find(run.mainWindow, ui::byClass(L"Static", L"4枚")));
    EXPECT_TRUE(run.close());
}

}  // namespace
