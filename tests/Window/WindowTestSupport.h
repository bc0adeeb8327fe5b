// Helpers of the window toolkit's tests: a top-level host window that
// records the notifications it receives, a message pump, and searches for
// the windows of a thread (to drive modal dialogs from another thread).
#pragma once
#include <windows.h>

#include <functional>
#include <vector>

#include "Window.h"

// A visible top-level window bound the way the main window binds itself
// (creation parameter, registration at WM_CREATE); parent of test controls.
class TestHost : public Window, public WindowContainer {
public:
    struct Command {
        WPARAM wParam;
        LPARAM lParam;
    };

    TestHost(int clientWidth = 400, int clientHeight = 300);
    ~TestHost() override;

    HWND getHandle() const override { return Window::getHandle(); }

    std::vector<Command> commands;
    // Answer to WM_CTLCOLORSTATIC.
    HBRUSH staticBrush = nullptr;
    // Handler of WM_DRAWITEM (owner-drawn children such as canvases).
    std::function<void(const DRAWITEMSTRUCT&)> drawItem;

private:
    static LRESULT CALLBACK handleEvent(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

// Handles the calling thread's messages for `milliseconds`.
void pumpMessages(int milliseconds);

// Polls the top-level windows of `thread` until `accept` takes one or
// `timeoutMilliseconds` pass; null when none was found.
HWND waitForThreadWindow(DWORD thread, const std::function<bool(HWND)>& accept,
                         int timeoutMilliseconds = 5000);
// Dialog-class window ("#32770") of `thread` whose title begins with
// `titlePrefix`.
HWND waitForDialog(DWORD thread, const wchar_t* titlePrefix, int timeoutMilliseconds = 5000);
// Dialog-class window of `thread` owned by `owner` (a message box).
HWND waitForOwnedDialog(DWORD thread, HWND owner, int timeoutMilliseconds = 5000);
// Whether `thread` has a dialog-class window owned by `owner` right now.
bool hasOwnedDialog(DWORD thread, HWND owner);

// While it lives, the system refuses to create top-level windows of
// `className` on the calling thread (a CBT hook), as it would when out of
// resources: the creation call fails and a modal dialog call returns -1.
// With a `title`, only the windows created with that title are refused.
class RefusedWindows {
public:
    explicit RefusedWindows(const wchar_t* className, const wchar_t* title = nullptr);
    ~RefusedWindows();
    RefusedWindows(const RefusedWindows&) = delete;
    RefusedWindows& operator=(const RefusedWindows&) = delete;

private:
    HHOOK hook;
};

// While it lives, counts the top-level windows of `className` created on
// the calling thread (a CBT hook); one at a time.
class CreatedWindows {
public:
    explicit CreatedWindows(const wchar_t* className);
    ~CreatedWindows();
    CreatedWindows(const CreatedWindows&) = delete;
    CreatedWindows& operator=(const CreatedWindows&) = delete;
    int count() const { return created; }

private:
    static LRESULT CALLBACK onCreation(int code, WPARAM wParam, LPARAM lParam);
    const wchar_t* className;
    int created = 0;
    HHOOK hook;
};
