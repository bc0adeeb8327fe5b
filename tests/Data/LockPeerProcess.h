// The lock peer (tests/LockPeer) as a second process of the tests of the
// named lock and of "ResultData.json".
#pragma once
#include <windows.h>

#include <string>

// Starts lock_peer.exe (beside the test executable) with the arguments;
// null when it cannot be started.
HANDLE startLockPeer(const std::wstring& arguments);
// Waits (at most five minutes) for the peer to end and returns its exit
// code, 99 when it did not end.
DWORD finishLockPeer(HANDLE process);
