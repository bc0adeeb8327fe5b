// Camera alignment of every picture, the overall setting, the visible crop
// setting and "Result_Camera_Info.txt".

#include "CacheFile.h"
#include "CacheParsers.h"
#include "ResultData.h"

namespace {

// Exact comparison of all six fields, datatype included, so a switch between following and
// individual counts as a change even when the numbers stay equal.
bool sameCamera(const CameraInfo& a, const CameraInfo& b)
{
    return a.offsetX == b.offsetX && a.offsetY == b.offsetY && a.ratioX == b.ratioX && a.ratioY == b.ratioY &&
           a.direction == b.direction && a.datatype == b.datatype;
}

}  // namespace

// Every edit of the alignment goes through here, so that a change of the
// camera file's data is noted.
void ResultData::setCamera(int i, const CameraInfo& info)
{
    // Storing equal values notes nothing, so repeating a setting does not make the camera file
    // count as changed.
    if (!sameCamera(cameraInfos[i], info)) {
        cameraInfos[i] = info;
        cameraFile.noteChange();
    }
}

// The base direction belongs to no single picture but is written into every line of the camera
// file, so a new value is noted as a change of that file too.
void ResultData::setBaseDirection(double direction)
{
    if (baseDirection != direction) {
        baseDirection = direction;
        cameraFile.noteChange();
    }
}

void ResultData::getCameraInfo(int i, CameraInfo* out) const
{
    // An index out of range leaves `out` as it was. The other getters and setters by picture index
    // without this test, so their callers must pass a valid index.
    if (i < 0 || i >= static_cast<int>(cameraInfos.size()))
        return;
    *out = cameraInfos[i];
}

// The setters by picture change a copy and hand it to setCamera, which can then compare old and
// new. The datatype stays: a picture still at 0 loses its offset to the next setalldata.
void ResultData::setCameraOffset2(int i, double offsetX, double offsetY)
{
    CameraInfo c = cameraInfos[i];
    c.offsetX = offsetX;
    c.offsetY = offsetY;
    setCamera(i, c);
}

// ratioY comes before ratioX here and in the matching getters, while CameraInfo and setalldata
// have X first. Both are doubles, so swapped arguments compile without a word.
void ResultData::setCameraRatio2(int i, double ratioY, double ratioX)
{
    CameraInfo c = cameraInfos[i];
    c.ratioY = ratioY;
    c.ratioX = ratioX;
    setCamera(i, c);
}

void ResultData::setCameraDirection2(int i, double direction)
{
    CameraInfo c = cameraInfos[i];
    c.direction = direction;
    setCamera(i, c);
}

// Changes the marker alone. The alignment values stay, also on a change to 0; resetalldata is what
// copies the overall values.
void ResultData::setCameraDatatype(int i, int datatype)
{
    CameraInfo c = cameraInfos[i];
    c.datatype = datatype;
    setCamera(i, c);
}

void ResultData::getCameraOffset2(int i, double* offsetX, double* offsetY) const
{
    *offsetX = cameraInfos[i].offsetX;
    *offsetY = cameraInfos[i].offsetY;
}

void ResultData::getCameraRatio2(int i, double* ratioY, double* ratioX) const
{
    *ratioY = cameraInfos[i].ratioY;
    *ratioX = cameraInfos[i].ratioX;
}

void ResultData::getCameraDirection2(int i, double* direction) const
{
    *direction = cameraInfos[i].direction;
}

void ResultData::getCameraDatatype(int i, int* datatype) const
{
    *datatype = cameraInfos[i].datatype;
}

void ResultData::setalldata(int i, double offsetX, double offsetY, double ratioX, double ratioY, double direction)
{
    // The loop tests each datatype before picture i is switched to 0. With datatypes 0, 1, 0 and i
    // = 1, pictures 0 and 2 take the new values, while picture 1 keeps its own and follows from
    // the next call on.
    overallSetting = CameraInfo{offsetX, offsetY, ratioX, ratioY, direction, 0};
    for (size_t k = 0; k < cameraInfos.size(); ++k)
        if (cameraInfos[k].datatype == 0)
            setCamera(static_cast<int>(k), overallSetting);
    setCameraDatatype(i, 0);
}

void ResultData::getalldata(double* offsetX, double* offsetY, double* ratioX, double* ratioY, double* direction) const
{
    *offsetX = overallSetting.offsetX;
    *offsetY = overallSetting.offsetY;
    *ratioX = overallSetting.ratioX;
    *ratioY = overallSetting.ratioY;
    *direction = overallSetting.direction;
}

void ResultData::resetalldata(int i)
{
    // The marker is set on the copy, so values and datatype reach setCamera as one edit.
    CameraInfo c = overallSetting;
    c.datatype = 0;
    setCamera(i, c);
}

void ResultData::getCameraOffset(double* offsetX, double* offsetY) const
{
    *offsetX = visibleCropSetting.offsetX;
    *offsetY = visibleCropSetting.offsetY;
}

void ResultData::getCameraRatio(double* ratioY, double* ratioX) const
{
    *ratioY = visibleCropSetting.ratioY;
    *ratioX = visibleCropSetting.ratioX;
}

void ResultData::setCameraOffset(double offsetX, double offsetY)
{
    // The visible crop setting is not among the values saveCameraInfo writes, so its setters note
    // no change of the camera file.
    visibleCropSetting.offsetX = offsetX;
    visibleCropSetting.offsetY = offsetY;
}

void ResultData::setCameraRatio(double ratioY, double ratioX)
{
    visibleCropSetting.ratioY = ratioY;
    visibleCropSetting.ratioX = ratioX;
}

void ResultData::setCameraDirection(double direction)
{
    visibleCropSetting.direction = direction;
}

void ResultData::getCameraDirection(double* direction) const
{
    *direction = visibleCropSetting.direction;
}

bool ResultData::saveCameraInfo(const wchar_t* path) const
{
    std::string text;
    // The line order differs from the struct: ratioY precedes ratioX, and the base direction
    // stands before the datatype. A default picture with base direction 0 gives
    // "0.000000,0.000000,1.760000,1.760000,0.000000,0.000000,0". Six decimals are kept, so finer
    // digits do not survive a reload.
    for (const CameraInfo& c : cameraInfos)
        appendFormat(&text, "%lf,%lf,%lf,%lf,%lf,%lf,%d\n", c.offsetX, c.offsetY, c.ratioY, c.ratioX, c.direction,
                     baseDirection, c.datatype);
    return saveCacheFile(cameraFile, path, text);
}

bool ResultData::loadCameraInfo(const wchar_t* path)
{
    if (!path || !*path)
        return false;
    std::vector<uint8_t> bytes;
    if (!cameraFile.readBytes(path, &bytes))
        return false;
    std::vector<CameraInfo> loaded;
    double base = 0;
    // Kept outside the callback, which can only answer whole or not: the test below must tell a
    // Usable file, whose lines are taken, from an Unusable one.
    RecordFile outcome = RecordFile::Unusable;
    if (!cameraFile.parse(path, [&] {
            outcome = parseCameraFile(bytes.data(), bytes.size(), cameraInfos.size(), &loaded, &base);
            return outcome == RecordFile::Whole;
        }))
        return false;
    // An unusable file changes nothing: the opening then gives every picture
    // the default alignment, and the overall setting keeps its positive
    // default ratios, which the drawing of visible pictures divides by.
    if (outcome == RecordFile::Unusable || loaded.empty())
        return false;
    // Reached only after every check, so a failed load leaves the old alignment complete. These
    // assignments bypass setCamera and setBaseDirection and so note no edit.
    cameraInfos.swap(loaded);
    baseDirection = base;
    // The overall setting has no line of its own and is recovered from the pictures that follow
    // it. The last one wins; when all are individual, it stays as it was.
    for (const CameraInfo& c : cameraInfos)
        if (c.datatype == 0)
            overallSetting = c;
    return true;
}
