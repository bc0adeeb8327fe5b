// Automatic feature-point linking between neighbouring pictures.
#include <string>
#include <vector>

#include "Globals.h"
#include "Graphics.h"
#include "HotspotLinker.h"
#include "KeypointMatching.h"
#include "MainWindow.h"
#include "ProgressBar.h"
#include "ResultData.h"

namespace {

PreparedPicture preparedInfrared(int p)
{
    PreparedPicture prepared;
    wchar_t* path = nullptr;
    if (result->getFilePath(p, 1, &path) >= 0 && path)
        preparePicture(Graphics::loadCVImage(path), &prepared);
    delete[] path;
    return prepared;
}

void linkBestMatch(int a, const PreparedPicture& preparedA, int b)
{
    PreparedPicture preparedB = preparedInfrared(b);
    cv::Point2f pointA, pointB;
    if (!bestKeypointMatch(preparedA, preparedB, &pointA, &pointB))
        return;
    int ja = keypointHotspot(result, a, pointA);
    int jb = keypointHotspot(result, b, pointB);
    hotspotLinker->add(a, ja, b, jb);
}

}  // namespace

void MainWindow::KeyPointAutoDetect(int i)
{
    if (!result || !hotspotLinker || i < 0 || i + 1 >= result->getDataCount())
        return;
    linkBestMatch(i, preparedInfrared(i), i + 1);
}

void MainWindow::KeyPointAutoDetect2(int i)
{
    if (!result || !hotspotLinker || i < 0 || i >= result->getDataCount())
        return;
    PreparedPicture prepared = preparedInfrared(i);
    for (int d = 0; d < 4; ++d) {
        int b = result->getAroundPictureId(i, d);
        if (b == -1 || b == i)
            continue;
        linkBestMatch(i, prepared, b);
    }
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
            MainWindow* window = MainWindow::getInstance();
            const int n = result->getDataCount();
            const int last = around ? n : n - 1;
            for (int i = 0, done = 0; i < last; ++i) {
                if (parameters->cancel)
                    break;
                if (around)
                    window->KeyPointAutoDetect2(i);
                else
                    window->KeyPointAutoDetect(i);
                ++done;
                parameters->progress = done * 100 / last;
            }
            return 0;
        }
    };
    ProgressBar::create(this, ProgressKind::DetectKeypoints, Job::run, nullptr, &shift);
    // The links name the new feature points: both files are written together.
    saveHotspotsAndLinks(false);
    hotspotChanged = true;
    canvasUpdate();
}
