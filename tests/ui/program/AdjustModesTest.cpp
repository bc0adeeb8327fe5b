// The program with a generated plant opened through its folder button: camera
// adjustment, rotation and height, the analysis area and the detection dialog
// driven as an operator does, each mode entered and left, with screenshots
// beside the test executable.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "GdiplusSession.h"
#include "Plant.h"
#include "RawFolder.h"
#include "ProgramRun.h"
#include "TempDir.h"
#include "UiDriver.h"

namespace {

// Ids of the detection dialog's controls.
const int kTrackbar = 10023;
const int kThreshold = 10024;
const int kSummer = 10028;
const int kCancel = 10022;
const int kStart = 10021;
const int kWinter = 10029;

// A folder under the local application data folder: the folder chooser walks
// its tree, and the temporary folder changes all the time while tests run
// side by side.
std::wstring quietFolder()
{
    wchar_t base[MAX_PATH] = {};
    GetEnvironmentVariableW(L"LOCALAPPDATA", base, MAX_PATH);
    return std::wstring(base) + L"\\veltarion-modes-" + std::to_wstring(GetCurrentProcessId());
}

std::string narrow(const std::wstring& text)
{
    int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], size, nullptr, nullptr);
    return out;
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        out.push_back(line);
    }
    return out;
}

// Field `k` (0-based, comma separated) of a position or camera file line,
// with any "name:" before the number dropped.
double field(const std::string& line, int k)
{
    std::string part;
    std::istringstream in(line);
    for (int i = 0; i <= k; ++i)
        std::getline(in, part, ',');
    size_t colon = part.find(':');
    return std::stod(colon == std::string::npos ? part : part.substr(colon + 1));
}

class AdjustModes : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        GdiplusSession gdiplus;
        PlantSpec spec;
        spec.lines = 2;
        spec.shotsPerLine = 3;
        plant = new PlantTruth(makePlant(spec));
        folder = new std::wstring(quietFolder());
        CreateDirectoryW(folder->c_str(), nullptr);
        if (!writePlantFolder(*folder, *plant))
            return;
        run = new ProgramRun();
        opened = run->start() && openFolder();
    }
    static void TearDownTestSuite()
    {
        delete run;
        run = nullptr;
        removeTree(*folder);
        delete folder;
        delete plant;
    }
    void SetUp() override
    {
        ASSERT_TRUE(opened);
        main = run->mainWindow;
        ui::setTopmost(main, true);
    }

    // The folder button of HOME, the chooser, and the boxes on the way.
    static bool openFolder() { return run->openFolder(*folder, 5 * ui::kTimeout); }

    std::wstring cacheFile(const wchar_t* name) const { return *folder + L"\\cache\\" + name; }
    std::string readCache(const wchar_t* name) const { return readFileBytes(cacheFile(name)); }

    // A visible control of the main window with this text.
    HWND control(const wchar_t* windowClass, const wchar_t* text) const
    {
        ui::Match match = ui::byClass(windowClass, text);
        match.visibleOnly = true;
        return ui::find(main, match);
    }
    bool press(const wchar_t* text) const
    {
        HWND button = control(L"Button", text);
        EXPECT_NE(button, nullptr) << narrow(text);
        return button && ui::click(button) && ui::settle(main);
    }
    // Presses a button that asks; answers the box with `answer`; its text.
    std::wstring pressAndAnswer(const wchar_t* text, int answer) const
    {
        HWND button = control(L"Button", text);
        EXPECT_NE(button, nullptr) << narrow(text);
        if (!button || !ui::click(button))
            return L"";
        std::wstring said = ui::answerNextMessageBox(run->program, answer);
        ui::settle(main);
        return said;
    }
    void enterMode(const wchar_t* statusText) const
    {
        ASSERT_TRUE(press(statusText));
        // Leaving rotation and height after a change runs the job of the
        // hotspots' ground positions.
        ASSERT_TRUE(ui::waitUntil([&] { return run->program.dialogs().empty() && IsWindowEnabled(main); }));
        ui::settle(main);
    }
    // The side panel's visible number fields, top to bottom.
    std::vector<HWND> fields() const
    {
        ui::Match match = ui::byClass(L"Edit");
        match.visibleOnly = true;
        std::vector<HWND> found;
        for (HWND edit : ui::findAll(main, match)) {
            RECT r = ui::rectIn(edit, main);
            if (r.left > canvasSide() && r.left < canvasSide() + 340)
                found.push_back(edit);
        }
        std::sort(found.begin(), found.end(), [&](HWND a, HWND b) {
            return ui::rectIn(a, main).top < ui::rectIn(b, main).top;
        });
        return found;
    }
    int canvasSide() const { return ui::clientSize(main).cy; }
    HWND canvas() const { return ui::find(main, ui::byClassRect(L"Static", 0, 0, canvasSide(), canvasSide())); }
    HWND miniMap() const
    {
        for (HWND s : ui::findAll(main, ui::byClass(L"Static"))) {
            RECT r = ui::rectIn(s, main);
            if (r.left == canvasSide() + 10 && r.top >= 400)
                return s;
        }
        return nullptr;
    }
    // A double click on a corner of the minimap, far from every dot: the
    // south-west one picks picture 0 (the flight starts there), the
    // north-east one picture 3 (the first of the second line).
    void doubleClickMiniMapCorner(bool northEast) const
    {
        HWND map = miniMap();
        ASSERT_NE(map, nullptr) << narrow(ui::describeWindows(main));
        SIZE size = ui::clientSize(map);
        ASSERT_TRUE(northEast ? ui::postDoubleClick(map, size.cx - 2, 2) : ui::postDoubleClick(map, 2, size.cy - 2));
        settleAfterPosts();
    }
    // A sent message is handled before the posted ones waiting with it, so
    // one round of settle may come back while several posted mouse messages
    // still wait: a round for each of them.
    void settleAfterPosts() const { ui::settle(main, 16); }
    void screenshot(const std::wstring& name) const
    {
        std::wstring screen = std::to_wstring(GetSystemMetrics(SM_CXSCREEN)) + L"x"
            + std::to_wstring(GetSystemMetrics(SM_CYSCREEN));
        ui::settle(main);
        Sleep(300);
        EXPECT_TRUE(ui::saveScreenshot(ui::executableFolder() + L"\\" + name + L"-" + screen + L".png"));
    }

    static PlantTruth* plant;
    static std::wstring* folder;
    static ProgramRun* run;
    static bool opened;
    HWND main = nullptr;
};

PlantTruth* AdjustModes::plant = nullptr;
std::wstring* AdjustModes::folder = nullptr;
ProgramRun* AdjustModes::run = nullptr;
bool AdjustModes::opened = false;

TEST_F(AdjustModes, CameraAdjustmentStepsStoresPerPictureAndResets)
{
    enterMode(L"画像補正(カメラ特性)");
    doubleClickMiniMapCorner(false);
    for (const wchar_t* text : {L"全体設定", L"個別設定", L"<< 前画像", L"次画像 >>", L"↑移動", L"移動↓", L"←移動",
                                L"移動→", L"←回転", L"回転→", L"↑拡大", L"縮小↓", L"データ初期化"})
        EXPECT_NE(control(L"Button", text), nullptr) << narrow(text);
    std::vector<HWND> f = fields();
    ASSERT_EQ(f.size(), 4u) << narrow(ui::describeWindows(main));
    EXPECT_EQ(ui::text(f[0]), L"0");
    const double zoom = std::stod(ui::text(f[3]));

    // The arrow keys move the frame.
    ASSERT_TRUE(ui::postKey(main, VK_LEFT));
    settleAfterPosts();
    EXPECT_EQ(ui::text(f[1]), L"-1");
    ASSERT_TRUE(ui::postKey(main, VK_RIGHT));
    settleAfterPosts();
    EXPECT_EQ(ui::text(f[1]), L"0");

    // Picture 0 on its own setting, three steps up and a turn step.
    ASSERT_TRUE(press(L"個別設定"));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(press(L"↑移動"));
    ASSERT_TRUE(press(L"回転→"));
    ASSERT_TRUE(press(L"縮小↓"));
    EXPECT_EQ(ui::text(f[0]), L"3");
    EXPECT_EQ(ui::text(f[2]), L"0.25");
    EXPECT_NEAR(std::stod(ui::text(f[3])), zoom - 0.01, 1e-9);
    screenshot(L"mode1-camera");

    // The minimap picks another picture: picture 0 keeps its values, the
    // new picture's own are shown, and leaving stores nothing of 0's into it.
    doubleClickMiniMapCorner(true);
    EXPECT_EQ(ui::text(f[0]), L"0");
    EXPECT_EQ(ui::text(f[2]), L"0.00");
    EXPECT_TRUE(ui::isChecked(control(L"Button", L"全体設定")));
    enterMode(L"HOME");
    std::vector<std::string> camera = lines(readCache(L"Result_Camera_Info.txt"));
    ASSERT_EQ(camera.size(), plant->shots.size());
    for (size_t i = 0; i < camera.size(); ++i) {
        SCOPED_TRACE(camera[i]);
        EXPECT_DOUBLE_EQ(field(camera[i], 1), i == 0 ? 3 : 0);
        EXPECT_DOUBLE_EQ(field(camera[i], 4), i == 0 ? 0.25 : 0);
        EXPECT_NEAR(field(camera[i], 3), i == 0 ? zoom - 0.01 : zoom, 1e-6);
        EXPECT_EQ(camera[i].back(), i == 0 ? '1' : '0');
    }

    // Reset: No keeps picture 0's own values, Yes gives it the overall ones.
    enterMode(L"画像補正(カメラ特性)");
    f = fields();
    ASSERT_EQ(f.size(), 4u);
    EXPECT_EQ(pressAndAnswer(L"データ初期化", IDNO), L"全体設定の値で戻ります。よろしいですか？");
    enterMode(L"HOME");
    EXPECT_EQ(lines(readCache(L"Result_Camera_Info.txt"))[0].back(), '1');
    enterMode(L"画像補正(カメラ特性)");
    ui::settle(main);
    EXPECT_EQ(pressAndAnswer(L"データ初期化", IDYES), L"全体設定の値で戻ります。よろしいですか？");
    enterMode(L"HOME");
    for (const std::string& line : lines(readCache(L"Result_Camera_Info.txt"))) {
        EXPECT_DOUBLE_EQ(field(line, 1), 0) << line;
        EXPECT_EQ(line.back(), '0') << line;
    }
}

TEST_F(AdjustModes, RotationAndHeightStepsApplyToAllAndStorePerPicture)
{
    // Entering and leaving writes the positions as they are.
    enterMode(L"画像補正(回転、高度)");
    enterMode(L"HOME");
    const std::vector<std::string> before = lines(readCache(L"Result_Position_Data.txt"));
    ASSERT_EQ(before.size(), plant->shots.size());

    enterMode(L"画像補正(回転、高度)");
    doubleClickMiniMapCorner(false);
    for (const wchar_t* text : {L"<< 前画像", L"次画像 >>", L"←回転", L"回転→", L"↑拡大", L"縮小↓", L"角度一括適用",
                                L"拡大／縮小 一括適用"})
        EXPECT_NE(control(L"Button", text), nullptr) << narrow(text);
    std::vector<HWND> f = fields();
    ASSERT_EQ(f.size(), 2u) << narrow(ui::describeWindows(main));
    const std::wstring turn = ui::text(f[0]);
    const std::wstring height = ui::text(f[1]);
    // ↑ without Ctrl changes nothing here.
    ASSERT_TRUE(ui::postKey(main, VK_UP));
    settleAfterPosts();
    EXPECT_EQ(ui::text(f[1]), height);
    ASSERT_TRUE(press(L"回転→"));
    ASSERT_TRUE(press(L"↑拡大"));
    EXPECT_NEAR(std::stod(ui::text(f[0])), std::stod(turn) + 0.25, 0.006);
    // The wheel steps the zoom: down and up again.
    const std::wstring zoomed = ui::text(f[1]);
    ASSERT_TRUE(ui::postWheel(main, -120, 100, 100));
    settleAfterPosts();
    EXPECT_NEAR(std::stod(ui::text(f[1])), std::stod(zoomed) - 0.01, 1e-9);
    ASSERT_TRUE(ui::postWheel(main, 120, 100, 100));
    settleAfterPosts();
    EXPECT_EQ(ui::text(f[1]), zoomed);
    // The red grid: lines through the centre and about 86.9 px to each side
    // (three panels at 40 m in a frame 640 wide), as on the screen.
    HWND grid = canvas();
    const int c = ui::clientSize(grid).cx / 2, middle = ui::clientSize(grid).cy / 2;
    auto redNear = [&](int x, int y, bool vertical) {
        for (int d = -1; d <= 1; ++d)
            if (ui::clientPixel(grid, vertical ? x + d : x, vertical ? y : y + d) == 0xFF0000u)
                return true;
        return false;
    };
    for (int x : {c, c + 86, c - 86, c + 173})
        EXPECT_TRUE(redNear(x, c / 3, true)) << "vertical line at " << x;
    EXPECT_FALSE(redNear(c + 43, c / 3 + 1, true));
    for (int y : {middle, middle + 57, middle - 57})
        EXPECT_TRUE(redNear(c + 30, y, false)) << "horizontal line at " << y;
    screenshot(L"mode2-rotation");

    // Picture 0 keeps its step; the new picture's values are loaded.
    doubleClickMiniMapCorner(true);
    wchar_t shown[32];
    swprintf(shown, 32, L"%.2f", field(before[3], 2) / 40);
    EXPECT_EQ(ui::text(f[1]), shown);
    swprintf(shown, 32, L"%.2f", field(before[3], 3) * 180 / 3.14159265358979);
    EXPECT_EQ(ui::text(f[0]), shown);
    enterMode(L"HOME");
    std::vector<std::string> after = lines(readCache(L"Result_Position_Data.txt"));
    ASSERT_EQ(after.size(), before.size());
    EXPECT_NEAR(field(after[0], 3), field(before[0], 3) + 0.25 * 3.14159265358979 / 180, 1e-4);
    EXPECT_NEAR(field(after[0], 2), field(before[0], 2) + 0.01 * 40, 1e-3);
    for (size_t i = 1; i < after.size(); ++i)
        EXPECT_EQ(after[i], before[i]) << i;

    // One turn and one height for all: No changes nothing, Yes gives every
    // picture the shown values.
    enterMode(L"画像補正(回転、高度)");
    EXPECT_EQ(pressAndAnswer(L"角度一括適用", IDNO), L"すべての画像に同じ値が設定されますが、よろしいですか？");
    enterMode(L"HOME");
    after = lines(readCache(L"Result_Position_Data.txt"));
    for (size_t i = 1; i < after.size(); ++i)
        EXPECT_EQ(after[i], before[i]) << i;
    enterMode(L"画像補正(回転、高度)");
    EXPECT_FALSE(pressAndAnswer(L"角度一括適用", IDYES).empty());
    EXPECT_FALSE(pressAndAnswer(L"拡大／縮小 一括適用", IDYES).empty());
    enterMode(L"HOME");
    after = lines(readCache(L"Result_Position_Data.txt"));
    for (const std::string& line : after) {
        EXPECT_DOUBLE_EQ(field(line, 2), field(after[0], 2)) << line;
        EXPECT_DOUBLE_EQ(field(line, 3), field(after[0], 3)) << line;
    }
}

// Whether a white pixel of a 2-pixel line lies within a pixel of (x, y).
bool whiteNear(const ui::ClientPicture& picture, int x, int y)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (picture.at(x + dx, y + dy) == 0xFFFFFF)
                return true;
    return false;
}

TEST_F(AdjustModes, AnalysisAreaBandFollowsTheMouseWhileDrawing)
{
    enterMode(L"解析範囲設定");
    HWND area = canvas();
    ASSERT_NE(area, nullptr);
    const int s = canvasSide();
    const POINT vertex{s / 4, s / 4}, mouse{3 * s / 4, s / 2};
    // Points of the band, away from the vertex's circle and the mouse.
    std::vector<POINT> band;
    for (int k = 1; k <= 7; ++k)
        band.push_back({vertex.x + (mouse.x - vertex.x) * k / 8, vertex.y + (mouse.y - vertex.y) * k / 8});
    // How many of the band's points are white on the screen.
    auto whiteOnBand = [&] {
        settleAfterPosts();
        ui::ClientPicture picture;
        if (!ui::clientPixels(area, &picture))
            return -1;
        int white = 0;
        for (const POINT& p : band)
            white += whiteNear(picture, p.x, p.y);
        return white;
    };
    // The band is drawn in the repaint after the mouse messages: its count
    // is read once it shows, or when the time is up.
    auto whiteOnBandOnce = [&](int expected) {
        int white = -1;
        ui::waitUntil([&] { return (white = whiteOnBand()) == expected; }, ui::kTimeout, 100);
        return white;
    };
    ASSERT_TRUE(ui::postMouse(area, WM_MOUSEMOVE, vertex.x, vertex.y));
    ASSERT_TRUE(ui::postClick(area, vertex.x, vertex.y));
    ASSERT_EQ(whiteOnBandOnce(0), 0) << "the pictures are white where the band would be";

    ASSERT_TRUE(ui::postMouse(area, WM_MOUSEMOVE, mouse.x, mouse.y));
    EXPECT_EQ(whiteOnBandOnce(static_cast<int>(band.size())), static_cast<int>(band.size()));
    screenshot(L"mode3-band");

    // The band goes with the vertex taken back.
    ASSERT_TRUE(ui::postRightClick(area, mouse.x, mouse.y));
    ASSERT_TRUE(ui::postMouse(area, WM_MOUSEMOVE, mouse.x - 20, mouse.y));
    EXPECT_EQ(whiteOnBandOnce(0), 0);
    enterMode(L"HOME");
}

TEST_F(AdjustModes, AnalysisAreaIsDrawnClosedClearedAndStored)
{
    enterMode(L"解析範囲設定");
    HWND clear = control(L"Button", L"クリア");
    ASSERT_NE(clear, nullptr);
    EXPECT_FALSE(ui::isEnabled(clear));
    HWND area = canvas();
    ASSERT_NE(area, nullptr);
    const int s = canvasSide();
    ASSERT_TRUE(ui::postClick(area, s / 4, s / 4));
    ASSERT_TRUE(ui::postClick(area, 3 * s / 4, s / 4 + 10));
    ASSERT_TRUE(ui::postClick(area, 3 * s / 4, 3 * s / 4));
    // The double click's first click adds the fourth vertex, squared on closing.
    ASSERT_TRUE(ui::postDoubleClick(area, s / 3, 3 * s / 4));
    EXPECT_TRUE(ui::waitUntil([&] { return ui::isEnabled(clear); }, ui::kTimeout));
    screenshot(L"mode3-area");
    // A closed polygon takes no more vertices.
    ASSERT_TRUE(ui::postClick(area, s / 2, s / 8));
    ASSERT_TRUE(ui::postRightClick(area, s / 2, s / 8));
    enterMode(L"HOME");
    EXPECT_EQ(lines(readCache(L"Result_AreaSetting.txt")).size(), 4u) << readCache(L"Result_AreaSetting.txt");

    enterMode(L"解析範囲設定");
    clear = control(L"Button", L"クリア");
    ASSERT_TRUE(ui::isEnabled(clear));
    ASSERT_TRUE(press(L"クリア"));
    EXPECT_FALSE(ui::isEnabled(clear));
    // Three vertices, one taken back by a right click, one more: three stored unclosed.
    ASSERT_TRUE(ui::postClick(area, s / 4, s / 4));
    ASSERT_TRUE(ui::postClick(area, 3 * s / 4, s / 4));
    ASSERT_TRUE(ui::postClick(area, 3 * s / 4, 3 * s / 4));
    ASSERT_TRUE(ui::postRightClick(area, 3 * s / 4, 3 * s / 4));
    ASSERT_TRUE(ui::postClick(area, 3 * s / 4, 2 * s / 3));
    settleAfterPosts();
    EXPECT_FALSE(ui::isEnabled(clear));
    enterMode(L"HOME");
    EXPECT_EQ(lines(readCache(L"Result_AreaSetting.txt")).size(), 3u) << readCache(L"Result_AreaSetting.txt");
}

TEST_F(AdjustModes, DetectionDialogFollowsTheTrackbarAndCancelsCleanly)
{
    const std::string hotspots = readCache(L"Tavrelo_Hotspot.txt");
    ASSERT_TRUE(press(L"ホットスポット解析"));
    HWND dialog = run->program.waitForWindow(L"#32770", L"ホットスポット検出");
    ASSERT_NE(dialog, nullptr);
    HWND trackbar = ui::find(dialog, ui::byId(kTrackbar));
    HWND threshold = ui::find(dialog, ui::byId(kThreshold));
    ASSERT_TRUE(trackbar && threshold) << narrow(ui::describeWindows(dialog));
    EXPECT_EQ(SendMessageW(trackbar, TBM_GETRANGEMAX, 0, 0), 200);
    // The default is a tenth of the temperature span, shown in degrees.
    const LRESULT initial = SendMessageW(trackbar, TBM_GETPOS, 0, 0);
    wchar_t shown[16];
    swprintf(shown, 16, L"%.1f", initial * 100.0 / 200.0);
    EXPECT_EQ(ui::text(threshold), shown);
    struct Step {
        int position;
        const wchar_t* text;
    } steps[] = {{77, L"38.5"}, {1, L"0.5"}, {200, L"100.0"}};
    for (const Step& step : steps) {
        SendMessageW(trackbar, TBM_SETPOS, TRUE, step.position);
        EXPECT_TRUE(ui::waitUntil([&] { return ui::text(threshold) == step.text; }, ui::kTimeout))
            << step.position << " shows " << narrow(ui::text(threshold));
    }
    ASSERT_TRUE(ui::click(ui::find(dialog, ui::byId(kSummer))));
    EXPECT_TRUE(ui::waitUntil([&] { return ui::text(threshold) == L"20.0"; }, ui::kTimeout));
    EXPECT_EQ(SendMessageW(trackbar, TBM_GETPOS, 0, 0), 40);
    Sleep(300);
    EXPECT_TRUE(ui::saveWindowScreenshot(dialog, ui::executableFolder() + L"\\dialog10020-"
                                                     + std::to_wstring(GetSystemMetrics(SM_CXSCREEN)) + L".png"));
    screenshot(L"dialog10020-screen");
    ASSERT_TRUE(ui::click(ui::find(dialog, ui::byId(kCancel))));
    EXPECT_TRUE(ui::waitUntil([&] { return !IsWindow(dialog); }, ui::kTimeout));
    ui::settle(main);
    EXPECT_EQ(readCache(L"Tavrelo_Hotspot.txt"), hotspots);

    // A run at 10.0 (the whole frames searched against 40 degrees: every
    // planted hotspot of 50 degrees) with the three vertices stored before:
    // the hotspots outside them are dropped, the rest written unlinked.
    ASSERT_TRUE(press(L"ホットスポット解析"));
    dialog = run->program.waitForWindow(L"#32770", L"ホットスポット検出");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(ui::click(ui::find(dialog, ui::byId(kWinter))));
    ASSERT_TRUE(ui::waitUntil([&] { return ui::text(ui::find(dialog, ui::byId(kThreshold))) == L"10.0"; }, ui::kTimeout));
    ASSERT_TRUE(ui::click(ui::find(dialog, ui::byId(kStart))));
    // The hotspots are saved before the job of their ground positions runs.
    ASSERT_TRUE(ui::waitUntil(
        [&] { return readCache(L"Tavrelo_Hotspot.txt") != hotspots && run->program.dialogs().empty(); },
        2 * ui::kTimeout, 100));
    ui::settle(main);
    size_t planted = 0;
    for (const PlantFrameTruth& frame : plant->frames)
        planted += frame.wholeFrame.size();
    const std::vector<std::string> found = lines(readCache(L"Tavrelo_Hotspot.txt"));
    EXPECT_GT(found.size(), 0u);
    EXPECT_LT(found.size(), planted);
    for (const std::string& line : found)
        EXPECT_NE(line.find("enable:1"), std::string::npos) << line;
    EXPECT_EQ(readCache(L"Result_Hotspot_Link.txt"), "");
    screenshot(L"detection-run");
}

// How many pixels of a field's client area are dark: its digits.
int darkPixels(HWND field)
{
    ui::ClientPicture picture;
    if (!ui::clientPixels(field, &picture))
        return -1;
    int dark = 0;
    for (unsigned p : picture.pixels)
        dark += p != 0xFFFFFFFF && ((p >> 16) & 255) < 96 && ((p >> 8) & 255) < 96 && (p & 255) < 96;
    return dark;
}

TEST_F(AdjustModes, ColourScaleFieldsShowTheRangeAfterEveryOpening)
{
    PlantSpec spec;
    spec.lines = 1;
    spec.shotsPerLine = 2;
    GdiplusSession gdiplus;
    const std::wstring other = *folder + L"-other";
    CreateDirectoryW(other.c_str(), nullptr);
    ASSERT_TRUE(writePlantFolder(other, makePlant(spec)));
    HWND scale = ui::find(main, ui::byClass(L"Button", L"色合い"));
    ASSERT_NE(scale, nullptr);
    HWND upper = ui::find(scale, ui::byClassRect(L"Edit", 0, 24, 60, 24));
    HWND lower = ui::find(scale, ui::byClassRect(L"Edit", 0, 252, 60, 24));
    ASSERT_TRUE(upper && lower);
    // The fields painted blank in some openings only: several rounds.
    for (int round = 0; round < 4; ++round) {
        for (const std::wstring* opened : {&other, static_cast<const std::wstring*>(folder)}) {
            ASSERT_TRUE(run->openFolder(*opened, 5 * ui::kTimeout)) << round;
            settleAfterPosts();
            Sleep(200);
            for (HWND field : {upper, lower})
                EXPECT_GT(darkPixels(field), 10) << round << " " << narrow(*opened) << " shows "
                                                 << narrow(ui::text(field)) << " blank";
        }
    }
    removeTree(other);
}

TEST_F(AdjustModes, PreReleaseFolderOpensWithItsPicturesRenderedIntoTheCache)
{
    const std::wstring early = *folder + L"-early";
    CreateDirectoryW(early.c_str(), nullptr);
    ASSERT_TRUE(writePreReleaseFolder(early, 2, 160, 120));
    const std::string frame = readFileBytes(early + L"\\t00001ir.jpg");
    ASSERT_FALSE(frame.empty());
    ASSERT_TRUE(run->openFolder(early, 5 * ui::kTimeout));
    settleAfterPosts();
    EXPECT_NE(control(L"Static", L"2枚"), nullptr) << narrow(ui::describeWindows(main));
    for (const wchar_t* name : {L"t00001ir_IR.JPG", L"t00002ir_IR.JPG"})
        EXPECT_NE(GetFileAttributesW((early + L"\\cache\\" + name).c_str()), INVALID_FILE_ATTRIBUTES) << narrow(name);
    EXPECT_EQ(readFileBytes(early + L"\\t00001ir.jpg"), frame) << "the source frames stay as they were";
    screenshot(L"pre-release");
    ASSERT_TRUE(run->openFolder(*folder, 5 * ui::kTimeout));
    removeTree(early);
}

}  // namespace
