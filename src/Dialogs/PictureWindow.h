// The single-picture window.
#pragma once
#include <windows.h>

class Window;

class PictureWindow {
public:
    // Opens the window for `picture` under `parent`; editable when `flag`
    // is non-zero.
    static HWND create(Window*, int, int) { return nullptr; }
    // Refreshes the open window.
    static void Windowupdate(HWND = nullptr, int = 0) {}
    // Follows the main window's selected picture when the window is open.
    static void Windowupdate2(HWND = nullptr) {}
};
