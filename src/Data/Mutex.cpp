// The lock waits on the named mutex itself rather than polling for the
// creation of the object: under Wine and mingw a Sleep below one millisecond
// returns at once, so a polling loop with sub-millisecond pauses spins and
// starves the other waiters. The system queues the waiters and hands an
// abandoned mutex on (WAIT_ABANDONED), so a holder that crashes never blocks
// the next one.
#include "Mutex.h"

Mutex::Mutex(const wchar_t* name) : name(name ? name : L"")
{
}

Mutex::Mutex(const std::wstring& name) : name(name)
{
}

Mutex::~Mutex()
{
    unlock();
}

bool Mutex::acquire(DWORD milliseconds)
{
    if (held)
        return true;
    if (!handle) {
        // Not inheritable: a child process (the report's spreadsheet program)
        // must not keep the object alive.
        handle = CreateMutexW(nullptr, FALSE, name.empty() ? nullptr : name.c_str());
        if (!handle)
            return false;
    }
    const DWORD outcome = WaitForSingleObject(handle, milliseconds);
    held = outcome == WAIT_OBJECT_0 || outcome == WAIT_ABANDONED;
    return held;
}

bool Mutex::wait()
{
    return acquire(INFINITE);
}

bool Mutex::lock()
{
    return acquire(0);
}

void Mutex::unlock()
{
    if (held)
        ReleaseMutex(handle);
    held = false;
    if (handle)
        CloseHandle(handle);
    handle = nullptr;
}
