/*
 * Builds a synthetic solar plant with a simulated flight over it, and turns it into thermal frames
 * and data folders whose ground truth is known. makePlant lays the hotspots, then flies the shots,
 * then works out the truth of the frames, in that order, since the truth of a frame needs both.
 * Two mappings tie the parts together: ground metres to row coordinates through Layout, and ground
 * metres to frame pixels through a shot's position, heading and height. Rendering goes backwards
 * from a pixel to the ground and asks for the temperature there. Both folder writers render
 * through plantFrame.
 */
#include "Plant.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <opencv2/imgproc.hpp>

#include "DataFolder.h"
#include "Projection.h"
#include "RawFolder.h"
#include "TempDir.h"

namespace {

const double kViewSpan = 0.8284271247461901;
const double kKelvin = 273.15;
// Kelvin per raw count of the TIFF samples.
const double kRawUnit = 0.04;
// Margin (metres) of the planted area around the flight's shot positions.
const double kPlantMargin = 20.0;
// Half side of the block around a detected point that must lie on panels.
const int kPanelMargin = 2;

// A small deterministic generator (64-bit LCG), the same on every build.
class Random {
public:
    // The 32-bit seed is widened to 64 bits before the product, which wraps modulo 2^64. This is
    // one generator step, so seed 0 starts from a non-zero state too.
    explicit Random(uint32_t seed) : state(seed * 6364136223846793005ULL + 1442695040888963407ULL) {}
    // Uniform in [0, 1).
    double next()
    {
        // The low bits of such a generator repeat with short periods, so the top 53 bits are used.
        // Divided by 2^53 they fit a double exactly and stay below 1.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return double(state >> 11) / 9007199254740992.0;
    }
    double between(double lo, double hi) { return lo + (hi - lo) * next(); }

private:
    uint64_t state;
};

// Measures derived from a PlantSpec, in metres. Periods count from the start of one table to the
// start of the next, and a table begins at each multiple of its period.
struct Layout {
    double c, s;  // cos, sin of the azimuth
    double tableLength, tablePeriod, tableDepth, rowPitch;
};

Layout layoutOf(const PlantSpec& p)
{
    Layout l;
    l.c = std::cos(p.azimuth);
    l.s = std::sin(p.azimuth);
    // The gap between cells lies inside the cell size and is not added here. The defaults give
    // tables of 19.2 m by 3 m, repeating every 20.2 m along a row and every 4 m across.
    l.tableLength = p.cellsPerRow * p.cellLong;
    l.tablePeriod = l.tableLength + p.tableBreak;
    l.tableDepth = p.cellRows * p.cellShort;
    l.rowPitch = l.tableDepth + p.rowGap;
    return l;
}

// Row coordinates: u along the panel rows, v across them.
void toRow(const Layout& l, double x, double y, double* u, double* v)
{
    *u = x * l.c + y * l.s;
    *v = -x * l.s + y * l.c;
}

// Inverse of toRow: the same rotation with the sign of the sine swapped.
cv::Point2d fromRow(const Layout& l, double u, double v)
{
    return cv::Point2d(u * l.c - v * l.s, u * l.s + v * l.c);
}

// Each shot has its own scale because its height is jittered. The scale follows from the frame
// width and serves both axes.
double metresPerPixel(const PlantTruth& plant, int k)
{
    return kViewSpan * plant.shots[k].height / plant.spec.frameWidth;
}

// Compares squared distances. A point exactly at the spacing is accepted, and so is the first
// point, when the list is still empty.
bool farFromAll(const std::vector<PlantHotspot>& spots, double x, double y, double spacing)
{
    for (const PlantHotspot& h : spots)
        if ((h.x - x) * (h.x - x) + (h.y - y) * (h.y - y) < spacing * spacing)
            return false;
    return true;
}

// East and north extent (metres) of the shot positions from the first shot.
cv::Point2d flightSpan(const PlantSpec& p)
{
    const double across = (p.lines - 1) * p.lineSpacing;
    const double along = (p.shotsPerLine - 1) * p.shotSpacing;
    return p.lineDirection == PlantLines::NorthSouth ? cv::Point2d(across, along) : cv::Point2d(along, across);
}

// Walks the tables in a fixed order and offers a hotspot by chance per cell and per stretch of
// ground beside a table. The order matters: of two spots closer than minHotspotSpacing, the one
// offered first stays.
void layHotspots(PlantTruth& plant)
{
    const PlantSpec& p = plant.spec;
    const Layout l = layoutOf(p);
    const double x0 = -kPlantMargin, y0 = -kPlantMargin;
    const cv::Point2d span = flightSpan(p);
    const double x1 = span.x + kPlantMargin;
    const double y1 = span.y + kPlantMargin;
    // The planted area is upright in x and y but turned in row coordinates. Its four corners bound
    // the u and v to search, and the surplus this box takes in is dropped by offer.
    double uMin = 1e300, uMax = -1e300, vMin = 1e300, vMax = -1e300;
    for (double x : {x0, x1})
        for (double y : {y0, y1}) {
            double u, v;
            toRow(l, x, y, &u, &v);
            uMin = std::min(uMin, u);
            uMax = std::max(uMax, u);
            vMin = std::min(vMin, v);
            vMax = std::max(vMax, v);
        }
    Random random(p.seed);
    auto offer = [&](double u, double v, bool onPanel) {
        const cv::Point2d g = fromRow(l, u, v);
        if (g.x < x0 || g.x > x1 || g.y < y0 || g.y > y1)
            return;
        if (farFromAll(plant.hotspots, g.x, g.y, p.minHotspotSpacing))
            plant.hotspots.push_back(PlantHotspot{g.x, g.y, onPanel});
    };
    // floor rather than truncation, so that negative coordinates start at the row or table that
    // contains the minimum instead of the one after it.
    for (int r = static_cast<int>(std::floor(vMin / l.rowPitch)); r * l.rowPitch <= vMax; ++r)
        for (int t = static_cast<int>(std::floor(uMin / l.tablePeriod)); t * l.tablePeriod <= uMax; ++t) {
            const double tableU = t * l.tablePeriod, rowV = r * l.rowPitch;
            for (int ci = 0; ci < p.cellsPerRow; ++ci)
                for (int cj = 0; cj < p.cellRows; ++cj) {
                    const bool planted = random.next() < p.panelHotspotChance;
                    // Drawn even when nothing is planted, so that the sequence for later cells
                    // stays the same when a chance is changed. With the default cell the offsets
                    // keep a spot of 0.1 m radius clear of the cell's edges.
                    const double du = random.between(-0.3, 0.3), dv = random.between(-0.1, 0.1);
                    if (planted)
                        offer(tableU + (ci + 0.5) * p.cellLong + du, rowV + (cj + 0.5) * p.cellShort + dv, true);
                }
            const bool planted = random.next() < p.groundHotspotChance;
            const double along = random.between(0.1, 0.9);
            // Ground spots lie in the middle of the gap beyond the table: with the defaults 3.5 m
            // from the row's start, half a metre from the panels on either side.
            if (planted)
                offer(tableU + along * l.tableLength, rowV + l.tableDepth + p.rowGap / 2, false);
        }
}

void flyOver(PlantTruth& plant)
{
    const PlantSpec& p = plant.spec;
    // A generator of its own, so that the number of cells and tables walked in layHotspots has no
    // influence on the flight.
    Random random(p.seed * 7919 + 13);
    const double lat0 = p.originLat * kPi / 180, lon0 = p.originLon * kPi / 180;
    for (int line = 0; line < p.lines; ++line)
        for (int s = 0; s < p.shotsPerLine; ++s) {
            PlantShot shot{};
            // Even lines are flown north (or east), odd ones back.
            const bool forward = line % 2 == 0;
            const double along = (forward ? s : p.shotsPerLine - 1 - s) * p.shotSpacing;
            const double across = line * p.lineSpacing;
            double heading = forward ? 0.0 : kPi;
            if (p.lineDirection == PlantLines::NorthSouth) {
                shot.x = across;
                shot.y = along;
            } else {
                shot.x = along;
                shot.y = across;
                // A quarter turn from north to east; on the way back this gives 3 pi/2, which is
                // west.
                heading += kPi / 2;
            }
            shot.heading = heading + random.between(-p.headingJitter, p.headingJitter);
            // The jittered height goes into both the scale of the frame and gpsHeight below, so
            // the two agree for a shot. The heading is drawn first; swapping the draws would
            // change the flight of a given seed.
            shot.height = p.height + random.between(-p.heightJitter, p.heightJitter);
            double lat, lon;
            // North is passed before east, the reverse of the x, y order used in this code.
            xy2bl(shot.y, shot.x, lat0, lon0, lat0, lon0, &lat, &lon);
            shot.latitude = lat * 180 / kPi;
            shot.longitude = lon * 180 / kPi;
            shot.gpsHeight = p.groundGpsHeight + shot.height;
            plant.shots.push_back(shot);
        }
}

// The four corners of a cell in frame pixels, top-left first and clockwise
// on the screen.
std::vector<cv::Point> cellCorners(const PlantTruth& plant, int k, const Layout& l, double u0, double v0)
{
    const PlantSpec& p = plant.spec;
    // Half the gap is taken off on each side, so that two neighbours together leave a whole one. A
    // default cell of 1.6 m by 1.0 m gives a polygon of 1.54 m by 0.94 m.
    const double g = p.cellGap / 2;
    const double us[2] = {u0 + g, u0 + p.cellLong - g}, vs[2] = {v0 + g, v0 + p.cellShort - g};
    std::vector<cv::Point2d> c;
    for (int a : {0, 1})
        for (int b : {0, 1}) {
            const cv::Point2d ground = fromRow(l, us[a], vs[a ? 1 - b : b]);
            c.push_back(plantFramePoint(plant, k, ground.x, ground.y));
        }
    cv::Point2d centre = (c[0] + c[1] + c[2] + c[3]) / 4;
    // Frame y points down, so rising atan2 angles run clockwise on the screen. The angular order
    // holds whatever the heading and azimuth are.
    std::sort(c.begin(), c.end(), [&](const cv::Point2d& a, const cv::Point2d& b) {
        return std::atan2(a.y - centre.y, a.x - centre.x) < std::atan2(b.y - centre.y, b.x - centre.x);
    });
    // The top-left corner is the one with the smallest x + y. Starting there and wrapping round
    // modulo 4 keeps the clockwise order.
    size_t first = 0;
    for (size_t n = 1; n < 4; ++n)
        if (c[n].x + c[n].y < c[first].x + c[first].y)
            first = n;
    std::vector<cv::Point> out;
    for (size_t n = 0; n < 4; ++n) {
        // Rounding comes last, so that sorting and the choice of the first corner work on the
        // exact positions.
        const cv::Point2d& q = c[(first + n) % 4];
        out.push_back(cv::Point(static_cast<int>(std::lround(q.x)), static_cast<int>(std::lround(q.y))));
    }
    return out;
}

// The distance is measured on the ground, in metres, and the rim belongs to the spot. plantFrame
// and frameTruth share this test, so the pixels painted hot and the pixels expected to be found
// are the same ones.
bool inSpot(const PlantTruth& plant, const PlantHotspot& h, const cv::Point2d& g)
{
    const double r = plant.spec.hotspotRadius;
    return (g.x - h.x) * (g.x - h.x) + (g.y - h.y) * (g.y - h.y) <= r * r;
}

// Collects the cell polygons of shot k and the first accepted pixel of each hotspot. It writes
// nothing but plant.frames[k], which must already exist; that lets makePlant call it from several
// threads at once.
void frameTruth(PlantTruth& plant, int k)
{
    const PlantSpec& p = plant.spec;
    const Layout l = layoutOf(p);
    const int w = p.frameWidth, h = p.frameHeight;
    PlantFrameTruth truth;
    double uMin = 1e300, uMax = -1e300, vMin = 1e300, vMax = -1e300;
    for (int px : {0, w})
        for (int py : {0, h}) {
            const cv::Point2d g = plantGroundPoint(plant, k, px, py);
            double u, v;
            toRow(l, g.x, g.y, &u, &v);
            uMin = std::min(uMin, u);
            uMax = std::max(uMax, u);
            vMin = std::min(vMin, v);
            vMax = std::max(vMax, v);
        }
    // Starting one row and one table early merely adds candidates; the box test below drops those
    // outside the frame.
    for (int r = static_cast<int>(std::floor(vMin / l.rowPitch)) - 1; r * l.rowPitch <= vMax; ++r)
        for (int t = static_cast<int>(std::floor(uMin / l.tablePeriod)) - 1; t * l.tablePeriod <= uMax; ++t)
            for (int ci = 0; ci < p.cellsPerRow; ++ci)
                for (int cj = 0; cj < p.cellRows; ++cj) {
                    std::vector<cv::Point> corners =
                        cellCorners(plant, k, l, t * l.tablePeriod + ci * p.cellLong, r * l.rowPitch + cj * p.cellShort);
                    // The test uses the upright box around the polygon, so a turned cell may be
                    // listed when just its box overlaps the frame. boundingRect counts the last
                    // pixel as well, so a box that ends at pixel 0 still passes.
                    const cv::Rect box = cv::boundingRect(corners);
                    if (box.x < w && box.y < h && box.x + box.width > 0 && box.y + box.height > 0)
                        truth.cells.push_back(corners);
                }

    // Painted from the rounded polygons stored in truth.cells rather than from plantTemperature,
    // so the panel test follows the polygons a detector would be given.
    cv::Mat mask(h, w, CV_8UC1, cv::Scalar(0));
    if (!truth.cells.empty())
        cv::fillPoly(mask, truth.cells, cv::Scalar(255), cv::LINE_8);
    // Checks the 5 x 5 pixels around a point. Pixels beyond the frame are passed over, so a point
    // near the edge is judged by the part of its block that lies inside.
    auto blockOnPanels = [&](int x, int y) {
        for (int yy = y - kPanelMargin; yy <= y + kPanelMargin; ++yy)
            for (int xx = x - kPanelMargin; xx <= x + kPanelMargin; ++xx)
                if (xx >= 0 && yy >= 0 && xx < w && yy < h && mask.at<uchar>(yy, xx) == 0)
                    return false;
        return true;
    };
    // Radius of the spot in pixels plus a margin of two: at 30 m and 640 pixels, 0.1 m gives 2.6 +
    // 2 = 4.6 pixels.
    const double reach = p.hotspotRadius / metresPerPixel(plant, k) + 2;
    for (size_t n = 0; n < plant.hotspots.size(); ++n) {
        const PlantHotspot& spot = plant.hotspots[n];
        const cv::Point2d centre = plantFramePoint(plant, k, spot.x, spot.y);
        if (centre.x < -reach || centre.y < -reach || centre.x > w + reach || centre.y > h + reach)
            continue;
        // A ground spot starts with its panel search marked as done, so it can never enter
        // onPanels.
        bool whole = false, panel = !spot.onPanel;
        for (int y = std::max(0, int(std::floor(centre.y - reach))); y <= std::min(h - 1, int(centre.y + reach)); ++y)
            for (int x = std::max(0, int(std::floor(centre.x - reach))); x <= std::min(w - 1, int(centre.x + reach));
                 ++x) {
                // Pixels in the first column and first row are never accepted, even when the spot
                // covers them.
                if (!inSpot(plant, spot, plantGroundPoint(plant, k, x, y)) || x == 0 || y == 0)
                    continue;
                if (!whole) {
                    truth.wholeFrame.push_back(PlantFramePoint{static_cast<int>(n), x, y});
                    whole = true;
                }
                // Searched apart from the whole-frame point: near a cell edge the first hot pixel
                // may fail the block test, and a later pixel of the same spot is taken here.
                if (!panel && mask.at<uchar>(y, x) != 0 && blockOnPanels(x, y)) {
                    truth.onPanels.push_back(PlantFramePoint{static_cast<int>(n), x, y});
                    panel = true;
                }
            }
    }
    // The loop above goes by hotspot number, so the points have to be put in order of row and then
    // column afterwards.
    auto scanOrder = [](const PlantFramePoint& a, const PlantFramePoint& b) {
        return a.y != b.y ? a.y < b.y : a.x < b.x;
    };
    std::sort(truth.wholeFrame.begin(), truth.wholeFrame.end(), scanOrder);
    std::sort(truth.onPanels.begin(), truth.onPanels.end(), scanOrder);
    plant.frames[k] = truth;
}

tm shotTime(int k)
{
    tm t{};
    t.tm_year = 119;
    t.tm_mon = 4;
    t.tm_mday = 1;
    t.tm_hour = 10;
    t.tm_min = 20;
    // May fall outside 0 to 59; mktime carries it over. Shot 20 gives 70 seconds, which becomes
    // 10:21:10, and k = -10 gives 10:20:10.
    t.tm_sec = 30 + 2 * k;
    t.tm_isdst = -1;
    mktime(&t);
    // mktime fills in these fields as well. Clearing them leaves the date and the clock time,
    // without a daylight flag that depends on the machine's time zone.
    t.tm_wday = t.tm_yday = t.tm_isdst = 0;
    return t;
}

// Five lines from 10:20:10 to 10:20:18, ahead of the first shot at 10:20:30. Their height is the
// ground's GPS height, so gpsHeight minus this level gives the height above the ground.
std::vector<std::string> calibrationLog(const PlantSpec& p)
{
    std::vector<std::string> lines;
    for (int n = 0; n < 5; ++n) {
        FramePicture ground{};
        ground.latitude = p.originLat;
        ground.longitude = p.originLon;
        ground.height = p.groundGpsHeight;
        ground.time = shotTime(-10 + n);
        lines.push_back(resultLineFor(ground));
    }
    return lines;
}

bool writeTruthFile(const std::wstring& path, const PlantTruth& plant)
{
    std::string text = "# shot,k,x,y,heading,height,latitude,longitude\n";
    char line[256];
    for (size_t k = 0; k < plant.shots.size(); ++k) {
        const PlantShot& s = plant.shots[k];
        // Nine decimals of a degree resolve about 0.1 mm on the ground, in line with the four
        // decimals of the metre values.
        snprintf(line, sizeof line, "shot,%d,%.4f,%.4f,%.6f,%.4f,%.9f,%.9f\n", static_cast<int>(k), s.x, s.y,
                 s.heading, s.height, s.latitude, s.longitude);
        text += line;
    }
    text += "# hotspot,n,x,y,onPanel\n";
    for (size_t n = 0; n < plant.hotspots.size(); ++n) {
        const PlantHotspot& h = plant.hotspots[n];
        snprintf(line, sizeof line, "hotspot,%d,%.4f,%.4f,%d\n", static_cast<int>(n), h.x, h.y, h.onPanel ? 1 : 0);
        text += line;
    }
    return writeFileBytes(path, text);
}

// Gives degrees (part 0), minutes (part 1) or seconds (otherwise) of an angle: 35.51 becomes 35,
// 30 and 36000000/1000000. The value must not be negative, since the parts are unsigned.
Rational degreesPart(double value, int part)
{
    const double degrees = std::floor(value);
    const double minutes = std::floor((value - degrees) * 60);
    const double seconds = ((value - degrees) * 60 - minutes) * 60;
    if (part == 0)
        return Rational(static_cast<uint32_t>(degrees), 1);
    if (part == 1)
        return Rational(static_cast<uint32_t>(minutes), 1);
    return Rational(static_cast<uint32_t>(std::lround(seconds * 1000000)), 1000000);
}

}  // namespace

PlantSpec lineOfThreeShots()
{
    PlantSpec spec;
    spec.lines = 1;
    spec.shotsPerLine = 3;
    // Half the default width over the same view doubles the pixel size: at 30 m about 0.078 m, so
    // a hotspot of 0.1 m radius reaches just 1.3 pixels from its centre.
    spec.frameWidth = 320;
    spec.frameHeight = 256;
    return spec;
}

PlantTruth makePlant(const PlantSpec& spec)
{
    PlantTruth plant;
    plant.spec = spec;
    layHotspots(plant);
    flyOver(plant);
    // Sized before the parallel loop, so that the threads assign to separate elements and the
    // vector never moves.
    plant.frames.resize(plant.shots.size());
#pragma omp parallel for
    for (int k = 0; k < static_cast<int>(plant.shots.size()); ++k)
        frameTruth(plant, k);
    return plant;
}

// Gives the temperature without hotspots, which plantFrame lays over it. The point is folded into
// one table period and then into one cell, so the plant goes on without end in all directions.
double plantTemperature(const PlantTruth& plant, double x, double y)
{
    const PlantSpec& p = plant.spec;
    const Layout l = layoutOf(p);
    double u, v;
    toRow(l, x, y, &u, &v);
    // floor keeps the remainder positive for negative v: with a pitch of 4 m, v = -0.5 folds to
    // 3.5, which lies in the gap beyond a table 3 m deep.
    const double lv = v - std::floor(v / l.rowPitch) * l.rowPitch;
    const double lu = u - std::floor(u / l.tablePeriod) * l.tablePeriod;
    if (lv >= l.tableDepth || lu >= l.tableLength)
        return p.groundTemp;
    const double a = lu - std::floor(lu / p.cellLong) * p.cellLong;
    const double b = lv - std::floor(lv / p.cellShort) * p.cellShort;
    const double g = p.cellGap / 2;
    // The outer rim of a table counts as gap too, half a gap wide, because the test is made per
    // cell.
    if (a < g || a > p.cellLong - g || b < g || b > p.cellShort - g)
        return p.gapTemp;
    return p.panelTemp;
}

// Turns the offset from the frame's centre by the heading and scales it. y is subtracted because
// frame rows run downwards: at heading 0 and 30 m, the top centre of a 640 x 512 frame lies about
// 9.94 m north of the shot.
cv::Point2d plantGroundPoint(const PlantTruth& plant, int k, double px, double py)
{
    const PlantShot& s = plant.shots[k];
    const double m = metresPerPixel(plant, k);
    const double dx = px - plant.spec.frameWidth / 2, dy = py - plant.spec.frameHeight / 2;
    const double c = std::cos(s.heading), sn = std::sin(s.heading);
    return cv::Point2d(s.x + m * (dx * c - dy * sn), s.y - m * (dx * sn + dy * c));
}

// Undoes plantGroundPoint by scaling first and then turning the other way. The result is not
// rounded and may lie outside the frame, so callers test it themselves.
cv::Point2d plantFramePoint(const PlantTruth& plant, int k, double x, double y)
{
    const PlantShot& s = plant.shots[k];
    const double m = metresPerPixel(plant, k);
    const double a = (x - s.x) / m, b = -(y - s.y) / m;
    const double c = std::cos(s.heading), sn = std::sin(s.heading);
    return cv::Point2d(a * c + b * sn + plant.spec.frameWidth / 2, -a * sn + b * c + plant.spec.frameHeight / 2);
}

std::vector<float> plantFrame(const PlantTruth& plant, int k)
{
    const int w = plant.spec.frameWidth, h = plant.spec.frameHeight;
    std::vector<float> frame(static_cast<size_t>(w) * h);
    // Spots that cannot touch the frame are sorted out once, which keeps the test per pixel short.
    // The pointers refer to plant.hotspots, which must not change meanwhile.
    std::vector<const PlantHotspot*> nearby;
    const double reach = plant.spec.hotspotRadius / metresPerPixel(plant, k) + 2;
    for (const PlantHotspot& spot : plant.hotspots) {
        const cv::Point2d c = plantFramePoint(plant, k, spot.x, spot.y);
        if (c.x > -reach && c.y > -reach && c.x < w + reach && c.y < h + reach)
            nearby.push_back(&spot);
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const cv::Point2d g = plantGroundPoint(plant, k, x, y);
            double t = plantTemperature(plant, g.x, g.y);
            for (const PlantHotspot* spot : nearby)
                if (inSpot(plant, *spot, g))
                    t = plant.spec.hotspotTemp;
            frame[x + static_cast<size_t>(w) * y] = static_cast<float>(t);
        }
    return frame;
}

bool writePlantFolder(const std::wstring& folder, const PlantTruth& plant)
{
    const PlantSpec& p = plant.spec;
    ConvertedFolderSpec spec;
    for (size_t k = 0; k < plant.shots.size(); ++k) {
        const PlantShot& s = plant.shots[k];
        FramePicture picture{};
        picture.latitude = s.latitude;
        picture.longitude = s.longitude;
        picture.height = s.gpsHeight;
        picture.time = shotTime(static_cast<int>(k));
        picture.microseconds = 250000;
        spec.pictures.push_back(picture);
    }
    spec.frameWidth = p.frameWidth;
    spec.frameHeight = p.frameHeight;
    // No frames are asked for here, as the loop below writes the rendered ones.
    spec.frameCount = 0;
    spec.calibrationLines = calibrationLog(p);
    bool ok = writeConvertedFolder(folder, spec);
    const int count = static_cast<int>(plant.shots.size());
    // Failures are counted through the reduction, so the threads share no flag. One failed file
    // does not stop the others, but the truth file is written only when everything before it
    // succeeded.
    int failed = 0;
#pragma omp parallel for reduction(+ : failed)
    for (int k = 0; k < count; ++k) {
        const std::vector<float> frame = plantFrame(plant, k);
        std::vector<short> values(frame.size());
        // Stored in hundredths of a degree: 35.0 becomes 3500. A short therefore ends at 327.67
        // degrees.
        for (size_t n = 0; n < frame.size(); ++n)
            values[n] = static_cast<short>(std::lround(frame[n] * 100));
        wchar_t name[32];
        swprintf(name, 32, L"T%05dIR.dat", k + 1);
        failed += !writeFileBytes(folder + L"\\" + name, datFrameBytes(p.frameWidth, p.frameHeight, values));
    }
    return ok && failed == 0 && writeTruthFile(folder + L"\\PlantTruth.txt", plant);
}

bool writeRawPlantFolder(const std::wstring& folder, const PlantTruth& plant)
{
    const PlantSpec& p = plant.spec;
    const int count = static_cast<int>(plant.shots.size());
    int failed = 0;
#pragma omp parallel for reduction(+ : failed)
    for (int k = 0; k < count; ++k) {
        const PlantShot& s = plant.shots[k];
        RawTiffSpec tiff;
        tiff.width = static_cast<uint16_t>(p.frameWidth);
        tiff.height = static_cast<uint16_t>(p.frameHeight);
        for (int part = 0; part < 3; ++part) {
            tiff.latitude[part] = degreesPart(s.latitude, part);
            tiff.longitude[part] = degreesPart(s.longitude, part);
        }
        // Millimetres over 1000, so 130.25 m becomes 130250/1000. The numerator is unsigned, so
        // the GPS height must not be negative.
        tiff.gpsAltitude = Rational(static_cast<uint32_t>(std::lround(s.gpsHeight * 1000)), 1000);
        char altitude[32];
        // The plus sign is fixed text, which suits heights of zero or more.
        snprintf(altitude, sizeof altitude, "+%.3f", s.height);
        tiff.xmp = xmpAttributeAltitude(altitude);
        tiff.taken = shotTime(k);
        const std::vector<float> frame = plantFrame(plant, k);
        tiff.samples.resize(frame.size());
        // Degrees Celsius become kelvin and then counts: 25.0 gives 298.15 / 0.04 = 7453.75,
        // stored as 7454, which reads back as 25.01. Rounding costs at most half a count, 0.02
        // degrees.
        for (size_t n = 0; n < frame.size(); ++n)
            tiff.samples[n] = static_cast<uint16_t>(std::lround((frame[n] + kKelvin) / kRawUnit));
        failed += !writeFileBytes(folder + L"\\" + rawTiffName(k), tiffBytes(tiff));
        // A plain grey pattern: the factor copies one byte into three channels, so pixel (10, 10)
        // gives 80 in each.
        failed += !saveJpeg(folder + L"\\" + rawVisibleName(k), 160, 120,
                            [](int x, int y) { return unsigned((x * 5 + y * 3) & 0xFF) * 0x010101u; });
    }
    // The frames carry the height above the take-off point on the plant's
    // ground (XMP relative altitude), which the reader prefers to the GPS
    // altitude: a calibration log would be subtracted from it a second time.
    return failed == 0 && writeTruthFile(folder + L"\\PlantTruth.txt", plant);
}
