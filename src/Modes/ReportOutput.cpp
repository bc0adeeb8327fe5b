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

// `saved`; when false, `path` is added to the files not written.
bool savedOrNamed(bool saved, const wchar_t* path, std::vector<std::wstring>* failed)
{
    if (!saved)
        failed->push_back(copied(path));
    return saved;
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

namespace {

// The bytes of raw resource `id`; empty when it cannot be had.
std::string templateBytes(int id)
{
    HRSRC found = Resource::getObject(id, RT_RCDATA);
    HGLOBAL loaded = found ? LoadResource(GetModuleHandleW(nullptr), found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    const DWORD size = found ? SizeofResource(GetModuleHandleW(nullptr), found) : 0;
    return bytes ? std::string(static_cast<const char*>(bytes), size) : std::string();
}

}  // namespace

bool writeTemplate(int id, const wchar_t* path)
{
    const std::string bytes = templateBytes(id);
    return !bytes.empty() && path && *path && replaceFile(path, bytes, false);
}

bool writeTemplateBeside(int id, const wchar_t* path)
{
    const std::string bytes = templateBytes(id);
    return !bytes.empty() && path && *path && writeBeside(path, bytes, false);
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
        return reportNotCreated({copied(csvData->getCustomerInfoPath())});
    MachineInfoDialog::loadStoredMachineInfo();
    if (MachineInfoDialog::create(getHandle()) != IDOK)
        return false;
    // A record that cannot be saved beside the program (a protected program
    // folder) still goes into the report, from a copy in the cache folder.
    std::vector<std::wstring> failed;
    if (!MachineInfoDialog::saveStoredMachineInfo(getHandle()) && !useMachineInfoCopy(&failed))
        return reportNotCreated(failed);

    // The details and crops name each picked hotspot by the unique hotspots
    // as the edits left them, those of an open hotspot correction too.
    settleHotspotCorrection();
    if (!saveWholePictures(&failed))
        return reportNotCreated(failed);
    // The path is asked for after the save: both use the shared buffer.
    const bool detailsSaved = result->saveHotspotDetail();
    if (!savedOrNamed(detailsSaved, result->getHotspotDetail(), &failed) || !saveHotspotCrops(&failed))
        return reportNotCreated(failed);
    if (!writeReportFiles(&failed))
        return reportNotCreated(failed);
    openReport(csvData->getReportPath());
    return true;
}

bool MainWindow::useMachineInfoCopy(std::vector<std::wstring>* failed)
{
    wchar_t name[Resource::kStringSize];
    const std::wstring copy = copied(result->getCachePath()) + L"\\" + Resource::getString(710, name);
    return savedOrNamed(MachineInfoDialog::saveMachineInfo(copy.c_str()) && csvData->setMachineInfoPath(copy.c_str()),
                        copy.c_str(), failed);
}

bool MainWindow::writeReportFiles(std::vector<std::wstring>* failed)
{
    std::wstring reportPath = copied(csvData->getReportPath());
    std::wstring pathList = folderOf(reportPath.c_str()) + L"\\FilePath.txt";
    const std::wstring addData = copied(csvData->getAddDataPath());
    const std::wstring details = copied(csvData->getReport2DataPath());
    // The files written beside the workbook go again when the report is
    // refused: a workbook already in that folder would take them for its own.
    std::vector<std::wstring> written;
    const auto beside = [&](bool saved, const std::wstring& path) {
        if (saved)
            written.push_back(path);
        return savedOrNamed(saved, path.c_str(), failed);
    };
    // The path list names "FlightData.txt": an opening that could not write
    // it leaves none, so it is written here or the report fails.
    const auto flightData = [&]() {
        const bool saved = result->ensureFlightData();
        return savedOrNamed(saved, result->getFlightDataFileName(), failed);
    };
    if (beside(result->saveAddData(addData.c_str()), addData) && beside(result->saveHotspotDetail(details.c_str()), details)
        && flightData() && beside(saveFilePathList(&pathList[0]), pathList)
        && savedOrNamed(makeReport(&reportPath[0]), reportPath.c_str(), failed))
        return true;
    for (const std::wstring& path : written)
        DeleteFileW(path.c_str());
    return false;
}

bool MainWindow::reportNotCreated(const std::vector<std::wstring>& files)
{
    showNotCreated(kReportCaption, files);
    return false;
}

void MainWindow::showNotCreated(int captionId, const std::vector<std::wstring>& files)
{
    wchar_t text[Resource::kStringSize];
    wchar_t caption[Resource::kStringSize];
    std::wstring message = Resource::getString(kNotCreated, text);
    for (const std::wstring& file : files)
        message += L"\n" + file;
    MessageBoxW(handle, message.c_str(), Resource::getString(captionId, caption), MB_ICONERROR | MB_OK);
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
    if (countList.empty()) {
        showNotCreated(kManagementCaption, {folder});
        return false;
    }
    // The workbook takes its place only once every file it reads is
    // written, so that a refused output leaves an earlier workbook of that
    // name as it was. An unfilled workbook, a count list or a path list left
    // behind would be taken up by the next opening of a workbook in that
    // folder: a refused output removes them all.
    std::wstring pathList = folder + L"\\filePath2.txt";
    bool workbookWritten = false, listWritten = false;
    const auto refuse = [&](const std::vector<std::wstring>& files) {
        if (workbookWritten)
            dropBeside(path);
        DeleteFileW(countList.c_str());
        if (listWritten)
            DeleteFileW(pathList.c_str());
        if (files.empty())
            showMessageBox(816, kManagementCaption, MB_OK);
        else
            showNotCreated(kManagementCaption, files);
        return false;
    };
    std::vector<std::wstring> failed;
    workbookWritten = writeTemplateBeside(IDR_MANAGEMENT_TEMPLATE, path);
    if (!savedOrNamed(workbookWritten, path, &failed))
        return refuse(failed);
    if (!panelData->saveHotspotNumInfo(countList.c_str()))
        return refuse({});
    std::wstring cache = copied(result->getCachePath());
    std::wstring infrared = cache + L"\\infrared2.png", visible = cache + L"\\visible2.png";
    if (!savedOrNamed(saveWholePictureWithPanelData(infrared.c_str(), 1), infrared.c_str(), &failed)
        || !savedOrNamed(saveWholePictureWithPanelData(visible.c_str(), 0), visible.c_str(), &failed))
        return refuse(failed);
    listWritten = saveFilePath2List(&pathList[0], &countList[0]);
    if (!savedOrNamed(listWritten, pathList.c_str(), &failed) || !savedOrNamed(putInPlace(path), path, &failed))
        return refuse(failed);
    openReport(path);
    return true;
}
