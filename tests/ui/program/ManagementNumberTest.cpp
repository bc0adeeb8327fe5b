// Management-number mode driven as an operator drives it, on a generated
// plant with two hotspots and one stored block with a split grid: blocks
// from a drag and from four clicks through the block-setting dialog, a copy
// pasted with Ctrl, a move with the mouse, a rename, Delete, a block moved
// over the hotspots with the arrow keys, the block-count list, and the block
// file written on leaving the mode.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "GdiplusSession.h"
#include "Plant.h"
#include "ProgramRun.h"
#include "ResultData.h"
#include "TempDir.h"
#include "UiDriver.h"
#include "Utf8.h"
#include "panel_setting_ids.h"

namespace {

const wchar_t kDialogTitle[] = L"ブロック設定";

// The fitted view of mode 5 over the pictures' overview box: plane metres
// and canvas pixels, as the main window converts them.
struct FitView {
    double minX, minY, maxX, maxY;
    int side;
    double ratio;

    POINT pixel(double x, double y) const
    {
        const double w = maxX - minX, h = maxY - minY;
        return POINT{static_cast<LONG>(std::floor((x - w / 2 - minX) * ratio)) + side / 2,
                     static_cast<LONG>(std::floor((h - (y + h / 2 - minY)) * ratio)) + side / 2};
    }
    void plane(POINT p, double* x, double* y) const
    {
        const double w = maxX - minX, h = maxY - minY;
        *x = (p.x + 0.5 - side / 2) / ratio + w / 2 + minX;
        *y = h - (p.y + 0.5 - side / 2) / ratio - h / 2 + minY;
    }
};

struct BlockLine {
    std::string name;
    int count;
    double corners[8];
    int splitX, splitY;
};

std::vector<BlockLine> readBlockFile(const std::wstring& path)
{
    std::vector<BlockLine> blocks;
    std::istringstream lines(readFileBytes(path));
    std::string line;
    while (std::getline(lines, line)) {
        const size_t blank = line.rfind(' ');
        if (blank == std::string::npos)
            continue;
        BlockLine b{};
        b.name = line.substr(0, blank);
        double* c = b.corners;
        if (std::sscanf(line.c_str() + blank + 1, "%d,%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf,%d,%d", &b.count, &c[0], &c[1],
                        &c[2], &c[3], &c[4], &c[5], &c[6], &c[7], &b.splitX, &b.splitY) == 11)
            blocks.push_back(b);
    }
    return blocks;
}

const BlockLine* blockNamed(const std::vector<BlockLine>& blocks, const std::string& name)
{
    for (const BlockLine& b : blocks)
        if (b.name == name)
            return &b;
    return nullptr;
}

void screenshot(HWND window, const wchar_t* name)
{
    const char* folder = std::getenv("VELTARION_SCREENSHOTS");
    if (!folder)
        return;
    ui::saveWindowScreenshot(window, ui::windowsPath(folder) + L"\\" + name + L".png");
}

class ManagementNumbers : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(writePlantFolder(plantFolder.path(), makePlant(PlantSpec())));
        ResultData data(plantFolder.path().c_str());
        ASSERT_TRUE(data.isAvailable());
        for (int i = 0; i < data.getDataCount(); ++i)
            data.setDefaultInternalPositionInfo(i), data.setDefaultDirection(i);
        const int w = data.getInfraredWidth(), h = data.getInfraredHeight();
        data.addHotspot(0, w / 2 - 20, h / 2, Enabled);
        data.addHotspot(0, w / 2 + 20, h / 2, Enabled);
        ASSERT_TRUE(data.saveHotspot());
        data.initHotspotOverallPosition();
        for (int j = 0; j < 2; ++j)
            data.getHotspotOverallPosition(0, j);
        ASSERT_EQ(data.getAllHotspotCount(), 2);
        hotspots[0] = data.getAllHotspotPos(0);
        hotspots[1] = data.getAllHotspotPos(1);
        data.getDataAreaSize2(&view.minX, &view.minY, &view.maxX, &view.maxY);
        blockFile = data.getPanelInfoPath();
        // The operations go towards the canvas's larger free sides; a stored
        // block with a 4 x 2 split grid lies 4 to 7 m the other way (the
        // picture footprints reach beyond it).
        sx = hotspots[0].x < (view.minX + view.maxX) / 2 ? 1 : -1;
        sy = hotspots[0].y > (view.minY + view.maxY) / 2 ? 1 : -1;
        seeded[0] = hotspots[0].x + sx * 4;
        seeded[1] = hotspots[0].y + sy * 4;
        seeded[2] = hotspots[0].x + sx * 7;
        seeded[3] = hotspots[0].y + sy * 7;
        char line[400];
        std::snprintf(line, sizeof line, "既存 0,%f,%f,%f,%f,%f,%f,%f,%f,4,2\n", seeded[0], seeded[1], seeded[0],
                      seeded[3], seeded[2], seeded[3], seeded[2], seeded[1]);
        ASSERT_TRUE(writeFileBytes(blockFile, line));
    }

    bool openFolder()
    {
        if (!run.start())
            return false;
        main = run.mainWindow;
        return run.openFolder(plantFolder.path(), 120000);
    }

    // The main canvas and the fitted view's scale, once a folder is open.
    void measureCanvas()
    {
        canvas = ui::find(main, ui::byClassAt(L"Static", 20, 20));
        ASSERT_NE(canvas, nullptr);
        const SIZE size = ui::clientSize(canvas);
        view.side = size.cx;
        view.ratio = std::min(size.cx / (view.maxX - view.minX), size.cy / (view.maxY - view.minY));
        origin = view.pixel(hotspots[0].x, hotspots[0].y);
    }

    // Fills the block-setting dialog by control id and presses OK.
    bool answerDialog(const wchar_t* prefix, const wchar_t* first, const wchar_t* last)
    {
        HWND dialog = run.program.waitForWindow(L"#32770", kDialogTitle);
        if (!dialog)
            return false;
        ui::setText(GetDlgItem(dialog, IDC_PANEL_PREFIX), prefix);
        ui::setText(GetDlgItem(dialog, IDC_PANEL_FIRST), first);
        ui::setText(GetDlgItem(dialog, IDC_PANEL_LAST), last);
        ui::settle(dialog);
        ui::click(GetDlgItem(dialog, IDOK));
        return ui::waitUntil([&] { return !IsWindow(dialog); });
    }

    HWND panelButton(const wchar_t* text)
    {
        return ui::find(main, ui::byClass(L"Button", text));
    }

    // A click reaches the main window through two posted notifications (the
    // group boxes pass them on); every settling round lets the program's
    // thread handle at least one posted message, so a few rounds make sure
    // the click was handled before the next input is posted.
    void press(const wchar_t* text)
    {
        HWND button = panelButton(text);
        ASSERT_NE(button, nullptr) << utf8(text);
        ui::click(button);
        ui::settle(main, 12);
    }

    // A setting-mode radio: its click ends with the keyboard focus on the
    // main window, after the click had given it to the radio.
    void pressRadio(const wchar_t* text)
    {
        HWND radio = panelButton(text);
        ASSERT_NE(radio, nullptr) << utf8(text);
        ui::click(radio);
        const DWORD thread = GetWindowThreadProcessId(main, nullptr);
        ASSERT_TRUE(ui::waitUntil([&] {
            GUITHREADINFO info = {};
            info.cbSize = sizeof info;
            return ui::isChecked(radio) && GetGUIThreadInfo(thread, &info) && info.hwndFocus == main;
        })) << utf8(text);
    }

    // Mouse and key input is sent, so that it is handled in order with the
    // program's own posted notifications; only the step that opens the
    // block-setting dialog is posted, since the dialog runs until answered.
    bool send(HWND target, UINT message, WPARAM wParam, LPARAM lParam)
    {
        DWORD_PTR ignored = 0;
        return SendMessageTimeoutW(target, message, wParam, lParam, SMTO_NORMAL, ui::kTimeout, &ignored) != 0;
    }

    void mouse(UINT message, POINT p, WPARAM keys = 0) { send(canvas, message, keys, MAKELPARAM(p.x, p.y)); }

    void drag(POINT from, POINT to, bool opensDialog = false)
    {
        mouse(WM_MOUSEMOVE, from);
        mouse(WM_LBUTTONDOWN, from, MK_LBUTTON);
        mouse(WM_MOUSEMOVE, POINT{(from.x + to.x) / 2, (from.y + to.y) / 2}, MK_LBUTTON);
        mouse(WM_MOUSEMOVE, to, MK_LBUTTON);
        if (opensDialog)
            ui::postMouse(canvas, WM_LBUTTONUP, to.x, to.y);
        else
            mouse(WM_LBUTTONUP, to);
    }

    void clickAt(POINT p, bool opensDialog = false)
    {
        mouse(WM_MOUSEMOVE, p);
        if (opensDialog) {
            ui::postClick(canvas, p.x, p.y);
            return;
        }
        mouse(WM_LBUTTONDOWN, p, MK_LBUTTON);
        mouse(WM_LBUTTONUP, p);
    }

    void key(HWND target, WORD code)
    {
        send(target, WM_KEYDOWN, code, 0);
        send(target, WM_KEYUP, code, 0);
    }

    HWND blockGroup() { return ui::find(main, ui::byClass(L"Button", L"ブロック情報")); }
    HWND nameField() { return ui::find(blockGroup(), ui::byClass(L"Edit")); }
    std::wstring countText()
    {
        std::vector<HWND> labels = ui::findAll(blockGroup(), ui::byClass(L"Static"));
        return labels.empty() ? L"" : ui::text(labels.back());
    }

    // Canvas pixel `dx`, `dy` away from the first hotspot, towards the
    // canvas's larger free side.
    POINT aside(int dx, int dy) const { return POINT{origin.x + sx * dx, origin.y + sy * dy}; }

    GdiplusSession gdiplus;
    TempDir plantFolder{L"plant"};
    Vector2D hotspots[2] = {};
    FitView view{};
    std::wstring blockFile;
    ProgramRun run;
    HWND main = nullptr;
    HWND canvas = nullptr;
    POINT origin{};
    int sx = 1, sy = 1;
    double seeded[4] = {};
};

TEST_F(ManagementNumbers, BlocksMadeCopiedMovedRenamedAndDeletedAreSavedWithTheirCounts)
{
    ASSERT_TRUE(openFolder());
    measureCanvas();
    for (POINT p : {aside(0, 0), aside(260, 190), aside(260, -190), view.pixel(seeded[0], seeded[1]),
                    view.pixel(seeded[2], seeded[3])}) {
        ASSERT_GT(p.x, 5);
        ASSERT_LT(p.x, view.side - 5);
        ASSERT_GT(p.y, 5);
        ASSERT_LT(p.y, view.side - 5);
    }
    ui::setTopmost(main, true);
    press(L"管理番号入力");
    ASSERT_TRUE(ui::waitUntil([&] { return ui::isVisible(blockGroup()); }));

    // Two blocks from one drag, named with an ideographic space.
    drag(aside(40, -30), aside(100, 30), true);
    ASSERT_TRUE(answerDialog(L"東 ", L"1", L"2"));
    ui::settle(main);
    // One from four clicked corners.
    pressRadio(L"4点指定モード");
    for (POINT p : {aside(100, 80), aside(100, 120), aside(140, 120)})
        clickAt(p);
    clickAt(aside(140, 80), true);
    ASSERT_TRUE(answerDialog(L"西", L"1", L"1"));
    ui::settle(main);
    // Copied with Ctrl to the cursor, then moved with the mouse and renamed.
    pressRadio(L"コピーモード");
    drag(aside(90, 70), aside(150, 130));
    // The copy's north-west corner goes to the cursor.
    const POINT cursor = aside(200, 80);
    mouse(WM_MOUSEMOVE, cursor);
    key(main, VK_CONTROL);
    pressRadio(L"マウス移動モード");
    drag(POINT{cursor.x - 10, cursor.y - 10}, POINT{cursor.x + 50, cursor.y + 50});
    const POINT grip{cursor.x + 20, cursor.y + 20};
    const POINT dropped{grip.x, grip.y + sy * 60};
    drag(grip, dropped);
    clickAt(dropped);
    HWND field = nameField();
    ASSERT_NE(field, nullptr);
    send(field, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    send(field, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    ui::setText(field, L"北 1");
    EXPECT_TRUE(ui::waitUntil([&] { return ui::text(field) == L"北\u30001"; })) << utf8(ui::text(field));
    key(field, VK_RETURN);
    // The name is taken when the field's lost focus has come through.
    ui::settle(main, 12);
    // Delete takes the drawn column farther from the hotspots.
    const bool firstIsNear = sx > 0;
    const POINT farColumn = firstIsNear ? aside(85, 0) : aside(55, 0);
    const POINT nearColumn = firstIsNear ? aside(55, 0) : aside(85, 0);
    clickAt(farColumn);
    key(main, VK_DELETE);
    // The near column goes over the first hotspot with the arrow keys.
    clickAt(nearColumn);
    EXPECT_EQ(countText(), L"0");
    // 45 pixels bring its near side 5 pixels past the hotspot.
    for (int k = 0; k < 45; ++k)
        key(main, sx > 0 ? VK_LEFT : VK_RIGHT);
    const std::wstring live = countText();
    EXPECT_NE(live, L"0");
    screenshot(main, L"management-numbers-moved");
    const POINT storedCentre = view.pixel((seeded[0] + seeded[2]) / 2, (seeded[1] + seeded[3]) / 2);
    clickAt(storedCentre);
    EXPECT_EQ(ui::text(nameField()), L"既存");
    screenshot(main, L"management-numbers-split-grid");

    // The list holds the live counts.
    const std::wstring list = plantFolder.file(L"counts.csv");
    press(L"ホットスポット数一覧 保存");
    HWND saveDialog = ui::waitForFileDialog(run.program);
    ASSERT_NE(saveDialog, nullptr);
    ASSERT_TRUE(ui::chooseFile(saveDialog, list));
    ui::settle(main);
    // On a loaded machine the file dialog may close before the list is written.
    ui::waitUntil([&] { return !readFileBytes(list).empty(); });
    const std::string nearName = std::string("東\xE3\x80\x80-") + (firstIsNear ? "1" : "2");
    const std::string farName = std::string("東\xE3\x80\x80-") + (firstIsNear ? "2" : "1");
    const std::string csv = readFileBytes(list);
    EXPECT_NE(csv.find(nearName + "," + utf8(live)), std::string::npos) << csv;

    press(L"HOME");
    ASSERT_TRUE(ui::waitUntil([&] { return !ui::isVisible(blockGroup()); }));
    ui::settle(main);
    const std::vector<BlockLine> blocks = readBlockFile(blockFile);
    ASSERT_EQ(blocks.size(), 4u) << readFileBytes(blockFile);
    const BlockLine* stored = blockNamed(blocks, "既存");
    const BlockLine* moved = blockNamed(blocks, nearName);
    const BlockLine* drawn = blockNamed(blocks, "西-1");
    const BlockLine* copy = blockNamed(blocks, "北\xE3\x80\x80" "1");
    ASSERT_TRUE(stored && moved && drawn && copy) << readFileBytes(blockFile);
    EXPECT_EQ(blockNamed(blocks, farName), nullptr);
    EXPECT_EQ(stored->splitX, 4);
    EXPECT_EQ(stored->splitY, 2);
    EXPECT_EQ(drawn->splitX, 0);
    // The copy has the drawn block's shape, moved (the file keeps 6 decimals).
    for (int k = 1; k < 4; ++k) {
        EXPECT_NEAR(copy->corners[2 * k] - copy->corners[0], drawn->corners[2 * k] - drawn->corners[0], 1e-5);
        EXPECT_NEAR(copy->corners[2 * k + 1] - copy->corners[1], drawn->corners[2 * k + 1] - drawn->corners[1], 1e-5);
    }
    EXPECT_GT(std::fabs(copy->corners[0] - drawn->corners[0]), 1.0);
    // The moved column lies on the first hotspot.
    EXPECT_LT(moved->corners[0], hotspots[0].x);
    EXPECT_GT(moved->corners[4], hotspots[0].x);
}

// A name longer than the block file keeps was taken whole, saved, and came
// back cut at the next opening. The field now holds what the file keeps: a
// name typed to the limit with a surrogate pair at its end, and one pasted
// with the pair across the limit, come back from a new start of the program
// as the field showed them.
TEST_F(ManagementNumbers, NamesAtTheFieldsLimitComeBackAfterTheProgramStartsAgain)
{
    const TextsAtLimit texts = textsAtLimit(99);
    const std::wstring* kept = texts.kept;
    // The stored block split in two, west and east.
    const double middle = (seeded[0] + seeded[2]) / 2;
    const double west[2] = {seeded[0], middle}, east[2] = {middle, seeded[2]};
    std::string lines;
    for (int b = 0; b < 2; ++b) {
        char line[400];
        std::snprintf(line, sizeof line, "%s 0,%f,%f,%f,%f,%f,%f,%f,%f,0,0\n", b ? "乙" : "甲", west[b], seeded[1],
                      west[b], seeded[3], east[b], seeded[3], east[b], seeded[1]);
        lines += line;
    }
    ASSERT_TRUE(writeFileBytes(blockFile, lines));
    const double centreY = (seeded[1] + seeded[3]) / 2;
    const auto centreOf = [&](int b) { return view.pixel((west[b] + east[b]) / 2, centreY); };

    ASSERT_TRUE(openFolder());
    measureCanvas();
    ui::setTopmost(main, true);
    press(L"管理番号入力");
    ASSERT_TRUE(ui::waitUntil([&] { return ui::isVisible(blockGroup()); }));
    for (int b = 0; b < 2; ++b) {
        SCOPED_TRACE(b ? "pasted" : "typed");
        clickAt(centreOf(b));
        HWND field = nameField();
        ASSERT_TRUE(ui::waitUntil([&] { return ui::text(field) == (b ? L"乙" : L"甲"); })) << utf8(ui::text(field));
        send(field, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        send(field, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        send(field, EM_SETSEL, 0, -1);
        ASSERT_TRUE(b ? ui::paste(field, texts.pasted) : ui::typeCharacters(field, texts.typed));
        EXPECT_TRUE(ui::waitUntil([&] { return ui::text(field) == kept[b]; })) << ui::text(field).size();
        key(field, VK_RETURN);
        ui::settle(main, 12);
    }
    screenshot(main, L"management-numbers-long-names");
    press(L"HOME");
    ASSERT_TRUE(ui::waitUntil([&] { return !ui::isVisible(blockGroup()); }));
    ui::settle(main);
    const std::string savedBytes = readFileBytes(blockFile);
    const std::vector<BlockLine> saved = readBlockFile(blockFile);
    ASSERT_EQ(saved.size(), 2u) << savedBytes;
    for (int b = 0; b < 2; ++b)
        EXPECT_EQ(saved[b].name, utf8(kept[b])) << b;
    ASSERT_TRUE(ui::postClose(main));
    ASSERT_TRUE(run.program.waitForExit());

    ProgramRun again;
    ASSERT_TRUE(again.start());
    main = again.mainWindow;
    ASSERT_TRUE(again.openFolder(plantFolder.path(), 120000));
    measureCanvas();
    ui::setTopmost(main, true);
    press(L"管理番号入力");
    ASSERT_TRUE(ui::waitUntil([&] { return ui::isVisible(blockGroup()); }));
    for (int b = 0; b < 2; ++b) {
        clickAt(centreOf(b));
        EXPECT_TRUE(ui::waitUntil([&] { return ui::text(nameField()) == kept[b]; })) << b;
    }
    press(L"HOME");
    ASSERT_TRUE(ui::waitUntil([&] { return !ui::isVisible(blockGroup()); }));
    ui::settle(main);
    EXPECT_EQ(readFileBytes(blockFile), savedBytes) << "the second start changed nothing";
}

// The copy selection names blocks by index: made in one folder, it selects
// nothing in the next one, nor after leaving the mode and coming back.
TEST_F(ManagementNumbers, TheCopySelectionEndsWithTheModeAndTheFolder)
{
    // A second folder, the same plant with the same stored block.
    TempDir second{L"plant2"};
    namespace fs = std::filesystem;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(plantFolder.path())) {
        const fs::path to = fs::path(second.path()) / fs::relative(entry.path(), plantFolder.path());
        if (entry.is_directory())
            fs::create_directories(to);
        else
            fs::copy_file(entry.path(), to);
    }
    const std::wstring secondBlocks = second.path() + blockFile.substr(plantFolder.path().size());
    ASSERT_EQ(readBlockFile(secondBlocks).size(), 1u);
    ASSERT_TRUE(openFolder());
    measureCanvas();
    ui::setTopmost(main, true);

    const struct {
        const wchar_t* folder;
        const std::wstring* blocks;
    } cases[] = {{nullptr, &blockFile}, {second.path().c_str(), &secondBlocks}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder ? "another folder opened" : "the mode left and entered again");
        press(L"管理番号入力");
        ASSERT_TRUE(ui::waitUntil([&] { return ui::isVisible(blockGroup()); }));
        pressRadio(L"コピーモード");
        // The stored block lies wholly inside the drag: it is selected.
        const POINT a = view.pixel(seeded[0], seeded[1]), b = view.pixel(seeded[2], seeded[3]);
        drag(POINT{std::min(a.x, b.x) - 8, std::min(a.y, b.y) - 8}, POINT{std::max(a.x, b.x) + 8, std::max(a.y, b.y) + 8});
        screenshot(main, c.folder ? L"management-numbers-selected-before-opening" : L"management-numbers-selected");
        press(L"HOME");
        ASSERT_TRUE(ui::waitUntil([&] { return !ui::isVisible(blockGroup()); }));
        if (c.folder) {
            ASSERT_TRUE(run.openFolder(c.folder, 120000));
        }
        press(L"管理番号入力");
        ASSERT_TRUE(ui::waitUntil([&] { return ui::isVisible(blockGroup()); }));
        screenshot(main, c.folder ? L"management-numbers-after-opening" : L"management-numbers-entered-again");
        key(main, VK_DELETE);
        press(L"HOME");
        ASSERT_TRUE(ui::waitUntil([&] { return !ui::isVisible(blockGroup()); }));
        ui::settle(main);
        EXPECT_EQ(readBlockFile(*c.blocks).size(), 1u) << readFileBytes(*c.blocks);
    }
}

}  // namespace
