// The mode switch with what it stores, commits and loads, the exchange of
// values between the side panel and the data model, picture stepping,
// handler dispatch, show flags and the HOME information fields.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "AreaSettingData.h"
#include "ControlPanel.h"
#include "Globals.h"
#include "HotspotLinker.h"
#include "MainCanvas.h"
#include "MainWindow.h"
#include "PanelData.h"
#include "PicturePositions.h"
#include "PictureWindow.h"
#include "Resource.h"
#include "ResultData.h"
#include "StatusPanel.h"

namespace {

// Directions are stored in radians but shown in the side panel in degrees. storeShootingData
// multiplies by kPi / 180 and resultDataWrite by 180 / kPi, so 90 on the panel is about 1.5708 in
// the data.
const double kPi = 3.14159265358979323846;

// A file that failed to save once in a mode switch is named once.
void addFailure(std::vector<std::wstring>* failed, const std::wstring& file)
{
    if (std::find(failed->begin(), failed->end(), file) == failed->end())
        failed->push_back(file);
}

}  // namespace

std::wstring panelTemperatureText(double value, const wchar_t* unit)
{
    // NaN stands for a value that was not computed. It is caught here so that the rounding below
    // gets a number.
    if (std::isnan(value))
        return std::wstring(L"---") + unit;
    std::wostringstream text;
    // Adding 0.5 before floor rounds to the nearest hundredth: 41.256 becomes 4125.6, then 4126,
    // then 41.26. The stream drops trailing zeros and keeps six significant digits, so 41.5 stays
    // "41.5" and 12345.67 reads "12345.7".
    text << std::floor(value * 100 + 0.5) / 100 << unit;
    return text.str();
}

void MainWindow::setMode(int m)
{
    hideHotspotDetail();
    if (m == 0 || m == 3 || m == 5)
        resetView();
    // Hotspot correction starts with no half-finished click and with the show mode passed back
    // negated, the same call commitHotspotAdjustment makes when the operator stays.
    if (m == 4) {
        pendingClick = 0;
        changeHotspotShowMode(-getHotspotShowMode());
    }
    // Assigned last, so everything above still runs under the old mode. The side panel's own mode
    // is not touched here; setControlPanel changes it.
    mode = m;
}

// Removes the stored whole picture of both kinds once camera or position data has been written, so
// that none made from the older values remains. The caller must have checked result.
void MainWindow::deleteWholePictures()
{
    for (bool infrared : {false, true})
        if (result->existWholePicture(infrared))
            DeleteFileW(result->getWholePictureFileName(infrared));
}

// Leaves the mode the side panel still holds, then enters m. The failures passed in are joined by
// those found here and reported together. resultDataWrite below goes by the member mode, not by m,
// so setMode(m) has to come first.
void MainWindow::setControlPanel(int m, std::vector<std::wstring> failed)
{
    bool moved = false;
    // The panel's mode is still the one being left, because controlPanel->setMode(m) runs only
    // after this switch.
    switch (controlPanel->getMode()) {
    case 1:
        if (result) {
            std::wstring camera = result->getCameraInfoFileName();
            if (!result->saveCameraInfo(camera.c_str()))
                addFailure(&failed, camera);
            deleteWholePictures();
        }
        break;
    case 2:
        if (result) {
            if (!result->savePositionInfo())
                addFailure(&failed, std::wstring(result->getCachePath()) + L"\\Result_Position_Data.txt");
            deleteWholePictures();
            // Compares with the snapshot taken on entering mode 2; only a real move makes the
            // recomputation further down necessary.
            moved = positionsMoved(positionsOnEntry, picturePositions(*result));
        }
        break;
    case 3:
        if (areaSettingData && !areaSettingData->saveAreaSetting(&areaPoints))
            addFailure(&failed, areaSettingData->getFilePath());
        break;
    case 4:
        pendingClick = 0;
        // A refused commit returns before the panel changes mode, so panel and window both stay in
        // 4. Without edits no question is asked.
        if (hotspotChanged && !commitHotspotAdjustment())
            return;
        break;
    case 5:
        if (result && panelData && !panelData->savePanelInfo())
            addFailure(&failed, result->getPanelInfoPath());
        break;
    default:
        break;
    }
    reportSaveFailures(failed);
    // The unique hotspots' ground positions follow the moved pictures.
    if (moved)
        getHotspotOverallPosition();
    controlPanel->setMode(m);
    // The snapshot comes after the comparison above, so going from mode 2 to mode 2 first handles
    // the old moves and then starts from the present positions.
    if (result && m == 2)
        positionsOnEntry = picturePositions(*result);
    resultDataWrite();
    canvasUpdate();
    updateButtonsForSelection();
}

// The commit of hotspot correction; false when the operator stays in it.
bool MainWindow::commitHotspotAdjustment()
{
    // This happens before the linking is checked, so disabled hotspots removed here stay removed
    // even if the operator then chooses to remain in the mode.
    if (existsDisabledHotspot() && showMessageBox(720, 404, MB_ICONQUESTION | MB_YESNO) == IDYES)
        removeDisabledHotspots();
    if (hotspotLinker && hotspotLinker->checkAllLinked()) {
        // Answering no leaves the picture positions as they are but still goes on with the commit.
        if (showMessageBox(721, 404, MB_ICONQUESTION | MB_YESNO) == IDYES) {
            result->adjustPosition(0);
            if (!result->savePositionInfo())
                reportSaveFailures({std::wstring(result->getCachePath()) + L"\\Result_Position_Data.txt"});
            deleteWholePictures();
        }
    } else if (showMessageBox(722, 404, MB_ICONWARNING | MB_YESNO) == IDYES) {
        // The array belongs to this function and is freed below. With flags true, false, true the
        // loop stops at picture 1, which becomes the selection; with no linker the selection
        // stays.
        bool* linked = hotspotLinker ? hotspotLinker->checkAllLinkedData() : nullptr;
        int first = -1;
        for (int p = 0; linked && result && p < result->getDataCount(); ++p)
            if (!linked[p]) {
                first = p;
                break;
            }
        delete[] linked;
        if (first >= 0)
            selectedId = first;
        pendingClick = 0;
        changeHotspotShowMode(-getHotspotShowMode());
        // Puts the window's mode back to 4 to match the side panel, which has not been switched
        // yet.
        mode = 4;
        // The mode button hid the total; the operator stays in hotspot correction.
        controlPanel->getStatusPanel()->showhotspotdisplay();
        canvasUpdate();
        return false;
    }
    // Has to follow adjustPosition above, so that the overall positions are worked out from the
    // adjusted pictures; the totals and panel counts are refreshed after it.
    if (result)
        getHotspotOverallPosition();
    updateInfo();
    for (int b = 0; panelData && b < panelData->getPanelNameCountMax(); ++b)
        updateHotspotCount(b);
    // Clearing the flag lets the next switch out of mode 4 skip the questions unless hotspots are
    // edited again.
    hotspotChanged = false;
    return true;
}

void MainWindow::updateButtonsForSelection()
{
    if (selectedId == -1) {
        controlPanel->disableButton();
    } else {
        controlPanel->enableButton();
        controlPanel->updateMode();
    }
}

void MainWindow::storeCameraAdjustment(std::vector<std::wstring>* failed)
{
    double moveH = controlPanel->getMoveH();
    double moveV = controlPanel->getMoveV();
    double zoomValue = controlPanel->getZoom();
    double turnValue = controlPanel->getTurn();
    if (zoomValue > 5 || zoomValue < 0) {
        // The two ends differ: 7.2 is cut to 5, but -0.5 becomes 1, not 0. Exactly 0 and exactly 5
        // are kept.
        zoomValue = zoomValue > 5 ? 5 : 1;
        showMessageBox(523, 818, MB_OK);
    }
    int settingType = controlPanel->getsetingtype();
    int id = selectedId;
    // Setting type 0 makes this call in addition to the setters below. The casts drop the fraction
    // toward zero, so 12.9 is stored as 12 and -3.7 as -3.
    if (settingType == 0)
        result->setalldata(id, static_cast<int>(moveH), static_cast<int>(moveV), zoomValue, zoomValue,
                           turnValue);
    result->setCameraOffset2(id, static_cast<int>(moveH), static_cast<int>(moveV));
    result->setCameraRatio2(id, zoomValue, zoomValue);
    result->setCameraDirection2(id, turnValue);
    result->setCameraDatatype(id, settingType);
    std::wstring camera = result->getCameraInfoFileName();
    if (!result->saveCameraInfo(camera.c_str()))
        addFailure(failed, camera);
}

void MainWindow::storeShootingData(std::vector<std::wstring>* failed)
{
    // Read before the call below, so the direction stored is the one the panel showed on entry.
    double degrees = controlPanel->getTurn();
    canvas_Main_ShootingDataAdjustmentResultSet();
    result->setDirection(selectedId, degrees * kPi / 180);
    if (!result->savePositionInfo())
        addFailure(failed, std::wstring(result->getCachePath()) + L"\\Result_Position_Data.txt");
}

// Goes by the current mode and selectedId, so it must run before either changes; otherwise the
// panel's values would be stored for the wrong picture or not at all. Modes other than 1 and 2
// store nothing and return an empty list.
std::vector<std::wstring> MainWindow::storeSidePanel()
{
    std::vector<std::wstring> failed;
    if (!result || selectedId < 0 || selectedId >= result->getDataCount())
        return failed;
    if (mode == 1)
        storeCameraAdjustment(&failed);
    else if (mode == 2)
        storeShootingData(&failed);
    return failed;
}

void MainWindow::resultDataSave()
{
    reportSaveFailures(storeSidePanel());
}

void MainWindow::resultDataWrite()
{
    switch (mode) {
    case 1:
        if (!result)
            return;
        // Modes 1 and 2 edit one picture, so without a selection they take the first.
        if (selectedId == -1)
            selectedId = 0;
        {
            CameraInfo info = defaultCameraInfo();
            result->getCameraInfo(selectedId, &info);
            controlPanel->setMoveH(info.offsetX);
            controlPanel->setMoveV(info.offsetY);
            // Only ratioX is loaded, since storeCameraAdjustment writes the one zoom value to both
            // ratios.
            controlPanel->setZoom(info.ratioX);
            controlPanel->setTurn(info.direction);
            controlPanel->setdatatype(info.datatype);
        }
        break;
    case 2:
        if (!result)
            return;
        if (selectedId == -1)
            selectedId = 0;
        {
            InternalPositionInfo position = {};
            result->getPosition(selectedId, &position);
            canvas_Main_ShootingDataAdjustmentResultGet();
            controlPanel->setTurn(position.direction * 180 / kPi);
        }
        break;
    case 4:
        selectHotspot(-1, -1);
        break;
    case 5:
        if (panelData && panelData->getSelectedPanelId() != -1)
            controlPanel->enableControl();
        else
            controlPanel->disableControl();
        break;
    default:
        break;
    }
}

// Saves before the step and loads after it, because both go by selectedId: stepping from picture 3
// to 4 first would write picture 3's values into picture 4. Without a result the selection stays
// but the canvases are still redrawn.
void MainWindow::stepPicture(void (MainWindow::*step)())
{
    resultDataSave();
    if (result)
        (this->*step)();
    resultDataWrite();
    canvas_MiniMapUpdate();
    miniMapCanvas->refresh();
    canvas_MainUpdate();
    mainCanvas->refresh();
    PictureWindow::Windowupdate2();
}

void MainWindow::canvasUpdatePrev()
{
    stepPicture(&MainWindow::selectPrev);
}

void MainWindow::canvasUpdateNext()
{
    stepPicture(&MainWindow::selectNext);
}

void MainWindow::callModeProc(HWND canvas, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (mode) {
    case 0: canvas_Main_DefaultProc(canvas, message, wParam, lParam); break;
    case 1: canvas_Main_CameraAdjustmentProc(canvas, message, wParam, lParam); break;
    case 2: canvas_Main_ShootingDataAdjustmentProc(canvas, message, wParam, lParam); break;
    case 3: canvas_Main_AreaSettingProc(canvas, message, wParam, lParam); break;
    case 4: canvas_Main_HotspotAdjustmentProc(canvas, message, wParam, lParam); break;
    case 5: canvas_Main_PanelSettingProc(canvas, message, wParam, lParam); break;
    default: break;
    }
}

// True means the mode dealt with the click; false, as in mode 0, makes the caller run the default
// handler. The double-click and update dispatchers work the same way.
bool MainWindow::callModeOnClick()
{
    switch (mode) {
    case 1: return canvas_Main_CameraAdjustmentOnClick();
    case 2: return canvas_Main_ShootingDataAdjustmentOnClick();
    case 3: return canvas_Main_AreaSettingOnClick();
    case 4: return canvas_Main_HotspotAdjustmentOnClick();
    case 5: return canvas_Main_PanelSettingOnClick();
    default: return false;
    }
}

bool MainWindow::callModeOnDblClick()
{
    switch (mode) {
    case 1: return canvas_Main_CameraAdjustmentOnDblClick();
    case 2: return canvas_Main_ShootingDataAdjustmentOnDblClick();
    case 3: return canvas_Main_AreaSettingOnDblClick();
    case 4: return canvas_Main_HotspotAdjustmentOnDblClick();
    case 5: return canvas_Main_PanelSettingOnDblClick();
    default: return false;
    }
}

bool MainWindow::callModeUpdate()
{
    switch (mode) {
    case 1: return canvas_Main_CameraAdjustmentUpdate();
    case 2: return canvas_Main_ShootingDataAdjustmentUpdate();
    case 3: return canvas_Main_AreaSettingUpdate();
    case 4: return canvas_Main_HotspotAdjustmentUpdate();
    case 5: return canvas_Main_PanelSettingUpdate();
    default: return false;
    }
}

void MainWindow::canvas_MainOnClicked()
{
    if (!callModeOnClick())
        canvas_Main_DefaultOnClick();
    else
        return;
    // Reached only after the default handler, which may have changed the selection; a mode that
    // handled the click itself leaves the buttons alone.
    if (selectedId == -1) {
        controlPanel->disableButton();
        controlPanel->hidehotspotcount();
    } else {
        controlPanel->enableButton();
        controlPanel->updateMode();
    }
}

void MainWindow::canvas_MainOnDblClicked()
{
    if (!result)
        return;
    if (!callModeOnDblClick())
        canvas_Main_DefaultOnDblClick();
}

void MainWindow::canvas_MainUpdate()
{
    // While drawing is held the canvas keeps its last content, since nothing is cleared.
    if (drawingHeld())
        return;
    mainCanvas->clear(static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    if (mode == 4)
        controlPanel->sethotspotcount();
    if (!callModeUpdate())
        canvas_Main_DefaultUpdate();
}

// Sums up the four show flags: 0 when all are off, 1 when exactly enabled hotspots and keypoints
// are on, 2 for any other mix, such as enabled hotspots alone.
int MainWindow::getHotspotShowMode() const
{
    if (!showEnabledHotspots && !showCandidateHotspots && !showDisabledHotspots && !showKeypoints)
        return 0;
    if (showEnabledHotspots && !showCandidateHotspots && !showDisabledHotspots && showKeypoints)
        return 1;
    return 2;
}

void MainWindow::redrawForShowFlags()
{
    canvas_MiniMapUpdate();
    canvas_MainUpdate();
    miniMapCanvas->refresh();
    mainCanvas->refresh();
}

namespace {

// The flag is set before the redraw, which reads it, and an unchanged value costs no redraw. The
// pointer must be to one of the window's own flags.
void setFlag(bool* flag, bool value, MainWindow* window, void (MainWindow::*redraw)())
{
    if (*flag == value)
        return;
    *flag = value;
    (window->*redraw)();
}

}  // namespace

void MainWindow::setEnabledHotspotShowMode(bool value) { setFlag(&showEnabledHotspots, value, this, &MainWindow::redrawForShowFlags); }
void MainWindow::setHotspotCandidateShowMode(bool value) { setFlag(&showCandidateHotspots, value, this, &MainWindow::redrawForShowFlags); }
void MainWindow::setDisabledHotspotShowMode(bool value) { setFlag(&showDisabledHotspots, value, this, &MainWindow::redrawForShowFlags); }
void MainWindow::setKeypointShowMode(bool value) { setFlag(&showKeypoints, value, this, &MainWindow::redrawForShowFlags); }
void MainWindow::toggleEnabledHotspotShowMode() { setEnabledHotspotShowMode(!showEnabledHotspots); }
void MainWindow::toggleHotspotCandidateShowMode() { setHotspotCandidateShowMode(!showCandidateHotspots); }
void MainWindow::toggleDisabledHotspotShowMode() { setDisabledHotspotShowMode(!showDisabledHotspots); }
void MainWindow::toggleKeypointShowMode() { setKeypointShowMode(!showKeypoints); }

void MainWindow::updateHotspotTotal()
{
    if (result) {
        controlPanel->setInfoHotspotMaxCount(result->getHotspotSumString());
        controlPanel->sethotspotcount();
    }
}

void MainWindow::updateInfo()
{
    updateHotspotTotal();
    wchar_t threshold[32] = L"---";
    // A negative or NaN threshold keeps the dashes, while 0 counts as a value and reads "0.0".
    if (thresholdTemp >= 0)
        swprintf(threshold, 32, L"%.1lf", thresholdTemp);
    controlPanel->setInfoThresholdTemp(threshold);
    wchar_t unit[Resource::kStringSize];
    Resource::getString(903, unit);
    // Without a result NaN is passed on, which panelTemperatureText turns into dashes followed by
    // the unit.
    double max = result ? result->getPanelTempMax() : NAN;
    double average = result ? result->getPanelTempAverage() : NAN;
    controlPanel->setInfoTempMax(panelTemperatureText(max, unit).c_str());
    controlPanel->setInfoTempAve(panelTemperatureText(average, unit).c_str());
    controlPanel->updateMode();
}
