// The project-information dialog.
#pragma once
#include <windows.h>

class ItemInfomationDialog {
public:
    static INT_PTR create(HWND owner);
};
