// A folder whose result file was cut short, opened through the folder button
// of the real main window: it opens with the pictures the file lists, and a
// box tells the operator which file it is and how many frames it opened.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "DataFolder.h"
#include "ProgramRun.h"
#include "TempDir.h"
#include "UiDriver.h"

namespace {

// The result file's header and its first `lines` sensor lines.
std::string firstLines(const std::string& text, int lines)
{
    size_t at = 0;
    for (int k = 0; k <= lines; ++k) {
        at = text.find('\n', at);
        if (at == std::string::npos)
            return text;
        ++at;
    }
    return text.substr(0, at);
}

TEST(ShortResultFile, OpensThePicturesItListsAndSaysSo)
{
    ProgramRun run;
    const std::wstring folder = run.exeFolder.path() + L"\\short";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    const ConvertedFolderSpec spec = surveySpec(4);
    ASSERT_TRUE(writeConvertedFolder(folder, spec));
    const std::wstring resultName(spec.resultFileName.begin(), spec.resultFileName.end());
    const std::wstring resultFile = folder + L"\\" + resultName;
    ASSERT_TRUE(writeFileBytes(resultFile, firstLines(readFileBytes(resultFile), 2)));

    ASSERT_TRUE(run.start());
    // The opening is complete (its title set) before the box comes.
    ASSERT_TRUE(run.chooseFolderUntilTitled(folder));
    HWND box = ui::waitForMessageBox(run.program);
    ASSERT_TRUE(box);
    EXPECT_TRUE(ui::saveScreenshot(ui::screenshotPath(L"short-result-file")));
    EXPECT_EQ(ui::messageBoxCaption(box), L"データ異常");
    EXPECT_EQ(ui::messageBoxText(box), L"結果ファイル「" + resultName +
                                           L"」は途中で切れているか、行が足りません（読めた画像 2 枚、赤外画像 4 枚）。\n"
                                           L"読めた画像だけを開きます。キャッシュファイルは、内容を変更するまで書き換えません。");
    ASSERT_TRUE(ui::answerMessageBox(box, IDOK));
    EXPECT_TRUE(ui::find(run.mainWindow, ui::byClass(L"Static", L"2枚")));

    EXPECT_TRUE(run.close());
}

}  // namespace
