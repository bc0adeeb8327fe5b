// Start and end of the program around its message loop.
#pragma once
#include <windows.h>

void Initialize(HINSTANCE instance);
void Finalize();
