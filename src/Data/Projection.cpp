#include "Projection.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

const double kM0 = 0.9999;
const double kA = 6378137.0;
const double kE = 0.08181919084262149;
const double kE2nd = 0.08209443794969568;
// Fewer metres per radian than the ellipsoid has anywhere, so that a distance
// divided by it overestimates the angle it spans.
const double kMinMetresPerRadian = 6.0e6;
// Extra width of the search interval on each side, radians (about 6 km).
const double kSearchPad = 1.0e-3;
// Latitude-longitude rounds: the northing depends on the longitude only
// through its square, so each round shrinks the error by about 1e-3.
const int kInverseRounds = 4;

// One 32-step bisection over [lo, hi] for the largest probe whose
// `coordinate` does not exceed `target`; returns the last probe.
template <typename Coordinate>
double bisect(double target, double lo, double hi, Coordinate coordinate)
{
    const double steps = 4294967296.0;  // 2^32
    uint32_t acc = 0;
    double probe = lo;
    for (int k = 31; k >= 0; --k) {
        const uint32_t bit = uint32_t(1) << k;
        probe = lo + double(uint32_t(acc + bit)) * (hi - lo) / steps;
        if (target >= coordinate(probe))
            acc += bit;
    }
    return probe;
}

}  // namespace

double getMeridianArcLength(double phi)
{
    return 6367449.145823415 * phi - 16038.508662971066 * std::sin(2 * phi) +
           16.834325669605253 * std::sin(4 * phi) - 0.021984404062670982 * std::sin(6 * phi) +
           0.000031148428141433914 * std::sin(8 * phi) -
           0.00000004602846181679847 * std::sin(10 * phi) +
           6.977712069699985e-11 * std::sin(12 * phi) - 1.0755572494439918e-13 * std::sin(14 * phi) +
           1.6271861509763309e-16 * std::sin(16 * phi);
}

void ll2xy(double lat, double lon, double lat0, double lon0, double* north, double* east)
{
    const double dl = lon - lon0;
    const double t = std::tan(lat);
    const double c = std::cos(lat);
    const double eta2 = (kE2nd * c) * (kE2nd * c);
    const double eta4 = eta2 * eta2;
    const double s = std::sin(lat);
    const double n = kA / std::sqrt(1 - kE * kE * s * s);
    const double t2 = t * t, t4 = t2 * t2, t6 = t4 * t2;
    const double c2 = c * c, c3 = c2 * c, c4 = c2 * c2, c5 = c4 * c, c6 = c4 * c2, c7 = c6 * c,
                 c8 = c4 * c4;
    const double dl2 = dl * dl, dl3 = dl2 * dl, dl4 = dl2 * dl2, dl5 = dl4 * dl, dl6 = dl4 * dl2,
                 dl7 = dl6 * dl, dl8 = dl4 * dl4;

    double x = getMeridianArcLength(lat) - getMeridianArcLength(lat0);
    x += n * t * c2 * dl2 / 2;
    x += n * t * c4 * (5 - t2 + 9 * eta2 + 4 * eta4) * dl4 / 24;
    x += n * t * c6 * (61 - 58 * t2 + t4 + 270 * eta2 - 330 * t2 * eta2) * dl6 / 720;
    x += n * t * c8 * (1385 - 3111 * t2 + 543 * t4 - t6) * dl8 / 40320;

    double y = n * c * dl;
    y += n * c3 * (1 - t2 + eta2) * dl3 / 6;
    y += n * c5 * (5 - 18 * t2 + t4 + 14 * eta2 - 58 * t2 * eta2) * dl5 / 120;
    y += n * c7 * (61 - 479 * t2 + 179 * t4 - t6) * dl7 / 5040;

    *north = kM0 * x;
    *east = kM0 * y;
}

void xy2bl(double north, double east, double lat0, double lon0, double latMax, double lonMax,
           double* lat, double* lon)
{
    // The interval must hold the point itself, wherever it lies relative to
    // the box: widen the box by more than the point's angular distance.
    const double latReach = std::fabs(north) / kMinMetresPerRadian + kSearchPad;
    const double cosLat = std::max(std::cos(std::max(std::fabs(lat0), std::fabs(latMax)) + latReach), 1e-3);
    const double lonReach = std::fabs(east) / (kMinMetresPerRadian * cosLat) + kSearchPad;
    const double latLo = std::min(lat0, latMax) - latReach;
    const double latHi = std::max(lat0, latMax) + latReach;
    const double lonLo = std::min(lon0, lonMax) - lonReach;
    const double lonHi = std::max(lon0, lonMax) + lonReach;

    double phi = lat0;
    double lambda = lon0;
    for (int round = 0; round < kInverseRounds; ++round) {
        phi = bisect(north, latLo, latHi, [&](double probe) {
            double n, e;
            ll2xy(probe, lambda, lat0, lon0, &n, &e);
            return n;
        });
        lambda = bisect(east, lonLo, lonHi, [&](double probe) {
            double n, e;
            ll2xy(phi, probe, lat0, lon0, &n, &e);
            return e;
        });
    }
    *lat = phi;
    *lon = lambda;
}
