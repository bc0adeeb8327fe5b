// Plane projection of the data's positions: the Gauss-Krueger form of the
// transverse Mercator projection on the WGS 84 ellipsoid, scale 0.9999.
// Angles in radians, distances in metres.
#pragma once

const double kPi = 3.141592653589793;

// Northing and easting of (lat, lon) about the origin (lat0, lon0), whose
// meridian is the central meridian.
void ll2xy(double lat, double lon, double lat0, double lon0, double* north, double* east);

// The inverse of ll2xy by bisection inside the box [lat0, latMax] x
// [lon0, lonMax]: 32 steps for the latitude on the origin's meridian, then 32
// for the longitude. Points outside the box come out at its edge.
void xy2bl(double north, double east, double lat0, double lon0, double latMax, double lonMax,
           double* lat, double* lon);
