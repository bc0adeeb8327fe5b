// The report hotspot list kept in step with the unique-hotspot numbering,
// and its file "Hotspot_Id_List.txt" in the cache folder.
#include <cstdio>
#include <string>

#include "Globals.h"
#include "MainWindow.h"
#include "ResultData.h"

// Finds entries by picture and hotspot number and gives each match the new id k. It changes the
// list in memory alone; the result tells the caller whether the file needs saving.
bool MainWindow::resaveHotspotIdList(int k, int picnum, int hotnum)
{
    bool changed = false;
    for (HotspotIdList& entry : hotspotIdList)
        if (entry.picnum == picnum && entry.hotnum == hotnum && entry.hotspotId != k) {
            entry.hotspotId = k;
            changed = true;
        }
    return changed;
}

bool MainWindow::saveHotspotIdList()
{
    if (!result)
        return false;
    std::wstring path = std::wstring(result->getCachePath()) + L"\\Hotspot_Id_List.txt";
    FILE* file = _wfopen(path.c_str(), L"w+");
    if (!file)
        return false;
    bool written = true;
    // The print stands before "&& written", so later entries are still written after one has
    // failed.
    for (const HotspotIdList& entry : hotspotIdList)
        written = std::fprintf(file, "hotspotId : %d, viewRatio : %lf, picnum : %d, hotnum : %d, bestpicnum : %d\n",
                               entry.hotspotId, entry.viewRatio, entry.picnum, entry.hotnum,
                               entry.bestpicnum) > 0 &&
                  written;
    // Closing comes first so that it happens even after a failed write; it also flushes, which is
    // where a full disk may first show.
    return std::fclose(file) == 0 && written;
}
