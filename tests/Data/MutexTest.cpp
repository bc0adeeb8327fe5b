/*
 * Checks the named lock between threads and between processes. One test shows that a held lock
 * refuses another thread, one that the end of a holding process frees it. The last has two peer
 * processes and this one rewrite panels of one folder together, then reads all of them back.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DataFolder.h"
#include "LockPeerProcess.h"
#include "Mutex.h"
#include "ResultData.h"
#include "ResultJson.h"
#include "TempDir.h"

namespace {

TEST(Mutex, oneHolderAtATimeAndReleaseOnUnlock)
{
    Mutex a(L"veltarion::test::one"), b(std::wstring(L"veltarion::test::one"));
    ASSERT_TRUE(a.wait());
    DWORD otherThread = 0;
    // The result separates three outcomes: 1 lock taken, 2 refused, 0 thread never ran.
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](void* p) -> DWORD {
            Mutex c(L"veltarion::test::one");
            *static_cast<DWORD*>(p) = c.lock() ? 1 : 2;
            return 0;
        },
        &otherThread, 0, nullptr);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    EXPECT_EQ(otherThread, 2u);
    a.unlock();
    EXPECT_TRUE(b.lock());
}

// A copy of the program that dies holding the lock must not block the next.
TEST(Mutex, aHolderThatDiesHandsTheLockOn)
{
    HANDLE peer = startLockPeer(L"x die");
    ASSERT_TRUE(peer) << "lock_peer.exe not found beside the tests";
    // Waiting for the peer's end comes first, so the lock is tried only after its holder is gone.
    ASSERT_EQ(finishLockPeer(peer), 0u);
    Mutex lock(kResultDataLockName);
    EXPECT_TRUE(lock.lock());
}

TEST(Mutex, twoProcessesAndThisOneRewritingAtOnceLoseNoUpdate)
{
    TempDir dir(L"peers");
    ASSERT_TRUE(writeConvertedFolder(dir.path(), surveySpec(2)));
    ResultData data(dir.path().c_str());
    // The peers' literal ranges 0-39 and 40-79 must match kEach; this process writes 80-119.
    const int kEach = 40;
    HANDLE first = startLockPeer(L"\"" + dir.path() + L"\" rewrite 0 40");
    HANDLE second = startLockPeer(L"\"" + dir.path() + L"\" rewrite 40 40");
    ASSERT_TRUE(first && second);
    // Runs before either peer is waited for, so the writers can overlap.
    for (int i = 80; i < 80 + kEach; ++i)
        EXPECT_TRUE(setPanels(data, i, PanelPolygons{{{i, 1}, {i + 5, 1}, {i + 5, 6}, {i, 6}}}));
    EXPECT_EQ(finishLockPeer(first), 0u);
    EXPECT_EQ(finishLockPeer(second), 0u);
    for (int i = 0; i < 3 * kEach; ++i) {
        PanelPolygons read;
        ASSERT_TRUE(getPanels(data, i, read)) << i;
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0][0], cv::Point(i, 1));
    }
}

}  // namespace
