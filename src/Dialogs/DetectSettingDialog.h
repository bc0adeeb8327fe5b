// The detection dialog: the threshold above the panel average as a trackbar
// position of half degrees (0 to 200), and whether panels are found anew.
#pragma once
#include "Window.h"

class DetectSettingDialog : public Dialog {
public:
    explicit DetectSettingDialog(HWND dialog) : Dialog(dialog) {}

    // The trackbar position when the analysis was started, 0 when the
    // dialog was cancelled or closed, -1 when it could not be created.
    static INT_PTR create(HWND parent);
    static INT_PTR CALLBACK handleEvent(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    int initDialog();

private:
    INT_PTR onCommand(WORD id);
    void showThreshold();
    void setPosition(int position);
};

// The trackbar position the dialog opens with: a tenth of the data's span.
int defaultDetectPosition(float tempMax, float tempMin);
// Whether the dialog's end value starts a run: only a position the operator
// confirmed (1 to 200) does; 0 (cancelled) and -1 (no dialog) do not.
bool startsDetection(INT_PTR ended);
// The threshold text of a trackbar position, one decimal.
void detectThresholdText(int position, wchar_t* text, int size);
