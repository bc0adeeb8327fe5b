// A converted folder flown as a regular grid over planted ground points,
// with the hotspots each picture sees at the pixels its true position gives.
#pragma once
#include <memory>
#include <vector>

#include "DataTypes.h"
#include "ResultData.h"
#include "TempDir.h"

struct LinkPlantSpec {
    int rows = 3;              // flight lines, south to north
    int columns = 4;           // pictures per line, west to east
    double eastStep = 16;      // metres between pictures of a line
    double northStep = 13;     // metres between lines
    double height = 40;        // metres above the calibration point
    double heightSpread = 2;   // heights vary by up to this many metres
    double directionSpread = 0.06;  // directions vary by up to this many radians
    int frameWidth = 640;
    int frameHeight = 512;
    double pointSpacing = 6;   // smallest distance between planted points, metres
    int pointTries = 600;
    unsigned seed = 1;
};

struct LinkPlant {
    TempDir dir{L"plant"};
    std::unique_ptr<ResultData> data;
    // True positions: x, y from GPS, with the fixture's heights and directions.
    std::vector<InternalPositionInfo> truth;
    std::vector<Vector2D> points;
    // pointOf[p][j]: the planted point that hotspot j of picture p shows.
    std::vector<std::vector<int>> pointOf;

    // The hotspot of picture p that shows planted point k, -1 when p does not see it.
    int hotspotOf(int p, int k) const;
    // Planted points seen by at least one picture.
    int seenPointCount() const;
    // Planted points that pictures a and b both see.
    std::vector<int> sharedPoints(int a, int b) const;
};

// Null when the folder could not be written or read.
std::unique_ptr<LinkPlant> makeLinkPlant(const LinkPlantSpec& spec);

// A converted folder of `pictures` pictures with frames of `width` x
// `height` pixels in `dir`, opened; all positions zero. Null when it cannot
// be written or read.
std::unique_ptr<ResultData> makeFlatFolder(const TempDir& dir, int pictures, int width = 640, int height = 32);

// The infrared pixel (rounded) at which a picture at `position` sees the
// ground point g, with base direction 0 and a frame of w x h pixels.
void groundToPixel(const InternalPositionInfo& position, int w, int h, const Vector2D& g, int* x, int* y);

// A deterministic generator of values in [0, 1).
class Lcg {
public:
    explicit Lcg(unsigned seed) : state(seed * 2654435761u + 1) {}
    double next()
    {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / 16777216.0;
    }

private:
    unsigned state;
};
