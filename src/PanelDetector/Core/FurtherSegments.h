// Further routines of the line-model finder's module: segment predicates and
// transforms, merging and filtering of segments (x1, y1, x2, y2 in picture
// pixels), earlier ways of finding rectangles, and debug pictures.
#pragma once

#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "DetectTypes.h"
#include "LineModelCells.h"

namespace PanelDetector {

// Corners top-left, top-right, bottom-right, bottom-left.
struct RectV {
  cv::Point2f corners[4];
};

// A crossing and the rectangle groups that have it as a corner.
struct TopOf3Rect {
  InterPoint2f top;
  std::vector<std::vector<InterPoint2f>> groups;
};

// A segment with its squared length.
struct DLine {
  float x1 = 0.0f;
  float y1 = 0.0f;
  float x2 = 0.0f;
  float y2 = 0.0f;
  float lengthPow = 0.0f;
};

// Longest first.
bool DLineSort(const DLine& a, const DLine& b);

// Segment predicates and transforms.
// True when the segments cross within both; the crossing goes out.
bool isIntersecting(const cv::Vec4f& a, const cv::Vec4f& b, float& x, float& y);
// (slope, intercept) of the line through the ends.
cv::Vec2f getLineFunction(const cv::Vec4f& s);
// Same sign, and |a| strictly between |b| / factor and |b| * factor.
bool checkTwoNumbers(float a, float b, float factor);
bool isOnLine(const InterPoint2f& crossing, const cv::Vec4f& s);
// a * lower < |p1 p2|^2 < a * upper.
bool isEdge(cv::Point2f p1, cv::Point2f p2, float a, float upper, float lower);
// Signed angle (radians) from a's direction to b's, directions truncated to integers.
float getAngle(const cv::Vec4f& a, const cv::Vec4f& b);
// Writes s with its ends swapped to out when it points toward smaller x
// (alongX) or smaller y; otherwise out stays.
void getPositiveDirect(const cv::Vec4f& s, cv::Vec4f& out, bool alongX);
// The segment spanning p1p2 and p3p4 along x (alongX) or y.
cv::Vec4f mergeLines(cv::Point2f p1, cv::Point2f p2, cv::Point2f p3, cv::Point2f p4, bool alongX);
// True when an end of the shorter segment projects onto the longer one.
bool isStacking(const cv::Vec4f& a, const cv::Vec4f& b);
// The segment's cosine to the x axis (alongX) or y axis is 1 within factor.
bool isSameDirection(bool alongX, const cv::Vec4f& s, float factor);
// a's point and segments become the means of a's and b's.
void mergeTwoPoints(InterPoint2f& a, const InterPoint2f& b);
void getAABB(float x1, float y1, float x2, float y2, float& minX, float& minY, float& maxX, float& maxY);
// b's box overlaps a's box widened by margin.
bool isOverlapAABB(const cv::Vec4f& a, const cv::Vec4f& b, float margin);
bool isPerpendicular(const cv::Vec4f& a, const cv::Vec4f& b, float tolerance);
bool isParaell(const cv::Vec4f& a, const cv::Vec4f& b, float factor);
// The point of a whose x (alongX) or y is closest to that of any point of b;
// out stays when a or b is empty.
void myGetNearestPoint(const std::vector<cv::Point2f>& a, const std::vector<cv::Point2f>& b, cv::Point2f& out,
                       bool alongX);
// Distance of a's first end from b's line.
float distance2ParaellLine(const cv::Vec4f& a, const cv::Vec4f& b);
bool isIncreaseLine(const cv::Vec4f& s, bool alongY);
// Lengthens every segment by n at both ends along x (alongX) or y, on its line.
void extendLines(std::vector<cv::Vec4f>& segments, float n, bool alongX);
void convertTwoNumber(float& a, float& b);
// Every segment with x and y swapped; the angle is not read.
void rotateLines(const std::vector<cv::Vec4f>& segments, std::vector<cv::Vec4f>& out, float angle);
// The crossings of getLinesIntersectionPoints as plain points, unsorted.
void getLinesIntersectionPoints(const std::vector<cv::Vec4f>& horizontal, const std::vector<cv::Vec4f>& vertical,
                                std::vector<cv::Point2f>& points, float tolerance, float margin, bool withinBoth);
// Distance from the line p3p4 of the nearer of p1, p2 (myGetNearestPoint).
float distanceLine2Line(cv::Point2f p1, cv::Point2f p2, cv::Point2f p3, cv::Point2f p4, bool alongX);
// True with index set to the first (slope, intercept) of lines matching line
// within the factors; index -1 otherwise.
bool haveLinesFunct(const cv::Vec2f& line, const std::vector<cv::Vec2f>& lines, int& index, float slopeFactor,
                    float interceptFactor);

// Merging and filtering.
// Probabilistic Hough segments of an 8-bit one-channel picture (rho, thresh,
// minLineLength, maxLineGap); nothing for any other picture.
void detectLines(const cv::Mat& picture, std::vector<cv::Vec4f>& segments);
void getAverageLine(std::vector<cv::Vec4f>& segments);
void arrangeLineEdges(std::vector<cv::Vec4f>& segments);
void mergeDuplicateLines(std::vector<cv::Vec4f>& segments, bool alongX, float factor);
// Keeps the segments that are a segment of a corner of some group.
void removeNoiseLine(std::vector<cv::Vec4f>& segments, const std::vector<std::vector<InterPoint2f>>& groups);
// The longest fifth of more than four lines and the lines parallel to and
// near one of them; empty for four or fewer.
void removedNoiseLines(std::vector<cv::Vec4f>& out, std::vector<DLine> lines, float factor);
// The crossings without a later crossing at a squared distance in (1, limit).
std::vector<InterPoint2f> removeNoisePoints(const std::vector<InterPoint2f>& crossings, float unused, float limit);
// The most common nearest squared distance above limit between crossings; 0 without one.
void findWidthOfRects(const std::vector<InterPoint2f>& crossings, float& width, float limit);
// Merges groups whose corresponding corners lie within squared distance limit.
void mergeRects(std::vector<std::vector<InterPoint2f>>& groups, float limit);

// Rectangles.
void findRects3(const std::vector<cv::Vec4f>& horizontal, const std::vector<cv::Vec4f>& vertical,
                std::vector<RectV>& rects, float factor);
// Appends the four model corners moved so that the first lies on point.
void moveRectModelTops(const std::vector<cv::Point2f>& model, cv::Point2f point, std::vector<InterPoint2f>& out);
// Entries 1 to 3 of out: the model's corners 1 to 3 turned about corner 0.
void rotateRectModelTops(const std::vector<InterPoint2f>& model, float cosA, float sinA,
                         std::vector<InterPoint2f>& out);
void findRectsFromModel(const std::vector<cv::Point2f>& model, const std::vector<InterPoint2f>& crossings,
                        std::vector<std::vector<InterPoint2f>>& groups, float cornerLimit, float sideFactor);
void convertRects(const std::vector<std::vector<cv::Point2f>>& groups, std::vector<RectF>& rects);
void findTopOf3Rects(const std::vector<InterPoint2f>& crossings, const std::vector<std::vector<InterPoint2f>>& groups,
                     int count, std::vector<TopOf3Rect>& out);
void findMissedRectGroup(const cv::Mat& picture, float widthPow, const std::vector<InterPoint2f>& crossings,
                         std::vector<std::vector<InterPoint2f>>& groups);
// Kept from the earlier rectangle search; they do nothing.
void findTwoNearbyTop();
void findTwoTopMissed();

// Debug pictures: a colour copy of the picture (8-bit, one or three channels)
// with the drawing, written with imwrite to path. False when the picture is
// empty or the file cannot be written (unknown type, bad folder).
bool drawPoints(const std::vector<InterPoint2f>& crossings, const cv::Mat& picture, const std::string& path);
bool drawPoints(const std::vector<cv::Point2f>& points, const cv::Mat& picture, const std::string& path);
bool drawModelRect(const std::vector<cv::Point2f>& model, const cv::Mat& picture, const std::string& path);
bool drawRects(const std::vector<std::vector<InterPoint2f>>& groups, const cv::Mat& picture, const std::string& path);
bool drawRects(const std::vector<RectF>& rects, const cv::Mat& picture, const std::string& path);
bool drawRects(const std::vector<RectV>& rects, const cv::Mat& picture, const std::string& path);

// Colour copy of an 8-bit picture of one, three or four channels; empty otherwise.
cv::Mat debugCanvas(const cv::Mat& picture);
// imwrite that reports failure instead of raising it.
bool writeDebugPicture(const std::string& path, const cv::Mat& picture);

}  // namespace PanelDetector
