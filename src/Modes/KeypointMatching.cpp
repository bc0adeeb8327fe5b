#include <windows.h>

#include "KeypointMatching.h"

#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>

#include "DataTypes.h"
#include "ResultData.h"

bool preparePicture(const cv::Mat& picture, PreparedPicture* out)
{
    out->keypoints.clear();
    out->descriptors.release();
    if (picture.empty())
        return false;
    try {
        cv::Mat blurred;
        cv::GaussianBlur(picture, blurred, cv::Size(5, 5), 0, 0);
        cv::Ptr<cv::BRISK> brisk = cv::BRISK::create(30, 3, 1.0f);
        brisk->detect(blurred, out->keypoints);
        brisk->compute(blurred, out->keypoints, out->descriptors);
        return true;
    } catch (const cv::Exception&) {
        out->keypoints.clear();
        out->descriptors.release();
        return false;
    }
}

bool bestKeypointMatch(const PreparedPicture& a, const PreparedPicture& b, cv::Point2f* pointA,
                       cv::Point2f* pointB)
{
    if (a.descriptors.empty() || b.descriptors.empty())
        return false;
    std::vector<cv::DMatch> matches;
    try {
        cv::BFMatcher matcher(cv::NORM_HAMMING, true);
        matcher.match(a.descriptors, b.descriptors, matches);
    } catch (const cv::Exception&) {
        return false;
    }
    if (matches.empty())
        return false;
    std::stable_sort(matches.begin(), matches.end());
    const cv::DMatch& best = matches.front();
    if (!(best.distance < kKeypointMatchLimit))
        return false;
    if (best.queryIdx < 0 || best.queryIdx >= static_cast<int>(a.keypoints.size()) || best.trainIdx < 0
        || best.trainIdx >= static_cast<int>(b.keypoints.size()))
        return false;
    *pointA = a.keypoints[best.queryIdx].pt;
    *pointB = b.keypoints[best.trainIdx].pt;
    return true;
}

int keypointHotspot(ResultData* data, int p, cv::Point2f point)
{
    const int x = static_cast<int>(point.x);
    const int y = static_cast<int>(point.y);
    for (int j = 0; j < data->getHotspotCount(p); ++j) {
        POINT spot;
        data->getHotspot(p, j, &spot);
        const long dx = spot.x - x;
        const long dy = spot.y - y;
        if (dx * dx + dy * dy < kKeypointReuseDistance * kKeypointReuseDistance)
            return j;
    }
    data->addHotspot(p, x, y, Keypoint);
    return data->getHotspotCount(p) - 1;
}
