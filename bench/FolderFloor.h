// The floor that a benchmark sets its timings beside: what a folder's files
// cost to read once, with nothing done with them.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

// The files (not the sub-folders) of the folder.
inline std::vector<std::wstring> filesOf(const std::wstring& folder)
{
    std::vector<std::wstring> paths;
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE)
        return paths;
    do {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            paths.push_back(folder + L"\\" + entry.cFileName);
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    return paths;
}

// Every file of the folder read once on the OpenMP threads; the bytes read.
inline double readEveryFile(const std::wstring& folder)
{
    const std::vector<std::wstring> paths = filesOf(folder);
    const int count = static_cast<int>(paths.size());
    double bytes = 0;
#pragma omp parallel reduction(+ : bytes)
    {
        std::vector<char> buffer(1 << 20);
#pragma omp for schedule(dynamic)
        for (int i = 0; i < count; ++i) {
            HANDLE file = CreateFileW(paths[i].c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
            if (file == INVALID_HANDLE_VALUE)
                continue;
            DWORD got = 0;
            while (ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) && got > 0)
                bytes += got;
            CloseHandle(file);
        }
    }
    return bytes;
}
