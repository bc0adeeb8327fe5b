// Folder search, path tests and path splitting.
#pragma once
#include <windows.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

// Empties `names`, then appends a new[] copy of every entry name in `folder`
// that matches the wildcard `pattern` ("*", "?", letters without case).
// Names are sorted ordinally without regard to case, whatever order the
// file system lists them in (FAT and exFAT list in creation order).
// True when anything matched. A search path longer than 259 characters
// matches nothing.
bool searchFiles(const wchar_t* folder, const wchar_t* pattern, std::vector<wchar_t*>& names);
void searchFiles_cleanup(std::vector<wchar_t*>& names);

// Sorts file names ordinally without regard to case, the order in which
// pictures are numbered and paired.
void sortFileNames(std::vector<std::wstring>& names);

// Reads one line of a text file, without its line end, whatever its length
// (a long line never runs into the next one). False at end of file.
bool readTextLine(FILE* file, std::string* line);

// True when `path` (wildcards allowed) matches at least one entry.
bool existFile(const wchar_t* path);

// Cuts `path` in place at its last backslash and returns it.
wchar_t* toBaseName(wchar_t* path);
// The text after the last "." of `path`; the empty text at its end without one.
wchar_t* getExt(wchar_t* path);

// The file's creation, access and write times in UTC as calendar fields
// (year - 1900 ... second, the rest 0), each only where a pointer is given.
bool getFileTimeStd(const wchar_t* path, tm* created, tm* accessed, tm* written);
// The same three times as the platform keeps them.
bool getFileTimeWin(wchar_t* path, FILETIME* created, FILETIME* accessed, FILETIME* written);
// The calendar fields of `st` (year - 1900 ... second) into `out`, the rest 0.
void SystemTimeToStdCTimeStruct(SYSTEMTIME* st, tm* out);
