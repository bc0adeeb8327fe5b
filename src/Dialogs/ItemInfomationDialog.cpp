#include "ItemInfomationDialog.h"

#include <cstdlib>

#include "CsvData.h"
#include "CustomerInfoDialog.h"
#include "MachineInfoDialog.h"
#include "MainWindow.h"
#include "ModalDialog.h"
#include "Resource.h"
#include "dialog_ids.h"

namespace {

MainWindow* mainWindow()
{
    return MainWindow::getInstance();
}

void onInitDialog(HWND)
{
    setRecordPaths(mainCsvData());
    CustomerInfoDialog::loadCustomerInfo(mainCsvData()->getCustomerInfoPath());
    MachineInfoDialog::loadStoredMachineInfo();
}

// Loads a record from a chosen file with `load`; a failure is told.
void loadChosen(HWND dialog, bool (*load)(const wchar_t*))
{
    wchar_t* path = mainWindow()->showLoadCSVFileDialog(dialog);
    if (!path)
        return;
    if (!load(path))
        mainWindow()->showMessageBox(dialog, 817, 136, MB_ICONWARNING);
    free(path);
}

// Saves a record into a chosen file with `save`; a failure is told.
void saveChosen(HWND dialog, bool (*save)(const wchar_t*))
{
    wchar_t* path = mainWindow()->showSaveCSVFileDialog(dialog);
    if (!path)
        return;
    if (!save(path))
        mainWindow()->showMessageBox(dialog, 816, 136, MB_ICONERROR);
    free(path);
}

// Both records to their places; a failed save of the customer record is told
// and the dialog stays, with what was entered still in memory. The inspector
// record that cannot be saved beside the program (a protected program
// folder) is kept in memory and does not hold the dialog.
void onOk(HWND dialog)
{
    bool saved = setRecordPaths(mainCsvData());
    saved = CustomerInfoDialog::saveCustomerInfo(mainCsvData()->getCustomerInfoPath()) && saved;
    MachineInfoDialog::saveStoredMachineInfo(dialog);
    if (!saved) {
        mainWindow()->showMessageBox(dialog, 816, 136, MB_ICONERROR);
        return;
    }
    EndDialog(dialog, IDOK);
}

void onCommand(HWND dialog, int id)
{
    switch (id) {
    case IDC_CUSTOMER_INPUT:
        CustomerInfoDialog::create(dialog);
        break;
    case IDC_MACHINE_INPUT:
        MachineInfoDialog::create(dialog);
        break;
    case IDC_CUSTOMER_LOAD:
        loadChosen(dialog, CustomerInfoDialog::loadCustomerInfo);
        break;
    case IDC_MACHINE_LOAD:
        loadChosen(dialog, MachineInfoDialog::loadMachineInfo);
        break;
    case IDC_CUSTOMER_SAVE:
        saveChosen(dialog, CustomerInfoDialog::saveCustomerInfo);
        break;
    case IDC_MACHINE_SAVE:
        saveChosen(dialog, MachineInfoDialog::saveMachineInfo);
        break;
    case IDOK:
        onOk(dialog);
        break;
    case IDCANCEL:
        EndDialog(dialog, IDCANCEL);
        break;
    }
}

}  // namespace

INT_PTR ItemInfomationDialog::create(HWND owner)
{
    return Resource::showDialog(IDD_ITEM_INFO, owner, handleEvent);
}

INT_PTR CALLBACK ItemInfomationDialog::handleEvent(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    return handleModalDialog(dialog, message, wParam, onInitDialog, onCommand);
}
