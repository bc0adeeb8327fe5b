// What the data model needs from the main window, which it must not include:
// the main window registers itself here when it is created.
#pragma once
#include <windows.h>

// The main window's handle (owner of the data model's message boxes), or
// null while there is none.
HWND appMainWindowHandle();
void setAppMainWindowHandle(HWND window);
