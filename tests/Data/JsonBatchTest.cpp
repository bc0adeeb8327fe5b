// Polygons queued by a detection run for "ResultData.json": nothing lost
// between threads and processes, the document the per-picture rewrites
// leave, one rewrite for what waited on the lock.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "DataFolder.h"
#include "LockPeerProcess.h"
#include "Mutex.h"
#include "ResultData.h"
#include "ResultJson.h"
#include "TempDir.h"

namespace {

PanelPolygons cell(int i)
{
    return PanelPolygons{{cv::Point(i, 2), cv::Point(i + 7, 2), cv::Point(i + 7, 9), cv::Point(i, 9)},
                         {cv::Point(i, 12), cv::Point(i + 7, 12), cv::Point(i + 7, 19), cv::Point(i, 19)}};
}

// Another tool's document: foreign keys, an entry that is not an object,
// the images out of order and an id that only truncates to a picture.
const char* const kForeign =
    "{\"tool\":\"x\",\"images\":[{\"id\":9,\"panels\":[]},\"junk\",{\"id\":2.5,\"note\":1,\"panels\":[]},"
    "{\"id\":1,\"panels\":[[[1,1],[2,1],[2,2],[1,2]]]}]}";

// Two ids that truncate to 3, the larger first: a rewrite finds the first
// in the file's order, and every rewrite sorts the images.
const char* const kTwoThrees = "{\"images\":[{\"id\":3.5,\"panels\":[]},{\"id\":3.25,\"panels\":[]}]}";

class JsonBatchTest : public ::testing::Test {
protected:
    std::unique_ptr<ResultData> folder(TempDir& dir, const char* document = kForeign)
    {
        EXPECT_TRUE(writeConvertedFolder(dir.path(), surveySpec(3)));
        EXPECT_TRUE(writeFileBytes(dir.file(L"ResultData.json"), document));
        std::unique_ptr<ResultData> data(new ResultData(dir.path().c_str()));
        EXPECT_TRUE(data->getDataPath());
        return data;
    }
};

TEST_F(JsonBatchTest, eightThreadsQueueingLoseNoPictureAndLeaveThePerPictureDocument)
{
    TempDir queued(L"batch"), oneByOne(L"single");
    std::unique_ptr<ResultData> a = folder(queued), b = folder(oneByOne);
    const int kThreads = 8, kEach = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int k = 0; k < kEach; ++k)
                queuePanels(*a, t + kThreads * k, cell(t + kThreads * k));
        });
    for (std::thread& t : threads)
        t.join();
    ASSERT_TRUE(writePendingPanels(*a));
    for (int i = 0; i < kThreads * kEach; ++i)
        ASSERT_TRUE(setPanels(*b, i, cell(i)));
    const std::string document = readFileBytes(queued.file(L"ResultData.json"));
    EXPECT_EQ(document, readFileBytes(oneByOne.file(L"ResultData.json")));
    EXPECT_NE(document.find("{\"id\":2.5,\"note\":1,\"panels\":[[[2,2]"), std::string::npos);
    EXPECT_NE(document.find("\"junk\"],\"tool\":\"x\"}"), std::string::npos);
    for (int i = 0; i < kThreads * kEach; ++i) {
        PanelPolygons read;
        ASSERT_TRUE(getPanels(*a, i, read)) << i;
        EXPECT_EQ(read, cell(i)) << i;
    }
}

// While another copy of the program holds the lock, a picture's polygons
// wait instead of its thread; the thread that waits for the lock then
// writes all of them in its one rewrite, as the rewrites one by one would.
TEST_F(JsonBatchTest, polygonsWaitingOnTheLockGoInOneRewrite)
{
    TempDir dir(L"waiting"), reference(L"reference");
    std::unique_ptr<ResultData> data = folder(dir, kTwoThrees), oneByOne = folder(reference, kTwoThrees);
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(setPanels(*oneByOne, i, cell(i)));
    Mutex elsewhere(kResultDataLockName);
    ASSERT_TRUE(elsewhere.wait());
    std::thread writer([&] { queuePanels(*data, 0, cell(0)); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::atomic<bool> queued{false};
    std::thread others([&] {
        for (int i = 1; i < 10; ++i)
            queuePanels(*data, i, cell(i));
        queued = true;
    });
    for (int k = 0; k < 500 && !queued; ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(queued) << "a picture's thread waited for the lock";
    EXPECT_EQ(readFileBytes(dir.file(L"ResultData.json")), kTwoThrees);
    elsewhere.unlock();
    writer.join();
    others.join();
    const std::string document = readFileBytes(dir.file(L"ResultData.json"));
    EXPECT_EQ(document, readFileBytes(reference.file(L"ResultData.json")));
    EXPECT_NE(document.find("{\"id\":3.25,\"panels\":[[[3,2]"), std::string::npos);
    for (int i = 0; i < 10; ++i) {
        PanelPolygons read;
        ASSERT_TRUE(getPanels(*data, i, read)) << i;
        EXPECT_EQ(read, cell(i)) << i;
    }
}

// Right after a rewrite of a large file the next one is not due: the
// polygons wait, and the folder's data write them when they are released.
TEST_F(JsonBatchTest, polygonsNotYetDueAreWrittenWhenTheDataAreReleased)
{
    TempDir dir(L"due");
    std::unique_ptr<ResultData> data = folder(dir);
    for (int i = 0; i < 2000; ++i)
        queuePanels(*data, i, cell(i));
    ASSERT_TRUE(writePendingPanels(*data));
    ASSERT_TRUE(setPanels(*data, 0, cell(1)));
    queuePanels(*data, 5000, cell(7));
    PanelPolygons read;
    EXPECT_FALSE(getPanels(*data, 5000, read)) << "written at once";
    data.reset(new ResultData(dir.path().c_str()));
    ASSERT_TRUE(getPanels(*data, 5000, read));
    EXPECT_EQ(read, cell(7));
    ASSERT_TRUE(getPanels(*data, 0, read));
    EXPECT_EQ(read, cell(1));
}

// A failed rewrite loses no queued polygons at once: they go with the next
// rewrite; when that fails too they are lost and the flush says so.
TEST_F(JsonBatchTest, aFailedRewriteIsTriedOnceMore)
{
    TempDir dir(L"retry");
    std::unique_ptr<ResultData> data = folder(dir);
    const std::wstring blocker = dir.file(L"ResultData.json.tmp");
    ASSERT_TRUE(CreateDirectoryW(blocker.c_str(), nullptr));
    queuePanels(*data, 4, cell(4));
    EXPECT_EQ(readFileBytes(dir.file(L"ResultData.json")), kForeign);
    ASSERT_TRUE(RemoveDirectoryW(blocker.c_str()));
    EXPECT_TRUE(writePendingPanels(*data));
    PanelPolygons read;
    ASSERT_TRUE(getPanels(*data, 4, read));
    EXPECT_EQ(read, cell(4));

    ASSERT_TRUE(CreateDirectoryW(blocker.c_str(), nullptr));
    queuePanels(*data, 6, cell(6));
    EXPECT_FALSE(writePendingPanels(*data));
    EXPECT_FALSE(getPanels(*data, 6, read));
    ASSERT_TRUE(RemoveDirectoryW(blocker.c_str()));
    EXPECT_TRUE(writePendingPanels(*data));
    EXPECT_FALSE(getPanels(*data, 6, read));

    // After a loss the next polygons have their own second try.
    ASSERT_TRUE(CreateDirectoryW(blocker.c_str(), nullptr));
    queuePanels(*data, 6, cell(6));
    EXPECT_FALSE(writePendingPanels(*data));
    Sleep(100);  // the next rewrite is due: picture 7's call makes it, and it fails
    queuePanels(*data, 7, cell(7));
    ASSERT_TRUE(RemoveDirectoryW(blocker.c_str()));
    EXPECT_TRUE(writePendingPanels(*data));
    ASSERT_TRUE(getPanels(*data, 7, read));
    EXPECT_EQ(read, cell(7));
}

TEST_F(JsonBatchTest, twoProcessesAndThisOneQueueingOnEightThreadsLoseNoPicture)
{
    TempDir dir(L"peers");
    std::unique_ptr<ResultData> data = folder(dir);
    const int kEach = 120;
    HANDLE first = startLockPeer(L"\"" + dir.path() + L"\" queue 0 120 8");
    HANDLE second = startLockPeer(L"\"" + dir.path() + L"\" queue 120 120 8");
    ASSERT_TRUE(first && second) << "lock_peer.exe not found beside the tests";
    std::atomic<int> next{2 * kEach};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = next++; i < 3 * kEach; i = next++)
                queuePanels(*data, i, PanelPolygons{{{i, 1}, {i + 5, 1}, {i + 5, 6}, {i, 6}}});
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_TRUE(writePendingPanels(*data));
    EXPECT_EQ(finishLockPeer(first), 0u);
    EXPECT_EQ(finishLockPeer(second), 0u);
    for (int i = 0; i < 3 * kEach; ++i) {
        PanelPolygons read;
        ASSERT_TRUE(getPanels(*data, i, read)) << i;
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0][0], cv::Point(i, 1));
    }
}

}  // namespace
