/*
 * Gives the record dialogs one dialog procedure, driven by the two functions each dialog passes
 * in, and the helpers those functions use. Commands go through handleModalDialog to the dialog's
 * own handler, which can leave OK and cancel to handleOkCancel.
 */
#include "ModalDialog.h"

#include "CsvData.h"
#include "MainWindow.h"
#include "TextConvert.h"

CsvData* mainCsvData()
{
    return MainWindow::getInstance()->getCsvData();
}

INT_PTR handleModalDialog(HWND dialog, UINT message, WPARAM wParam, void (*onInit)(HWND),
                          void (*onCommand)(HWND, int))
{
    switch (message) {
    case WM_INITDIALOG:
        onInit(dialog);
        // TRUE lets the system give the first control the keyboard focus.
        return TRUE;
    case WM_COMMAND:
        onCommand(dialog, LOWORD(wParam));
        return TRUE;
    case WM_CLOSE:
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

void getRecordFieldText(HWND dialog, int id, wchar_t* text)
{
    GetDlgItemTextW(dialog, id, text, CsvData::kTextSize);
    dropUnpairedSurrogates(text);
}

void handleOkCancel(HWND dialog, int id, void (*onOk)(HWND))
{
    if (id == IDOK)
        onOk(dialog);
    else if (id == IDCANCEL)
        EndDialog(dialog, IDCANCEL);
}
