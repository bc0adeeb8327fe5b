// The model of one opened data folder: its pictures with their sensor
// records and files, the cache folder, and everything derived from them.
#pragma once
#include <ctime>
#include <vector>

#include "DataTypes.h"
#include "GPSPictureInfo.h"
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
    int getDataVersion() const { return dataVersion; }
    int getDataCount() const { return static_cast<int>(pictures.size()); }

    void saveFlightData();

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
    // x + width * y), or null with both sizes 0.
    float* getTempData(int i, int* width, int* height, tm* time) const;
    // Temperature statistics of all frames.
    void getTempRange();

    // ---- Camera alignment ----
    // Reads "Result_Camera_Info.txt"; false when it cannot be read.
    bool loadCameraInfo(const wchar_t* path);

    // ---- Ground positions ----

    // ---- Hotspot lists, unique hotspots and hotspot details ----

    // ---- ResultData.json and panel pictures ----

    // ---- Hotspot detection ----

private:
    bool readResultFile(const wchar_t* folder);
    wchar_t* formatShared(const wchar_t* format, ...);
    wchar_t* cacheFile(const wchar_t* name);

    std::vector<int> missingPositionPictures;
    bool available;
    bool errorcheck;
    std::vector<GPSPictureInfo> pictures;
    std::vector<std::vector<Hotspot>> hotspots;
    std::vector<Vector2D> uniqueHotspotPositions;
    std::vector<HotspotNumber> uniqueHotspotNumbers;
    std::vector<float> uniqueHotspotTemperatures;
    std::vector<int> seenLinkIds;
    CameraInfo visibleCropSetting;
    CameraInfo overallSetting;
    std::vector<CameraInfo> cameraInfos;
    std::vector<InternalPositionInfo> positions;
    double baseDirection;

    // Temperature statistics.
    float tempMax = 0, tempMin = 0, tempAverage = 0;
    float panelTempMax = 0, panelTempMin = 0, panelTempAverage = 0;
    // Per-picture panel temperatures, NaN when not measured.
    std::vector<float> panelAve, panelMax, panelMin;
    bool panelDetection = false;
    int infraredWidth = 0, infraredHeight = 0;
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

    // Fields of the topic sections above.
};

// The process-wide open folder, null while none is open.
extern ResultData* result;

// Folder of the running executable, without a trailing backslash (new[]).
wchar_t* getModulePath();
// a, a backslash and b (new[]).
wchar_t* joinPath(const wchar_t* a, const wchar_t* b);
