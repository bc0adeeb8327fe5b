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

// The text of a record's field `id` into `text` of CsvData::kTextSize
// characters: cut before a surrogate pair that does not fit whole, and
// without the half of a pair that the field's length limit may have cut
// from a paste, either of which the record file would keep as U+FFFD.
void getRecordFieldText(HWND dialog, int id, wchar_t* text);

// OK runs `onOk`, cancel ends the dialog with IDCANCEL.
void handleOkCancel(HWND dialog, int id, void (*onOk)(HWND));
