// A lock between threads and between processes over a named system mutex.
#pragma once
#include <windows.h>

#include <string>

class Mutex {
public:
    // Copies the name; the lock is not held yet.
    explicit Mutex(const wchar_t* name);
    explicit Mutex(const std::wstring& name);
    // Releases the lock when it is still held.
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    // Blocks until the lock is held and returns true. A holder that ended
    // without unlocking (a crashed copy of the program, a thread that died)
    // hands the lock on. False only when the system object cannot be made
    // (the name taken by another kind of object, no resources).
    bool wait();
    // One attempt without waiting; whether the lock is held now.
    bool lock();
    void unlock();
    bool isHeld() const { return held; }

private:
    bool acquire(DWORD milliseconds);

    std::wstring name;
    HANDLE handle = nullptr;
    bool held = false;
};
