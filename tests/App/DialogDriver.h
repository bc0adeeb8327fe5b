// Drives the modal dialogs that the test's (user-interface) thread runs from
// a helper thread: finds them by title or owner, sets and reads controls by
// id, presses buttons and answers message boxes.
#pragma once
#include <windows.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class DialogDriver {
public:
    // Starts `script` on a helper thread. When the script ends with a dialog
    // still open (a step failed), the helper cancels what is left until
    // finish() is called, so the test's thread never stays in a modal loop.
    explicit DialogDriver(std::function<void(DialogDriver&)> script);
    ~DialogDriver();
    void finish();

    // Whether every wait of the script found its window.
    bool ok() const { return !failed; }
    // Texts of the message boxes answered, in order.
    std::vector<std::wstring> boxTexts();

    // Visible dialog of the test's thread whose title begins with `title`.
    HWND waitFor(const wchar_t* title);
    // A dialog (message box, file dialog) owned by `owner`.
    HWND waitForOwned(HWND owner);
    // Waits for a message box owned by `owner`, records its text and presses `button`.
    bool answerBox(HWND owner, int button);
    // Chooses `path` in a file dialog owned by `owner`.
    bool chooseFile(HWND owner, const std::wstring& path);

    void setText(HWND dialog, int id, const std::wstring& text);
    std::wstring text(HWND dialog, int id);
    // Posts a click of button `id`; the dialog's thread handles it later.
    void press(HWND dialog, int id);
    // Presses `id` and waits until `dialog` is gone.
    bool pressToClose(HWND dialog, int id);
    // Closes `dialog` as its close box does and waits until it is gone.
    bool closeToEnd(HWND dialog);
    // Waits until `dialog` is gone.
    bool waitGone(HWND dialog);
    // Whether `dialog` is still open after the dialog's thread had time to act.
    bool staysOpen(HWND dialog);
    // Saves a picture of `window` as `name`.png in the folder named by the
    // environment variable VELTARION_SCREENSHOTS, when it is set.
    void capture(HWND window, const wchar_t* name);

private:
    HWND check(HWND found);
    void cancelLeftovers();

    DWORD uiThread;
    std::atomic<bool> done{false};
    std::atomic<bool> failed{false};
    std::mutex lock;
    std::vector<std::wstring> boxes;
    std::thread worker;
};

// The string-table text `id`.
std::wstring resourceText(int id);
// The text of a message box (its longest static text).
std::wstring boxText(HWND box);
