// Feature points between two infrared pictures: BRISK keypoints on the
// blurred picture, the best cross-checked Hamming match of a pair, and the
// hotspot that stands for a matched point in a picture's list.
#pragma once
#include <opencv2/core.hpp>

#include <opencv2/features2d.hpp>

#include <atomic>
#include <cstddef>
#include <list>
#include <map>
#include <memory>
#include <vector>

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

// Descriptions kept within one run: one detector for the run, and the most
// recently used descriptions up to a memory budget. The pictures must not
// change while it is used.
class CachedKeypoints : public KeypointSource {
public:
    // `budget` bytes of keypoints and descriptors at most (the one just
    // described is kept even when it alone is larger); 0 keeps nothing, so
    // that every use describes the picture again with the one detector.
    CachedKeypoints(const ResultData* data, size_t budget);
    std::shared_ptr<const PreparedPicture> prepared(int p) override;
    // Describes those of `pictures` it does not hold side by side with its
    // one detector, and keeps them as prepared() would (the budget
    // applies; later ones push out earlier ones). Once `stop` is set, the
    // pictures not begun yet are left.
    void describe(const std::vector<int>& pictures, const std::atomic<int>& stop);

    size_t peakBytes() const { return peak; }
    long hitCount() const { return hits; }
    long missCount() const { return misses; }

private:
    struct Entry {
        std::shared_ptr<const PreparedPicture> picture;
        size_t bytes;
        std::list<int>::iterator use;
    };
    static size_t sizeOf(const PreparedPicture& picture);
    void keep(int p, const std::shared_ptr<const PreparedPicture>& picture);

    const ResultData* data;
    size_t budget;
    cv::Ptr<cv::BRISK> brisk;
    // Most recently used first.
    std::list<int> uses;
    std::map<int, Entry> entries;
    size_t bytes = 0;
    size_t peak = 0;
    long hits = 0;
    long misses = 0;
};

// The memory the feature-point job keeps descriptions in.
constexpr size_t kKeypointCacheBytes = 64u << 20;

// Picture i and picture i + 1: the best match, when there is one, gets a
// hotspot at each end (an existing one reused) and the two are linked.
// Nothing for i outside 0 ... count - 2.
void linkNextPictureKeypoints(ResultData* data, HotspotLinker* linker, KeypointSource& source, int i);
// The same for picture i and each of its up to four neighbours; picture i
// is described once for all of them.
void linkAroundPictureKeypoints(ResultData* data, HotspotLinker* linker, KeypointSource& source, int i);

// The partners of picture i in the order a run links them: i + 1 (when
// there is one), or each of its up to four neighbours other than itself.
std::vector<int> keypointPartners(const ResultData* data, int i, bool around);

// A feature-point job's run over every picture (linkNextPictureKeypoints or
// linkAroundPictureKeypoints for each i in order): the pictures of a run of
// pairs are described and matched side by side, then the pairs are linked
// one after the other in the order of the serial run, so the points and
// links are those it makes. Before each picture's pairs are linked `cancel`
// is read (set: the rest is skipped); `progress` gets done * 100 / pictures
// after each.
void linkKeypointRun(ResultData* data, HotspotLinker* linker, bool around, const std::atomic<int>& cancel,
                     std::atomic<int>& progress);
