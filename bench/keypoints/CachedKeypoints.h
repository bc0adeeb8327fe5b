// Described infrared pictures kept within one feature-point run: one BRISK
// detector for the run, and the most recently used descriptions up to a
// memory budget.
#pragma once
#include <opencv2/features2d.hpp>

#include <cstddef>
#include <list>
#include <map>
#include <memory>

#include "KeypointMatching.h"

class CachedKeypoints : public KeypointSource {
public:
    // `budget` bytes of keypoints and descriptors at most (the one just
    // described is kept even when it alone is larger); 0 keeps nothing, so
    // that every use describes the picture again with the one detector.
    CachedKeypoints(const ResultData* data, size_t budget);
    std::shared_ptr<const PreparedPicture> prepared(int p) override;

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
