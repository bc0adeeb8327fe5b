// The line-model cell finder: panel cells of a whole grey picture as the
// rectangles of the picture's dark grid lines that match a cell model. It
// works in the picture's own orientation. Coordinates are picture pixels.
#pragma once

#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>

#include "DetectTypes.h"

namespace PanelDetector {

// A crossing of a near-horizontal and a near-vertical segment (x1, y1, x2, y2).
struct InterPoint2f {
  cv::Point2f point;
  cv::Vec4f horizontal;
  cv::Vec4f vertical;
};

// Order by the crossing's truncated x, then its truncated y.
bool PointSort(const InterPoint2f& a, const InterPoint2f& b);

// Cells of the prepared pictures of the panel finder (8-bit grey: grey before
// and blurred after equalisation, of one size), appended to rects with their
// corners top-left, top-right, bottom-right, bottom-left. Prints the model's
// size on standard output. Bad input or any failure appends nothing.
void findLineModelCells(const cv::Mat& grey, const cv::Mat& blurred, std::vector<RectF>& rects);

// Appends the rectangles of the segments that match the smallest cell model;
// nothing without a model. The picture is not read.
void getPanels(const cv::Mat& picture, std::vector<RectF>& rects, std::vector<cv::Vec4f> horizontal,
               std::vector<cv::Vec4f> vertical);
// Removes the segments whose squared length is below minLengthPow (px^2).
void removeShortLines(std::vector<cv::Vec4f>& segments, float minLengthPow);
// The smallest near-rectangle (corners top-left, top-right, bottom-right,
// bottom-left) of two horizontal and two vertical segments whose squared width
// exceeds minWidthPow and whose squared sides fit rectLengthRatio; widthPow and
// lengthPow start as the largest acceptable sizes and hold the model's. The
// perpendicularity tolerance (cosine) grows from firstTolerance by 0.01 up to
// 0.04 until a model is found; model stays empty without one.
void findRectangleModel(const std::vector<cv::Vec4f>& horizontal, const std::vector<cv::Vec4f>& vertical,
                        std::vector<cv::Point2f>& model, float minWidthPow, float& widthPow, float& lengthPow,
                        float sideFactor, float firstTolerance);
// Smaller and larger squared length of the top side (0-1) and left side (0-3).
void getWidthLengthPow(const cv::Point2f corners[4], float& widthPow, float& lengthPow);
// Appends the crossings of near-perpendicular pairs (|cosine| below
// tolerance) whose boxes meet (horizontal widened by margin), those within
// both segments only when withinBoth; then sorts the list by PointSort.
void getLinesIntersectionPoints(const std::vector<cv::Vec4f>& horizontal, const std::vector<cv::Vec4f>& vertical,
                                std::vector<InterPoint2f>& crossings, float tolerance, float margin, bool withinBoth);
// As getLinesIntersectionPoints, in the order of the pairs (horizontal outer).
void appendCrossings(const std::vector<cv::Vec4f>& horizontal, const std::vector<cv::Vec4f>& vertical,
                     std::vector<InterPoint2f>& crossings, float tolerance, float margin, bool withinBoth);
// Prints the model width, then getRects over every crossing.
void findRects(const std::vector<InterPoint2f>& crossings, std::vector<std::vector<InterPoint2f>>& groups,
               float widthPow, float lengthPow, float sideFactor, float tolerance);
// At most one group (top-left, top-right, bottom-left, bottom-right) per
// starting crossing: its top side matches lengthPow, its left side widthPow.
void getRects(float widthPow, float lengthPow, const std::vector<InterPoint2f>& crossings, int count,
              std::vector<std::vector<InterPoint2f>>& groups, float sideFactor, float tolerance);
// True when the two crossings share a segment (exact coordinates).
bool isOnLine(const InterPoint2f& a, const InterPoint2f& b);
// One RectF per group, corners top-left, top-right, bottom-right, bottom-left.
void convertRects(const std::vector<std::vector<InterPoint2f>>& groups, std::vector<RectF>& rects);
// When gValidateCell is set, keeps the rectangles that pass the window check
// (corners refined) and agree in side ratio and size; the picture is 8-bit grey.
void validateCells(const std::uint8_t* data, int step, int width, int height, std::vector<RectF>& rects);
// The window check of one rectangle; on success its corners become the
// crossings of the window's borders.
bool checkCell(const std::uint8_t* data, int step, int width, int height, RectF& rect);
// Signed cosine of the angle between the directions of two segments.
float getDot(const cv::Vec4f& a, const cv::Vec4f& b);
void getDot(const cv::Vec4f& a, const cv::Vec4f& b, float& out);
// With a = |value|: a < tolerance when reference is 0, else
// reference / tolerance < a < reference * tolerance.
bool checkPositiveNumber(float value, float reference, float tolerance);

}  // namespace PanelDetector
