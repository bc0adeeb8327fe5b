#include "OpenFolderFiles.h"

#include "AreaSettingData.h"
#include "HotspotLinker.h"
#include "PanelData.h"
#include "ResultData.h"

std::vector<std::wstring> saveOpenFolder(ResultData& data, const HotspotLinker* links, const PanelData* blocks,
                                         AreaSettingData* area, std::vector<Vector2D>* areaPoints)
{
    std::vector<std::wstring> failed;
    // The path is copied first: the getters share one text buffer.
    auto save = [&](const std::wstring& path, bool ok) {
        if (!ok)
            failed.push_back(path);
    };
    if (blocks) {
        const std::wstring path = data.getPanelInfoPath();
        save(path, blocks->savePanelInfo(path.c_str()));
    }
    std::wstring path = data.getCameraInfoFileName();
    save(path, data.saveCameraInfo(path.c_str()));
    path = data.getPositionFileName();
    save(path, data.savePositionInfo(path.c_str()));
    path = data.getHotspotFileName();
    const bool hotspotsSaved = data.saveHotspot(path.c_str());
    save(path, hotspotsSaved);
    if (links) {
        // A link names its hotspots by picture and index: beside a hotspot
        // file that could not be written it would name hotspots no file holds.
        path = data.getHotspotLinkFileName();
        save(path, hotspotsSaved && links->saveTo(path.c_str()));
    }
    if (area && areaPoints)
        save(area->getFilePath(), area->saveAreaSetting(areaPoints));
    return failed;
}
