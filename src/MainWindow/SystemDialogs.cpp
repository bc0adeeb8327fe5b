#include "SystemDialogs.h"

#include <shlobj.h>

#include <cstdlib>
#include <cwchar>

#include "Memory.h"

namespace {

const int kPathSize = 260;
const int kFileBufferSize = 259;

wchar_t* copyPath(const wchar_t* path)
{
    size_t length = wcslen(path);
    auto* copy = ALLOCATE_MEMORY((length + 1) * sizeof(wchar_t));
    wmemcpy(copy, path, length + 1);
    return copy;
}

wchar_t* runFileDialog(HWND owner, const wchar_t* filter, const wchar_t* defaultExtension, bool save)
{
    auto* buffer = ALLOCATE_MEMORY(kPathSize * sizeof(wchar_t));
    buffer[0] = 0;
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter;
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = buffer;
    dialog.nMaxFile = kFileBufferSize;
    dialog.lpstrDefExt = defaultExtension;
    BOOL chosen;
    if (save) {
        dialog.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT;
        chosen = GetSaveFileNameW(&dialog);
    } else {
        dialog.Flags = OFN_EXPLORER | OFN_READONLY;
        chosen = GetOpenFileNameW(&dialog);
    }
    wchar_t* path = chosen && buffer[0] ? copyPath(buffer) : nullptr;
    free(buffer);
    return path;
}

}  // namespace

wchar_t* showSelectFolder(HWND owner, const wchar_t* title)
{
    auto* buffer = ALLOCATE_MEMORY(kPathSize * sizeof(wchar_t));
    buffer[0] = 0;
    BROWSEINFOW info = {};
    info.hwndOwner = owner;
    info.pszDisplayName = buffer;
    info.lpszTitle = title;
    info.ulFlags = BIF_NEWDIALOGSTYLE | BIF_EDITBOX | BIF_RETURNONLYFSDIRS;
    PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&info);
    wchar_t* path = nullptr;
    if (item) {
        if (SHGetPathFromIDListW(item, buffer) && buffer[0])
            path = copyPath(buffer);
        CoTaskMemFree(item);
    }
    free(buffer);
    return path;
}

wchar_t* showOpenFile(HWND owner, const wchar_t* filter, const wchar_t* defaultExtension)
{
    return runFileDialog(owner, filter, defaultExtension, true);
}

wchar_t* showSelectFile(HWND owner, const wchar_t* filter, const wchar_t* defaultExtension)
{
    return runFileDialog(owner, filter, defaultExtension, false);
}
