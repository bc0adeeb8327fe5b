// Further straight-line fits over integer points (lines y = slope * x +
// intercept; a vertical line through x0 is slope 1000, intercept -1000 * x0),
// segment utilities of DLine, and the dominant edge direction of a picture.
#pragma once

#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "DetectTypes.h"
#include "FurtherSegments.h"

namespace PanelDetector {

// Least squares over n interleaved (x, y) pairs; outputs first 0; false for
// n < 1 or all x equal.
bool getLine(const int* xy, int n, float& slope, float& intercept);
// The line through two points, the slope as an integer quotient; always true.
bool getLine(PointI a, PointI b, float& slope, float& intercept);
// The least-squares fit; false when a point lies farther than maxDist.
bool getLine(const int* xy, int n, float maxDist, float& slope, float& intercept);
// The least-squares fit; error is the sum of the squared distances.
bool getLine(const int* xy, int n, float unused, float& slope, float& intercept, float& error);
// Two points: their line; more: least squares of y on x; false for fewer than
// two points or a point farther than maxDist; error is the mean distance.
bool getLine(const std::vector<PointI>& points, float maxDist, float& error, float& slope, float& intercept);
// As getLineT, fitting y on x: false when a squared distance exceeds maxDist^2;
// error is the mean squared distance.
bool getLine2(const std::vector<PointI>& points, float maxDist, float& error, float& slope, float& intercept);
// getLine, then while a squared distance exceeds maxDist the farthest point is
// dropped and the rest refitted, at most 0.2 n times and while two remain;
// error is the mean squared distance of the last fit.
bool getLineExclude(const std::vector<PointI>& points, float maxDist, float& error, float& slope,
                    float& intercept);
// Turns x = a * y + b (slope a, intercept b) into y = x / a - b / a; false
// and unchanged when a is 0.
bool transposeLine(float& slope, float& intercept);

void line2dLine(const std::vector<cv::Vec4f>& segments, std::vector<DLine>& lines);
void removeShortLines(std::vector<DLine>& lines, float minLengthPow);
// Signed cosine between the line's direction and the x axis.
float findDirect(const DLine& line);
bool isIntersecting(const cv::Vec4f& a, const cv::Vec4f& b);

// Debug pictures of the segments on a colour copy of picture; false when the
// file cannot be written.
bool drawLines(const std::vector<cv::Vec4f>& segments, const cv::Mat& picture, const std::string& path);
bool drawLines(const std::vector<DLine>& lines, const cv::Mat& picture, const std::string& path);

// Angle in radians (0 to pi/2) between the x axis and the dominant direction
// of the long straight edges of an 8-bit one-channel picture; 0 when the
// picture is not such a picture or shows too few edges for an estimate.
float checkIncline(const cv::Mat& picture);

}  // namespace PanelDetector
