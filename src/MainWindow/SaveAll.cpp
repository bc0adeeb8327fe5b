// Saving the open folder, and the one box that reports what could not be saved.
#include "AreaSettingData.h"
#include "Globals.h"
#include "HotspotLinker.h"
#include "MainWindow.h"
#include "PanelData.h"
#include "Resource.h"
#include "ResultData.h"

namespace {

std::wstring fileName(const wchar_t* path, const wchar_t* fallback)
{
    return path && path[0] ? path : fallback;
}

}  // namespace

void MainWindow::reportSaveFailures(const std::vector<std::wstring>& files)
{
    if (files.empty())
        return;
    wchar_t text[Resource::kStringSize];
    wchar_t caption[Resource::kStringSize];
    std::wstring message = Resource::getString(816, text);
    for (const std::wstring& file : files)
        message += L"\n" + file;
    MessageBoxW(handle, message.c_str(), Resource::getString(136, caption), MB_ICONERROR | MB_OK);
}

bool MainWindow::saveAll()
{
    std::vector<std::wstring> failed;
    if (result) {
        if (panelData && !panelData->savePanelInfo())
            failed.push_back(fileName(result->getPanelInfoPath(), L"Result_PanelInfo_Data.txt"));
        std::wstring camera = fileName(result->getCameraInfoFileName(), L"Result_Camera_Info.txt");
        if (!result->saveCameraInfo(camera.c_str()))
            failed.push_back(camera);
        if (!result->savePositionInfo())
            failed.push_back(std::wstring(result->getCachePath()) + L"\\Result_Position_Data.txt");
        if (hotspotLinker) {
            std::wstring links = fileName(result->getHotspotLinkFileName(), L"Result_Hotspot_Link.txt");
            if (!hotspotLinker->saveTo(links.c_str()))
                failed.push_back(links);
        }
        std::wstring hotspots = fileName(result->getHotspotFileName(), L"Tavrelo_Hotspot.txt");
        if (!result->saveHotspot(hotspots.c_str()))
            failed.push_back(hotspots);
    }
    if (areaSettingData && !areaSettingData->saveAreaSetting(&areaPoints))
        failed.push_back(fileName(areaSettingData->getFilePath(), L"Result_AreaSetting.txt"));
    reportSaveFailures(failed);
    return failed.empty();
}
