/*
 * Lets the operator pick a detection threshold on a trackbar and returns the chosen position as
 * the dialog's end value. The object is created on WM_INITDIALOG, looked up from the window handle
 * for later messages and deleted on WM_DESTROY. User moves and programmed moves both end in
 * showThreshold, which reads the position back from the trackbar, so the text follows the control.
 */
#include "DetectSettingDialog.h"

#include <commctrl.h>

#include <cstdio>
#include <cwchar>

#include "Globals.h"
#include "Resource.h"
#include "ResultData.h"
#include "detect_ids.h"

int defaultDetectPosition(float tempMax, float tempMin)
{
    float span = tempMax - tempMin;
    // A span of 50 gives 5 degrees and so position 10; a span of 33 gives 6.6, cut to 6, which is
    // 3.0 degrees.
    double position = static_cast<double>(span) / 10 / 100 * 200;
    // Written as a negation so that NaN, which fails every comparison, also gives 0. Converting
    // NaN or a huge value to int would be undefined.
    if (!(position > -1e6 && position < 1e6))
        return 0;
    return static_cast<int>(position);
}

bool startsDetection(INT_PTR ended)
{
    // Starting at position 0 ends with the same value as a cancel, so it starts nothing.
    return ended > 0;
}

void detectThresholdText(int position, wchar_t* text, int size)
{
    // Position 41 gives 20.5; half-degree steps need no more than one decimal.
    float threshold = position * 100.0f / 200.0f;
    swprintf(text, size, L"%.1lf", static_cast<double>(threshold));
}

INT_PTR DetectSettingDialog::create(HWND parent)
{
    return Resource::showDialog(IDD_DETECT_SETTING, parent, handleEvent);
}

INT_PTR CALLBACK DetectSettingDialog::handleEvent(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
        return (new DetectSettingDialog(dialog))->initDialog();
    auto* object = dynamic_cast<DetectSettingDialog*>(Window::fromHandle(dialog));
    // Some messages, such as WM_SETFONT, arrive before WM_INITDIALOG, when no object exists yet.
    if (!object)
        return FALSE;
    switch (message) {
    case WM_NOTIFY:
        if (reinterpret_cast<NMHDR*>(lParam)->idFrom == IDC_DETECT_TRACKBAR)
            object->showThreshold();
        return FALSE;
    case WM_HSCROLL:
        object->showThreshold();
        return FALSE;
    case WM_COMMAND:
        return object->onCommand(LOWORD(wParam));
    case WM_CLOSE:
        EndDialog(dialog, 0);
        return TRUE;
    case WM_DESTROY:
        delete object;
        return FALSE;
    default:
        return FALSE;
    }
}

int DetectSettingDialog::initDialog()
{
    wchar_t text[32];
    swprintf(text, 32, L"%.1lf", 100.0);
    SetDlgItemTextW(handle, IDC_DETECT_SCALE_MAX, text);
    HWND trackbar = getDlgItem(IDC_DETECT_TRACKBAR);
    SendMessageW(trackbar, TBM_SETTICFREQ, 6, 0);
    SendMessageW(trackbar, TBM_SETRANGEMIN, FALSE, 0);
    // The range must be set before the position: the trackbar's default maximum of 100 would cut a
    // position of 150. Positions above 200 are held at 200.
    SendMessageW(trackbar, TBM_SETRANGEMAX, FALSE, 200);
    int position = result ? defaultDetectPosition(result->getTempMax(), result->getTempMin()) : 0;
    setPosition(position);
    return 1;
}

void DetectSettingDialog::setPosition(int position)
{
    SendMessageW(getDlgItem(IDC_DETECT_TRACKBAR), TBM_SETPOS, TRUE, position);
    // The trackbar need not notify after a programmatic move.
    showThreshold();
}

void DetectSettingDialog::showThreshold()
{
    int position = static_cast<int>(SendMessageW(getDlgItem(IDC_DETECT_TRACKBAR), TBM_GETPOS, 0, 0));
    wchar_t text[32];
    detectThresholdText(position, text, 32);
    // The trackbar notifies whenever it paints: a text that stays the same
    // is not set again, so no repaint feeds the next notification.
    wchar_t shown[32] = {};
    GetDlgItemTextW(handle, IDC_DETECT_THRESHOLD, shown, 32);
    if (wcscmp(shown, text) != 0)
        SetDlgItemTextW(handle, IDC_DETECT_THRESHOLD, text);
}

INT_PTR DetectSettingDialog::onCommand(WORD id)
{
    switch (id) {
    case IDC_DETECT_SUMMER:
        // Position 40 is 20.0 degrees; the winter button's 20 is 10.0.
        setPosition(40);
        return TRUE;
    case IDC_DETECT_WINTER:
        setPosition(20);
        return TRUE;
    case IDC_DETECT_START: {
        int position = static_cast<int>(SendMessageW(getDlgItem(IDC_DETECT_TRACKBAR), TBM_GETPOS, 0, 0));
        // The panel choice is stored only on this path, so cancelling leaves the result's setting
        // alone.
        if (result)
            result->setPanelDetection(IsDlgButtonChecked(handle, IDC_DETECT_PANELS) == BST_CHECKED);
        EndDialog(handle, position);
        return TRUE;
    }
    case IDC_DETECT_CANCEL:
    case IDCANCEL:
        EndDialog(handle, 0);
        return TRUE;
    default:
        return FALSE;
    }
}
