// Rendering the temperature pictures of the open folder and the operations
// that start it.
#include "TempPictures.h"

#include <atomic>

#include "AppHooks.h"
#include "ControlPanel.h"
#include "FileUtil.h"
#include "Globals.h"
#include "MainCanvas.h"
#include "MainWindow.h"
#include "ResultData.h"

namespace {

bool fileMissing(int i, int type)
{
    wchar_t* path = nullptr;
    result->getFilePath(i, type, &path);
    bool missing = path && !existFile(path);
    delete[] path;
    return missing;
}

}  // namespace

unsigned long tempPictureJob(ProgressBar::Parameters* parameters)
{
    const TempPictureRequest* request = static_cast<const TempPictureRequest*>(parameters->data);
    ResultData* data = result;
    int n = data ? data->getDataCount() : 0;
    if (!request || n <= 0) {
        parameters->progress = 100;
        return 0;
    }
    // The palette follows the display type as it is when the job starts; the
    // threads do not ask the panel each.
    const int type = mainWindowOperations().getInfraredType() == 0 ? 0 : 1;
    const bool force = request->force != 0;
    const bool panels = data->isPanelDetected();
    std::atomic<int> done{0};
#pragma omp parallel for schedule(static)
    for (int i = 0; i < n; ++i) {
        try {
            if (force || fileMissing(i, 1))
                data->saveTemperaturePicture(i, request->rangeMin, request->rangeMax, type);
            if (panels && (force || fileMissing(i, 2)))
                data->savePanelPicture(i);
        } catch (...) {
            // A picture that cannot be rendered keeps its old file.
        }
        int finished = done.fetch_add(1) + 1;
        parameters->progress = static_cast<int>(static_cast<long long>(finished) * 100 / n);
    }
    return 0;
}

void MainWindow::createTempPictures()
{
    // A pre-release folder's pictures are rendered into its cache folder
    // (its frames stay as recorded), so they follow the scale too.
    if (!result || !controlPanel)
        return;
    tempRangeFile.noteChange();
    renderTempPictures(controlPanel->getHueTempMin(), controlPanel->getHueTempMax(), true);
    canvasUpdate();
}

void MainWindow::createTempPictures(double min, double max, bool force)
{
    renderTempPictures(min, max, force);
}

void MainWindow::createDefaultTempPictures()
{
    if (!result)
        return;
    renderTempPictures(result->getTempMin(), result->getTempMax(), false);
}

void MainWindow::renderTempPictures(double min, double max, bool force)
{
    TempPictureRequest request{min, max, force ? 1.0 : 0.0};
    ProgressBar::create(this, ProgressKind::Processing, tempPictureJob, nullptr, &request);
    saveTempRange(force);
    // Whatever HOME shows now, the cache may still hold infrared or panel
    // renderings from before (pictures not drawn since, hotspot correction's
    // frames): all of them are out of date.
    if (mainCanvas)
        mainCanvas->PicTypReset();
}

void MainWindow::InfraredTypeSelect(int type)
{
    InvalidateRect(nullptr, nullptr, FALSE);
    if (!result)
        return;
    // The new type is the operator's change of the colour-scale file too.
    createTempPictures();
    deleteWholePictures();
}
