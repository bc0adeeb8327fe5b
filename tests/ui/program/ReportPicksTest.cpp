// Report hotspots picked in HOME on the real program. A pick linked in
// hotspot correction to a hotspot of a later picture, which from then on
// numbers the link group: HOME still draws the pick, picking the group
// again keeps one entry, Ctrl on another hotspot leaves it, and the
// report's details and crops are those of the group, not of the hotspot
// that took the pick's old number. And a folder opened after one with picks
// shows none of them unless it has its own. A list file with a damaged line
// stays as it is until the first pick after it, which keeps a copy.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "GdiplusSession.h"
#include "Plant.h"
#include "ProgramRun.h"
#include "Projection.h"
#include "TempDir.h"
#include "UiDriver.h"
#include "WorkbookOpener.h"

namespace {

// Ring colours: HOME's unlisted and hot unlisted hotspots, HOME's listed
// ones, and hotspot correction's enabled hotspots, plain and hot.
const std::vector<unsigned> kUnlistedRings{0x0060FF, 0x00FFFF};
const std::vector<unsigned> kListedRings{0xFF9600};
const std::vector<unsigned> kCorrectionRings{0xFF0000, 0x600000};
const unsigned kBestPictureDot = 0xFAD200;  // minimap: (250, 210, 0)
const wchar_t kUnlinkedPictures[] = L"リンクされていない画像があるため、撮影位置補正が実行できません。";

int lineCount(const std::string& text)
{
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// Plant metres (x east, y north) of a details line's longitude and latitude.
bool detailsPoint(const PlantSpec& spec, const std::string& line, double* x, double* y)
{
    double lon = 0, lat = 0;
    if (std::sscanf(line.c_str(), "longitude:%lf,latitude:%lf,", &lon, &lat) != 2)
        return false;
    ll2xy(lat * kPi / 180, lon * kPi / 180, spec.originLat * kPi / 180, spec.originLon * kPi / 180, y, x);
    return true;
}

}  // namespace

class ReportPicks : public testing::Test {
protected:
    void SetUp() override
    {
        folder = freshRootFolder(L"vt25p_");
        spec = lineOfThreeShots();
        const PlantTruth plant = makePlant(spec);
        ASSERT_TRUE(writePlantFolder(folder, plant));
        // The middle picture shows the picked hotspot P and, south-east of
        // it, a candidate C beyond the last picture (which a link would
        // otherwise make a deletion candidate); the last picture shows the
        // hotspot L 4 m north of P.
        const PlantShot& middle = plant.shots[1];
        picked = cv::Point2d(middle.x - 3, middle.y + 1);
        later = picked + cv::Point2d(0, 4);
        other = cv::Point2d(middle.x + 3, middle.y - 6);
        cv::Point2d p = plantFramePoint(plant, 1, picked.x, picked.y);
        cv::Point2d c = plantFramePoint(plant, 1, other.x, other.y);
        cv::Point2d l = plantFramePoint(plant, 2, later.x, later.y);
        char text[256];
        std::snprintf(text, sizeof text,
                      "1-0,x:%d,y:%d,enable:2\n1-1,x:%d,y:%d,enable:1\n2-0,x:%d,y:%d,enable:2\n",
                      static_cast<int>(p.x), static_cast<int>(p.y), static_cast<int>(c.x), static_cast<int>(c.y),
                      static_cast<int>(l.x), static_cast<int>(l.y));
        CreateDirectoryW((folder + L"\\cache").c_str(), nullptr);
        ASSERT_TRUE(writeFileBytes(folder + L"\\cache\\Tavrelo_Hotspot.txt", text));

        reports = std::make_unique<TempDir>(L"reports");
        opener = std::make_unique<TempDir>(L"opener");
        ASSERT_TRUE(installWorkbookOpener(*opener));

        ASSERT_TRUE(run.start());
        window = run.mainWindow;
        ui::setTopmost(window, true);
        ASSERT_TRUE(run.openFolder(folder, 120000));
        ASSERT_TRUE(ui::settle(window));
        canvas = ui::find(window, ui::byClassAt(L"Static", 5, 5));
        ASSERT_NE(canvas, nullptr);
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        if (!second.empty())
            std::filesystem::remove_all(second, ignored);
    }

    // The rings of the colours once they are drawn as `shown` takes, those
    // less than `reach` from the canvas centre when it is given.
    std::vector<POINT> rings(const std::vector<unsigned>& colours, const RingsShown& shown, long reach = -1)
    {
        return ringsOnceDrawn(window, canvas, colours, shown, reach);
    }
    bool statusButton(const wchar_t* text)
    {
        HWND button = ui::find(window, ui::byClass(L"Button", text));
        return button && ui::click(button) && ui::settle(window);
    }
    void click(POINT p)
    {
        ASSERT_TRUE(ui::postMouse(canvas, WM_MOUSEMOVE, p.x, p.y));
        ASSERT_TRUE(ui::postClick(canvas, p.x, p.y));
        ASSERT_TRUE(ui::settle(window));
    }
    std::string listFile() { return readFileBytes(folder + L"\\cache\\Hotspot_Id_List.txt"); }
    // Pixels of the minimap's best-picture colour.
    int bestPictureDots()
    {
        HWND miniMap = homeMiniMap(window, canvas);
        ui::ClientPicture picture;
        if (!miniMap || !ui::settle(window) || !ui::clientPixels(miniMap, &picture))
            return -1;
        return static_cast<int>(std::count(picture.pixels.begin(), picture.pixels.end(), kBestPictureDot));
    }
    void screenshot(const wchar_t* name)
    {
        EXPECT_TRUE(ui::saveWindowScreenshot(window, ui::executableFolder() + L"\\" + name + L"-"
                                                         + std::to_wstring(GetSystemMetrics(SM_CXSCREEN)) + L"x"
                                                         + std::to_wstring(GetSystemMetrics(SM_CYSCREEN)) + L".png"));
    }
    // The report through its three dialogs, each confirmed as it stands;
    // true once the workbook was handed to its program.
    bool writeReport()
    {
        HWND button = ui::waitForChild(window, ui::byClass(L"Button", L"報告書出力"));
        if (!button || !ui::click(button))
            return false;
        HWND dialog = run.program.waitForWindow(L"#32770", L"報告書出力");
        HWND change = dialog ? ui::find(dialog, ui::byId(10209)) : nullptr;
        if (!change || !ui::click(change))
            return false;
        const std::wstring report = reports->file(L"report.xlsm");
        HWND files = ui::waitForFileDialog(run.program);
        if (!files || !ui::chooseFile(files, report)
            || !ui::waitUntil([&] { return ui::text(ui::find(dialog, ui::byId(10208))) == report; })
            || !ui::click(ui::find(dialog, ui::byId(IDOK))))
            return false;
        for (const wchar_t* title : {L"報告書作成用データ登録1", L"報告書作成用データ登録2"}) {
            HWND next = run.program.waitForWindow(L"#32770", title);
            if (!next || !ui::click(ui::find(next, ui::byId(IDOK))))
                return false;
        }
        const std::wstring log = opener->file(L"opened.txt");
        return ui::waitUntil([&] { return !openedWorkbooks(log).empty(); }, 90000, 100);
    }

    GdiplusSession gdiplus;
    PlantSpec spec;
    cv::Point2d picked, later, other;
    std::wstring folder, second;
    std::unique_ptr<TempDir> reports, opener;
    ProgramRun run;
    HWND window = nullptr, canvas = nullptr;
};

TEST_F(ReportPicks, APickLinkedToALaterPictureKeepsItsEntryAndItsReport)
{
    // HOME: L above P, C right of both (north is up, the plant turned a little).
    std::vector<POINT> home = rings(kUnlistedRings, ringCount(3));
    ASSERT_EQ(home.size(), 3u);
    std::sort(home.begin(), home.end(), [](POINT a, POINT b) { return a.x < b.x; });
    const POINT c = home[2];
    const POINT p = home[0].y > home[1].y ? home[0] : home[1];
    const POINT l = home[0].y > home[1].y ? home[1] : home[0];
    ASSERT_TRUE(ui::sendDoubleClick(canvas, p.x, p.y));
    ASSERT_TRUE(ui::waitUntil([&] { return lineCount(listFile()) == 1; }, ui::kTimeout));
    const std::string firstPick = listFile();

    // Hotspot correction on the middle picture: Shift and a click in the
    // middle of the view pick the last picture, the button the one before.
    SIZE size = ui::clientSize(canvas);
    ASSERT_TRUE(ui::sendClick(canvas, size.cx / 2, size.cy / 2, {VK_SHIFT}));
    ASSERT_TRUE(ui::settle(window));
    ASSERT_TRUE(statusButton(L"ホットスポット補正"));
    ui::Match previous = ui::byClass(L"Button", L"<< 前画像");
    previous.visibleOnly = true;
    HWND back = ui::find(window, previous);
    ASSERT_TRUE(back && ui::click(back) && ui::settle(window));
    // The link display shows the two enabled hotspots, P in the middle and L
    // in the neighbour slot a third of the canvas away (the legend in the
    // corner, further out, has a ring of the same colour).
    ASSERT_TRUE(ui::postWheel(window, -120, size.cx / 2, size.cy / 2) && ui::settle(window));
    std::vector<POINT> shown = rings(kCorrectionRings, ringCount(2), size.cx * 40 / 100);
    screenshot(L"picks-link-display");
    ASSERT_EQ(shown.size(), 2u);
    const POINT middle{size.cx / 2, size.cy / 2};
    if (apart(shown[1], middle) < apart(shown[0], middle))
        std::swap(shown[0], shown[1]);
    ASSERT_LT(apart(shown[0], middle), size.cx / 6) << "P lies in the middle picture";
    click(shown[0]);
    click(shown[1]);
    // The link's red line crosses the middle between the two rings.
    const POINT half{(shown[0].x + shown[1].x) / 2, (shown[0].y + shown[1].y) / 2};
    EXPECT_TRUE(ui::waitUntil(
        [&] {
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    if (ui::clientPixel(canvas, half.x + dx, half.y + dy) == kCorrectionRings[0])
                        return true;
            return false;
        },
        5000, 50));
    screenshot(L"picks-linked");
    ASSERT_TRUE(statusButton(L"HOME"));
    EXPECT_EQ(ui::answerNextMessageBox(run.program, IDNO, 20000).substr(0, 10),
              std::wstring(kUnlinkedPictures).substr(0, 10));
    // A click without Shift clears the selection, whose picture covers the rings.
    ASSERT_TRUE(ui::sendClick(canvas, 5, 5));

    // The group is drawn where L is, as the pick, and C is not.
    std::vector<POINT> listed = rings(kListedRings, ringsAt({l}, 4));
    screenshot(L"picks-home-after-link");
    ASSERT_EQ(listed.size(), 1u) << "the pick's ring";
    EXPECT_LE(apart(listed[0], l), 4);
    EXPECT_GT(apart(listed[0], c), 20);
    // Picking the group again changes its entry; Ctrl on C takes nothing back.
    ASSERT_TRUE(ui::sendDoubleClick(canvas, listed[0].x, listed[0].y));
    ASSERT_TRUE(ui::settle(window));
    ASSERT_TRUE(ui::sendDoubleClick(canvas, c.x, c.y, {VK_CONTROL}));
    ASSERT_TRUE(ui::settle(window));
    const std::string list = listFile();
    EXPECT_EQ(lineCount(list), 1) << list;
    EXPECT_EQ(list.substr(list.find(", picnum")), firstPick.substr(firstPick.find(", picnum"))) << list;

    ASSERT_TRUE(writeReport());
    const std::string details = readFileBytes(reports->file(L"Result_Report2_Data.txt"));
    ASSERT_EQ(lineCount(details), 1) << details;
    double x = 0, y = 0;
    ASSERT_TRUE(detailsPoint(spec, details, &x, &y)) << details;
    EXPECT_LT(std::hypot(x - later.x, y - later.y), 1.5) << details;
    EXPECT_GT(std::hypot(x - other.x, y - other.y), 4.0) << details;
    const std::wstring cache = folder + L"\\cache\\";
    EXPECT_FALSE(readFileBytes(cache + L"HD0000IR.jpg").empty());
    EXPECT_FALSE(readFileBytes(cache + L"HD0000VB.jpg").empty());
    EXPECT_EQ(GetFileAttributesW((cache + L"HD0001IR.jpg").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(ReportPicks, AFolderOpenedAfterOneWithPicksShowsNoneOfThem)
{
    std::vector<POINT> home = rings(kUnlistedRings, ringCount(3));
    ASSERT_EQ(home.size(), 3u);
    ASSERT_TRUE(ui::sendDoubleClick(canvas, home[0].x, home[0].y));
    ASSERT_TRUE(ui::waitUntil([&] { return lineCount(listFile()) == 1; }, ui::kTimeout));
    ASSERT_TRUE(ui::waitUntil([&] { return bestPictureDots() > 0; }, ui::kTimeout)) << "the pick's best picture";

    // A newly converted folder: no hotspot file, no list file.
    second = freshRootFolder(L"vt25q_");
    ASSERT_TRUE(writePlantFolder(second, makePlant(spec)));
    ASSERT_TRUE(run.openFolder(second, 120000));
    EXPECT_EQ(bestPictureDots(), 0);
    screenshot(L"picks-next-folder");
    EXPECT_EQ(GetFileAttributesW((second + L"\\cache\\Hotspot_Id_List.txt").c_str()), INVALID_FILE_ATTRIBUTES);

    // The first folder's own list comes back with it.
    ASSERT_TRUE(run.openFolder(folder, 120000));
    EXPECT_TRUE(ui::waitUntil([&] { return bestPictureDots() > 0; }, ui::kTimeout));
}

// A list with a damaged line, whose first entry carries an out-of-date
// number that the drawing renews: an opening and a close leave it byte for
// byte; the first pick after it keeps it as ".bak" and writes the list anew.
// An inverted colour-scale range beside it opens as the data's range and
// stays as it is too.
TEST_F(ReportPicks, ADamagedListStaysThroughAnOpeningAndThePickAfterItKeepsACopy)
{
    // The colour scale as the data's range sets it.
    auto fields = [&] {
        std::vector<std::wstring> texts;
        for (HWND edit : ui::findAll(window, ui::byClass(L"Edit")))
            texts.push_back(ui::text(edit));
        return texts;
    };
    const std::vector<std::wstring> dataRange = fields();
    second = freshRootFolder(L"vt25q_");
    ASSERT_TRUE(writePlantFolder(second, makePlant(spec)));
    ASSERT_TRUE(run.openFolder(second, 120000));
    const std::wstring list = folder + L"\\cache\\Hotspot_Id_List.txt";
    const std::string damaged = "hotspotId : 0, viewRatio : 1.000000, picnum : 1, hotnum : 0, bestpicnum : 1\r\n"
                                "hotspotId : x\r\n"
                                "hotspotId : 0, viewRatio : 1.000000, picnum : 2, hotnum : 0, bestpicnum : 2\r\n"
                                "hotspotId : 2, viewRatio : 1.000000, picnum : 1, hotnum : 1, bestpicnum : 1\r\n";
    ASSERT_TRUE(writeFileBytes(list, damaged));
    // A colour scale running backwards is no range: the data's range shows.
    const std::wstring range = folder + L"\\cache\\TempRange.txt";
    const std::string inverted = "min:30,max:10,typ:1\r\n";
    ASSERT_TRUE(writeFileBytes(range, inverted));

    ASSERT_TRUE(run.openFolder(folder, 120000));
    EXPECT_EQ(rings(kListedRings, ringCount(1)).size(), 1u) << "the entry before the damaged line";
    EXPECT_EQ(fields(), dataRange);
    std::vector<POINT> unlisted = rings(kUnlistedRings, ringCount(2));
    screenshot(L"picks-damaged-list");
    ASSERT_EQ(unlisted.size(), 2u);
    ASSERT_TRUE(run.openFolder(second, 120000));
    EXPECT_EQ(listFile(), damaged) << "an opening, its drawing and the close";
    EXPECT_EQ(readFileBytes(range), inverted);
    EXPECT_EQ(GetFileAttributesW((list + L".bak").c_str()), INVALID_FILE_ATTRIBUTES);

    ASSERT_TRUE(run.openFolder(folder, 120000));
    unlisted = rings(kUnlistedRings, ringCount(2));
    ASSERT_EQ(unlisted.size(), 2u);
    ASSERT_TRUE(ui::sendDoubleClick(canvas, unlisted[0].x, unlisted[0].y));
    ASSERT_TRUE(ui::waitUntil([&] { return lineCount(listFile()) == 2; }, ui::kTimeout)) << listFile();
    EXPECT_EQ(readFileBytes(list + L".bak"), damaged) << "the original kept";
    EXPECT_EQ(rings(kListedRings, ringCount(2)).size(), 2u);
    screenshot(L"picks-after-damaged-list");
}
