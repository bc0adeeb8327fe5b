// The customer and plant dialog and the customer record's file.
#pragma once
#include <windows.h>

class CustomerInfoDialog {
public:
    // Runs the dialog on the stored customer record; 1 OK (record stored), 2 cancel.
    static INT_PTR create(HWND owner);
    static INT_PTR CALLBACK handleEvent(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

    // Writes the stored record, eleven UTF-8 lines; false when the file
    // cannot be written.
    static bool saveCustomerInfo(const wchar_t* path);
    // Replaces the stored record by the file's; false (record unchanged)
    // when the file cannot be opened.
    static bool loadCustomerInfo(const wchar_t* path);
    // Loads from the stored customer-info path, runs the dialog and saves
    // there on OK; true only when saved.
    static bool itemOutput_CustomerInfo(HWND owner);

    // Year, month and day of "y/m/d"; false when the text has no third field
    // (the fields read so far are set).
    static bool getParameterDate(const char* text, SYSTEMTIME* date);
    // One line without its newline, from UTF-8, cut to 199 characters.
    static void getParameterText(const char* text, wchar_t* field);
    static void getParameterInt(const char* text, int* value);
};
