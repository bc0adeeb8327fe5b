// A whole synthetic solar plant flown over by a simulated drone: panel
// tables at a known azimuth on flat ground, hotspots planted at known ground
// positions on cells and on the ground, and a serpentine flight with known
// positions, heights and headings. Written as a converted data folder (and
// as the drone's raw output), with the ground truth kept beside it.
//
// Plant metres: x east, y north of the plant's origin (originLat, originLon).
// A frame pixel (px, py) of a shot at (x, y) with heading theta (radians,
// the frame's turn on the plane as the data model uses it: 0 has the frame's
// top to the north, pi/2 to the east) and height h sees the ground point
//   x + m (dx cos theta - dy sin theta),  y - m (dx sin theta + dy cos theta)
// with dx = px - W/2, dy = py - H/2 (integer halves) and m = 2 tan(22.5 deg) h / W.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <opencv2/core/types.hpp>

// Which way the flight's lines run over the ground.
enum class PlantLines { NorthSouth, EastWest };

struct PlantSpec {
    double originLat = 35.1;   // degrees
    double originLon = 139.2;  // degrees
    // Direction of the panel rows, radians counter-clockwise from east.
    double azimuth = 0.17453292519943295;  // 10 degrees

    // Panel tables: cells of cellLong (along the row) x cellShort metres,
    // cellsPerRow along and cellRows across a table, tables of one row
    // tableBreak apart, rows of tables rowGap apart.
    double cellLong = 1.6;
    double cellShort = 1.0;
    double cellGap = 0.06;  // cooler frame line between the cells of a table
    int cellsPerRow = 12;
    int cellRows = 3;
    double tableBreak = 1.0;
    double rowGap = 1.0;

    double groundTemp = 25.0;
    double panelTemp = 35.0;
    double gapTemp = 31.0;
    double hotspotTemp = 50.0;
    double hotspotRadius = 0.1;  // metres
    // Chance that a cell carries a hotspot; chance per table row and table
    // that the ground beside it does. Hotspots keep minHotspotSpacing apart.
    double panelHotspotChance = 0.02;
    double groundHotspotChance = 0.3;
    double minHotspotSpacing = 4.0;

    // Flight: `lines` lines north and south in turn (lines east of each
    // other), or east and west in turn (lines north of each other), each of
    // `shotsPerLine` shots shotSpacing apart, lines lineSpacing apart,
    // starting at (0, 0).
    PlantLines lineDirection = PlantLines::NorthSouth;
    int lines = 3;
    int shotsPerLine = 3;
    double shotSpacing = 8.0;
    double lineSpacing = 17.0;
    double height = 30.0;        // metres above the ground
    double heightJitter = 1.0;   // +- metres
    double headingJitter = 0.03; // +- radians
    double groundGpsHeight = 100.0;  // GPS height of the ground (calibration log)

    int frameWidth = 640;
    int frameHeight = 512;
    uint32_t seed = 1;
};

struct PlantShot {
    double x, y;        // plant metres
    double heading;     // radians, as above
    double height;      // metres above the ground
    double latitude;    // degrees
    double longitude;   // degrees
    double gpsHeight;   // metres
};

struct PlantHotspot {
    double x, y;  // plant metres
    bool onPanel;
};

// Where detection must report planted hotspot `hotspot` in one frame: the
// first pixel of its spot in scan order that the rules accept.
struct PlantFramePoint {
    int hotspot;
    int x, y;
};

struct PlantFrameTruth {
    // Cells that reach into the frame, four corners in frame pixels.
    std::vector<std::vector<cv::Point>> cells;
    // With the cells as stored polygons (panel hotspots only), and over the
    // whole frame (every hotspot), both in scan order.
    std::vector<PlantFramePoint> onPanels;
    std::vector<PlantFramePoint> wholeFrame;
};

struct PlantTruth {
    PlantSpec spec;
    std::vector<PlantShot> shots;
    std::vector<PlantHotspot> hotspots;
    std::vector<PlantFrameTruth> frames;
};

// Lays out the plant and the flight.
PlantTruth makePlant(const PlantSpec& spec);
// One flight line of three shots with frames of 320 x 256 pixels: the
// picture in the middle has a neighbour on each side.
PlantSpec lineOfThreeShots();

// Temperature (degrees Celsius) of the ground point (x, y) in plant metres.
double plantTemperature(const PlantTruth& plant, double x, double y);
// Ground point of frame pixel (px, py) of shot k, and back.
cv::Point2d plantGroundPoint(const PlantTruth& plant, int k, double px, double py);
cv::Point2d plantFramePoint(const PlantTruth& plant, int k, double x, double y);
// Frame of shot k in degrees Celsius, row-major.
std::vector<float> plantFrame(const PlantTruth& plant, int k);

// Writes the converted folder (result file, ".dat" frames, visible
// placeholders, calibration log) and "PlantTruth.txt" in it; false when a
// file could not be written. GDI+ must be started.
bool writePlantFolder(const std::wstring& folder, const PlantTruth& plant);
// Writes the flight as the drone leaves it: radiometric TIFF frames (DJI
// XT2) with GPS position and altitude and the XMP relative altitude above
// the ground, visible JPEGs, and "PlantTruth.txt". No calibration log: the
// relative altitude already is the height above the ground. GDI+ must be
// started.
bool writeRawPlantFolder(const std::wstring& folder, const PlantTruth& plant);
