// The program's one top-level window: the main canvas, the minimap and the
// control panel, the view and selection state the modes share, and the
// message routing to the current mode.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "CacheFile.h"
#include "DataTypes.h"
#include "HotspotIdList.h"
#include "HotspotIdListIndex.h"
#include "MiniMapDrawing.h"
#include "Window.h"

namespace Gdiplus {
class Bitmap;
}

class AreaSettingData;
class Canvas;
class ControlPanel;
class CsvData;
class MainCanvas;
class PanelSettingData;
struct UniqueHotspotEdit;

extern const wchar_t MainWndClassName[];

class MainWindow : public Window, public WindowContainer {
public:
    MainWindow();
    ~MainWindow() override;

    void update() override {}
    HWND getHandle() const override { return Window::getHandle(); }

    static MainWindow* getInstance();
    static LRESULT CALLBACK handleEvent(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK CanvasProc(HWND canvas, UINT message, WPARAM wParam, LPARAM lParam);

    // Operations the data model and the other parts of the program call.
    double getThresholdTemp() const { return thresholdTemp; }
    void setThresholdTemp(float value) { thresholdTemp = value; }
    int getInfraredType();
    int getSelectedId() const { return selectedId; }
    void setSelectedId(int id) { selectedId = id; }
    void selectNext();
    void selectPrev();
    void selectHotspot(int picture, int index);
    int getMode() const { return mode; }
    bool IsMiniPanelMode() const { return miniPanelMode; }
    int getMinimalSize() const;
    void immediatelyRedraw();

    int showMessageBox(int textId, int captionId, UINT type);
    // The same box owned by `owner` (a dialog of the main window).
    int showMessageBox(HWND owner, int textId, int captionId, UINT type);
    void showOutOfRangeError(int captionId, double min, double max, int decimals);
    // One box for the pictures (1-based numbers) whose GPS values are wrong
    // in the same way, `kind`.
    int GpsErrorMessageBox(const std::vector<int>& pictureNumbers, int kind, int captionId, UINT type);
    void hotspotSumMessage();
    // Saves every file of the open folder; false (after one box naming the
    // files) when any of them could not be written.
    bool saveAll();
    // One box (text 816, caption 136) naming each file that could not be
    // saved; nothing for an empty list.
    void reportSaveFailures(const std::vector<std::wstring>& files);
    void reportSaveFailures(HWND owner, const std::vector<std::wstring>& files);
    // Called by the folder-opening job's worker before another folder
    // replaces the open one: the open folder is saved on the user-interface
    // thread, and when a file could not be saved the operator is asked
    // (naming the files) whether to open the other folder anyway, losing
    // what was not saved. False: the open folder is to stay.
    bool saveBeforeOpening();

    // The file dialogs, owned by `owner` (a dialog of the main window) or,
    // without one, by the main window.
    wchar_t* showSaveXLSMFileDialog(HWND owner = nullptr);
    wchar_t* showSaveCSVFileDialog(HWND owner = nullptr);
    wchar_t* showLoadCSVFileDialog(HWND owner = nullptr);
    wchar_t* showSaveCSVXLSMFileDialog();

    // Mode framework.
    void setMode(int m);
    // Commits the mode being left and shows mode m's side panel; one box
    // names the files that could not be saved, with those of the store
    // that came before it in the same switch (`failed`), each once.
    void setControlPanel(int m, std::vector<std::wstring> failed = {});
    // Stores the side panel's values of the selected picture and saves
    // them: the files that could not be written (resultDataSave reports
    // them).
    std::vector<std::wstring> storeSidePanel();
    void resultDataSave();
    void resultDataWrite();
    void canvasUpdatePrev();
    void canvasUpdateNext();
    void canvas_MainOnClicked();
    void canvas_MainOnDblClicked();
    void canvas_MainUpdate();
    void updateInfo();
    // The hotspot totals of the HOME panel and the status column alone.
    void updateHotspotTotal();

    bool getEnabledHotspotShowMode() const { return showEnabledHotspots; }
    bool getHotspotCandidateShowMode() const { return showCandidateHotspots; }
    bool getDisabledHotspotShowMode() const { return showDisabledHotspots; }
    bool getKeypointShowMode() const { return showKeypoints; }
    int getHotspotShowMode() const;
    void setEnabledHotspotShowMode(bool value);
    void setHotspotCandidateShowMode(bool value);
    void setDisabledHotspotShowMode(bool value);
    void setKeypointShowMode(bool value);
    void toggleEnabledHotspotShowMode();
    void toggleHotspotCandidateShowMode();
    void toggleDisabledHotspotShowMode();
    void toggleKeypointShowMode();
    void changeHotspotShowMode(int steps);

    // View: scale (canvas pixels per metre) and centre over the overview box.
    void resetView();
    double zoomIn(int notches, int x, int y);
    void zoom(int notches, int screenX, int screenY);
    void scroll();
    void canvasUpdate();
    // A job's worker may be changing the hotspots, links, positions or
    // panels that the canvases show: while one runs they keep the pictures
    // they have, and a drawing asked for is owed until the jobs have ended.
    // True (the drawing owed) while a job runs.
    bool drawingHeld();
    double getViewRatio() const { return viewRatio / 10; }

    // Plane metres and main-canvas pixels.
    void gpsPosToPixel(double x, double y, int* px, int* py);
    void gpsPosToPixel(Vector2D* p, POINT* out);
    void gpsPosToPixel(int i, int* px, int* py);
    void gpsPosToPixel(double x, double y, int* px, int* py, double cx, double cy, double v);
    void gpsPosToPixel(int i, int* px, int* py, double cx, double cy, double v);
    void pixelToGPSPos(int px, int py, double* x, double* y);

    // Picture placement on the canvas.
    double getDirection(int i);
    double getHeight(int i);
    double getPictureRatio(int i);
    double getPictureRatio(int i, double v);
    void getPictureRect(int i, int type, POINT corners[4]);
    void getPictureRect(int i, int type, POINT corners[4], double v);
    bool excludePicture(int i, int type);
    bool excludePictureForScope(RECT r, int i, int type, double v);
    Gdiplus::Bitmap* loadPicture(int i, int type);
    Gdiplus::Bitmap* loadPicture(int i, int type, double ratio);
    void drawHotspotOnEachPicture(int i, COLORREF colour, int r);

    // Analysis area: closing, clearing, emptying, taking a vertex back, and
    // the screen region of the closed polygon.
    void AreaSettingComplete();
    void AreaSettingClear();
    void AreaSettingInit();
    void AreaSettingCancel();
    void rebuildAreaRegion();
    void drawAreaRubberBand(HWND canvas);

    // Minimap.
    void canvas_MiniMapUpdate();
    void canvas_MiniMapOnClicked();
    void canvas_MiniMapOnDblClicked();
    // The hover detail of the unique hotspot under the mouse.
    void showHotspotDetail();
    int getHotspotId(int x, int y);
    // Removes the hover detail: after a mode change, a rebuild of the unique
    // hotspots (which may renumber them) or the opening of a folder, its
    // text may describe another hotspot or none.
    void hideHotspotDetail();
    // On a mouse move over the main canvas in any mode: removes the hover
    // detail unless the mouse is still on its hotspot.
    void dropHotspotDetailOffItsHotspot();

    // Opening a data folder, and its colour-scale file "TempRange.txt".
    void button_SetFolderOnClicked();
    // Opens `path` as the folder chooser would have returned it.
    void openFolder(const wchar_t* path);

    // Handler sets of the modes.
    void canvas_Main_DefaultProc(HWND canvas, UINT message, WPARAM wParam, LPARAM lParam);
    bool canvas_Main_DefaultOnClick();
    bool canvas_Main_DefaultOnDblClick();
    bool canvas_Main_DefaultUpdate();
    void canvas_Main_CameraAdjustmentProc(HWND canvas, UINT message, WPARAM wParam, LPARAM lParam);
    bool canvas_Main_CameraAdjustmentOnClick();
    bool canvas_Main_CameraAdjustmentOnDblClick();
    bool canvas_Main_CameraAdjustmentUpdate();
    void canvas_Main_ShootingDataAdjustmentProc(HWND canvas, UINT message, WPARAM wParam, LPARAM lParam);
    bool canvas_Main_ShootingDataAdjustmentOnClick();
    bool canvas_Main_ShootingDataAdjustmentOnDblClick();
    bool canvas_Main_ShootingDataAdjustmentUpdate();
    void canvas_Main_ShootingDataAdjustmentResultSet();
    void canvas_Main_ShootingDataAdjustmentResultGet();
    // Camera adjustment: every picture back to the overall setting, asked first.
    bool Reset();
    // Rotation and height: the panel size of the grid, one height or turn for all.
    void getPanelSize(double* width, double* height);
    void SetHeightAll();
    void SetTurnAll();
    void canvas_Main_AreaSettingProc(HWND canvas, UINT message, WPARAM wParam, LPARAM lParam);
    bool canvas_Main_AreaSettingOnClick();
    bool canvas_Main_AreaSettingOnDblClick();
    bool canvas_Main_AreaSettingUpdate();
    void canvas_Main_HotspotAdjustmentProc(HWND canvas, UINT message, WPARAM wParam, LPARAM lParam);
    bool canvas_Main_HotspotAdjustmentOnClick();
    bool canvas_Main_HotspotAdjustmentOnDblClick();
    bool canvas_Main_HotspotAdjustmentUpdate();
    void canvas_Main_PanelSettingProc(HWND canvas, UINT message, WPARAM wParam, LPARAM lParam);
    bool canvas_Main_PanelSettingOnClick();
    bool canvas_Main_PanelSettingOnDblClick();
    bool canvas_Main_PanelSettingUpdate();

    // Panel blocks from the drag rectangle or the four clicked corners of
    // PanelSettingData, through the block-setting dialog.
    bool createPanel2Points();
    bool createPanel4Points();
    // Whether four canvas points in order go around a convex quadrilateral.
    bool squareJudgment(POINT p0, POINT p1, POINT p2, POINT p3);
    // Adds the block with these canvas corners, in this order; its index.
    int squareAdd(POINT p0, POINT p1, POINT p2, POINT p3);
    // The selected block's name and live hotspot count in the side panel.
    void updatePanelSettingInfo();

    // Management-number mode: the copy selection (blocks wholly inside the
    // drag rectangle), whether it stays on the canvas when pasted at the
    // cursor or moved by the drag vector, the move and the paste, deletion,
    // and the blocks' stored hotspot counts.
    bool panelFind();
    // The block under canvas pixel (x, y), -1 for none.
    int panelFind(int x, int y);
    bool panelPosCheck();
    // Whether the main-canvas mouse position lies strictly inside `rect`.
    bool mouseCursorLocationCheck(RECT* rect);
    void panelMove();
    void PanelSettingPanelCopy();
    void PanelSettingPanelDelete();
    // Removes `selected` (when it is a block) and, in copy or move mode, the
    // copy selection, each block once; clears the selection and the
    // selected block.
    void removePanelBlocks(int selected);
    bool canvas_Main_PanelSettingOnLButtonUp(int x, int y);
    // Stores block i's count of unique hotspots inside its corners; the count.
    int updateHotspotCount(int block);
    // Every block's stored count made current, before the counts are written.
    void recountPanelHotspots();
    // The blocks saved to, or replaced by those loaded from, a CSV file the
    // operator chooses; a failure is told (816, 817) and loses nothing.
    bool savePanelInfo();
    bool loadPanelInfo();

    // Temperature pictures and picture positions.
    void createTempPictures();
    void createTempPictures(double min, double max, bool force);
    void createDefaultTempPictures();
    void InfraredTypeSelect(int type);
    void loadPositionInfo();
    void ReloadPositionInfo();
    void button_InitPictureOnClicked();
    // "TempRange.txt" of the open folder: written from the colour scale and
    // the display type (without force only when missing), and read back.
    void saveTempRange(bool force);
    void loadTempRange();

    // Jobs and actions started from the status column and the modes.
    // The report output: its dialogs, composites, crops, data files, path
    // list and workbook, then opened; false when stopped or not written
    // (after message 716).
    bool outputCsv();
    // Feature points matched between neighbouring pictures and linked.
    void HotspotAutoLink();
    void KeyPointAutoDetect(int i);
    void KeyPointAutoDetect2(int i);

    // Hotspot detection, the hotspots' ground positions and the removals.
    void detectHotspot(bool ask);
    void excludeHotspot();
    // Rebuilds the unique hotspots through the hotspot-position job; the
    // report list follows them. When the job does not run to its end the
    // unique hotspots and the list stay as they were, the operator is told,
    // and false is returned.
    bool getHotspotOverallPosition();
    // The unique hotspots rebuilt after an edit made outside hotspot
    // correction, with the total and the canvases.
    void uniqueHotspotsChanged();
    // After an edit of one picture's hotspots made outside hotspot
    // correction (begun with ResultData::beginUniqueHotspotEdit): only the
    // unique hotspots it changes are taken again, the report list follows,
    // and the total is shown; through the whole job where the unique
    // hotspots lag behind the data (a rebuild that failed, pictures moved
    // in rotation and height). The caller redraws.
    void uniqueHotspotsEdited(const UniqueHotspotEdit& edit);
    // Hotspot correction keeps its edits until it is left; before the list
    // is written or the folder left while it is open, the unique hotspots
    // are rebuilt now.
    void settleHotspotCorrection();
    // Unlinks and deletes hotspot j of picture p (HotspotLinker::
    // removeHotspot). A report entry picked at it moves to another member of
    // its link group, or leaves when the group has none left; the later
    // entries of that picture keep naming their hotspots.
    void removeHotspot(int p, int j);
    // Writes the hotspot and link files (and the report list's), reporting
    // any that failed in one box; false then.
    bool saveHotspotsAndLinks(bool withList);
    void removeTypeHotspots(int type);
    void removeAllHotspots();
    void removeAllKeypoints();
    void updateHotspot() { hotspotChanged = true; }

    // The best picture of unique hotspot k at view ratio v (type 2), or that
    // search and then its two crops (type 1). The second form names the
    // report-list position the crops are written for and collects the
    // files that could not be written.
    double saveHotspotPictureAlgorithm(int k, double v, int type);
    double saveHotspotPictureAlgorithm(int k, double v, int type, int position,
                                       std::vector<std::wstring>* failed);
    // Whether the best-picture search of unique hotspot k looks at
    // `picture`: the hotspot's own picture or one of its link group's.
    bool searchesPicture(int k, int picture) const;
    // The crops of every report-list entry, in a job; false when any failed.
    bool saveHotspotCrops(std::vector<std::wstring>* failed);
    // The older crop form: both crops of unique hotspot k cut at view ratio
    // v from the overview tiles of the data folder, as PNG under the crop
    // names of k's report-list position; false when k is not listed, v
    // gives no crop, or a crop could not be written.
    bool trimConstitutionPicture(int k, double v);

    // Overview composites and the workbooks. The composites return false
    // when nothing could be written (an empty or too large plant, a failed
    // save); saveWholePictures runs the report's pair in a job.
    bool saveWholePicture(const wchar_t* path, int type);
    bool saveWholePictureWithPanelData(const wchar_t* path, int type);
    INT_PTR createWholePicturesReport();
    // Nothing: the composites are drawn for each report by the report
    // output, so a position correction from HOME draws none ahead of it.
    void createWholePictures() {}
    bool saveWholePictures(std::vector<std::wstring>* failed);
    // The composites cut into tiles of at most 5000 x 5000 pixels in the
    // data folder ("visible_01x01.png" ...), tiles that exist kept; and one
    // tile of `type` for the canvas rectangle `rect` (edges included).
    bool saveWholePictureSplit(int* progress);
    bool saveWholePictureSplit(int type, const wchar_t* path, const RECT* rect);
    bool saveFilePathList(wchar_t* path);
    bool saveFilePath2List(wchar_t* path, wchar_t* countList);
    bool makeReport(wchar_t* path);
    bool makeWholePictureReport(wchar_t* path);
    // The management-number output: asks for a workbook or CSV file, then
    // writeManagementOutput. Mode 5's list-save button calls this.
    void saveHotspotNumInfo();
    // The count list alone (".csv") or the second workbook with its count
    // list, composites and path list (".xlsm", then opened); false after a
    // message when refused or not written.
    bool writeManagementOutput(wchar_t* path);
    // Box 716 with `captionId`, naming each file that could not be written.
    void showNotCreated(int captionId, const std::vector<std::wstring>& files);
    // Box 716 of the report output; false.
    bool reportNotCreated(const std::vector<std::wstring>& files = {});
    // Saves the inspector record to the cache folder's "MachineInfo.csv" and
    // makes it the inspector-info path; false (the copy named in `failed`)
    // when it cannot be saved.
    bool useMachineInfoCopy(std::vector<std::wstring>* failed);
    // The report's data files beside the workbook, the flight data, the path
    // list and the workbook; false (the files named in `failed`, those
    // written beside the workbook removed) when one cannot be written.
    bool writeReportFiles(std::vector<std::wstring>* failed);

    // The report hotspot list and its file.
    double getHotspotIdListViewRatio(int i) const;
    int getHotspotIdListListNo(int k) const;
    // The entry showing unique hotspot k (picked at the hotspot numbered k
    // or at another member of its link group), -1 when none.
    int hotspotIdListEntryOf(int k) const { return hotspotIdListIndex.entryOf(k); }
    bool makeHotpotIdList(int k, double v);
    void removeHotspotIdList(int k);
    void refreshHotspotIdList(int k);
    // Every entry of hotspot (p, h) takes the number k; true when a number
    // changed.
    bool resaveHotspotIdList(int k, int p, int h);
    // After the unique hotspots were rebuilt: the hover detail goes (its
    // number may name another hotspot now), every entry takes the number of
    // the unique hotspot that holds its pair, entries that none holds leave,
    // picks that links made one are merged, entries whose best picture no
    // longer shows their hotspot search it again, and the file is written
    // when that changed it.
    void uniqueHotspotsRebuilt();
    void clearHotspotIdList();
    bool saveHotspotIdList();
    bool saveHotspotIdListFile(const wchar_t* path);
    bool removeHotspotALLIdList();
    bool readHotspotIdList();
    bool readHotspotIdListFile(const wchar_t* path);

    // The report hotspot list.
    int getHotspotIdListSize() const { return static_cast<int>(hotspotIdList.size()); }
    int getHotspotIdListId(int i) const { return hotspotIdList[i].hotspotId; }

    // Hotspot correction: hit tests of the cross layout, editing at a point,
    // linking by two clicks and removing a link by its line.
    int getClickedPictureId(int x, int y);
    bool checkHotspot(int x, int y);
    // Picture in the low 32 bits, index in the high 32 bits; -1 for none.
    int64_t getHotspotOnAdjustmentMode(int x, int y);
    void addHotspot(int x, int y, int type);
    bool addLink();
    int deleteLinkLineSegment(int x, int y, int shorten);
    void canvas_Main_HotspotAdjustmentOnPaint();
    bool isHotspotTypeShown(int type) const;
    // A deletion candidate confirmed again: unlinked it becomes `type`,
    // linked its whole group becomes Enabled.
    void restoreHotspot(int picture, int index, int type);

    CsvData* getCsvData() const { return csvData; }
    PanelSettingData* getPanelSettingData() const { return panelSettingData; }
    ControlPanel* getControlPanel() const { return controlPanel; }
    MainCanvas* getMainCanvas() const { return mainCanvas; }
    Canvas* getMiniMapCanvas() const { return miniMapCanvas; }

private:
    // Sent by saveBeforeOpening to the window's own thread.
    static const UINT kSaveBeforeOpeningMessage = WM_APP + 1;

    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT onSaveBeforeOpening();
    void onJobsEnded();
    // The files of the open folder that could not be saved.
    std::vector<std::wstring> saveOpenFolderFiles();
    void layOut();
    void onCreate();
    void onClose();
    void onDestroy();
    void onCommand(UINT message, WPARAM wParam, HWND control);
    LRESULT onMouseWheel(WPARAM wParam, LPARAM lParam);
    void onGetMinMaxInfo(MINMAXINFO* info);
    void onDrawItem(const DRAWITEMSTRUCT* item);
    void onResize(int width, int height, bool full);
    void onSizing(const RECT* dragged);
    void onCanvasMessage(HWND canvas, UINT message, WPARAM wParam, LPARAM lParam);
    void callModeProc(HWND canvas, UINT message, WPARAM wParam, LPARAM lParam);
    bool callModeOnClick();
    bool callModeOnDblClick();
    bool callModeUpdate();
    // Store, step with `step`, load, redraw.
    void stepPicture(void (MainWindow::*step)());
    void storeCameraAdjustment(std::vector<std::wstring>* failed);
    void storeShootingData(std::vector<std::wstring>* failed);
    void deleteWholePictures();
    bool commitHotspotAdjustment();
    // Whether the main-canvas mouse position lies within squared distance
    // r2 of unique hotspot k.
    bool mouseOnUniqueHotspot(int k, int r2);
    // Renumbers the list from its pairs; true when that changed its file.
    bool renumberHotspotIdList();
    // Searches the best picture again for every entry whose best picture no
    // longer shows its hotspot (its pick moved to another member of its
    // group, or the member there was removed or unlinked); true when one
    // changed.
    bool rechooseLostBestPictures();
    void relistHotspotIdList();
    void updateButtonsForSelection();
    void redrawForShowFlags();
    void completeOpening();
    // The topmost picture whose infrared footprint holds the mouse, -1 for none.
    int pictureUnderMouse();
    void loadAreaOfFolder();
    void renderTempPictures(double min, double max, bool force);
    void paintPanelSettingBand(HWND canvas);
    void onPanelSettingMouseMove(HWND canvas, POINT at);
    void onPanelSettingButtonDown(HWND canvas, POINT at);

public:
    CsvData* csvData;
    PanelSettingData* panelSettingData;
    double thresholdTemp;
    HFONT panelFont;
    HFONT canvasFont;
    int miniMouseX = 0, miniMouseY = 0;
    int mouseX = 0, mouseY = 0;
    int dragX = 0, dragY = 0;
    bool miniPanelMode;
    int frameSize;
    int selectedId;
    int selectedHotspotPicture, selectedHotspotIndex;
    int mode;
    double viewRatio;
    double centerX, centerY;
    bool showEnabledHotspots, showCandidateHotspots, showDisabledHotspots, showKeypoints;
    int pendingClick;
    // A drawing was held while a job ran (drawingHeld).
    bool drawingOwed = false;
    std::vector<Vector2D> areaPoints;
    HRGN areaRegion;
    int areaDrawing, areaClosed;
    AreaSettingData* areaSettingData;
    bool hotspotChanged;
    // The last rebuild of the unique hotspots did not run to its end: they
    // may not match the hotspots until one does.
    bool uniqueHotspotsBehind = false;
    // The unique hotspot whose hover detail is shown, -1 none.
    int selectedHotspotId = -1;
    // The pictures' positions as rotation and height was entered; leaving
    // with others renews the hotspots' ground positions.
    std::vector<double> positionsOnEntry;
    std::vector<HotspotIdList> hotspotIdList;
    // The list against the unique hotspots of the last rebuild.
    HotspotIdListIndex hotspotIdListIndex;
    // How "Hotspot_Id_List.txt" and "TempRange.txt" of the open folder were
    // read (CacheFile.h).
    CacheFileState hotspotIdListFile, tempRangeFile;
    MainCanvas* mainCanvas;
    Canvas* miniMapCanvas;
    // What the minimap's back buffer shows.
    MiniMapDrawing miniMapDrawn;
    ControlPanel* controlPanel;
};

// The grid of the rotation and height mode: pixels between its lines.
struct GridSpacing {
    double x;
    double y;
};
GridSpacing shootingGridSpacing(int infraredWidth, double panelWidth, double panelHeight);

// The main window's layout on a work area: the side of the square canvas,
// whether the compact layout applies, and the window's outer size.
struct MainWindowLayout {
    int side;
    bool miniPanelMode;
    int outerWidth;
    int outerHeight;
};
MainWindowLayout mainWindowLayout(int workWidth, int workHeight, int frameWidth, int frameHeight);
// Picture file `path` of `type` (0 visible, 1 infrared, 2 panel) scaled by
// `ratio` and turned by `angle` radians for the canvas; null when it cannot
// be read. The caller deletes it.
Gdiplus::Bitmap* loadBitmap(const wchar_t* path, double ratio, double angle, int type);

// The notch count of a wheel delta, the fraction dropped.
int wheelNotches(WPARAM wParam);
// Text 820 made into a range message for min and max with `decimals` places.
std::wstring outOfRangeText(const wchar_t* format, double min, double max, int decimals);
// A panel temperature for the HOME panel: hundredths, shortest form, unit.
std::wstring panelTemperatureText(double value, const wchar_t* unit);
// The GPS error text of the pictures `pictureNumbers` (1-based) for error
// `kind`: one picture by its number, more by the first kGpsErrorNumbersShown
// numbers and how many there are.
std::wstring gpsErrorText(const std::vector<int>& pictureNumbers, int kind);
const size_t kGpsErrorNumbersShown = 10;
// Whether some picture holds a deletion candidate other than a stand-in,
// which the operator never sees; removes them all, the stand-ins with them.
bool existsDisabledHotspot();
void removeDisabledHotspots();
// A file-dialog filter: "name(*.ext)\0*.ext\0" for each pair, then "\0".
std::wstring fileDialogFilter(const std::vector<std::pair<std::wstring, std::wstring>>& entries);
