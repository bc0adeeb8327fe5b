// What the data model needs from the main window, which it must not include.
// The main window installs its operations when it is created; until then
// (and in tests) the defaults below answer.
#pragma once
#include <windows.h>

struct MainWindowOperations {
    // Owner of the data model's message boxes; null for none.
    HWND (*handle)();
    // Hotspot threshold in degrees Celsius above the panel average; -1 unset.
    float (*getThresholdTemp)();
    void (*setThresholdTemp)(float value);
    // Infrared display type: 0 grey scale, 1 colour.
    int (*getInfraredType)();
    // The report hotspot list: its length and the unique-hotspot index of entry n.
    int (*getHotspotIdListSize)();
    int (*getHotspotIdListId)(int n);
};

// Replaces the operations; a null member keeps its default.
void setMainWindowOperations(const MainWindowOperations& operations);
const MainWindowOperations& mainWindowOperations();

// Shorthands.
HWND appMainWindowHandle();
void setAppMainWindowHandle(HWND window);
