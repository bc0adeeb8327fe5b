// Automatic feature-point linking between neighbouring pictures.
#include "Globals.h"
#include "HotspotLinker.h"
#include "KeypointMatching.h"
#include "MainWindow.h"
#include "ProgressBar.h"
#include "ResultData.h"

void MainWindow::KeyPointAutoDetect(int i)
{
    FreshKeypoints source(result);
    linkNextPictureKeypoints(result, hotspotLinker, source, i);
}

void MainWindow::KeyPointAutoDetect2(int i)
{
    FreshKeypoints source(result);
    linkAroundPictureKeypoints(result, hotspotLinker, source, i);
}

void MainWindow::HotspotAutoLink()
{
    if (!result || !hotspotLinker)
        return;
    if (showMessageBox(256, 450, MB_YESNO) != IDYES)
        return;
    int shift = GetKeyState(VK_SHIFT) < 0 ? 1 : 0;
    // The rubber band of a pending link reads the hotspot lists the job extends.
    pendingClick = 0;
    struct Job {
        static unsigned long run(ProgressBar::Parameters* parameters)
        {
            const bool around = *static_cast<int*>(parameters->data) != 0;
            linkKeypointRun(result, hotspotLinker, around, parameters->cancel, parameters->progress);
            return 0;
        }
    };
    ProgressBar::create(this, ProgressKind::DetectKeypoints, Job::run, nullptr, &shift);
    // The links name the new feature points: both files are written together.
    saveHotspotsAndLinks(false);
    hotspotChanged = true;
    // The new links merge unique hotspots: renumber them and show the total.
    getHotspotOverallPosition();
    updateInfo();
    canvasUpdate();
}
