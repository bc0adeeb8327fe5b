/*
 * Lists folders, reads text lines, cuts paths and fetches file times through the Windows file
 * functions. A folder search frees the names of the previous one, collects new copies and sorts
 * them with the same comparison that sortFileNames uses, so both orders agree. The caller owns the
 * copies until searchFiles_cleanup or the next search releases them. File times pass from the
 * platform's form through SYSTEMTIME into C calendar fields.
 */
#include "FileUtil.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <string>

#include "TextFormat.h"

namespace {

// The -1 lengths mean zero-terminated text and TRUE ignores case. A failed comparison returns 0
// and so counts as not less.
bool nameLess(const wchar_t* a, const wchar_t* b)
{
    return CompareStringOrdinal(a, -1, b, -1, TRUE) == CSTR_LESS_THAN;
}

}  // namespace

bool searchFiles(const wchar_t* folder, const wchar_t* pattern, std::vector<wchar_t*>& names)
{
    // Every pointer already in `names` is released with delete[], so the list must be empty or
    // hold names from an earlier search.
    searchFiles_cleanup(names);
    wchar_t path[MAX_PATH];
    if (!formatText(path, MAX_PATH, L"%ls\\%ls", folder, pattern))
        return false;
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW(path, &entry);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    // FindFirstFileW has already delivered the first entry, so it is stored before the next is
    // asked for. Folders that match are listed as well.
    do {
        size_t n = wcslen(entry.cFileName);
        wchar_t* name = new wchar_t[n + 1];
        wmemcpy(name, entry.cFileName, n + 1);
        names.push_back(name);
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    std::stable_sort(names.begin(), names.end(), nameLess);
    return !names.empty();
}

void sortFileNames(std::vector<std::wstring>& names)
{
    std::stable_sort(names.begin(), names.end(),
                     [](const std::wstring& a, const std::wstring& b) { return nameLess(a.c_str(), b.c_str()); });
}

void searchFiles_cleanup(std::vector<wchar_t*>& names)
{
    for (wchar_t* name : names)
        delete[] name;
    names.clear();
}

bool readTextLine(FILE* file, std::string* line)
{
    line->clear();
    int c;
    while ((c = fgetc(file)) != EOF && c != '\n')
        line->push_back(static_cast<char>(c));
    // A last line without a line end still counts: "a\nb" gives "a", "b", then false, and "a\n"
    // gives only "a".
    return c != EOF || !line->empty();
}

bool existFile(const wchar_t* path)
{
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW(path, &entry);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    FindClose(find);
    return true;
}

wchar_t* toBaseName(wchar_t* path)
{
    wchar_t* last = wcsrchr(path, L'\\');
    if (last)
        *last = L'\0';
    return path;
}

wchar_t* getExt(wchar_t* path)
{
    wchar_t* dot = wcsrchr(path, L'.');
    // The result points into `path` and lives only as long as it does.
    return dot ? dot + 1 : path + wcslen(path);
}

void SystemTimeToStdCTimeStruct(SYSTEMTIME* st, tm* out)
{
    *out = tm{};
    out->tm_year = st->wYear - 1900;
    out->tm_mon = st->wMonth - 1;
    out->tm_mday = st->wDay;
    out->tm_hour = st->wHour;
    out->tm_min = st->wMinute;
    out->tm_sec = st->wSecond;
}

bool getFileTimeWin(wchar_t* path, FILETIME* created, FILETIME* accessed, FILETIME* written)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!path || !GetFileAttributesExW(path, GetFileExInfoStandard, &data))
        return false;
    if (created)
        *created = data.ftCreationTime;
    if (accessed)
        *accessed = data.ftLastAccessTime;
    if (written)
        *written = data.ftLastWriteTime;
    return true;
}

bool getFileTimeStd(const wchar_t* path, tm* created, tm* accessed, tm* written)
{
    FILETIME times[3];
    // getFileTimeWin takes a writable path, hence the copy; a null path must not reach the
    // string's constructor.
    std::wstring copy = path ? path : L"";
    if (!path || !getFileTimeWin(&copy[0], &times[0], &times[1], &times[2]))
        return false;
    tm* outs[3] = {created, accessed, written};
    for (int k = 0; k < 3; ++k) {
        if (!outs[k])
            continue;
        SYSTEMTIME st;
        if (!FileTimeToSystemTime(&times[k], &st))
            return false;
        SystemTimeToStdCTimeStruct(&st, outs[k]);
    }
    return true;
}
