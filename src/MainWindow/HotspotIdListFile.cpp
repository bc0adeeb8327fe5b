// The report hotspot list kept in step with the unique-hotspot numbering.
#include "Globals.h"
#include "MainWindow.h"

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
    return true;
}
