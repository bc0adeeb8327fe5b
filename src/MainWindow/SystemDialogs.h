// The system's folder chooser and file dialogs. Each returns a new string of
// exactly the chosen path (released by the caller with free), or null when
// the operator cancels.
#pragma once
#include <windows.h>

// Folder chooser with `title` above the tree; a choice that is no folder of
// the file system counts as cancelled. Needs OLE on the calling thread.
wchar_t* showSelectFolder(HWND owner, const wchar_t* title);
// Save dialog with the overwrite prompt; `defaultExtension` (no dot) is
// appended when the operator types none. `filter` is a list of name and
// pattern pairs, each ended by a zero character, ended by an empty name.
wchar_t* showOpenFile(HWND owner, const wchar_t* filter, const wchar_t* defaultExtension);
// Open dialog with the read-only box ticked.
wchar_t* showSelectFile(HWND owner, const wchar_t* filter, const wchar_t* defaultExtension);
