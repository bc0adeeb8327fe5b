// Saving the open folder, and the one box that reports what could not be saved.
#include "Globals.h"
#include "MainWindow.h"
#include "OpenFolderFiles.h"
#include "Resource.h"
#include "ResultData.h"

void MainWindow::reportSaveFailures(const std::vector<std::wstring>& files)
{
    reportSaveFailures(handle, files);
}

void MainWindow::reportSaveFailures(HWND owner, const std::vector<std::wstring>& files)
{
    if (files.empty())
        return;
    wchar_t text[Resource::kStringSize];
    wchar_t caption[Resource::kStringSize];
    std::wstring message = Resource::getString(816, text);
    for (const std::wstring& file : files)
        message += L"\n" + file;
    MessageBoxW(owner, message.c_str(), Resource::getString(136, caption), MB_ICONERROR | MB_OK);
}

bool MainWindow::saveAll()
{
    std::vector<std::wstring> failed;
    if (result)
        failed = saveOpenFolder(*result, hotspotLinker, panelData, areaSettingData, &areaPoints);
    reportSaveFailures(failed);
    return failed.empty();
}
