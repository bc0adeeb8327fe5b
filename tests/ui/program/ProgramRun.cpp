#include "ProgramRun.h"

#include <windows.h>

#include <algorithm>

#ifndef VELTARION_PROGRAM
#error "VELTARION_PROGRAM must name the program's executable"
#endif

namespace {

void listInto(const std::wstring& root, const std::wstring& relative, std::vector<std::wstring>* names)
{
    WIN32_FIND_DATAW entry;
    std::wstring base = relative.empty() ? root : root + L"\\" + relative;
    HANDLE search = FindFirstFileW((base + L"\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..")
            continue;
        std::wstring path = relative.empty() ? name : relative + L"\\" + name;
        names->push_back(path);
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            listInto(root, path, names);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
}

}  // namespace

bool ProgramRun::start()
{
    const std::wstring exe = exeFolder.file(L"veltarion.exe");
    if (!CopyFileW(ui::windowsPath(VELTARION_PROGRAM).c_str(), exe.c_str(), TRUE))
        return false;
    if (!program.start(exe, L"", {{L"TEMP", tempFolder.path()}, {L"TMP", tempFolder.path()}}))
        return false;
    // Start-up under Wine on a busy machine can take many seconds.
    mainWindow = program.waitForWindow(L"MainWindow", nullptr, 2 * ui::kTimeout);
    return mainWindow && ui::settle(mainWindow);
}

std::vector<std::wstring> listTree(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    listInto(folder, L"", &names);
    std::sort(names.begin(), names.end());
    return names;
}
