// The whole road an operator runs, on the raw output of a generated flight
// with planted hotspots: the folder opened through the chooser (and
// converted), detection with panel detection, the feature-point job, a turn
// of the pictures in rotation and height, report picks by HOME double
// clicks and the report through its button and dialogs. Checked against the
// plant's truth: every planted sighting on a panel found, the report's
// coordinates within the error of the pictures' own placement, and the
// totals of the HOME panel and the status column equal to the report's.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "GdiplusSession.h"
#include "Plant.h"
#include "ProgramRun.h"
#include "Projection.h"
#include "ResultJson.h"
#include "TempDir.h"
#include "UiDriver.h"
#include "WorkbookOpener.h"

namespace {

const unsigned kUnlistedRing = 0x0060FF;
// Detection dialog: the threshold shown, "季節:冬" (10.0 degrees), "解析開始",
// "パネルを検出する".
const int kThreshold = 10024;
const int kWinter = 10029;
const int kStart = 10021;
const int kDetectPanels = 10030;
// Report-output dialog: the path field and the button that changes it.
const int kReportPath = 10208;
const int kChangeName = 10209;
const int kPicks = 8;
const double kViewSpan = 0.8284271247461901;

struct Flight {
    const char* name;
    PlantLines lineDirection;
    int lines;
    int shotsPerLine;
};

std::string narrow(const std::wstring& text)
{
    int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], size, nullptr, nullptr);
    return out;
}

std::wstring wide(const char* text)
{
    return std::wstring(text, text + std::strlen(text));
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            out.push_back(line);
    }
    return out;
}

// Away from the busy temporary folder, where the folder chooser finds it.
std::wstring quietFolder(const char* name)
{
    wchar_t base[MAX_PATH] = {};
    GetEnvironmentVariableW(L"LOCALAPPDATA", base, MAX_PATH);
    return std::wstring(base) + L"\\veltarion-road-" + std::to_wstring(GetCurrentProcessId()) + L"-" + wide(name);
}

struct FoundHotspot {
    int picture, x, y, type;
};

std::vector<FoundHotspot> hotspotsOf(const std::string& file)
{
    std::vector<FoundHotspot> out;
    for (const std::string& line : lines(file)) {
        FoundHotspot h{};
        int index = 0;
        if (std::sscanf(line.c_str(), "%d-%d,x:%d,y:%d,enable:%d", &h.picture, &index, &h.x, &h.y, &h.type) == 5)
            out.push_back(h);
    }
    return out;
}

// The placement of every picture as the position file holds it.
struct Placement {
    double x, y, height, direction;
};

std::vector<Placement> placementsOf(const std::string& file)
{
    std::vector<Placement> out;
    for (const std::string& line : lines(file)) {
        Placement p{};
        if (std::sscanf(line.c_str(), "x:%lf,y:%lf,h:%lf,dir:%lf", &p.x, &p.y, &p.height, &p.direction) == 4)
            out.push_back(p);
    }
    return out;
}

// The ground point that a placement gives frame pixel (px, py), as the
// program places hotspots.
cv::Point2d placedPoint(const Placement& p, int width, int height, double px, double py)
{
    const double m = kViewSpan * p.height / width;
    const double dx = px - width / 2, dy = py - height / 2;
    const double c = std::cos(p.direction), s = std::sin(p.direction);
    return cv::Point2d(p.x + m * (dx * c - dy * s), p.y - m * (dx * s + dy * c));
}

// Every picture's panel polygons as "ResultData.json" stores them (none for
// a picture without a readable entry).
std::vector<PanelPolygons> storedPolygons(const std::wstring& json, int count)
{
    std::vector<PanelPolygons> out(count);
    picojson::value root;
    if (readJsonFile(json, root) != JsonRead::Ok)
        return out;
    for (int i = 0; i < count; ++i) {
        try {
            out[i] = getPanels(i, root);
        } catch (const ParseError&) {
        }
    }
    return out;
}

// How many of the polygons cover each pixel.
cv::Mat polygonCover(const PanelPolygons& polygons, cv::Size frame)
{
    cv::Mat cover(frame, CV_8UC1, cv::Scalar(0));
    for (const std::vector<cv::Point>& polygon : polygons) {
        cv::Mat one(frame, CV_8UC1, cv::Scalar(0));
        cv::fillPoly(one, std::vector<std::vector<cv::Point>>{polygon}, cv::Scalar(1));
        cover += one;
    }
    return cover;
}

// Pairs of the polygons that overlap by a quarter of the smaller one or
// more (a module and a part of it on top, not neighbours touching).
int overlappingPairs(const PanelPolygons& polygons)
{
    int pairs = 0;
    for (size_t a = 0; a < polygons.size(); ++a)
        for (size_t b = a + 1; b < polygons.size(); ++b) {
            if ((cv::boundingRect(polygons[a]) & cv::boundingRect(polygons[b])).area() == 0)
                continue;
            std::vector<cv::Point2f> pa(polygons[a].begin(), polygons[a].end()), pb(polygons[b].begin(), polygons[b].end()),
                common;
            const double smaller = std::min(cv::contourArea(pa), cv::contourArea(pb));
            pairs += cv::intersectConvexConvex(pa, pb, common) >= smaller / 4;
        }
    return pairs;
}

// Whether some pixel of the planted spot could be reported on these
// polygons: not in row or column 0, with its 5 x 5 block (inside the frame)
// all covered.
bool spotOnPolygons(const PlantTruth& plant, int k, const PlantHotspot& spot, const cv::Mat& cover)
{
    const cv::Point2d c = plantFramePoint(plant, k, spot.x, spot.y);
    const int reach = static_cast<int>(plant.spec.hotspotRadius / (kViewSpan * plant.shots[k].height / cover.cols)) + 2;
    for (int y = std::max(1, int(c.y) - reach); y <= std::min(cover.rows - 1, int(c.y) + reach); ++y)
        for (int x = std::max(1, int(c.x) - reach); x <= std::min(cover.cols - 1, int(c.x) + reach); ++x) {
            const cv::Point2d g = plantGroundPoint(plant, k, x, y);
            if (std::hypot(g.x - spot.x, g.y - spot.y) > plant.spec.hotspotRadius)
                continue;
            bool covered = true;
            for (int v = std::max(0, y - 2); v <= std::min(cover.rows - 1, y + 2); ++v)
                for (int u = std::max(0, x - 2); u <= std::min(cover.cols - 1, x + 2); ++u)
                    covered &= cover.at<uchar>(v, u) > 0;
            if (covered)
                return true;
        }
    return false;
}

// Pictures two or more shots from either end of their flight line linked
// to a picture of another line. Only a neighbour search across the lines
// pairs them: a group that a pair at a line's end joins reaches no
// further along the line than a picture's footprint.
int linkedAcrossLines(const PlantTruth& plant, const std::string& links)
{
    std::vector<std::vector<int>> groups;
    for (const std::string& line : lines(links)) {
        int group = 0, picture = 0, index = 0;
        if (std::sscanf(line.c_str(), "%d,%d,%d", &group, &picture, &index) != 3 || group < 0)
            continue;
        if (group >= static_cast<int>(groups.size()))
            groups.resize(group + 1);
        groups[group].push_back(picture);
    }
    const int perLine = plant.spec.shotsPerLine;
    std::vector<bool> across(plant.shots.size(), false);
    for (const std::vector<int>& members : groups)
        for (int a : members)
            for (int b : members)
                across[a] = across[a] || a / perLine != b / perLine;
    int count = 0;
    for (size_t k = 0; k < across.size(); ++k)
        count += across[k] && k % perLine >= 2 && k % perLine + 3 <= static_cast<size_t>(perLine);
    return count;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

class WholeRoad : public testing::TestWithParam<Flight> {
protected:
    void SetUp() override
    {
        PlantSpec spec;
        spec.lineDirection = GetParam().lineDirection;
        spec.lines = GetParam().lines;
        spec.shotsPerLine = GetParam().shotsPerLine;
        plant = makePlant(spec);
        folder = quietFolder(GetParam().name);
        removeTree(folder);
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        {
            GdiplusSession gdiplus;
            ASSERT_TRUE(writeRawPlantFolder(folder, plant));
        }
        reports = std::make_unique<TempDir>(L"reports");
        opener = std::make_unique<TempDir>(L"opener");
        ASSERT_TRUE(installWorkbookOpener(*opener));
        ASSERT_TRUE(run.start());
        main = run.mainWindow;
        ui::setTopmost(main, true);
    }
    void TearDown() override
    {
        run.program.kill();
        removeTree(folder);
    }

    std::string readCache(const wchar_t* name) const { return readFileBytes(folder + L"\\cache\\" + name); }
    int canvasSide() const { return ui::clientSize(main).cy; }
    HWND canvas() const { return ui::find(main, ui::byClassRect(L"Static", 0, 0, canvasSide(), canvasSide())); }
    HWND miniMap() const
    {
        for (HWND s : ui::findAll(main, ui::byClass(L"Static"))) {
            RECT r = ui::rectIn(s, main);
            if (GetParent(s) == main && r.left > canvasSide() && r.right - r.left == 320 && r.bottom - r.top >= 200)
                return s;
        }
        return nullptr;
    }
    HWND visible(const wchar_t* windowClass, const wchar_t* text) const
    {
        ui::Match match = ui::byClass(windowClass, text);
        match.visibleOnly = true;
        return ui::find(main, match);
    }
    bool press(const wchar_t* text) const
    {
        HWND button = visible(L"Button", text);
        EXPECT_NE(button, nullptr) << narrow(text);
        return button && ui::click(button) && ui::settle(main);
    }
    // No job or box is open and the main window takes input again, for a
    // second: a job may follow the one before after a moment.
    bool idle(int timeoutMilliseconds = 5 * 60 * 1000)
    {
        ULONGLONG since = 0;
        return ui::waitUntil(
                   [&] {
                       if (!run.program.dialogs().empty() || !IsWindowEnabled(main)) {
                           since = 0;
                           return false;
                       }
                       if (since == 0)
                           since = GetTickCount64();
                       return GetTickCount64() - since >= 1000;
                   },
                   timeoutMilliseconds, 50)
            && ui::settle(main);
    }
    std::wstring homeTotal() const { return homeHotspotTotal(main); }
    // The status column's read-only total field (shown in hotspot correction).
    std::wstring statusTotal() const
    {
        for (HWND edit : ui::findAll(main, ui::byClass(L"Edit"))) {
            RECT r = ui::rectIn(edit, main);
            if (r.left > canvasSide() + 340 && r.right - r.left == 60 && r.bottom - r.top == 30
                && (GetWindowLongW(edit, GWL_STYLE) & ES_READONLY))
                return ui::text(edit);
        }
        return L"";
    }
    void screenshot(const char* step) const
    {
        const std::wstring name = L"road-" + wide(GetParam().name) + L"-" + wide(step) + L"-"
            + std::to_wstring(GetSystemMetrics(SM_CXSCREEN)) + L".png";
        ui::settle(main);
        Sleep(300);
        EXPECT_TRUE(ui::saveWindowScreenshot(main, ui::executableFolder() + L"\\" + name));
    }

    // Selects the picture in the middle of the view (Shift and a click) and
    // presses the button of a mode that needs a selected picture.
    void enterPictureMode(const wchar_t* button)
    {
        const SIZE size = ui::clientSize(canvas());
        ASSERT_TRUE(ui::sendClick(canvas(), size.cx / 2, size.cy / 2, {VK_SHIFT}));
        HWND mode = visible(L"Button", button);
        ASSERT_TRUE(mode && ui::waitUntil([&] { return ui::isEnabled(mode); }, ui::kTimeout)) << narrow(button);
        ASSERT_TRUE(press(button));
    }
    void detectWithPanels();
    void runFeaturePoints();
    void turnThePictures();
    void pickHotspots();
    void writeReport();

    PlantTruth plant;
    std::wstring folder;
    std::unique_ptr<TempDir> reports, opener;
    ProgramRun run;
    HWND main = nullptr;
};

void WholeRoad::detectWithPanels()
{
    ASSERT_TRUE(press(L"ホットスポット解析"));
    HWND dialog = run.program.waitForWindow(L"#32770", L"ホットスポット検出");
    ASSERT_NE(dialog, nullptr);
    HWND panels = ui::find(dialog, ui::byId(kDetectPanels));
    ASSERT_TRUE(panels && ui::click(panels));
    ASSERT_TRUE(ui::waitUntil([&] { return ui::isChecked(panels); }, ui::kTimeout));
    ASSERT_TRUE(ui::click(ui::find(dialog, ui::byId(kWinter))));
    ASSERT_TRUE(ui::waitUntil([&] { return ui::text(ui::find(dialog, ui::byId(kThreshold))) == L"10.0"; }, ui::kTimeout));
    ASSERT_TRUE(ui::click(ui::find(dialog, ui::byId(kStart))));
    ASSERT_TRUE(ui::waitUntil([&] { return !IsWindow(dialog); }, ui::kTimeout));
    ASSERT_TRUE(idle());
}

// With Shift held on Yes the job pairs every picture with its neighbours,
// those of the next lines too.
void WholeRoad::runFeaturePoints()
{
    ASSERT_TRUE(press(L"特徴点検出"));
    HWND box = ui::waitForMessageBox(run.program);
    ASSERT_NE(box, nullptr);
    const std::wstring asked = ui::messageBoxText(box);
    ASSERT_EQ(asked.compare(0, 9, L"特徴点を検出します"), 0) << narrow(asked);
    HWND yes = GetDlgItem(box, IDYES);
    ASSERT_NE(yes, nullptr);
    const SIZE size = ui::clientSize(yes);
    // The button is gone once the click has closed the box.
    ui::sendClick(yes, size.cx / 2, size.cy / 2, {VK_SHIFT});
    ASSERT_TRUE(ui::waitUntil([&] { return !IsWindow(box); }, ui::kTimeout));
    ASSERT_TRUE(idle());
}

// Every picture turned to its flight line's heading: the first picture's
// turn given to all (角度一括適用), then each picture of the lines flown the
// other way turned on its own, as the red grid shows the operator.
void WholeRoad::turnThePictures()
{
    ASSERT_NO_FATAL_FAILURE(enterPictureMode(L"画像補正(回転、高度)"));
    // The minimap's south-west corner lies nearest the first picture.
    HWND map = miniMap();
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(ui::postDoubleClick(map, 2, ui::clientSize(map).cy - 2));
    ui::settle(main, 16);

    HWND turn = nullptr;
    for (HWND edit : ui::findAll(main, ui::byClass(L"Edit"))) {
        RECT r = ui::rectIn(edit, main);
        if (ui::isVisible(edit) && r.left > canvasSide() && r.left < canvasSide() + 340
            && (!turn || r.top < ui::rectIn(turn, main).top))
            turn = edit;
    }
    ASSERT_NE(turn, nullptr) << narrow(ui::describeWindows(main));
    auto setTurn = [&](double radians) {
        wchar_t degrees[32];
        swprintf(degrees, 32, L"%.2f", radians * 180 / kPi);
        SIZE field = ui::clientSize(turn);
        ASSERT_TRUE(ui::sendClick(turn, field.cx / 2, field.cy / 2));
        ASSERT_TRUE(ui::waitForFocus(turn));
        ASSERT_TRUE(ui::setText(turn, degrees));
        ASSERT_TRUE(ui::sendKey(turn, VK_RETURN));
        ASSERT_TRUE(ui::settle(main));
        ASSERT_EQ(ui::text(turn), degrees);
    };
    const double first = plant.shots[0].heading;
    setTurn(first);
    HWND all = visible(L"Button", L"角度一括適用");
    ASSERT_TRUE(all && ui::click(all));
    EXPECT_FALSE(ui::answerNextMessageBox(run.program, IDYES).empty());
    ASSERT_TRUE(ui::settle(main));
    for (size_t k = 1; k < plant.shots.size(); ++k) {
        ASSERT_TRUE(press(L"次画像 >>"));
        if (std::cos(plant.shots[k].heading - first) < 0)
            setTurn(plant.shots[k].heading);
    }
    screenshot("rotation");
    ASSERT_TRUE(press(L"HOME"));
    ASSERT_TRUE(idle());

    const std::vector<Placement> placed = placementsOf(readCache(L"Result_Position_Data.txt"));
    ASSERT_EQ(placed.size(), plant.shots.size());
    for (size_t k = 0; k < placed.size(); ++k) {
        const double wanted = std::cos(plant.shots[k].heading - first) < 0 ? plant.shots[k].heading : first;
        EXPECT_NEAR(std::remainder(placed[k].direction - wanted, 2 * kPi), 0, 1e-3) << "picture " << k;
    }
}

// Double clicks on rings spread over the view. The selected picture is
// drawn over the rings, so a ring at its edge may show only in part and
// its cluster's centre miss the hotspot: such a click adds nothing and the
// next ring is tried.
void WholeRoad::pickHotspots()
{
    HWND view = canvas();
    ui::ClientPicture shown;
    ASSERT_TRUE(ui::clientPixels(view, &shown));
    const std::vector<POINT> rings = clustersOf(shown, kUnlistedRing, 4);
    ASSERT_GE(rings.size(), static_cast<size_t>(2 * kPicks)) << "rings on HOME";
    const std::wstring list = folder + L"\\cache\\Hotspot_Id_List.txt";
    // Every third ring first, then the ones between.
    std::vector<POINT> order;
    for (size_t first = 0; first < 3; ++first)
        for (size_t k = first; k < rings.size(); k += 3)
            order.push_back(rings[k]);
    int picked = 0;
    for (size_t n = 0; n < order.size() && picked < kPicks; ++n) {
        ASSERT_TRUE(ui::sendDoubleClick(view, order[n].x, order[n].y));
        picked += ui::waitUntil([&] { return static_cast<int>(lines(readFileBytes(list)).size()) > picked; }, 3000);
    }
    ASSERT_EQ(picked, kPicks) << readFileBytes(list);
}

void WholeRoad::writeReport()
{
    ASSERT_TRUE(press(L"報告書出力"));
    HWND dialog = run.program.waitForWindow(L"#32770", L"報告書出力");
    ASSERT_NE(dialog, nullptr);
    const std::wstring report = reports->file(L"点検報告.xlsm");
    ASSERT_TRUE(ui::click(ui::find(dialog, ui::byId(kChangeName))));
    HWND files = ui::waitForFileDialog(run.program);
    ASSERT_TRUE(files && ui::chooseFile(files, report));
    ASSERT_TRUE(ui::waitUntil([&] { return ui::text(ui::find(dialog, ui::byId(kReportPath))) == report; }));
    ASSERT_TRUE(ui::click(ui::find(dialog, ui::byId(IDOK))));
    for (const wchar_t* title : {L"報告書作成用データ登録1", L"報告書作成用データ登録2"}) {
        HWND record = run.program.waitForWindow(L"#32770", title);
        ASSERT_NE(record, nullptr) << narrow(title);
        ASSERT_TRUE(ui::click(ui::find(record, ui::byId(IDOK))));
    }
    const std::wstring log = opener->file(L"opened.txt");
    ASSERT_TRUE(ui::waitUntil([&] { return !openedWorkbooks(log).empty(); }, 5 * 60 * 1000, 100));
    ASSERT_TRUE(idle());
}

TEST_P(WholeRoad, EverySightingOnAPanelIsReportedWhereItWasPlanted)
{
    ASSERT_TRUE(run.openFolder(folder));
    ASSERT_TRUE(idle());
    const int count = static_cast<int>(plant.shots.size());
    const int width = plant.spec.frameWidth, height = plant.spec.frameHeight;

    ASSERT_NO_FATAL_FAILURE(detectWithPanels());
    const std::vector<PanelPolygons> polygons = storedPolygons(folder + L"\\ResultData.json", count);
    const std::vector<FoundHotspot> found = hotspotsOf(readCache(L"Tavrelo_Hotspot.txt"));
    // A sighting on a panel that the detector did not find (cut by the
    // frame's edge, mostly) cannot be reported: counted, not required.
    int overlapping = 0, pairs = 0, planted = 0, onPanels = 0, onFoundPanels = 0, inOverlaps = 0, seen = 0,
        onGround = 0, offSpots = 0;
    for (int k = 0; k < count; ++k) {
        const cv::Mat cover = polygonCover(polygons[k], cv::Size(width, height));
        const int overlaps = overlappingPairs(polygons[k]);
        overlapping += overlaps > 0;
        pairs += overlaps;
        planted += static_cast<int>(plant.frames[k].wholeFrame.size());
        const double reach = plant.spec.hotspotRadius / (kViewSpan * plant.shots[k].height / width) + 2;
        auto closeTo = [&](const FoundHotspot& h, const PlantHotspot& spot) {
            const cv::Point2d c = plantFramePoint(plant, k, spot.x, spot.y);
            return std::hypot(h.x - c.x, h.y - c.y) <= reach;
        };
        for (const PlantFramePoint& sighting : plant.frames[k].onPanels) {
            ++onPanels;
            const PlantHotspot& spot = plant.hotspots[sighting.hotspot];
            const bool hit = std::any_of(found.begin(), found.end(),
                                         [&](const FoundHotspot& h) { return h.picture == k && closeTo(h, spot); });
            seen += hit;
            if (!spotOnPolygons(plant, k, spot, cover))
                continue;
            ++onFoundPanels;
            const cv::Point2d c = plantFramePoint(plant, k, spot.x, spot.y);
            inOverlaps += cover.at<uchar>(cv::Point(static_cast<int>(c.x), static_cast<int>(c.y))) >= 2;
            EXPECT_TRUE(hit) << "picture " << k << ": planted hotspot " << sighting.hotspot << " at " << sighting.x
                             << "," << sighting.y << " lies on found panels";
        }
        for (const FoundHotspot& h : found) {
            if (h.picture != k)
                continue;
            auto spot = std::find_if(plant.hotspots.begin(), plant.hotspots.end(),
                                     [&](const PlantHotspot& s) { return closeTo(h, s); });
            offSpots += spot == plant.hotspots.end();
            if (spot != plant.hotspots.end() && !spot->onPanel) {
                ++onGround;
                std::printf("[figures] %s: picture %d found ground hotspot %d at %d,%d\n", GetParam().name, k,
                            static_cast<int>(spot - plant.hotspots.begin()), h.x, h.y);
            }
        }
    }
    EXPECT_GT(overlapping, 0) << "the flight shows no overlapping panel polygons";
    std::printf("[figures] %s: %d pictures, %d with overlapping polygons (%d pairs); sightings planted %d, on panels "
                "%d, on found panels %d (%d where polygons overlap), found %d; found besides: on ground spots %d, off "
                "every spot %d\n",
                GetParam().name, count, overlapping, pairs, planted, onPanels, onFoundPanels, inOverlaps, seen,
                onGround, offSpots);

    ASSERT_NO_FATAL_FAILURE(runFeaturePoints());
    const std::wstring afterFeaturePoints = homeTotal();
    const int acrossLines = linkedAcrossLines(plant, readCache(L"Result_Hotspot_Link.txt"));
    EXPECT_GT(acrossLines, 0) << "no picture inside a line is linked to another line";
    screenshot("feature-points");
    ASSERT_NO_FATAL_FAILURE(turnThePictures());
    screenshot("turned");
    ASSERT_NO_FATAL_FAILURE(pickHotspots());
    ASSERT_NO_FATAL_FAILURE(writeReport());

    // Each report line lies within its picture's placement error of a
    // planted hotspot, a different one each.
    const std::vector<Placement> placed = placementsOf(readCache(L"Result_Position_Data.txt"));
    ASSERT_EQ(placed.size(), plant.shots.size());
    const double lat0 = plant.spec.originLat * kPi / 180, lon0 = plant.spec.originLon * kPi / 180;
    const std::vector<std::string> details = lines(readFileBytes(reports->file(L"Result_Report2_Data.txt")));
    EXPECT_EQ(details.size(), static_cast<size_t>(kPicks));
    std::vector<double> errors, allowances;
    std::vector<int> reported;
    int onGroundReported = 0;
    for (const std::string& line : details) {
        double lon = 0, lat = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "longitude:%lf,latitude:%lf", &lon, &lat), 2) << line;
        double north = 0, east = 0;
        ll2xy(lat * kPi / 180, lon * kPi / 180, lat0, lon0, &north, &east);
        int nearest = 0;
        for (size_t n = 1; n < plant.hotspots.size(); ++n)
            if (std::hypot(plant.hotspots[n].x - east, plant.hotspots[n].y - north)
                < std::hypot(plant.hotspots[nearest].x - east, plant.hotspots[nearest].y - north))
                nearest = static_cast<int>(n);
        const PlantHotspot& spot = plant.hotspots[nearest];
        // The placement's error over the spot (an affine error, largest at
        // a corner of the spot's box), in the worst picture that saw it, plus
        // the spot's own size, a pixel and the rounding of the report's six
        // decimals of a degree.
        double roundedNorth = 0, roundedEast = 0;
        ll2xy((lat + 0.5e-6) * kPi / 180, (lon + 0.5e-6) * kPi / 180, lat0, lon0, &roundedNorth, &roundedEast);
        double allowed = 0;
        for (int k = 0; k < count; ++k)
            for (const PlantFramePoint& s : plant.frames[k].wholeFrame)
                if (s.hotspot == nearest) {
                    const double pixel = kViewSpan * plant.shots[k].height / width;
                    const double r = plant.spec.hotspotRadius / pixel + 1;
                    const cv::Point2d c = plantFramePoint(plant, k, spot.x, spot.y);
                    for (double dx : {-r, r})
                        for (double dy : {-r, r}) {
                            const cv::Point2d p = placedPoint(placed[k], width, height, c.x + dx, c.y + dy);
                            const cv::Point2d t = plantGroundPoint(plant, k, c.x + dx, c.y + dy);
                            allowed = std::max(allowed, std::hypot(p.x - t.x, p.y - t.y) + plant.spec.hotspotRadius + pixel
                                                            + std::hypot(roundedNorth - north, roundedEast - east));
                        }
                }
        const double error = std::hypot(spot.x - east, spot.y - north);
        errors.push_back(error);
        allowances.push_back(allowed);
        onGroundReported += !spot.onPanel;
        EXPECT_LE(error, allowed) << line << " lies " << error << " m from planted hotspot " << nearest;
        EXPECT_EQ(std::count(reported.begin(), reported.end(), nearest), 0) << "reported twice: " << nearest;
        reported.push_back(nearest);
    }

    const std::vector<std::string> added = lines(readFileBytes(reports->file(L"AddDataInfo.csv")));
    ASSERT_GE(added.size(), 2u);
    const std::wstring reportTotal(added[1].begin(), added[1].end());
    const std::wstring home = homeTotal();
    ASSERT_NO_FATAL_FAILURE(enterPictureMode(L"ホットスポット補正"));
    const std::wstring status = statusTotal();
    screenshot("correction");
    EXPECT_EQ(afterFeaturePoints, reportTotal) << "HOME's total after the feature points";
    EXPECT_EQ(home, reportTotal) << "HOME's total";
    EXPECT_EQ(status, reportTotal) << "the status column's total";
    std::printf("[figures] %s: coordinate errors (m) min %.3f median %.3f max %.3f over %d picks (allowed %.3f to "
                "%.3f); totals: after "
                "feature points %s, HOME %s, status column %s, report %s; picks on ground spots %d; pictures inside a line "
                "(of %d) linked across lines %d\n",
                GetParam().name, errors.empty() ? 0 : *std::min_element(errors.begin(), errors.end()),
                median(errors), errors.empty() ? 0 : *std::max_element(errors.begin(), errors.end()),
                static_cast<int>(errors.size()),
                allowances.empty() ? 0 : *std::min_element(allowances.begin(), allowances.end()),
                allowances.empty() ? 0 : *std::max_element(allowances.begin(), allowances.end()),
                narrow(afterFeaturePoints).c_str(), narrow(home).c_str(),
                narrow(status).c_str(), narrow(reportTotal).c_str(), onGroundReported,
                plant.spec.lines * (plant.spec.shotsPerLine - 4), acrossLines);
}

INSTANTIATE_TEST_SUITE_P(Flights, WholeRoad, testing::Values(Flight{"north-south", PlantLines::NorthSouth, 4, 8},
                                                              Flight{"east-west", PlantLines::EastWest, 4, 8}),
                         [](const testing::TestParamInfo<Flight>& info) {
                             std::string name = info.param.name;
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });
