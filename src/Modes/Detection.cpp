// The hotspot detection run, the removal of hotspots outside the analysis
// area, the ground positions of the unique hotspots and the removal
// operations of hotspot correction.
#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "DetectSettingDialog.h"
#include "Globals.h"
#include "Graphics.h"
#include "HotspotLinker.h"
#include "MainWindow.h"
#include "PicturePositions.h"
#include "ProgressBar.h"
#include "ResultData.h"
#include "ResultJson.h"

namespace {

// "ホットスポット情報を更新できませんでした。…"
const int kHotspotPositionsFailedText = 262;

std::wstring linkFile()
{
    return result->getHotspotLinkFileName();
}

}  // namespace

void MainWindow::detectHotspot(bool ask)
{
    if (!result || !result->isAvailable())
        return;
    if (!ask && result->loadHotspot()) {
        canvasUpdate();
        return;
    }
    const INT_PTR ended = DetectSettingDialog::create(handle);
    if (!startsDetection(ended))
        return;
    const double position = static_cast<double>(ended);
    thresholdTemp = position * 100 / 200;

    struct Run {
        double position;
        std::atomic<int> done{0};
        // A rewrite of "ResultData.json" lost panel polygons of the run.
        std::atomic<bool> panelsLost{false};
        // Set by the completion: the job's results are kept even when the
        // dialog ended otherwise (a job finishing while its stop is asked).
        bool completed = false;

        static unsigned long proc(ProgressBar::Parameters* parameters)
        {
            auto* run = static_cast<Run*>(parameters->data);
            const int n = result->getDataCount();
#pragma omp parallel for
            for (int i = 0; i < n; ++i) {
                if (parameters->cancel)
                    continue;
                result->detectHotspot(i, static_cast<float>(run->position));
                int finished = ++run->done;
                // The panel polygons that still wait for their rewrite of
                // "ResultData.json" are stored before the progress reaches
                // 100 and the completion can run: by the last picture, or
                // after the loop when the run was stopped.
                if (finished == n)
                    run->storePendingPanels();
                parameters->progress = finished * 100 / n;
            }
            if (run->done < n)
                run->storePendingPanels();
            return 0;
        }

        void storePendingPanels()
        {
            if (!writePendingPanels(*result))
                panelsLost = true;
        }

        static void succeeded(void* data)
        {
            auto* parameters = static_cast<ProgressBar::Parameters*>(data);
            static_cast<Run*>(parameters->data)->completed = true;
            MainWindow* window = MainWindow::getInstance();
            window->excludeHotspot();
        }
    };
    Run run;
    run.position = position;
    // The rubber band of a pending link reads the hotspot lists the job replaces.
    pendingClick = 0;
    ProgressBar::create(this, ProgressKind::DetectHotspots, Run::proc, Run::succeeded, &run);

    // The worker has ended: any panel polygons it queued that no rewrite of
    // "ResultData.json" took yet are written now, also after a stop (the
    // pictures done keep their panels); a loss in the worker's own writing
    // is reported with them.
    std::vector<std::wstring> failed;
    if (!writePendingPanels(*result) || run.panelsLost)
        failed.push_back(resultJsonPath(*result));
    if (!run.completed) {
        result->clearHotspot();
        result->loadHotspot();
        if (hotspotLinker)
            hotspotLinker->loadFrom(linkFile().c_str());
        reportSaveFailures(failed);
        canvasUpdate();
        return;
    }
    std::wstring hotspots = result->getHotspotFileName();
    const bool hotspotsSaved = result->saveHotspot(hotspots.c_str());
    if (!hotspotsSaved)
        failed.push_back(hotspots);
    std::wstring panelTemperatures = result->getTempDataFileName();
    if (!result->savePanelTemp(panelTemperatures.c_str()))
        failed.push_back(panelTemperatures);
    result->setTemp();
    if (!removeHotspotALLIdList())
        failed.push_back(result->getFileHotspotIdList());
    if (hotspotLinker) {
        hotspotLinker->clear();
        // The link file keeps naming the hotspots of the file beside it
        // until the new hotspots are saved.
        std::wstring links = linkFile();
        if (!hotspotsSaved || !hotspotLinker->saveTo(links.c_str()))
            failed.push_back(links);
    }
    reportSaveFailures(failed);
    getHotspotOverallPosition();
    updateInfo();
    canvasUpdate();
}

void MainWindow::excludeHotspot()
{
    if (!result || areaPoints.size() < 3)
        return;
    std::vector<POINT> polygon(areaPoints.size());
    for (size_t v = 0; v < areaPoints.size(); ++v) {
        int px, py;
        gpsPosToPixel(areaPoints[v].x, areaPoints[v].y, &px, &py);
        polygon[v] = POINT{px, py};
    }
    const int w = result->getInfraredWidth();
    const int h = result->getInfraredHeight();
    for (int i = 0; i < result->getDataCount(); ++i) {
        const double k = getPictureRatio(i);
        const double theta = result->getBaseDirection() + result->getDirection(i);
        int cx, cy;
        gpsPosToPixel(i, &cx, &cy);
        for (int j = result->getHotspotCount(i) - 1; j >= 0; --j) {
            if (!result->isHotspot(i, j))
                continue;
            POINT spot;
            result->getHotspot(i, j, &spot);
            const double dx = (spot.x - w / 2) * k;
            const double dy = (spot.y - h / 2) * k;
            POINT canvas{cx + static_cast<int>(std::trunc(dx * std::cos(theta) - dy * std::sin(theta))),
                         cy + static_cast<int>(std::trunc(dx * std::sin(theta) + dy * std::cos(theta)))};
            if (!isPointInPolygon(canvas, static_cast<unsigned>(polygon.size()), polygon.data()))
                result->delHotspot(i, j);
        }
    }
}

bool MainWindow::getHotspotOverallPosition()
{
    if (!result)
        return false;
    pendingClick = 0;
    // Kept until the job has run to its end: a job that stopped part way
    // would leave out the unique hotspots it did not reach, and the report
    // list would lose their picks.
    ResultData::UniqueHotspotLists before = result->takeUniqueHotspots();
    struct Positions {
        bool whole = false;

        static unsigned long proc(ProgressBar::Parameters* parameters)
        {
            const int n = result->getDataCount();
            int done = 0;
            for (int i = n - 1; i >= 0; --i) {
                if (parameters->cancel)
                    return 0;
                result->getHotspotOverallPositions(i);
                ++done;
                parameters->progress = done * 100 / n;
            }
            static_cast<Positions*>(parameters->data)->whole = true;
            return 0;
        }
    };
    Positions job;
    // 1: the dialog saw the job reach 100; the worker has been waited for.
    if (ProgressBar::create(this, ProgressKind::HotspotPositions, Positions::proc, nullptr, &job) != 1
        || !job.whole) {
        result->restoreUniqueHotspots(std::move(before));
        uniqueHotspotsBehind = true;
        showMessageBox(kHotspotPositionsFailedText, 136, MB_ICONERROR | MB_OK);
        return false;
    }
    uniqueHotspotsBehind = false;
    uniqueHotspotsRebuilt();
    return true;
}

void MainWindow::uniqueHotspotsChanged()
{
    getHotspotOverallPosition();
    updateInfo();
    canvasUpdate();
}

void MainWindow::uniqueHotspotsEdited(const UniqueHotspotEdit& edit)
{
    if (!result)
        return;
    // Pictures moved in rotation and height renew every ground position.
    if (uniqueHotspotsBehind || (mode == 2 && positionsMoved(positionsOnEntry, picturePositions(*result)))) {
        getHotspotOverallPosition();
    } else {
        result->renewUniqueHotspots(edit);
        uniqueHotspotsRebuilt();
    }
    updateHotspotTotal();
}

void MainWindow::settleHotspotCorrection()
{
    // A job's worker may be reading the hotspots.
    if (result && mode == 4 && !ProgressBar::isRunning())
        getHotspotOverallPosition();
}

bool MainWindow::saveHotspotsAndLinks(bool withList)
{
    if (!result)
        return false;
    std::vector<std::wstring> failed;
    std::wstring hotspots = result->getHotspotFileName();
    const bool hotspotsSaved = result->saveHotspot(hotspots.c_str());
    if (!hotspotsSaved)
        failed.push_back(hotspots);
    // Links are saved only beside the hotspots they name.
    std::wstring links = linkFile();
    if (hotspotLinker && (!hotspotsSaved || !hotspotLinker->saveTo(links.c_str())))
        failed.push_back(links);
    if (withList && !saveHotspotIdList())
        failed.push_back(result->getFileHotspotIdList());
    reportSaveFailures(failed);
    return failed.empty();
}

void MainWindow::removeTypeHotspots(int type)
{
    if (!result || !hotspotLinker)
        return;
    bool listChanged = false;
    for (int i = 0; i < result->getDataCount(); ++i)
        for (int j = result->getHotspotCount(i) - 1; j >= 0; --j)
            if (result->getHotspotType(i, j) == type) {
                removeHotspot(i, j);
                listChanged = true;
            }
    result->CheckHSClearData();
    hotspotLinker->CheckLinkClearData();
    saveHotspotsAndLinks(listChanged);
}

void MainWindow::removeAllHotspots()
{
    if (showMessageBox(259, 258, MB_YESNO) != IDYES)
        return;
    clearHotspotIdList();
    removeHotspotALLIdList();
    for (int type : {Disabled, Candidate, Enabled})
        removeTypeHotspots(type);
    updateHotspot();
    uniqueHotspotsChanged();
}

void MainWindow::removeAllKeypoints()
{
    if (showMessageBox(261, 260, MB_YESNO) != IDYES)
        return;
    removeTypeHotspots(Keypoint);
    // The hotspots after the feature points moved down their lists.
    uniqueHotspotsChanged();
}

bool existsDisabledHotspot()
{
    if (!result)
        return false;
    for (int i = 0; i < result->getDataCount(); ++i)
        for (int j = 0; j < result->getHotspotCount(i); ++j)
            if (result->isDisabledHotspot(i, j) && !result->isStandIn(i, j))
                return true;
    return false;
}

void removeDisabledHotspots()
{
    if (!result || !hotspotLinker)
        return;
    MainWindow* window = MainWindow::getInstance();
    bool listChanged = false;
    for (int i = 0; i < result->getDataCount(); ++i)
        for (int j = result->getHotspotCount(i) - 1; j >= 0; --j)
            if (result->isDisabledHotspot(i, j)) {
                window->removeHotspot(i, j);
                listChanged = true;
            }
    window->saveHotspotsAndLinks(listChanged);
}
