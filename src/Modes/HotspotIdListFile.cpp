// "Hotspot_Id_List.txt": the report hotspot list of the open folder.
#include <cstdio>

#include "Globals.h"
#include "MainWindow.h"
#include "ResultData.h"

bool MainWindow::saveHotspotIdList()
{
    if (!result)
        return false;
    FILE* file = _wfopen(result->getFileHotspotIdList(), L"w");
    if (!file)
        return false;
    bool ok = true;
    for (const HotspotIdList& entry : hotspotIdList)
        ok &= fprintf(file, "hotspotId : %d, viewRatio : %lf, picnum : %d, hotnum : %d, bestpicnum : %d\n",
                      entry.hotspotId, entry.viewRatio, entry.picnum, entry.hotnum, entry.bestpicnum) > 0;
    ok &= fclose(file) == 0;
    return ok;
}

bool MainWindow::removeHotspotALLIdList()
{
    if (!result)
        return false;
    FILE* file = _wfopen(result->getFileHotspotIdList(), L"w");
    return file && fclose(file) == 0;
}
