/*
 * Holds one table of function pointers through which the data model reaches the main window. It
 * starts out with defaults that answer from three atomics, and setMainWindowOperations replaces it
 * member by member, never leaving a null pointer, so callers need no check before a call. The
 * atomics cover only the default values; the table is plain data, so install operations before
 * other threads call through it.
 */
#include "AppHooks.h"

#include <atomic>

namespace {

std::atomic<HWND> mainWindowHandle{nullptr};
std::atomic<float> thresholdTemp{-1.0f};
std::atomic<int> infraredType{0};

HWND defaultHandle() { return mainWindowHandle.load(); }
float defaultGetThreshold() { return thresholdTemp.load(); }
void defaultSetThreshold(float value) { thresholdTemp.store(value); }
int defaultInfraredType() { return infraredType.load(); }
int defaultIdListSize() { return 0; }
int defaultIdListId(int) { return -1; }

MainWindowOperations current{defaultHandle, defaultGetThreshold, defaultSetThreshold,
                             defaultInfraredType, defaultIdListSize, defaultIdListId};

}  // namespace

void setMainWindowOperations(const MainWindowOperations& operations)
{
    // A null member goes back to its default, even if an earlier call installed a function there.
    current.handle = operations.handle ? operations.handle : defaultHandle;
    current.getThresholdTemp = operations.getThresholdTemp ? operations.getThresholdTemp : defaultGetThreshold;
    current.setThresholdTemp = operations.setThresholdTemp ? operations.setThresholdTemp : defaultSetThreshold;
    current.getInfraredType = operations.getInfraredType ? operations.getInfraredType : defaultInfraredType;
    current.getHotspotIdListSize =
        operations.getHotspotIdListSize ? operations.getHotspotIdListSize : defaultIdListSize;
    current.getHotspotIdListId = operations.getHotspotIdListId ? operations.getHotspotIdListId : defaultIdListId;
}

const MainWindowOperations& mainWindowOperations()
{
    return current;
}

HWND appMainWindowHandle()
{
    return current.handle();
}

void setAppMainWindowHandle(HWND window)
{
    // Feeds only defaultHandle; an installed handle function is asked instead of this value.
    mainWindowHandle.store(window);
}
