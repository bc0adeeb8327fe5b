// The project's user-interface driver: starts a Windows program of the
// project in the same Wine session (same prefix and display), finds its
// windows, clicks and types into them, reads their texts and states, answers
// its message boxes and system dialogs, and saves screenshots.
//
// Every wait has a time limit in milliseconds; a wait that runs out returns
// null or false. The default is generous, since the limits matter only when
// something is wrong and a busy machine slows Wine down a lot. Positions are
// pixels: "client" positions are relative to a window's client area,
// "screen" positions to the screen.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ui {

const int kTimeout = 30000;

// Polls `condition` every `pollMilliseconds` until it holds or the time runs out.
bool waitUntil(const std::function<bool()>& condition, int timeoutMilliseconds = kTimeout,
               int pollMilliseconds = 20);

// The Windows form of a path of the host's file system ("/a/b" -> "Z:\a\b");
// a path that already is a Windows path is returned unchanged.
std::wstring windowsPath(const std::string& hostPath);
// Folder of the running executable (no trailing separator).
std::wstring executableFolder();
// A screenshot's path beside the running executable, named `name` and the
// screen size ("home-1366x768.png"): tests of both screen sizes run side by
// side from one folder.
std::wstring screenshotPath(const std::wstring& name);

// Writes which step of the driver failed and the Windows error it got to
// the standard error stream; returns false, for `return failed(...)`.
bool failed(const char* step, DWORD error);
bool failed(const char* step, const std::wstring& detail, DWORD error);

// One started program. The destructor ends the program when it still runs.
class Program {
public:
    Program() = default;
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Starts `exe` with the command-line `arguments` in `workingFolder`
    // (empty: the exe's folder), with the caller's environment changed by
    // `environment` (name, value; an empty value removes the name). A
    // start that fails is tried again a few times: on a loaded machine a
    // start under Wine can fail once where the next one succeeds.
    bool start(const std::wstring& exe, const std::wstring& arguments = L"",
               const std::vector<std::pair<std::wstring, std::wstring>>& environment = {},
               const std::wstring& workingFolder = L"");
    DWORD processId() const { return processId_; }
    HANDLE process() const { return process_; }
    bool running() const;

    // A visible top-level window of the program whose class is `className`
    // (null: any class) and whose title is `title` (null: any title).
    HWND waitForWindow(const wchar_t* className, const wchar_t* title = nullptr,
                       int timeoutMilliseconds = kTimeout) const;
    // The visible dialog-class ("#32770") windows of the program, topmost first.
    std::vector<HWND> dialogs() const;
    // Waits for the program to end; its exit code in `exitCode`.
    bool waitForExit(int timeoutMilliseconds = kTimeout, DWORD* exitCode = nullptr) const;
    // Ends the program at once (exit code 1) and waits for it.
    void kill();

private:
    HANDLE process_ = nullptr;
    DWORD processId_ = 0;
};

// Top-level windows of process `processId` that `accept` takes, in Z order.
std::vector<HWND> topLevelWindows(DWORD processId, const std::function<bool(HWND)>& accept);

// --- Finding windows -------------------------------------------------------

std::wstring className(HWND window);
// The window's text through WM_GETTEXT (works across processes for the
// standard controls); empty when the window does not answer in time.
std::wstring text(HWND window);
bool isEnabled(HWND window);
bool isVisible(HWND window);
// BM_GETCHECK == BST_CHECKED.
bool isChecked(HWND window);
// Outer rectangle of `window` in `reference`'s client coordinates.
RECT rectIn(HWND window, HWND reference);
// Client area of `window` in `reference`'s client coordinates.
RECT clientRectIn(HWND window, HWND reference);
SIZE clientSize(HWND window);

// What a window must be to match; null or unset members match anything.
struct Match {
    const wchar_t* className = nullptr;  // exact, ignoring case
    const wchar_t* text = nullptr;       // exact
    int controlId = -1;                  // -1: any (windows created in code have 0)
    bool visibleOnly = false;
    // The window's outer rectangle in the client coordinates of the root of
    // the search must contain this point.
    bool hasPoint = false;
    POINT point{};
    // ... or must be exactly this rectangle.
    bool hasRect = false;
    RECT rect{};
};
Match byClass(const wchar_t* className, const wchar_t* text = nullptr);
Match byClassAt(const wchar_t* className, int x, int y);
Match byClassRect(const wchar_t* className, int x, int y, int width, int height);
// A control of a dialog template.
Match byId(int controlId);

// Every descendant of `root` (children first, then theirs) that matches.
std::vector<HWND> findAll(HWND root, const Match& match);
// The first of findAll, or null.
HWND find(HWND root, const Match& match);
// Waits until find() answers.
HWND waitForChild(HWND root, const Match& match, int timeoutMilliseconds = kTimeout);

// One line per descendant of `root`: depth, class, control id, visible and
// enabled flags, rectangle in `root`'s client coordinates and text; for
// finding one's way in a window while writing a test.
std::wstring describeWindows(HWND root);

// --- Acting on windows -----------------------------------------------------

// Waits until the thread of `window` has come back to its message loop
// `rounds` times, so that what was sent and posted to it before has been
// handled (and what those handlers posted in turn, a round for each step).
// Real input (the send* functions below) is taken after posted messages:
// wait for its visible effect.
bool settle(HWND window, int rounds = 4, int timeoutMilliseconds = kTimeout);

// Posts BM_CLICK to a button (returns at once, also when the click opens a
// modal dialog).
bool click(HWND button);
// Sends WM_SETTEXT with a time limit.
bool setText(HWND window, const std::wstring& value);
// Puts `value` on the clipboard and sends WM_PASTE to the edit field, as
// the operator's Ctrl+V does: the field's length limit applies, which
// WM_SETTEXT passes by.
bool paste(HWND field, const std::wstring& value);
// Sends each UTF-16 unit of `value` as WM_CHAR, as the keyboard's
// translated input (a surrogate pair as two messages).
bool typeCharacters(HWND field, const std::wstring& value);
// Posts one mouse message at client position (x, y) with the key state
// `keys` (MK_ flags).
bool postMouse(HWND window, UINT message, int x, int y, WPARAM keys = 0);
// Button down and up at (x, y): a click of the left button by default.
bool postClick(HWND window, int x, int y, WPARAM keys = 0);
bool postDoubleClick(HWND window, int x, int y, WPARAM keys = 0);
bool postRightClick(HWND window, int x, int y, WPARAM keys = 0);
// Left button down at `from`, `steps` moves to `to` with the button held, up.
bool postDrag(HWND window, POINT from, POINT to, int steps = 4, WPARAM keys = 0);
// WM_MOUSEWHEEL to `window` with `delta` (120 a notch; positive away from
// the operator) and the cursor at client position (x, y) of `window`.
bool postWheel(HWND window, int delta, int x, int y, WPARAM keys = 0);
// Key down and up posted to `window` (virtual-key code); a window that the
// press closes takes no release.
bool postKey(HWND window, WORD virtualKey);
// WM_CLOSE.
bool postClose(HWND window);

// Real input through SendInput, for handlers that read the key or button
// state (GetKeyState, GetAsyncKeyState): the top-level window of `window`
// is brought to the foreground first, the cursor moved to the point, the
// keys in `held` (VK_SHIFT, VK_CONTROL, VK_MENU) pressed around the action.
bool bringToForeground(HWND window);
// Keeps the top-level window of `window` above all others (or not), so that
// windows of tests running beside it cannot cover it on the screen.
bool setTopmost(HWND window, bool topmost);
bool sendClick(HWND window, int x, int y, const std::vector<WORD>& held = {},
               bool rightButton = false);
bool sendDrag(HWND window, POINT from, POINT to, const std::vector<WORD>& held = {},
              int steps = 4);
bool sendDoubleClick(HWND window, int x, int y, const std::vector<WORD>& held = {});
// A click and a double click at client point (x, y) of a window that may not
// take the foreground (disabled while a modal dialog runs): the cursor goes
// there and the buttons are pressed on whatever window the point shows.
bool sendClicksInPlace(HWND window, int x, int y);
// Moves the cursor to client point (x, y) with no button pressed.
bool sendMove(HWND window, int x, int y);
// Waits until `window` has the keyboard focus of its thread: real input
// reaches the program after messages the driver sends, so a click into a
// field is waited for before its text is set.
bool waitForFocus(HWND window, int timeoutMilliseconds = kTimeout);
bool sendKey(HWND window, WORD virtualKey, const std::vector<WORD>& held = {});
bool sendWheel(HWND window, int delta, int x, int y, const std::vector<WORD>& held = {});

// --- Message boxes and system dialogs --------------------------------------

// A visible, enabled message box (or any dialog-class window) of the
// program other than `except`; a dialog that has opened a box of its own is
// disabled meanwhile, so the box is found, not the dialog. Pass the dialog
// whose action asks as `except` while its box may still be coming.
HWND waitForMessageBox(const Program& program, int timeoutMilliseconds = kTimeout,
                       HWND except = nullptr);
// Its text (the non-icon static controls, joined by line breaks).
std::wstring messageBoxText(HWND box);
// Its caption.
std::wstring messageBoxCaption(HWND box);
// Presses the button with id `button` (IDOK, IDCANCEL, IDYES, IDNO) and
// waits until the box has gone; false when there is no such button or the
// box stays.
bool answerMessageBox(HWND box, int button, int timeoutMilliseconds = kTimeout);
// Waits for a box, checks nothing, presses `button`; its text (empty when
// none came).
std::wstring answerNextMessageBox(const Program& program, int button,
                                  int timeoutMilliseconds = kTimeout);

// The program's folder chooser (a dialog with a folder tree).
HWND waitForFolderChooser(const Program& program, int timeoutMilliseconds = kTimeout);
// Selects `folder` in the chooser (the path is written into the program's
// memory and handed over with BFFM_SETSELECTIONW; a typed path is not
// taken under Wine) and presses OK. Under Wine a folder whose parent folders
// change meanwhile may never be selected: choose folders away from the busy
// temporary folder while tests run side by side.
bool chooseFolder(HWND chooser, const std::wstring& folder, int timeoutMilliseconds = kTimeout);

// The program's open or save dialog (a dialog with the file-name field).
HWND waitForFileDialog(const Program& program, int timeoutMilliseconds = kTimeout);
// Types `path` into the file-name field and presses OK (the dialog may
// then ask, e.g. whether to overwrite: answer that box separately).
bool chooseFile(HWND dialog, const std::wstring& path);
// Presses Cancel on a dialog and waits until it has gone.
bool cancelDialog(HWND dialog, int timeoutMilliseconds = kTimeout);

// --- Pictures --------------------------------------------------------------

// The colour of a screen pixel as 0x00RRGGBB, or 0xFFFFFFFF when unreadable.
unsigned screenPixel(int x, int y);
// The colour at client position (x, y) of `window` as it is on the screen.
unsigned clientPixel(HWND window, int x, int y);
// Saves the whole screen, or the outer rectangle of `window`, as a PNG.
// The client area of `window` as it is on the screen, 0x00RRGGBB per pixel,
// rows top first; 0xFFFFFFFF where it lies beyond the screen.
struct ClientPicture {
    int width = 0;
    int height = 0;
    std::vector<unsigned> pixels;
    unsigned at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
bool clientPixels(HWND window, ClientPicture* picture);
// Waits until the client area of `window` shows what `shows` takes and
// holds still (two copies a moment apart agree), so that the repaint an
// action causes is read once it is wholly on the screen, past the frames
// on the way (the steps of a drag, a tooltip coming); `now` gets the last
// copy either way. False when it does not show within the time limit.
bool waitForPicture(HWND window, const std::function<bool(const ClientPicture&)>& shows, ClientPicture* now,
                    int timeoutMilliseconds = 10000);
bool saveScreenshot(const std::wstring& pngPath);
bool saveWindowScreenshot(HWND window, const std::wstring& pngPath);

}  // namespace ui
