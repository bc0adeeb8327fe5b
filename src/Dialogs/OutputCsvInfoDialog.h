// The report-output dialog: names the report workbook and derives every
// path of the report from its folder.
#pragma once
#include <windows.h>

#include "Window.h"

class OutputCsvInfoDialog : public Dialog {
public:
    explicit OutputCsvInfoDialog(HWND dialog) : Dialog(dialog) {}
    ~OutputCsvInfoDialog() override = default;

    // 1 when the paths are set for a report ("出力"), 2 when cancelled.
    static INT_PTR create(HWND owner);
    static INT_PTR CALLBACK handleEvent(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
};
