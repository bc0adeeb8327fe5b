#include "FullDisk.h"

#include <windows.h>

#include <cstdio>
#include <vector>

namespace {

const int kShellMilliseconds = 10000;

bool exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The host's path of a Windows path under Wine; empty elsewhere.
std::string unixPathOf(const std::wstring& path)
{
    using Getter = char*(CDECL*)(const wchar_t*);
    FARPROC found = GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name");
    if (!found)
        return "";
    char* name = reinterpret_cast<Getter>(reinterpret_cast<void*>(found))(path.c_str());
    if (!name)
        return "";
    std::string host = name;
    HeapFree(GetProcessHeap(), 0, name);
    return host;
}

std::wstring widened(const std::string& text)
{
    int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::wstring out(size > 0 ? size : 1, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, &out[0], size);
    out.resize(wcslen(out.c_str()));
    return out;
}

// Starts `command` in the host's shell. Wine runs a Unix program without a
// process handle that waits for it: callers wait for its effect.
bool startShell(const std::string& command)
{
    std::wstring line = L"/bin/sh -c \"" + widened(command) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(L"Z:\\bin\\sh", &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    if (process.hThread)
        CloseHandle(process.hThread);
    if (process.hProcess)
        CloseHandle(process.hProcess);
    return true;
}

template <typename Condition>
bool waitFor(Condition condition)
{
    for (int waited = 0; waited < kShellMilliseconds; waited += 20) {
        if (condition())
            return true;
        Sleep(20);
    }
    return condition();
}

}  // namespace

FullDisk::FullDisk(unsigned bytes)
{
    unixPath = unixPathOf(path());
    if (unixPath.empty() || unixPath.find('\'') != std::string::npos)
        return;
    // The mark is made on the new disk, so it shows only once it is mounted.
    const std::string folder = "'" + unixPath + "'";
    const std::wstring mark = file(L"mounted"), refused = path() + L".refused";
    if (!startShell("mount -t tmpfs -o size=" + std::to_string(bytes) + " veltarion-test " + folder + " && : > "
                    + folder + "/mounted || : > " + folder + ".refused"))
        return;
    waitFor([&] { return exists(mark) || exists(refused); });
    mounted_ = exists(mark);
    DeleteFileW(mark.c_str());
    DeleteFileW(refused.c_str());
}

FullDisk::~FullDisk()
{
    if (!mounted_)
        return;
    release();
    removeTree(path());
    // The folder goes with the disk; the temporary folder's own clean-up
    // then finds nothing.
    const std::string folder = "'" + unixPath + "'";
    if (startShell("umount -l " + folder + " && rmdir " + folder))
        waitFor([&] { return !exists(path()); });
}

bool FullDisk::fill()
{
    if (!mounted_)
        return false;
    FILE* filler = _wfopen(file(L"filler").c_str(), L"ab");
    if (!filler)
        return false;
    // Unbuffered, so that every block written stands on the disk.
    setvbuf(filler, nullptr, _IONBF, 0);
    std::vector<char> block(4096, 'f');
    while (fwrite(block.data(), 1, block.size(), filler) == block.size()) {
    }
    while (fwrite(block.data(), 1, 1, filler) == 1) {
    }
    fclose(filler);
    return true;
}

bool FullDisk::giveBack(unsigned bytes)
{
    HANDLE filler = CreateFileW(file(L"filler").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (filler == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size{};
    bool ok = GetFileSizeEx(filler, &size) && size.QuadPart >= bytes;
    if (ok) {
        LARGE_INTEGER end;
        // A tail of less than a page takes a page of its own.
        end.QuadPart = (size.QuadPart + 4095) / 4096 * 4096 - (bytes + 4095) / 4096 * 4096;
        ok = end.QuadPart >= 0 && SetFilePointerEx(filler, end, nullptr, FILE_BEGIN) && SetEndOfFile(filler);
    }
    CloseHandle(filler);
    return ok;
}

void FullDisk::release()
{
    DeleteFileW(file(L"filler").c_str());
}
