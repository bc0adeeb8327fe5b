// Front ends of panel detection: the panel cells of a rendered infrared frame
// and the panel-row direction of a visible picture. Every front end catches
// all errors and gives an empty result, so it may run inside OpenMP loops.
#pragma once

#include <functional>
#include <vector>

#include <opencv2/core.hpp>

#include "DetectTypes.h"

namespace PanelDetector {

using Polygon = std::vector<cv::Point>;
using Polygons = std::vector<Polygon>;

// Panel polygons of src (8-bit, 3 channels blue-green-red, or 4), replacing
// out: four corners per cell in picture pixels, corner 0 top-left, clockwise on
// the screen; rows from the top, each row from left to right. Anything else
// than such a picture, or any failure, gives an empty list.
void findSolarPanels(const cv::Mat& src, Polygons& out);
// The same with the kind of cell finder: 2 the cell detector in three
// orientations; 1 the line-model finder;
// any other value finds nothing.
void findSolarPanels(const cv::Mat& src, Polygons& out, int type);

// Turns the picture in place by degrees (counter-clockwise as displayed) about
// centre, onto a canvas that holds the whole turned picture.
void rotateImg(cv::Mat& picture, float degrees, cv::Point2f centre);
// Maps cells found in the picture turned by rotateImg(-angle in degrees)
// back into the unturned picture of rows x cols; angle in radians.
void rerotateRect(std::vector<Rect3>& cells, const cv::Mat& rotated, cv::Point2f centre, double angle,
                  int rows, int cols);
// Puts each quadrilateral's top-left corner first where the corners tell it.
void sortTopsOfRects(std::vector<RectF>& rects);
// Orders quadrilaterals into rows of touching cells, rows from the top.
void sortRects(std::vector<RectF> rects, std::vector<RectF>& out);
// Removes quadrilaterals without a corner near a corner of another one; out
// must hold the same list as rects.
void removeWrongRect(std::vector<RectF> rects, std::vector<RectF>& out);
// One polygon per quadrilateral, its corners truncated toward zero.
void rectsToPolygons(const std::vector<RectF>& rects, Polygons& out);
bool RectsSort(const RectF& a, const RectF& b);
bool RectsLinesSort(const std::vector<RectF>& a, const std::vector<RectF>& b);

// Reads a picture file as 8-bit blue-green-red; empty when it cannot.
using PictureLoader = std::function<cv::Mat(const wchar_t* path)>;

// Panel-row angle of the picture at path in radians, in (-pi/4, pi/4),
// growing clockwise on the screen; 0 when the picture cannot be read or shows
// no panel side.
double getPanelAngle(const wchar_t* path, const PictureLoader& load);
// The same for a picture in memory (8-bit, 3 or 4 channels blue-green-red).
double getPanelAngle(const cv::Mat& picture);
// Appends the convex near-rectangular quadrilaterals of the picture.
void findSquares(const cv::Mat* picture, Polygons* squares);
// Clears the given lists and fills them with the squares of the typical area
// (panels) and the others.
void findPanels(const cv::Mat* picture, Polygons* others, Polygons* panels);
// Mean angle (radians) of the near-horizontal first two sides of the
// polygons, a side pointing left taken from its end to its start.
double getAngle(const Polygons* polygons);

}  // namespace PanelDetector
