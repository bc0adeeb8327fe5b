#include "OutputCsvInfoDialog.h"

#include <cstdlib>
#include <cwchar>
#include <vector>

#include "CsvData.h"
#include "FileUtil.h"
#include "MainWindow.h"
#include "ModalDialog.h"
#include "Resource.h"
#include "ResultData.h"
#include "dialog_ids.h"

namespace {

const int kReportCaption = 406;

// Whether the operator chose the report path in the save dialog (which asks
// before overwriting) during this run of the dialog.
bool pathConfirmed = false;

MainWindow* mainWindow()
{
    return MainWindow::getInstance();
}

// Every path of a report in the folder of the report workbook.
struct ReportPaths {
    wchar_t hotspotInfo[CsvData::kPathSize];
    wchar_t customerInfo[CsvData::kPathSize];
    wchar_t machineInfo[CsvData::kPathSize];
    wchar_t report2Data[CsvData::kPathSize];
    wchar_t resultCopy[CsvData::kPathSize];
    wchar_t folder[CsvData::kPathSize];
    wchar_t addData[CsvData::kPathSize];
};

// The name of the first result file of the open folder, or the empty text.
std::wstring resultFileName()
{
    std::wstring name;
    std::vector<wchar_t*> names;
    if (result && searchFiles(result->getDataPath(), L"Tavrelo_Result*.txt", names))
        name = names.front();
    searchFiles_cleanup(names);
    return name;
}

// False when a path does not fit its field.
bool deriveReportPaths(const wchar_t* reportPath, ReportPaths* paths)
{
    copyPathText(paths->folder, CsvData::kPathSize, reportPath);
    toBaseName(paths->folder);
    const wchar_t* folder = paths->folder;
    bool fits = joinPathText(paths->hotspotInfo, folder, 708) && joinPathText(paths->report2Data, folder, 714) &&
                joinPathText(paths->resultCopy, folder, resultFileName().c_str()) &&
                joinPathText(paths->addData, folder, 724);
    CsvData records = *mainCsvData();
    fits = setRecordPaths(&records) && fits;
    copyPathText(paths->customerInfo, CsvData::kPathSize, records.getCustomerInfoPath());
    copyPathText(paths->machineInfo, CsvData::kPathSize, records.getMachineInfoPath());
    return fits;
}

void storeReportPaths(const ReportPaths& paths)
{
    CsvData* data = mainCsvData();
    data->setHotspotInfoPath(paths.hotspotInfo);
    data->setCustomerInfoPath(paths.customerInfo);
    data->setMachineInfoPath(paths.machineInfo);
    data->setReport2DataPath(paths.report2Data);
    data->setTavreloDataInfoPath(paths.resultCopy);
    data->setCheckExistFilePath(paths.folder);
    data->setAddDataPath(paths.addData);
}

bool isExistingFile(const wchar_t* path)
{
    DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void onInitDialog(HWND dialog)
{
    pathConfirmed = false;
    SetDlgItemTextW(dialog, IDC_REPORT_PATH, mainCsvData()->getReportPath());
}

void onChangeName(HWND dialog)
{
    wchar_t* path = mainWindow()->showSaveXLSMFileDialog(dialog);
    if (!path)
        return;
    if (mainCsvData()->setReportPath(path)) {
        pathConfirmed = true;
        SetDlgItemTextW(dialog, IDC_REPORT_PATH, path);
    } else {
        mainWindow()->showMessageBox(dialog, 716, kReportCaption, MB_ICONERROR);
    }
    free(path);
}

// Sets every report path from the stored report path; the dialog stays open
// when the name is refused or the operator keeps an existing workbook.
void onOutput(HWND dialog)
{
    wchar_t reportPath[CsvData::kPathSize];
    copyPathText(reportPath, CsvData::kPathSize, mainCsvData()->getReportPath());
    if (wcscmp(getExt(reportPath), L"xlsm") != 0) {
        mainWindow()->showMessageBox(dialog, 723, kReportCaption, MB_ICONERROR);
        return;
    }
    ReportPaths paths;
    if (!deriveReportPaths(reportPath, &paths)) {
        mainWindow()->showMessageBox(dialog, 716, kReportCaption, MB_ICONERROR);
        return;
    }
    if (!pathConfirmed && isExistingFile(reportPath) &&
        mainWindow()->showMessageBox(dialog, IDS_REPORT_OVERWRITE, kReportCaption, MB_YESNO | MB_ICONQUESTION) !=
            IDYES)
        return;
    storeReportPaths(paths);
    EndDialog(dialog, IDOK);
}

void onCommand(HWND dialog, int id)
{
    if (id == IDC_CHANGE_REPORT_NAME)
        onChangeName(dialog);
    else if (id == IDOK)
        onOutput(dialog);
    else if (id == IDCANCEL)
        EndDialog(dialog, IDCANCEL);
}

}  // namespace

INT_PTR OutputCsvInfoDialog::create(HWND owner)
{
    return Resource::showDialog(IDD_OUTPUT_REPORT, owner, handleEvent);
}

INT_PTR CALLBACK OutputCsvInfoDialog::handleEvent(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    return handleModalDialog(dialog, message, wParam, onInitDialog, onCommand);
}
