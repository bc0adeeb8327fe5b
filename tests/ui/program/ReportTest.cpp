// The report button on a generated plant: its three dialogs, the composite
// and crop jobs, the workbook handed to the program registered for ".xlsm"
// (a stand-in of the project's that records what it got), and the
// messages for another extension (723) and a workbook that cannot be
// written (716); and the customer and inspector records of the project
// information button, saved and read again.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "DataFolder.h"
#include "GdiplusSession.h"
#include "ProgramRun.h"
#include "TempDir.h"
#include "UiDriver.h"
#include "Utf8.h"
#include "WorkbookOpener.h"
#include "dialog_ids.h"

namespace {

const wchar_t kReportTitle[] = L"報告書出力";
const wchar_t kCustomerTitle[] = L"報告書作成用データ登録1";
const wchar_t kInspectorTitle[] = L"報告書作成用データ登録2";
const wchar_t kProjectTitle[] = L"案件情報";
const int kReportPath = 10208;
const int kChangeName = 10209;
const int kCustomerName = 10101;

// Saves a picture of `window` into VELTARION_SCREENSHOTS, when it is set.
void capture(HWND window, const wchar_t* name)
{
    const char* folder = std::getenv("VELTARION_SCREENSHOTS");
    if (!folder || !*folder || !window)
        return;
    ui::settle(window);
    Sleep(300);
    ui::saveWindowScreenshot(window, ui::windowsPath(folder) + L"\\" + name + L".png");
}

// Box 716 naming `file` with the caption `caption`, saved as `shot` and
// answered.
void answerNotCreated(HWND box, const std::wstring& file, const wchar_t* caption, const wchar_t* shot)
{
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(ui::messageBoxText(box), L"報告書が作成されませんでした。\n" + file);
    EXPECT_EQ(ui::messageBoxCaption(box), caption);
    capture(box, shot);
    ASSERT_TRUE(ui::answerMessageBox(box, IDOK));
}

}  // namespace

class ReportRun : public testing::Test {
protected:
    void SetUp() override
    {
        plant = std::make_unique<TempDir>(L"plant");
        ASSERT_TRUE(writeConvertedFolder(plant->path(), surveySpec(3)));
        reports = std::make_unique<TempDir>(L"reports");
        // The stand-in records beside itself: a copy of its own per test.
        opener = std::make_unique<TempDir>(L"opener");
        ASSERT_TRUE(installWorkbookOpener(*opener));
        log = opener->file(L"opened.txt");

        ASSERT_TRUE(run.start());
        ui::setTopmost(run.mainWindow, true);
        ASSERT_TRUE(run.openFolder(plant->path(), 120000));
        ui::settle(run.mainWindow);
    }
    // Presses the report button and waits for the report-output dialog.
    HWND openReportDialog()
    {
        HWND button = ui::waitForChild(run.mainWindow, ui::byClass(L"Button", L"報告書出力"));
        if (!button || !ui::click(button))
            return nullptr;
        return run.program.waitForWindow(L"#32770", kReportTitle);
    }
    // Names the workbook through the dialog's save dialog.
    bool chooseName(HWND dialog, const std::wstring& path, bool overwrite = false)
    {
        HWND change = ui::find(dialog, ui::byId(kChangeName));
        if (!change || !ui::click(change))
            return false;
        HWND files = ui::waitForFileDialog(run.program);
        if (!files || !ui::chooseFile(files, path))
            return false;
        if (overwrite) {
            HWND ask = run.waitForTellingBox(ui::kTimeout, files);
            if (!ask) {
                ADD_FAILURE() << "no question before overwriting";
                return false;
            }
            if (!ui::answerMessageBox(ask, IDYES)) {
                ADD_FAILURE() << "the question stays";
                return false;
            }
        }
        if (ui::waitUntil([&] { return ui::text(ui::find(dialog, ui::byId(kReportPath))) == path; }))
            return true;
        ADD_FAILURE() << "the dialog shows another path";
        return false;
    }
    // 出力, then OK in the customer and the inspector dialogs.
    bool confirmDialogs(HWND dialog, bool shots)
    {
        if (!ui::click(ui::find(dialog, ui::byId(IDOK))))
            return false;
        HWND customer = run.program.waitForWindow(L"#32770", kCustomerTitle);
        if (!customer)
            return false;
        ui::setText(ui::find(customer, ui::byId(kCustomerName)), L"第一太陽光発電所");
        if (shots)
            capture(customer, L"report-customer");
        if (!ui::click(ui::find(customer, ui::byId(IDOK))))
            return false;
        HWND inspector = run.program.waitForWindow(L"#32770", kInspectorTitle);
        if (!inspector)
            return false;
        if (shots)
            capture(inspector, L"report-inspector");
        // Gone before the caller looks for the report's boxes: closing, it
        // is still a dialog with a text and an OK button.
        return ui::click(ui::find(inspector, ui::byId(IDOK))) &&
               ui::waitUntil([&] { return !IsWindow(inspector); }, ui::kTimeout, 50);
    }

    GdiplusSession gdiplus;
    std::unique_ptr<TempDir> plant, reports, opener;
    std::wstring log;
    ProgramRun run;
};

TEST_F(ReportRun, TheReportButtonWritesTheWorkbookAndHandsItToItsProgram)
{
    HWND dialog = openReportDialog();
    ASSERT_NE(dialog, nullptr);
    std::wstring report = reports->file(L"点検報告.xlsm");
    ASSERT_TRUE(chooseName(dialog, report));
    capture(dialog, L"report-output");
    ASSERT_TRUE(confirmDialogs(dialog, true));
    ASSERT_TRUE(ui::waitUntil([&] { return !openedWorkbooks(log).empty(); }, 90000, 100));
    std::vector<OpenedWorkbook> opened = openedWorkbooks(log);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].path, report);
    EXPECT_EQ(opened[0].folder, reports->path());
    EXPECT_TRUE(readFileBytes(report) == readFileBytes(std::wstring(VELTARION_WORKBOOK_DIR) + L"\\report.xlsm"));
    std::string list = readFileBytes(reports->file(L"FilePath.txt"));
    int lines = 0;
    for (size_t at = list.find("\r\n"); at != std::string::npos; at = list.find("\r\n", at + 2))
        ++lines;
    EXPECT_EQ(lines, 7) << list;
    // With no report hotspot picked the details file is empty.
    EXPECT_FALSE(readFileBytes(reports->file(L"AddDataInfo.csv")).empty());
    EXPECT_EQ(GetFileAttributesW(reports->file(L"Result_Report2_Data.txt").c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    const std::wstring cache = plant->file(L"cache");
    for (const wchar_t* name : {L"visible.png", L"infrared.png", L"CustomerInfo.csv"})
        EXPECT_FALSE(readFileBytes(cache + L"\\" + name).empty()) << name;
    EXPECT_TRUE(run.waitForTellingBox(500) == nullptr);
    const char* shots = std::getenv("VELTARION_SCREENSHOTS");
    if (shots && *shots)
        CopyFileW((cache + L"\\infrared.png").c_str(), (ui::windowsPath(shots) + L"\\report-composite.png").c_str(), FALSE);
}

TEST_F(ReportRun, AnotherExtensionIsRefusedAndALockedWorkbookIsToldAndNotOpened)
{
    HWND dialog = openReportDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(chooseName(dialog, reports->file(L"report.xls")));
    ASSERT_TRUE(ui::click(ui::find(dialog, ui::byId(IDOK))));
    HWND box = run.waitForTellingBox(ui::kTimeout, dialog);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(ui::messageBoxText(box), L"拡張子が違います。");
    capture(box, L"report-723");
    ASSERT_TRUE(ui::answerMessageBox(box, IDOK));
    EXPECT_TRUE(IsWindow(dialog)) << "the dialog stays open";

    // The spreadsheet program holds the workbook open without sharing.
    std::wstring report = reports->file(L"locked.xlsm");
    ASSERT_TRUE(writeFileBytes(report, "old report"));
    HANDLE locked = CreateFileW(report.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(chooseName(dialog, report, true));
    ASSERT_TRUE(confirmDialogs(dialog, false));
    answerNotCreated(run.waitForTellingBox(90000), report, L"報告書出力", L"report-716");
    CloseHandle(locked);
    EXPECT_EQ(readFileBytes(report), "old report");
    // What the refused report wrote does not stay beside the old workbook.
    for (const wchar_t* name : {L"FilePath.txt", L"AddDataInfo.csv", L"Result_Report2_Data.txt"})
        EXPECT_EQ(GetFileAttributesW(reports->file(name).c_str()), INVALID_FILE_ATTRIBUTES) << name;
    Sleep(500);
    EXPECT_TRUE(openedWorkbooks(log).empty());
}

// The operator chooses an existing management workbook and agrees to
// overwrite it; another program holds the path list open, so the output is
// refused. The earlier workbook used to be removed with the new one: it
// stays byte for byte as it was, and nothing the output wrote stays beside
// it.
TEST_F(ReportRun, ARefusedManagementOutputKeepsTheWorkbookItWasToReplace)
{
    const std::wstring workbook = reports->file(L"管理番号.xlsm");
    const std::string earlier = "an earlier workbook\n";
    ASSERT_TRUE(writeFileBytes(workbook, earlier));
    const std::wstring pathList = reports->file(L"filePath2.txt");
    HANDLE held = CreateFileW(pathList.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    HWND mode = ui::waitForChild(run.mainWindow, ui::byClass(L"Button", L"管理番号入力"));
    ASSERT_TRUE(mode && ui::click(mode));
    HWND save = ui::waitForChild(run.mainWindow, ui::byClass(L"Button", L"ホットスポット数一覧 保存"));
    ASSERT_TRUE(save && ui::waitUntil([&] { return ui::isVisible(save); }));
    ASSERT_TRUE(ui::click(save));
    HWND files = ui::waitForFileDialog(run.program);
    ASSERT_NE(files, nullptr);
    ASSERT_TRUE(ui::chooseFile(files, workbook));
    HWND ask = run.waitForTellingBox(ui::kTimeout, files);
    ASSERT_NE(ask, nullptr) << "no question before overwriting";
    ASSERT_TRUE(ui::answerMessageBox(ask, IDYES));
    answerNotCreated(run.waitForTellingBox(90000, ask), pathList, L"管理番号入力", L"management-716");
    CloseHandle(held);
    EXPECT_EQ(readFileBytes(workbook), earlier);
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(reports->file(L"*").c_str(), &found);
    std::vector<std::wstring> beside;
    for (bool more = search != INVALID_HANDLE_VALUE; more; more = FindNextFileW(search, &found))
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            beside.push_back(found.cFileName);
    if (search != INVALID_HANDLE_VALUE)
        FindClose(search);
    EXPECT_EQ(beside, (std::vector<std::wstring>{L"filePath2.txt", L"管理番号.xlsm"})) << "only what was there before";
    EXPECT_EQ(readFileBytes(pathList), "");
    Sleep(500);
    EXPECT_TRUE(openedWorkbooks(log).empty());
}

// A text cut at a record's limit through a surrogate pair kept half of the
// pair, which the record file then held as U+FFFD. In the customer and the
// inspector dialog, one text typed to the limit with a pair at its end and
// one pasted with the pair across the limit are saved by the project
// information dialog and come back as the dialogs kept them when it reads
// the files again.
TEST_F(ReportRun, RecordTextsAtTheirLimitComeBackFromTheirFiles)
{
    const TextsAtLimit texts = textsAtLimit(199);
    const std::wstring* kept = texts.kept;
    const struct {
        const wchar_t* title;
        int button;
        int fields[2];
        std::wstring file;
    } records[] = {
        {kCustomerTitle, IDC_CUSTOMER_INPUT, {IDC_CUSTOMER_NAME, IDC_PLANT_NAME}, plant->file(L"cache\\CustomerInfo.csv")},
        {kInspectorTitle, IDC_MACHINE_INPUT, {IDC_INSPECTOR_NAME, IDC_INSPECTOR_ADDRESS},
         run.exeFolder.file(L"MachineInfo.csv")},
    };
    const auto openProject = [&]() -> HWND {
        HWND button = ui::waitForChild(run.mainWindow, ui::byClass(L"Button", L"案件情報入力"));
        if (!button || !ui::click(button))
            return nullptr;
        return run.program.waitForWindow(L"#32770", kProjectTitle);
    };
    const auto openRecord = [&](HWND project, int button, const wchar_t* title) -> HWND {
        if (!ui::click(ui::find(project, ui::byId(button))))
            return nullptr;
        return run.program.waitForWindow(L"#32770", title);
    };
    const auto pressToClose = [](HWND dialog, int button) {
        return ui::click(ui::find(dialog, ui::byId(button))) && ui::waitUntil([&] { return !IsWindow(dialog); });
    };

    HWND project = openProject();
    ASSERT_NE(project, nullptr);
    for (const auto& r : records) {
        SCOPED_TRACE(utf8(r.title));
        HWND dialog = openRecord(project, r.button, r.title);
        ASSERT_NE(dialog, nullptr);
        HWND first = ui::find(dialog, ui::byId(r.fields[0])), second = ui::find(dialog, ui::byId(r.fields[1]));
        ASSERT_TRUE(ui::setText(first, L"") && ui::typeCharacters(first, texts.typed));
        ASSERT_TRUE(ui::setText(second, L"") && ui::paste(second, texts.pasted));
        EXPECT_EQ(ui::text(first), kept[0]);
        ASSERT_TRUE(pressToClose(dialog, IDOK));
    }
    ASSERT_TRUE(pressToClose(project, IDOK));
    for (const auto& r : records) {
        SCOPED_TRACE(utf8(r.title));
        const std::string bytes = readFileBytes(r.file);
        EXPECT_EQ(bytes.find("\xEF\xBF\xBD"), std::string::npos);
        EXPECT_EQ(bytes.substr(0, bytes.find("\r\n")), utf8(kept[0]));
        const size_t second = bytes.find("\r\n") + 2;
        EXPECT_EQ(bytes.substr(second, bytes.find("\r\n", second) - second), utf8(kept[1]));
    }

    // The project dialog reads both files again as it opens.
    project = openProject();
    ASSERT_NE(project, nullptr);
    for (const auto& r : records) {
        SCOPED_TRACE(utf8(r.title));
        HWND dialog = openRecord(project, r.button, r.title);
        ASSERT_NE(dialog, nullptr);
        for (int k = 0; k < 2; ++k)
            EXPECT_EQ(ui::text(ui::find(dialog, ui::byId(r.fields[k]))), kept[k]) << k;
        capture(dialog, r.button == IDC_CUSTOMER_INPUT ? L"record-customer-at-limit" : L"record-inspector-at-limit");
        ASSERT_TRUE(pressToClose(dialog, IDCANCEL));
    }
    // Closed without OK, it writes nothing.
    ASSERT_TRUE(ui::postClose(project) && ui::waitUntil([&] { return !IsWindow(project); }));
}
