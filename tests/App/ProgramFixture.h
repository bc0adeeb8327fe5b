// The real main window created in the test process, optionally with a
// generated converted folder loaded into the data model, and a helper that
// answers the message boxes the main window shows.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "GdiplusSession.h"
#include "TempDir.h"

class MainWindow;

// Presses `button` in each message box owned by the main window, in order,
// and records the texts; boxes beyond the list are answered with IDOK.
class BoxAnswerer {
public:
    explicit BoxAnswerer(std::vector<int> buttons);
    ~BoxAnswerer();
    std::vector<std::wstring> texts();

private:
    void run();
    std::vector<int> buttons;
    std::vector<std::wstring> seen;
    std::mutex lock;
    std::atomic<bool> stop{false};
    DWORD uiThread;
    HWND owner;
    std::thread worker;
};

class ProgramTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Writes a converted folder of `pictures` pictures and opens it in the data model.
    void openFolder(int pictures);
    std::wstring cacheFile(const wchar_t* name) const;
    // A click on a status-column push button with the given text.
    void clickStatusButton(int textId);
    HWND findChild(HWND parent, const wchar_t* className, const wchar_t* text) const;

    GdiplusSession gdiplus;
    std::unique_ptr<TempDir> folder;
    MainWindow* window = nullptr;
};

void pump(int milliseconds);
std::wstring windowText(HWND window);
// The text of a message box (its longest static text).
std::wstring boxText(HWND box);
