// The report-output dialog: the paths it derives from the report name, the
// names it refuses and the question before it overwrites a workbook.
#include <functional>
#include <memory>

#include "CsvData.h"
#include "DialogDriver.h"
#include "FileUtil.h"
#include "MainWindow.h"
#include "OutputCsvInfoDialog.h"
#include "ProgramFixture.h"
#include "Resource.h"
#include "ResultData.h"
#include "dialog_ids.h"

namespace {

// The driver finds the dialog by this caption, so it has to match the title the dialog really
// shows; otherwise the script in run() is never called.
const wchar_t kReportTitle[] = L"報告書出力";

}  // namespace

// Each test stores a report path in the window's CsvData, plays the operator through run(), then
// compares the dialog's end value, the boxes it raised and the paths left in CsvData. GoogleTest
// builds a new fixture for each test, so the temporary folder and the driver are not shared
// between tests.
class ReportDialogTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        openFolder(2);
        reports = std::make_unique<TempDir>(L"report");
    }
    CsvData* data() { return window->getCsvData(); }
    // Runs the dialog with `script`; its end value.
    INT_PTR run(const std::function<void(DialogDriver&, HWND)>& script)
    {
        // The driver has to exist before create() is called, because create() returns only when
        // the dialog has ended and the script is what ends it. It stays in a member so that a test
        // can still read boxTexts() after run() returns.
        driver = std::make_unique<DialogDriver>([script](DialogDriver& d) {
            HWND dialog = d.waitFor(kReportTitle);
            if (dialog)
                script(d, dialog);
        });
        INT_PTR end = OutputCsvInfoDialog::create(window->getHandle());
        driver->finish();
        EXPECT_TRUE(driver->ok());
        return end;
    }
    std::unique_ptr<TempDir> reports;
    std::unique_ptr<DialogDriver> driver;
};

TEST_F(ReportDialogTest, OutputDerivesEveryPathFromTheReportFolder)
{
    std::wstring folder = reports->path();
    std::wstring report = folder + L"\\点検報告.xlsm";
    ASSERT_TRUE(data()->setReportPath(report.c_str()));
    std::wstring shown;
    EXPECT_EQ(run([&](DialogDriver& d, HWND dialog) {
                  d.capture(dialog, L"report");
                  shown = d.text(dialog, IDC_REPORT_PATH);
                  d.pressToClose(dialog, IDOK);
              }),
              IDOK);
    EXPECT_EQ(shown, report);
    EXPECT_TRUE(driver->boxTexts().empty());
    std::vector<wchar_t*> names;
    ASSERT_TRUE(searchFiles(result->getDataPath(), L"Tavrelo_Result*.txt", names));
    // The name is copied into a string first, since searchFiles_cleanup releases the found names.
    std::wstring resultName = names.front();
    searchFiles_cleanup(names);
    wchar_t* exe = getModulePath();
    std::wstring exeFolder = exe;
    delete[] exe;
    EXPECT_EQ(std::wstring(data()->getReportPath()), report);
    EXPECT_EQ(std::wstring(data()->getHotspotInfoPath()), folder + L"\\HotSpotInfo.csv");
    EXPECT_EQ(std::wstring(data()->getCustomerInfoPath()), cacheFile(L"CustomerInfo.csv"));
    EXPECT_EQ(std::wstring(data()->getMachineInfoPath()), exeFolder + L"\\MachineInfo.csv");
    EXPECT_EQ(std::wstring(data()->getReport2DataPath()), folder + L"\\Result_Report2_Data.txt");
    // The result file keeps its own name and only its folder changes, so this path is the place
    // for a copy beside the workbook.
    EXPECT_EQ(std::wstring(data()->getTavreloDataInfoPath()), folder + L"\\" + resultName);
    EXPECT_EQ(std::wstring(data()->getAddDataPath()), folder + L"\\AddDataInfo.csv");
    EXPECT_TRUE(data()->checkExistFilePath());
}

TEST_F(ReportDialogTest, WithoutAResultFileTheCopyPathEndsInABackslash)
{
    std::vector<wchar_t*> names;
    ASSERT_TRUE(searchFiles(result->getDataPath(), L"Tavrelo_Result*.txt", names));
    std::wstring resultFile = std::wstring(result->getDataPath()) + L"\\" + names.front();
    searchFiles_cleanup(names);
    // With the only match gone the search yields no name, and folder, backslash and nothing leave
    // a path that ends in the backslash.
    ASSERT_TRUE(DeleteFileW(resultFile.c_str()));
    std::wstring report = reports->file(L"r.xlsm");
    ASSERT_TRUE(data()->setReportPath(report.c_str()));
    EXPECT_EQ(run([&](DialogDriver& d, HWND dialog) { d.pressToClose(dialog, IDOK); }), IDOK);
    EXPECT_EQ(std::wstring(data()->getTavreloDataInfoPath()), reports->path() + L"\\");
}

TEST_F(ReportDialogTest, RefusedNamesKeepTheDialogOpenAndThePathsUnchanged)
{
    struct Case {
        std::wstring report;
        int message;
    };
    // The folder path comes to 248 characters whatever the length of the temporary folder: that
    // length, a backslash and 247 less that length in d's. Adding \a.xlsm makes 255, which fits
    // below 260, while \Result_Report2_Data.txt makes 272.
    std::wstring deep = reports->path() + L"\\" + std::wstring(259 - reports->path().size() - 12, L'd');
    std::vector<Case> cases = {
        {reports->file(L"old.xls"), 723},
        {reports->file(L"capital.XLSM"), 723},
        {reports->file(L"none"), 723},
        // The workbook fits; the details file beside it does not.
        {deep + L"\\a.xlsm", 716},
    };
    for (const Case& c : cases) {
        // setReportPath itself refuses 260 characters, so a shorter name makes sure that the
        // refusal comes from the dialog's OK.
        ASSERT_LT(c.report.size(), 260u);
        ASSERT_TRUE(data()->setReportPath(c.report.c_str()));
        // Read after setReportPath, so that the later comparison shows only what the refused OK
        // did.
        std::wstring hotspotInfo = data()->getHotspotInfoPath();
        bool stayed = false;
        EXPECT_EQ(run([&](DialogDriver& d, HWND dialog) {
                      d.press(dialog, IDOK);
                      // If the box never comes, the script returns with stayed still false, and
                      // the check after run() fails too.
                      if (!d.answerBox(dialog, IDOK))
                          return;
                      stayed = d.staysOpen(dialog);
                      d.pressToClose(dialog, IDCANCEL);
                  }),
                  IDCANCEL);
        EXPECT_EQ(driver->boxTexts(), std::vector<std::wstring>{resourceText(c.message)}) << c.report;
        EXPECT_TRUE(stayed) << c.report;
        EXPECT_EQ(std::wstring(data()->getHotspotInfoPath()), hotspotInfo) << c.report;
        EXPECT_EQ(std::wstring(data()->getReportPath()), c.report);
    }
}

TEST_F(ReportDialogTest, AnExistingWorkbookNotChosenInTheSaveDialogIsOverwrittenOnlyWhenConfirmed)
{
    std::wstring report = reports->file(L"Report.xlsm");
    ASSERT_TRUE(writeFileBytes(report, "filled by its macro"));
    ASSERT_TRUE(data()->setReportPath(report.c_str()));
    bool stayed = false;
    EXPECT_EQ(run([&](DialogDriver& d, HWND dialog) {
                  d.press(dialog, IDOK);
                  if (!d.answerBox(dialog, IDNO))
                      return;
                  stayed = d.staysOpen(dialog);
                  // The No is not remembered: a second OK asks again, which is why two identical
                  // box texts are expected below.
                  d.press(dialog, IDOK);
                  if (d.answerBox(dialog, IDYES))
                      d.waitGone(dialog);
              }),
              IDOK);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(driver->boxTexts(), (std::vector<std::wstring>{resourceText(IDS_REPORT_OVERWRITE), resourceText(IDS_REPORT_OVERWRITE)}));
    EXPECT_EQ(std::wstring(data()->getAddDataPath()), reports->file(L"AddDataInfo.csv"));
}

TEST_F(ReportDialogTest, ANameChosenInTheSaveDialogIsShownStoredAndNotAskedAgain)
{
    std::wstring chosen = reports->file(L"選んだ報告書.xlsm");
    std::wstring shown;
    EXPECT_EQ(run([&](DialogDriver& d, HWND dialog) {
                  d.press(dialog, IDC_CHANGE_REPORT_NAME);
                  if (!d.chooseFile(dialog, chosen))
                      return;
                  // Read before OK is pressed, so the chosen name must appear in the dialog as
                  // soon as the save dialog closes.
                  shown = d.text(dialog, IDC_REPORT_PATH);
                  // Written meanwhile, as by an earlier report to the same name.
                  writeFileBytes(chosen, "x");
                  // The file exists by now, yet OK must close without a box; a name not chosen in
                  // the save dialog would bring up the overwrite question here.
                  d.pressToClose(dialog, IDOK);
              }),
              IDOK);
    EXPECT_EQ(shown, chosen);
    EXPECT_EQ(std::wstring(data()->getReportPath()), chosen);
    EXPECT_TRUE(driver->boxTexts().empty());
    EXPECT_EQ(std::wstring(data()->getReport2DataPath()), reports->file(L"Result_Report2_Data.txt"));
}

TEST_F(ReportDialogTest, CancelKeepsEveryPath)
{
    std::wstring before = data()->getReportPath();
    std::wstring addData = data()->getAddDataPath();
    EXPECT_EQ(run([&](DialogDriver& d, HWND dialog) { d.closeToEnd(dialog); }), IDCANCEL);
    EXPECT_EQ(std::wstring(data()->getReportPath()), before);
    EXPECT_EQ(std::wstring(data()->getAddDataPath()), addData);
}

TEST_F(ReportDialogTest, TheDefaultReportIsInTheDocumentsFolderAndACheckedFolderMustBeAFolder)
{
    EXPECT_EQ(resourceText(713), L"Report.xlsm");
    std::wstring report = data()->getReportPath();
    // The last 12 characters are the backslash and the 11 of Report.xlsm, so the default name
    // directly follows a folder.
    EXPECT_EQ(report.substr(report.size() - 12), L"\\Report.xlsm");
    EXPECT_TRUE(data()->setCheckExistFilePath(reports->path().c_str()));
    EXPECT_TRUE(data()->checkExistFilePath());
    std::wstring file = reports->file(L"plain.txt");
    ASSERT_TRUE(writeFileBytes(file, "x"));
    // Setting the path succeeds for a plain file and for a missing name alike; only
    // checkExistFilePath looks at the disk.
    EXPECT_TRUE(data()->setCheckExistFilePath(file.c_str()));
    EXPECT_FALSE(data()->checkExistFilePath());
    EXPECT_TRUE(data()->setCheckExistFilePath(reports->file(L"missing").c_str()));
    EXPECT_FALSE(data()->checkExistFilePath());
    // 260 characters leave no room for the terminating null within MAX_PATH, and the refused call
    // must keep the path stored before.
    EXPECT_FALSE(data()->setReportPath(std::wstring(260, L'a').c_str()));
    EXPECT_EQ(std::wstring(data()->getReportPath()), report);
}
