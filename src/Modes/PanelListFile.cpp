// The panel blocks saved to and loaded from a CSV file the operator chooses.
#include <cstdlib>

#include "Globals.h"
#include "MainWindow.h"
#include "PanelData.h"
#include "PanelSettingData.h"

bool MainWindow::savePanelInfo()
{
    if (!panelData)
        return false;
    wchar_t* path = showSaveCSVFileDialog();
    if (!path)
        return false;
    const bool saved = panelData->savePanelInfo(path);
    free(path);
    if (!saved)
        showMessageBox(816, 405, MB_ICONERROR);
    return saved;
}

bool MainWindow::loadPanelInfo()
{
    wchar_t* path = showLoadCSVFileDialog();
    if (!path)
        return false;
    PanelData* loaded = new PanelData();
    const bool read = loaded->loadPanelInfo(path);
    free(path);
    if (!read) {
        // The blocks on the canvas stay as they were.
        delete loaded;
        showMessageBox(817, 405, MB_ICONWARNING);
        return false;
    }
    delete panelData;
    panelData = loaded;
    if (panelSettingData)
        panelSettingData->clearSelection();
    updatePanelSettingInfo();
    canvasUpdate();
    return true;
}
