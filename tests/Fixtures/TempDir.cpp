/*
 * Gives tests a scratch folder of their own and small helpers for whole files. The constructor
 * creates the folder and keeps its path, and the destructor hands that path to removeTree, which
 * empties it depth first. The counter is shared by all the objects of the process, so each attempt
 * at a name takes a new number.
 */
#include "TempDir.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <vector>

namespace {
std::atomic<unsigned> counter{0};
}

TempDir::TempDir(const wchar_t* tag)
{
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    // CreateDirectoryW fails on a name that exists, so a folder left behind is never reused: the
    // loop goes on to the next number.
    for (;;) {
        wchar_t name[MAX_PATH];
        swprintf(name, MAX_PATH, L"%lsvt_%ls_%lu_%u", base, tag, GetCurrentProcessId(), counter++);
        if (CreateDirectoryW(name, nullptr)) {
            path_ = name;
            break;
        }
    }
}

TempDir::~TempDir()
{
    removeTree(path_);
}

void removeTree(const std::wstring& path)
{
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = entry.cFileName;
            // Following these two entries would recurse into the same folder or climb to its
            // parent.
            if (name == L"." || name == L"..")
                continue;
            std::wstring child = path + L"\\" + name;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                removeTree(child);
            else
                DeleteFileW(child.c_str());
        } while (FindNextFileW(find, &entry));
        // An open search handle would keep the emptied folder from going away.
        FindClose(find);
    }
    RemoveDirectoryW(path.c_str());
}

bool writeFileBytes(const std::wstring& path, const std::string& bytes)
{
    FILE* f = _wfopen(path.c_str(), L"wb");
    if (!f)
        return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so the file is closed even after a short write; it also flushes, so a
    // late write error shows here.
    return fclose(f) == 0 && ok;
}

std::string readFileBytes(const std::wstring& path)
{
    std::string out;
    FILE* f = _wfopen(path.c_str(), L"rb");
    if (!f)
        return out;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    fclose(f);
    return out;
}

bool setFileLength(const std::wstring& path, unsigned long long length)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(length);
    const bool ok = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    return CloseHandle(file) && ok;
}

unsigned long long fileLength(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA info;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &info))
        return 0;
    // The size comes in two 32-bit halves: high 1 and low 5 give 4294967301.
    return (static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
}
