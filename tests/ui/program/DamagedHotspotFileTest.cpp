// A folder whose hotspot file has one damaged line in the middle, opened
// through the folder button of the real main window: a box says the file was
// damaged, the hotspots after the line are there with their links (the HOME
// total counts them), and the close leaves the file as it was. The damaged
// line's stand-in is never shown or counted, through an edit, a save and the
// next opening.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "DataFolder.h"
#include "GdiplusSession.h"
#include "Plant.h"
#include "ProgramRun.h"
#include "TempDir.h"
#include "UiDriver.h"

namespace {

const wchar_t kDamagedText[] =
    L"ホットスポットファイル「Tavrelo_Hotspot.txt」は壊れているか、読めない部分があります。\n"
    L"読めたホットスポットだけを開きます。このファイルは、ホットスポットを変更するまで書き換えず、"
    L"書き換えるときは元のファイルを別の名前で残します。";
// The single-picture window's rings of hotspots and deletion candidates.
const std::vector<unsigned> kPictureWindowRings{0xFF0000};

}  // namespace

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
    // The opening is complete (its title set) before the box comes.
    ASSERT_TRUE(run.chooseFolderUntilTitled(folder));
    HWND box = ui::waitForMessageBox(run.program);
    ASSERT_TRUE(box);
    EXPECT_EQ(ui::messageBoxCaption(box), L"データ異常");
    EXPECT_EQ(ui::messageBoxText(box), kDamagedText);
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

// The stand-in of a damaged line was saved as a deletion candidate at pixel
// (0, 0) and drawn, and a line whose index lay beyond what the file's lines
// can fill was padded with more of them up to the file's size and counted.
// Here picture 1 has a damaged line and such an index, and its hotspot after
// the damaged line is linked with pictures 0 and 2. Through hotspot
// correction's single-picture window, an added hotspot, the close and the
// next opening: only the real hotspots are drawn and counted, the link
// stays, and the file saved is read whole.
class DamagedHotspotFileEdit : public testing::Test {
protected:
    void SetUp() override
    {
        folder = freshRootFolder(L"vt42s_");
        {
            GdiplusSession gdiplus;
            ASSERT_TRUE(writePlantFolder(folder, makePlant(lineOfThreeShots())));
        }
        ASSERT_TRUE(CreateDirectoryW((folder + L"\\cache").c_str(), nullptr));
        ASSERT_TRUE(writeFileBytes(hotspotPath(), kHotspots));
        ASSERT_TRUE(writeFileBytes(linkPath(), kLinks));
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::wstring hotspotPath() const { return folder + L"\\cache\\Tavrelo_Hotspot.txt"; }
    std::wstring linkPath() const { return folder + L"\\cache\\Result_Hotspot_Link.txt"; }

    // Hotspot correction's single-picture window of picture 1, above the
    // main window; null when it does not open.
    HWND pictureWindowOfPicture1(ProgramRun& run)
    {
        HWND canvas = ui::find(run.mainWindow, ui::byClassAt(L"Static", 5, 5));
        if (!canvas)
            return nullptr;
        const SIZE size = ui::clientSize(canvas);
        HWND correction = ui::find(run.mainWindow, ui::byClass(L"Button", L"ホットスポット補正"));
        if (!ui::sendClick(canvas, size.cx / 2, size.cy / 2, {VK_SHIFT}) || !ui::settle(run.mainWindow) ||
            !correction || !ui::click(correction) || !run.idle())
            return nullptr;
        HWND picture = run.openPictureWindow(canvas, POINT{size.cx / 2, size.cy / 2});
        // "…T00002IR.JPG" is picture 1; the arrow keys step the selection.
        auto shown = [&] {
            const std::wstring title = ui::text(picture);
            return title.size() < 7 ? -1 : title[title.size() - 7] - L'1';
        };
        for (int step = 0; picture && shown() != 1 && step < 3; ++step)
            if (!ui::postKey(picture, VK_RIGHT) || !ui::settle(picture) || !ui::settle(run.mainWindow))
                return nullptr;
        if (!picture || shown() != 1 || !ui::setTopmost(picture, true))
            return nullptr;
        return picture;
    }
    // The rings the window's picture shows once `count` of them are drawn.
    std::vector<POINT> rings(ProgramRun& run, HWND picture, size_t count)
    {
        HWND box = ui::find(picture, ui::byClass(L"Static"));
        return box ? ringsOnceDrawn(run.mainWindow, box, kPictureWindowRings, ringCount(count)) : std::vector<POINT>{};
    }
    // Picture 1's single-picture window, expected to show `count` rings, and
    // a screenshot of it named `shot`; null when it does not open.
    HWND pictureWindowShowing(ProgramRun& run, size_t count, const wchar_t* shot)
    {
        HWND picture = pictureWindowOfPicture1(run);
        if (!picture)
            return nullptr;
        EXPECT_EQ(rings(run, picture, count).size(), count);
        ui::saveWindowScreenshot(picture, ui::screenshotPath(shot));
        return picture;
    }
    // Closes the single-picture window, goes back to HOME answering every
    // question with No, and returns the questions' texts.
    std::vector<std::wstring> backToHome(ProgramRun& run, HWND picture)
    {
        std::vector<std::wstring> asked;
        ui::postKey(picture, VK_ESCAPE);
        ui::waitUntil([&] { return !IsWindow(picture); }, 5000, 50);
        HWND home = ui::find(run.mainWindow, ui::byClass(L"Button", L"HOME"));
        if (!home || !ui::click(home))
            return {L"no HOME button"};
        // Quiet once no box or job dialog has been open for a second.
        int quiet = 0;
        ui::waitUntil(
            [&] {
                HWND box = ui::waitForMessageBox(run.program, 200);
                if (box && !ui::messageBoxText(box).empty()) {
                    asked.push_back(ui::messageBoxText(box));
                    ui::answerMessageBox(box, IDNO);
                }
                quiet = !box && run.program.dialogs().empty() && IsWindowEnabled(run.mainWindow) ? quiet + 1 : 0;
                return quiet >= 5;
            },
            60000, 100);
        if (!run.idle())
            asked.push_back(L"the program did not become idle");
        return asked;
    }

    const std::string kHotspots = "0-0,x:160,y:128,enable:2\r\n"
                                  "1-0,x:60,y:60,enable:2\r\n"
                                  "1-1,x:#,y:200,enable:2\r\n"
                                  "1-2,x:160,y:128,enable:2\r\n"
                                  "1-3,x:260,y:200,enable:1\r\n"
                                  "1-40,x:200,y:60,enable:2\r\n"
                                  "2-0,x:160,y:128,enable:2\r\n";
    const std::string kLinks = "0,0,0\r\n0,1,2\r\n0,2,0\r\n";
    std::wstring folder;
};

TEST_F(DamagedHotspotFileEdit, AStandInIsNeverShownOrCountedAndTheLinkAfterItSurvivesTheNextOpening)
{
    {
        ProgramRun run;
        ASSERT_TRUE(run.start());
        // The box about a damaged hotspot file comes once the opening is complete.
        ASSERT_TRUE(run.chooseFolderUntilTitled(folder));
        HWND box = ui::waitForMessageBox(run.program);
        ASSERT_TRUE(box);
        EXPECT_EQ(ui::messageBoxText(box), kDamagedText);
        ASSERT_TRUE(ui::answerMessageBox(box, IDOK));
        ASSERT_TRUE(run.idle());
        // 1-0, 1-3 and the linked hotspot; the stand-in and the far index count nothing.
        EXPECT_EQ(homeHotspotTotal(run.mainWindow), L"3");

        HWND picture = pictureWindowShowing(run, 3, L"stand-in-picture-window");
        ASSERT_NE(picture, nullptr);
        // The edit: a hotspot added away from the others, saved at once.
        HWND pictureBox = ui::find(picture, ui::byClass(L"Static"));
        ASSERT_NE(pictureBox, nullptr);
        const SIZE size = ui::clientSize(pictureBox);
        const POINT added{size.cx / 2 - 60, size.cy / 2 + 60};
        ASSERT_TRUE(ui::postMouse(pictureBox, WM_MOUSEMOVE, added.x, added.y));
        ASSERT_TRUE(ui::postDoubleClick(pictureBox, added.x, added.y));
        EXPECT_TRUE(ui::waitUntil([&] { return readFileBytes(hotspotPath()).find("\r\n1-4,") != std::string::npos; },
                                  ui::kTimeout, 50));
        EXPECT_EQ(rings(run, picture, 4).size(), 4u);
        // No deletion candidate is left to ask about.
        for (const std::wstring& question : backToHome(run, picture))
            EXPECT_EQ(question.find(L"削除候補"), std::wstring::npos);
        EXPECT_EQ(homeHotspotTotal(run.mainWindow), L"4");
        ASSERT_TRUE(run.close());
    }
    // The damaged original is kept; the stand-in is saved as one, the line
    // beyond the lines is not, and the link still names the hotspot after
    // the stand-in.
    EXPECT_EQ(readFileBytes(hotspotPath() + L".bak"), kHotspots);
    const std::string saved = readFileBytes(hotspotPath());
    EXPECT_EQ(saved.substr(0, saved.find("1-4,")), "0-0,x:160,y:128,enable:2\r\n"
                                                   "1-0,x:60,y:60,enable:2\r\n"
                                                   "1-1,x:-10000,y:-10000,enable:0\r\n"
                                                   "1-2,x:160,y:128,enable:2\r\n"
                                                   "1-3,x:260,y:200,enable:1\r\n");
    EXPECT_EQ(saved.substr(saved.find("\r\n2-0,")), "\r\n2-0,x:160,y:128,enable:2\r\n");
    EXPECT_EQ(readFileBytes(linkPath()), kLinks);

    ProgramRun run;
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.chooseFolderUntilTitled(folder));
    EXPECT_EQ(ui::waitForMessageBox(run.program, 3000), nullptr) << "the saved file reads whole";
    ASSERT_TRUE(run.idle());
    EXPECT_EQ(homeHotspotTotal(run.mainWindow), L"4");
    HWND picture = pictureWindowShowing(run, 4, L"stand-in-picture-window-reopened");
    ASSERT_NE(picture, nullptr);
    backToHome(run, picture);
    ASSERT_TRUE(run.close());
    EXPECT_EQ(readFileBytes(hotspotPath()), saved);
    EXPECT_EQ(readFileBytes(linkPath()), kLinks);
}
