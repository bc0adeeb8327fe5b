// Start and end of the program around its message loop.
#pragma once
#include <windows.h>

// Starts GDI+ and creates the main window; false when the system refused
// the window, so that there is nothing for the message loop to wait for.
bool Initialize(HINSTANCE instance);
void Finalize();
// The box of a start that could not create the main window (no owner).
void showStartFailure();
