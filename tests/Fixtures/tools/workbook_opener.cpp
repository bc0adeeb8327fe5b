// Stands in for the spreadsheet program in the test prefix: registered for
// ".xlsm", it appends the path it was asked to open and the folder it was
// started in, as "path<TAB>folder" in UTF-8, to the file named by
// VELTARION_OPENED_LOG (or "opened.txt" beside itself), and ends.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string utf8(const std::wstring& text)
{
    int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? size : 0, '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], size, nullptr, nullptr);
    return out;
}

std::wstring logPath()
{
    wchar_t path[MAX_PATH * 2];
    DWORD length = GetEnvironmentVariableW(L"VELTARION_OPENED_LOG", path, MAX_PATH * 2);
    if (length > 0 && length < MAX_PATH * 2)
        return path;
    length = GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
    std::wstring own(path, length);
    return own.substr(0, own.find_last_of(L'\\') + 1) + L"opened.txt";
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    wchar_t folder[MAX_PATH * 2] = {};
    GetCurrentDirectoryW(MAX_PATH * 2, folder);
    std::string line = utf8(argc > 1 ? argv[1] : L"") + "\t" + utf8(folder) + "\n";
    FILE* log = _wfopen(logPath().c_str(), L"ab");
    if (!log)
        return 1;
    fwrite(line.data(), 1, line.size(), log);
    fclose(log);
    return 0;
}
