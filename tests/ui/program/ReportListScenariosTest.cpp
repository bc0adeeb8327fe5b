// The report hotspot list through the edits of hotspots and links on the
// real program, one scenario a row: a plant of three pictures in one flight
// line with hotspots written at known ground points and picks made in an
// earlier session, one edit, then HOME, the report and a fresh opening of
// the folder. Each checks that every picked hotspot that still exists has
// one entry, that HOME rings it where its ground point lies, that the
// report's details line lies at that ground point, and that the list and
// the hotspot total are the same after the folder is opened again.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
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

class ReportListScenarios;

namespace {

// HOME's rings of unlisted hotspots (plain and hot) and of listed ones;
// hotspot correction's enabled hotspots (plain and hot); the single-picture
// window's rings.
const std::vector<unsigned> kUnlistedRings{0x0060FF, 0x00FFFF};
const std::vector<unsigned> kListedRings{0xFF9600};
const std::vector<unsigned> kCorrectionRings{0xFF0000, 0x600000};
const std::vector<unsigned> kPictureWindowRings{0xFF0000};
const wchar_t kCorrectionTitle[] = L"【ホットスポット補正】";

// A hotspot written into the hotspot file: its picture, its ground point
// as metres east and north of the middle picture's centre, its type and
// its link group in the link file (-1 unlinked). Hotspots of one picture
// take their indices in the order of the table.
struct Spot {
    int picture;
    double east, north;
    int type;
    int group;
};

struct Scenario {
    const char* name;
    std::vector<Spot> spots;
    // The picks of the earlier session, in list order: the spots picked and
    // the numbers stored with them.
    std::vector<std::pair<int, int>> picks;
    void (ReportListScenarios::*edit)();
    // The spots whose ground points the report's lines name afterwards.
    std::vector<int> reported;
};

void PrintTo(const Scenario& scenario, std::ostream* out)
{
    *out << scenario.name;
}

// A candidate of the last picture north of the middle picture's frame,
// numbered after the last picture's other hotspots; hidden in hotspot
// correction's link display.
const Spot kFar{2, 2, 15, 1, -1};

int lineCount(const std::string& text)
{
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// The hotspot total of the HOME panel.
std::wstring homeTotal(HWND window)
{
    HWND label = ui::find(window, ui::byClass(L"Static", L"ホットスポット総数:"));
    return label ? ui::text(GetWindow(label, GW_HWNDNEXT)) : L"";
}

// The main canvas as the plane shows on it: north up, `scale` pixels a
// metre, ground point (0, 0) at (x0, y0).
struct CanvasFit {
    double scale = 0, x0 = 0, y0 = 0, error = 1e300;
    POINT at(cv::Point2d g) const
    {
        return POINT{static_cast<LONG>(std::lround(x0 + scale * g.x)), static_cast<LONG>(std::lround(y0 - scale * g.y))};
    }
};

// The fit of rings to ground points over every order of the rings; the
// one with the least error and a positive scale.
CanvasFit fitCanvas(std::vector<POINT> rings, const std::vector<cv::Point2d>& ground)
{
    CanvasFit best;
    if (rings.size() != ground.size() || rings.size() < 2)
        return best;
    std::sort(rings.begin(), rings.end(), [](POINT a, POINT b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    do {
        // Least squares of u = x0 + s gx, v = y0 - s gy.
        const double n = static_cast<double>(rings.size());
        double mgx = 0, mgy = 0, mu = 0, mv = 0;
        for (size_t i = 0; i < rings.size(); ++i) {
            mgx += ground[i].x / n;
            mgy += ground[i].y / n;
            mu += rings[i].x / n;
            mv += rings[i].y / n;
        }
        double num = 0, den = 0;
        for (size_t i = 0; i < rings.size(); ++i) {
            num += (ground[i].x - mgx) * (rings[i].x - mu) - (ground[i].y - mgy) * (rings[i].y - mv);
            den += (ground[i].x - mgx) * (ground[i].x - mgx) + (ground[i].y - mgy) * (ground[i].y - mgy);
        }
        CanvasFit fit;
        fit.scale = den > 0 ? num / den : 0;
        fit.x0 = mu - fit.scale * mgx;
        fit.y0 = mv + fit.scale * mgy;
        fit.error = 0;
        for (size_t i = 0; i < rings.size(); ++i)
            fit.error = std::max<double>(fit.error, apart(fit.at(ground[i]), rings[i]));
        if (fit.scale > 0 && fit.error < best.error)
            best = fit;
    } while (std::next_permutation(rings.begin(), rings.end(),
                                   [](POINT a, POINT b) { return a.x != b.x ? a.x < b.x : a.y < b.y; }));
    return best;
}

}  // namespace

class ReportListScenarios : public testing::TestWithParam<Scenario> {
protected:
    void SetUp() override
    {
        const Scenario& s = GetParam();
        folder = freshRootFolder(L"vt37s_");
        spec = lineOfThreeShots();
        plant = makePlant(spec);
        ASSERT_TRUE(writePlantFolder(folder, plant));
        spots = s.spots;
        spots.push_back(kFar);
        std::string hotspots, links, list;
        std::vector<int> next(3, 0);
        for (const Spot& spot : spots) {
            const cv::Point2d g = ground(spot);
            const cv::Point2d f = plantFramePoint(plant, spot.picture, g.x, g.y);
            ASSERT_TRUE(f.x >= 0 && f.x < spec.frameWidth && f.y >= 0 && f.y < spec.frameHeight) << spot.picture;
            indices.push_back(next[spot.picture]++);
            char line[128];
            std::snprintf(line, sizeof line, "%d-%d,x:%d,y:%d,enable:%d\n", spot.picture, indices.back(),
                          static_cast<int>(f.x), static_cast<int>(f.y), spot.type);
            hotspots += line;
            if (spot.group >= 0) {
                std::snprintf(line, sizeof line, "%d,%d,%d\n", spot.group, spot.picture, indices.back());
                links += line;
            }
        }
        for (const auto& pick : s.picks) {
            char line[128];
            const Spot& spot = spots[pick.first];
            std::snprintf(line, sizeof line,
                          "hotspotId : %d, viewRatio : 1.000000, picnum : %d, hotnum : %d, bestpicnum : %d\n",
                          pick.second, spot.picture, indices[pick.first], spot.picture);
            list += line;
        }
        const std::wstring cache = folder + L"\\cache\\";
        CreateDirectoryW(cache.c_str(), nullptr);
        ASSERT_TRUE(writeFileBytes(cache + L"Tavrelo_Hotspot.txt", hotspots));
        ASSERT_TRUE(writeFileBytes(cache + L"Result_Hotspot_Link.txt", links));
        ASSERT_TRUE(writeFileBytes(cache + L"Hotspot_Id_List.txt", list));

        reports = std::make_unique<TempDir>(L"reports");
        opener = std::make_unique<TempDir>(L"opener");
        ASSERT_TRUE(installWorkbookOpener(*opener));
        ASSERT_TRUE(start());
    }
    void TearDown() override
    {
        run.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    cv::Point2d ground(const Spot& spot) const
    {
        return cv::Point2d(plant.shots[1].x + spot.east, plant.shots[1].y + spot.north);
    }
    // The ground points of the unique hotspots as the folder opens: each
    // counted spot unlinked, each group once.
    std::vector<cv::Point2d> uniqueGround() const
    {
        std::vector<cv::Point2d> points;
        std::vector<int> groups;
        for (int p = 2; p >= 0; --p)
            for (const Spot& spot : spots)
                if (spot.picture == p)
                    addUnique(spot, &points, &groups);
        return points;
    }
    void addUnique(const Spot& spot, std::vector<cv::Point2d>* points, std::vector<int>* groups) const
    {
        if (spot.type != 1 && spot.type != 2)
            return;
        if (spot.group >= 0) {
            if (std::find(groups->begin(), groups->end(), spot.group) != groups->end())
                return;
            groups->push_back(spot.group);
        }
        points->push_back(ground(spot));
    }

    bool start()
    {
        run = std::make_unique<ProgramRun>();
        if (!run->start())
            return false;
        window = run->mainWindow;
        ui::setTopmost(window, true);
        if (!run->openFolder(folder, 120000) || !run->idle())
            return false;
        canvas = ui::find(window, ui::byClassAt(L"Static", 5, 5));
        return canvas != nullptr;
    }
    bool closeProgram()
    {
        return ui::postClose(window) && run->program.waitForExit();
    }
    std::vector<POINT> homeRings(const std::vector<unsigned>& colours, const RingsShown& shown)
    {
        return ringsOnceDrawn(window, canvas, colours, shown);
    }
    std::wstring navigator()
    {
        for (HWND label : ui::findAll(window, ui::byClass(L"Static"))) {
            const std::wstring text = ui::text(label);
            if (text.compare(0, wcslen(kCorrectionTitle), kCorrectionTitle) == 0)
                return text;
        }
        return L"";
    }
    std::string listFile() { return readFileBytes(folder + L"\\cache\\Hotspot_Id_List.txt"); }
    void screenshot(const std::string& name)
    {
        ui::settle(window);
        const std::wstring wide(name.begin(), name.end());
        EXPECT_TRUE(ui::saveWindowScreenshot(window, ui::executableFolder() + L"\\report-list-" + wide + L"-"
                                                         + std::to_wstring(GetSystemMetrics(SM_CXSCREEN)) + L".png"));
    }

    // Hotspot correction on the middle picture: Shift and a click in the
    // middle of the overview pick the last picture, the button the one
    // before; the wheel turns on the link display.
    void enterCorrection()
    {
        SIZE size = ui::clientSize(canvas);
        ASSERT_TRUE(ui::sendClick(canvas, size.cx / 2, size.cy / 2, {VK_SHIFT}));
        ASSERT_TRUE(ui::settle(window));
        ASSERT_TRUE(run->press(L"ホットスポット補正"));
        ASSERT_TRUE(run->press(L"<< 前画像"));
        ASSERT_TRUE(ui::postWheel(window, -120, size.cx / 2, size.cy / 2) && ui::settle(window));
    }
    // The enabled hotspots of the link display near the middle once they
    // are as `expected`: the centre picture's first, then the neighbour's.
    std::vector<POINT> correctionRings(const RingsShown& expected)
    {
        SIZE size = ui::clientSize(canvas);
        std::vector<POINT> shown = ringsOnceDrawn(window, canvas, kCorrectionRings, expected, size.cx * 40 / 100);
        const POINT middle{size.cx / 2, size.cy / 2};
        std::sort(shown.begin(), shown.end(), [&](POINT a, POINT b) { return apart(a, middle) < apart(b, middle); });
        return shown;
    }
    // The centres of `count` rings of hotspot correction's radius in the
    // patch of their colour near the middle, found by the pixels lying on
    // their circles, nearest the middle first.
    std::vector<POINT> correctionRingCentres(size_t count)
    {
        const int radius = 10;
        SIZE size = ui::clientSize(canvas);
        const POINT middle{size.cx / 2, size.cy / 2};
        const long reach = size.cx * 40 / 100;
        ui::ClientPicture picture;
        if (!ui::settle(window) || !ui::clientPixels(canvas, &picture))
            return {};
        std::vector<POINT> on;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                if (std::find(kCorrectionRings.begin(), kCorrectionRings.end(), picture.at(x, y))
                        != kCorrectionRings.end()
                    && apart(POINT{x, y}, middle) < reach)
                    on.push_back(POINT{x, y});
        if (on.empty())
            return {};
        RECT box{on[0].x, on[0].y, on[0].x, on[0].y};
        for (POINT p : on) {
            box.left = std::min(box.left, p.x);
            box.top = std::min(box.top, p.y);
            box.right = std::max(box.right, p.x);
            box.bottom = std::max(box.bottom, p.y);
        }
        std::vector<std::pair<int, POINT>> scored;
        for (LONG y = box.top; y <= box.bottom; ++y)
            for (LONG x = box.left; x <= box.right; ++x) {
                int score = 0;
                for (POINT p : on)
                    score += std::abs(std::hypot(p.x - x, p.y - y) - radius) <= 1.5 ? 1 : 0;
                scored.push_back({score, POINT{x, y}});
            }
        std::sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        std::vector<POINT> centres;
        for (const auto& c : scored) {
            if (centres.size() == count || c.first < 2 * radius)
                break;
            bool close = false;
            for (POINT q : centres)
                close = close || apart(q, c.second) < 2 * radius;
            if (!close)
                centres.push_back(c.second);
        }
        std::sort(centres.begin(), centres.end(),
                  [&](POINT a, POINT b) { return apart(a, middle) < apart(b, middle); });
        return centres;
    }
    void clickAt(POINT p)
    {
        ASSERT_TRUE(ui::postMouse(canvas, WM_MOUSEMOVE, p.x, p.y));
        ASSERT_TRUE(ui::postClick(canvas, p.x, p.y));
        ASSERT_TRUE(ui::settle(window));
    }
    // Links the centre picture's enabled hotspot with the neighbour's.
    void linkTheTwo()
    {
        std::vector<POINT> shown = correctionRings(ringCount(2));
        ASSERT_EQ(shown.size(), 2u);
        clickAt(shown[0]);
        clickAt(shown[1]);
        ASSERT_TRUE(ui::waitUntil(
            [&] { return lineCount(readFileBytes(folder + L"\\cache\\Result_Hotspot_Link.txt")) == 2; }, 5000, 50));
    }
    // Back to HOME, every question on the way answered with No.
    void leaveAnsweringNo(HWND besides = nullptr)
    {
        ASSERT_TRUE(run->press(L"HOME"));
        EXPECT_TRUE(ui::waitUntil(
            [&] {
                HWND box = ui::waitForMessageBox(run->program, 200, besides);
                if (box && !ui::messageBoxText(box).empty())
                    ui::answerMessageBox(box, IDNO);
                return navigator().empty();
            },
            30000, 100));
        ASSERT_TRUE(run->idle(besides));
    }

public:
    // The edits of the table.
    void linkAndCloseInCorrection()
    {
        enterCorrection();
        linkTheTwo();
        ASSERT_TRUE(closeProgram());
        ASSERT_TRUE(start());
    }
    void removeALowerHotspotInThePictureWindowAfterLeaving()
    {
        enterCorrection();
        // The single-picture window of the centre picture.
        const SIZE size = ui::clientSize(canvas);
        HWND picture = run->openPictureWindow(canvas, POINT{size.cx / 2, size.cy / 2});
        ASSERT_NE(picture, nullptr);
        leaveAnsweringNo(picture);
        ASSERT_TRUE(IsWindow(picture));
        HWND box = ui::find(picture, ui::byClass(L"Static"));
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(ui::setTopmost(picture, true));
        // The lower hotspot (spot 0) lies east and south of the picked one
        // (spot 1); the picture is turned by less than a right angle.
        std::vector<POINT> shown = ringsOnceDrawn(window, box, kPictureWindowRings, ringCount(2));
        ASSERT_EQ(shown.size(), 2u);
        const cv::Point2d a = ground(spots[0]), b = ground(spots[1]);
        const cv::Point2d fa = plantFramePoint(plant, 1, a.x, a.y), fb = plantFramePoint(plant, 1, b.x, b.y);
        const double along = (fa.x - fb.x) * (shown[0].x - shown[1].x) + (fa.y - fb.y) * (shown[0].y - shown[1].y);
        const POINT lower = along > 0 ? shown[0] : shown[1];
        const POINT upper = along > 0 ? shown[1] : shown[0];
        ASSERT_TRUE(ui::postMouse(box, WM_MOUSEMOVE, lower.x, lower.y));
        ASSERT_TRUE(ui::postDoubleClick(box, lower.x, lower.y));
        ASSERT_TRUE(ui::settle(picture) && ui::settle(window));
        ASSERT_TRUE(run->idle(picture));
        // Above the main window again, should the edit have activated it.
        ASSERT_TRUE(ui::setTopmost(picture, true));
        // The upper ring stays where it was, the lower one has gone.
        EXPECT_EQ(ringsOnceDrawn(window, box, kPictureWindowRings, ringsAt({upper}, 3)).size(), 1u);
        ASSERT_TRUE(ui::postKey(picture, VK_ESCAPE));
        EXPECT_TRUE(ui::waitUntil([&] { return !IsWindow(picture); }, 5000, 50));
        ASSERT_TRUE(run->idle());
    }
    void removeAllKeypointsInCorrection()
    {
        enterCorrection();
        ASSERT_TRUE(run->press(L"特徴点全削除"));
        EXPECT_EQ(ui::answerNextMessageBox(run->program, IDYES, 20000), L"特徴点を全削除してよろしいですか?");
        ASSERT_TRUE(run->idle());
        leaveAnsweringNo();
    }
    void linkAndKeepTheDeletionCandidate()
    {
        enterCorrection();
        linkTheTwo();
        leaveAnsweringNo();
    }
    void removeThePickedMember()
    {
        enterCorrection();
        // The link's line joins the two rings into one patch of their colour.
        std::vector<POINT> shown = correctionRingCentres(2);
        ASSERT_EQ(shown.size(), 2u);
        ASSERT_TRUE(ui::postMouse(canvas, WM_MOUSEMOVE, shown[0].x, shown[0].y));
        ASSERT_TRUE(ui::postDoubleClick(canvas, shown[0].x, shown[0].y));
        ASSERT_TRUE(ui::settle(window));
        EXPECT_EQ(correctionRings(ringsAt({shown[1]}, 4)).size(), 1u) << "the other member stays";
        leaveAnsweringNo();
        // The pick moved to L, the last picture's first hotspot, and its
        // best picture, which the minimap marks, with it.
        EXPECT_TRUE(ui::waitUntil(
            [&] { return listFile().find("picnum : 2, hotnum : 0, bestpicnum : 2\r\n") != std::string::npos; },
            ui::kTimeout, 50))
            << listFile();
    }

protected:
    // The report through its three dialogs, each confirmed as it stands;
    // the details file written beside the workbook.
    std::string writeReport()
    {
        const std::wstring log = opener->file(L"opened.txt");
        const size_t openedBefore = openedWorkbooks(log).size();
        const std::wstring workbook = reports->file(L"report.xlsm");
        if (!run->press(L"報告書出力"))
            return "no report button";
        HWND dialog = run->program.waitForWindow(L"#32770", L"報告書出力");
        if (!dialog || !ui::click(ui::find(dialog, ui::byId(10209))))
            return "no report dialog";
        HWND files = ui::waitForFileDialog(run->program);
        if (!files || !ui::chooseFile(files, workbook)
            || !ui::waitUntil([&] { return ui::text(ui::find(dialog, ui::byId(10208))) == workbook; })
            || !ui::click(ui::find(dialog, ui::byId(IDOK))))
            return "no workbook path";
        for (const wchar_t* title : {L"報告書作成用データ登録1", L"報告書作成用データ登録2"}) {
            HWND next = run->program.waitForWindow(L"#32770", title);
            if (!next || !ui::click(ui::find(next, ui::byId(IDOK))))
                return "no data dialog";
        }
        if (!ui::waitUntil([&] { return openedWorkbooks(log).size() > openedBefore; }, 120000, 100) || !run->idle())
            return "no workbook opened";
        return readFileBytes(reports->file(L"Result_Report2_Data.txt"));
    }
    // Plant metres (x east, y north) of a details line's longitude and latitude.
    bool detailsPoint(const std::string& line, cv::Point2d* at) const
    {
        double lon = 0, lat = 0;
        if (std::sscanf(line.c_str(), "longitude:%lf,latitude:%lf,", &lon, &lat) != 2)
            return false;
        ll2xy(lat * kPi / 180, lon * kPi / 180, spec.originLat * kPi / 180, spec.originLon * kPi / 180, &at->y,
              &at->x);
        return true;
    }
    // HOME shows one listed ring at each reported spot's ground point.
    void expectListedRings(const CanvasFit& fit, const std::vector<int>& reported)
    {
        // A click without Shift clears the selection, whose picture covers the rings.
        ASSERT_TRUE(ui::sendClick(canvas, 5, 5));
        const long tolerance = std::max<long>(6, std::lround(fit.scale * 1.5));
        std::vector<POINT> expected;
        for (int r : reported)
            expected.push_back(fit.at(ground(spots[r])));
        const std::vector<POINT> listed = homeRings(kListedRings, ringsAt(expected, tolerance));
        EXPECT_EQ(listed.size(), reported.size());
        for (size_t k = 0; k < reported.size(); ++k) {
            long nearest = 1 << 30;
            for (POINT p : listed)
                nearest = std::min(nearest, apart(p, expected[k]));
            EXPECT_LE(nearest, tolerance) << "spot " << reported[k];
        }
    }

    GdiplusSession gdiplus;
    PlantSpec spec;
    PlantTruth plant;
    std::vector<Spot> spots;
    std::vector<int> indices;
    std::wstring folder;
    std::unique_ptr<TempDir> reports, opener;
    std::unique_ptr<ProgramRun> run;
    HWND window = nullptr, canvas = nullptr;
};

TEST_P(ReportListScenarios, EveryPickFollowsItsHotspotToTheReportAndTheNextOpening)
{
    const Scenario& s = GetParam();
    // Every unique hotspot's ring as the folder opens tells where the
    // ground points lie on the canvas.
    const std::vector<cv::Point2d> unique = uniqueGround();
    std::vector<unsigned> all = kUnlistedRings;
    all.insert(all.end(), kListedRings.begin(), kListedRings.end());
    const CanvasFit fit = fitCanvas(
        homeRings(all, [&](const std::vector<POINT>& rings) { return fitCanvas(rings, unique).error < 8; }), unique);
    ASSERT_LT(fit.error, 8) << "the rings as the folder opens";

    (this->*s.edit)();
    if (HasFatalFailure())
        return;
    expectListedRings(fit, s.reported);
    screenshot(s.name);
    const std::string list = listFile();
    EXPECT_EQ(lineCount(list), static_cast<int>(s.reported.size())) << list;
    const std::wstring total = homeTotal(window);

    const std::string details = writeReport();
    ASSERT_EQ(lineCount(details), static_cast<int>(s.reported.size())) << details;
    size_t at = 0;
    for (int r : s.reported) {
        cv::Point2d point;
        ASSERT_TRUE(detailsPoint(details.substr(at), &point)) << details;
        EXPECT_LT(std::hypot(point.x - ground(spots[r]).x, point.y - ground(spots[r]).y), 1.5)
            << "spot " << r << ": " << details.substr(at, details.find('\n', at) - at);
        at = details.find('\n', at) + 1;
    }
    const std::wstring cache = folder + L"\\cache\\";
    for (size_t n = 0; n < s.reported.size(); ++n) {
        wchar_t name[32];
        std::swprintf(name, 32, L"HD%04dIR.jpg", static_cast<int>(n));
        EXPECT_FALSE(readFileBytes(cache + name).empty()) << n;
    }

    ASSERT_TRUE(closeProgram());
    ASSERT_TRUE(start());
    EXPECT_EQ(homeTotal(window), total);
    EXPECT_EQ(listFile(), list) << "the opening renumbers nothing";
    expectListedRings(fit, s.reported);
}

// Spots of the middle picture (1) and the last (2); the ground point of a
// spot is in metres east and north of the middle picture's centre, the
// last picture's centre lying 8 m north of it. Unique hotspots are
// numbered from the last picture to the first: the last picture's spots,
// then the far candidate, then the middle picture's.
INSTANTIATE_TEST_SUITE_P(
    Edits, ReportListScenarios,
    testing::Values(
        // A candidate C picked as number 3 of (L, far, P, C); L and P linked
        // in hotspot correction lower the count to 3 (C is number 2), and
        // the program is closed there.
        Scenario{"link-close-in-correction",
                 {{1, -3, 1, 2, -1}, {1, 3, -6, 1, -1}, {2, -3, 5, 2, -1}},
                 {{1, 3}},
                 &ReportListScenarios::linkAndCloseInCorrection,
                 {1}},
        // P picked beside a lower hotspot A of its picture; hotspot
        // correction is left with the single-picture window open, where A
        // is removed.
        Scenario{"picture-window-after-correction",
                 {{1, 3, -3, 2, -1}, {1, -3, 1, 2, -1}},
                 {{1, 2}},
                 &ReportListScenarios::removeALowerHotspotInThePictureWindowAfterLeaving,
                 {1}},
        // Feature points K first, then hotspots Q, R and P added after them;
        // P picked; "特徴点全削除" in hotspot correction.
        Scenario{"remove-all-feature-points",
                 {{1, -5, -5, 3, -1}, {1, 5, 5, 3, -1}, {1, 2, -4, 2, -1}, {1, 4, 2, 2, -1}, {1, -3, 1, 2, -1}},
                 {{4, 3}},
                 &ReportListScenarios::removeAllKeypointsInCorrection,
                 {4}},
        // A candidate C that the last picture also shows, picked with P;
        // linking P and L makes C a deletion candidate, kept with No.
        Scenario{"link-disables-a-picked-candidate",
                 {{1, -3, 1, 2, -1}, {1, 3, 2, 1, -1}, {2, -3, 5, 2, -1}},
                 {{1, 3}, {0, 2}},
                 &ReportListScenarios::linkAndKeepTheDeletionCandidate,
                 {2}},
        // P and L linked, picked at P; P removed in hotspot correction.
        Scenario{"remove-the-picked-member",
                 {{1, -3, 1, 2, 0}, {2, -3, 5, 2, 0}},
                 {{0, 0}},
                 &ReportListScenarios::removeThePickedMember,
                 {1}},
        // P and L picked apart, then linked into one group: one entry.
        Scenario{"link-two-picks",
                 {{1, -3, 1, 2, -1}, {2, -3, 5, 2, -1}},
                 {{0, 2}, {1, 0}},
                 &ReportListScenarios::linkAndKeepTheDeletionCandidate,
                 {1}}),
    [](const testing::TestParamInfo<Scenario>& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });
