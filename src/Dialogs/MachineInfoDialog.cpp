/*
 * Shows the stored inspector record in a modal dialog and replaces it when the operator accepts.
 * Both directions pair kFieldIds with the pointers that machineInfoFields sets into a local
 * record, index by index, so the two orders must agree. Cancelling leaves the stored record as it
 * was, and no file is read or written here.
 */
#include "MachineInfoDialog.h"

#include "CsvData.h"
#include "ModalDialog.h"
#include "Resource.h"
#include "dialog_ids.h"

namespace {

// The fields in the record's order.
const int kFieldIds[kMachineFieldCount] = {IDC_INSPECTOR_NAME, IDC_INSPECTOR_ADDRESS, IDC_DRONE_MODEL,
                                           IDC_DRONE_SERIAL,   IDC_DRONE_YEAR,        IDC_CAMERA_MODEL,
                                           IDC_CAMERA_SERIAL,  IDC_CAMERA_YEAR};

void onInitDialog(HWND dialog)
{
    CsvData::MachineInfoParameter data = *mainCsvData()->getMachineInfoParameter();
    wchar_t* texts[kMachineFieldCount];
    machineInfoFields(data, texts);
    for (int i = 0; i < kMachineFieldCount; ++i) {
        // The limit leaves the last of the kTextSize characters for the terminating null.
        SendDlgItemMessageW(dialog, kFieldIds[i], EM_LIMITTEXT, CsvData::kTextSize - 1, 0);
        SetDlgItemTextW(dialog, kFieldIds[i], texts[i]);
    }
}

void onOk(HWND dialog)
{
    CsvData::MachineInfoParameter data = {};
    wchar_t* texts[kMachineFieldCount];
    machineInfoFields(data, texts);
    for (int i = 0; i < kMachineFieldCount; ++i)
        getRecordFieldText(dialog, kFieldIds[i], texts[i]);
    // Stored before the dialog ends, so a caller that sees IDOK finds the new record in place.
    mainCsvData()->setMachineInfoParameter(&data);
    EndDialog(dialog, IDOK);
}

void onCommand(HWND dialog, int id)
{
    handleOkCancel(dialog, id, onOk);
}

}  // namespace

INT_PTR MachineInfoDialog::create(HWND owner)
{
    return Resource::showDialog(IDD_MACHINE_INFO, owner, handleEvent);
}

INT_PTR CALLBACK MachineInfoDialog::handleEvent(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    return handleModalDialog(dialog, message, wParam, onInitDialog, onCommand);
}
