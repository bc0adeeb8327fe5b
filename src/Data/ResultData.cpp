#include "ResultData.h"

#include <windows.h>
#include <gdiplus.h>

#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <memory>
#include <string>

#include "CacheFile.h"
#include "FileUtil.h"
#include "HotspotLinker.h"
#include "PreReleasePairing.h"
#include "Resource.h"
#include "ResultJson.h"
#include "TempFrame.h"
#include "TextFormat.h"

ResultData* result = nullptr;

namespace {

const unsigned kDefaultStringBufferSize = 1024;
const int kResultLineSize = 1024;
const double kHalfHour = 1800.0;
const int kMaxHalfHours = 47;

wchar_t* newCopy(const std::wstring& text)
{
    wchar_t* out = new wchar_t[text.size() + 1];
    wmemcpy(out, text.c_str(), text.size() + 1);
    return out;
}

time_t instantOf(const tm& calendar)
{
    tm t = calendar;
    t.tm_isdst = -1;
    return mktime(&t);
}

bool toLocalCalendar(time_t instant, tm* out)
{
    return localtime_s(out, &instant) == 0;
}

// The first eight characters of a file name as a base name.
void takeBaseName(wchar_t (&name)[8], const wchar_t* fileName)
{
    setBaseName(name, fileName);
}

// Picture k's panel picture is "T%05dPN.jpg" with its number, k + 1.
void setPanelPictureName(GPSPictureInfo& record, size_t k)
{
    wchar_t panelName[16];
    formatText(panelName, 16, L"T%05dPN.jpg", static_cast<int>(k) + 1);
    takeBaseName(record.panelPictureName, panelName);
}

// What follows the 8-character base name of a listed file when that is
// ".JPG" in any case; empty otherwise.
std::wstring listedEnding(const wchar_t* fileName)
{
    if (!fileName || std::wcslen(fileName) != 12 || _wcsicmp(fileName + 8, L".JPG") != 0)
        return L"";
    return fileName + 8;
}

// Each picture of `undated` (indexes in ascending order) takes the date and
// time of the nearest dated picture before it, or after it when there is
// none before, so that the half-hour offset, the flight log and the report's
// dates always meet a moment; with no dated picture the times stay as read.
void takeNeighbourTimes(std::vector<GPSPictureInfo>& pictures, const std::vector<size_t>& undated)
{
    std::vector<bool> isUndated(pictures.size(), false);
    for (size_t k : undated)
        isUndated[k] = true;
    for (size_t k : undated) {
        size_t source = pictures.size();
        for (size_t j = k; j-- > 0;)
            if (!isUndated[j]) {
                source = j;
                break;
            }
        for (size_t j = k + 1; source == pictures.size() && j < pictures.size(); ++j)
            if (!isUndated[j])
                source = j;
        if (source < pictures.size())
            pictures[k].time = pictures[source].time;
    }
}

bool finiteRecord(const GPSPictureInfo& r)
{
    for (double v : {r.accX, r.accY, r.accZ, r.gyrX, r.gyrY, r.gyrZ, r.magX, r.magY, r.magZ, r.latitude,
                     r.longitude, r.height})
        if (!std::isfinite(v))
            return false;
    return true;
}

// How the flight-data file at `path` stands: an empty file holds nothing to
// keep, and one is whole when every line reads as a sensor line of finite
// values, as the program writes them (binary bytes, UTF-16 or "nan" are no
// flight data to hand to a report).
CacheRead flightDataState(const wchar_t* path)
{
    std::vector<uint8_t> bytes;
    const FileBytes read = readTextFileBytes(path, &bytes);
    if (read == FileBytes::Missing || (read == FileBytes::Read && bytes.empty()))
        return CacheRead::Missing;
    if (read != FileBytes::Read)
        return CacheRead::Damaged;
    bool parses = true;
    // The program stores a position beyond the bounds as 0, so a line that
    // holds one was not written by it.
    scanSensorLines(bytes.data(), bytes.size(), [&](const GPSPictureInfo& record, bool parsed, int flaws) {
        parses = parsed && !(flaws & SensorLinePositionOutOfBounds) && finiteRecord(record);
        return parses;
    });
    return parses ? CacheRead::Whole : CacheRead::Damaged;
}

}  // namespace

wchar_t* getModulePath()
{
    std::vector<wchar_t> buffer(520);
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) {
            buffer[0] = L'\0';
            break;
        }
        if (n < buffer.size())
            break;
        buffer.resize(buffer.size() * 2);
    }
    std::wstring path(buffer.data());
    size_t cut = path.find_last_of(L'\\');
    if (cut != std::wstring::npos)
        path.resize(cut);
    return newCopy(path);
}

wchar_t* joinPath(const wchar_t* a, const wchar_t* b)
{
    return newCopy(std::wstring(a ? a : L"") + L"\\" + (b ? b : L""));
}

unsigned long ResultData::nextOpeningId()
{
    static std::atomic<unsigned long> last{0};
    return ++last;
}

ResultData::ResultData(const wchar_t* folder)
    : available(false),
      errorcheck(true),
      visibleCropSetting(defaultCameraInfo()),
      overallSetting(defaultCameraInfo()),
      baseDirection(0),
      stringBuffer(new wchar_t[kDefaultStringBufferSize]()),
      stringBufferSize(kDefaultStringBufferSize),
      calibrationData(new CalibrationData(folder)),
      flightData(new FlightData(folder)),
      correctionSpeed(0),
      correctionWindow(0),
      dataPath(nullptr),
      cachePath(nullptr),
      exePath(nullptr),
      dataVersion(1)
{
    if (!folder || !readResultFile(folder))
        return;

    if (pictures.empty()) {
        minLongitude = minLatitude = maxLongitude = maxLatitude = 0;
        infraredWidth = infraredHeight = visibleWidth = visibleHeight = 0;
        available = false;
        errorcheck = false;
        return;
    }

    minLongitude = maxLongitude = pictures[0].longitude;
    minLatitude = maxLatitude = pictures[0].latitude;
    for (const GPSPictureInfo& p : pictures) {
        minLongitude = std::min(minLongitude, p.longitude);
        maxLongitude = std::max(maxLongitude, p.longitude);
        minLatitude = std::min(minLatitude, p.latitude);
        maxLatitude = std::max(maxLatitude, p.latitude);
    }

    const size_t count = pictures.size();
    hotspots.assign(count, HotspotList());
    positions.assign(count, InternalPositionInfo{0, 0, 0, 0});
    cameraInfos.assign(count, CameraInfo{0, 0, 0, 0, 0, 0});
    panelAve.assign(count, NAN);
    panelMax.assign(count, NAN);
    panelMin.assign(count, NAN);
    visibleCropSetting = defaultCameraInfo();
    overallSetting = defaultCameraInfo();

    if (!loadCameraInfo(getCameraInfoFileName())) {
        baseDirection = 0;
        cameraInfos.assign(count, defaultCameraInfo());
    }

    wchar_t* visiblePath = nullptr;
    if (getFilePath(0, 0, &visiblePath) >= 0) {
        Gdiplus::Bitmap bitmap(visiblePath);
        if (bitmap.GetLastStatus() == Gdiplus::Ok) {
            visibleWidth = static_cast<int>(bitmap.GetWidth());
            visibleHeight = static_cast<int>(bitmap.GetHeight());
        }
    }
    delete[] visiblePath;
    // Also the infrared size, from the first frame that reads whole.
    getTempRange();
    linesNorthSouth = flightLinesRunNorthSouth();

    available = true;
    for (size_t k = 0; k < count; ++k) {
        const GPSPictureInfo& p = pictures[k];
        if (!(p.latitude > 0) || !(p.longitude > 0) || !(p.height > 0)) {
            missingPositionPictures.push_back(static_cast<int>(k) + 1);
            errorcheck = false;
        }
    }
    // A folder that cannot be opened keeps nothing new.
    if (errorcheck)
        prepareCacheFolder();
}

bool ResultData::readResultFile(const wchar_t* folder)
{
    std::vector<wchar_t*> names;
    if (!searchFiles(folder, L"Tavrelo_Result*.txt", names))
        return false;
    const std::wstring resultPath = std::wstring(folder) + L"\\" + names[0];
    searchFiles_cleanup(names);
    std::vector<uint8_t> bytes;
    if (readTextFileBytes(resultPath.c_str(), &bytes) != FileBytes::Read)
        return false;
    resultFilePath = resultPath;

    dataPath = newCopy(folder);
    wchar_t cacheName[Resource::kStringSize];
    Resource::getString(137, cacheName);
    cachePath = joinPath(dataPath, cacheName);
    exePath = getModulePath();

    std::vector<wchar_t*> infrared, visible;
    if (!searchFiles(folder, L"t*ir.dat", infrared)) {
        dataVersion = 0;
        if (!searchFiles(folder, L"t*ir.jpg", infrared))
            searchFiles(folder, L"*mx.jpg", infrared);
    }
    searchFiles(folder, L"t*vb.jpg", visible);
    updatePanelDetected();
    frameCount = static_cast<int>(infrared.size());

    size_t accepted = 0;
    time_t headerTime = 0;
    long long offset = 0;
    bool offsetRejected = false;
    std::vector<size_t> undated;
    bool firstLine = true;
    PreReleasePairing preRelease([&](size_t k, time_t* stamp) {
        const std::wstring framePath = std::wstring(folder) + L"\\" + infrared[k];
        int w = 0, h = 0;
        tm frameStamp{};
        float* frame = getTempDataForPreRelease(framePath.c_str(), &w, &h, &frameStamp);
        if (!frame)
            return false;
        delete[] frame;
        *stamp = instantOf(frameStamp);
        return true;
    });
    // The line's record becomes the next frame's picture.
    auto addPicture = [&](GPSPictureInfo& record, bool dated) {
        if (accepted < visible.size())
            takeBaseName(record.visibleName, visible[accepted]);
        visibleEndings.push_back(accepted < visible.size() ? listedEnding(visible[accepted]) : L"");
        takeBaseName(record.infraredName, infrared[accepted]);
        setPanelPictureName(record, accepted);
        if (!dated)
            undated.push_back(pictures.size());
        pictures.push_back(record);
        ++accepted;
    };
    auto take = [&](GPSPictureInfo record, bool parsed, int flaws) {
        const bool header = !parsed && (firstLine || dataVersion == 0);
        firstLine = false;
        if (header) {
            if (accepted == 0)
                headerTime = instantOf(record.time);
            return true;
        }
        ++pictureLineCount;
        if (accepted >= infrared.size())
            return true;
        const bool dated = !(flaws & SensorLineNoDate);
        const time_t lineTime = instantOf(record.time);
        if (dataVersion == 1) {
            // The converter writes a header and one line per frame: every
            // line after the first keeps its frame's slot whatever it holds.
            // What it does not give reads as missing: a position outside the
            // bounds or not there is told, a time that is no time is taken
            // from the neighbours once all lines are read. The header
            // repeats the first frame's time: without one there is no offset
            // to find, and none to reject.
            if (accepted == 0 && dated) {
                double n = std::floor(double(headerTime - lineTime) / kHalfHour + 0.5);
                if (!(n >= -kMaxHalfHours && n <= kMaxHalfHours)) {
                    n = 0;
                    offsetRejected = true;
                }
                offset = static_cast<long long>(n);
            }
            if (dated && offset != 0) {
                tm moved;
                if (toLocalCalendar(lineTime + static_cast<time_t>(offset * kHalfHour), &moved))
                    record.time = moved;
            }
            addPicture(record, dated);
            return true;
        }
        // Pre-release lines are paired with frames by their times. A line
        // whose position lies beyond the bounds keeps its own frame, where
        // it reads as missing; an undated one takes its neighbour's time.
        if (preRelease.pairs(accepted, dated, lineTime))
            addPicture(record, dated);
        return true;
    };
    const SensorLineScan scan = scanResultLines(bytes.data(), bytes.size(), take);
    takeNeighbourTimes(pictures, undated);
    searchFiles_cleanup(infrared);
    searchFiles_cleanup(visible);
    resultFileShort = scan.lastLineTorn || static_cast<int>(pictures.size()) < frameCount;
    // "FlightData.txt" follows the result file; one that lists fewer
    // pictures than the folder has must not replace a whole one.
    flightDataRewritten = offsetRejected && !resultFileShort;
    return true;
}

void ResultData::prepareCacheFolder()
{
    CreateDirectoryW(cachePath, nullptr);
    // A failed write shows when the report names the file.
    if (flightDataRewritten)
        saveFlightData();
    else
        ensureFlightData();
}

ResultData::~ResultData()
{
    // Panel polygons still waiting for their rewrite of "ResultData.json".
    writePendingPanels(*this);
    for (HotspotList& list : hotspots)
        list.clear();
    delete[] stringBuffer;
    delete calibrationData;
    delete flightData;
    delete[] dataPath;
    delete[] cachePath;
    delete[] exePath;
}

int ResultData::getpicnum(int k) const
{
    if (k < 0 || k >= static_cast<int>(missingPositionPictures.size()))
        return 0;
    return missingPositionPictures[k];
}

int ResultData::getErrornumber(int n) const
{
    if (n < 1 || n > static_cast<int>(pictures.size()))
        return PositionValid;
    const GPSPictureInfo& p = pictures[n - 1];
    const bool noLon = !(p.longitude > 0), noLat = !(p.latitude > 0), noHeight = !(p.height > 0);
    if (noLon && noLat && noHeight) return PositionNoneValid;
    if (noLat && noHeight) return PositionNoLatitudeHeight;
    if (noLon && noHeight) return PositionNoLongitudeHeight;
    if (noLon && noLat) return PositionNoLongitudeLatitude;
    if (noHeight) return PositionNoHeight;
    if (noLat) return PositionNoLatitude;
    if (noLon) return PositionNoLongitude;
    return PositionValid;
}

bool ResultData::saveFlightData()
{
    if (!cachePath)
        return false;
    const std::wstring path = std::wstring(cachePath) + L"\\FlightData.txt";
    std::string text;
    char line[kResultLineSize];
    for (const GPSPictureInfo& p : pictures)
        if (formatFlightDataLine(p, line, sizeof line))
            text += line;
    // The file follows the result file and is always written; a damaged
    // original is first kept as its backup, as for the other cache files.
    CacheFileState state;
    state.setRead(path.c_str(), flightDataState(path.c_str()));
    state.noteChange();
    return saveCacheFile(state, path.c_str(), text);
}

bool ResultData::ensureFlightData()
{
    if (!cachePath)
        return false;
    const std::wstring path = std::wstring(cachePath) + L"\\FlightData.txt";
    return flightDataState(path.c_str()) == CacheRead::Whole || saveFlightData();
}

double ResultData::getPictureRatio(int width, double angle, double height, double value) const
{
    if (pictures.empty())
        return 1;
    const double span = 2 * std::tan(angle / 2 * 3.141592653589793 / 180.0);
    if (span == 0 || width == 0)
        return value;
    return value * span * height / width;
}

void ResultData::updatePanelDetected()
{
    const wchar_t* folder = dataVersion == 0 ? cachePath : dataPath;
    std::vector<wchar_t*> names;
    panelDetected = folder && searchFiles(folder, L"t*pn.jpg", names);
    searchFiles_cleanup(names);
}

wchar_t* ResultData::getStringBuffer()
{
    wmemset(stringBuffer, L'\0', stringBufferSize);
    return stringBuffer;
}

void ResultData::setStringBufferSize(unsigned n)
{
    if (n < 260)
        return;
    delete[] stringBuffer;
    stringBuffer = new wchar_t[n]();
    stringBufferSize = n;
}

wchar_t* ResultData::formatShared(const wchar_t* format, ...)
{
    getStringBuffer();
    va_list args;
    va_start(args, format);
    int n = vswprintf(stringBuffer, stringBufferSize, format, args);
    va_end(args);
    if (n < 0 || static_cast<unsigned>(n) >= stringBufferSize)
        stringBuffer[0] = L'\0';
    return stringBuffer;
}

wchar_t* ResultData::cacheFile(const wchar_t* name)
{
    if (!cachePath)
        return getStringBuffer();
    return formatShared(L"%ls\\%ls", cachePath, name);
}

static const wchar_t (*pictureName(const GPSPictureInfo& p, int type))[8]
{
    if (type == 1)
        return &p.infraredName;
    if (type == 2)
        return &p.panelPictureName;
    return &p.visibleName;
}

// In a pre-release folder the infrared file of a picture is its radiometric
// frame: the pictures rendered from it, its infrared and its panel picture,
// go to the cache folder so that rendering never overwrites the
// temperatures. The empty text for any other picture file.
static std::wstring cacheRenderingEnding(int dataVersion, int type, const wchar_t* cachePath)
{
    if (dataVersion != 0 || !cachePath)
        return L"";
    return type == 1 ? L"_IR.JPG" : type == 2 ? L".JPG" : L"";
}

const wchar_t* ResultData::fileEnding(int i, int type) const
{
    const bool visibleType = type != 1 && type != 2;
    if (visibleType && static_cast<size_t>(i) < visibleEndings.size() && !visibleEndings[i].empty())
        return visibleEndings[i].c_str();
    return L".JPG";
}

wchar_t* ResultData::getFilePath(int i, int type)
{
    if (i < 0 || i >= static_cast<int>(pictures.size()) || !dataPath)
        return getStringBuffer();
    wchar_t name[9];
    copyBaseName(*pictureName(pictures[i], type), name);
    const std::wstring rendering = cacheRenderingEnding(dataVersion, type, cachePath);
    if (!rendering.empty())
        return formatShared(L"%ls\\%ls%ls", cachePath, name, rendering.c_str());
    return formatShared(L"%ls\\%ls%ls", dataPath, name, fileEnding(i, type));
}

int ResultData::getFilePath(int i, int type, wchar_t** out) const
{
    *out = nullptr;
    if (i < 0 || i >= static_cast<int>(pictures.size()) || !dataPath)
        return -1;
    wchar_t name[9];
    copyBaseName(*pictureName(pictures[i], type), name);
    const std::wstring rendering = cacheRenderingEnding(dataVersion, type, cachePath);
    const std::wstring path = !rendering.empty() ? std::wstring(cachePath) + L"\\" + name + rendering
                                                 : std::wstring(dataPath) + L"\\" + name + fileEnding(i, type);
    *out = newCopy(path);
    return static_cast<int>(path.size());
}

int ResultData::getInfraredDataPath(int i, wchar_t** out) const
{
    *out = nullptr;
    if (i < 0 || i >= static_cast<int>(pictures.size()) || !dataPath)
        return -1;
    wchar_t name[9];
    copyBaseName(pictures[i].infraredName, name);
    const std::wstring path = std::wstring(dataPath) + L"\\" + name + L".dat";
    *out = newCopy(path);
    return static_cast<int>(path.size());
}

wchar_t* ResultData::getHotspotLinkFileName() { return cacheFile(L"Result_Hotspot_Link.txt"); }
wchar_t* ResultData::getCameraInfoFileName() { return cacheFile(L"Result_Camera_Info.txt"); }
wchar_t* ResultData::getTempDataFileName() { return cacheFile(L"Result_PanelTemp_Data.txt"); }
wchar_t* ResultData::getFileHotspotIdList() { return cacheFile(L"Hotspot_Id_List.txt"); }
wchar_t* ResultData::getHotspotFileName() { return cacheFile(L"Tavrelo_Hotspot.txt"); }
wchar_t* ResultData::getfilePath() { return cacheFile(L"filePath.txt"); }
wchar_t* ResultData::getfileWholeIr() { return cacheFile(L"infrared.png"); }
wchar_t* ResultData::getfileWholeVb() { return cacheFile(L"visible.png"); }
wchar_t* ResultData::selcetIR() { return cacheFile(L"HSPICTUREIR.jpg"); }

wchar_t* ResultData::getfileNameIr(int k)
{
    if (!cachePath)
        return getStringBuffer();
    return formatShared(L"%ls\\HD%04dIR.jpg", cachePath, k);
}

wchar_t* ResultData::getfileNameVb(int k)
{
    if (!cachePath)
        return getStringBuffer();
    return formatShared(L"%ls\\HD%04dVB.jpg", cachePath, k);
}

wchar_t* ResultData::getDateString(const tm* t)
{
    return formatShared(L"%d/%d/%d %d:%d:%d", t->tm_year + 1900, t->tm_mon + 1, t->tm_mday,
                        t->tm_hour, t->tm_min, t->tm_sec);
}

wchar_t* ResultData::getCurrentDateString()
{
    tm now;
    toLocalCalendar(time(nullptr), &now);
    return getDateString(&now);
}

wchar_t* ResultData::getFirstDateString()
{
    if (pictures.empty())
        return getCurrentDateString();
    return getDateString(&pictures.front().time);
}

wchar_t* ResultData::getLastDateString()
{
    if (pictures.empty())
        return getCurrentDateString();
    return getDateString(&pictures.back().time);
}

wchar_t* ResultData::getDataCountString()
{
    wchar_t unit[Resource::kStringSize];
    Resource::getString(108, unit);
    return formatShared(L"%d%ls", getDataCount(), unit);
}

wchar_t* ResultData::getHotspotSumString()
{
    int sum = 0;
    for (const HotspotList& list : hotspots)
        for (const Hotspot& h : list)
            if (h.id < 0 && (h.type == Candidate || h.type == Enabled))
                ++sum;
    if (hotspotLinker)
        sum += hotspotLinker->hotspotCount();
    return formatShared(L"%d", sum);
}

double ResultData::getGPSHeight(unsigned i) const
{
    if (i >= pictures.size())
        return 0;
    const double h = pictures[i].height - calibrationData->getGPSHeight();
    return h > 0 ? h : 0;
}

bool ResultData::enableCorrection(double speed, int window)
{
    const bool on = flightData->isAvailable();
    correctionSpeed = on ? speed : 0;
    correctionWindow = on ? window : 0;
    return on;
}

bool ResultData::disableCorrection()
{
    correctionSpeed = 0;
    correctionWindow = 0;
    return flightData->isAvailable();
}

GPSPictureInfo ResultData::operator[](unsigned i) const
{
    if (i >= pictures.size())
        return GPSPictureInfo{};
    if (flightData->isAvailable() && correctionSpeed > 0 && correctionWindow > 0) {
        GPSPictureInfo corrected;
        if (flightData->getCorrectedGPSData(&corrected, &pictures[i].time, correctionSpeed, correctionWindow))
            return corrected;
    }
    return pictures[i];
}

double ResultData::getCardinalDirection(int i) const
{
    if (i < 0 || i >= static_cast<int>(pictures.size()))
        return -0.0;
    const GPSPictureInfo p = (*this)[static_cast<unsigned>(i)];
    return normalizeAngle(std::atan2(-p.magY, p.magX));
}

double ResultData::getCardinalDirection(const Vector3D* v)
{
    return normalizeAngle(std::atan2(-v->y, v->x));
}

double ResultData::getGPSCardinalDirection(int i) const
{
    const int count = static_cast<int>(pictures.size());
    if (i < 0 || i >= count)
        return 0;
    const double fromLog = flightData->getGPSCardinalDirection(&pictures[i].time);
    if (fromLog != 0)
        return fromLog;
    return meanStepDirection(pictures, std::max(i, 1) - 1, std::min(i + 1, count - 1));
}
