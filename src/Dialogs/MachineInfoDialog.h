// The inspector, drone and infrared camera dialog and the inspector record's file.
#pragma once
#include <windows.h>

class MachineInfoDialog {
public:
    // Runs the dialog on the stored inspector record; 1 OK (record stored), 2 cancel.
    static INT_PTR create(HWND owner);
    static INT_PTR CALLBACK handleEvent(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

    // Writes the stored record, eight UTF-8 lines; false when the file
    // cannot be written.
    static bool saveMachineInfo(const wchar_t* path);
    // Replaces the stored record by the file's; false (record unchanged)
    // when the file cannot be opened.
    static bool loadMachineInfo(const wchar_t* path);
    // loadMachineInfo of the inspector-info path, unless the record holds
    // what could not be saved there.
    static bool loadStoredMachineInfo();
    // saveMachineInfo to the inspector-info path. When it fails the record
    // stays in memory for the report and the dialogs, and the first failure
    // is told in a box owned by `owner` that names the file.
    static bool saveStoredMachineInfo(HWND owner);
    static bool itemOutput_MachineInfo(HWND owner);

    static void getParameterText(const char* text, wchar_t* field);
};
