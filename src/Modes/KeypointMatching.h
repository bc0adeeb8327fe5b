// Feature points between two infrared pictures: BRISK keypoints on the
// blurred picture, the best cross-checked Hamming match of a pair, and the
// hotspot that stands for a matched point in a picture's list.
#pragma once
#include <opencv2/core.hpp>

#include <vector>

class ResultData;

struct PreparedPicture {
    std::vector<cv::KeyPoint> keypoints;
    cv::Mat descriptors;
};

// Matches at this Hamming distance or more are not used.
constexpr float kKeypointMatchLimit = 40.0f;
// A hotspot nearer than this many pixels stands for a matched point.
constexpr int kKeypointReuseDistance = 8;

// Blurs the picture (5 x 5 Gaussian) and describes its BRISK keypoints
// (threshold 30, 3 octaves, pattern scale 1). False, with nothing described,
// for an empty picture or when OpenCV refuses it.
bool preparePicture(const cv::Mat& picture, PreparedPicture* out);
// The best match of query a and train b under the limit, as the two points;
// false when either has no descriptors or no match is good enough.
bool bestKeypointMatch(const PreparedPicture& a, const PreparedPicture& b, cv::Point2f* pointA,
                       cv::Point2f* pointB);
// The index of the first hotspot of picture p within the reuse distance of
// the point (truncated to pixels); a new feature point there when none is.
int keypointHotspot(ResultData* data, int p, cv::Point2f point);
