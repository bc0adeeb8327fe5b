/*
 * Registers a program for ".xlsm" files and reads back the log of what was opened. The
 * registration links the extension to a class, and the class to an open command. The log holds one
 * opening per line, path and folder parted by a tab, in UTF-8.
 */
#include "WorkbookOpener.h"

#include <windows.h>

#include "TempDir.h"
#include "TextConvert.h"

namespace {

bool setDefault(const wchar_t* key, const std::wstring& value)
{
    HKEY handle;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, key, 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr) != ERROR_SUCCESS)
        return false;
    // The byte count of a REG_SZ value includes the terminating null, hence size + 1.
    LONG set = RegSetValueExW(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                              static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(handle);
    return set == ERROR_SUCCESS;
}

std::wstring wide(const std::string& text)
{
    wchar_t* converted = fromUTF8String(text.c_str());
    std::wstring out = converted ? converted : L"";
    // The converted buffer belongs to the caller, so it is freed once copied.
    delete[] converted;
    return out;
}

}  // namespace

bool registerWorkbookOpener(const std::wstring& opener)
{
    std::wstring path = opener;
    for (wchar_t& c : path)
        if (c == L'/')
            c = L'\\';
    // The quotes around %1 keep a workbook path with spaces as one argument.
    return setDefault(L".xlsm", L"VeltarionTest.Workbook") &&
           setDefault(L"VeltarionTest.Workbook\\shell\\open\\command", L"\"" + path + L"\" \"%1\"");
}

std::vector<OpenedWorkbook> openedWorkbooks(const std::wstring& log)
{
    std::vector<OpenedWorkbook> opened;
    std::string bytes = readFileBytes(log);
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        // A last line without its newline is left out.
        if (end == std::string::npos)
            break;
        std::string line = bytes.substr(start, end - start);
        size_t tab = line.find('\t');
        if (tab != std::string::npos)
            opened.push_back(OpenedWorkbook{wide(line.substr(0, tab)), wide(line.substr(tab + 1))});
        start = end + 1;
    }
    return opened;
}
