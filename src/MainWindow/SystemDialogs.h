// The system's folder chooser and file dialogs. Each returns a new string of
// exactly the chosen path (release it with free), or null when cancelled.
#pragma once
#include <windows.h>

wchar_t* showSelectFolder(HWND owner, const wchar_t* title);
// The save dialog, asking before it overwrites; the default extension is
// appended when none is typed.
wchar_t* showOpenFile(HWND owner, const wchar_t* filter, const wchar_t* defaultExtension);
// The open dialog.
wchar_t* showSelectFile(HWND owner, const wchar_t* filter, const wchar_t* defaultExtension);
