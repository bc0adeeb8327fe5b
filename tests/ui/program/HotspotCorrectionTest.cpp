// Hotspot correction on the real program over a generated plant of three
// pictures in one flight line: the display steps of the wheel, a hotspot
// added and removed by double clicks, links made by two clicks and removed
// beside their line, refused links, and the questions on leaving answered
// each way. The tests run in order on one program.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "GdiplusSession.h"
#include "Mutex.h"
#include "Plant.h"
#include "ProgramRun.h"
#include "ResultJson.h"
#include "UiDriver.h"

namespace {

const wchar_t kStep0[] =
    L"【ホットスポット補正】\n　マウスのホイールを下側にまわし、\n　ホットスポット補正を開始してください。\n \n"
    L"　※全画像に対して本操作を実施して下さい。";
const wchar_t kStep1[] = L"【ホットスポット補正】 - Step 1\n　中央の画像と周囲の画像の同じと思われる点を\n"
                         L"　それぞれクリックしてください。すべての画像を結び終えたら、\n"
                         L"　ホイールを下側にまわしてください。\n";
const wchar_t kStep2Start[] = L"【ホットスポット補正】 - Step 2";
const wchar_t kCorrectionTitle[] = L"【ホットスポット補正】";

std::wstring readText(const std::wstring& path)
{
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file)
        return L"";
    std::string bytes;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, n);
    fclose(file);
    return std::wstring(bytes.begin(), bytes.end());
}

int countLines(const std::wstring& text, const std::wstring& start)
{
    int count = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(L'\n', at);
        std::wstring line = text.substr(at, end == std::wstring::npos ? std::wstring::npos : end - at);
        if (!line.empty() && line.compare(0, start.size(), start) == 0)
            ++count;
        if (end == std::wstring::npos)
            break;
        at = end + 1;
    }
    return count;
}

// The non-empty lines of a text.
std::vector<std::wstring> lines(const std::wstring& text)
{
    std::vector<std::wstring> out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(L'\n', at);
        std::wstring line = text.substr(at, end == std::wstring::npos ? std::wstring::npos : end - at);
        if (!line.empty() && line.back() == L'\r')
            line.pop_back();
        if (!line.empty())
            out.push_back(line);
        if (end == std::wstring::npos)
            break;
        at = end + 1;
    }
    return out;
}

std::string narrow(const std::wstring& text)
{
    int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], size, nullptr, nullptr);
    return out;
}

}  // namespace

class HotspotCorrection : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder = freshRootFolder(L"vt16a_");
        {
            GdiplusSession gdiplus;
            ready = writePlantFolder(folder, makePlant(lineOfThreeShots()));
        }
        // Every picture has a hotspot at (100, 100), the three linked; picture 0
        // also a deletion candidate.
        CreateDirectoryW((folder + L"\\cache").c_str(), nullptr);
        FILE* hotspots = _wfopen((folder + L"\\cache\\Tavrelo_Hotspot.txt").c_str(), L"w");
        FILE* links = _wfopen((folder + L"\\cache\\Result_Hotspot_Link.txt").c_str(), L"w");
        ready = ready && hotspots && links;
        if (hotspots) {
            std::fprintf(hotspots, "0-0,x:100,y:100,enable:2\n0-1,x:220,y:200,enable:0\n"
                                   "1-0,x:100,y:100,enable:2\n2-0,x:100,y:100,enable:2\n");
            fclose(hotspots);
        }
        if (links) {
            std::fprintf(links, "0,0,0\n0,1,0\n0,2,0\n");
            fclose(links);
        }
        run = new ProgramRun();
        ready = ready && run->start() && openFolder();
        if (ready)
            ui::setTopmost(run->mainWindow, true);
    }
    static void TearDownTestSuite()
    {
        delete run;
        run = nullptr;
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    static bool openFolder() { return run->openFolder(folder); }

    void SetUp() override
    {
        ASSERT_TRUE(ready);
        window = run->mainWindow;
        canvas = ui::find(window, ui::byClassAt(L"Static", 5, 5));
        ASSERT_NE(canvas, nullptr);
        SIZE size = ui::clientSize(canvas);
        RECT outer = ui::rectIn(canvas, window);
        side = outer.right - outer.left;
        centre = POINT{size.cx / 2, size.cy / 2};
        north = POINT{centre.x, centre.y - size.cx / 3};
        south = POINT{centre.x, centre.y + size.cx / 3};
        bool mini = side < 940;
        panelBox = ui::find(window, ui::byClassRect(L"Button", side, 0, 340, mini ? 428 : 619));
        ASSERT_NE(panelBox, nullptr) << narrow(ui::describeWindows(window));
    }

    // A shown button of the side panel (other modes' panels have hidden ones
    // of the same text).
    HWND panelButton(const wchar_t* text)
    {
        ui::Match match = ui::byClass(L"Button", text);
        match.visibleOnly = true;
        return ui::find(panelBox, match);
    }
    std::wstring navigator() { return ui::text(ui::find(panelBox, ui::byClassRect(L"Static", 10, 10, 320, 100))); }
    // Waits until the side panel is no longer hotspot correction's (the
    // hotspot-position job runs first).
    bool leftTheMode()
    {
        return ui::waitUntil(
            [&] { return navigator().compare(0, wcslen(kCorrectionTitle), kCorrectionTitle) != 0; }, 20000, 50);
    }
    bool statusButton(const wchar_t* text)
    {
        HWND button = ui::find(window, ui::byClass(L"Button", text));
        return button && ui::click(button) && ui::settle(window);
    }
    void wheel(int delta)
    {
        ASSERT_TRUE(ui::postWheel(window, delta, centre.x, centre.y));
        ASSERT_TRUE(ui::settle(window));
    }
    void click(POINT p)
    {
        ASSERT_TRUE(ui::postMouse(canvas, WM_MOUSEMOVE, p.x, p.y));
        ASSERT_TRUE(ui::postClick(canvas, p.x, p.y));
        ASSERT_TRUE(ui::settle(window));
    }
    void doubleClick(POINT p)
    {
        ASSERT_TRUE(ui::postMouse(canvas, WM_MOUSEMOVE, p.x, p.y));
        ASSERT_TRUE(ui::postDoubleClick(canvas, p.x, p.y));
        ASSERT_TRUE(ui::settle(window));
    }
    // The job's progress dialog whose title begins with `title`, or null.
    HWND progressDialog(const std::wstring& title)
    {
        HWND progress = nullptr;
        ui::waitUntil(
            [&] {
                for (HWND d : run->program.dialogs())
                    if (ui::text(d).compare(0, title.size(), title) == 0)
                        progress = d;
                return progress != nullptr;
            },
            20000, 20);
        return progress;
    }
    // Back to HOME, every question on the way answered with No.
    void leaveAnsweringNo()
    {
        ASSERT_TRUE(statusButton(L"HOME"));
        EXPECT_TRUE(ui::waitUntil(
            [&] {
                HWND box = ui::waitForMessageBox(run->program, 200);
                if (box && !ui::messageBoxText(box).empty())
                    ui::answerMessageBox(box, IDNO);
                return navigator().compare(0, wcslen(kCorrectionTitle), kCorrectionTitle) != 0;
            },
            30000, 100));
    }
    // The text of the next box, answered with `button`.
    std::wstring answer(int button) { return ui::answerNextMessageBox(run->program, button, 20000); }
    std::wstring hotspotFile() { return readText(folder + L"\\cache\\Tavrelo_Hotspot.txt"); }
    std::wstring linkFile() { return readText(folder + L"\\cache\\Result_Hotspot_Link.txt"); }
    int hotspotsOf(int picture) { return countLines(hotspotFile(), std::to_wstring(picture) + L"-"); }
    int linkLines() { return countLines(linkFile(), L""); }
    // The program writes the files in its handlers; they are polled briefly.
    static bool becomes(const std::function<int()>& value, int expected)
    {
        return ui::waitUntil([&] { return value() == expected; }, ui::kTimeout, 50);
    }

    static ProgramRun* run;
    static bool ready;
    static std::wstring folder;
    HWND window = nullptr, canvas = nullptr, panelBox = nullptr;
    int side = 0;
    POINT centre{}, north{}, south{};
};

ProgramRun* HotspotCorrection::run = nullptr;
bool HotspotCorrection::ready = false;
std::wstring HotspotCorrection::folder;

TEST_F(HotspotCorrection, WheelStepsThroughTheThreeDisplayModes)
{
    // Shift and a click in the middle of the view pick the last picture
    // there; the one before it, picture 1, is in the middle of the line,
    // with picture 2 north and picture 0 south of it.
    ASSERT_TRUE(ui::sendClick(canvas, centre.x, centre.y, {VK_SHIFT}));
    ASSERT_TRUE(ui::settle(window));
    ASSERT_TRUE(statusButton(L"ホットスポット補正"));
    EXPECT_EQ(navigator(), kStep0);
    HWND prev = panelButton(L"<< 前画像");
    ASSERT_NE(prev, nullptr) << "the side panel's picture button";
    ASSERT_TRUE(ui::click(prev) && ui::settle(window));
    wheel(-120);
    EXPECT_EQ(navigator(), kStep1);
    wheel(-120);
    EXPECT_EQ(navigator().substr(0, wcslen(kStep2Start)), kStep2Start);
    wheel(-120);
    EXPECT_EQ(navigator(), kStep0);
    wheel(120);
    EXPECT_EQ(navigator().substr(0, wcslen(kStep2Start)), kStep2Start);
    wheel(120);
    EXPECT_EQ(navigator(), kStep1);
    ui::saveWindowScreenshot(window, ui::screenshotPath(L"correction-link-display"));
    // Six notches back in one message from the link display leave the
    // remainder -2: everything is shown.
    wheel(6 * 120);
    EXPECT_EQ(navigator().substr(0, wcslen(kStep2Start)), kStep2Start);
    wheel(120);
    EXPECT_EQ(navigator(), kStep1);
}

TEST_F(HotspotCorrection, ADoubleClickAddsAHotspotThatTheNextOneFindsAndRemoves)
{
    POINT p{north.x + 30, north.y + 20};
    int before = hotspotsOf(2);
    doubleClick(p);
    EXPECT_TRUE(becomes([&] { return hotspotsOf(2); }, before + 1));
    EXPECT_TRUE(hotspotFile().find(L"enable:2") != std::wstring::npos);
    // The ring: red on the circle of radius 10.
    EXPECT_TRUE(ui::waitUntil(
        [&] {
            for (int x = p.x + 6; x <= p.x + 13; ++x)
                for (int y = p.y - 1; y <= p.y + 1; ++y)
                    if (ui::clientPixel(canvas, x, y) == 0xFF0000)
                        return true;
            return false;
        },
        3000, 50));
    doubleClick(p);
    EXPECT_TRUE(becomes([&] { return hotspotsOf(2); }, before));
}

TEST_F(HotspotCorrection, TwoClicksLinkAndADoubleClickBesideTheLineUnlinks)
{
    POINT s{centre.x + 30, centre.y}, e{north.x + 30, north.y};
    int linksBefore = linkLines();
    click(s);
    ui::postMouse(canvas, WM_MOUSEMOVE, e.x - 40, e.y + 40);
    ui::settle(window);
    ui::saveWindowScreenshot(window, ui::screenshotPath(L"correction-rubber-band"));
    click(e);
    EXPECT_TRUE(becomes([&] { return linkLines(); }, linksBefore + 2));
    // The keypoints' line is blue; find it halfway.
    int y = (s.y + e.y) / 2;
    int sum = 0, count = 0;
    ui::waitUntil(
        [&] {
            sum = count = 0;
            for (int x = s.x - 15; x <= s.x + 15; ++x)
                if (ui::clientPixel(canvas, x, y) == 0x0000FF) {
                    sum += x;
                    ++count;
                }
            return count > 0;
        },
        5000, 50);
    ui::saveWindowScreenshot(window, ui::screenshotPath(L"correction-linked"));
    ASSERT_GT(count, 0) << "no link line drawn";
    int line = (2 * sum + count) / (2 * count);
    doubleClick(POINT{line + 3, y});
    EXPECT_TRUE(becomes([&] { return linkLines(); }, linksBefore));
    EXPECT_EQ(hotspotsOf(1), 2) << "the keypoints stay";
}

TEST_F(HotspotCorrection, LinksBetweenNeighboursOrIntoALinkedGroupAreRefused)
{
    int linksBefore = linkLines();
    click(POINT{north.x - 20, north.y + 30});
    click(POINT{south.x - 20, south.y + 30});
    EXPECT_EQ(answer(IDOK), L"中央の画像以外のホットスポット同士はリンクできません。");
    POINT a{centre.x + 40, centre.y - 40}, b{north.x + 40, north.y - 40};
    click(a);
    click(b);
    // The keypoints left unlinked before lie as far apart: linked with them.
    EXPECT_TRUE(ui::waitUntil([&] { return linkLines() >= linksBefore + 2; }, ui::kTimeout, 50)) << "a link of two keypoints";
    int links = linkLines();
    click(a);
    click(POINT{north.x - 40, north.y + 40});
    EXPECT_EQ(answer(IDOK), L"指定したホットスポットはリンクできません。");
    EXPECT_EQ(linkLines(), links);
}

TEST_F(HotspotCorrection, LeavingAsksEachWay)
{
    // Changes made: the deletion candidate is asked about, then the
    // position correction, as every picture is linked.
    ASSERT_TRUE(statusButton(L"HOME"));
    EXPECT_EQ(answer(IDNO), L"削除候補のホットスポットが残っています。削除してもよろしいですか?");
    EXPECT_EQ(answer(IDNO), L"撮影位置補正を実施しますか?");
    EXPECT_TRUE(leftTheMode());
    EXPECT_TRUE(hotspotFile().find(L"enable:0") != std::wstring::npos);

    ASSERT_TRUE(statusButton(L"ホットスポット補正"));
    wheel(-120);
    doubleClick(POINT{south.x + 45, south.y - 45});
    ASSERT_TRUE(statusButton(L"HOME"));
    EXPECT_EQ(answer(IDYES).substr(0, 10), std::wstring(L"削除候補のホットスポットが残っています。").substr(0, 10));
    EXPECT_EQ(answer(IDYES), L"撮影位置補正を実施しますか?");
    EXPECT_TRUE(leftTheMode());
    EXPECT_TRUE(hotspotFile().find(L"enable:0") == std::wstring::npos) << "the deletion candidate went";

    // Without the hotspots of the long link picture 0 is linked no more.
    ASSERT_TRUE(statusButton(L"ホットスポット補正"));
    HWND removeAll = panelButton(L"ホットスポット全削除");
    ASSERT_TRUE(removeAll && ui::click(removeAll));
    answer(IDYES);
    // The removal rebuilds the unique hotspots in a job of its own.
    ASSERT_TRUE(run->idle());
    ASSERT_TRUE(statusButton(L"HOME"));
    EXPECT_EQ(answer(IDYES).substr(0, 10),
              std::wstring(L"リンクされていない画像があるため、撮影位置補正が実行できません。").substr(0, 10));
    ASSERT_TRUE(ui::settle(window));
    EXPECT_EQ(navigator(), kStep0) << "stays in hotspot correction";
    ASSERT_TRUE(statusButton(L"HOME"));
    EXPECT_EQ(answer(IDNO).substr(0, 10),
              std::wstring(L"リンクされていない画像があるため、撮影位置補正が実行できません。").substr(0, 10));
    EXPECT_TRUE(leftTheMode());
}

TEST_F(HotspotCorrection, CtrlDoubleClickOpensTheSinglePictureWindow)
{
    ASSERT_TRUE(statusButton(L"ホットスポット補正"));
    HWND picture = run->openPictureWindow(canvas, centre);
    ASSERT_NE(picture, nullptr);
    // The 320 x 256 frame turned by its direction, at its own size.
    SIZE size = ui::clientSize(picture);
    EXPECT_GE(std::max(size.cx, size.cy), 320);
    EXPECT_LE(size.cx, 320 + 256);
    EXPECT_LE(size.cy, 320 + 256);
    ui::saveWindowScreenshot(picture, ui::screenshotPath(L"picture-window"));

    // The pictures are numbered in the order of their names: ← from the
    // first name (picture 0) shows the last name (the last picture).
    auto stepBack = [&] { return ui::postKey(picture, VK_LEFT) && ui::settle(picture) && ui::settle(window); };
    std::vector<std::wstring> titles{ui::text(picture)};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(stepBack());
        titles.push_back(ui::text(picture));
    }
    EXPECT_EQ(titles[3], titles[0]) << "three pictures, round once";
    const std::wstring first = *std::min_element(titles.begin(), titles.end());
    const std::wstring last = *std::max_element(titles.begin(), titles.end());
    ASSERT_NE(first, last);
    for (int i = 0; i < 3 && ui::text(picture) != first; ++i)
        ASSERT_TRUE(stepBack());
    ASSERT_EQ(ui::text(picture), first);
    ASSERT_TRUE(stepBack());
    EXPECT_EQ(ui::text(picture), last) << narrow(ui::text(picture));

    ASSERT_TRUE(ui::postKey(picture, VK_ESCAPE));
    EXPECT_TRUE(ui::waitUntil([&] { return !IsWindow(picture); }, ui::kTimeout, 50));
    ASSERT_TRUE(statusButton(L"HOME"));
    EXPECT_TRUE(leftTheMode());
}

TEST_F(HotspotCorrection, FeaturePointButtonAsksThenRunsWithItsProgressDialog)
{
    const std::wstring hotspots = hotspotFile(), links = linkFile();
    HWND button = ui::find(window, ui::byClass(L"Button", L"特徴点検出"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(ui::click(button));
    EXPECT_EQ(answer(IDNO).compare(0, 9, L"特徴点を検出します"), 0);
    ASSERT_TRUE(ui::settle(window));
    EXPECT_EQ(hotspotFile(), hotspots);
    EXPECT_EQ(linkFile(), links);

    ASSERT_TRUE(ui::click(button));
    EXPECT_EQ(answer(IDYES).compare(0, 9, L"特徴点を検出します"), 0);
    // The job's progress dialog, titled with its text and progress, then its end.
    HWND progress = progressDialog(L"特徴点を検出しています");
    ASSERT_NE(progress, nullptr);
    ASSERT_TRUE(ui::waitUntil([&] { return !IsWindow(progress) || !ui::isVisible(progress); }, 120000, 100));
    ASSERT_TRUE(ui::settle(window));
    EXPECT_GT(countLines(hotspotFile(), L""), countLines(hotspots, L"")) << "feature points added";
    EXPECT_GT(linkLines(), countLines(links, L"")) << "and linked";
}

// While a job runs, the single-picture window takes no input: a detection
// run held at the lock of "ResultData.json" (which every picture's run takes
// to read its panels), clicks and a double click into the window change no
// hotspot; once the job has ended the window edits as before.
TEST_F(HotspotCorrection, TheSinglePictureWindowTakesNoInputWhileAJobRuns)
{
    ASSERT_TRUE(statusButton(L"ホットスポット補正"));
    HWND picture = run->openPictureWindow(canvas, centre);
    ASSERT_NE(picture, nullptr);
    HWND box = ui::find(picture, ui::byClass(L"Static"));
    ASSERT_NE(box, nullptr);
    // Above the main window, which the suite keeps above all others.
    ASSERT_TRUE(ui::setTopmost(picture, true));
    POINT corner{15, 15};
    ClientToScreen(box, &corner);
    ASSERT_EQ(WindowFromPoint(corner), box) << "the clicks go to the picture";

    // Every picture's run waits for the program's lock of "ResultData.json".
    Mutex lock(kResultDataLockName);
    ASSERT_TRUE(lock.lock());
    ASSERT_TRUE(statusButton(L"ホットスポット解析"));
    HWND dialog = run->program.waitForWindow(L"#32770", L"ホットスポット検出");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(ui::click(ui::find(dialog, ui::byId(10021))));
    EXPECT_NE(progressDialog(L"ホットスポットを解析しています"), nullptr);
    const std::wstring before = hotspotFile();
    EXPECT_FALSE(ui::isEnabled(picture));
    EXPECT_TRUE(ui::sendClicksInPlace(box, 15, 15));
    ui::settle(window);
    Sleep(500);
    ui::saveScreenshot(ui::screenshotPath(L"picture-window-during-job"));
    EXPECT_EQ(hotspotFile(), before) << "an edit while the job ran";
    lock.unlock();

    // The detection's dialog, then the hotspot-position job's; the picture
    // window is a dialog too.
    ASSERT_TRUE(ui::waitUntil(
        [&] {
            std::vector<HWND> dialogs = run->program.dialogs();
            return ui::isEnabled(picture)
                && std::all_of(dialogs.begin(), dialogs.end(), [&](HWND d) { return d == picture; });
        },
        2 * 60000, 100));
    ui::settle(window);
    const std::wstring detected = hotspotFile();
    ASSERT_TRUE(ui::sendDoubleClick(box, 15, 15));
    ASSERT_TRUE(ui::settle(window));
    EXPECT_TRUE(ui::waitUntil([&] { return hotspotFile() != detected; }, ui::kTimeout, 50)) << "the window edits again";
    ui::saveWindowScreenshot(picture, ui::screenshotPath(L"picture-window-after-job"));

    ASSERT_TRUE(ui::postKey(picture, VK_ESCAPE));
    EXPECT_TRUE(ui::waitUntil([&] { return !IsWindow(picture); }, ui::kTimeout, 50));
    leaveAnsweringNo();
}

// The window stays open when hotspot correction is left. In camera
// adjustment and in rotation and height its ← and → step pictures as the
// side panel's buttons do: the values edited for one picture are stored for
// it, and no other picture's line of the camera or position file changes.
TEST_F(HotspotCorrection, ArrowKeysInTheSinglePictureWindowStoreForThePictureEdited)
{
    ASSERT_TRUE(statusButton(L"ホットスポット補正"));
    HWND picture = run->openPictureWindow(canvas, centre);
    ASSERT_NE(picture, nullptr);
    leaveAnsweringNo();
    ASSERT_TRUE(IsWindow(picture));
    auto key = [&](WORD code) { return ui::postKey(picture, code) && ui::settle(picture) && ui::settle(window); };
    // The picture the window shows: "…T0000nIR.JPG" is picture n - 1.
    auto shown = [&] {
        const std::wstring title = ui::text(picture);
        return title.size() < 7 ? -1 : title[title.size() - 7] - L'1';
    };
    const struct {
        const wchar_t* mode;
        const wchar_t* file;
        std::vector<const wchar_t*> presses;
    } cases[] = {
        {L"画像補正(カメラ特性)", L"Result_Camera_Info.txt", {L"個別設定", L"↑移動", L"↑移動", L"↑移動"}},
        {L"画像補正(回転、高度)", L"Result_Position_Data.txt", {L"回転→", L"↑拡大"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(narrow(c.mode));
        const std::wstring path = folder + L"\\cache\\" + c.file;
        ASSERT_TRUE(statusButton(c.mode));
        // The window follows the main window's selection.
        ASSERT_TRUE(key(VK_RIGHT) && key(VK_LEFT));
        const int edited = shown();
        ASSERT_GE(edited, 0);
        ASSERT_TRUE(statusButton(L"HOME"));
        const std::vector<std::wstring> before = lines(readText(path));
        ASSERT_EQ(before.size(), 3u);
        ASSERT_TRUE(statusButton(c.mode));
        for (const wchar_t* text : c.presses) {
            HWND button = panelButton(text);
            ASSERT_TRUE(button && ui::click(button) && ui::settle(window)) << narrow(text);
        }
        ASSERT_TRUE(key(VK_RIGHT) && key(VK_RIGHT));
        EXPECT_NE(shown(), edited);
        ASSERT_TRUE(statusButton(L"HOME"));
        ASSERT_TRUE(ui::settle(window));
        const std::vector<std::wstring> after = lines(readText(path));
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i)
            if (static_cast<int>(i) == edited)
                EXPECT_NE(after[i], before[i]) << "the edited picture " << i;
            else
                EXPECT_EQ(after[i], before[i]) << "picture " << i << " kept its values";
    }
    ASSERT_TRUE(ui::postKey(picture, VK_ESCAPE));
    EXPECT_TRUE(ui::waitUntil([&] { return !IsWindow(picture); }, ui::kTimeout, 50));
}
