// Opening a folder through the folder button of the real program when the
// open folder's edits cannot be saved (its hotspot file held by another
// program): the operator is asked, No keeps the folder and its edit, Yes
// opens the other one. And a flight whose frames have no GPS position,
// told in one box for all its pictures.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "DataFolder.h"
#include "ProgramRun.h"
#include "TempDir.h"
#include "UiDriver.h"

namespace {

const wchar_t kSaveFailed[] = L"保存に失敗しました。";
const wchar_t kOpenAnyway[] =
    L"指定したフォルダを開きますか？\n【はい】保存できなかった変更を破棄して、指定したフォルダを開きます。\n"
    L"【いいえ】今のフォルダを開いたままにします。";

const wchar_t kHomeNavigator[] = L"【HOME】\n ドラッグ操作で移動、ホイール操作で拡大／縮小します。\n HOMEボタンで元に戻ります。\n"
                                 L" 各補正は、ミニマップ上の点を選択後、 実施して下さい。";

std::wstring screenName(const wchar_t* name)
{
    return ui::executableFolder() + L"\\" + name + L"-" + std::to_wstring(GetSystemMetrics(SM_CXSCREEN)) + L"x"
        + std::to_wstring(GetSystemMetrics(SM_CYSCREEN)) + L".png";
}

std::wstring titleOf(const std::wstring& folder)
{
    return L"画像検査ソフト - " + folder;
}

int lineCount(const std::string& text)
{
    int lines = 0;
    for (char c : text)
        lines += c == '\n';
    return lines;
}

// A box shown by the program: its caption and text, and whether the main
// window's thread shows it.
struct Box {
    std::wstring caption;
    std::wstring text;
    bool onWindowThread = false;
};

class FolderSwitch : public testing::Test {
protected:
    void SetUp() override
    {
        first = run.exeFolder.path() + L"\\first";
        second = run.exeFolder.path() + L"\\second";
        for (const std::wstring& folder : {first, second}) {
            ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
            ASSERT_TRUE(writeConvertedFolder(folder, surveySpec(3)));
        }
        ASSERT_TRUE(CreateDirectoryW((first + L"\\cache").c_str(), nullptr));
        hotspotFile = first + L"\\cache\\Tavrelo_Hotspot.txt";
        ASSERT_TRUE(writeFileBytes(hotspotFile, "1-0,x:2,y:2,enable:2\n"));
        ASSERT_TRUE(run.start());
        main = run.mainWindow;
        ui::setTopmost(main, true);
    }
    void TearDown() override { release(); }

    // The folder button and the chooser; the boxes that follow are the caller's.
    bool choose(const std::wstring& folder)
    {
        return run.chooseFolder(folder);
    }
    bool open(const std::wstring& folder) { return run.openFolder(folder, 120000) && run.idle(); }
    // The next box with a text, saved as `shot` when one is given, answered
    // with `button`.
    Box answer(int button, const wchar_t* shot = nullptr)
    {
        Box box;
        HWND found = nullptr;
        ui::waitUntil(
            [&] {
                found = ui::waitForMessageBox(run.program, 200);
                return found && !ui::messageBoxText(found).empty();
            },
            120000, 50);
        if (!found)
            return box;
        box = {ui::messageBoxCaption(found), ui::messageBoxText(found),
               GetWindowThreadProcessId(found, nullptr) == GetWindowThreadProcessId(main, nullptr)};
        if (shot) {
            EXPECT_TRUE(ui::saveWindowScreenshot(found, screenName(shot)));
        }
        EXPECT_TRUE(ui::answerMessageBox(found, button));
        return box;
    }

    // The hotspot file held open without sharing, as another program may.
    void hold()
    {
        held = CreateFileW(hotspotFile.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
    }
    void release()
    {
        if (held != INVALID_HANDLE_VALUE)
            CloseHandle(held);
        held = INVALID_HANDLE_VALUE;
    }

    // A hotspot added by a double click in the middle of the view in hotspot
    // correction; its save fails on the held file, and the mode is left again.
    void addHotspotThatCannotBeSaved()
    {
        // A double click on the minimap picks a picture for the modes.
        HWND map = nullptr;
        const int side = ui::clientSize(main).cy;
        for (HWND s : ui::findAll(main, ui::byClass(L"Static"))) {
            RECT r = ui::rectIn(s, main);
            if (r.left == side + 10 && r.top >= 400)
                map = s;
        }
        ASSERT_NE(map, nullptr);
        const SIZE mapSize = ui::clientSize(map);
        ASSERT_TRUE(ui::postDoubleClick(map, mapSize.cx / 2, mapSize.cy / 2));
        ASSERT_TRUE(ui::settle(main, 16));
        HWND correction = ui::find(main, ui::byClass(L"Button", L"ホットスポット補正"));
        ASSERT_NE(correction, nullptr);
        ASSERT_TRUE(ui::waitUntil([&] { return ui::isEnabled(correction); }, 5000));
        ASSERT_TRUE(ui::click(correction) && ui::settle(main));

        HWND canvas = ui::find(main, ui::byClassAt(L"Static", 5, 5));
        ASSERT_NE(canvas, nullptr);
        const SIZE size = ui::clientSize(canvas);
        const POINT at{size.cx / 2, size.cy / 2};
        // The wheel's first step shows the hotspots, which a double click then edits.
        ASSERT_TRUE(ui::postWheel(main, -120, at.x, at.y) && ui::settle(main));
        ASSERT_TRUE(ui::postMouse(canvas, WM_MOUSEMOVE, at.x, at.y));
        ASSERT_TRUE(ui::postDoubleClick(canvas, at.x, at.y) && ui::settle(main, 16));
        const std::vector<Box> failed = answerUntilIdle(IDOK);
        ASSERT_FALSE(failed.empty()) << "the save of the edit fails";
        EXPECT_EQ(failed[0].text.compare(0, wcslen(kSaveFailed), kSaveFailed), 0);
        EXPECT_NE(failed[0].text.find(hotspotFile), std::wstring::npos);

        // Back to HOME, leaving whatever is asked on the way.
        HWND home = ui::find(main, ui::byClass(L"Button", L"HOME"));
        ASSERT_TRUE(home && ui::click(home));
        answerUntilIdle(IDNO);
        ui::Match navigator = ui::byClass(L"Static", kHomeNavigator);
        navigator.visibleOnly = true;
        ASSERT_NE(ui::find(main, navigator), nullptr) << "back in HOME";
    }
    // Every box until the program is idle, a question answered with
    // `question`, any other box with OK.
    std::vector<Box> answerUntilIdle(int question)
    {
        std::vector<Box> boxes;
        ULONGLONG since = 0;
        EXPECT_TRUE(ui::waitUntil(
            [&] {
                HWND box = ui::waitForMessageBox(run.program, 200);
                if (box && !ui::messageBoxText(box).empty()) {
                    boxes.push_back({ui::messageBoxCaption(box), ui::messageBoxText(box)});
                    ui::answerMessageBox(box, ui::find(box, ui::byId(IDNO)) ? question : IDOK);
                    since = 0;
                    return false;
                }
                if (!run.program.dialogs().empty() || !IsWindowEnabled(main)) {
                    since = 0;
                    return false;
                }
                if (since == 0)
                    since = GetTickCount64();
                return GetTickCount64() - since >= 500;
            },
            120000, 50));
        return boxes;
    }
    // Asks for the other folder; the question after the failed save.
    Box switchAndAnswer(int button, const wchar_t* shot = nullptr)
    {
        if (!choose(second))
            return {};
        Box box = answer(button, shot);
        EXPECT_TRUE(run.idle());
        return box;
    }

    ProgramRun run;
    HWND main = nullptr;
    std::wstring first, second, hotspotFile;
    HANDLE held = INVALID_HANDLE_VALUE;
};

TEST_F(FolderSwitch, NoKeepsTheFolderAndItsEditThatASaveLaterWrites)
{
    ASSERT_TRUE(open(first));
    hold();
    addHotspotThatCannotBeSaved();

    Box box = switchAndAnswer(IDNO, L"folder-switch-save-failed");
    EXPECT_EQ(box.caption, L"エラー");
    EXPECT_TRUE(box.onWindowThread);
    EXPECT_EQ(box.text.compare(0, wcslen(kSaveFailed), kSaveFailed), 0) << "the failure";
    EXPECT_NE(box.text.find(hotspotFile), std::wstring::npos) << "names the file";
    EXPECT_EQ(box.text.substr(box.text.size() - wcslen(kOpenAnyway)), kOpenAnyway) << "and asks";
    EXPECT_EQ(ui::text(main), titleOf(first));

    // The edit is still there: once the file is free, the next switch saves it.
    release();
    ASSERT_TRUE(open(second));
    EXPECT_EQ(lineCount(readFileBytes(hotspotFile)), 2);
}

TEST_F(FolderSwitch, YesOpensTheOtherFolderWithoutTheEdit)
{
    ASSERT_TRUE(open(first));
    hold();
    addHotspotThatCannotBeSaved();
    const std::wstring text = switchAndAnswer(IDYES).text;
    EXPECT_NE(text.find(kOpenAnyway), std::wstring::npos);
    EXPECT_TRUE(ui::waitUntil([&] { return ui::text(main) == titleOf(second); }, 60000, 100));
    release();
    EXPECT_EQ(lineCount(readFileBytes(hotspotFile)), 1) << "the edit is lost, as the box said";
}

// Every frame without GPS: one box names the first pictures and how many;
// the folder, converted before, was then told that it could not be
// converted.
TEST(FlightWithoutGps, OneBoxForAllItsPictures)
{
    ProgramRun run;
    const std::wstring folder = run.exeFolder.path() + L"\\nogps";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    ConvertedFolderSpec spec = surveySpec(50);
    for (FramePicture& picture : spec.pictures)
        picture.latitude = picture.longitude = 0;
    ASSERT_TRUE(writeConvertedFolder(folder, spec));
    ASSERT_TRUE(run.start());
    ui::setTopmost(run.mainWindow, true);
    EXPECT_EQ(run.answerOpeningBox(folder, L"flight-without-gps"),
              std::make_pair(std::wstring(L"データ異常"),
                             std::wstring(L"画像 1、2、3、4、5、6、7、8、9、10 ほか（計 50 枚）の GPS 情報が不正です。\n"
                                          L"不正な値: 経度、緯度")));
    // No box follows.
    ASSERT_TRUE(run.idle());
    EXPECT_EQ(ui::text(run.mainWindow), L"画像検査ソフト");
}

}  // namespace
