#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DataFolder.h"
#include "Mutex.h"
#include "ResultData.h"
#include "ResultJson.h"
#include "TempDir.h"

namespace {

std::wstring peerPath()
{
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self);
    return path.substr(0, path.find_last_of(L'\\')) + L"\\LockPeer\\lock_peer.exe";
}

HANDLE startPeer(const std::wstring& arguments)
{
    std::wstring line = L"\"" + peerPath() + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return nullptr;
    CloseHandle(process.hThread);
    return process.hProcess;
}

DWORD finish(HANDLE process)
{
    DWORD code = 99;
    if (WaitForSingleObject(process, 300000) == WAIT_OBJECT_0)
        GetExitCodeProcess(process, &code);
    CloseHandle(process);
    return code;
}

TEST(Mutex, oneHolderAtATimeAndReleaseOnUnlock)
{
    Mutex a(L"veltarion::test::one"), b(std::wstring(L"veltarion::test::one"));
    ASSERT_TRUE(a.wait());
    DWORD otherThread = 0;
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
    HANDLE peer = startPeer(L"x die");
    ASSERT_TRUE(peer) << "lock_peer.exe not found beside the tests";
    ASSERT_EQ(finish(peer), 0u);
    Mutex lock(kResultDataLockName);
    EXPECT_TRUE(lock.lock());
}

TEST(Mutex, twoProcessesAndThisOneRewritingAtOnceLoseNoUpdate)
{
    TempDir dir(L"peers");
    ASSERT_TRUE(writeConvertedFolder(dir.path(), surveySpec(2)));
    ResultData data(dir.path().c_str());
    const int kEach = 40;
    HANDLE first = startPeer(L"\"" + dir.path() + L"\" rewrite 0 40");
    HANDLE second = startPeer(L"\"" + dir.path() + L"\" rewrite 40 40");
    ASSERT_TRUE(first && second);
    for (int i = 80; i < 80 + kEach; ++i)
        EXPECT_TRUE(setPanels(data, i, PanelPolygons{{{i, 1}, {i + 5, 1}, {i + 5, 6}, {i, 6}}}));
    EXPECT_EQ(finish(first), 0u);
    EXPECT_EQ(finish(second), 0u);
    for (int i = 0; i < 3 * kEach; ++i) {
        PanelPolygons read;
        ASSERT_TRUE(getPanels(data, i, read)) << i;
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0][0], cv::Point(i, 1));
    }
}

}  // namespace
