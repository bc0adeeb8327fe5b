// convert_folder SOURCE [--threads N]: copies SOURCE to a scratch folder and
// converts the copy with TiffConverter::convert, timing the copy and the
// conversion in the same run; then opens the converted folder and renders
// every temperature picture. The last line is
// "frames/s=... copy-ratio=... render/s=...", where copy-ratio is the
// conversion time over the copy time.
#include <windows.h>
#include <gdiplus.h>
#include <omp.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "ResultData.h"
#include "TiffConverter.h"

namespace {

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Returns bare names rather than paths, so that the copy loop can join each one to both the source
// and the copy folder. A folder that cannot be searched gives an empty list, just as one without
// files does.
std::vector<std::wstring> filesOf(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.push_back(entry.cFileName);
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    return names;
}

// Empties the folder depth first, because RemoveDirectoryW removes only an empty directory. Failed
// deletions are not reported.
void removeTree(const std::wstring& folder)
{
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = entry.cFileName;
            // Following "." would recurse into the same folder without end, and ".." would climb
            // out of the tree and delete its parent's contents.
            if (name == L"." || name == L"..")
                continue;
            const std::wstring path = folder + L"\\" + name;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                removeTree(path);
            else
                DeleteFileW(path.c_str());
        } while (FindNextFileW(find, &entry));
        // Closed before the removal below, since an open search keeps the directory in use.
        FindClose(find);
    }
    RemoveDirectoryW(folder.c_str());
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2 && !(argc == 4 && wcscmp(argv[2], L"--threads") == 0)) {
        fwprintf(stderr, L"usage: convert_folder SOURCE [--threads N]\n");
        return 2;
    }
    // Set before the first parallel loop, so that the copy and the rendering both run on N
    // threads.
    if (argc == 4)
        omp_set_num_threads(static_cast<int>(wcstol(argv[3], nullptr, 10)));
    const std::wstring source = argv[1];
    const std::vector<std::wstring> names = filesOf(source);
    if (names.empty()) {
        fwprintf(stderr, L"convert_folder: no files in %ls\n", source.c_str());
        return 1;
    }
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // The process id keeps runs going on at the same time apart. GetTempPathW ends its path with a
    // backslash, so none is added.
    const std::wstring scratch = std::wstring(temp) + L"convert_folder_" + std::to_wstring(GetCurrentProcessId());
    const std::wstring copy = scratch + L"\\copy";
    CreateDirectoryW(scratch.c_str(), nullptr);
    CreateDirectoryW(copy.c_str(), nullptr);

    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);

    // The copy runs on the same threads as the conversion, file by file.
    const int count = static_cast<int>(names.size());
    // Counted atomically because several copy threads may fail at once; a failure does not stop
    // the loop but makes the run end with code 1.
    std::atomic<int> copyFailures{0};
    const auto copyStart = std::chrono::steady_clock::now();
#pragma omp parallel for
    for (int k = 0; k < count; ++k)
        if (!CopyFileW((source + L"\\" + names[k]).c_str(), (copy + L"\\" + names[k]).c_str(), FALSE))
            ++copyFailures;
    const double copySeconds = secondsSince(copyStart);

    int progress = 0;
    const auto convertStart = std::chrono::steady_clock::now();
    // The conversion is given the copy, never SOURCE, so the same source can be measured again.
    const int code = TiffConverter::convert(copy.c_str(), &progress);
    const double convertSeconds = secondsSince(convertStart);

    int frames = 0, rendered = 0;
    double renderSeconds = 0;
    // This block also bounds the life of data, which is destroyed before GDI+ shuts down and the
    // scratch folder is deleted.
    if (code == ConvertOk && copyFailures == 0) {
        ResultData data(copy.c_str());
        frames = data.getDataCount();
        // One temperature range for the whole folder, read once and shared by all the pictures.
        const double low = data.getTempMin(), high = data.getTempMax();
        std::atomic<int> done{0};
        const auto renderStart = std::chrono::steady_clock::now();
#pragma omp parallel for
        for (int i = 0; i < frames; ++i)
            if (data.saveTemperaturePicture(i, low, high))
                ++done;
        renderSeconds = secondsSince(renderStart);
        // Pictures that could not be saved add to the render time but not to this count, so they
        // lower render/s.
        rendered = done;
    }
    Gdiplus::GdiplusShutdown(token);
    // Done before the results are checked, so a failed run clears its scratch folder too.
    removeTree(scratch);

    if (code != ConvertOk || copyFailures != 0 || frames == 0) {
        fwprintf(stderr, L"convert_folder: conversion result %d, %d copy failures\n", code, copyFailures.load());
        return 1;
    }
    printf("threads=%d files=%d frames=%d\n", omp_get_max_threads(), count, frames);
    printf("copy: %.3f s, convert: %.3f s, render: %.3f s (%d pictures)\n", copySeconds, convertSeconds,
           renderSeconds, rendered);
    // For example, 200 frames converted in 4 s after a copy of 0.5 s give frames/s=50.0 and
    // copy-ratio=8.00.
    printf("frames/s=%.1f copy-ratio=%.2f render/s=%.1f\n", frames / convertSeconds, convertSeconds / copySeconds,
           rendered / renderSeconds);
    return 0;
}
