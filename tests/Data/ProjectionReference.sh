#!/bin/sh
# Regenerates ProjectionReference.inc from PROJ (Debian packages proj-bin and bc):
#   tests/Data/ProjectionReference.sh > tests/Data/ProjectionReference.inc
# Rows {lat0, lon0, lat, lon, north, east}: degrees, and metres of PROJ's
# transverse Mercator on WGS 84 with scale 0.9999 about (lat0, lon0).
echo "// Made by tests/Data/ProjectionReference.sh with $(proj 2>&1 | head -n 1 | tr -d '\n')."
echo "// {lat0, lon0, lat, lon, north, east}: degrees, metres."
for origin in "35.1 139.2" "43.05 141.35" "-33.9 18.4"; do
  set -- $origin
  lat0=$1; lon0=$2
  for d in "0 0" "0.001 0" "0.0004 0.0007" "-0.003 0.002" "0.02 -0.015" \
           "0.05 0.06" "-0.06 0.07" "0.089 0" "0 0.109" "-0.063 -0.077" "0.07 -0.05" "0.0001 0.1"; do
    set -- $d
    lat=$(echo "$lat0 + $1" | bc -l); lon=$(echo "$lon0 + $2" | bc -l)
    echo "$lon $lat" | proj -f %.6f +proj=tmerc +ellps=WGS84 +lat_0=$lat0 +lon_0=$lon0 +k_0=0.9999 +x_0=0 +y_0=0 |
      { read e n; echo "{$lat0, $lon0, $lat, $lon, $n, $e},"; }
  done
done
