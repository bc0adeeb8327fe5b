// Opening generated folders through the folder button's path on the real
// main window: outcomes, boxes, the open folder kept on errors, and
// "TempRange.txt".
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Canvas.h"
#include "ColorPanel.h"
#include "ControlPanel.h"
#include "ControlPanelDefault.h"
#include "DataFolder.h"
#include "FileUtil.h"
#include "FolderOpening.h"
#include "Globals.h"
#include "MainWindow.h"
#include "ProgramFixture.h"
#include "RawFolder.h"
#include "PanelSettingData.h"
#include "Resource.h"
#include "ResultData.h"
#include "StatusPanel.h"
#include "TiffConverter.h"
#include "WindowTestSupport.h"

namespace {

// The expected texts come from the string table by id, so the tests hold when a wording there
// changes.
std::wstring text(int id)
{
    wchar_t buffer[Resource::kStringSize];
    return Resource::getString(id, buffer);
}

// Joins the two halves of the last write time into one number, and gives 0 when the file cannot be
// read. Tests compare these values before and after an opening: equal times mean that the file was
// not written again.
ULONGLONG writeTime(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return 0;
    return (static_cast<ULONGLONG>(data.ftLastWriteTime.dwHighDateTime) << 32) |
           data.ftLastWriteTime.dwLowDateTime;
}

class FolderOpening : public ProgramTest {
protected:
    // A converted folder of `pictures` pictures in a new directory.
    std::wstring convertedFolder(const wchar_t* name, const ConvertedFolderSpec& spec)
    {
        // The TempDir goes into `dirs` so that the folder outlives this call and stays for the
        // rest of the test. The check is an EXPECT because an ASSERT cannot be used in a function
        // that returns a value.
        dirs.push_back(std::make_unique<TempDir>(name));
        EXPECT_TRUE(writeConvertedFolder(dirs.back()->path(), spec));
        return dirs.back()->path();
    }
    std::wstring rawFolder(const wchar_t* name, const RawFolderSpec& spec)
    {
        dirs.push_back(std::make_unique<TempDir>(name));
        EXPECT_TRUE(writeRawFolder(dirs.back()->path(), spec));
        return dirs.back()->path();
    }
    // Opens `path`, answering every box with OK; the boxes' texts.
    std::vector<std::wstring> open(const std::wstring& path) { return openTellingBoxes(path, &shownCaptions); }
    // One write time per picture for its infrared file, 0 where there is no path or no file.
    // getFilePath() hands over an array that the caller has to delete.
    std::vector<ULONGLONG> infraredTimes()
    {
        std::vector<ULONGLONG> times;
        for (int i = 0; i < result->getDataCount(); ++i) {
            wchar_t* path = nullptr;
            result->getFilePath(i, 1, &path);
            times.push_back(path ? writeTime(path) : 0);
            delete[] path;
        }
        return times;
    }
    // Opens the file in binary mode, so the line keeps its CR LF and a test can check the line end
    // as well. A missing or empty file gives an empty string.
    std::string tempRangeLine()
    {
        FILE* file = _wfopen(cacheFile(L"TempRange.txt").c_str(), L"rb");
        if (!file)
            return "";
        char line[256] = {};
        if (!fgets(line, sizeof line, file))
            line[0] = '\0';
        fclose(file);
        return line;
    }
    // A path one character over the limit.
    std::wstring longPath()
    {
        std::wstring base = emptyDirectory(L"long");
        // The separator adds the one character too many: with a limit of 120 and a base of 40,
        // this is 40 + 1 + 80 = 121.
        return base + L"\\" + std::wstring(kFolderPathLimit - base.size(), L'a');
    }
    ControlPanelDefault* home() { return window->getControlPanel()->getPanelDefault(); }

    std::vector<std::unique_ptr<TempDir>> dirs;
    // The captions of the boxes of the last open().
    std::vector<std::wstring> shownCaptions;
};

// The codes 8 and -7 stand for results without an entry of their own; they get the same box and
// caption as a stopped opening, so an unexpected code is still reported as a failure.
TEST(FolderOpenMessages, EachResultCodeHasItsBox)
{
    const struct {
        int code, text, caption;
    } cases[] = {
        {FolderNotOpened, 168, 155}, {NoInfraredData, 169, 155}, {TooManyFiles, 170, 155},
        {UnpairedPictures, 171, 155}, {InfraredDataError, 172, 155}, {VisibleCopyFailed, 173, 155},
        {ResultFileFailed, 174, 155}, {NoSensorData, 115, 116},  {FolderOpenStopped, 147, 136},
        {FolderOpenNotRun, 147, 136}, {8, 147, 136},              {-7, 147, 136},
    };
    for (const auto& c : cases) {
        FolderOpenMessage m = folderOpenMessage(c.code);
        EXPECT_EQ(m.textId, c.text) << c.code;
        EXPECT_EQ(m.captionId, c.caption) << c.code;
    }
}

// The code of a request no job has taken yet is a failure with its box.
TEST(FolderOpenMessages, AJobThatDidNotRunOpensNothing)
{
    const FolderOpenRequest request = folderOpenRequest(nullptr, L"C:\\plant");
    EXPECT_NE(request.resultCode, FolderOpened);
    EXPECT_EQ(request.positionErrors, nullptr);
    EXPECT_EQ(request.positionErrorCount, 0);
    EXPECT_EQ(folderOpenMessage(request.resultCode).textId, 147);
}

// One box per kind of GPS error: the groups in the order of their first
// pictures, each picture in the order the job listed it.
TEST(FolderOpenMessages, PositionErrorsAreGroupedByKind)
{
    // Each entry is a picture number, counted from 1, and an error code. Code 2 comes first, at
    // picture 1, and gathers 1, 3 and 9; code 6 follows with 2 and 5, then code 7 with 4. The
    // groups follow first appearance, not the size of the code.
    const PositionErrorEntry mixed[] = {{1, 2}, {2, 6}, {3, 2}, {4, 7}, {5, 6}, {9, 2}};
    std::vector<PositionErrorEntry> noGps;
    for (int n = 1; n <= 50; ++n)
        noGps.push_back({n, 4});
    std::vector<int> all(50);
    for (int n = 0; n < 50; ++n)
        all[n] = n + 1;
    const struct {
        const char* name;
        const PositionErrorEntry* entries;
        // Limits how much of the array is read: the case "one" passes the same six entries with a
        // count of 1 and must get one group.
        int count;
        std::vector<std::pair<int, std::vector<int>>> groups;
    } cases[] = {
        {"none", nullptr, 0, {}},
        {"one", mixed, 1, {{2, {1}}}},
        {"mixed", mixed, 6, {{2, {1, 3, 9}}, {6, {2, 5}}, {7, {4}}}},
        {"a flight without GPS", noGps.data(), 50, {{4, all}}},
    };
    for (const auto& c : cases) {
        std::vector<PositionErrorGroup> groups = groupPositionErrors(c.entries, c.count);
        ASSERT_EQ(groups.size(), c.groups.size()) << c.name;
        for (size_t k = 0; k < groups.size(); ++k) {
            EXPECT_EQ(groups[k].errorCode, c.groups[k].first) << c.name;
            EXPECT_EQ(groups[k].pictureNumbers, c.groups[k].second) << c.name;
        }
    }
}

// A line whose range cannot be used gives the fallback 20 to 45 with type 0. `whole` is a separate
// answer: a line can yield a usable range and still not be whole, for instance when it has no line
// feed or has text after the type.
TEST(TempRangeLine, ReadAgainstTheDataRange)
{
    const struct {
        const char* line;
        double min, max;
        // The type comes back as 0 or 1: 7 becomes 1, while -1, a missing type and an unreadable
        // one become 0. Of these, only the unreadable one makes the line not whole.
        int type;
        bool whole;
    } cases[] = {
        {"min:10,max:30,typ:1\n", 10, 30, 1, true},
        {"min:10,max:30,typ:0\n", 10, 30, 0, true},
        {"min:10,max:30,typ:-1\n", 10, 30, 0, true},
        {"min:10,max:30,typ:7\n", 10, 30, 1, true},
        {"min:10,max:30\n", 10, 30, 0, true},
        {"min:10,max:10,typ:0\n", 10, 10, 0, true},
        {"min:-5.5,max:1e+02,typ:1", -5.5, 100, 1, false},
        {"min:10\n", 20, 45, 0, false},
        {"min:10,max:x,typ:1\n", 20, 45, 0, false},
        {"", 20, 45, 0, false},
        {"garbage", 20, 45, 0, false},
        {nullptr, 20, 45, 0, false},
        // Read as bytes: the first line whatever its line end, past a byte-order mark.
        {"min:10,max:30,typ:1\rmin:1,max:2,typ:0\r", 10, 30, 1, false},
        {"\xEF\xBB\xBFmin:10,max:30,typ:1\r\n", 10, 30, 1, true},
        {"min:10,max:30,typ:1\r\n\r\n", 10, 30, 1, true},
        {"min:10,max:30,typ:x\n", 10, 30, 0, false},
        {"min:10,max:30,typ:1 and more\n", 10, 30, 1, false},
        {"min:nan,max:30,typ:1\n", 20, 45, 0, false},
        {"min:10,max:inf,typ:1\n", 20, 45, 0, false},
        // Beyond the temperatures the cache files hold, or running backwards.
        {"min:1e308,max:-1e308,typ:1\n", 20, 45, 0, false},
        {"min:-300,max:30,typ:1\n", 20, 45, 0, false},
        {"min:10,max:1001,typ:1\n", 20, 45, 0, false},
        {"min:30,max:10,typ:1\n", 20, 45, 0, false},
    };
    for (const auto& c : cases) {
        TempRange r = parseTempRange(c.line, 20, 45);
        EXPECT_EQ(r.min, c.min) << (c.line ? c.line : "null");
        EXPECT_EQ(r.max, c.max) << (c.line ? c.line : "null");
        EXPECT_EQ(r.type, c.type) << (c.line ? c.line : "null");
        EXPECT_EQ(r.whole, c.whole) << (c.line ? c.line : "null");
    }
    // Numbers are written with six significant digits, so 12.3456789 becomes 12.3457 while 40
    // stays "40". Reading back gives the rounded number, which is why the second check expects
    // 12.3457.
    EXPECT_EQ(formatTempRange(12.3456789, 40, 1), "min:12.3457,max:40,typ:1\n");
    TempRange back = parseTempRange(formatTempRange(-0.5, 12.3456789, 0).c_str(), 0, 0);
    EXPECT_EQ(back.min, -0.5);
    EXPECT_EQ(back.max, 12.3457);
}

// The plain successful opening: no box, and afterwards the title, the navigator, the data objects,
// the home panel, the rendered pictures and the range file all belong to the new folder.
TEST_F(FolderOpening, ConvertedFolderOpensWithTitleNavigatorAndRange)
{
    std::wstring path = convertedFolder(L"open", surveySpec(6));
    EXPECT_TRUE(open(path).empty());
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(std::wstring(result->getDataPath()), path);
    EXPECT_EQ(windowText(window->getHandle()), L"画像検査ソフト - " + path);
    HWND navigator = FindWindowExW(window->getControlPanel()->getPanelGroupBox()->getHandle(), nullptr,
                                   L"Static", text(601).c_str());
    EXPECT_NE(navigator, nullptr);
    EXPECT_EQ(window->selectedId, -1);
    EXPECT_NE(hotspotLinker, nullptr);
    EXPECT_NE(panelData, nullptr);
    EXPECT_EQ(windowText(home()->dataCountValue->getHandle()), result->getDataCountString());
    EXPECT_EQ(windowText(home()->firstDateValue->getHandle()), result->getFirstDateString());
    for (ULONGLONG t : infraredTimes())
        EXPECT_NE(t, 0u);
    // Text mode: the line ends in CR LF.
    std::string line = formatTempRange(result->getTempMin(), result->getTempMax(), 0);
    // formatTempRange() ends its line with a bare line feed; the last character is cut off and CR
    // LF put in its place to match the bytes on disk.
    EXPECT_EQ(tempRangeLine(), line.substr(0, line.size() - 1) + "\r\n");
    EXPECT_DOUBLE_EQ(window->getControlPanel()->getHueTempMin(), result->getTempMin());
    EXPECT_DOUBLE_EQ(window->getControlPanel()->getHueTempMax(), result->getTempMax());
}

// The copy selection and the rubber band name blocks and points of the
// folder they were made in; an opening drops them, a failed one keeps them.
TEST_F(FolderOpening, OpeningDropsTheCopySelectionAndTheRubberBand)
{
    std::wstring first = convertedFolder(L"first", surveySpec(4));
    std::wstring second = convertedFolder(L"second", surveySpec(3));
    open(first);
    PanelSettingData* settings = window->getPanelSettingData();
    // Two copied blocks and a rubber band of two points, set while the first folder is open. The
    // failed opening of a folder without pictures must leave both counts at 2, and the successful
    // one must bring both to 0.
    auto select = [&] {
        settings->addCopyId(0);
        settings->addCopyId(2);
        settings->setPointCount(2);
    };
    select();
    EXPECT_EQ(open(emptyDirectory(L"notiff")), std::vector<std::wstring>{text(169)});
    EXPECT_EQ(settings->getCopyIdSize(), 2);
    EXPECT_EQ(settings->getPointCount(), 2);
    open(second);
    EXPECT_EQ(settings->getCopyIdSize(), 0);
    EXPECT_EQ(settings->getPointCount(), 0);
}

TEST_F(FolderOpening, SameFolderAgainRunsNothingAndALaterReopenRendersNothing)
{
    std::wstring first = convertedFolder(L"first", surveySpec(4));
    std::wstring second = convertedFolder(L"second", surveySpec(3));
    open(first);
    // Comparing the pointer shows whether the data object was replaced. Opening the folder that is
    // already open must keep the very same object.
    ResultData* opened = result;
    std::vector<ULONGLONG> times = infraredTimes();
    open(first);
    EXPECT_EQ(result, opened);
    open(second);
    ASSERT_EQ(std::wstring(result->getDataPath()), second);
    // Lets the clock move on, so that a picture written again by the next opening would get a
    // different time and be noticed.
    Sleep(20);
    open(first);
    ASSERT_EQ(std::wstring(result->getDataPath()), first);
    EXPECT_EQ(infraredTimes(), times);
}

TEST_F(FolderOpening, StoredRangeAndTypeComeBackWithoutRendering)
{
    std::wstring path = convertedFolder(L"range", surveySpec(3));
    open(path);
    std::vector<ULONGLONG> times = infraredTimes();
    // This folder is created but not opened yet, so cacheFile() below still names the file of
    // `path`. The detour through `other` is needed because opening the open folder again runs
    // nothing and would not read the edited line.
    std::wstring other = convertedFolder(L"other", surveySpec(2));
    {
        FILE* file = _wfopen(cacheFile(L"TempRange.txt").c_str(), L"w");
        ASSERT_NE(file, nullptr);
        fputs("min:10,max:30,typ:1\n", file);
        fclose(file);
    }
    open(other);
    // The other folder shows type 0, so the 1 found after returning must come from the stored
    // line. The radio buttons have to follow it too.
    EXPECT_EQ(window->getControlPanel()->getInfraredType(), 0);
    open(path);
    EXPECT_DOUBLE_EQ(window->getControlPanel()->getHueTempMin(), 10);
    EXPECT_DOUBLE_EQ(window->getControlPanel()->getHueTempMax(), 30);
    EXPECT_EQ(window->getControlPanel()->getInfraredType(), 1);
    EXPECT_EQ(home()->colourRadio->getCheck(), 1);
    EXPECT_EQ(home()->greyRadio->getCheck(), 0);
    // The stored range differs from the one of the first opening, yet the rendered pictures are
    // left as they are.
    EXPECT_EQ(infraredTimes(), times);
}

TEST_F(FolderOpening, RangeLineWithoutNumbersGivesTheDataRangeInGrey)
{
    std::wstring path = convertedFolder(L"broken", surveySpec(3));
    open(path);
    std::wstring other = convertedFolder(L"other", surveySpec(2));
    {
        FILE* file = _wfopen(cacheFile(L"TempRange.txt").c_str(), L"w");
        fputs("min:abc\n", file);
        fclose(file);
    }
    open(other);
    // Sets the other type first, so that the 0 expected below proves that the opening reset it and
    // did not just find it there.
    window->getControlPanel()->setInfraredType(1);
    open(path);
    EXPECT_DOUBLE_EQ(window->getControlPanel()->getHueTempMin(), result->getTempMin());
    EXPECT_DOUBLE_EQ(window->getControlPanel()->getHueTempMax(), result->getTempMax());
    EXPECT_EQ(window->getControlPanel()->getInfraredType(), 0);
}

TEST_F(FolderOpening, PathLengthLimitIs120Characters)
{
    std::wstring base = emptyDirectory(L"long");
    // The base, one separator and the rest filled with letters come to exactly 120 characters; one
    // more letter gives the first length that is refused.
    std::wstring at120 = base + L"\\" + std::wstring(120 - base.size() - 1, L'a');
    std::wstring at121 = at120 + L"b";
    ASSERT_EQ(at120.size(), 120u);
    std::vector<std::wstring> boxes = open(at121);
    ASSERT_EQ(boxes.size(), 1u);
    // The length is checked before anything else, so this path gets the box about its length. The
    // shorter one gets past that check and fails later with a different box, which places the
    // limit between 120 and 121.
    EXPECT_EQ(boxes[0], text(159));
    // 120 characters go to the job: the folder does not exist, so the
    // conversion cannot list it.
    boxes = open(at120);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], text(168));
    EXPECT_EQ(result, nullptr);
}

// Opens several folders that fail in different ways while a good one is open. After each, the
// boxes and captions must match in order, and the data object and the title must be the ones of
// the good folder.
TEST_F(FolderOpening, ErrorsLeaveTheOpenFolderAsItWas)
{
    std::wstring good = convertedFolder(L"good", surveySpec(4));
    open(good);
    ResultData* opened = result;
    std::wstring title = windowText(window->getHandle());

    ConvertedFolderSpec badGps = surveySpec(6);
    // Index 1 is picture 2 and index 4 is picture 5 in the texts, which count from 1. The two have
    // different defects and so different error codes, which gives one box each before the closing
    // box 147.
    badGps.pictures[1].latitude = 0;
    badGps.pictures[4].latitude = 0;
    badGps.pictures[4].height = 0;
    std::wstring gps = convertedFolder(L"gps", badGps);

    RawFolderSpec unpairedSpec;
    unpairedSpec.count = 3;
    // Three infrared pictures against two visible ones, so one is left without a partner.
    unpairedSpec.visibleCount = 2;
    std::wstring unpaired = rawFolder(L"unpaired", unpairedSpec);

    RawFolderSpec corruptSpec;
    corruptSpec.count = 2;
    std::wstring corrupt = rawFolder(L"corrupt", corruptSpec);
    {
        std::wstring tiff = corrupt + L"\\" + rawTiffName(1);
        FILE* file = _wfopen(tiff.c_str(), L"wb");
        ASSERT_NE(file, nullptr);
        // fputs stops at the null inside the literal, so the file holds just the three bytes
        // "II*", a TIFF header cut short.
        fputs("II*\0broken", file);
        fclose(file);
    }

    const struct {
        std::wstring path;
        std::vector<std::wstring> boxes;
        std::vector<std::wstring> captions;
    } cases[] = {
        {gps, {gpsErrorText({2}, 2), gpsErrorText({5}, 6), text(147)}, {text(152), text(152), text(136)}},
        {emptyDirectory(L"notiff"), {text(169)}, {text(155)}},
        {unpaired, {text(171)}, {text(155)}},
        {corrupt, {text(172)}, {text(155)}},
        {longPath(), {text(159)}, {text(116)}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(open(c.path), c.boxes) << std::string(c.path.begin(), c.path.end());
        EXPECT_EQ(shownCaptions, c.captions) << std::string(c.path.begin(), c.path.end());
        // The same pointer, not just equal data: a failed opening must not close and reload the
        // folder that was open.
        EXPECT_EQ(result, opened);
        EXPECT_EQ(windowText(window->getHandle()), title);
    }
}

// A flight whose frames have no GPS position: one box names the first
// pictures and their count, then box 147; the open folder stays.
TEST_F(FolderOpening, AFlightWithoutGpsShowsOneBoxForAllItsPictures)
{
    std::wstring good = convertedFolder(L"good", surveySpec(3));
    open(good);
    ResultData* opened = result;
    ConvertedFolderSpec spec = surveySpec(50);
    for (FramePicture& picture : spec.pictures)
        picture.latitude = picture.longitude = 0;
    std::vector<int> numbers;
    for (int n = 1; n <= 50; ++n)
        numbers.push_back(n);
    // All fifty pictures share one error code, so they fall into a single group and the operator
    // answers two boxes, not fifty-one.
    EXPECT_EQ(open(convertedFolder(L"nogps", spec)),
              (std::vector<std::wstring>{gpsErrorText(numbers, 4), text(147)}));
    EXPECT_EQ(shownCaptions, (std::vector<std::wstring>{text(152), text(136)}));
    EXPECT_EQ(result, opened);
}

}  // namespace

namespace {

// The operator stops an opening in its progress dialog while the folder is
// being converted: the job sees the stop once the conversion has ended,
// drops what it built and box 147 follows; the open folder stays.
TEST_F(FolderOpening, AStoppedOpeningKeepsTheOpenFolder)
{
    std::wstring good = convertedFolder(L"good", surveySpec(4));
    open(good);
    ResultData* opened = result;
    ASSERT_NE(opened, nullptr);
    std::wstring title = windowText(window->getHandle());

    // Enough frames that the conversion outlasts closing the dialog.
    RawFolderSpec spec;
    spec.count = 120;
    spec.width = 640;
    spec.height = 512;
    std::wstring raw = rawFolder(L"stopped", spec);

    bool stopped = false;
    // Works beside open(), which holds the test's thread until the opening ends. The thread id is
    // captured here, before the helper starts.
    std::thread driver([&, ui = GetCurrentThreadId()] {
        HWND progress = waitForDialog(ui, text(249).c_str(), 20000);
        if (!progress)
            return;
        // Closing the progress dialog brings up a question. The close is posted because a sent one
        // would hold this thread until the question is answered, and this thread is the one that
        // answers it.
        PostMessageW(progress, WM_CLOSE, 0, 0);
        HWND confirm = waitForOwnedDialog(ui, progress);
        if (!confirm)
            return;
        SendMessageW(confirm, WM_COMMAND, IDYES, 0);
        stopped = true;
    });
    std::vector<std::wstring> boxes = open(raw);
    driver.join();
    // Checked first, because an opening that nobody stopped would make the expectations below
    // meaningless. `stopped` is read after the join, since the helper writes it.
    ASSERT_TRUE(stopped);
    EXPECT_EQ(boxes, std::vector<std::wstring>{text(147)});
    EXPECT_EQ(shownCaptions, std::vector<std::wstring>{text(136)});
    EXPECT_EQ(result, opened);
    EXPECT_EQ(std::wstring(result->getDataPath()), good);
    EXPECT_EQ(windowText(window->getHandle()), title);
}

TEST_F(FolderOpening, RawFolderIsConvertedAndOpened)
{
    RawFolderSpec spec;
    spec.count = 3;
    std::wstring path = rawFolder(L"raw", spec);
    EXPECT_TRUE(open(path).empty());
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->getDataCount(), 3);
    EXPECT_EQ(windowText(window->getHandle()), L"画像検査ソフト - " + path);
}

}  // namespace

namespace {

TEST_F(FolderOpening, RawFolderOfACameraWithoutVisiblePictures)
{
    RawFolderSpec spec;
    spec.count = 3;
    spec.make = "Other";
    spec.model = "Cam";
    spec.visibleCount = 0;
    std::wstring path = rawFolder(L"rawir", spec);
    // Visible is chosen beforehand, so the opening has to move the choice to infrared as well as
    // disable the visible button. With infrared already chosen, the last two checks would pass
    // without any work done.
    home()->infraredRadio->setCheck(false);
    home()->visibleRadio->setCheck(true);
    EXPECT_TRUE(open(path).empty());
    ASSERT_NE(result, nullptr);
    EXPECT_FALSE(result->hasVisible());
    ControlPanelDefault* panel = home();
    EXPECT_FALSE(IsWindowEnabled(panel->visibleRadio->getHandle()));
    EXPECT_EQ(panel->visibleRadio->getCheck(), 0);
    EXPECT_EQ(panel->infraredRadio->getCheck(), 1);
}

}  // namespace

// A folder opened after one with report picks starts with none, unless its
// own list file names some: a newly converted folder has no hotspot file,
// and a folder may have hotspots but no list file.
TEST_F(FolderOpening, TheLastFolderPicksGoWhenAFolderWithoutItsOwnListOpens)
{
    const std::string hotspot = "0-0,x:10,y:10,enable:2\n";
    const std::string entry = "hotspotId : 0, viewRatio : 1.000000, picnum : 0, hotnum : 0, bestpicnum : 0\n";
    // An empty text means that the file is not created at all, which is how the two cases leave
    // out the hotspot file or the list. The cache directory is made here because these folders
    // have not been opened before.
    auto withCache = [&](const wchar_t* name, const std::string& hotspots, const std::string& list) {
        std::wstring path = convertedFolder(name, surveySpec(3));
        std::wstring cache = path + L"\\cache";
        CreateDirectoryW(cache.c_str(), nullptr);
        if (!hotspots.empty())
            EXPECT_TRUE(writeFileBytes(cache + L"\\Tavrelo_Hotspot.txt", hotspots));
        if (!list.empty())
            EXPECT_TRUE(writeFileBytes(cache + L"\\Hotspot_Id_List.txt", list));
        return path;
    };
    const std::wstring picked = withCache(L"picked", hotspot, entry);
    const struct {
        const char* without;
        std::wstring path;
    } cases[] = {
        {"a hotspot file", withCache(L"fresh", "", "")},
        {"a list file", withCache(L"unlisted", hotspot, "")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.without);
        // Each case starts again from the folder with one pick, and the count of 1 is asserted, so
        // that a count of 0 after the next opening shows that the pick was dropped.
        open(picked);
        ASSERT_EQ(window->getHotspotIdListSize(), 1);
        open(c.path);
        ASSERT_EQ(std::wstring(result->getDataPath()), c.path);
        EXPECT_EQ(window->getHotspotIdListSize(), 0);
        EXPECT_FALSE(existFile(result->getFileHotspotIdList())) << "nothing written into the new folder";
    }
}

namespace {

TEST_F(FolderOpening, CameraAdjustmentOnlyForFoldersWithVisiblePictures)
{
    const struct {
        const char* make;
        const char* model;
        int visibleCount;
        bool cameraEnabled;
    } cases[] = {{"DJI", "XT2", -1, true}, {"Other", "Cam", 0, false}};
    // The buttons are looked up once and used for both folders, so they must survive an opening.
    // The enabled state is what changes between the cases.
    HWND status = window->getControlPanel()->getStatusGroupBox()->getHandle();
    HWND camera = findChild(status, L"Button", text(402).c_str());
    HWND rotation = findChild(status, L"Button", text(403).c_str());
    ASSERT_TRUE(camera && rotation);
    for (const auto& c : cases) {
        RawFolderSpec spec;
        spec.make = c.make;
        spec.model = c.model;
        spec.visibleCount = c.visibleCount;
        EXPECT_TRUE(open(rawFolder(L"kind", spec)).empty()) << c.make;
        ASSERT_NE(result, nullptr);
        // A picture picked on the minimap enables the picture modes.
        Canvas* map = window->getMiniMapCanvas();
        // The handler reads the mouse position from these members, so the test puts it in the
        // middle of the minimap before calling the handler directly.
        window->miniMouseX = map->clientWidth() / 2;
        window->miniMouseY = map->clientHeight() / 2;
        window->canvas_MiniMapOnDblClicked();
        // Without a selected picture both buttons could be disabled for that reason alone, so the
        // selection is asserted before their states are compared.
        ASSERT_GE(window->getSelectedId(), 0) << c.make;
        EXPECT_TRUE(IsWindowEnabled(rotation)) << c.make;
        EXPECT_EQ(IsWindowEnabled(camera) != FALSE, c.cameraEnabled) << c.make;
    }
}

}  // namespace

namespace {

TEST_F(FolderOpening, StoredAnalysisAreaIsClosedAgainOnOpening)
{
    std::wstring path = convertedFolder(L"area", surveySpec(3));
    std::wstring cache = path + L"\\cache";
    CreateDirectoryW(cache.c_str(), nullptr);
    FILE* file = _wfopen((cache + L"\\Result_AreaSetting.txt").c_str(), L"w");
    ASSERT_NE(file, nullptr);
    // Four corners of a rectangle without the first one repeated at the end. The opening has to
    // close the area itself, which the checks on the closed flag and the region below confirm.
    fputs("0.5,0.5\n3.5,0.5\n3.5,2.5\n0.5,2.5\n", file);
    fclose(file);
    EXPECT_TRUE(open(path).empty());
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(window->areaPoints.size(), 4u);
    EXPECT_DOUBLE_EQ(window->areaPoints[2].x, 3.5);
    EXPECT_DOUBLE_EQ(window->areaPoints[2].y, 2.5);
    EXPECT_EQ(window->areaClosed, 1);
    ASSERT_NE(window->areaRegion, nullptr);
    // The region lies where the vertices are drawn.
    int x, y;
    // The region is in pixels, so positions go through the same conversion as the drawing. The
    // point 2.0, 1.5 lies between the corners at 0.5, 0.5 and 3.5, 2.5; the point 5.0, 1.5 lies
    // beyond the right edge at 3.5.
    window->gpsPosToPixel(2.0, 1.5, &x, &y);
    EXPECT_TRUE(PtInRegion(window->areaRegion, x, y));
    window->gpsPosToPixel(5.0, 1.5, &x, &y);
    EXPECT_FALSE(PtInRegion(window->areaRegion, x, y));
    clickStatusButton(350);
    HWND panel = window->getControlPanel()->getPanelGroupBox()->getHandle();
    HWND clear = findChild(panel, L"Button", text(351).c_str());
    ASSERT_NE(clear, nullptr);
    EXPECT_TRUE(IsWindowEnabled(clear)) << "a closed area can be cleared";
}

}  // namespace

namespace {

// One line in the format of the list file. The picture also serves as the best picture, and the
// line ends in a bare line feed.
std::string listEntry(int id, int picture, int hotspot)
{
    char line[128];
    snprintf(line, sizeof line, "hotspotId : %d, viewRatio : 1.000000, picnum : %d, hotnum : %d, bestpicnum : %d\n",
             id, picture, hotspot, picture);
    return line;
}

// Counts line feeds, so a last line without one is not included.
size_t lineCount(const std::string& text)
{
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace

// A report list the opening could not read whole stays byte for byte
// through the opening, its drawing (which renews the picks' numbers) and
// the close; the operator's first pick keeps it as ".bak" and writes the
// list anew.
TEST_F(FolderOpening, AReportListNotReadWholeIsKeptUntilThePickAfterIt)
{
    // Unique numbers run from the last picture: hotspot 2-0 is 0, 0-0 is 1.
    const std::string hotspots = "0-0,x:4,y:4,enable:2\n2-0,x:28,y:20,enable:2\n";
    // In the first case both hotspots can be read and the damage is in the list. In the second the
    // hotspot file breaks off within 2-0, so neither list entry has a hotspot to refer to: one
    // names 2-0 and the other 0-1, which has no line at all.
    const struct {
        const char* name;
        std::string hotspots;
        std::string list;
        size_t linesAfterPick;
    } cases[] = {
        // The first entry's number is out of date, so the drawing renews it.
        {"a damaged line", hotspots,
         listEntry(0, 0, 0) + "hotspotId : x\n" + listEntry(0, 2, 0) + listEntry(1, 0, 0), 2},
        {"entries beyond a hotspot file cut short", "0-0,x:4,y:4,enable:2\n2-0,x:2",
         listEntry(1, 2, 0) + listEntry(0, 0, 1), 1},
    };
    const std::wstring other = convertedFolder(L"other", surveySpec(2));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring path = convertedFolder(L"list", surveySpec(3));
        const std::wstring cache = path + L"\\cache";
        CreateDirectoryW(cache.c_str(), nullptr);
        const std::wstring list = cache + L"\\Hotspot_Id_List.txt";
        ASSERT_TRUE(writeFileBytes(cache + L"\\Tavrelo_Hotspot.txt", c.hotspots));
        ASSERT_TRUE(writeFileBytes(list, c.list));

        open(path);
        // Drawing renews the numbers of the picks in memory. That alone must not count as an edit,
        // so neither the save nor the change of folder after it may touch the file.
        window->canvasUpdate();
        EXPECT_TRUE(window->saveAll());
        open(other);
        EXPECT_EQ(readFileBytes(list), c.list) << "an opening and a close";
        EXPECT_FALSE(existFile((list + L".bak").c_str()));

        open(path);
        // The hotspot to pick differs by case: that of picture 2 in the first, and that of picture
        // 0 in the second, where the line of picture 2 was cut off. The assertion stops the test
        // when the hotspot has no unique number.
        const int picked = uniqueHotspotOf(c.linesAfterPick == 2 ? 2 : 0, 0);
        ASSERT_GE(picked, 0);
        Vector2D at = result->getAllHotspotPos(picked);
        // The double-click handler takes its place from mouseX and mouseY, so the hotspot's
        // position is converted to pixels and stored there.
        window->gpsPosToPixel(at.x, at.y, &window->mouseX, &window->mouseY);
        {
            // Control is held just for the block around the double-click, which with that key
            // changes the report list. It must not be down for the steps that follow.
            HeldKey ctrl(VK_CONTROL, false);
            EXPECT_TRUE(window->canvas_Main_DefaultOnDblClick());
        }
        EXPECT_EQ(readFileBytes(list + L".bak"), c.list) << "the original kept";
        EXPECT_EQ(lineCount(readFileBytes(list)), c.linesAfterPick);
        EXPECT_EQ(window->getHotspotIdListSize(), static_cast<int>(c.linesAfterPick));
    }
}

// A "TempRange.txt" whose range no colour scale had opens with the data's
// range and stays as it is through the close; the operator's edit of the
// scale keeps it as ".bak" and writes the new range.
TEST_F(FolderOpening, ATempRangeBeyondTemperaturesOrInvertedIsKeptUntilTheScaleIsEdited)
{
    const std::wstring other = convertedFolder(L"other", surveySpec(2));
    // The first line has a range beyond the temperatures accepted and also inverted, the second is
    // merely inverted. Both end in CR LF, so their rejection cannot come from the line end.
    for (const char* line : {"min:1e308,max:-1e308,typ:1\r\n", "min:30,max:10,typ:1\r\n"}) {
        SCOPED_TRACE(line);
        const std::wstring path = convertedFolder(L"range", surveySpec(3));
        // The first opening creates the cache of the folder. The file is then replaced while the
        // other folder is open, so the next opening has to read the new bytes.
        open(path);
        open(other);
        const std::wstring file = path + L"\\cache\\TempRange.txt";
        ASSERT_TRUE(writeFileBytes(file, line));

        open(path);
        EXPECT_DOUBLE_EQ(window->getControlPanel()->getHueTempMin(), result->getTempMin());
        EXPECT_DOUBLE_EQ(window->getControlPanel()->getHueTempMax(), result->getTempMax());
        // The type on the rejected line is 1, so the 0 shows that the whole line is set aside and
        // not just its range.
        EXPECT_EQ(window->getControlPanel()->getInfraredType(), 0);
        EXPECT_TRUE(window->saveAll());
        open(other);
        EXPECT_EQ(readFileBytes(file), line) << "an opening and a close";
        EXPECT_FALSE(existFile((file + L".bak").c_str()));

        open(path);
        // The first edit field of the colour panel is the maximum; the minimum comes after it.
        HWND maxBox = FindWindowExW(window->getControlPanel()->getStatusPanel()->getColorPanel()->getHandle(),
                                    nullptr, L"Edit", nullptr);
        typeAndEnter(maxBox, L"60");
        pump(100);
        EXPECT_EQ(readFileBytes(file + L".bak"), line) << "the original kept";
        std::string written = formatTempRange(result->getTempMin(), 60, 0);
        // Puts a CR before the final line feed, as the file on disk ends its line in CR LF. The
        // minimum written is that of the data, because the rejected one was never on the scale.
        written.insert(written.size() - 1, "\r");
        EXPECT_EQ(readFileBytes(file), written);
    }
}

// The infrared display type is stored in the same file: choosing it is an
// edit of the file as much as a new range.
TEST_F(FolderOpening, ATempRangeKeptAsDamagedIsKeptAsBakWhenTheDisplayTypeIsChosen)
{
    const std::wstring path = convertedFolder(L"range", surveySpec(3));
    const std::wstring other = convertedFolder(L"other", surveySpec(2));
    open(path);
    open(other);
    const std::wstring file = path + L"\\cache\\TempRange.txt";
    const char line[] = "min:30,max:10,typ:0\r\n";
    ASSERT_TRUE(writeFileBytes(file, line));

    open(path);
    // The panel's own value is set first and then the window is told of the choice. The new line
    // is expected to hold the data's range with type 1, since the inverted range was not taken
    // over at the opening.
    window->getControlPanel()->setInfraredType(1);
    window->InfraredTypeSelect(1);
    pump(100);
    EXPECT_EQ(readFileBytes(file + L".bak"), line) << "the original kept";
    std::string written = formatTempRange(result->getTempMin(), result->getTempMax(), 1);
    written.insert(written.size() - 1, "\r");
    EXPECT_EQ(readFileBytes(file), written);
}

// The colour scale takes only a range that "TempRange.txt" gives back at the
// next opening: an inverted end or one beyond the kept temperatures is
// refused with the range allowed, and the last range stays on the scale and
// in the file.
TEST_F(FolderOpening, TheColourScaleRefusesARangeTheNextOpeningWouldNotTakeBack)
{
    const std::wstring path = convertedFolder(L"scale", surveySpec(3));
    const std::wstring other = convertedFolder(L"other", surveySpec(2));
    open(path);
    ColorPanel* scale = window->getControlPanel()->getStatusPanel()->getColorPanel();
    HWND maxBox = FindWindowExW(scale->getHandle(), nullptr, L"Edit", nullptr);
    // Searching on from the first field gives the second one, which is the minimum.
    HWND minBox = FindWindowExW(scale->getHandle(), maxBox, L"Edit", nullptr);
    typeAndEnter(maxBox, L"60");
    typeAndEnter(minBox, L"10");
    pump(100);
    const std::wstring file = cacheFile(L"TempRange.txt");
    const std::string kept = readFileBytes(file);
    // The reference for the refused entries: each must leave exactly these bytes in the file. With
    // 10 and 60 set, the maximum may lie between 10 and 1000 and the minimum between -273.15 and
    // 60, which are the ranges in the messages below.
    ASSERT_EQ(kept, "min:10,max:60,typ:0\r\n");
    const struct {
        HWND box;
        const wchar_t* typed;
        const wchar_t* said;
    } cases[] = {
        {maxBox, L"5", L"10.00から1000.00の範囲で指定してください。"},
        {minBox, L"70", L"-273.15から60.00の範囲で指定してください。"},
        {maxBox, L"1000.01", L"10.00から1000.00の範囲で指定してください。"},
        {minBox, L"-273.16", L"-273.15から60.00の範囲で指定してください。"},
        {maxBox, L"20000", L"10.00から1000.00の範囲で指定してください。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << windowText(c.box) << " <- " << std::string(c.typed, c.typed + wcslen(c.typed)));
        BoxAnswerer boxes({IDOK});
        // The entry is refused with one box, the field goes back to its last accepted value and
        // keeps the focus. 1000.01 and -273.16 lie one hundredth beyond the limits, while 5 and 70
        // cross the other end of the scale.
        typeAndEnter(c.box, c.typed);
        pump(100);
        ASSERT_EQ(boxes.texts().size(), 1u);
        EXPECT_EQ(boxes.texts()[0], c.said);
        EXPECT_EQ(boxes.captions()[0], L"色合い");
        EXPECT_EQ(GetFocus(), c.box) << "the refused field takes the focus";
        EXPECT_EQ(windowText(c.box), c.box == maxBox ? L"60.00" : L"10.00");
        // Moves the focus out of the field, as an operator would next, to show that leaving it
        // does not bring the refused value into the scale or the file.
        SetFocus(window->getHandle());
        pump(50);
        EXPECT_DOUBLE_EQ(scale->getTempMax(), 60);
        EXPECT_DOUBLE_EQ(scale->getTempMin(), 10);
        EXPECT_EQ(readFileBytes(file), kept);
    }

    // The ends themselves are taken, and a range taken survives reopening.
    typeAndEnter(minBox, L"-273.15");
    // The order matters, as each entry is checked against the other end at that moment. The limits
    // are set first, then the minimum goes to 12.5, and the maximum may follow to the same value
    // because equal ends are allowed.
    typeAndEnter(maxBox, L"1000");
    typeAndEnter(minBox, L"12.5");
    typeAndEnter(maxBox, L"12.5");
    pump(100);
    EXPECT_EQ(readFileBytes(file), "min:12.5,max:12.5,typ:0\r\n");
    // The other folder replaces the range on the scale, so the 12.5 found after returning was read
    // from the file.
    open(other);
    open(path);
    EXPECT_DOUBLE_EQ(scale->getTempMin(), 12.5);
    EXPECT_DOUBLE_EQ(scale->getTempMax(), 12.5);
}

// One damaged line of "Tavrelo_Hotspot.txt" dropped every later hotspot of
// its picture, and with them their links, without a word to the operator.
// The later ones keep their indices (the damaged one is a stand-in), the
// opening says the file was damaged, and the first edit keeps the original.
TEST_F(FolderOpening, HotspotsAfterADamagedLineKeepTheirIndicesAndLinks)
{
    const std::wstring path = convertedFolder(L"damagedhs", surveySpec(3));
    const std::wstring cache = path + L"\\cache";
    CreateDirectoryW(cache.c_str(), nullptr);
    const std::wstring hotspotFile = cache + L"\\Tavrelo_Hotspot.txt";
    // The second line has no number for y. The lines after it carry indices 2 and 3, which must
    // not move up to 1 and 2, because the link file refers to hotspots by index.
    const std::string hotspots = "0-0,x:4,y:4,enable:2\r\n"
                                 "0-1,x:8,y:#,enable:2\r\n"
                                 "0-2,x:12,y:6,enable:2\r\n"
                                 "0-3,x:20,y:10,enable:1\r\n"
                                 "1-0,x:6,y:6,enable:2\r\n";
    ASSERT_TRUE(writeFileBytes(hotspotFile, hotspots));
    // Each line gives a link number, a picture and an index: link 0 joins hotspot 2 of picture 0
    // with hotspot 0 of picture 1. Had the indices moved, the link would have joined a different
    // hotspot.
    ASSERT_TRUE(writeFileBytes(cache + L"\\Result_Hotspot_Link.txt", "0,0,2\r\n0,1,0\r\n"));

    EXPECT_EQ(open(path), std::vector<std::wstring>{text(kHotspotFileDamagedText)});
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(std::wstring(result->getDataPath()), path);
    // The damaged line still takes up index 1, as a disabled hotspot, so the count is 4 and not 3.
    ASSERT_EQ(result->getHotspotCount(0), 4);
    EXPECT_TRUE(result->isDisabledHotspot(0, 1));
    POINT p;
    result->getHotspot(0, 2, &p);
    EXPECT_EQ(p.x, 12);
    EXPECT_TRUE(result->isHotspotCandidate(0, 3));
    ASSERT_GE(result->getHotspotId(0, 2), 0) << "the link of the hotspot after the damaged line";
    EXPECT_EQ(result->getHotspotId(0, 2), result->getHotspotId(1, 0));
    // Two unlinked hotspots and one group.
    EXPECT_STREQ(result->getHotspotSumString(), L"3");

    // A close without an edit leaves the damaged file as it is.
    EXPECT_TRUE(window->saveAll());
    EXPECT_EQ(readFileBytes(hotspotFile), hotspots);
    EXPECT_FALSE(existFile((hotspotFile + L".bak").c_str()));
    // The first edit keeps it as ".bak" and writes every hotspot read.
    result->addHotspot(2, 9, 9, Enabled);
    EXPECT_TRUE(window->saveAll());
    EXPECT_EQ(readFileBytes(hotspotFile + L".bak"), hotspots);
    // The damaged entry is written as a disabled hotspot at -10000, -10000, so the indices after
    // it hold at the next opening as well. The added hotspot has no link, and the link file
    // therefore keeps its two lines.
    EXPECT_EQ(readFileBytes(hotspotFile), "0-0,x:4,y:4,enable:2\r\n"
                                          "0-1,x:-10000,y:-10000,enable:0\r\n"
                                          "0-2,x:12,y:6,enable:2\r\n"
                                          "0-3,x:20,y:10,enable:1\r\n"
                                          "1-0,x:6,y:6,enable:2\r\n"
                                          "2-0,x:9,y:9,enable:2\r\n");
    EXPECT_EQ(readFileBytes(cache + L"\\Result_Hotspot_Link.txt"), "0,0,2\r\n0,1,0\r\n");
}
