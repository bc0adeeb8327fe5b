// The test prefix's stand-in for the spreadsheet program (tools/workbook_opener).
#pragma once
#include <string>
#include <vector>

// Registers `opener` (a Windows path) as the program that opens ".xlsm"
// files; false when the registry refuses.
bool registerWorkbookOpener(const std::wstring& opener);

// One opening the stand-in recorded: the path it got and its folder.
struct OpenedWorkbook {
    std::wstring path;
    std::wstring folder;
};
// The openings recorded in `log` so far.
std::vector<OpenedWorkbook> openedWorkbooks(const std::wstring& log);
