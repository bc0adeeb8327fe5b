#include <gtest/gtest.h>

#include <cmath>

#include "Projection.h"

namespace {

struct ReferencePoint {
    double lat0, lon0, lat, lon, north, east;
};

const ReferencePoint kReference[] = {
#include "ProjectionReference.inc"
};

double rad(double degrees) { return degrees * kPi / 180.0; }
double deg(double radians) { return radians * 180.0 / kPi; }

TEST(Projection, ll2xyMatchesProjWithinATenthOfAMillimetre)
{
    for (const ReferencePoint& p : kReference) {
        double north = 0, east = 0;
        ll2xy(rad(p.lat), rad(p.lon), rad(p.lat0), rad(p.lon0), &north, &east);
        EXPECT_NEAR(north, p.north, 1e-4) << p.lat << " " << p.lon;
        EXPECT_NEAR(east, p.east, 1e-4) << p.lat << " " << p.lon;
    }
}

// The pictures' box is a few metres wide at the origin; every reference
// point but the origin lies outside it, up to 10 km away on every side.
TEST(Projection, xy2blInvertsProjPointsOutsideThePictureBox)
{
    for (const ReferencePoint& p : kReference) {
        double lat = 0, lon = 0;
        xy2bl(p.north, p.east, rad(p.lat0), rad(p.lon0), rad(p.lat0 + 0.0002), rad(p.lon0 + 0.0002), &lat,
              &lon);
        EXPECT_NEAR(deg(lat), p.lat, 1e-8) << p.lat << " " << p.lon;
        EXPECT_NEAR(deg(lon), p.lon, 1e-8) << p.lat << " " << p.lon;
    }
}

// Before the mend the search stopped at the box edge: a hotspot 30 m beyond
// the outermost picture centre came out on that centre's latitude.
TEST(Projection, xy2blBeyondTheOutermostPictureIsNotClampedToTheBox)
{
    const double lat0 = rad(35.1), lon0 = rad(139.2);
    const double latMax = rad(35.101), lonMax = rad(139.201);
    double north = 0, east = 0;
    ll2xy(latMax + rad(0.0003), lonMax + rad(0.0004), lat0, lon0, &north, &east);
    double lat = 0, lon = 0;
    xy2bl(north, east, lat0, lon0, latMax, lonMax, &lat, &lon);
    EXPECT_NEAR(deg(lat), 35.1013, 1e-9);
    EXPECT_NEAR(deg(lon), 139.2014, 1e-9);
}

TEST(Projection, originAndAThousandthOfADegreeNorth)
{
    double north = 1, east = 1;
    ll2xy(rad(35), rad(139), rad(35), rad(139), &north, &east);
    EXPECT_DOUBLE_EQ(north, 0);
    EXPECT_DOUBLE_EQ(east, 0);
    ll2xy(rad(35.001), rad(139), rad(35), rad(139), &north, &east);
    EXPECT_NEAR(north, 110.93, 0.005);
    EXPECT_DOUBLE_EQ(east, 0);
}

struct InverseCase {
    double lat, lon;  // degrees
};

// Inside a box of 0.001 degrees, on the origin's meridian and east of it:
// the pair is searched together, so the latitude does not come out north of
// the point as the northing on the meridian alone would put it.
TEST(Projection, xy2blReturnsPointsInsideTheBoxToWithinMicrometres)
{
    const double lat0 = rad(35.1), lon0 = rad(139.2);
    const double latMax = rad(35.101), lonMax = rad(139.201);
    const InverseCase cases[] = {{35.1, 139.2},       {35.1003, 139.2},     {35.101, 139.2},
                                 {35.1, 139.201},     {35.1003, 139.2008},  {35.1009, 139.2001},
                                 {35.10005, 139.2005}};
    for (const InverseCase& c : cases) {
        double north = 0, east = 0;
        ll2xy(rad(c.lat), rad(c.lon), lat0, lon0, &north, &east);
        double lat = 0, lon = 0;
        xy2bl(north, east, lat0, lon0, latMax, lonMax, &lat, &lon);
        // 1e-12 rad is about 6 micrometres on the ground.
        EXPECT_NEAR(lat, rad(c.lat), 1e-12) << c.lat << " " << c.lon;
        EXPECT_NEAR(lon, rad(c.lon), 1e-12) << c.lat << " " << c.lon;
    }
}

}  // namespace
