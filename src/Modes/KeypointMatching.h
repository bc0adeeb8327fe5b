// Feature points between two infrared pictures: BRISK keypoints on the
// blurred picture, the best cross-checked Hamming match of a pair, and the
// hotspot that stands for a matched point in a picture's list.
#pragma once
#include <opencv2/core.hpp>

#include <memory>
#include <vector>

namespace cv {
class BRISK;
}
class HotspotLinker;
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
// The same with a detector made by cv::BRISK::create(30, 3, 1.0f), reused.
bool preparePicture(const cv::Mat& picture, PreparedPicture* out, cv::BRISK& detector);
// The best match of query a and train b under the limit, as the two points;
// false when either has no descriptors or no match is good enough.
bool bestKeypointMatch(const PreparedPicture& a, const PreparedPicture& b, cv::Point2f* pointA,
                       cv::Point2f* pointB);
// The index of the first hotspot of picture p within the reuse distance of
// the point (truncated to pixels); a new feature point there when none is.
int keypointHotspot(ResultData* data, int p, cv::Point2f point);

// Where a feature-point run gets the described infrared pictures from.
class KeypointSource {
public:
    virtual ~KeypointSource() = default;
    // Picture p's rendered infrared picture as preparePicture describes it;
    // nothing described when it cannot be read.
    virtual std::shared_ptr<const PreparedPicture> prepared(int p) = 0;
};

// Reads, blurs and describes the picture again on every request, with a
// detector of its own each time.
class FreshKeypoints : public KeypointSource {
public:
    explicit FreshKeypoints(const ResultData* data) : data(data) {}
    std::shared_ptr<const PreparedPicture> prepared(int p) override;

private:
    const ResultData* data;
};

// Picture i and picture i + 1: the best match, when there is one, gets a
// hotspot at each end (an existing one reused) and the two are linked.
// Nothing for i outside 0 ... count - 2.
void linkNextPictureKeypoints(ResultData* data, HotspotLinker* linker, KeypointSource& source, int i);
// The same for picture i and each of its up to four neighbours; picture i
// is described once for all of them.
void linkAroundPictureKeypoints(ResultData* data, HotspotLinker* linker, KeypointSource& source, int i);
