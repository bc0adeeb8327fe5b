// The HOME double-click: report hotspots are picked (or, with Ctrl, taken
// back) on the main canvas; on empty canvas Ctrl+Shift corrects the picture
// positions through the links from the selected picture.
#include <string>
#include <vector>

#include "ControlPanel.h"
#include "FileUtil.h"
#include "Globals.h"
#include "MainWindow.h"
#include "ResultData.h"

namespace {

bool keyDown(int key)
{
    return GetKeyState(key) < 0;
}

// Tiles of the older overview format left in the data folder.
void deleteOverviewTiles(const wchar_t* folder)
{
    for (const wchar_t* pattern : {L"visible_*.png", L"infrared_*.png"}) {
        std::vector<wchar_t*> names;
        searchFiles(folder, pattern, names);
        for (const wchar_t* name : names)
            DeleteFileW((std::wstring(folder) + L"\\" + name).c_str());
        searchFiles_cleanup(names);
    }
}

}  // namespace

bool MainWindow::canvas_Main_DefaultOnDblClick()
{
    int k = getHotspotId(mouseX, mouseY);
    if (k != -1) {
        if (keyDown(VK_CONTROL))
            removeHotspotIdList(k);
        else
            makeHotpotIdList(k, getViewRatio());
        // Written whether or not the list changed, unless the file was not
        // read whole and the list did not change.
        bool saved = saveHotspotIdList();
        canvasUpdate();
        if (!saved)
            reportSaveFailures({result->getFileHotspotIdList()});
        return true;
    }
    if (getSelectedId() == -1) {
        controlPanel->disableButton();
        return false;
    }
    if (keyDown(VK_CONTROL) && keyDown(VK_SHIFT)) {
        result->adjustPosition(selectedId);
        getHotspotOverallPosition();
        deleteOverviewTiles(result->getDataPath());
        createWholePictures();
        canvasUpdate();
        hotspotSumMessage();
        return true;
    }
    resultDataWrite();
    canvasUpdate();
    return true;
}
