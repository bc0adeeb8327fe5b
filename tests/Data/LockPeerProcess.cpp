#include "LockPeerProcess.h"

#include <cstdio>

namespace {

std::wstring peerPath()
{
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self);
    return path.substr(0, path.find_last_of(L'\\')) + L"\\LockPeer\\lock_peer.exe";
}

}  // namespace

HANDLE startLockPeer(const std::wstring& arguments)
{
    std::wstring line = L"\"" + peerPath() + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // Under a heavily loaded Wine a process start can fail once where the
    // next one succeeds; a missing executable fails every time.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
            CloseHandle(process.hThread);
            return process.hProcess;
        }
        fprintf(stderr, "lock peer not started (error %lu)\n", GetLastError());
        Sleep(200);
    }
    return nullptr;
}

DWORD finishLockPeer(HANDLE process)
{
    DWORD code = 99;
    if (WaitForSingleObject(process, 300000) == WAIT_OBJECT_0)
        GetExitCodeProcess(process, &code);
    CloseHandle(process);
    return code;
}
