// Entry of the window toolkit's tests.
#include <gtest/gtest.h>
#include <windows.h>

#include <cwchar>

namespace {

const wchar_t kRerunMarker[] = L"VELTARION_WINDOW_TESTS_RERUN";

bool underWine()
{
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// Wine's per-program settings key of the X11 driver for this executable.
bool settingsKey(wchar_t* key, size_t size)
{
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return false;
    const wchar_t* name = path;
    for (const wchar_t* c = path; *c; ++c)
        if (*c == L'\\' || *c == L'/')
            name = c + 1;
    int written = swprintf(key, size, L"Software\\Wine\\AppDefaults\\%ls\\X11 Driver", name);
    return written > 0 && static_cast<size_t>(written) < size;
}

// True when this run must be repeated in a new process to take the setting.
bool keepWindowsUnmanaged()
{
    wchar_t key[MAX_PATH + 64];
    if (!settingsKey(key, MAX_PATH + 64))
        return false;
    wchar_t current[4] = {};
    DWORD size = sizeof(current);
    if (RegGetValueW(HKEY_CURRENT_USER, key, L"Managed", RRF_RT_REG_SZ, nullptr, current, &size)
            == ERROR_SUCCESS
        && (current[0] == L'N' || current[0] == L'n'))
        return false;
    HKEY settings = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &settings,
                        nullptr) != ERROR_SUCCESS)
        return false;
    const wchar_t value[] = L"N";
    bool set = RegSetValueExW(settings, L"Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                              sizeof(value)) == ERROR_SUCCESS;
    RegCloseKey(settings);
    return set;
}

int rerun()
{
    SetEnvironmentVariableW(kRerunMarker, L"1");
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    wchar_t* commandLine = _wcsdup(GetCommandLineW());
    BOOL started = CreateProcessW(nullptr, commandLine, nullptr, nullptr, TRUE, 0, nullptr,
                                  nullptr, &startup, &process);
    free(commandLine);
    if (!started)
        return -1;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

}  // namespace

int main(int argc, char** argv)
{
    // Under Wine without a window manager, hiding a window that Wine hands to
    // the (absent) manager waits two seconds for an answer. Wine reads the
    // setting that keeps this program's windows unmanaged at start-up only,
    // so the first run that sets it starts the tests again in a new process.
    if (underWine() && !GetEnvironmentVariableW(kRerunMarker, nullptr, 0) && keepWindowsUnmanaged()) {
        int code = rerun();
        if (code != -1)
            return code;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
