// The project-information dialog: enters, loads and saves the customer and
// inspector records, and saves both to their places on OK.
#pragma once
#include <windows.h>

#include "Window.h"

class ItemInfomationDialog : public Dialog {
public:
    explicit ItemInfomationDialog(HWND dialog) : Dialog(dialog) {}
    ~ItemInfomationDialog() override = default;

    // 1 when OK saved both records, 2 when the dialog was closed.
    static INT_PTR create(HWND owner);
    static INT_PTR CALLBACK handleEvent(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
};
