// What the modal dialogs of the records share: the records of the main
// window and one dialog procedure over a dialog's own handlers.
#pragma once
#include <windows.h>

class CsvData;

// The main window's report paths and records.
CsvData* mainCsvData();

// WM_INITDIALOG runs `onInit`, WM_COMMAND `onCommand` with the control id;
// closing the window ends the dialog with IDCANCEL.
INT_PTR handleModalDialog(HWND dialog, UINT message, WPARAM wParam, void (*onInit)(HWND),
                          void (*onCommand)(HWND, int));

// OK runs `onOk`, cancel ends the dialog with IDCANCEL.
void handleOkCancel(HWND dialog, int id, void (*onOk)(HWND));
