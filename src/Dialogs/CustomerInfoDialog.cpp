/*
 * Shows the stored customer record in a modal dialog and puts the edited values back in memory on
 * OK. Filling and reading each work on a local copy, so cancelling leaves the stored record as it
 * was. Both go through editFields, which keeps control ids and record texts paired.
 */
#include "CustomerInfoDialog.h"

#include <commctrl.h>

#include "CsvData.h"
#include "ModalDialog.h"
#include "Resource.h"
#include "Window.h"
#include "dialog_ids.h"

namespace {

// Nine digits reach at most 999,999,999, which fits an int; ten could exceed 2,147,483,647.
const int kNumberLength = 9;
const int kEditCount = 7;

// The edit fields of the dialog and the record texts they show.
struct EditFields {
    // ids[i] and texts[i] belong together: a new field goes to the same place in both lists, and
    // kEditCount grows with them.
    int ids[kEditCount];
    wchar_t* texts[kEditCount];
};

// The returned texts point into `data`, so it must live as long as they are used.
EditFields editFields(CsvData::CustomerInfoParameter& data)
{
    return {{IDC_CUSTOMER_NAME, IDC_PLANT_NAME, IDC_PLANT_ADDRESS, IDC_PANEL_MODEL, IDC_PANEL_MAKER,
             IDC_FLIGHT_OPERATOR, IDC_MONITOR},
            {data.customerName, data.plantName, data.plantAddress, data.panelModel, data.panelMaker,
             data.flightOperator, data.monitor}};
}

void onInitDialog(HWND dialog)
{
    CsvData::CustomerInfoParameter data = *mainCsvData()->getCustomerInfoParameter();
    EditFields fields = editFields(data);
    for (int i = 0; i < kEditCount; ++i) {
        SendDlgItemMessageW(dialog, fields.ids[i], EM_LIMITTEXT, CsvData::kTextSize - 1, 0);
        SetDlgItemTextW(dialog, fields.ids[i], fields.texts[i]);
    }
    SendDlgItemMessageW(dialog, IDC_OUTPUT_KW, EM_LIMITTEXT, kNumberLength, 0);
    SendDlgItemMessageW(dialog, IDC_PANEL_COUNT, EM_LIMITTEXT, kNumberLength, 0);
    Dialog::setDialogItemTextAsInt(dialog, IDC_OUTPUT_KW, data.outputKw);
    Dialog::setDialogItemTextAsInt(dialog, IDC_PANEL_COUNT, data.panelCount);
    wchar_t item[Resource::kStringSize];
    for (int id : {717, 718})
        SendDlgItemMessageW(dialog, IDC_WEATHER, CB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(Resource::getString(id, item)));
    // Every item begins with the empty text; Wine's search does not say so.
    if (data.weather[0])
        SendDlgItemMessageW(dialog, IDC_WEATHER, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                            reinterpret_cast<LPARAM>(data.weather));
    else
        SendDlgItemMessageW(dialog, IDC_WEATHER, CB_SETCURSEL, 0, 0);
    // A date of all zeros, as in a record never filled, is not valid: the control refuses it and
    // keeps showing the current day.
    SendDlgItemMessageW(dialog, IDC_INSTALL_DATE, DTM_SETSYSTEMTIME, GDT_VALID,
                        reinterpret_cast<LPARAM>(&data.installDate));
}

// The selected weather item, or the empty text without a selection.
void readWeather(HWND dialog, wchar_t* weather)
{
    // Emptied first, because the copied record still holds the former weather.
    weather[0] = L'\0';
    LRESULT selected = SendDlgItemMessageW(dialog, IDC_WEATHER, CB_GETCURSEL, 0, 0);
    if (selected == CB_ERR)
        return;
    LRESULT length = SendDlgItemMessageW(dialog, IDC_WEATHER, CB_GETLBTEXTLEN, selected, 0);
    // The length leaves out the terminating zero: 199 characters fill the 200 places exactly. An
    // error is negative and fails the first test.
    if (length >= 0 && length < CsvData::kTextSize)
        SendDlgItemMessageW(dialog, IDC_WEATHER, CB_GETLBTEXT, selected, reinterpret_cast<LPARAM>(weather));
}

void onOk(HWND dialog)
{
    // Starting from the stored record keeps what the controls do not supply.
    CsvData::CustomerInfoParameter data = *mainCsvData()->getCustomerInfoParameter();
    EditFields fields = editFields(data);
    for (int i = 0; i < kEditCount; ++i)
        getRecordFieldText(dialog, fields.ids[i], fields.texts[i]);
    data.outputKw = Dialog::getDialogItemTextAsInt(dialog, IDC_OUTPUT_KW);
    data.panelCount = Dialog::getDialogItemTextAsInt(dialog, IDC_PANEL_COUNT);
    readWeather(dialog, data.weather);
    // Read into a separate variable so that the stored date is replaced only when the control
    // reports a valid one.
    SYSTEMTIME date = {};
    if (SendDlgItemMessageW(dialog, IDC_INSTALL_DATE, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&date)) ==
        GDT_VALID)
        data.installDate = date;
    mainCsvData()->setCustomerInfoParameter(&data);
    EndDialog(dialog, IDOK);
}

void onCommand(HWND dialog, int id)
{
    handleOkCancel(dialog, id, onOk);
}

}  // namespace

INT_PTR CustomerInfoDialog::create(HWND owner)
{
    // The date control's window class has to be registered before the dialog is created, or its
    // control may not be creatable.
    INITCOMMONCONTROLSEX classes{sizeof(classes), ICC_DATE_CLASSES};
    InitCommonControlsEx(&classes);
    return Resource::showDialog(IDD_CUSTOMER_INFO, owner, handleEvent);
}

INT_PTR CALLBACK CustomerInfoDialog::handleEvent(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    return handleModalDialog(dialog, message, wParam, onInitDialog, onCommand);
}
