// The report output of the status column's report button and the
// management-number output: data files, path lists and the workbooks
// written from their embedded templates, then opened.
#include "ReportOutput.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "CacheFile.h"
#include "CsvData.h"
#include "CustomerInfoDialog.h"
#include "FileUtil.h"
#include "Globals.h"
#include "MachineInfoDialog.h"
#include "MainWindow.h"
#include "OutputCsvInfoDialog.h"
#include "PanelData.h"
#include "Resource.h"
#include "ResultData.h"
#include "TextConvert.h"
#include "resource.h"

namespace {

const int kNotCreated = 716;
const int kReportCaption = 406;
const int kManagementCaption = 405;

std::wstring copied(const wchar_t* text)
{
    return text ? text : L"";
}

std::string utf8(const std::wstring& text)
{
    char* converted = toUTF8String(text.c_str());
    std::string out = converted ? converted : "";
    delete[] converted;
    return out;
}

// The folder of `path` (its text up to the last separator).
std::wstring folderOf(const wchar_t* path)
{
    std::vector<wchar_t> copy(path, path + wcslen(path) + 1);
    toBaseName(copy.data());
    return copy.data();
}

}  // namespace

bool writeTextLines(const wchar_t* path, const std::vector<std::wstring>& lines)
{
    if (!path || !*path || wcslen(path) >= MAX_PATH)
        return false;
    std::string text;
    for (const std::wstring& line : lines)
        text += utf8(line) + "\n";
    return replaceFile(path, text, true);
}

bool writeTemplate(int id, const wchar_t* path)
{
    HRSRC found = Resource::getObject(id, RT_RCDATA);
    HGLOBAL loaded = found ? LoadResource(GetModuleHandleW(nullptr), found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    const DWORD size = found ? SizeofResource(GetModuleHandleW(nullptr), found) : 0;
    if (!bytes || !size || !path || !*path)
        return false;
    return replaceFile(path, std::string(static_cast<const char*>(bytes), size), false);
}

bool openReport(const wchar_t* path)
{
    std::wstring folder = folderOf(path);
    HINSTANCE opened = ShellExecuteW(nullptr, L"open", path, nullptr, folder.c_str(), SW_SHOWMAXIMIZED);
    return reinterpret_cast<INT_PTR>(opened) > 32;
}

std::wstring uniqueCountListPath(const wchar_t* folder)
{
    static LONG counter = 0;
    const DWORD process = GetCurrentProcessId();
    for (int attempt = 0; attempt < 1000; ++attempt) {
        wchar_t name[64];
        swprintf(name, 64, L"\\BlockCount_%lu_%lu_%ld.txt", static_cast<unsigned long>(process),
                 static_cast<unsigned long>(GetTickCount()), InterlockedIncrement(&counter));
        std::wstring path = std::wstring(folder) + name;
        if (path.size() >= MAX_PATH)
            return L"";
        // Creating it anew claims the name; the list is written over it.
        HANDLE claimed = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (claimed != INVALID_HANDLE_VALUE) {
            CloseHandle(claimed);
            return path;
        }
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
            return L"";
    }
    return L"";
}

bool exportData(const wchar_t* path)
{
    if (!result || !panelData || !path)
        return false;
    FILE* file = _wfopen(path, L"w");
    if (!file)
        return false;
    fprintf(file, "%s\n", utf8(copied(result->getFirstDateString())).c_str());
    fprintf(file, "%s\n", utf8(copied(result->getLastDateString())).c_str());
    for (int b = 0; b < panelData->getPanelNameCountMax(); ++b)
        fprintf(file, "%s,%d\n", utf8(panelData->getPanelName(b)).c_str(), panelData->getHotspotPanelCount(b));
    bool written = !ferror(file);
    return fclose(file) == 0 && written;
}

bool MainWindow::saveFilePathList(wchar_t* path)
{
    if (!result)
        return false;
    std::vector<std::wstring> lines{copied(csvData->getCustomerInfoPath()), copied(csvData->getMachineInfoPath())};
    lines.push_back(copied(result->getWholePictureFileName(false)));
    lines.push_back(copied(result->getWholePictureFileName(true)));
    lines.push_back(copied(result->getFlightDataFileName()));
    lines.push_back(copied(csvData->getReport2DataPath()));
    lines.push_back(copied(csvData->getAddDataPath()));
    return writeTextLines(path, lines);
}

bool MainWindow::saveFilePath2List(wchar_t* path, wchar_t* countList)
{
    if (!result || !countList)
        return false;
    std::wstring cache = copied(result->getCachePath());
    return writeTextLines(path, {cache + L"\\infrared2.png", cache + L"\\visible2.png", countList});
}

bool MainWindow::makeReport(wchar_t* path)
{
    return writeTemplate(IDR_REPORT_TEMPLATE, path);
}

bool MainWindow::makeWholePictureReport(wchar_t* path)
{
    return writeTemplate(IDR_MANAGEMENT_TEMPLATE, path);
}

bool MainWindow::outputCsv()
{
    if (!result || OutputCsvInfoDialog::create(getHandle()) != IDOK)
        return false;
    if (!csvData->checkExistFilePath())
        return reportNotCreated();

    // An absent file leaves the record as it was.
    CustomerInfoDialog::loadCustomerInfo(csvData->getCustomerInfoPath());
    if (CustomerInfoDialog::create(getHandle()) != IDOK)
        return false;
    if (!CustomerInfoDialog::saveCustomerInfo(csvData->getCustomerInfoPath()))
        return reportNotCreated();
    MachineInfoDialog::loadMachineInfo(csvData->getMachineInfoPath());
    if (MachineInfoDialog::create(getHandle()) != IDOK)
        return false;
    if (!MachineInfoDialog::saveMachineInfo(csvData->getMachineInfoPath()))
        return reportNotCreated();

    // The details and crops name each picked hotspot by the unique hotspots
    // as the edits left them, those of an open hotspot correction too.
    settleHotspotCorrection();
    std::vector<std::wstring> failed;
    if (!saveWholePictures(&failed) || !result->saveHotspotDetail() || !saveHotspotCrops(&failed)
        || !result->saveAddData(csvData->getAddDataPath()) || !result->saveHotspotDetail(csvData->getReport2DataPath()))
        return reportNotCreated();

    std::wstring reportPath = copied(csvData->getReportPath());
    std::wstring pathList = folderOf(reportPath.c_str()) + L"\\FilePath.txt";
    // The path list names "FlightData.txt": an opening that could not write
    // it leaves none, so it is written here or the report fails.
    if (!result->ensureFlightData() || !saveFilePathList(&pathList[0]) || !makeReport(&reportPath[0]))
        return reportNotCreated();
    openReport(reportPath.c_str());
    return true;
}

bool MainWindow::reportNotCreated()
{
    showMessageBox(kNotCreated, kReportCaption, MB_ICONERROR);
    return false;
}

void MainWindow::saveHotspotNumInfo()
{
    if (!panelData)
        return;
    wchar_t* path = showSaveCSVXLSMFileDialog();
    if (!path)
        return;
    writeManagementOutput(path);
    free(path);
}

bool MainWindow::writeManagementOutput(wchar_t* path)
{
    if (!panelData || !result)
        return false;
    const std::wstring extension = getExt(path);
    if (extension == L"csv") {
        if (panelData->saveHotspotNumInfo(path))
            return true;
        showMessageBox(816, kManagementCaption, MB_OK);
        return false;
    }
    if (extension != L"xlsm") {
        showMessageBox(723, kManagementCaption, MB_ICONERROR);
        return false;
    }
    std::wstring folder = folderOf(path);
    std::wstring countList = uniqueCountListPath(folder.c_str());
    std::wstring pathList = folder + L"\\filePath2.txt";
    std::wstring cache = copied(result->getCachePath());
    if (countList.empty() || !makeWholePictureReport(path)) {
        if (!countList.empty())
            DeleteFileW(countList.c_str());
        showMessageBox(kNotCreated, kManagementCaption, MB_ICONERROR);
        return false;
    }
    if (!panelData->saveHotspotNumInfo(countList.c_str())) {
        DeleteFileW(countList.c_str());
        showMessageBox(816, kManagementCaption, MB_OK);
        return false;
    }
    if (!saveWholePictureWithPanelData((cache + L"\\infrared2.png").c_str(), 1)
        || !saveWholePictureWithPanelData((cache + L"\\visible2.png").c_str(), 0)
        || !saveFilePath2List(&pathList[0], &countList[0])) {
        showMessageBox(kNotCreated, kManagementCaption, MB_ICONERROR);
        return false;
    }
    openReport(path);
    return true;
}
