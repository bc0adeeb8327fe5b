// The report output on a generated plant, from the report button's dialogs
// to the workbook opened by the test prefix's stand-in program, and the
// management-number output.
#include <functional>
#include <memory>
#include <string>

#include "CsvData.h"
#include "DialogDriver.h"
#include "FileUtil.h"
#include "ControlPanel.h"
#include "FullDisk.h"
#include "Globals.h"
#include "HotspotLinker.h"
#include "MainWindow.h"
#include "PanelData.h"
#include "ProgramFixture.h"
#include "ReportOutput.h"
#include "Resource.h"
#include "ResultData.h"
#include "ResourceBytes.h"
#include "TextConvert.h"
#include "Utf8.h"
#include "WorkbookOpener.h"
#include "dialog_ids.h"
#include "resource.h"

namespace {

const wchar_t kReportTitle[] = L"報告書出力";
const wchar_t kCustomerTitle[] = L"報告書作成用データ登録1";
const wchar_t kInspectorTitle[] = L"報告書作成用データ登録2";

// Dark frames with a bright 3 x 3 mark around (12, 9) on every picture.
unsigned markedFrame(int picture, int x, int y)
{
    if (x >= 11 && x <= 13 && y >= 8 && y <= 10)
        return 0xFFFFFF;
    return 0x101080 + 0x100000 * picture;
}

// Box 716 naming the files that could not be written, one a line.
std::wstring notCreated(const std::vector<std::wstring>& files)
{
    std::wstring text = resourceText(716);
    for (const std::wstring& file : files)
        text += L"\n" + file;
    return text;
}

// The files (not folders) in `folder` whose names match `pattern`.
std::vector<std::wstring> filesIn(const std::wstring& folder, const wchar_t* pattern)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((folder + L"\\" + pattern).c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.push_back(entry.cFileName);
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    return names;
}

// Holds `path` open without sharing, as the spreadsheet program holds its
// workbook, while it lives; a new empty file when there is none.
class HeldOpen {
public:
    explicit HeldOpen(const std::wstring& path)
        : handle(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr))
    {
    }
    ~HeldOpen() { release(); }
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;
    bool held() const { return handle != INVALID_HANDLE_VALUE; }
    void release()
    {
        if (held())
            CloseHandle(handle);
        handle = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE handle;
};

// Moves picture 2 a thousand kilometres away, so that no composite can hold
// the plant, while it lives.
class PlantTooLarge {
public:
    PlantTooLarge()
    {
        result->getPosition(2, &kept);
        InternalPositionInfo moved = kept;
        moved.x += 1e6;
        result->setPosition(2, &moved);
    }
    ~PlantTooLarge() { result->setPosition(2, &kept); }
    PlantTooLarge(const PlantTooLarge&) = delete;
    PlantTooLarge& operator=(const PlantTooLarge&) = delete;

private:
    InternalPositionInfo kept;
};

const char kEarlierWorkbook[] = "an earlier workbook\n";

int countLines(const std::string& bytes)
{
    int lines = 0;
    for (char c : bytes)
        lines += c == '\n';
    return lines;
}

}  // namespace

class ReportOutputTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        openFolder(3);
        paintInfraredPictures(markedFrame);
        addUniqueHotspot(1, 12, 9);
        addUniqueHotspot(2, 12, 9);
        ASSERT_EQ(result->getAllHotspotCount(), 2);
        window->hotspotIdList = {HotspotIdList{0, 0.1, 1, 0, 1}, HotspotIdList{1, 0.1, 2, 0, 2}};
        reports = std::make_unique<TempDir>(L"report");
        log = reports->file(L"opened.log");
        ASSERT_TRUE(registerWorkbookOpener(VELTARION_WORKBOOK_OPENER));
        SetEnvironmentVariableW(L"VELTARION_OPENED_LOG", log.c_str());
        report = reports->file(L"点検報告.xlsm");
        ASSERT_TRUE(window->getCsvData()->setReportPath(report.c_str()));
    }
    void TearDown() override
    {
        SetEnvironmentVariableW(L"VELTARION_OPENED_LOG", nullptr);
        ProgramTest::TearDown();
    }
    // The three dialogs answered with OK, then `after` (the boxes, the
    // wait for the workbook's opening); outputCsv's result.
    // With `overwrite` the question before overwriting an existing workbook
    // is answered with Yes.
    // Only the first `dialogs` of the three are waited for.
    bool runReport(const std::function<void(DialogDriver&)>& after, bool overwrite = false, int dialogs = 3)
    {
        DialogDriver driver([&](DialogDriver& d) {
            HWND dialog = d.waitFor(kReportTitle);
            if (!dialog)
                return;
            if (overwrite) {
                d.press(dialog, IDOK);
                if (!d.answerBox(dialog, IDYES) || !d.waitGone(dialog))
                    return;
            } else if (!d.pressToClose(dialog, IDOK)) {
                return;
            }
            HWND customer = d.waitFor(kCustomerTitle);
            if (!customer)
                return;
            d.setText(customer, IDC_CUSTOMER_NAME, L"第一𠮷田太陽光発電所, 本社");
            if (!d.pressToClose(customer, IDOK))
                return;
            if (dialogs < 3)
                return after(d);
            HWND inspector = d.waitFor(kInspectorTitle);
            if (!inspector)
                return;
            d.setText(inspector, IDC_INSPECTOR_NAME, L"点検 太郎");
            if (!d.pressToClose(inspector, IDOK))
                return;
            after(d);
        });
        bool written = window->outputCsv();
        driver.finish();
        EXPECT_TRUE(driver.ok());
        boxes = driver.boxTexts();
        return written;
    }
    // Waits (serving nothing: the main thread is inside outputCsv) until
    // the stand-in has recorded an opening.
    void waitForOpening()
    {
        for (int i = 0; i < 1500 && openedWorkbooks(log).empty(); ++i)
            Sleep(20);
    }
    // The report's data files and path list found beside the workbook.
    std::vector<std::wstring> reportFilesBeside() const
    {
        std::vector<std::wstring> found;
        for (const wchar_t* name : {L"FilePath.txt", L"AddDataInfo.csv", L"Result_Report2_Data.txt"})
            for (const std::wstring& file : filesIn(reports->path(), name))
                found.push_back(file);
        return found;
    }
    void answer716(DialogDriver& d)
    {
        d.answerBox(window->getHandle(), IDOK);
    }
    std::unique_ptr<TempDir> reports;
    std::wstring log, report;
    std::vector<std::wstring> boxes;
};

// Hotspot correction keeps its edits until it is left: a report made while
// it is open first rebuilds the unique hotspots, so the two picks that a
// link there made one hotspot give one details line.
TEST_F(ReportOutputTest, APickLinkedInAnOpenHotspotCorrectionIsReportedOnce)
{
    window->setSelectedId(1);
    window->getControlPanel()->enableButton();
    clickStatusButton(404);
    ASSERT_EQ(window->getMode(), 4);
    const std::wstring links = result->getHotspotLinkFileName();
    ASSERT_TRUE(writeFileBytes(links, "0,1,0\n0,2,0\n"));
    ASSERT_TRUE(hotspotLinker->loadFrom(links.c_str()));
    window->updateHotspot();
    ASSERT_TRUE(runReport([&](DialogDriver&) { waitForOpening(); }));
    EXPECT_EQ(window->getMode(), 4);
    ASSERT_EQ(window->getHotspotIdListSize(), 1);
    EXPECT_EQ(window->hotspotIdList[0].picnum, 1) << "the earlier pick stays";
    EXPECT_EQ(result->getAllHotspotCount(), 1);
    EXPECT_EQ(countLines(readFileBytes(reports->file(L"Result_Report2_Data.txt"))), 1);
}

TEST_F(ReportOutputTest, WritesEveryFileAndOpensTheWorkbookFromItsFolder)
{
    ASSERT_TRUE(runReport([&](DialogDriver&) { waitForOpening(); }));
    EXPECT_TRUE(boxes.empty());

    // The workbook is the embedded template, byte for byte.
    std::string workbook = readFileBytes(report);
    ASSERT_FALSE(workbook.empty());
    EXPECT_TRUE(workbook == resourceBytes(IDR_REPORT_TEMPLATE));
    std::string built = readFileBytes(std::wstring(VELTARION_WORKBOOK_DIR) + L"\\report.xlsm");
    EXPECT_TRUE(workbook == built);

    // The path list: seven lines of UTF-8 without a byte-order mark, CR LF.
    CsvData* data = window->getCsvData();
    std::string list = readFileBytes(reports->file(L"FilePath.txt"));
    std::string expected;
    for (const std::wstring& line :
         {std::wstring(data->getCustomerInfoPath()), std::wstring(data->getMachineInfoPath()), cacheFile(L"visible.png"),
          cacheFile(L"infrared.png"), cacheFile(L"FlightData.txt"), reports->file(L"Result_Report2_Data.txt"),
          reports->file(L"AddDataInfo.csv")})
        expected += utf8(line) + "\r\n";
    EXPECT_EQ(list, expected);
    EXPECT_EQ(std::wstring(data->getCustomerInfoPath()), cacheFile(L"CustomerInfo.csv"));

    // The data files beside the workbook and in the cache folder.
    std::string add = readFileBytes(reports->file(L"AddDataInfo.csv"));
    EXPECT_EQ(add.substr(0, 6), "3\r\n2\r\n") << add;
    EXPECT_EQ(countLines(add), 4);
    std::string details = readFileBytes(reports->file(L"Result_Report2_Data.txt"));
    EXPECT_EQ(countLines(details), 2);
    EXPECT_NE(details.find("fileNameIr:" + utf8(cacheFile(L"HD0001IR.jpg"))), std::string::npos) << details;
    EXPECT_EQ(details, readFileBytes(cacheFile(L"Result_Report2_Data.txt")));
    std::string customer = readFileBytes(cacheFile(L"CustomerInfo.csv"));
    EXPECT_EQ(customer.substr(0, customer.find('\r')), utf8(L"第一𠮷田太陽光発電所, 本社"));
    EXPECT_TRUE(result->existWholePicture(false));
    EXPECT_TRUE(result->existWholePicture(true));

    // The crops have the marked hotspot at their centre.
    for (int n : {0, 1}) {
        EXPECT_TRUE(existFile(result->getfileNameVb(n))) << n;
        std::wstring crop = result->getfileNameIr(n);
        Gdiplus::Bitmap picture(crop.c_str());
        ASSERT_EQ(picture.GetLastStatus(), Gdiplus::Ok) << n;
        Gdiplus::Color centre;
        picture.GetPixel(picture.GetWidth() / 2, picture.GetHeight() / 2, &centre);
        EXPECT_GT(centre.GetR() + centre.GetG() + centre.GetB(), 3 * 150) << n;
        Gdiplus::Color corner;
        picture.GetPixel(1, 1, &corner);
        EXPECT_LT(corner.GetG(), 100) << n;
    }

    // The stand-in got the workbook and was started in its folder.
    std::vector<OpenedWorkbook> opened = openedWorkbooks(log);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].path, report);
    EXPECT_EQ(opened[0].folder, reports->path());
}

TEST_F(ReportOutputTest, AWorkbookThatCannotBeWrittenIsToldAndNothingOpens)
{
    // The spreadsheet program keeps its workbook open without sharing.
    ASSERT_TRUE(writeFileBytes(report, "old report"));
    HANDLE locked = CreateFileW(report.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    // The default path names an existing workbook: overwrite it.
    EXPECT_FALSE(runReport([&](DialogDriver& d) { answer716(d); }, true));
    CloseHandle(locked);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], resourceText(725));
    EXPECT_EQ(boxes[1], notCreated({report}));
    EXPECT_EQ(readFileBytes(report), "old report");
    // Nothing the refused report wrote stays beside the old workbook, which
    // would take it for its own.
    EXPECT_TRUE(reportFilesBeside().empty());
    Sleep(300);
    EXPECT_TRUE(openedWorkbooks(log).empty());
}

// An opening on a full disk leaves no flight data; the path list names them.
TEST_F(ReportOutputTest, FlightDataTheOpeningCouldNotWriteAreWrittenForTheReport)
{
    const std::wstring flight = cacheFile(L"FlightData.txt");
    // Missing, then empty; the second report overwrites the first workbook.
    for (bool again : {false, true}) {
        ASSERT_TRUE(again ? writeFileBytes(flight, "") : DeleteFileW(flight.c_str()));
        ASSERT_TRUE(runReport([&](DialogDriver&) { waitForOpening(); }, again));
        EXPECT_EQ(countLines(readFileBytes(flight)), 3) << again;
    }
}

TEST_F(ReportOutputTest, EveryFailedDataFileIsToldAndNothingOpens)
{
    struct Case {
        const wchar_t* blocked;  // a folder where the file should be written
        bool inCache;
        bool inCustomerStep;
    } cases[] = {
        {L"FilePath.txt", false, false},
        {L"FlightData.txt", true, false},
        {L"AddDataInfo.csv", false, false},
        {L"Result_Report2_Data.txt", false, false},
        {L"CustomerInfo.csv", true, true},
        {L"infrared.png", true, false},
        {L"HD0001IR.jpg", true, false},
    };
    for (const Case& c : cases) {
        std::wstring blocked = c.inCache ? cacheFile(c.blocked) : reports->file(c.blocked);
        DeleteFileW(blocked.c_str());
        ASSERT_TRUE(CreateDirectoryW(blocked.c_str(), nullptr)) << c.blocked;
        EXPECT_FALSE(runReport([&](DialogDriver& d) { answer716(d); }, false, c.inCustomerStep ? 2 : 3)) << c.blocked;
        ASSERT_EQ(boxes.size(), 1u) << c.blocked;
        EXPECT_EQ(boxes[0], notCreated({blocked})) << c.blocked;
        EXPECT_FALSE(existFile(report.c_str())) << c.blocked;
        EXPECT_TRUE(reportFilesBeside().empty()) << c.blocked;
        RemoveDirectoryW(blocked.c_str());
    }
    Sleep(300);
    EXPECT_TRUE(openedWorkbooks(log).empty());
}

// Each file of the report goes to a new file beside it that then takes its
// place: when the new file cannot be made, the file written before stays as
// it was and the report is told as not made.
TEST_F(ReportOutputTest, AFileThatCannotBeReplacedKeepsItsEarlierContent)
{
    struct Case {
        const wchar_t* name;
        bool inCache;
        bool inCustomerStep;
    } cases[] = {
        {L"点検報告.xlsm", false, false},           {L"FilePath.txt", false, false},
        {L"AddDataInfo.csv", false, false},       {L"Result_Report2_Data.txt", false, false},
        {L"Result_Report2_Data.txt", true, false}, {L"CustomerInfo.csv", true, true},
    };
    for (const Case& c : cases) {
        const std::wstring path = c.inCache ? cacheFile(c.name) : reports->file(c.name);
        const std::wstring blocked = path + L".tmp";
        ASSERT_TRUE(writeFileBytes(path, "earlier\n")) << c.inCache;
        ASSERT_TRUE(CreateDirectoryW(blocked.c_str(), nullptr)) << c.inCache;
        const bool overwrite = path == report;
        EXPECT_FALSE(runReport([&](DialogDriver& d) { answer716(d); }, overwrite, c.inCustomerStep ? 2 : 3))
            << c.inCache;
        ASSERT_EQ(boxes.size(), overwrite ? 2u : 1u) << c.inCache;
        EXPECT_EQ(boxes.back(), notCreated({path})) << c.inCache;
        EXPECT_EQ(readFileBytes(path), "earlier\n") << c.inCache;
        RemoveDirectoryW(blocked.c_str());
        DeleteFileW(path.c_str());
    }
    Sleep(300);
    EXPECT_TRUE(openedWorkbooks(log).empty());
}

// Where the program's folder cannot be written (a folder stands where its
// inspector file goes), the report goes on: its path list names a copy of
// the inspector record in the cache folder, and the file is told once.
TEST_F(ReportOutputTest, AnInspectorFileThatCannotBeSavedIsToldOnceAndTheReportGoesOn)
{
    wchar_t* exe = getModulePath();
    const std::wstring machineFile = std::wstring(exe) + L"\\MachineInfo.csv";
    delete[] exe;
    DeleteFileW(machineFile.c_str());
    RemoveDirectoryW(machineFile.c_str());
    ASSERT_TRUE(CreateDirectoryW(machineFile.c_str(), nullptr));
    const std::wstring copy = cacheFile(L"MachineInfo.csv");
    for (bool again : {false, true}) {
        DeleteFileW(log.c_str());
        EXPECT_TRUE(runReport(
            [&](DialogDriver& d) {
                if (!again)
                    d.answerBox(window->getHandle(), IDOK);
                waitForOpening();
            },
            again))
            << again;
        const std::vector<std::wstring> expected =
            again ? std::vector<std::wstring>{resourceText(725)}
                  : std::vector<std::wstring>{resourceText(816) + L"\n" + machineFile};
        EXPECT_EQ(boxes, expected) << again;
        EXPECT_EQ(openedWorkbooks(log).size(), 1u) << again;
        std::string list = readFileBytes(reports->file(L"FilePath.txt"));
        size_t first = list.find("\r\n");
        ASSERT_NE(first, std::string::npos) << list;
        EXPECT_EQ(list.substr(first + 2, list.find("\r\n", first + 2) - first - 2), utf8(copy)) << again;
        std::string inspector = readFileBytes(copy);
        EXPECT_EQ(inspector.substr(0, inspector.find('\r')), utf8(L"点検 太郎")) << again;
    }
    // Without a copy either, the report is not made and names the copy.
    ASSERT_TRUE(DeleteFileW(copy.c_str()));
    ASSERT_TRUE(CreateDirectoryW(copy.c_str(), nullptr));
    EXPECT_FALSE(runReport([&](DialogDriver& d) { answer716(d); }, true));
    EXPECT_EQ(boxes, (std::vector<std::wstring>{resourceText(725), notCreated({copy})}));
    RemoveDirectoryW(copy.c_str());
    RemoveDirectoryW(machineFile.c_str());
}

TEST_F(ReportOutputTest, APlantTooLargeForItsCompositeIsTold)
{
    InternalPositionInfo moved;
    result->getPosition(2, &moved);
    moved.x += 1e6;
    result->setPosition(2, &moved);
    EXPECT_FALSE(runReport([&](DialogDriver& d) { answer716(d); }));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], notCreated({cacheFile(L"visible.png"), cacheFile(L"infrared.png")}));
    EXPECT_FALSE(existFile(report.c_str()));
}

// A refused report leaves a workbook of the name chosen byte for byte as it
// was, and nothing it wrote beside it.
TEST_F(ReportOutputTest, ARefusedReportKeepsTheEarlierWorkbook)
{
    const std::wstring pathList = reports->file(L"FilePath.txt");
    const struct {
        const char* refusal;
        bool pathListHeld;
        bool tooLarge;
        std::vector<std::wstring> named;
    } cases[] = {
        {"the path list held open", true, false, {pathList}},
        {"a plant too large for its composites", false, true, {cacheFile(L"visible.png"), cacheFile(L"infrared.png")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusal);
        ASSERT_TRUE(writeFileBytes(report, kEarlierWorkbook));
        std::unique_ptr<HeldOpen> held;
        if (c.pathListHeld)
            held = std::make_unique<HeldOpen>(pathList);
        std::unique_ptr<PlantTooLarge> moved;
        if (c.tooLarge)
            moved = std::make_unique<PlantTooLarge>();
        EXPECT_FALSE(runReport([&](DialogDriver& d) { answer716(d); }, true));
        held.reset();
        EXPECT_EQ(boxes, (std::vector<std::wstring>{resourceText(725), notCreated(c.named)}));
        EXPECT_EQ(readFileBytes(report), kEarlierWorkbook);
        EXPECT_FALSE(existFile((report + L".tmp").c_str()));
        DeleteFileW(pathList.c_str());
        EXPECT_TRUE(reportFilesBeside().empty());
    }
    Sleep(300);
    EXPECT_TRUE(openedWorkbooks(log).empty());
}

TEST_F(ReportOutputTest, AFullDiskKeepsTheEarlierWorkbook)
{
    FullDisk disk(256 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "no disk of its own can be mounted here (the other refusals stand in)";
    report = disk.file(L"点検報告.xlsm");
    ASSERT_TRUE(window->getCsvData()->setReportPath(report.c_str()));
    // No room at all, then room for the three data files but not the workbook.
    const struct {
        unsigned room;
        std::wstring named;
    } cases[] = {{0, disk.file(L"AddDataInfo.csv")}, {3 * 4096, report}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.room);
        ASSERT_TRUE(writeFileBytes(report, kEarlierWorkbook));
        ASSERT_TRUE(disk.fill());
        ASSERT_TRUE(c.room == 0 || disk.giveBack(c.room));
        EXPECT_FALSE(runReport([&](DialogDriver& d) { answer716(d); }, true));
        disk.release();
        EXPECT_EQ(boxes, (std::vector<std::wstring>{resourceText(725), notCreated({c.named})}));
        EXPECT_EQ(readFileBytes(report), kEarlierWorkbook);
        for (const wchar_t* name : {L"FilePath.txt", L"AddDataInfo.csv", L"Result_Report2_Data.txt"})
            EXPECT_FALSE(existFile(disk.file(name).c_str())) << utf8(name);
        EXPECT_FALSE(existFile((report + L".tmp").c_str()));
    }
    Sleep(300);
    EXPECT_TRUE(openedWorkbooks(log).empty());
}

TEST_F(ReportOutputTest, AMissingReportFolderIsTold)
{
    removeTree(reports->path());
    DialogDriver driver([&](DialogDriver& d) {
        HWND dialog = d.waitFor(kReportTitle);
        if (dialog && d.pressToClose(dialog, IDOK))
            answer716(d);
    });
    EXPECT_FALSE(window->outputCsv());
    driver.finish();
    EXPECT_TRUE(driver.ok());
    EXPECT_EQ(driver.boxTexts(), std::vector<std::wstring>{resourceText(716)});
}

class ManagementOutputTest : public ReportOutputTest {
protected:
    void SetUp() override
    {
        ReportOutputTest::SetUp();
        Vector2D corners[4] = {{0, 0}, {10, 0}, {10, -8}, {0, -8}};
        int block = panelData->panelSettingAdd(corners);
        panelData->setPanelName(block, L"A-1, 東");
        panelData->setHotspotCount(block, 3);
    }
    bool run(std::wstring path, const std::function<void(DialogDriver&)>& script)
    {
        DialogDriver driver(script);
        bool written = window->writeManagementOutput(&path[0]);
        driver.finish();
        boxes = driver.boxTexts();
        return written;
    }
};

TEST_F(ManagementOutputTest, TheWorkbookGetsItsCountListCompositesAndPathList)
{
    std::wstring workbook = reports->file(L"管理番号.xlsm");
    ASSERT_TRUE(run(workbook, [&](DialogDriver&) { waitForOpening(); }));
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(readFileBytes(workbook) == resourceBytes(IDR_MANAGEMENT_TEMPLATE));
    std::string list = readFileBytes(reports->file(L"filePath2.txt"));
    size_t first = list.find("\r\n"), second = list.find("\r\n", first + 2);
    ASSERT_NE(second, std::string::npos) << list;
    EXPECT_EQ(list.substr(0, first), utf8(cacheFile(L"infrared2.png")));
    EXPECT_EQ(list.substr(first + 2, second - first - 2), utf8(cacheFile(L"visible2.png")));
    std::string countList = list.substr(second + 2, list.size() - second - 4);
    EXPECT_EQ(list.substr(list.size() - 2), "\r\n");
    EXPECT_EQ(countList.rfind(utf8(reports->path()) + "\\", 0), 0u) << countList;
    wchar_t* wide = fromUTF8String(countList.c_str());
    std::string counts = readFileBytes(wide);
    delete[] wide;
    EXPECT_EQ(counts.substr(0, counts.find_first_of("\r\n")), utf8(L"A-1, 東,3"));
    EXPECT_TRUE(existFile(cacheFile(L"infrared2.png").c_str()));
    EXPECT_TRUE(existFile(cacheFile(L"visible2.png").c_str()));
    std::vector<OpenedWorkbook> opened = openedWorkbooks(log);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].path, workbook);
    EXPECT_EQ(opened[0].folder, reports->path());
}

TEST_F(ManagementOutputTest, ExtensionsDecideWhatIsWritten)
{
    // A CSV file writes the count list alone.
    std::wstring csv = reports->file(L"counts.csv");
    EXPECT_TRUE(run(csv, [](DialogDriver&) {}));
    std::string counts = readFileBytes(csv);
    EXPECT_EQ(counts.substr(0, counts.find_first_of("\r\n")), utf8(L"A-1, 東,3"));
    EXPECT_FALSE(existFile(cacheFile(L"infrared2.png").c_str()));
    // Capitals, another extension or none are refused with 723.
    for (const wchar_t* name : {L"upper.XLSM", L"upper.CSV", L"other.xls", L"none"}) {
        std::wstring path = reports->file(name);
        EXPECT_FALSE(run(path, [&](DialogDriver& d) { d.answerBox(window->getHandle(), IDOK); })) << name;
        ASSERT_EQ(boxes.size(), 1u) << name;
        EXPECT_EQ(boxes[0], resourceText(723)) << name;
        EXPECT_FALSE(existFile(path.c_str())) << name;
    }
    // A list that cannot be written: 816.
    std::wstring blocked = reports->file(L"blocked.csv");
    ASSERT_TRUE(CreateDirectoryW(blocked.c_str(), nullptr));
    EXPECT_FALSE(run(blocked, [&](DialogDriver& d) { d.answerBox(window->getHandle(), IDOK); }));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], resourceText(816));
    // A workbook that cannot be written: 716, and nothing opens.
    std::wstring workbook = reports->file(L"blocked.xlsm");
    ASSERT_TRUE(CreateDirectoryW(workbook.c_str(), nullptr));
    EXPECT_FALSE(run(workbook, [&](DialogDriver& d) { d.answerBox(window->getHandle(), IDOK); }));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], notCreated({workbook}));
    EXPECT_TRUE(filesIn(reports->path(), L"BlockCount_*").empty());
    EXPECT_FALSE(existFile(reports->file(L"filePath2.txt").c_str()));
    Sleep(300);
    EXPECT_TRUE(openedWorkbooks(log).empty());
}

// The count list, the management workbook and its path list go through a
// new file too: one that cannot be made keeps the earlier file.
TEST_F(ManagementOutputTest, AFileThatCannotBeReplacedKeepsItsEarlierContent)
{
    const struct {
        const wchar_t* output;
        const wchar_t* blocked;
        int box;
    } cases[] = {
        {L"counts.csv", L"counts.csv", 816},
        {L"管理番号.xlsm", L"管理番号.xlsm", 716},
        {L"管理番号.xlsm", L"filePath2.txt", 716},
    };
    for (const auto& c : cases) {
        const std::wstring path = reports->file(c.blocked);
        const std::wstring blocked = path + L".tmp";
        ASSERT_TRUE(writeFileBytes(path, "earlier\n"));
        ASSERT_TRUE(CreateDirectoryW(blocked.c_str(), nullptr));
        EXPECT_FALSE(run(reports->file(c.output), [&](DialogDriver& d) { d.answerBox(window->getHandle(), IDOK); }))
            << c.blocked;
        ASSERT_EQ(boxes.size(), 1u) << c.blocked;
        EXPECT_EQ(boxes[0], c.box == 716 ? notCreated({path}) : resourceText(c.box)) << c.blocked;
        EXPECT_EQ(readFileBytes(path), "earlier\n") << c.blocked;
        // A refused output leaves no unfilled workbook and no count list.
        EXPECT_TRUE(filesIn(reports->path(), L"BlockCount_*").empty()) << c.blocked;
        if (path != reports->file(c.output))
            EXPECT_FALSE(existFile(reports->file(c.output).c_str())) << c.blocked;
        RemoveDirectoryW(blocked.c_str());
        DeleteFileW(path.c_str());
    }
    Sleep(300);
    EXPECT_TRUE(openedWorkbooks(log).empty());
}

namespace {

// What a refused output leaves beside the workbook `workbook` of `folder`:
// the earlier workbook as it was, and no count list, no new workbook and no
// path list other than `pathList` as it was before.
void expectEarlierWorkbookAlone(const std::wstring& folder, const std::wstring& workbook, const char* pathList)
{
    EXPECT_EQ(readFileBytes(workbook), kEarlierWorkbook);
    EXPECT_FALSE(existFile((workbook + L".tmp").c_str()));
    EXPECT_TRUE(filesIn(folder, L"BlockCount_*").empty());
    const std::wstring list = folder + L"\\filePath2.txt";
    if (pathList) {
        EXPECT_EQ(readFileBytes(list), pathList);
    } else {
        EXPECT_FALSE(existFile(list.c_str()));
    }
}

}  // namespace

// The workbook the operator chose, and agreed to overwrite, takes its new
// content only once every file it reads is written: a refused output leaves
// the earlier one byte for byte as it was.
TEST_F(ManagementOutputTest, ARefusedOutputKeepsTheEarlierWorkbook)
{
    const std::wstring workbook = reports->file(L"管理番号.xlsm");
    const std::wstring pathList = reports->file(L"filePath2.txt");
    enum Refusal { PathListHeld, TooLarge, WorkbookHeld };
    const struct {
        const char* refusal;
        Refusal what;
        std::wstring named;
    } cases[] = {
        {"the path list held open", PathListHeld, pathList},
        {"a plant too large for its composite", TooLarge, cacheFile(L"infrared2.png")},
        {"the earlier workbook held open", WorkbookHeld, workbook},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusal);
        ASSERT_TRUE(writeFileBytes(workbook, kEarlierWorkbook));
        std::unique_ptr<HeldOpen> held;
        if (c.what != TooLarge)
            held = std::make_unique<HeldOpen>(c.what == PathListHeld ? pathList : workbook);
        std::unique_ptr<PlantTooLarge> moved;
        if (c.what == TooLarge)
            moved = std::make_unique<PlantTooLarge>();
        EXPECT_FALSE(run(workbook, [&](DialogDriver& d) { d.answerBox(window->getHandle(), IDOK); }));
        held.reset();
        EXPECT_EQ(boxes, std::vector<std::wstring>{notCreated({c.named})});
        expectEarlierWorkbookAlone(reports->path(), workbook, c.what == PathListHeld ? "" : nullptr);
        DeleteFileW(pathList.c_str());
    }
    // With nothing in the way the new workbook takes its place.
    ASSERT_TRUE(run(workbook, [&](DialogDriver&) { waitForOpening(); }));
    EXPECT_TRUE(readFileBytes(workbook) == resourceBytes(IDR_MANAGEMENT_TEMPLATE));
    EXPECT_FALSE(existFile((workbook + L".tmp").c_str()));
    ASSERT_EQ(openedWorkbooks(log).size(), 1u);
}

TEST_F(ManagementOutputTest, AFullDiskKeepsTheEarlierWorkbook)
{
    FullDisk disk(256 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "no disk of its own can be mounted here (the other refusals stand in)";
    const std::wstring workbook = disk.file(L"管理番号.xlsm");
    const unsigned workbookBytes = static_cast<unsigned>(resourceBytes(IDR_MANAGEMENT_TEMPLATE).size());
    // No room, room for the new workbook alone, and for it and the count list.
    const struct {
        unsigned room;
        int box;
        std::wstring named;
    } cases[] = {
        {0, 716, workbook},
        {workbookBytes, 816, L""},
        {workbookBytes + 4096, 716, disk.file(L"filePath2.txt")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.room);
        ASSERT_TRUE(writeFileBytes(workbook, kEarlierWorkbook));
        ASSERT_TRUE(disk.fill());
        ASSERT_TRUE(c.room == 0 || disk.giveBack(c.room));
        EXPECT_FALSE(run(workbook, [&](DialogDriver& d) { d.answerBox(window->getHandle(), IDOK); }));
        disk.release();
        EXPECT_EQ(boxes, std::vector<std::wstring>{c.box == 816 ? resourceText(816) : notCreated({c.named})});
        expectEarlierWorkbookAlone(disk.path(), workbook, nullptr);
    }
    Sleep(300);
    EXPECT_TRUE(openedWorkbooks(log).empty());
}

TEST(ReportFiles, TextLinesAreUtf8WithCrLfAndLongPathsAreRefused)
{
    TempDir folder(L"lines");
    std::wstring path = folder.file(L"list.txt");
    ASSERT_TRUE(writeTextLines(path.c_str(), {L"C:\\a\\b", L"日本語, 𠮷", L""}));
    EXPECT_EQ(readFileBytes(path), "C:\\a\\b\r\n" + utf8(L"日本語, 𠮷") + "\r\n\r\n");
    std::wstring longPath = folder.path() + L"\\" + std::wstring(300, L'x') + L".txt";
    EXPECT_FALSE(writeTextLines(longPath.c_str(), {L"x"}));
    // Two names asked for at once differ, and each is claimed.
    std::wstring a = uniqueCountListPath(folder.path().c_str()), b = uniqueCountListPath(folder.path().c_str());
    EXPECT_FALSE(a.empty());
    EXPECT_NE(a, b);
    EXPECT_TRUE(existFile(a.c_str()));
    EXPECT_EQ(a.substr(a.size() - 4), L".txt");
    EXPECT_TRUE(uniqueCountListPath((folder.path() + L"\\missing").c_str()).empty());
}
