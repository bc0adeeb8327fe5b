// HOME on the real program with a generated plant opened through the folder
// button and the chooser: selecting, zooming, dragging, the minimap, the
// hover detail, picking report hotspots, the colour scale, the display
// radios and the position reset; and a stop during the opening's rendering.
#include <gtest/gtest.h>
#include <windows.h>

#include <gdiplus.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "GdiplusSession.h"
#include "Plant.h"
#include "ProgramRun.h"
#include "ResultData.h"
#include "TempDir.h"
#include "UiDriver.h"

namespace {

const unsigned kUnlistedRing = 0x0060FF;  // (0, 96, 255)
const unsigned kListedRing = 0xFF9600;    // (255, 150, 0)
const unsigned kSelectedDot = 0xFFFF00;
const unsigned kPlainDot = 0x0000FF;
const unsigned kHotDot = 0xFF0000;
const double kStartHeight = 40;
const double kStartDirection = 0.5;

ULONGLONG writeTime(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return 0;
    return (static_cast<ULONGLONG>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
}

bool exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::wstring> filesMatching(const std::wstring& folder, const wchar_t* pattern)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((folder + L"\\" + pattern).c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do
        names.push_back(folder + L"\\" + entry.cFileName);
    while (FindNextFileW(search, &entry));
    FindClose(search);
    return names;
}

// The plant of about 30 pictures as a converted folder, with the hotspots
// the frames show and positions whose heights and turns differ from what
// GPS and the panel rows give.
bool writeHomePlant(const std::wstring& folder, int lines, int shots)
{
    GdiplusSession gdiplus;
    PlantSpec spec;
    spec.lines = lines;
    spec.shotsPerLine = shots;
    spec.groundHotspotChance = 0.6;
    const PlantTruth plant = makePlant(spec);
    if (!writePlantFolder(folder, plant))
        return false;
    ResultData data(folder.c_str());
    if (!data.isAvailable())
        return false;
    std::string hotspots;
    for (size_t k = 0; k < plant.frames.size(); ++k) {
        int j = 0;
        for (const PlantFramePoint& p : plant.frames[k].wholeFrame) {
            char line[96];
            snprintf(line, sizeof line, "%d-%d,x:%d,y:%d,enable:2\n", static_cast<int>(k), j++, p.x, p.y);
            hotspots += line;
        }
    }
    const std::wstring cache = data.getCachePath();
    CreateDirectoryW(cache.c_str(), nullptr);
    if (!writeFileBytes(cache + L"\\Tavrelo_Hotspot.txt", hotspots))
        return false;
    for (int i = 0; i < data.getDataCount(); ++i) {
        data.setDefaultInternalPositionInfo(i);
        InternalPositionInfo p{};
        data.getPosition(i, &p);
        p.height = kStartHeight;
        p.direction = kStartDirection;
        data.setPosition(i, &p);
    }
    return data.savePositionInfo();
}

// Heights and turns of the position file, one pair a line.
std::vector<std::pair<double, double>> heightsAndTurns(const std::wstring& path)
{
    std::vector<std::pair<double, double>> values;
    std::string text = readFileBytes(path);
    size_t at = 0;
    while ((at = text.find(",h:", at)) != std::string::npos) {
        double h = std::atof(text.c_str() + at + 3);
        size_t dir = text.find(",dir:", at);
        if (dir == std::string::npos)
            break;
        values.emplace_back(h, std::atof(text.c_str() + dir + 5));
        at = dir;
    }
    return values;
}


// Pixels that agree between `a` shifted by (dx, dy) and `b`, over a grid.
int agreement(const ui::ClientPicture& a, const ui::ClientPicture& b, int dx, int dy)
{
    int same = 0;
    for (int y = 120; y < a.height - 120; y += 7)
        for (int x = 120; x < a.width - 120; x += 7)
            same += a.at(x, y) == b.at(x + dx, y + dy);
    return same;
}

// The best agreement of `a` with `b` moved by `shift`, give or take `slack`
// pixels each way.
int bestShiftedAgreement(const ui::ClientPicture& a, const ui::ClientPicture& b, POINT shift, int slack)
{
    int best = 0;
    for (int dx = shift.x - slack; dx <= shift.x + slack; ++dx)
        for (int dy = shift.y - slack; dy <= shift.y + slack; ++dy)
            best = std::max(best, agreement(a, b, dx, dy));
    return best;
}

// The samples of `a` that `b` moved by `shift` shows within a pixel of
// their place: pictures drawn again at another offset round their places
// each on its own.
int nearAgreement(const ui::ClientPicture& a, const ui::ClientPicture& b, POINT shift)
{
    int same = 0;
    for (int y = 120; y < a.height - 120; y += 7)
        for (int x = 120; x < a.width - 120; x += 7) {
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dx = -1; dx <= 1 && !found; ++dx)
                    found = a.at(x, y) == b.at(x + shift.x + dx, y + shift.y + dy);
            same += found ? 1 : 0;
        }
    return same;
}

class OpenedPlant : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        run = new ProgramRun();
        plantPath = run->exeFolder.path() + L"\\plant";
        CreateDirectoryW(plantPath.c_str(), nullptr);
        ready = writeHomePlant(plantPath, 5, 6) && run->start();
        if (!ready)
            return;
        ui::setTopmost(run->mainWindow, true);
        ready = openFolder(plantPath);
    }
    static void TearDownTestSuite()
    {
        delete run;
        run = nullptr;
    }

    static bool openFolder(const std::wstring& path)
    {
        return run->openFolder(path, 120000) && ui::settle(run->mainWindow);
    }

    void SetUp() override
    {
        ASSERT_TRUE(ready);
        main = run->mainWindow;
        canvas = ui::find(main, ui::byClassAt(L"Static", 5, 5));
        ASSERT_NE(canvas, nullptr);
        miniMap = homeMiniMap(main, canvas);
        ASSERT_NE(miniMap, nullptr);
    }

    ui::ClientPicture picture(HWND window)
    {
        ui::settle(main);
        ui::ClientPicture p;
        EXPECT_TRUE(ui::clientPixels(window, &p));
        return p;
    }
    HWND statusButton(const wchar_t* text) { return ui::find(main, ui::byClass(L"Button", text)); }
    std::wstring cacheFile(const wchar_t* name) { return plantPath + L"\\cache\\" + name; }
    // The minimap dot of the selected picture, or (-1, -1).
    POINT selectedDot()
    {
        std::vector<POINT> dots = clustersOf(picture(miniMap), kSelectedDot, 5);
        return dots.empty() ? POINT{-1, -1} : dots[0];
    }
    // The selected dot once it differs from `old` (a repaint may come late).
    POINT selectedDotOtherThan(POINT old)
    {
        POINT now{-1, -1};
        ui::waitUntil([&] {
            now = selectedDot();
            return now.x != old.x || now.y != old.y;
        }, ui::kTimeout, 100);
        return now;
    }
    // No job or box is open and the main window takes input again.
    // A job's dialog may open a moment after the box that started it has
    // gone: the state must hold for half a second.
    bool idle()
    {
        ULONGLONG since = 0;
        return ui::waitUntil(
            [&] {
                if (!run->program.dialogs().empty() || !IsWindowEnabled(main)) {
                    since = 0;
                    return false;
                }
                if (since == 0)
                    since = GetTickCount64();
                return GetTickCount64() - since >= 500;
            },
            60000, 50) && ui::settle(main);
    }
    // A minimap dot of a picture that is not selected, far from `from`.
    POINT farDot(POINT from)
    {
        ui::ClientPicture map = picture(miniMap);
        POINT best{-1, -1};
        long distance = -1;
        for (unsigned colour : {kPlainDot, kHotDot})
            for (POINT p : clustersOf(map, colour, 5)) {
                long d = (p.x - from.x) * (p.x - from.x) + (p.y - from.y) * (p.y - from.y);
                if (d > distance) {
                    distance = d;
                    best = p;
                }
            }
        return best;
    }
    // Rotation mode from a picture far from the selected one and back to
    // HOME, which stores the positions now in the pictures in `positions`.
    void storePositionsThroughRotation(HWND rotation, const std::wstring& positions)
    {
        POINT dot = farDot(POINT{0, 0});
        ASSERT_TRUE(ui::sendClick(miniMap, dot.x, dot.y));
        ASSERT_TRUE(ui::waitUntil([&] { return ui::isEnabled(rotation); }, ui::kTimeout));
        DeleteFileW(positions.c_str());
        ASSERT_TRUE(ui::click(rotation));
        ui::settle(main);
        ASSERT_TRUE(ui::click(statusButton(L"HOME")));
        ASSERT_TRUE(ui::waitUntil([&] { return exists(positions); }, ui::kTimeout));
    }
    void screenshot(const wchar_t* name)
    {
        EXPECT_TRUE(ui::saveWindowScreenshot(main, ui::screenshotPath(name)));
    }
    // The program's tooltip windows, the shown ones alone when `shownOnly`:
    // the hover detail is the program's one tooltip.
    size_t tooltips(bool shownOnly)
    {
        return ui::topLevelWindows(run->program.processId(), [&](HWND w) {
                   return ui::className(w) == L"tooltips_class32" && (!shownOnly || ui::isVisible(w));
               }).size();
    }
    // The cursor onto ring `at` of the main canvas and a pixel on: the hover
    // detail comes up.
    bool hover(POINT at)
    {
        return ui::sendMove(canvas, at.x, at.y) && ui::sendMove(canvas, at.x + 1, at.y)
               && ui::waitUntil([&] { return tooltips(true) == 1; }, ui::kTimeout);
    }

    static ProgramRun* run;
    static std::wstring plantPath;
    static bool ready;
    HWND main = nullptr;
    HWND canvas = nullptr;
    HWND miniMap = nullptr;
};

ProgramRun* OpenedPlant::run = nullptr;
std::wstring OpenedPlant::plantPath;
bool OpenedPlant::ready = false;

TEST_F(OpenedPlant, ShiftClickArrowsAndMiniMapSelect)
{
    SIZE size = ui::clientSize(canvas);
    HWND camera = statusButton(L"画像補正(カメラ特性)");
    ASSERT_NE(camera, nullptr);
    EXPECT_FALSE(ui::isEnabled(camera));
    // Without Shift a click selects nothing.
    ASSERT_TRUE(ui::sendClick(canvas, size.cx / 2, size.cy / 2));
    EXPECT_EQ(selectedDot().x, -1);
    // Shift+click where pictures overlap selects the topmost.
    ASSERT_TRUE(ui::sendClick(canvas, size.cx / 2, size.cy / 2, {VK_SHIFT}));
    EXPECT_TRUE(ui::waitUntil([&] { return ui::isEnabled(camera); }, ui::kTimeout));
    POINT first = selectedDotOtherThan(POINT{-1, -1});
    ASSERT_GE(first.x, 0);
    // The arrow keys step through the pictures.
    ASSERT_TRUE(ui::sendKey(main, VK_RIGHT));
    POINT next = selectedDotOtherThan(first);
    ASSERT_GE(next.x, 0);
    EXPECT_TRUE(next.x != first.x || next.y != first.y);
    ASSERT_TRUE(ui::sendKey(main, VK_LEFT));
    POINT back = selectedDotOtherThan(next);
    EXPECT_EQ(back.x, first.x);
    EXPECT_EQ(back.y, first.y);
    // A click on another dot of the minimap selects its picture.
    POINT target = farDot(first);
    ASSERT_TRUE(ui::sendClick(miniMap, target.x, target.y));
    POINT now = selectedDotOtherThan(first);
    EXPECT_LE(std::abs(now.x - target.x) + std::abs(now.y - target.y), 3);
}

TEST_F(OpenedPlant, WheelZoomsAndDragMovesTheView)
{
    SIZE size = ui::clientSize(canvas);
    ui::ClientPicture before = picture(canvas);
    const int still = agreement(before, before, 0, 0);
    ASSERT_TRUE(ui::sendWheel(canvas, 120, size.cx / 2, size.cy / 2));
    // Real input reaches the program after the driver's sent messages: each
    // picture is read once it shows the action's effect.
    ui::ClientPicture zoomed;
    EXPECT_TRUE(ui::waitForPicture(
        canvas, [&](const ui::ClientPicture& now) { return agreement(before, now, 0, 0) < still * 9 / 10; },
        &zoomed));

    // What was under the cursor moves with it.
    const POINT drag{60, 30};
    ASSERT_TRUE(ui::sendDrag(canvas, POINT{size.cx / 2, size.cy / 2}, POINT{size.cx / 2 + drag.x, size.cy / 2 + drag.y}));
    ui::ClientPicture dragged;
    EXPECT_TRUE(ui::waitForPicture(
        canvas,
        [&](const ui::ClientPicture& now) {
            const int shifted = bestShiftedAgreement(zoomed, now, drag, 1);
            return shifted > agreement(zoomed, now, 0, 0) && shifted > agreement(zoomed, zoomed, 0, 0) / 2;
        },
        &dragged));

    // Back at the first scale the drag has moved the view by its length at
    // that scale, a notch (1.1) less; the next test reads the canvas.
    ASSERT_TRUE(ui::sendWheel(canvas, -120, size.cx / 2, size.cy / 2));
    const POINT moved{static_cast<LONG>(std::lround(drag.x / 1.1)), static_cast<LONG>(std::lround(drag.y / 1.1))};
    ui::ClientPicture back;
    EXPECT_TRUE(ui::waitForPicture(
        canvas, [&](const ui::ClientPicture& now) { return nearAgreement(before, now, moved) > still * 3 / 4; },
        &back));
}

TEST_F(OpenedPlant, HoverAndDoubleClickPickReportHotspots)
{
    std::vector<POINT> rings = clustersOf(picture(canvas), kUnlistedRing, 4);
    ASSERT_GE(rings.size(), 2u);
    POINT ring = rings[rings.size() / 2];
    // The hover detail over a hotspot.
    EXPECT_TRUE(hover(ring));

    // A double-click lists it: its ring turns orange, the list file names it.
    const std::wstring list = cacheFile(L"Hotspot_Id_List.txt");
    ASSERT_TRUE(ui::sendDoubleClick(canvas, ring.x, ring.y));
    EXPECT_TRUE(ui::waitUntil([&] { return readFileBytes(list).find("hotspotId : ") == 0; }, ui::kTimeout));
    std::string picked = readFileBytes(list);
    EXPECT_EQ(std::count(picked.begin(), picked.end(), '\n'), 1) << picked;
    std::vector<POINT> listed;
    ui::waitUntil([&] { return !(listed = clustersOf(picture(canvas), kListedRing, 4)).empty(); }, ui::kTimeout, 100);
    ASSERT_FALSE(listed.empty());
    for (POINT p : listed)
        EXPECT_LE(std::abs(p.x - ring.x) + std::abs(p.y - ring.y), 6);
    screenshot(L"home-picked");

    // Another one, then Ctrl takes the first back.
    POINT other = rings.front();
    for (POINT p : rings)
        if (std::abs(p.x - ring.x) + std::abs(p.y - ring.y) > std::abs(other.x - ring.x) + std::abs(other.y - ring.y))
            other = p;
    ASSERT_TRUE(ui::sendDoubleClick(canvas, other.x, other.y));
    auto lines = [&] {
        std::string text = readFileBytes(list);
        return std::count(text.begin(), text.end(), '\n');
    };
    EXPECT_TRUE(ui::waitUntil([&] { return lines() == 2; }, ui::kTimeout));
    std::string two = readFileBytes(list);
    EXPECT_EQ(two.substr(0, picked.size()), picked);
    ASSERT_TRUE(ui::sendDoubleClick(canvas, ring.x, ring.y, {VK_CONTROL}));
    EXPECT_TRUE(ui::waitUntil([&] { return readFileBytes(list) == two.substr(picked.size()); }, ui::kTimeout))
        << readFileBytes(list);
    // Only the second one is still drawn as listed.
    auto beside = [](POINT a, POINT b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y) <= 6; };
    bool firstListed = true, otherListed = false;
    ui::waitUntil([&] {
        firstListed = otherListed = false;
        for (POINT p : clustersOf(picture(canvas), kListedRing, 4)) {
            firstListed |= beside(p, ring);
            otherListed |= beside(p, other);
        }
        return !firstListed && otherListed;
    }, ui::kTimeout, 100);
    EXPECT_FALSE(firstListed);
    EXPECT_TRUE(otherListed);
    screenshot(L"home-picked-after-ctrl");
}

// The hover detail goes with a rebuild of the unique hotspots, which may
// number them anew, with the mode that showed it, and whenever the mouse
// leaves its hotspot, also while a block is drawn in management numbers.
TEST_F(OpenedPlant, TheHoverDetailGoesWithARebuildAModeChangeAndTheMouseOffItsHotspot)
{
    std::vector<POINT> rings = clustersOf(picture(canvas), kUnlistedRing, 4);
    ASSERT_GE(rings.size(), 2u);
    const POINT ring = rings[rings.size() / 3];
    ASSERT_TRUE(hover(ring));
    screenshot(L"hover-detail");

    // The position reset rebuilds the unique hotspots; the cursor stays.
    HWND reset = ui::find(main, ui::byClass(L"Button", L"画像位置初期化"));
    ASSERT_NE(reset, nullptr);
    ASSERT_TRUE(ui::click(reset));
    HWND box = ui::waitForMessageBox(run->program);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(ui::answerMessageBox(box, IDYES));
    ASSERT_TRUE(idle());
    EXPECT_TRUE(ui::waitUntil([&] { return tooltips(false) == 0; }, ui::kTimeout)) << "after the rebuild";

    // The analysis-area mode, entered with the cursor on the hotspot, and
    // the cursor moving over its canvas there.
    ASSERT_TRUE(hover(ring));
    HWND area = statusButton(L"解析範囲設定");
    ASSERT_TRUE(area && ui::isEnabled(area));
    ASSERT_TRUE(ui::click(area) && ui::settle(main));
    EXPECT_TRUE(ui::waitUntil([&] { return tooltips(false) == 0; }, ui::kTimeout)) << "after the mode change";
    ASSERT_TRUE(ui::sendMove(canvas, ring.x + 2, ring.y));
    ASSERT_TRUE(ui::sendMove(canvas, ring.x + 3, ring.y + 1));
    EXPECT_FALSE(ui::waitUntil([&] { return tooltips(true) > 0; }, 1500, 50)) << "in the analysis-area mode";
    screenshot(L"hover-area-mode");

    // Management numbers: a block drawn from the hotspot away from it.
    HWND blocks = statusButton(L"管理番号入力");
    ASSERT_TRUE(blocks && ui::isEnabled(blocks));
    ASSERT_TRUE(ui::click(blocks) && ui::settle(main));
    rings = clustersOf(picture(canvas), kUnlistedRing, 4);
    ASSERT_GE(rings.size(), 2u);
    const POINT start = rings[rings.size() / 3];
    ASSERT_TRUE(hover(start));
    const POINT end{start.x + 90, start.y + 60};
    ASSERT_TRUE(ui::postMouse(canvas, WM_LBUTTONDOWN, start.x + 1, start.y, MK_LBUTTON));
    ASSERT_TRUE(ui::postMouse(canvas, WM_MOUSEMOVE, end.x, end.y, MK_LBUTTON));
    ASSERT_TRUE(ui::settle(main));
    EXPECT_TRUE(ui::waitUntil([&] { return tooltips(false) == 0; }, ui::kTimeout)) << "drawing a block";
    screenshot(L"hover-block-drawn");
    ASSERT_TRUE(ui::postMouse(canvas, WM_LBUTTONUP, end.x, end.y));
    HWND dialog = ui::waitForMessageBox(run->program);
    ASSERT_NE(dialog, nullptr) << "the block-setting dialog";
    ASSERT_TRUE(ui::cancelDialog(dialog));
    ASSERT_TRUE(ui::click(statusButton(L"HOME")) && idle());
}

TEST_F(OpenedPlant, ColourScaleAndDisplayRadiosRenderAgain)
{
    // The rendered infrared pictures are the JPEG files of the folder whose
    // time changes; the visible copies stay as they are.
    std::vector<std::wstring> jpegs = filesMatching(plantPath, L"*.JPG");
    ASSERT_GE(jpegs.size(), 60u);
    std::vector<ULONGLONG> times;
    for (const std::wstring& file : jpegs)
        times.push_back(writeTime(file));
    auto renderedAgain = [&] {
        std::vector<std::wstring> changed;
        for (size_t k = 0; k < jpegs.size(); ++k)
            if (writeTime(jpegs[k]) != times[k])
                changed.push_back(jpegs[k]);
        return changed;
    };
    HWND scale = ui::find(main, ui::byClass(L"Button", L"色合い"));
    ASSERT_NE(scale, nullptr);
    HWND upper = ui::find(scale, ui::byClassRect(L"Edit", 0, 24, 60, 24));
    ASSERT_NE(upper, nullptr);
    // Typed into the field and committed with Enter, as the operator does.
    SIZE field = ui::clientSize(upper);
    ASSERT_TRUE(ui::sendClick(upper, field.cx / 2, field.cy / 2));
    ASSERT_TRUE(ui::waitForFocus(upper));
    ui::setText(upper, L"60.00");
    ASSERT_TRUE(ui::sendKey(upper, VK_RETURN));
    EXPECT_TRUE(ui::waitUntil([&] { return readFileBytes(cacheFile(L"TempRange.txt")).find(",max:60,") != std::string::npos; },
                              60000, 100))
        << readFileBytes(cacheFile(L"TempRange.txt"));
    std::vector<std::wstring> pictures = renderedAgain();
    EXPECT_EQ(pictures.size(), 30u);
    ASSERT_FALSE(pictures.empty());

    // The colour radio renders in colour and deletes the composites.
    ASSERT_TRUE(writeFileBytes(cacheFile(L"visible.png"), "x"));
    ASSERT_TRUE(writeFileBytes(cacheFile(L"infrared.png"), "x"));
    HWND colour = ui::find(main, ui::byClass(L"Button", L"カラー"));
    ASSERT_NE(colour, nullptr);
    ASSERT_TRUE(ui::click(colour));
    EXPECT_TRUE(ui::waitUntil([&] { return !exists(cacheFile(L"visible.png")) && !exists(cacheFile(L"infrared.png")); },
                              60000, 100));
    EXPECT_TRUE(ui::waitUntil([&] { return readFileBytes(cacheFile(L"TempRange.txt")).find("typ:1") != std::string::npos; },
                              60000, 100));
    ui::settle(main);
    GdiplusSession gdiplus;
    Gdiplus::Bitmap jpeg(pictures[0].c_str());
    bool coloured = false;
    for (UINT y = 0; y < jpeg.GetHeight() && !coloured; y += 16)
        for (UINT x = 0; x < jpeg.GetWidth() && !coloured; x += 16) {
            Gdiplus::Color c;
            jpeg.GetPixel(x, y, &c);
            coloured = std::abs(c.GetR() - c.GetB()) > 40;
        }
    EXPECT_TRUE(coloured);
    screenshot(L"home-colour");
}

TEST_F(OpenedPlant, PositionResetKeepsOrRecomputesHeightsAndTurns)
{
    const std::wstring positions = cacheFile(L"Result_Position_Data.txt");
    HWND reset = ui::find(main, ui::byClass(L"Button", L"画像位置初期化"));
    ASSERT_NE(reset, nullptr);
    // Without Shift: positions from GPS, heights and turns kept.
    ASSERT_TRUE(ui::click(reset));
    HWND box = ui::waitForMessageBox(run->program);
    ASSERT_NE(box, nullptr);
    EXPECT_NE(ui::messageBoxText(box).find(L"すべての画像位置を初期化"), std::wstring::npos);
    ASSERT_TRUE(ui::answerMessageBox(box, IDYES));
    EXPECT_TRUE(ui::waitUntil([&] { return !exists(positions); }, ui::kTimeout));
    ASSERT_TRUE(idle());
    // Rotation mode and back to HOME stores the positions.
    POINT dot = farDot(POINT{0, 0});
    ASSERT_TRUE(ui::sendClick(miniMap, dot.x, dot.y));
    HWND rotation = statusButton(L"画像補正(回転、高度)");
    ASSERT_TRUE(rotation && ui::waitUntil([&] { return ui::isEnabled(rotation); }, ui::kTimeout))
        << (screenshot(L"home-reset-failed"), "");
    ASSERT_TRUE(ui::click(rotation));
    ui::settle(main);
    ASSERT_TRUE(ui::click(statusButton(L"HOME")));
    ASSERT_TRUE(ui::waitUntil([&] { return exists(positions); }, ui::kTimeout));
    std::vector<std::pair<double, double>> kept = heightsAndTurns(positions);
    ASSERT_EQ(kept.size(), 30u);
    for (const auto& v : kept) {
        EXPECT_DOUBLE_EQ(v.first, kStartHeight);
        EXPECT_DOUBLE_EQ(v.second, kStartDirection);
    }

    // With Shift held on Yes: heights from GPS and turns from the panel rows.
    ASSERT_TRUE(ui::click(reset));
    box = ui::waitForMessageBox(run->program);
    ASSERT_NE(box, nullptr);
    HWND yes = GetDlgItem(box, IDYES);
    ASSERT_NE(yes, nullptr);
    SIZE yesSize = ui::clientSize(yes);
    // The button is gone once the click has closed the box.
    ui::sendClick(yes, yesSize.cx / 2, yesSize.cy / 2, {VK_SHIFT});
    EXPECT_TRUE(ui::waitUntil([&] { return !IsWindow(box); }, ui::kTimeout));
    ASSERT_TRUE(idle());
    ASSERT_NO_FATAL_FAILURE(storePositionsThroughRotation(rotation, positions));
    std::vector<std::pair<double, double>> fresh = heightsAndTurns(positions);
    ASSERT_EQ(fresh.size(), 30u);
    for (const auto& v : fresh) {
        EXPECT_NEAR(v.first, 30, 1.5);
        EXPECT_NE(v.second, kStartDirection);
    }
    ASSERT_TRUE(idle());
    // Back in HOME its panel shows again.
    HWND folderButton = ui::find(main, ui::byClass(L"Button", L"PV監視データフォルダ選択"));
    EXPECT_TRUE(folderButton && ui::isVisible(folderButton));
    screenshot(L"home-reset");
}

struct StoredPosition {
    double x, y, height, direction;
};

std::vector<StoredPosition> storedPositions(const std::wstring& path)
{
    std::vector<StoredPosition> positions;
    std::string text = readFileBytes(path);
    for (size_t at = text.find("x:"); at != std::string::npos; at = text.find("\nx:", at + 1)) {
        StoredPosition p{};
        if (std::sscanf(text.c_str() + at + (text[at] == '\n'), "x:%lf,y:%lf,h:%lf,dir:%lf", &p.x, &p.y, &p.height,
                        &p.direction) == 4)
            positions.push_back(p);
    }
    return positions;
}

// The Shift reset when another program holds the position file open, with
// no sharing at all or for reading only: the file cannot be removed, so the
// pictures take their GPS positions, heights and panel-row turns without it
// (not the old file's, 100 m east at 77 m), and the operator is told.
TEST_F(OpenedPlant, AShiftResetWithAHeldPositionFileStartsAfreshAndSaysSo)
{
    const std::wstring positions = cacheFile(L"Result_Position_Data.txt");
    HWND reset = ui::find(main, ui::byClass(L"Button", L"画像位置初期化"));
    HWND rotation = statusButton(L"画像補正(回転、高度)");
    ASSERT_TRUE(reset && rotation);
    // Whatever the earlier tests did, a Shift reset puts every picture on GPS.
    std::vector<StoredPosition> gps;
    for (DWORD share : {DWORD{0}, DWORD{FILE_SHARE_READ}}) {
        SCOPED_TRACE(share);
        ASSERT_TRUE(ui::click(reset));
        HWND box = ui::waitForMessageBox(run->program);
        ASSERT_NE(box, nullptr);
        HWND yes = GetDlgItem(box, IDYES);
        ASSERT_NE(yes, nullptr);
        SIZE yesSize = ui::clientSize(yes);
        if (gps.empty()) {
            ui::sendClick(yes, yesSize.cx / 2, yesSize.cy / 2, {VK_SHIFT});
            ASSERT_TRUE(idle());
            ASSERT_NO_FATAL_FAILURE(storePositionsThroughRotation(rotation, positions));
            ASSERT_TRUE(idle());
            gps = storedPositions(positions);
            ASSERT_EQ(gps.size(), 30u);
            ASSERT_TRUE(ui::click(reset));
            box = ui::waitForMessageBox(run->program);
            ASSERT_NE(box, nullptr);
            yes = GetDlgItem(box, IDYES);
            ASSERT_NE(yes, nullptr);
        }
        std::string old;
        for (const StoredPosition& p : gps) {
            char line[160];
            snprintf(line, sizeof line, "x:%lf,y:%lf,h:%lf,dir:%lf\n", p.x + 100, p.y, 77.0, kStartDirection);
            old += line;
        }
        ASSERT_TRUE(writeFileBytes(positions, old));
        HANDLE held = CreateFileW(positions.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        ui::sendClick(yes, yesSize.cx / 2, yesSize.cy / 2, {VK_SHIFT});
        // The job's progress dialog, without text, comes first.
        HWND told = nullptr;
        const bool said = ui::waitUntil([&] {
            told = ui::waitForMessageBox(run->program, 100, box);
            return told && !ui::messageBoxText(told).empty();
        }, ui::kTimeout, 50);
        EXPECT_TRUE(said) << "no box tells that the file was kept";
        if (said) {
            EXPECT_EQ(ui::messageBoxCaption(told), L"画像位置初期化");
            EXPECT_EQ(ui::messageBoxText(told), L"前の画像位置ファイルを削除できませんでした。\n"
                                                L"画像位置はGPSの位置から初期化しました。\n" + positions);
            if (share == 0) {
                EXPECT_TRUE(ui::saveWindowScreenshot(told, ui::screenshotPath(L"home-reset-held-file")));
            }
            ASSERT_TRUE(ui::answerMessageBox(told, IDOK));
        }
        CloseHandle(held);
        ASSERT_TRUE(idle());
        EXPECT_EQ(readFileBytes(positions), old) << "the file stays as it was";

        // Rotation mode and back stores the positions now in the pictures.
        ASSERT_NO_FATAL_FAILURE(storePositionsThroughRotation(rotation, positions));
        ASSERT_TRUE(idle());
        std::vector<StoredPosition> now = storedPositions(positions);
        ASSERT_EQ(now.size(), gps.size());
        for (size_t i = 0; i < now.size(); ++i) {
            EXPECT_NEAR(now[i].x, gps[i].x, 1e-5) << i;
            EXPECT_NEAR(now[i].y, gps[i].y, 1e-5) << i;
            EXPECT_NEAR(now[i].height, gps[i].height, 1e-5) << i;
            EXPECT_NEAR(now[i].direction, gps[i].direction, 1e-5) << i;
        }
    }
    screenshot(L"home-reset-held-after");
}

// Closing the opening's progress dialog while its nested rendering runs:
// the stop comes too late to keep the old folder, and nothing hangs.
TEST(OpeningStop, AStopDuringTheRenderingEndsInTime)
{
    ProgramRun run;
    const std::wstring path = run.exeFolder.path() + L"\\stopped";
    CreateDirectoryW(path.c_str(), nullptr);
    ASSERT_TRUE(writeHomePlant(path, 5, 8));
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.chooseFolder(path));
    auto dialogTitled = [&](const std::wstring& prefix) -> HWND {
        for (HWND d : run.program.dialogs())
            if (ui::text(d).compare(0, prefix.size(), prefix) == 0)
                return d;
        return nullptr;
    };
    HWND opening = nullptr;
    ASSERT_TRUE(ui::waitUntil([&] { return dialogTitled(L"処理中") != nullptr && (opening = dialogTitled(L"データを変換しています")); },
                              60000, 10));
    const ULONGLONG asked = GetTickCount64();
    ASSERT_TRUE(ui::postClose(opening));
    HWND confirm = ui::waitForMessageBox(run.program, 10000, dialogTitled(L"処理中"));
    if (confirm)
        ui::answerMessageBox(confirm, IDYES);
    const std::wstring title = L"画像検査ソフト - " + path;
    EXPECT_TRUE(ui::waitUntil(
        [&] {
            HWND box = ui::waitForMessageBox(run.program, 100);
            if (box && !ui::messageBoxText(box).empty())
                ui::answerMessageBox(box, IDOK);
            return ui::text(run.mainWindow) == title;
        },
        60000, 100));
    EXPECT_LT(GetTickCount64() - asked, 60000u);
    EXPECT_TRUE(ui::settle(run.mainWindow, 4, 5000));
    ASSERT_TRUE(ui::postClose(run.mainWindow));
    DWORD code = 1;
    EXPECT_TRUE(run.program.waitForExit(ui::kTimeout, &code));
    EXPECT_EQ(code, 0u);
}

}  // namespace
