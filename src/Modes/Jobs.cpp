// The actions of the status column and the jobs the modes start.
#include "ControlPanel.h"
#include "Globals.h"
#include "MainWindow.h"
#include "Resource.h"
#include "ResultData.h"

void MainWindow::outputCsv()
{
}

void MainWindow::updateHotspotCount(int block)
{
}

void MainWindow::changeHotspotShowMode(int steps)
{
    // The added 3 keeps the remainder from going negative: from mode 0, one step back gives (0 - 1
    // + 3) % 3 = 2.
    int shown = (getHotspotShowMode() + steps + 3) % 3;
    showEnabledHotspots = shown != 0;
    showKeypoints = shown != 0;
    showCandidateHotspots = shown == 2;
    showDisabledHotspots = shown == 2;
    int text = shown == 0 ? 607 : shown == 1 ? 608 : 609;
    // The flags above change even when there is no panel to show the text.
    if (controlPanel) {
        controlPanel->setNavigatorText(Resource::getString(text));
        canvasUpdate();
    }
}
