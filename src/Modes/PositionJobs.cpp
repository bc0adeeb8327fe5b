// Placing the open folder's pictures on the ground plane.
#include <atomic>
#include <string>

#include "Globals.h"
#include "MainWindow.h"
#include "Resource.h"
#include "ResultData.h"
#include "TempPictures.h"

namespace {

// Runs `place` for every picture in parallel blocks; `counted` says whether
// a picture counts towards the progress (the job's cancel flag decides).
template <typename Place>
unsigned long placePictures(ProgressBar::Parameters* parameters, Place place)
{
    ResultData* data = result;
    int n = data ? data->getDataCount() : 0;
    if (n <= 0) {
        parameters->progress = 100;
        return 0;
    }
    std::atomic<int> done{0};
#pragma omp parallel for schedule(static)
    for (int i = 0; i < n; ++i) {
        bool counted = false;
        try {
            counted = place(data, i, parameters->cancel.load() != 0);
        } catch (...) {
            // A picture that cannot be placed stays where it was.
        }
        if (counted) {
            int finished = done.fetch_add(1) + 1;
            parameters->progress = static_cast<int>(static_cast<long long>(finished) * 100 / n);
        }
    }
    return 0;
}

// The reset could not remove the position file: its pictures were placed
// afresh all the same, but the file keeps the old positions until the next
// save replaces it.
void tellPositionFileKept(HWND owner, const std::wstring& path)
{
    wchar_t text[Resource::kStringSize];
    wchar_t caption[Resource::kStringSize];
    std::wstring message = std::wstring(Resource::getString(148, text)) + L"\n" + path;
    MessageBoxW(owner, message.c_str(), Resource::getString(140, caption), MB_ICONWARNING | MB_OK);
}

}  // namespace

unsigned long defaultPositionJob(ProgressBar::Parameters* parameters)
{
    return placePictures(parameters, [](ResultData* data, int i, bool stopped) {
        data->setDefaultInternalPositionInfo(i);
        if (stopped)
            return false;
        data->setDefaultDirection(i);
        return true;
    });
}

unsigned long resetPositionJob(ProgressBar::Parameters* parameters)
{
    return placePictures(parameters, [](ResultData* data, int i, bool stopped) {
        data->ResetDefaultInternalPositionInfo(i);
        return !stopped;
    });
}

void MainWindow::loadPositionInfo()
{
    if (!result)
        return;
    if (!result->loadPositionInfo())
        ProgressBar::create(this, ProgressKind::LoadPositions, defaultPositionJob, nullptr);
}

void MainWindow::ReloadPositionInfo()
{
    if (!result)
        return;
    ProgressBar::create(this, ProgressKind::LoadPositions, resetPositionJob, nullptr);
}

void MainWindow::button_InitPictureOnClicked()
{
    if (!result || result->getDataCount() <= 0)
        return;
    if (showMessageBox(141, 140, MB_YESNO) != IDYES)
        return;
    std::wstring positions = std::wstring(result->getCachePath()) + L"\\Result_Position_Data.txt";
    bool removed = DeleteFileW(positions.c_str()) || GetFileAttributesW(positions.c_str()) == INVALID_FILE_ATTRIBUTES;
    if (GetKeyState(VK_SHIFT) < 0) {
        // Positions, heights and directions start afresh. A file that could
        // not be removed (held by another program) would be read back: the
        // defaults are taken without it, and the operator told.
        if (removed)
            loadPositionInfo();
        else
            ProgressBar::create(this, ProgressKind::LoadPositions, defaultPositionJob, nullptr);
    } else {
        ReloadPositionInfo();
    }
    getHotspotOverallPosition();
    canvasUpdate();
    if (!removed)
        tellPositionFileKept(getHandle(), positions);
}
