// The model of one opened data folder: its pictures with their sensor
// records and files, the cache folder, and everything derived from them.
#pragma once
#include <ctime>
#include <string>
#include <vector>

#include "CacheFile.h"
#include "DataTypes.h"
#include "GPSPictureInfo.h"
#include "LargeBlocks.h"
#include "SensorLogs.h"

// Why a picture has no valid position (getErrornumber).
enum PositionError {
    PositionValid = 0,
    PositionNoLongitude = 1,
    PositionNoLatitude = 2,
    PositionNoHeight = 3,
    PositionNoLongitudeLatitude = 4,
    PositionNoLongitudeHeight = 5,
    PositionNoLatitudeHeight = 6,
    PositionNoneValid = 7,
};

// One picture's hotspots, in blocks that a picture keeps apart from the
// short-lived ones of the work around it.
using HotspotList = std::vector<Hotspot, KeptBlockAllocator<Hotspot>>;

// What the unique hotspots held, before an edit of one picture's hotspots,
// of the pictures the edit can change (ResultData::beginUniqueHotspotEdit).
struct UniqueHotspotEdit {
    // A unique hotspot's pixel and temperature.
    struct Held {
        int picture, x, y;
        float temperature;
    };
    std::vector<int> pictures;  // from the last to the first
    std::vector<Held> held;
};

class ResultData {
public:
    // Reads the data folder; never throws. The outcome is read through
    // isAvailable() and getErrorcheck().
    explicit ResultData(const wchar_t* folder);
    virtual ~ResultData();
    ResultData(const ResultData&) = delete;
    ResultData& operator=(const ResultData&) = delete;

    bool isAvailable() const { return available; }
    bool getErrorcheck() const { return errorcheck; }
    // Pictures without a valid position: their count, the 1-based number of
    // the k-th, and the PositionError of picture number n (1-based).
    int getpiccount() const { return static_cast<int>(missingPositionPictures.size()); }
    int getpicnum(int k) const;
    int getErrornumber(int n) const;

    const wchar_t* getDataPath() const { return dataPath; }
    const wchar_t* getCachePath() const { return cachePath; }
    const wchar_t* getExePath() const { return exePath; }
    // Distinct for every ResultData the process builds, so for every opening
    // of a folder: what is remembered for one opening is keyed by it.
    unsigned long getOpeningId() const { return openingId; }
    int getDataVersion() const { return dataVersion; }
    int getDataCount() const { return static_cast<int>(pictures.size()); }

    // The result file was not read whole: its last line is torn, or it lists
    // fewer pictures than the folder has frames. The folder then opens with
    // the pictures it lists; the operator is told (string kResultFileShortText
    // with the file, the lines read and the frames) and the cache files,
    // which hold more pictures, are kept by their rule (CacheFile.h).
    bool isResultFileShort() const { return resultFileShort; }
    // The result file's path (null when none was found), the number of its
    // accepted lines and of the folder's infrared frames.
    const wchar_t* getResultFilePath() const { return resultFilePath.empty() ? nullptr : resultFilePath.c_str(); }
    int getResultLineCount() const { return static_cast<int>(pictures.size()); }
    // The lines of the result file after its header, whatever they hold
    // (blank lines at its end aside): 0 for a file that holds only its header.
    int getPictureLineCount() const { return pictureLineCount; }
    int getFrameCount() const { return frameCount; }

    // Writes "FlightData.txt" of the cache folder through a new file beside
    // it, first keeping a damaged original (unreadable, or with a line that
    // is no sensor line of finite values) under its backup name as
    // CacheFile.h does; false when it could not be written (the old file
    // then stays).
    bool saveFlightData();
    // Writes it when it is missing, empty or damaged (an opening on a full
    // disk leaves none): true when one whose lines all parse is there.
    bool ensureFlightData();

    int getInfraredWidth() const { return infraredWidth; }
    int getInfraredHeight() const { return infraredHeight; }
    int getVisibleWidth() const { return visibleWidth; }
    int getVisibleHeight() const { return visibleHeight; }
    int getPictureWidth(int type) const { return type == 1 || type == 2 ? infraredWidth : visibleWidth; }
    int getPictureHeight(int type) const { return type == 1 || type == 2 ? infraredHeight : visibleHeight; }

    // A length of `value` pixels of a picture `width` pixels wide, taken with
    // a horizontal view angle of `angle` degrees from `height` metres, in metres.
    double getPictureRatio(int width, double angle, double height, double value) const;

    bool isPanelDetected() const { return panelDetected; }
    void updatePanelDetected();
    // Whether the folder's pictures have real visible pictures, decided by
    // the maker and model of its first readable TIFF frame.
    bool hasVisible() const;

    // Shared-buffer texts: valid until the next such call; user-interface
    // thread only. Null when the text does not fit.
    wchar_t* getFilePath(int i, int type);
    wchar_t* getInfraredFilePath(int i) { return getFilePath(i, 1); }
    wchar_t* getVisibleFilePath(int i) { return getFilePath(i, 0); }
    wchar_t* getPanelFilePath(int i) { return getFilePath(i, 2); }
    wchar_t* getHotspotLinkFileName();
    wchar_t* getCameraInfoFileName();
    wchar_t* getTempDataFileName();
    wchar_t* getFileHotspotIdList();
    wchar_t* getHotspotFileName();
    wchar_t* getfilePath();
    wchar_t* getfileWholeIr();
    wchar_t* getfileWholeVb();
    wchar_t* getfileNameIr(int k);
    wchar_t* getfileNameVb(int k);
    wchar_t* selcetIR();
    wchar_t* getFirstDateString();
    wchar_t* getLastDateString();
    wchar_t* getDateString(const tm* time);
    wchar_t* getCurrentDateString();
    wchar_t* getDataCountString();
    wchar_t* getHotspotSumString();
    wchar_t* getStringBuffer();
    wchar_t* getStringBufferPublic() { return getStringBuffer(); }
    void setStringBufferSize(unsigned n);

    // Allocating forms for any thread: a new[] path in *out, its length as
    // the result; -1 and null when the picture does not exist.
    int getFilePath(int i, int type, wchar_t** out) const;
    int getInfraredDataPath(int i, wchar_t** out) const;

    // Picture i's height above the calibration point, at least 0.
    double getGPSHeight(unsigned i) const;

    // GPS correction through the flight log; both return whether it exists.
    bool enableCorrection(double speed, int window);
    bool disableCorrection();
    // Picture i's record (corrected while correction is on); zero out of range.
    GPSPictureInfo operator[](unsigned i) const;
    // Magnetic heading of picture i or of a field vector, in [0, 2 pi).
    double getCardinalDirection(int i) const;
    struct Vector3D {
        double x, y, z;
    };
    static double getCardinalDirection(const Vector3D* v);
    // Direction of travel at picture i, in [0, 2 pi).
    double getGPSCardinalDirection(int i) const;

    double getMinLatitude() const { return minLatitude; }
    double getMaxLatitude() const { return maxLatitude; }
    double getMinLongitude() const { return minLongitude; }
    double getMaxLongitude() const { return maxLongitude; }
    const CalibrationData* getCalibrationData() const { return calibrationData; }
    const FlightData* getFlightData() const { return flightData; }

    // ---- Temperature frames, temperature pictures and statistics ----
    // Picture i's frame in degrees Celsius as a new[] array (index
    // x + width * y), or null with both sizes 0. `time` (may be null) gets
    // the frame's own time stamp in a pre-release folder. Any thread.
    float* getTempData(int i, int* width, int* height, tm* time) const;
    // Temperature statistics of all frames (all 0 without a readable frame).
    // Reading every frame, it also notes the frames that cannot be read
    // whole and takes the infrared size from the first that can.
    void getTempRange();
    // 1-based numbers of the pictures whose frame could not be read whole
    // when the folder was read; the operator is told (string
    // kUnreadableFramesText with the numbers).
    const std::vector<int>& getUnreadableFrames() const { return unreadableFrames; }
    // Renders picture i's frame between `min` and `max` degrees with the
    // palette of the main window's infrared type and saves it as JPEG at
    // getFilePath(i, 1, &path). False when the frame cannot be read or the
    // picture cannot be saved. Any thread.
    bool saveTemperaturePicture(int i, double min, double max) const;
    // The same in the palette `type` (0 grey scale, 1 colour) instead of
    // the main window's display type.
    bool saveTemperaturePicture(int i, double min, double max, int type) const;
    float getTempMax() const { return tempMax; }
    float getTempMin() const { return tempMin; }
    float getTempAverage() const { return tempAverage; }
    float getPanelTempMax() const { return panelTempMax; }
    float getPanelTempMin() const { return panelTempMin; }
    float getPanelTempAverage() const { return panelTempAverage; }
    // Highest temperature (degrees) of the 7 x 7 frame pixels centred on
    // hotspot n, inside the frame only; 0 when there is none to read.
    float getHotspotTemperature(HotspotNumber n) const;
    // The same for every hotspot of picture i in list order (new[]); null
    // when the list is empty.
    float* getHotspotTemperatures(int i) const;
    // Panel statistics over the per-picture panel temperatures (NaN: none).
    void setTemp();
    // "Result_PanelTemp_Data.txt" at `path`. Loading sets the main window's
    // threshold temperature and is false only when the file cannot be
    // opened or is refused for want of memory (CacheFileState::parse);
    // saving follows the rule of CacheFile.h and is false only when a write
    // fails.
    bool savePanelTemp(const wchar_t* path) const;
    bool loadTempdata(const wchar_t* path);
    bool loadTempdata();
    const CacheFileState& getPanelTempFileState() const { return panelTempFile; }
    // "AddDataInfo.csv" at `path`.
    bool saveAddData(const wchar_t* path) const;
    // Temperature of unique hotspot k and the panel average of its picture;
    // 0 and NaN for k outside the unique hotspots.
    float getHotspotTemp(int k) const;
    float getPanelAveTemp(int k) const;

    // ---- Camera alignment ----
    // Picture i's alignment; *out untouched when i is not a picture. The
    // setters take valid picture indices.
    void getCameraInfo(int i, CameraInfo* out) const;
    void setCameraOffset2(int i, double offsetX, double offsetY);
    void setCameraRatio2(int i, double ratioY, double ratioX);
    void setCameraDirection2(int i, double direction);
    void setCameraDatatype(int i, int datatype);
    void getCameraOffset2(int i, double* offsetX, double* offsetY) const;
    void getCameraRatio2(int i, double* ratioY, double* ratioX) const;
    void getCameraDirection2(int i, double* direction) const;
    void getCameraDatatype(int i, int* datatype) const;
    // Sets the overall setting (datatype 0) and copies it into every picture
    // of datatype 0; then picture i's datatype becomes 0.
    void setalldata(int i, double offsetX, double offsetY, double ratioX, double ratioY, double direction);
    void getalldata(double* offsetX, double* offsetY, double* ratioX, double* ratioY, double* direction) const;
    // Picture i takes the overall setting, datatype 0.
    void resetalldata(int i);
    // The visible crop setting.
    void getCameraOffset(double* offsetX, double* offsetY) const;
    void getCameraRatio(double* ratioY, double* ratioX) const;
    void setCameraOffset(double offsetX, double offsetY);
    void setCameraRatio(double ratioY, double ratioX);
    void setCameraDirection(double direction);
    void getCameraDirection(double* direction) const;
    // "Result_Camera_Info.txt": one line per picture. Loading is false, and
    // changes nothing, when a line is damaged (a value outside what the
    // program writes) or missing, or when memory runs out; lines beyond the
    // last picture are not read. Saving follows the rule of CacheFile.h and
    // is false only when a write fails.
    bool saveCameraInfo(const wchar_t* path) const;
    bool loadCameraInfo(const wchar_t* path);
    const CacheFileState& getCameraFileState() const { return cameraFile; }

    // ---- Ground positions ----
    // Picture i's position; *out untouched when i is not a picture. The other
    // per-picture operations take valid picture indices.
    void getPosition(int i, InternalPositionInfo* out) const;
    void setPosition(int i, const InternalPositionInfo* position);
    void setDirection(int i, double direction);
    double getDirection(int i) const;
    void setHeight(int i, double height);
    double getHeight(int i) const;
    double getBaseDirection() const { return baseDirection; }
    void setBaseDirection(double direction);
    // x, y (metres) from GPS about the data's origin and the height above
    // the calibration point (0 when below it). Any thread, own picture only.
    // Not a change of the position file's data: the defaults stand in for a
    // file that is missing or unreadable.
    void setDefaultInternalPositionInfo(int i);
    // direction = -(panel-row angle of the visible picture). Any thread.
    void setDefaultDirection(int i);
    // x, y from GPS again; height and direction stay. Any thread.
    void ResetDefaultInternalPositionInfo(int i);
    // "Result_Position_Data.txt" in the cache folder (shared buffer) or at
    // `path`, under the rule of CacheFile.h; false when a write fails.
    bool savePositionInfo();
    bool savePositionInfo(const wchar_t* path) const;
    // Cache folder + "\Result_Position_Data.txt" in the shared buffer.
    wchar_t* getPositionFileName();
    // Reads the position file: a good line (every value within what the
    // program writes) for every picture sets them all. False when it cannot
    // be opened, and also when a line is damaged or missing, or memory runs
    // out: then no position changes, so that the caller sets every picture
    // from GPS instead of keeping zeros for the pictures the file lacks.
    // Lines beyond the last picture are not read. Unless every line was
    // read, the file itself is kept until the operator changes a position.
    bool loadPositionInfo();
    bool loadPositionInfo(const wchar_t* path);
    const CacheFileState& getPositionFileState() const { return positionFile; }
    // The overview box (plane metres) holding every picture's footprint;
    // (1, 1, 0, 0) without pictures.
    void getDataAreaSize2(double* minX, double* minY, double* maxX, double* maxY) const;
    // Plane metres to overview pixels at `scale` pixels per metre and back.
    void gpsPosToPixel(double x, double y, int* px, int* py, double scale) const;
    // Picture i's position; (0, 0) when i is not a picture or there are
    // fewer than two pictures.
    void gpsPosToPixel(int i, int* px, int* py, double scale) const;
    void pixelToGPSPos(int px, int py, double* x, double* y, double scale) const;
    // Ground size of a pixel of a picture `w` pixels wide taken with a view
    // angle of `angle` degrees from `h` metres, and conversions of a length
    // `v`; the identity (1 or v) when the tangent is 0.
    static double getMeterPerPixel(int w, double angle, double h);
    static double getPixelPerMeter(int w, double angle, double h);
    static double meterToPixel(int w, double angle, double h, double v);
    static double pixelToMeter(int w, double angle, double h, double v);
    // The same with picture i's height, the data's infrared width and 45 degrees.
    double meterToPixel(int i, double v) const;
    double pixelToMeter(int i, double v) const;
    static double getViewAngle() { return 45; }
    // ll2xy of degrees about the data's origin.
    void getXY(double lat, double lon, double* north, double* east) const;
    // Picture i's plane position (east, north metres); i is not checked.
    void getXY(int i, double* x, double* y) const;
    // Cache-folder paths in the shared buffer.
    wchar_t* getWholePictureFileName(bool infrared);
    bool existWholePicture(bool infrared);
    wchar_t* getFlightDataFileName();
    static bool loadWholePicture(const wchar_t* path);

    // ---- Hotspot lists, unique hotspots and hotspot details ----
    // Per-picture lists: i a picture index, j an index into its list; no
    // bounds checks unless said.
    int getHotspotCount(int i) const;
    void getHotspot(int i, int j, struct tagPOINT* out) const;
    int getHotspotId(int i, int j) const;
    void setHotspotId(int i, int j, int id);
    int getHotspotType(int i, int j) const;
    void setHotspotType(int i, int j, int type);
    void enableHotspot(int i, int j);
    void disableHotspot(int i, int j);
    bool isHotspot(int i, int j) const;
    bool isEnabledHotspot(int i, int j) const;
    bool isHotspotCandidate(int i, int j) const;
    bool isDisabledHotspot(int i, int j) const;
    bool isKeypoint(int i, int j) const;
    bool isUniqueHotspot(int i, int j) const;
    // Entry j stands in for a line of the hotspot file that could not be
    // read (kHotspotStandIn): it keeps the later entries' indices and is
    // otherwise no hotspot. Every drawing, count, hit test, link and report
    // passes over it; the removal of the deletion candidates takes it.
    bool isStandIn(int i, int j) const;
    bool existHotspot(int i) const;
    void addHotspot(int i, int x, int y, int type);
    // Removes entry j; nothing when (i, j) is outside the lists. Links untouched.
    void delHotspot(int i, int j);
    void clearHotspot();
    void CheckHSClearData();
    // Unlinked hotspots of type 1 or 2 plus the linker's hotspot groups.
    int getHotspotSum() const;
    int disableHotspotCount(int i) const;
    int getHotspotCountAll() const;
    // Entry of picture i nearest to (x, y), stand-ins passed over; -1 when
    // there is none or no picture.
    int getHotspot(int i, int x, int y) const;
    bool existsLink(int a, int b) const;
    // The n-th unique hotspot: link groups first (by first member), then the
    // unlinked entries other than stand-ins in picture order; {-1, -1} when
    // none. The count is of the same.
    HotspotNumber getHotspotNumber(int n) const;
    int getUniqueHotspotCount() const;

    // Geometry: pixels from the frame centre, and plane metres.
    void getPolarCoordinates(int i, int j, struct Vector2DPolar* out) const;
    Vector2D getHotspotInRealWorld(HotspotNumber n) const;
    void getHotspotRelativePos(int i, int j, int k, int l, double s, Vector2D* out) const;

    // "Tavrelo_Hotspot.txt". Loading is false only when the file cannot be
    // opened or is refused for want of memory (the lists then stay); damaged
    // lines are passed over, their entries kept as stand-ins where later
    // lines need their indices (parseHotspotFile), and make the file's state
    // Damaged. Saving follows the rule of CacheFile.h and is
    // false only when a write fails.
    bool saveHotspot(const wchar_t* path) const;
    bool saveHotspot();
    bool loadHotspot(const wchar_t* path);
    bool loadHotspot();
    const CacheFileState& getHotspotFileState() const { return hotspotFile; }

    // Unique hotspots (rebuilt by init, then one offer per entry).
    void initHotspotOverallPosition();
    void getHotspotOverallPosition(int i, int j);
    // Offers every hotspot of picture i in list order, as one offer each
    // would, reading the picture's frame at most once.
    void getHotspotOverallPositions(int i);
    int getAllHotspotCount() const { return static_cast<int>(uniqueHotspotNumbers.size()); }
    Vector2D getAllHotspotPos(int k) const;
    HotspotNumber getAllHotspotNo(int k) const;
    int getHotspotID(int i, int j) const;
    int getHotspotCountInArea(const Vector2D* polygon, int n) const;

    // The unique lists moved out, leaving them empty as
    // initHotspotOverallPosition does, for a rebuild that may not run to
    // its end; putting them back restores them as they were.
    struct UniqueHotspotLists {
        std::vector<Vector2D> positions;
        std::vector<HotspotNumber> numbers;
        std::vector<float> temperatures;
        std::vector<int> seenLinkIds;
    };
    UniqueHotspotLists takeUniqueHotspots();
    void restoreUniqueHotspots(UniqueHotspotLists lists);

    // An edit of picture p's hotspot list (hotspots added, hotspots removed
    // with the links they leave) changes only the unique hotspots of p and
    // of the pictures that share a link group with one of p's hotspots:
    // beginUniqueHotspotEdit notes those pictures and what the unique lists
    // hold of them before the edit; renewUniqueHotspots, after it, takes
    // them again in the order of a whole rebuild and keeps every other
    // entry. The unique lists must be those of a whole rebuild of the data
    // before the edit; the result is then that of a whole rebuild after it.
    // A frame is read only for a hotspot the lists did not hold.
    UniqueHotspotEdit beginUniqueHotspotEdit(int p) const;
    void renewUniqueHotspots(const UniqueHotspotEdit& edit);

    // Hotspot details of unique hotspot k, and of every report-list entry
    // (new[] array of getHotspotIdListSize() records, null when empty).
    struct HotspotDetail getHotspotDetail(int k) const;
    struct HotspotDetail* getHotspotListDetail() const;
    // "Result_Report2_Data.txt"; false when it cannot be written whole.
    bool saveHotspotDetail(const wchar_t* path) const;
    bool saveHotspotDetail();
    wchar_t* getHotspotDetail();

    // ---- ResultData.json and panel pictures ----
    // (The polygon readers and writers are free functions of ResultJson.h.)
    // Draws picture i's panel picture: its rendered infrared picture with the
    // stored polygons filled red. False when the picture cannot be loaded or
    // the panel picture not saved. Any thread.
    bool savePanelPicture(int i) const;

    // ---- Neighbour pictures and position correction ----
    // The neighbour of picture i on the ground plane in direction d (0 north,
    // 1 east, 2 south, 3 west), -1 when none. North and south are found by a
    // search of cones about the direction; so are east and west when the
    // flight's lines run north and south, and otherwise they are the next
    // and the previous picture by index, as the flight numbers them.
    int getAroundPictureId(int i, int d) const;
    // The nearest other picture whose bearing from picture i (radians, 0 to
    // the north, growing towards the east) lies within halfWidth of
    // direction; -1 when none.
    int getAroundPictureId(int i, double direction, double halfWidth) const;
    // b is a neighbour of a in one of the four directions; false for -1.
    bool isAroundPicture(int a, int b) const;
    // Moves picture b so that the linked hotspot it shares with picture a
    // nearest to b's frame centre falls on the same ground point from both;
    // b's direction and height stay. False when they share no link, or when
    // the placement would not be a finite point.
    bool adjustPosition(int a, int b);
    // Puts picture start back at its GPS position and places every picture
    // reachable through links from it, breadth first, each exactly once.
    // Pictures not reached keep their positions. Always true.
    bool adjustPosition(int start);
    // Cache folder + "\Result_PanelInfo_Data.txt" in the shared buffer.
    wchar_t* getPanelInfoPath();

    // ---- Hotspot detection ----
    // Replaces picture i's hotspot list by the hot points of its frame as
    // unlinked candidates; `x` is the threshold trackbar position (0 ... 200).
    // Any thread, own picture only.
    void detectHotspot(int i, float x);
    // The hot points of picture i; a malloc'ed array in *points when the
    // count is above 0 (released with free). 0 when the frame cannot be read.
    int detectHotspotImpl(int i, struct tagPOINT** points, float x);
    void setPanelDetection(bool on) { panelDetection = on; }
    bool getPanelDetection() const { return panelDetection; }

private:
    static unsigned long nextOpeningId();
    bool readResultFile(const wchar_t* folder);
    // Creates the cache folder and writes "FlightData.txt" as the result
    // file gives it, for data that can be opened.
    void prepareCacheFolder();
    wchar_t* formatShared(const wchar_t* format, ...);
    wchar_t* cacheFile(const wchar_t* name);
    void setCamera(int i, const CameraInfo& info);
    void setPositionField(double& field, double value);
    void gpsPosition(int i, double* x, double* y) const;
    // Whether most consecutive pictures lie more north or south of each
    // other than east or west by their GPS records.
    bool flightLinesRunNorthSouth() const;
    // A detection run replaces hotspots and panel temperatures.
    void noteDetection();
    // The ending getFilePath gives picture i's file of `type`.
    const wchar_t* fileEnding(int i, int type) const;
    // Whether hotspot (i, j) joins the unique list: counted, and the first
    // of its link group met (noted as met).
    bool takesUniqueHotspot(int i, int j);
    void appendUniqueHotspot(HotspotNumber n, float temperature);
    // Offers every hotspot of picture i in list order; one taken gets the
    // temperature `held` notes for its pixel, else its frame's (read at
    // most once).
    void offerUniqueHotspots(int i, const std::vector<UniqueHotspotEdit::Held>* held);

    const unsigned long openingId = nextOpeningId();
    std::vector<int> missingPositionPictures;
    bool available;
    bool errorcheck;
    std::vector<GPSPictureInfo> pictures;
    // Per picture, the ending of its visible file as the folder lists it
    // when that is ".JPG" in another case (else empty): named so, it is
    // found without a search of the whole folder for a name that differs
    // only in case, which the platform makes for every other opening.
    std::vector<std::wstring> visibleEndings;
    std::vector<HotspotList> hotspots;
    std::vector<Vector2D> uniqueHotspotPositions;
    std::vector<HotspotNumber> uniqueHotspotNumbers;
    std::vector<float> uniqueHotspotTemperatures;
    std::vector<int> seenLinkIds;
    CameraInfo visibleCropSetting;
    CameraInfo overallSetting;
    std::vector<CameraInfo> cameraInfos;
    std::vector<InternalPositionInfo> positions;
    double baseDirection;
    // Decided once, when the folder is read.
    bool linesNorthSouth = false;

    // Temperature statistics.
    float tempMax = 0, tempMin = 0, tempAverage = 0;
    float panelTempMax = 0, panelTempMin = 0, panelTempAverage = 0;
    // Per-picture panel temperatures, NaN when not measured.
    std::vector<float> panelAve, panelMax, panelMin;
    bool panelDetection = false;
    int infraredWidth = 0, infraredHeight = 0;
    std::vector<int> unreadableFrames;
    int visibleWidth = 0, visibleHeight = 0;
    double minLongitude = 0, minLatitude = 0, maxLongitude = 0, maxLatitude = 0;
    wchar_t* stringBuffer;
    unsigned stringBufferSize;
    CalibrationData* calibrationData;
    FlightData* flightData;
    double correctionSpeed;
    int correctionWindow;
    wchar_t* dataPath;
    wchar_t* cachePath;
    wchar_t* exePath;
    int dataVersion;
    bool panelDetected = false;
    std::wstring resultFilePath;
    int frameCount = 0;
    int pictureLineCount = 0;
    bool resultFileShort = false;
    // The opening writes "FlightData.txt" even over one whose lines all
    // parse: the header's time offset was refused.
    bool flightDataRewritten = false;
    // The cache files this object reads and writes (saving is const).
    mutable CacheFileState cameraFile, positionFile, hotspotFile, panelTempFile;

    // Fields of the topic sections above.
};

// String-table text of the operator's message about a result file that was
// not read whole: "%s" the file, then "%d" the lines read and "%d" the frames.
const int kResultFileShortText = 180;
// String-table text of the operator's message about frames that could not be
// read: "%s" the picture numbers.
const int kUnreadableFramesText = 183;

// The process-wide open folder, null while none is open.
extern ResultData* result;

// Folder of the running executable, without a trailing backslash (new[]).
wchar_t* getModulePath();
// a, a backslash and b (new[]).
wchar_t* joinPath(const wchar_t* a, const wchar_t* b);
