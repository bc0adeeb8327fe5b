// Saving on close: every file of the open folder, one box for what failed.
#include "FileUtil.h"
#include "Globals.h"
#include "MainWindow.h"
#include "ProgramFixture.h"
#include "Resource.h"
#include "ResultData.h"

TEST_F(ProgramTest, ClosingWithoutAFolderSavesNothingAndAsksNothing)
{
    BoxAnswerer boxes({});
    EXPECT_TRUE(window->saveAll());
    DestroyWindow(window->getHandle());
    pump(50);
    EXPECT_TRUE(boxes.texts().empty());
}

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
    ASSERT_TRUE(CreateDirectoryW(blocked.c_str(), nullptr));
    BoxAnswerer boxes({IDOK});
    EXPECT_FALSE(window->saveAll());
    std::vector<std::wstring> texts = boxes.texts();
    ASSERT_EQ(texts.size(), 1u);
    wchar_t text[Resource::kStringSize];
    EXPECT_EQ(texts[0].find(Resource::getString(816, text)), 0u);
    EXPECT_NE(texts[0].find(L"Result_Camera_Info.txt"), std::wstring::npos);
    EXPECT_EQ(texts[0].find(L"Result_Position_Data.txt"), std::wstring::npos);
    for (const wchar_t* name : {L"Result_Position_Data.txt", L"Result_Hotspot_Link.txt", L"Tavrelo_Hotspot.txt"})
        EXPECT_TRUE(existFile(cacheFile(name).c_str())) << name;
    RemoveDirectoryW(blocked.c_str());
}

TEST_F(ProgramTest, AFailedCommitOfTheModeLeftIsReported)
{
    openFolder(3);
    window->setSelectedId(0);
    window->setMode(2);
    window->setControlPanel(2);
    std::wstring blocked = cacheFile(L"Result_Position_Data.txt");
    DeleteFileW(blocked.c_str());
    ASSERT_TRUE(CreateDirectoryW(blocked.c_str(), nullptr));
    BoxAnswerer boxes({IDOK, IDOK});
    window->setMode(0);
    window->setControlPanel(0);
    pump(100);
    std::vector<std::wstring> texts = boxes.texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_NE(texts.back().find(L"Result_Position_Data.txt"), std::wstring::npos);
    EXPECT_EQ(window->getMode(), 0);
    RemoveDirectoryW(blocked.c_str());
}
