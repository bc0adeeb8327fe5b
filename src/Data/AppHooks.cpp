#include "AppHooks.h"

#include <atomic>

namespace {
std::atomic<HWND> mainWindowHandle{nullptr};
}

HWND appMainWindowHandle()
{
    return mainWindowHandle.load();
}

void setAppMainWindowHandle(HWND window)
{
    mainWindowHandle.store(window);
}
