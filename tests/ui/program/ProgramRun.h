// The program under test started from a fresh folder of its own, with a
// fresh temporary folder, so that a test can tell every file it writes.
#pragma once
#include <string>
#include <vector>

#include "TempDir.h"
#include "UiDriver.h"

struct ProgramRun {
    TempDir exeFolder{L"exe"};
    TempDir tempFolder{L"tmp"};
    ui::Program program;
    HWND mainWindow = nullptr;

    // Copies the program into exeFolder, starts it and waits for its main
    // window; false when any step fails.
    bool start();
};

// Every file and folder under `folder` (relative paths), sorted.
std::vector<std::wstring> listTree(const std::wstring& folder);
