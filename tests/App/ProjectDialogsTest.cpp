// The customer, inspector and project-information dialogs, driven from a
// helper thread: what they show, what OK and cancel keep, what they write.
#include <cstdio>
#include <cstring>

#include "ControlPanel.h"
#include "CsvData.h"
#include "CustomerInfoDialog.h"
#include "DialogDriver.h"
#include "FileUtil.h"
#include "ItemInfomationDialog.h"
#include "MachineInfoDialog.h"
#include "OutputCsvInfoDialog.h"
#include "MainWindow.h"
#include "ProgramFixture.h"
#include "Resource.h"
#include "ResultData.h"
#include "dialog_ids.h"

namespace {

// Tests four dialogs of the main window, chiefly the customer, inspector and project ones, by
// running each modally on the test thread while a DialogDriver lambda works its controls from a
// helper thread. The lambda is set up before create(), because create() returns only once the
// dialog has ended, and what it captured is checked after finish(). The dialogs take no record as
// an argument: they share the one held by the window's CsvData, so a test fills that record first
// and reads it back afterwards. The project dialog also loads and saves two files, one in the
// opened folder and one beside the program.
const wchar_t kCustomerTitle[] = L"報告書作成用データ登録1";
const wchar_t kMachineTitle[] = L"報告書作成用データ登録2";
const wchar_t kProjectTitle[] = L"案件情報";

}  // namespace

// The inspector file lies beside the test program, not in a temporary folder, so it would outlast
// a test and be loaded by the next one. SetUp and TearDown therefore both delete it.
class ProjectDialogTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // getModulePath hands over an array that the caller must release with delete[], so the
        // path is copied into a string first.
        wchar_t* exe = getModulePath();
        machineFile = std::wstring(exe) + L"\\MachineInfo.csv";
        delete[] exe;
        // Clears a file left by a run that ended before its TearDown. When there is none the call
        // just fails, which is ignored.
        DeleteFileW(machineFile.c_str());
    }
    void TearDown() override
    {
        DeleteFileW(machineFile.c_str());
        ProgramTest::TearDown();
    }
    // The record pointers taken from here are the same data the dialogs work on, so they show a
    // dialog's result as soon as create() has returned.
    CsvData* data() { return window->getCsvData(); }
    // The tests that use this path call openFolder first, since it lies with the opened folder's
    // own files.
    std::wstring customerFile() const { return cacheFile(L"CustomerInfo.csv"); }

    std::wstring machineFile;
    TempDir files{L"project"};
};

TEST_F(ProjectDialogTest, CustomerDialogShowsTheRecordAndOkStoresWhatWasEntered)
{
    // Zeroing leaves every text empty and every number 0, so only the fields set below can account
    // for what the dialog shows.
    CsvData::CustomerInfoParameter record = {};
    wcscpy(record.customerName, L"顧客, 一");
    wcscpy(record.weather, L"曇り");
    record.outputKw = 250;
    // The third member of SYSTEMTIME is the day of the week and the fourth the day, so this is 1
    // April 2019.
    record.installDate = {2019, 4, 0, 1, 0, 0, 0, 0};
    data()->setCustomerInfoParameter(&record);
    std::wstring shownName, shownKw, shownWeather;
    SYSTEMTIME shownDate = {};
    DialogDriver driver([&](DialogDriver& d) {
        HWND dialog = d.waitFor(kCustomerTitle);
        if (!dialog)
            return;
        d.capture(dialog, L"customer");
        shownName = d.text(dialog, IDC_CUSTOMER_NAME);
        shownKw = d.text(dialog, IDC_OUTPUT_KW);
        shownWeather = d.text(dialog, IDC_WEATHER);
        // The control fills a SYSTEMTIME through this pointer, which works from the helper thread
        // because both threads belong to one process.
        SendDlgItemMessageW(dialog, IDC_INSTALL_DATE, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&shownDate));
        // The customer name and the output are left alone on purpose: after OK they must still
        // hold the values the dialog showed, next to the newly entered ones.
        d.setText(dialog, IDC_PLANT_NAME, L"第二発電所");
        d.setText(dialog, IDC_PANEL_COUNT, L"1234");
        d.setText(dialog, IDC_MONITOR, L"監視 人");
        // CB_SETCURSEL sends the dialog no selection notification, so the stored text can change
        // from 718 to 717 only if the dialog asks the list itself for its choice.
        SendDlgItemMessageW(dialog, IDC_WEATHER, CB_SETCURSEL, 0, 0);
        SYSTEMTIME date = {2020, 12, 0, 31, 0, 0, 0, 0};
        SendDlgItemMessageW(dialog, IDC_INSTALL_DATE, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&date));
        d.pressToClose(dialog, IDOK);
    });
    EXPECT_EQ(CustomerInfoDialog::create(window->getHandle()), IDOK);
    // The helper thread writes the shown texts and date, so it has to be finished before they are
    // compared.
    driver.finish();
    EXPECT_TRUE(driver.ok());
    EXPECT_EQ(shownName, L"顧客, 一");
    EXPECT_EQ(shownKw, L"250");
    EXPECT_EQ(shownWeather, resourceText(718));
    EXPECT_EQ(shownDate.wYear, 2019);
    EXPECT_EQ(shownDate.wMonth, 4);
    EXPECT_EQ(shownDate.wDay, 1);
    const CsvData::CustomerInfoParameter& stored = *data()->getCustomerInfoParameter();
    EXPECT_STREQ(stored.customerName, L"顧客, 一");
    EXPECT_STREQ(stored.plantName, L"第二発電所");
    EXPECT_EQ(stored.outputKw, 250);
    EXPECT_EQ(stored.panelCount, 1234);
    EXPECT_STREQ(stored.monitor, L"監視 人");
    EXPECT_EQ(std::wstring(stored.weather), resourceText(717));
    EXPECT_EQ(stored.installDate.wYear, 2020);
    EXPECT_EQ(stored.installDate.wMonth, 12);
    EXPECT_EQ(stored.installDate.wDay, 31);
}

TEST_F(ProjectDialogTest, CancelOrCloseLeavesEitherRecordUnchanged)
{
    CsvData::CustomerInfoParameter customer = {};
    wcscpy(customer.customerName, L"元の顧客");
    data()->setCustomerInfoParameter(&customer);
    CsvData::MachineInfoParameter machine = {};
    wcscpy(machine.droneModel, L"元の機体");
    data()->setMachineInfoParameter(&machine);
    // 0 ends the dialogs with the cancel button, 1 by closing the window. Both ways must return
    // IDCANCEL and drop the text typed.
    for (UINT close : {0u, 1u}) {
        DialogDriver driver([&](DialogDriver& d) {
            // One driver serves both dialogs, so the titles must stand in the order of the two
            // create() calls below.
            for (const wchar_t* title : {kCustomerTitle, kMachineTitle}) {
                HWND dialog = d.waitFor(title);
                if (!dialog)
                    return;
                // Comparing pointers is enough here, because title was taken from these very
                // arrays.
                d.setText(dialog, title == kCustomerTitle ? IDC_CUSTOMER_NAME : IDC_DRONE_MODEL, L"変更");
                if (close)
                    d.closeToEnd(dialog);
                else
                    d.pressToClose(dialog, IDCANCEL);
            }
        });
        EXPECT_EQ(CustomerInfoDialog::create(window->getHandle()), IDCANCEL);
        EXPECT_EQ(MachineInfoDialog::create(window->getHandle()), IDCANCEL);
        driver.finish();
        EXPECT_TRUE(driver.ok());
        EXPECT_STREQ(data()->getCustomerInfoParameter()->customerName, L"元の顧客");
        EXPECT_STREQ(data()->getMachineInfoParameter()->droneModel, L"元の機体");
    }
}

TEST_F(ProjectDialogTest, InspectorDialogShowsAndStoresTheEightTexts)
{
    CsvData::MachineInfoParameter machine = {};
    wcscpy(machine.inspectorName, L"点検者");
    wcscpy(machine.cameraYear, L"2017");
    data()->setMachineInfoParameter(&machine);
    std::wstring shownName, shownYear;
    DialogDriver driver([&](DialogDriver& d) {
        HWND dialog = d.waitFor(kMachineTitle);
        if (!dialog)
            return;
        d.capture(dialog, L"inspector");
        shownName = d.text(dialog, IDC_INSPECTOR_NAME);
        shownYear = d.text(dialog, IDC_CAMERA_YEAR);
        // The comma checks that the text is stored whole and not split as a separated list would
        // be.
        d.setText(dialog, IDC_INSPECTOR_ADDRESS, L"住所, 1");
        d.setText(dialog, IDC_DRONE_SERIAL, L"D-9");
        d.setText(dialog, IDC_CAMERA_MODEL, L"カメラ");
        d.pressToClose(dialog, IDOK);
    });
    EXPECT_EQ(MachineInfoDialog::create(window->getHandle()), IDOK);
    driver.finish();
    EXPECT_TRUE(driver.ok());
    EXPECT_EQ(shownName, L"点検者");
    EXPECT_EQ(shownYear, L"2017");
    const CsvData::MachineInfoParameter& stored = *data()->getMachineInfoParameter();
    // The name and the camera year were only shown, never typed, so they prove that OK keeps
    // untouched fields.
    EXPECT_STREQ(stored.inspectorName, L"点検者");
    EXPECT_STREQ(stored.inspectorAddress, L"住所, 1");
    EXPECT_STREQ(stored.droneSerial, L"D-9");
    EXPECT_STREQ(stored.cameraModel, L"カメラ");
    EXPECT_STREQ(stored.cameraYear, L"2017");
}

TEST_F(ProjectDialogTest, ProjectDialogLoadsBothFilesAndOkSavesWhatWasEntered)
{
    openFolder(2);
    // The files are short and end their lines with a bare \n. The save below must write them out
    // in full, with \r\n.
    ASSERT_TRUE(writeFileBytes(customerFile(), "保存済みの顧客\n発電所\n"));
    ASSERT_TRUE(writeFileBytes(machineFile, "保存済みの点検者\n"));
    std::wstring shownCustomer;
    DialogDriver driver([&](DialogDriver& d) {
        HWND project = d.waitFor(kProjectTitle);
        if (!project)
            return;
        d.capture(project, L"project");
        // The button opens a second modal dialog, so the driver goes straight on to wait for that
        // one while the project dialog stays open beneath it.
        d.press(project, IDC_CUSTOMER_INPUT);
        HWND customer = d.waitFor(kCustomerTitle);
        if (!customer)
            return;
        shownCustomer = d.text(customer, IDC_CUSTOMER_NAME);
        d.setText(customer, IDC_PLANT_NAME, L"新しい発電所");
        // The nested dialog has to be gone before the next button of the project dialog is
        // pressed.
        d.pressToClose(customer, IDOK);
        d.press(project, IDC_MACHINE_INPUT);
        HWND machine = d.waitFor(kMachineTitle);
        if (!machine)
            return;
        d.setText(machine, IDC_DRONE_MODEL, L"機体, 型");
        d.pressToClose(machine, IDOK);
        d.pressToClose(project, IDOK);
    });
    EXPECT_EQ(ItemInfomationDialog::create(window->getHandle()), IDOK);
    driver.finish();
    EXPECT_TRUE(driver.ok());
    EXPECT_EQ(shownCustomer, L"保存済みの顧客");
    EXPECT_EQ(std::wstring(data()->getCustomerInfoPath()), customerFile());
    EXPECT_EQ(std::wstring(data()->getMachineInfoPath()), machineFile);
    // The picker shows today for a record without a date, and OK keeps it.
    SYSTEMTIME today;
    GetLocalTime(&today);
    char date[32];
    snprintf(date, sizeof(date), "%d/%d/%d\r\n", today.wYear, today.wMonth, today.wDay);
    // Eleven lines: the loaded name, the plant name typed, an empty address, two zeros, two empty
    // panel texts, the weather, two empty names and the date. The file gave no weather, yet 晴れ is
    // saved, because OK in the customer dialog stores the list's choice.
    EXPECT_EQ(readFileBytes(customerFile()),
              std::string("保存済みの顧客\r\n新しい発電所\r\n\r\n0\r\n0\r\n\r\n\r\n晴れ\r\n\r\n\r\n") + date);
    // Eight lines, one for each text: the name comes from the file, the third line was typed, and
    // its comma is written without quotes.
    EXPECT_EQ(readFileBytes(machineFile), "保存済みの点検者\r\n\r\n機体, 型\r\n\r\n\r\n\r\n\r\n\r\n");
}

TEST_F(ProjectDialogTest, CancellingTheCustomerDialogStillSavesBothRecordsOnOk)
{
    openFolder(2);
    ASSERT_TRUE(writeFileBytes(customerFile(), "顧客\n"));
    DialogDriver driver([&](DialogDriver& d) {
        HWND project = d.waitFor(kProjectTitle);
        if (!project)
            return;
        d.press(project, IDC_CUSTOMER_INPUT);
        HWND customer = d.waitFor(kCustomerTitle);
        if (!customer)
            return;
        d.setText(customer, IDC_CUSTOMER_NAME, L"取り消される");
        d.pressToClose(customer, IDCANCEL);
        d.pressToClose(project, IDOK);
    });
    EXPECT_EQ(ItemInfomationDialog::create(window->getHandle()), IDOK);
    driver.finish();
    EXPECT_TRUE(driver.ok());
    // 顧客 takes 6 bytes in UTF-8, and two line ends make it 10, so this compares the loaded name
    // and the empty second line. The cancelled name must not appear.
    EXPECT_EQ(readFileBytes(customerFile()).substr(0, 10), "顧客\r\n\r\n");
    // The inspector dialog was never opened and had no file, but OK on the project dialog still
    // writes its eight lines, all empty.
    EXPECT_EQ(readFileBytes(machineFile), "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
}

TEST_F(ProjectDialogTest, ClosingTheProjectDialogWritesNothing)
{
    openFolder(2);
    DialogDriver driver([&](DialogDriver& d) {
        HWND project = d.waitFor(kProjectTitle);
        if (project)
            d.closeToEnd(project);
    });
    EXPECT_EQ(ItemInfomationDialog::create(window->getHandle()), IDCANCEL);
    driver.finish();
    EXPECT_TRUE(driver.ok());
    // Neither file existed beforehand, so finding one here would mean that closing had saved a
    // record.
    EXPECT_FALSE(existFile(customerFile().c_str()));
    EXPECT_FALSE(existFile(machineFile.c_str()));
}

TEST_F(ProjectDialogTest, AFailedSaveOnOkIsToldAndTheDialogStaysOpen)
{
    openFolder(2);
    // A directory under the file's name makes opening it for writing fail, which forces the save
    // error without touching access rights.
    ASSERT_TRUE(CreateDirectoryW(customerFile().c_str(), nullptr));
    bool stayed = false;
    DialogDriver driver([&](DialogDriver& d) {
        HWND project = d.waitFor(kProjectTitle);
        if (!project)
            return;
        d.press(project, IDOK);
        // The message box must be answered first; only then can it be seen whether the project
        // dialog outlives the failed save.
        if (!d.answerBox(project, IDOK))
            return;
        stayed = d.staysOpen(project);
        // The dialog has to be ended here, or create() on the test thread would not return.
        d.pressToClose(project, IDCANCEL);
    });
    EXPECT_EQ(ItemInfomationDialog::create(window->getHandle()), IDCANCEL);
    driver.finish();
    EXPECT_TRUE(driver.ok());
    EXPECT_EQ(driver.boxTexts(), std::vector<std::wstring>{resourceText(816)});
    EXPECT_TRUE(stayed);
    RemoveDirectoryW(customerFile().c_str());
}

// An inspector file beside the program that another program holds (as a
// protected program folder would refuse it) does not hold the dialog: OK
// ends it, the file is told once, and the record entered stays in memory
// instead of the older file's.
TEST_F(ProjectDialogTest, AnInspectorFileThatCannotBeSavedIsToldOnceAndTheRecordIsKept)
{
    openFolder(2);
    ASSERT_TRUE(writeFileBytes(machineFile, "古い点検者\n"));
    // Sharing only reading lets the dialog still load the file, while opening it for writing is
    // refused as long as this handle is open.
    HANDLE held = CreateFileW(machineFile.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // The first round shows the name from the file and tells of the failed save. The second must
    // show the name entered in the first, not the file's, and must tell nothing more.
    for (bool again : {false, true}) {
        std::wstring shown;
        DialogDriver driver([&](DialogDriver& d) {
            HWND project = d.waitFor(kProjectTitle);
            if (!project)
                return;
            d.press(project, IDC_MACHINE_INPUT);
            HWND machine = d.waitFor(kMachineTitle);
            if (!machine)
                return;
            shown = d.text(machine, IDC_INSPECTOR_NAME);
            d.setText(machine, IDC_INSPECTOR_NAME, again ? L"次の点検者" : L"新しい点検者");
            d.pressToClose(machine, IDOK);
            d.press(project, IDOK);
            // A box is expected in the first round only. In the second, the driver goes straight
            // on to wait for the dialog to end.
            if (!again)
                d.answerBox(project, IDOK);
            d.waitGone(project);
        });
        EXPECT_EQ(ItemInfomationDialog::create(window->getHandle()), IDOK) << again;
        driver.finish();
        EXPECT_TRUE(driver.ok()) << again;
        EXPECT_EQ(shown, again ? L"新しい点検者" : L"古い点検者");
        // The text names the file that could not be written, unlike the plain message for the
        // customer file.
        const std::vector<std::wstring> expected =
            again ? std::vector<std::wstring>{} : std::vector<std::wstring>{resourceText(816) + L"\n" + machineFile};
        EXPECT_EQ(driver.boxTexts(), expected) << again;
        // The customer file is still saved in both rounds; with no customer entered, its first
        // line is empty.
        EXPECT_EQ(readFileBytes(customerFile()).substr(0, 2), "\r\n") << again;
    }
    EXPECT_STREQ(data()->getMachineInfoParameter()->inspectorName, L"次の点検者");
    // The handle does not share deletion, so DeleteFileW in TearDown would fail while it is open.
    CloseHandle(held);
    // The single line with its bare \n shows that the file was not rewritten: a save would have
    // given eight lines ending in \r\n.
    EXPECT_EQ(readFileBytes(machineFile), "古い点検者\n");
}

TEST_F(ProjectDialogTest, LoadingAndSavingChosenFilesTellFailures)
{
    openFolder(2);
    // The comma and the space in the name check that the chosen path is used as one piece.
    std::wstring saved = files.file(L"顧客, 控え.csv");
    DialogDriver driver([&](DialogDriver& d) {
        HWND project = d.waitFor(kProjectTitle);
        if (!project)
            return;
        d.press(project, IDC_CUSTOMER_SAVE);
        if (!d.chooseFile(project, saved))
            return;
        d.press(project, IDC_MACHINE_LOAD);
        // No such file exists, so the load must fail and bring up the one box expected below.
        if (!d.chooseFile(project, files.file(L"none.csv")))
            return;
        d.answerBox(project, IDOK);
        // Cancelling does not take back the file already written by the save button.
        d.pressToClose(project, IDCANCEL);
    });
    // Filling the record after the driver has started is in time, since the driver is still
    // waiting for a dialog that only create() below brings up.
    CsvData::CustomerInfoParameter record = {};
    wcscpy(record.customerName, L"控えの顧客");
    // The dialog loads the (absent) files of the folder first, which keeps the record.
    data()->setCustomerInfoParameter(&record);
    EXPECT_EQ(ItemInfomationDialog::create(window->getHandle()), IDCANCEL);
    driver.finish();
    EXPECT_TRUE(driver.ok());
    // Five characters of 3 bytes each and the line end make 17 bytes, the whole first line.
    EXPECT_EQ(readFileBytes(saved).substr(0, 17), "控えの顧客\r\n");
    EXPECT_EQ(driver.boxTexts(), std::vector<std::wstring>{resourceText(817)});
}

TEST_F(ProjectDialogTest, TheStatusColumnButtonOpensTheProjectDialog)
{
    openFolder(2);
    // The button must be enabled for the click to reach it.
    window->getControlPanel()->enableItemButton();
    DialogDriver driver([&](DialogDriver& d) {
        HWND project = d.waitFor(kProjectTitle);
        if (project)
            d.pressToClose(project, IDCANCEL);
    });
    clickStatusButton(410);
    driver.finish();
    EXPECT_TRUE(driver.ok());
}

TEST_F(ProjectDialogTest, TemplatesCarryTheirTitlesButtonsAndFieldLimits)
{
    openFolder(2);
    // The dialogs' create functions share one signature, so a table can drive them all. The button
    // texts are gathered in the order listed and compared by index.
    struct Case {
        INT_PTR (*create)(HWND);
        const wchar_t* title;
        std::vector<std::pair<int, std::wstring>> buttons;
    } cases[] = {
        {CustomerInfoDialog::create, kCustomerTitle, {{IDOK, L"OK"}, {IDCANCEL, L"キャンセル"}}},
        {MachineInfoDialog::create, kMachineTitle, {{IDOK, L"OK"}, {IDCANCEL, L"キャンセル"}}},
        {ItemInfomationDialog::create,
         kProjectTitle,
         {{IDC_CUSTOMER_INPUT, L"入力"},
          {IDC_CUSTOMER_LOAD, L"読込"},
          {IDC_CUSTOMER_SAVE, L"出力"},
          {IDC_MACHINE_INPUT, L"入力"},
          {IDC_MACHINE_LOAD, L"読込"},
          {IDC_MACHINE_SAVE, L"出力"},
          {IDOK, L"OK"}}},
        {OutputCsvInfoDialog::create,
         L"報告書出力",
         {{IDC_CHANGE_REPORT_NAME, L"ファイル名変更"}, {IDOK, L"出力"}, {IDCANCEL, L"キャンセル"}}},
    };
    for (const Case& c : cases) {
        std::wstring title;
        std::vector<std::wstring> texts;
        std::vector<LRESULT> limits;
        DialogDriver driver([&](DialogDriver& d) {
            HWND dialog = d.waitFor(c.title);
            if (!dialog)
                return;
            wchar_t buffer[256] = {};
            GetWindowTextW(dialog, buffer, 256);
            title = buffer;
            for (const auto& button : c.buttons)
                texts.push_back(d.text(dialog, button.first));
            // The function pointer tells which case is running; only the customer dialog has these
            // fields.
            if (c.create == CustomerInfoDialog::create) {
                for (int id : {IDC_CUSTOMER_NAME, IDC_OUTPUT_KW, IDC_PANEL_COUNT, IDC_MONITOR})
                    limits.push_back(SendDlgItemMessageW(dialog, id, EM_GETLIMITTEXT, 0, 0));
                limits.push_back(SendDlgItemMessageW(dialog, IDC_WEATHER, CB_GETCOUNT, 0, 0));
            }
            d.closeToEnd(dialog);
        });
        EXPECT_EQ(c.create(window->getHandle()), IDCANCEL) << c.title;
        driver.finish();
        EXPECT_TRUE(driver.ok()) << c.title;
        EXPECT_EQ(title, c.title);
        // If the dialog never appeared the texts are empty, and stopping here keeps the loop and
        // its messages meaningful.
        ASSERT_EQ(texts.size(), c.buttons.size()) << c.title;
        for (size_t i = 0; i < texts.size(); ++i)
            EXPECT_EQ(texts[i], c.buttons[i].second) << c.title << " " << c.buttons[i].first;
        // The text fields take 199 characters, as many as the record holds. Nine digits allow at
        // most 999999999, which fits a 32-bit int, and 2 is the number of weather choices.
        if (c.create == CustomerInfoDialog::create)
            EXPECT_EQ(limits, (std::vector<LRESULT>{199, 9, 9, 199, 2}));
    }
}
