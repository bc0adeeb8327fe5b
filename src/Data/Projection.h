// Plane projection of the data's positions: the Gauss-Krueger form of the
// transverse Mercator projection on the WGS 84 ellipsoid, scale 0.9999.
// Angles in radians, distances in metres.
#pragma once

const double kPi = 3.141592653589793;

// Northing and easting of (lat, lon) about the origin (lat0, lon0), whose
// meridian is the central meridian.
void ll2xy(double lat, double lon, double lat0, double lon0, double* north, double* east);

// Meridian arc length S(lat) in metres from the equator.
double getMeridianArcLength(double lat);

// The inverse of ll2xy about the origin (lat0, lon0) by bisection (32 steps
// for the latitude, then 32 for the longitude, repeated until the pair
// settles). (latMax, lonMax) is the far corner of the data's box; the search
// interval holds that box, widened on every side by more than the point's own
// distance from the origin, so that points beyond the outermost picture
// centre (footprint edges, hotspots) come out exact instead of at the edge.
void xy2bl(double north, double east, double lat0, double lon0, double latMax, double lonMax,
           double* lat, double* lon);
