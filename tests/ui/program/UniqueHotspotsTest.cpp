// The unique hotspots on the real program after the pictures move and after
// the feature-point job links them: once rotation and height is left after
// a turn of every picture, the report's coordinates are those a fresh
// opening of the folder gives; after the feature-point job, so is the total.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "GdiplusSession.h"
#include "Plant.h"
#include "ProgramRun.h"
#include "TempDir.h"
#include "UiDriver.h"
#include "WorkbookOpener.h"

namespace {

// Picked hotspots lie at least this far from their frame's centre, so that
// a turn of the pictures moves them by metres.
const int kPickDistance = 150;
const int kPicks = 3;
// Presses of "回転→" (0.25 degrees each) before the turn is applied to all.
const int kTurnSteps = 40;
const double kPi = 3.14159265358979323846;
// Degrees of latitude in one metre, near enough for tolerances.
const double kDegreesPerMetre = 1.0 / 111000;

struct Coordinates {
    double longitude;
    double latitude;
};

// The plant as a converted folder with the hotspots its frames show, and a
// report list of up to three unique hotspots far from their frames' centres
// (unlinked, they are numbered from the last picture to the first).
bool writeTurnPlant(const std::wstring& folder)
{
    GdiplusSession gdiplus;
    PlantSpec spec;
    spec.lines = 2;
    spec.shotsPerLine = 3;
    spec.groundHotspotChance = 0.6;
    const PlantTruth plant = makePlant(spec);
    if (!writePlantFolder(folder, plant))
        return false;
    std::string hotspots, picks;
    int picked = 0;
    const int n = static_cast<int>(plant.frames.size());
    for (int k = 0, p = n - 1; p >= 0; --p) {
        const std::vector<PlantFramePoint>& points = plant.frames[p].wholeFrame;
        for (int j = 0; j < static_cast<int>(points.size()); ++j, ++k) {
            const int dx = points[j].x - spec.frameWidth / 2, dy = points[j].y - spec.frameHeight / 2;
            if (picked == kPicks || dx * dx + dy * dy < kPickDistance * kPickDistance)
                continue;
            char line[128];
            snprintf(line, sizeof line,
                     "hotspotId : %d, viewRatio : 1.000000, picnum : %d, hotnum : %d, bestpicnum : %d\n", k, p, j, p);
            picks += line;
            ++picked;
        }
    }
    for (int p = 0; p < n; ++p) {
        int j = 0;
        for (const PlantFramePoint& point : plant.frames[p].wholeFrame) {
            char line[96];
            snprintf(line, sizeof line, "%d-%d,x:%d,y:%d,enable:2\n", p, j++, point.x, point.y);
            hotspots += line;
        }
    }
    const std::wstring cache = folder + L"\\cache";
    CreateDirectoryW(cache.c_str(), nullptr);
    return picked == kPicks && writeFileBytes(cache + L"\\Tavrelo_Hotspot.txt", hotspots)
           && writeFileBytes(cache + L"\\Hotspot_Id_List.txt", picks);
}

// The coordinates of each line of a hotspot details file.
std::vector<Coordinates> detailCoordinates(const std::string& text)
{
    std::vector<Coordinates> out;
    for (size_t at = 0; (at = text.find("longitude:", at)) != std::string::npos; ++at) {
        Coordinates c{};
        if (sscanf(text.c_str() + at, "longitude:%lf,latitude:%lf", &c.longitude, &c.latitude) == 2)
            out.push_back(c);
    }
    return out;
}

class UniqueHotspots : public testing::Test {
protected:
    void SetUp() override
    {
        folder = first.exeFolder.path() + L"\\plant";
        CreateDirectoryW(folder.c_str(), nullptr);
        ASSERT_TRUE(writeTurnPlant(folder));
        opener = std::make_unique<TempDir>(L"opener");
        ASSERT_TRUE(installWorkbookOpener(*opener));
        log = opener->file(L"opened.txt");
    }

    static bool open(ProgramRun& run, const std::wstring& path)
    {
        if (!run.start())
            return false;
        ui::setTopmost(run.mainWindow, true);
        return run.openFolder(path, 120000) && run.idle();
    }
    static HWND visibleButton(ProgramRun& run, const wchar_t* text)
    {
        ui::Match match = ui::byClass(L"Button", text);
        match.visibleOnly = true;
        return ui::find(run.mainWindow, match);
    }
    static bool press(ProgramRun& run, const wchar_t* text)
    {
        HWND button = visibleButton(run, text);
        return button && ui::waitUntil([&] { return ui::isEnabled(button); }, ui::kTimeout) && ui::click(button)
               && ui::settle(run.mainWindow);
    }
    // A picture selected on the main canvas (Shift and a click in the
    // middle of the overview). Another click on the selected picture keeps
    // it: a click whose Shift the program did not see yet is given again.
    static bool selectPicture(ProgramRun& run)
    {
        HWND canvas = ui::find(run.mainWindow, ui::byClassAt(L"Static", 5, 5));
        HWND rotation = visibleButton(run, L"画像補正(回転、高度)");
        if (!canvas || !rotation)
            return false;
        SIZE size = ui::clientSize(canvas);
        for (int attempt = 0; attempt < 3; ++attempt)
            if (ui::sendClick(canvas, size.cx / 2, size.cy / 2, {VK_SHIFT})
                && ui::waitUntil([&] { return ui::isEnabled(rotation); }, ui::kTimeout))
                return true;
        return false;
    }
    // The report through the report button, its save dialog and the two data
    // dialogs; the coordinates of the details file written beside it.
    std::vector<Coordinates> writeReport(ProgramRun& run, const TempDir& reports)
    {
        const size_t openedBefore = openedWorkbooks(log).size();
        const std::wstring workbook = reports.file(L"report.xlsm");
        if (!press(run, L"報告書出力"))
            return {};
        HWND dialog = run.program.waitForWindow(L"#32770", L"報告書出力");
        if (!dialog || !ui::click(ui::find(dialog, ui::byId(10209))))
            return {};
        HWND files = ui::waitForFileDialog(run.program);
        if (!files || !ui::chooseFile(files, workbook)
            || !ui::waitUntil([&] { return ui::text(ui::find(dialog, ui::byId(10208))) == workbook; }))
            return {};
        if (!ui::click(ui::find(dialog, ui::byId(IDOK))))
            return {};
        for (const wchar_t* title : {L"報告書作成用データ登録1", L"報告書作成用データ登録2"}) {
            HWND data = run.program.waitForWindow(L"#32770", title);
            if (!data || !ui::click(ui::find(data, ui::byId(IDOK))))
                return {};
        }
        if (!ui::waitUntil([&] { return openedWorkbooks(log).size() > openedBefore; }, 120000, 100) || !run.idle())
            return {};
        return detailCoordinates(readFileBytes(reports.file(L"Result_Report2_Data.txt")));
    }
    // The hotspot total of the HOME panel.
    static std::wstring homeTotal(ProgramRun& run)
    {
        HWND label = ui::find(run.mainWindow, ui::byClass(L"Static", L"ホットスポット総数:"));
        return label ? ui::text(GetWindow(label, GW_HWNDNEXT)) : L"";
    }
    void screenshot(ProgramRun& run, const std::wstring& name)
    {
        ui::settle(run.mainWindow);
        Sleep(300);
        EXPECT_TRUE(ui::saveWindowScreenshot(run.mainWindow, ui::executableFolder() + L"\\" + name + L"-"
                                                                 + std::to_wstring(GetSystemMetrics(SM_CXSCREEN))
                                                                 + L".png"));
    }

    GdiplusSession gdiplus;
    ProgramRun first;
    std::wstring folder;
    std::unique_ptr<TempDir> opener;
    std::wstring log;
};

TEST_F(UniqueHotspots, AfterATurnOfAllPicturesTheReportHasTheCoordinatesOfAFreshOpening)
{
    ASSERT_TRUE(open(first, folder));
    TempDir beforeTurn(L"report"), afterTurn(L"report"), reopened(L"report");
    const std::vector<Coordinates> before = writeReport(first, beforeTurn);
    ASSERT_EQ(before.size(), static_cast<size_t>(kPicks));

    // Every picture turned by ten degrees more than the one selected.
    ASSERT_TRUE(selectPicture(first));
    ASSERT_TRUE(press(first, L"画像補正(回転、高度)"));
    for (int i = 0; i < kTurnSteps; ++i)
        ASSERT_TRUE(press(first, L"回転→"));
    HWND all = visibleButton(first, L"角度一括適用");
    ASSERT_TRUE(all && ui::click(all));
    EXPECT_FALSE(ui::answerNextMessageBox(first.program, IDYES).empty());
    ASSERT_TRUE(first.idle());
    ASSERT_TRUE(press(first, L"HOME"));
    ASSERT_TRUE(first.idle());
    screenshot(first, L"home-after-turn");
    const std::vector<Coordinates> turned = writeReport(first, afterTurn);
    ASSERT_EQ(turned.size(), before.size());
    ASSERT_TRUE(ui::postClose(first.mainWindow));
    ASSERT_TRUE(first.program.waitForExit());

    ProgramRun second;
    ASSERT_TRUE(open(second, folder));
    const std::vector<Coordinates> fresh = writeReport(second, reopened);
    ASSERT_EQ(fresh.size(), before.size());
    for (size_t k = 0; k < before.size(); ++k) {
        SCOPED_TRACE(k);
        const double moved = std::hypot(turned[k].latitude - before[k].latitude,
                                        (turned[k].longitude - before[k].longitude) * std::cos(before[k].latitude * kPi / 180));
        EXPECT_GT(moved, 0.5 * kDegreesPerMetre) << "the turn moves a hotspot far from its frame's centre";
        // The position file keeps the positions to a few decimals: the
        // reopened folder may place them a little apart.
        EXPECT_NEAR(turned[k].latitude, fresh[k].latitude, 0.05 * kDegreesPerMetre);
        EXPECT_NEAR(turned[k].longitude, fresh[k].longitude, 0.05 * kDegreesPerMetre);
    }
}

TEST_F(UniqueHotspots, AfterTheFeaturePointJobTheTotalIsThatOfAFreshOpening)
{
    ASSERT_TRUE(open(first, folder));
    const std::wstring before = homeTotal(first);
    ASSERT_FALSE(before.empty());
    ASSERT_TRUE(press(first, L"特徴点検出"));
    EXPECT_FALSE(ui::answerNextMessageBox(first.program, IDYES).empty());
    ASSERT_TRUE(first.idle());
    const std::wstring linked = homeTotal(first);
    screenshot(first, L"home-after-feature-points");
    // The pictures overlap: the links the job adds merge hotspots seen twice.
    EXPECT_LT(std::stoi(linked), std::stoi(before));
    ASSERT_TRUE(ui::postClose(first.mainWindow));
    ASSERT_TRUE(first.program.waitForExit());

    ProgramRun second;
    ASSERT_TRUE(open(second, folder));
    EXPECT_EQ(homeTotal(second), linked);
}

}  // namespace
