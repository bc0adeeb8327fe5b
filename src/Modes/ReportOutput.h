// Writing the report files: path lists, workbook templates, opening a
// workbook and the count list's name.
#pragma once
#include <string>
#include <vector>

// Writes each line as UTF-8 followed by a line end (CR LF in text mode), no
// byte-order mark; false when the file cannot be created or written, or its
// path does not fit MAX_PATH.
bool writeTextLines(const wchar_t* path, const std::vector<std::wstring>& lines);
// Writes the bytes of raw resource `id` unchanged to `path`; false (and no
// partial file) when it cannot be written.
bool writeTemplate(int id, const wchar_t* path);
// The same into the new file beside `path` that putInPlace (CacheFile.h)
// then moves over it.
bool writeTemplateBeside(int id, const wchar_t* path);
// Opens `path` with the program the desktop associates with it, in the
// file's folder, maximised; true when the shell started it.
bool openReport(const wchar_t* path);
// A new file name in `folder` no other file has, claimed by creating the
// file empty; empty when none could be had.
std::wstring uniqueCountListPath(const wchar_t* folder);
// The first and last picture times and one "name,count" line per panel
// block (UTF-8).
bool exportData(const wchar_t* path);
