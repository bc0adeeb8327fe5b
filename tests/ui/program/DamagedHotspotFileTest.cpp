// A folder whose hotspot file has one damaged line in the middle, opened
// through the folder button of the real main window: a box says the file was
// damaged, the hotspots after the line are there with their links (the HOME
// total counts them), and the close leaves the file as it was.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "DataFolder.h"
#include "ProgramRun.h"
#include "TempDir.h"
#include "UiDriver.h"

TEST(DamagedHotspotFile, TheLaterHotspotsAndTheirLinksStayAndTheOpeningSaysSo)
{
    ProgramRun run;
    const std::wstring folder = run.exeFolder.path() + L"\\hotspots";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_TRUE(writeConvertedFolder(folder, surveySpec(3)));
    const std::wstring cache = folder + L"\\cache";
    ASSERT_TRUE(CreateDirectoryW(cache.c_str(), nullptr));
    // Picture 0's second line is damaged; its third is linked to picture 1.
    const std::string hotspots = "0-0,x:4,y:4,enable:2\r\n"
                                 "0-1,x:8,y:#,enable:2\r\n"
                                 "0-2,x:12,y:6,enable:2\r\n"
                                 "0-3,x:20,y:10,enable:1\r\n"
                                 "1-0,x:6,y:6,enable:2\r\n";
    const std::string links = "0,0,2\r\n0,1,0\r\n";
    ASSERT_TRUE(writeFileBytes(cache + L"\\Tavrelo_Hotspot.txt", hotspots));
    ASSERT_TRUE(writeFileBytes(cache + L"\\Result_Hotspot_Link.txt", links));

    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.chooseFolder(folder));
    // The opening is complete (its title set) before the box comes.
    ASSERT_TRUE(ui::waitUntil([&] { return ui::text(run.mainWindow) == L"画像検査ソフト - " + folder; }, 120000, 100));
    HWND box = ui::waitForMessageBox(run.program);
    ASSERT_TRUE(box);
    EXPECT_EQ(ui::messageBoxCaption(box), L"データ異常");
    EXPECT_EQ(ui::messageBoxText(box),
              L"ホットスポットファイル「Tavrelo_Hotspot.txt」は壊れているか、読めない部分があります。\n"
              L"読めたホットスポットだけを開きます。このファイルは、ホットスポットを変更するまで書き換えず、"
              L"書き換えるときは元のファイルを別の名前で残します。");
    ASSERT_TRUE(ui::answerMessageBox(box, IDOK));
    ASSERT_TRUE(run.idle());
    // 0-0 and 0-3 unlinked, 0-2 and 1-0 one linked hotspot.
    EXPECT_EQ(homeHotspotTotal(run.mainWindow), L"3");

    ASSERT_TRUE(ui::postClose(run.mainWindow));
    DWORD code = 1;
    EXPECT_TRUE(run.program.waitForExit(ui::kTimeout, &code));
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(readFileBytes(cache + L"\\Tavrelo_Hotspot.txt"), hotspots);
    EXPECT_EQ(readFileBytes(cache + L"\\Result_Hotspot_Link.txt"), links);
}
