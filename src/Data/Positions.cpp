// Ground positions of the pictures, their cache file and the overview box.
#include <cmath>
#include <cstdio>
#include <cwchar>

#include "CacheFile.h"
#include "CacheParsers.h"
#include "Graphics.h"
#include "PanelDetector.h"
#include "Projection.h"
#include "ResultData.h"

namespace {

// 2 tan(22.5 degrees): ground width of a frame per metre of height.
const double kViewSpan = 0.8284271247461901;
const double kDegree = kPi / 180.0;

// Ground width seen per metre of height for a view angle in degrees: 90 gives 2 tan 45 = 2, and 45
// gives the value of kViewSpan.
double tangentSpan(double angle)
{
    return 2 * std::tan(angle / 2 * kDegree);
}

}  // namespace

// An index outside the list leaves `out` untouched, so the caller should fill it beforehand.
void ResultData::getPosition(int i, InternalPositionInfo* out) const
{
    if (i < 0 || i >= static_cast<int>(positions.size()))
        return;
    *out = positions[i];
}

// Sets a position field, noting a change of the position file's data.
void ResultData::setPositionField(double& field, double value)
{
    // Storing an equal value is not noted as a change; otherwise merely setting the same position
    // again would make the file count as edited.
    if (field != value) {
        field = value;
        positionFile.noteChange();
    }
}

// Goes field by field through setPositionField, so one differing field is enough to mark the file
// changed. The index is not checked here, nor in the direction and height accessors below.
void ResultData::setPosition(int i, const InternalPositionInfo* position)
{
    setPositionField(positions[i].x, position->x);
    setPositionField(positions[i].y, position->y);
    setPositionField(positions[i].direction, position->direction);
    setPositionField(positions[i].height, position->height);
}

void ResultData::setDirection(int i, double direction)
{
    setPositionField(positions[i].direction, direction);
}

double ResultData::getDirection(int i) const
{
    return positions[i].direction;
}

void ResultData::setHeight(int i, double height)
{
    setPositionField(positions[i].height, height);
}

double ResultData::getHeight(int i) const
{
    return positions[i].height;
}

// Takes degrees and converts them to the radians ll2xy is given. The offsets are measured from
// (minLatitude, minLongitude), and north comes before east in the results.
void ResultData::getXY(double lat, double lon, double* north, double* east) const
{
    ll2xy(lat * kDegree, lon * kDegree, minLatitude * kDegree, minLongitude * kDegree, north, east);
}

void ResultData::getXY(int i, double* x, double* y) const
{
    *x = positions[i].x;
    *y = positions[i].y;
}

// The defaults stand in for a position file that is missing or unreadable:
// they are no change of the file's data (so that an unreadable file stays).
void ResultData::setDefaultInternalPositionInfo(int i)
{
    gpsPosition(i, &positions[i].x, &positions[i].y);
    positions[i].height = getGPSHeight(static_cast<unsigned>(i));
}

// Unlike setDefaultInternalPositionInfo this goes through setPositionField, so a reset that moves
// the picture counts as a change to be saved. Height and direction are kept.
void ResultData::ResetDefaultInternalPositionInfo(int i)
{
    double x = 0, y = 0;
    gpsPosition(i, &x, &y);
    setPositionField(positions[i].x, x);
    setPositionField(positions[i].y, y);
}

void ResultData::gpsPosition(int i, double* x, double* y) const
{
    // The record as corrected through the flight log while correction is on.
    const GPSPictureInfo gps = (*this)[static_cast<unsigned>(i)];
    // getXY returns north first and east second, hence y before x: x holds east and y holds north.
    getXY(gps.latitude, gps.longitude, y, x);
}

// Takes the direction from the panel angle found in the picture, with the sign turned. It is
// stored directly, without noting a change, like the other defaults; without a path the old
// direction stays.
void ResultData::setDefaultDirection(int i)
{
    wchar_t* path = nullptr;
    if (getFilePath(i, 0, &path) < 0)
        return;
    const double angle = PanelDetector::getPanelAngle(path, [](const wchar_t* p) { return Graphics::loadCVImage(p); });
    delete[] path;
    positions[i].direction = -angle;
}

wchar_t* ResultData::getPositionFileName()
{
    return cacheFile(L"Result_Position_Data.txt");
}

bool ResultData::savePositionInfo()
{
    return savePositionInfo(getPositionFileName());
}

// One line per picture in list order with six decimals; a line carries no index, so its place in
// the file is what ties it to its picture.
bool ResultData::savePositionInfo(const wchar_t* path) const
{
    std::string text;
    for (const InternalPositionInfo& p : positions)
        appendFormat(&text, "x:%lf,y:%lf,h:%lf,dir:%lf\n", p.x, p.y, p.height, p.direction);
    return saveCacheFile(positionFile, path, text);
}

bool ResultData::loadPositionInfo()
{
    return loadPositionInfo(getPositionFileName());
}

bool ResultData::loadPositionInfo(const wchar_t* path)
{
    if (!path || !*path)
        return false;
    std::vector<uint8_t> bytes;
    if (!positionFile.readBytes(path, &bytes))
        return false;
    std::vector<InternalPositionInfo> loaded;
    RecordFile outcome = RecordFile::Unusable;
    // The lambda reports only a whole file as whole, while `outcome` keeps the finer result: a
    // file that is damaged but usable still supplies positions, and only an unusable one is turned
    // down below.
    if (!positionFile.parse(path, [&] {
            outcome = parsePositionFile(bytes.data(), bytes.size(), positions.size(), &loaded);
            return outcome == RecordFile::Whole;
        }))
        return false;
    if (outcome == RecordFile::Unusable)
        return false;
    // The old positions are replaced only here, after every check, so a failed load leaves them as
    // they were.
    positions.swap(loaded);
    return true;
}

// The box around all picture footprints, each a rectangle turned by its direction. It starts
// inverted (minimum 1, maximum 0), which is how a caller recognises that there are no pictures or
// positions.
void ResultData::getDataAreaSize2(double* minX, double* minY, double* maxX, double* maxY) const
{
    *minX = *minY = 1;
    *maxX = *maxY = 0;
    if (pictures.empty() || positions.empty())
        return;
    const double w = infraredWidth, h = infraredHeight;
    bool first = true;
    for (const InternalPositionInfo& p : positions) {
        const double theta = baseDirection + p.direction;
        const double s = std::fabs(std::sin(theta)), c = std::fabs(std::cos(theta));
        // Metres per pixel at this height; 0 while the frame width is unknown, which shrinks each
        // footprint to its centre point.
        const double m = infraredWidth > 0 ? kViewSpan * p.height / infraredWidth : 0;
        // Half the width of the upright box around the turned frame, rounded to whole pixels
        // before scaling. A 640 x 512 frame at angle 0 gives 320 and 256 pixels; a quarter turn
        // swaps the two.
        const double hw = std::floor((h * s + w * c) / 2 + 0.5) * m;
        const double hh = std::floor((w * s + h * c) / 2 + 0.5) * m;
        if (first) {
            *minX = p.x - hw;
            *maxX = p.x + hw;
            *minY = p.y - hh;
            *maxY = p.y + hh;
            first = false;
            continue;
        }
        *minX = std::min(*minX, p.x - hw);
        *maxX = std::max(*maxX, p.x + hw);
        *minY = std::min(*minY, p.y - hh);
        *maxY = std::max(*maxY, p.y + hh);
    }
}

// Pixel rows grow downwards while y grows upwards, so the row is counted from maxY: with maxY =
// 20, y = 15 and scale 10 it is 50. Each call walks all positions again to find the box.
void ResultData::gpsPosToPixel(double x, double y, int* px, int* py, double scale) const
{
    double minX, minY, maxX, maxY;
    getDataAreaSize2(&minX, &minY, &maxX, &maxY);
    *px = static_cast<int>(std::floor((x - minX) * scale));
    *py = static_cast<int>(std::floor(((maxY - minY) - (y - minY)) * scale));
}

void ResultData::gpsPosToPixel(int i, int* px, int* py, double scale) const
{
    // With fewer than two positions there is no spread to draw, so the picture goes to the origin.
    if (i < 0 || i >= static_cast<int>(positions.size()) || positions.size() < 2) {
        *px = 0;
        *py = 0;
        return;
    }
    gpsPosToPixel(positions[i].x, positions[i].y, px, py, scale);
}

// The inverse of gpsPosToPixel up to its rounding down: it returns the plane point at the pixel's
// upper left corner. It holds only for the same scale and unchanged positions, since the box is
// worked out anew.
void ResultData::pixelToGPSPos(int px, int py, double* x, double* y, double scale) const
{
    double minX, minY, maxX, maxY;
    getDataAreaSize2(&minX, &minY, &maxX, &maxY);
    *x = px / scale + minX;
    *y = maxY - py / scale;
}

// `w` is the frame width in pixels, `angle` the view angle in degrees and `h` the height: 640
// pixels, 90 degrees and 32 m give 2 * 32 / 640 = 0.1. An angle of 0 has no span, and 1 is
// returned.
double ResultData::getMeterPerPixel(int w, double angle, double h)
{
    const double span = tangentSpan(angle);
    return span == 0 ? 1 : span * h / w;
}

double ResultData::getPixelPerMeter(int w, double angle, double h)
{
    const double span = tangentSpan(angle);
    return span == 0 ? 1 : w / (span * h);
}

// Scales a length by the pixels per metre: in a 640 pixel frame at 90 degrees and 32 m, 5 m become
// 50 pixels. With no span the length comes back unchanged, as in pixelToMeter.
double ResultData::meterToPixel(int w, double angle, double h, double v)
{
    const double span = tangentSpan(angle);
    return span == 0 ? v : v * w / (span * h);
}

double ResultData::pixelToMeter(int w, double angle, double h, double v)
{
    const double span = tangentSpan(angle);
    return span == 0 ? v : v * span * h / w;
}

// Uses picture i's own height but the one frame width of the folder, so that width must have been
// set, as getTempRange does.
double ResultData::meterToPixel(int i, double v) const
{
    return meterToPixel(infraredWidth, getViewAngle(), positions[i].height, v);
}

double ResultData::pixelToMeter(int i, double v) const
{
    return pixelToMeter(infraredWidth, getViewAngle(), positions[i].height, v);
}

wchar_t* ResultData::getWholePictureFileName(bool infrared)
{
    return cacheFile(infrared ? L"infrared.png" : L"visible.png");
}

bool ResultData::existWholePicture(bool infrared)
{
    return loadWholePicture(getWholePictureFileName(infrared));
}

wchar_t* ResultData::getFlightDataFileName()
{
    return cacheFile(L"FlightData.txt");
}

// Tests only that the file opens for reading; no picture is decoded or kept, and existWholePicture
// rests on this answer.
bool ResultData::loadWholePicture(const wchar_t* path)
{
    if (!path || !*path)
        return false;
    FILE* file = _wfopen(path, L"rb");
    if (!file)
        return false;
    fclose(file);
    return true;
}
