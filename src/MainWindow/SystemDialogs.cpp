/*
 * Runs the system's modal path dialogs and hands back the chosen path. Every dialog follows one
 * course: newBuffer gives a zeroed buffer, the dialog fills it, a cancelled or failed dialog
 * empties it, and takePath turns it into an exact-length copy or null and frees it. An empty
 * buffer is thus the one sign of "no choice".
 */
#include "SystemDialogs.h"

#include <commdlg.h>
#include <shlobj.h>

#include <cstdlib>
#include <cwchar>

#include "Memory.h"

namespace {

const int kBufferLength = 260;
// Room left for the terminator the dialogs write after a path of full length.
const int kFileNameLength = 259;

// A copy of the exact length of `path`, or null for an empty path; releases
// `buffer` either way.
wchar_t* takePath(wchar_t* buffer)
{
    size_t length = std::wcslen(buffer);
    wchar_t* path = nullptr;
    if (length > 0) {
        // One more than the length, for the terminator: a path of 4 characters takes 5.
        path = ALLOCATE_MEMORY((length + 1) * sizeof(wchar_t));
        std::wmemcpy(path, buffer, length + 1);
    }
    std::free(buffer);
    return path;
}

wchar_t* newBuffer()
{
    wchar_t* buffer = ALLOCATE_MEMORY(kBufferLength * sizeof(wchar_t));
    // The file dialogs read this buffer as the initial file name, so it must start out empty.
    std::wmemset(buffer, L'\0', kBufferLength);
    return buffer;
}

OPENFILENAMEW fileDialog(HWND owner, const wchar_t* filter, const wchar_t* defaultExtension,
                         wchar_t* buffer, DWORD flags)
{
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter;
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = buffer;
    dialog.nMaxFile = kFileNameLength;
    dialog.lpstrDefExt = defaultExtension;
    dialog.Flags = OFN_EXPLORER | flags;
    return dialog;
}

}  // namespace

wchar_t* showSelectFolder(HWND owner, const wchar_t* title)
{
    wchar_t* buffer = newBuffer();
    BROWSEINFOW browse{};
    browse.hwndOwner = owner;
    browse.pszDisplayName = buffer;
    browse.lpszTitle = title;
    browse.ulFlags = BIF_NEWDIALOGSTYLE | BIF_EDITBOX | BIF_RETURNONLYFSDIRS;
    PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&browse);
    // The chooser has written the folder's display name here; left in place, it could pass for a
    // path.
    buffer[0] = L'\0';
    if (item) {
        if (!SHGetPathFromIDListW(item, buffer))
            buffer[0] = L'\0';
        // The item list belongs to the caller, even when it has no file system path.
        CoTaskMemFree(item);
    }
    return takePath(buffer);
}

wchar_t* showOpenFile(HWND owner, const wchar_t* filter, const wchar_t* defaultExtension)
{
    wchar_t* buffer = newBuffer();
    OPENFILENAMEW dialog = fileDialog(owner, filter, defaultExtension, buffer, OFN_OVERWRITEPROMPT);
    if (!GetSaveFileNameW(&dialog))
        buffer[0] = L'\0';
    return takePath(buffer);
}

wchar_t* showSelectFile(HWND owner, const wchar_t* filter, const wchar_t* defaultExtension)
{
    wchar_t* buffer = newBuffer();
    OPENFILENAMEW dialog = fileDialog(owner, filter, defaultExtension, buffer, OFN_READONLY);
    if (!GetOpenFileNameW(&dialog))
        buffer[0] = L'\0';
    return takePath(buffer);
}
