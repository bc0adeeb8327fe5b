/*
 * Lets the operator enter a block-name prefix with a first and a last number, and stores them in
 * the main window's PanelSettingData once they pass the checks. create resets that data before the
 * dialog opens, onInitDialog shows it, and onOk writes it back and ends the dialog. A refused
 * entry leaves the dialog open and the data untouched.
 */
#include "PanelSettingDialog.h"

#include <cwchar>
#include <string>

#include "BlockNameField.h"
#include "MainWindow.h"
#include "PanelCreation.h"
#include "PanelSettingData.h"
#include "Resource.h"
#include "panel_setting_ids.h"

namespace {

const int kPrefixLength = 3;
const int kNumberLength = 4;
const int kCaptionPanelSetting = 405;
const int kNoFirstNumber = 808;
const int kNoLastNumber = 809;
const int kLastBelowFirst = 810;

PanelSettingData* settings()
{
    return MainWindow::getInstance()->getPanelSettingData();
}

std::wstring fieldText(HWND dialog, int id)
{
    HWND field = GetDlgItem(dialog, id);
    // The extra place is for the null that GetWindowTextW writes. The resize then cuts the string
    // to the characters really copied, so an empty field gives an empty string.
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(field)) + 1, L'\0');
    text.resize(GetWindowTextW(field, &text[0], static_cast<int>(text.size())));
    return text;
}

}  // namespace

INT_PTR PanelSettingDialog::create(HWND owner)
{
    settings()->initDialogData();
    return Resource::showDialog(IDD_PANEL_SETTING, owner, handleEvent);
}

INT_PTR CALLBACK PanelSettingDialog::handleEvent(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        onInitDialog(dialog);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_PANEL_PREFIX:
            if (HIWORD(wParam) == EN_CHANGE)
                onPrefixChanged(dialog);
            return TRUE;
        case IDOK:
            onOk(dialog);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    case WM_CLOSE:
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

void PanelSettingDialog::onInitDialog(HWND dialog)
{
    SendDlgItemMessageW(dialog, IDC_PANEL_PREFIX, EM_LIMITTEXT, kPrefixLength, 0);
    // Four typed digits give at most 9999, far inside the range that _wtoi can return.
    SendDlgItemMessageW(dialog, IDC_PANEL_FIRST, EM_LIMITTEXT, kNumberLength, 0);
    SendDlgItemMessageW(dialog, IDC_PANEL_LAST, EM_LIMITTEXT, kNumberLength, 0);
    PanelSettingData* data = settings();
    const wchar_t* line1 = data->getLine1();
    const wchar_t* line2 = data->getLine2();
    SetDlgItemTextW(dialog, IDC_PANEL_PREFIX, line1 ? line1 : L"");
    // Set after the prefix, because filling that field can raise EN_CHANGE, whose handler writes
    // the copy too.
    SetDlgItemTextW(dialog, IDC_PANEL_PREFIX_COPY, line2 ? line2 : L"");
    SetDlgItemTextW(dialog, IDC_PANEL_FIRST, std::to_wstring(data->getStart1()).c_str());
    SetDlgItemTextW(dialog, IDC_PANEL_LAST, std::to_wstring(data->getStart2()).c_str());
}

// The prefix becomes what the block file keeps as it is typed or pasted.
void PanelSettingDialog::onPrefixChanged(HWND dialog)
{
    const std::wstring text = fitBlockNameField(GetDlgItem(dialog, IDC_PANEL_PREFIX), kPrefixLength);
    SetDlgItemTextW(dialog, IDC_PANEL_PREFIX_COPY, text.c_str());
}

void PanelSettingDialog::onOk(HWND dialog)
{
    const std::wstring first = fieldText(dialog, IDC_PANEL_FIRST);
    const std::wstring last = fieldText(dialog, IDC_PANEL_LAST);
    // Emptiness is tested on the text, since _wtoi turns an empty field into 0 and could not tell
    // it from a typed 0.
    if (first.empty())
        return refuse(dialog, kNoFirstNumber, IDC_PANEL_FIRST);
    if (last.empty())
        return refuse(dialog, kNoLastNumber, IDC_PANEL_LAST);
    const int firstNumber = _wtoi(first.c_str());
    const int lastNumber = _wtoi(last.c_str());
    // Equal numbers pass: 5 and 5 is accepted, 7 and 6 is refused.
    if (lastNumber < firstNumber)
        return refuse(dialog, kLastBelowFirst, IDC_PANEL_LAST);
    std::wstring prefix = fieldText(dialog, IDC_PANEL_PREFIX);
    // Fitted again on the text actually stored. The default comes after this step, so it also
    // covers a prefix of which nothing is left.
    fitBlockName(prefix, true);
    if (prefix.empty())
        prefix = L"A";
    PanelSettingData* data = settings();
    data->setLine1(prefix.c_str());
    data->setLine2(prefix.c_str());
    data->setStart1(firstNumber);
    data->setStart2(lastNumber);
    EndDialog(dialog, IDOK);
}

void PanelSettingDialog::refuse(HWND dialog, int textId, int field)
{
    wchar_t text[Resource::kStringSize];
    wchar_t caption[Resource::kStringSize];
    MessageBoxW(dialog, Resource::getString(textId, text), Resource::getString(kCaptionPanelSetting, caption),
                MB_OK | MB_ICONWARNING);
    // The focus moves once the message box has closed, to the field that has to be corrected.
    SetFocus(GetDlgItem(dialog, field));
}
