// Camera alignment of every picture, the overall setting, the visible crop
// setting and "Result_Camera_Info.txt".
#include <cstdio>

#include "ResultData.h"

namespace {

const int kCameraLineSize = 512;
const int kCameraFields = 7;

}  // namespace

void ResultData::getCameraInfo(int i, CameraInfo* out) const
{
    if (i < 0 || i >= static_cast<int>(cameraInfos.size()))
        return;
    *out = cameraInfos[i];
}

void ResultData::setCameraOffset2(int i, double offsetX, double offsetY)
{
    cameraInfos[i].offsetX = offsetX;
    cameraInfos[i].offsetY = offsetY;
}

void ResultData::setCameraRatio2(int i, double ratioY, double ratioX)
{
    cameraInfos[i].ratioY = ratioY;
    cameraInfos[i].ratioX = ratioX;
}

void ResultData::setCameraDirection2(int i, double direction)
{
    cameraInfos[i].direction = direction;
}

void ResultData::setCameraDatatype(int i, int datatype)
{
    cameraInfos[i].datatype = datatype;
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
    overallSetting = CameraInfo{offsetX, offsetY, ratioX, ratioY, direction, 0};
    for (CameraInfo& info : cameraInfos)
        if (info.datatype == 0)
            info = overallSetting;
    cameraInfos[i].datatype = 0;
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
    cameraInfos[i] = overallSetting;
    cameraInfos[i].datatype = 0;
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
    if (!path || !*path)
        return false;
    FILE* file = _wfopen(path, L"w");
    if (!file)
        return false;
    bool ok = true;
    for (const CameraInfo& c : cameraInfos)
        ok &= fprintf(file, "%lf,%lf,%lf,%lf,%lf,%lf,%d\n", c.offsetX, c.offsetY, c.ratioY, c.ratioX, c.direction,
                      baseDirection, c.datatype) > 0;
    ok &= fclose(file) == 0;
    return ok;
}

bool ResultData::loadCameraInfo(const wchar_t* path)
{
    if (!path || !*path)
        return false;
    FILE* file = _wfopen(path, L"r");
    if (!file)
        return false;
    // Once a line is malformed the lines after it give nothing, as a stream
    // scanner stuck on that line would.
    bool stuck = false;
    int lastFields = 0;
    char line[kCameraLineSize];
    for (CameraInfo& c : cameraInfos) {
        lastFields = 0;
        if (!stuck && fgets(line, sizeof line, file)) {
            lastFields = sscanf(line, "%lf,%lf,%lf,%lf,%lf,%lf,%d", &c.offsetX, &c.offsetY, &c.ratioY, &c.ratioX,
                                &c.direction, &baseDirection, &c.datatype);
            if (lastFields < kCameraFields)
                stuck = true;
        } else {
            stuck = true;
        }
        if (c.datatype == 0)
            overallSetting = c;
    }
    fclose(file);
    const bool whole = !cameraInfos.empty() && lastFields == kCameraFields;
    // Lines the file lacks leave zero ratios, which the drawing of visible
    // pictures divides by: the overall setting goes back to the default.
    if (!whole)
        overallSetting = defaultCameraInfo();
    return whole;
}
