// The single-picture window.
#pragma once

class PictureWindow {
public:
    // Follows the main window's selected picture when the window is open.
    static void Windowupdate2() {}
};
