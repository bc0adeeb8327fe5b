// The list-save button's output until the report writing brings the whole
// management-number output: the block-count list as CSV; the workbook is
// not written here.
#include <cstdlib>
#include <cwchar>

#include "FileUtil.h"
#include "Globals.h"
#include "MainWindow.h"
#include "PanelData.h"

void MainWindow::saveHotspotNumInfo()
{
    if (!panelData)
        return;
    wchar_t* path = showSaveCSVXLSMFileDialog();
    if (!path)
        return;
    if (std::wcscmp(getExt(path), L"csv") == 0) {
        if (!panelData->saveHotspotNumInfo(path))
            showMessageBox(816, 405, MB_OK);
    } else if (std::wcscmp(getExt(path), L"xlsm") != 0) {
        showMessageBox(723, 405, MB_ICONERROR);
    }
    free(path);
}
