// The block-setting dialog: the name prefix and the first and last number
// of the blocks a creation makes. Its values live in the main window's
// PanelSettingData.
#pragma once
#include <windows.h>

class PanelSettingDialog {
public:
    // Resets the dialog values and runs the dialog modally; 1 when it ended
    // with OK (values stored), 2 when it was cancelled or closed.
    static INT_PTR create(HWND owner);
    static INT_PTR CALLBACK handleEvent(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

private:
    static void onInitDialog(HWND dialog);
    static void onPrefixChanged(HWND dialog);
    static void onOk(HWND dialog);
    static void refuse(HWND dialog, int textId, int field);
};
