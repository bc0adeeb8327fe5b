// The folder button: choosing a folder, the job that builds and installs its
// data, and completing the opening on the user-interface thread.
#include "FolderOpening.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cwchar>

#include "AreaSettingData.h"
#include "CacheFile.h"
#include "ColorPanel.h"
#include "ControlPanel.h"
#include "CsvData.h"
#include "Globals.h"
#include "HotspotLinker.h"
#include "MainCanvas.h"
#include "MainWindow.h"
#include "PanelData.h"
#include "PanelSettingData.h"
#include "ProgressBar.h"
#include "Resource.h"
#include "ResultData.h"
#include "StatusPanel.h"
#include "SystemDialogs.h"
#include "TextFormat.h"
#include "TiffConverter.h"

static_assert(sizeof(std::atomic<int>) == sizeof(int) && std::atomic<int>::is_always_lock_free,
              "the conversion writes the job's progress as a plain int");

FolderOpenMessage folderOpenMessage(int resultCode)
{
    switch (resultCode) {
    case FolderNotOpened: return {168, 155};
    case NoInfraredData: return {169, 155};
    case TooManyFiles: return {170, 155};
    case UnpairedPictures: return {171, 155};
    case InfraredDataError: return {172, 155};
    case VisibleCopyFailed: return {173, 155};
    case ResultFileFailed: return {174, 155};
    case FrameFileFailed: return {kFrameFileFailedText, 155};
    case NoSensorData: return {115, 116};
    default: return {147, 136};
    }
}

std::wstring folderOpenMessageText(int resultCode, const std::wstring& failedFile)
{
    wchar_t text[Resource::kStringSize];
    std::wstring message = Resource::getString(folderOpenMessage(resultCode).textId, text);
    if (!failedFile.empty())
        message += L"\n" + failedFile;
    return message;
}

std::vector<PositionErrorGroup> groupPositionErrors(const PositionErrorEntry* entries, int count)
{
    std::vector<PositionErrorGroup> groups;
    for (int k = 0; entries && k < count; ++k) {
        auto group = std::find_if(groups.begin(), groups.end(), [&](const PositionErrorGroup& g) {
            return g.errorCode == entries[k].errorCode;
        });
        if (group == groups.end())
            group = groups.insert(groups.end(), PositionErrorGroup{entries[k].errorCode, {}});
        group->pictureNumbers.push_back(entries[k].pictureNumber);
    }
    return groups;
}

FolderOpenRequest folderOpenRequest(MainWindow* window, const wchar_t* folderPath)
{
    return FolderOpenRequest{window, folderPath, nullptr, 0, FolderOpenNotRun, false, {}};
}

namespace {

// Picture numbers named in the box about unreadable frames.
const size_t kUnreadableFramesListed = 30;

void addPositionError(FolderOpenRequest* request, int pictureNumber, int errorCode)
{
    size_t size = sizeof(PositionErrorEntry) * (request->positionErrorCount + 1);
    void* grown = request->positionErrors ? realloc(request->positionErrors, size) : malloc(size);
    if (!grown)
        return;  // the entries so far are still shown
    request->positionErrors = static_cast<PositionErrorEntry*>(grown);
    request->positionErrors[request->positionErrorCount++] = {pictureNumber, errorCode};
}

// Builds the folder's data, converting the folder first when it holds none;
// null with the request's code set when the data cannot be used.
ResultData* buildData(FolderOpenRequest* request, ProgressBar::Parameters* parameters)
{
    ResultData* data = new ResultData(request->folderPath);
    // A result file that holds only its header lists no picture: converting
    // the folder again would not give it one.
    if (!data->isAvailable() && data->getResultFilePath() && data->getPictureLineCount() == 0) {
        delete data;
        request->resultCode = NoSensorData;
        return nullptr;
    }
    if (!data->isAvailable()) {
        delete data;
        request->converted = true;
        int converted = TiffConverter::convert(request->folderPath,
                                               reinterpret_cast<int*>(&parameters->progress), &request->failedFile);
        if (converted != ConvertOk) {
            request->resultCode = converted;
            return nullptr;
        }
        data = new ResultData(request->folderPath);
        if (!data->isAvailable()) {
            delete data;
            request->resultCode = NoSensorData;
            return nullptr;
        }
    }
    if (!data->getErrorcheck()) {
        for (int k = 0; k < data->getpiccount(); ++k) {
            int n = data->getpicnum(k);
            addPositionError(request, n, data->getErrornumber(n));
        }
        delete data;
        request->resultCode = InvalidPositions;
        return nullptr;
    }
    return data;
}

unsigned long folderOpeningJob(ProgressBar::Parameters* parameters)
{
    FolderOpenRequest* request = static_cast<FolderOpenRequest*>(parameters->data);
    MainWindow* window = request->window;
    ResultData* data = buildData(request, parameters);
    if (!data)
        return 0;
    if (parameters->cancel) {
        delete data;
        request->resultCode = FolderOpenStopped;
        return 0;
    }
    if (result) {
        if (!window->saveBeforeOpening()) {
            delete data;
            request->resultCode = FolderKept;
            return 0;
        }
        delete result;
    }
    result = data;
    ControlPanel* panel = window->getControlPanel();
    panel->updateMode();
    window->loadTempRange();
    window->createDefaultTempPictures();
    delete hotspotLinker;
    hotspotLinker = new HotspotLinker(result);
    delete panelData;
    panelData = new PanelData();
    request->resultCode = FolderOpened;
    return 0;
}

void showPositionErrors(MainWindow* window, const FolderOpenRequest& request)
{
    for (const PositionErrorGroup& group : groupPositionErrors(request.positionErrors, request.positionErrorCount))
        window->GpsErrorMessageBox(group.pictureNumbers, group.errorCode, 152, MB_ICONINFORMATION);
}

// String `id` of the string table as a format for a wide string: mingw's
// wide printf reads "%s" as narrow.
std::wstring wideFormat(int id)
{
    wchar_t stored[Resource::kStringSize];
    std::wstring format(Resource::getString(id, stored));
    const size_t mark = format.find(L"%s");
    if (mark != std::wstring::npos)
        format.insert(mark + 1, 1, L'l');
    return format;
}

// The opened folder's result file was not read whole: the operator is told
// which file it is and how many of the frames it opened.
void showResultFileShort(MainWindow* window, const ResultData& data)
{
    const std::wstring format = wideFormat(kResultFileShortText);
    const wchar_t* path = data.getResultFilePath() ? data.getResultFilePath() : L"";
    const wchar_t* name = wcsrchr(path, L'\\');
    wchar_t text[Resource::kStringSize * 2];
    if (!formatText(text, sizeof text / sizeof text[0], format.c_str(), name ? name + 1 : path,
                    data.getResultLineCount(), data.getFrameCount()))
        return;
    wchar_t caption[Resource::kStringSize];
    MessageBoxW(window->getHandle(), text, Resource::getString(152, caption), MB_ICONINFORMATION | MB_OK);
}

// Frames of the opened folder that could not be read whole: one box names
// their pictures, whose infrared pictures and hotspots are missing.
void showUnreadableFrames(MainWindow* window, const ResultData& data)
{
    const std::vector<int>& frames = data.getUnreadableFrames();
    if (frames.empty())
        return;
    std::wstring numbers;
    for (size_t k = 0; k < frames.size(); ++k) {
        // The box stays on the screen however many frames there are.
        if (k == kUnreadableFramesListed) {
            numbers += L"、…";
            break;
        }
        numbers += (k ? L"、" : L"") + std::to_wstring(frames[k]);
    }
    const std::wstring format = wideFormat(kUnreadableFramesText);
    wchar_t text[Resource::kStringSize * 2];
    if (!formatText(text, sizeof text / sizeof text[0], format.c_str(), numbers.c_str()))
        return;
    wchar_t caption[Resource::kStringSize];
    MessageBoxW(window->getHandle(), text, Resource::getString(152, caption), MB_ICONINFORMATION | MB_OK);
}

}  // namespace

void MainWindow::button_SetFolderOnClicked()
{
    wchar_t title[Resource::kStringSize];
    wchar_t* path = showSelectFolder(handle, Resource::getString(113, title));
    if (!path)
        return;
    openFolder(path);
    free(path);
}

void MainWindow::openFolder(const wchar_t* path)
{
    if (!path)
        return;
    if (result && result->getDataPath() && lstrcmpW(result->getDataPath(), path) == 0)
        return;
    if (lstrlenW(path) > kFolderPathLimit) {
        showMessageBox(159, 116, MB_ICONINFORMATION | MB_OK);
        return;
    }
    // The list the closing folder keeps is the one its next opening reads.
    settleHotspotCorrection();
    FolderOpenRequest request = folderOpenRequest(this, path);
    ProgressBar::create(this, ProgressKind::ConvertData, folderOpeningJob, nullptr, &request);
    switch (request.resultCode) {
    case FolderOpened:
        completeOpening();
        if (result->isResultFileShort())
            showResultFileShort(this, *result);
        showUnreadableFrames(this, *result);
        // Hotspots of lines it could not read are missing from the lists.
        if (result->getHotspotFileState().read() == CacheRead::Damaged)
            showMessageBox(kHotspotFileDamagedText, 152, MB_ICONINFORMATION | MB_OK);
        break;
    case FolderKept:
        // The operator was asked and chose to keep the open folder.
        break;
    case InvalidPositions:
        showPositionErrors(this, request);
        // The boxes said what is wrong; that the conversion's data cannot be
        // used is told only when this opening converted the folder.
        if (request.converted)
            showMessageBox(147, 136, MB_ICONINFORMATION | MB_OK);
        break;
    default: {
        const std::wstring text = folderOpenMessageText(request.resultCode, request.failedFile);
        wchar_t caption[Resource::kStringSize];
        MessageBoxW(handle, text.c_str(), Resource::getString(folderOpenMessage(request.resultCode).captionId, caption),
                    MB_ICONINFORMATION | MB_OK);
        break;
    }
    }
    free(request.positionErrors);
}

void MainWindow::completeOpening()
{
    hideHotspotDetail();
    loadPositionInfo();
    selectedId = -1;
    selectedHotspotPicture = selectedHotspotIndex = -1;
    panelSettingData->clearSelection();
    controlPanel->disableButton();
    controlPanel->enableDetectionButton();
    controlPanel->enableAreaButton();
    controlPanel->enableNoButton();
    controlPanel->enableCSVButton();
    controlPanel->enableItemButton();
    controlPanel->setInfoFirstDate(result->getFirstDateString());
    controlPanel->setInfoDataCount(result->getDataCountString());
    resetView();
    loadAreaOfFolder();
    // The last folder's picks go, whether or not this folder has its own;
    // this folder's list file stays unread unless its hotspots are read.
    clearHotspotIdList();
    hotspotIdListFile.setRead(result->getFileHotspotIdList(), CacheRead::NotRead);
    uniqueHotspotsBehind = false;
    if (result->loadHotspot()) {
        hotspotLinker->loadFrom(result->getHotspotLinkFileName());
        // Read against unique hotspots that are not there, the list would
        // lose every pick: it stays unread, and its file as it is.
        if (getHotspotOverallPosition())
            readHotspotIdList();
        panelData->loadPanelInfo();
    }
    delete csvData;
    csvData = new CsvData();
    controlPanel->enableAutoLinkButton();
    result->loadTempdata();
    result->setTemp();
    updateInfo();
    canvasUpdate();
    // The job's worker set the colour scale's fields and invalidated every
    // window while this thread sat in the progress dialog; the fields did
    // not always paint their text after it. Paint them here, on their own
    // thread, with the job done.
    RedrawWindow(controlPanel->getStatusPanel()->getColorPanel()->getHandle(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    wchar_t format[Resource::kStringSize];
    std::wstring title(Resource::getString(102, format));
    size_t mark = title.find(L"%s");
    if (mark != std::wstring::npos)
        title.replace(mark, 2, result->getDataPath());
    setText(title.c_str());
    controlPanel->setNavigatorText(Resource::getString(601));
}

void MainWindow::loadAreaOfFolder()
{
    delete areaSettingData;
    std::wstring cache = result->getCachePath();
    areaSettingData = new AreaSettingData(&cache[0]);
    AreaSettingInit();
    std::vector<Vector2D> polygon;
    if (!areaSettingData->loadAreaSetting(&polygon) || polygon.empty())
        return;
    areaPoints = polygon;
    std::vector<POINT> corners(polygon.size());
    for (size_t k = 0; k < polygon.size(); ++k)
        gpsPosToPixel(&polygon[k], &corners[k]);
    areaRegion = CreatePolygonRgn(corners.data(), static_cast<int>(corners.size()), WINDING);
    areaClosed = 1;
    controlPanel->enableAreaClearButton();
}
