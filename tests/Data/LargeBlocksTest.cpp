#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>

#include <opencv2/core.hpp>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "LargeBlocks.h"

namespace {

// The process's commit (Wine leaves PrivateUsage at 0).
double committedMB()
{
    PROCESS_MEMORY_COUNTERS counters{};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return counters.PagefileUsage / 1048576.0;
}

// One picture's worth of the detector's pattern: buffers of a few hundred
// kilobytes and pictures made, written and freed in no fixed order, and a
// small block that stays (its hotspots).
void onePicture(std::vector<std::unique_ptr<std::vector<int>>>& kept, std::mt19937& random)
{
    std::uniform_int_distribution<int> size(64 * 1024, 900 * 1024);
    std::vector<std::vector<std::uint8_t>> buffers;
    std::vector<cv::Mat> pictures;
    for (int k = 0; k < 6; ++k) {
        buffers.emplace_back(static_cast<size_t>(size(random)), static_cast<std::uint8_t>(k));
        pictures.emplace_back(size(random) / 1024, 1024, CV_8UC1, cv::Scalar(k));
        ASSERT_EQ(reinterpret_cast<uintptr_t>(pictures.back().data) % 64, 0u);
        if (k == 3)
            kept.push_back(std::make_unique<std::vector<int>>(4, static_cast<int>(kept.size())));
    }
    std::shuffle(buffers.begin(), buffers.end(), random);
    while (!buffers.empty()) {
        buffers.pop_back();
        pictures.pop_back();
    }
}

}  // namespace

TEST(LargeBlocks, SmallBlocksKeptAmongLargeTransientOnesHoldNoMoreThanThemselves)
{
    // Pictures on several threads at once, as the detection run has them.
    constexpr int kThreads = 6, kWarmRounds = 20, kRounds = 200;
    std::vector<std::vector<std::unique_ptr<std::vector<int>>>> kept(kThreads);
    auto run = [&](int first, int last) {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                std::mt19937 random(27 + t * 1000 + first);
                for (int round = first; round < last; ++round)
                    onePicture(kept[t], random);
            });
        for (std::thread& thread : threads)
            thread.join();
    };
    run(0, kWarmRounds);
    const double before = committedMB();
    run(kWarmRounds, kRounds);
    const double grown = committedMB() - before;
    // The small vectors kept are below 0.1 MB together.
    EXPECT_LT(grown, 8.0) << "committed memory grew " << grown << " MB over " << kThreads * (kRounds - kWarmRounds)
                          << " pictures";
    for (const auto& list : kept)
        for (size_t k = 0; k < list.size(); ++k)
            ASSERT_EQ((*list[k])[0], static_cast<int>(k)) << k;
}

TEST(LargeBlocks, MatsOverTheirOwnOrALargeBufferLeaveItToItsOwner)
{
    std::vector<std::uint8_t> buffer(1024 * 1024, 7);
    {
        cv::Mat over(1024, 1024, CV_8UC1, buffer.data());
        cv::Mat copy = over.clone();
        copy.setTo(1);
        cv::Mat part = copy(cv::Rect(10, 10, 100, 100));
        EXPECT_EQ(part.at<uchar>(0, 0), 1);
    }
    EXPECT_EQ(buffer[512 * 1024], 7);
    buffer.assign(buffer.size(), 8);
    EXPECT_TRUE(HeapValidate(largeBlockHeap(), 0, nullptr));
}
