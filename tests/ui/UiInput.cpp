// Real input through SendInput, for handlers that read the key and button
// state rather than the message's parameters.
#include "UiDriver.h"

namespace ui {

namespace {

// Paid on each focus change and again on each cursor move, so a sendClick spends at least 600 ms
// here before its first press.
const DWORD kFocusSettleMilliseconds = 300;

// Without KEYEVENTF_SCANCODE the virtual key decides which key is pressed; the scan code only
// travels along, so that handlers reading it from the message find a plausible value.
INPUT keyInput(WORD virtualKey, bool up)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

// mouseData is the wheel delta when flags hold MOUSEEVENTF_WHEEL and stays 0 for moves and
// buttons. The cast keeps the bits of a negative delta: -120 goes out as 0xFFFFFF88.
INPUT mouseInput(DWORD flags, int mouseData = 0)
{
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    input.mi.mouseData = static_cast<DWORD>(mouseData);
    return input;
}

// A move to the screen point: absolute units of 1/65536 of the screen, the
// smallest that falls on the pixel.
LONG absolute(LONG pixel, int screenPixels)
{
    if (screenPixels < 1)
        return 0;
    // Rounds up, because rounding down can land one pixel short. Pixel 1 of 1920 gives 67455 /
    // 1920 = 35, and 35 * 1920 / 65536 is 1 again, while 34 would map back to 0. The 64-bit factor
    // keeps the product from overflowing at pixel 32768 and beyond.
    return static_cast<LONG>((pixel * 65536LL + screenPixels - 1) / screenPixels);
}

// Absolute units span the primary screen here, which is also what SM_CXSCREEN and SM_CYSCREEN
// measure; the two have to stay in step.
INPUT moveInput(POINT screen)
{
    INPUT input = mouseInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE);
    input.mi.dx = absolute(screen.x, GetSystemMetrics(SM_CXSCREEN));
    input.mi.dy = absolute(screen.y, GetSystemMetrics(SM_CYSCREEN));
    return input;
}

POINT toScreen(HWND window, int x, int y)
{
    POINT point{x, y};
    ClientToScreen(window, &point);
    return point;
}

// Sends `inputs` between the presses and releases of `held`, then waits
// until the window's thread has taken them.
bool sendAround(HWND window, const std::vector<WORD>& held, std::vector<INPUT> inputs)
{
    // Everything goes out in a single SendInput call, so no other input can slip in between the
    // modifiers and the click. With Ctrl and Shift held the order is Ctrl down, Shift down,
    // inputs, Shift up, Ctrl up.
    std::vector<INPUT> all;
    for (WORD key : held)
        all.push_back(keyInput(key, false));
    all.insert(all.end(), inputs.begin(), inputs.end());
    for (auto key = held.rbegin(); key != held.rend(); ++key)
        all.push_back(keyInput(*key, true));
    UINT sent = SendInput(static_cast<UINT>(all.size()), all.data(), sizeof(INPUT));
    // SendInput returns how many events it inserted, so a batch that got in only partly counts as
    // a failure too.
    if (sent != all.size())
        return failed("SendInput", GetLastError());
    return settle(window);
}

// Wine takes the keyboard state from the X server when a window gets the X
// focus or the pointer (EnterNotify, KeymapNotify), a little later, which
// releases keys that SendInput pressed meanwhile: let that happen first.
bool waitForXEvents(HWND window)
{
    Sleep(kFocusSettleMilliseconds);
    return settle(window);
}

// Moves the cursor to client point (x, y) of `window` and lets the window
// take the pointer before anything is pressed.
bool moveCursor(HWND window, int x, int y)
{
    INPUT move = moveInput(toScreen(window, x, y));
    if (SendInput(1, &move, sizeof(INPUT)) != 1)
        return failed("SendInput of a cursor move", GetLastError());
    return waitForXEvents(window);
}

}  // namespace

bool bringToForeground(HWND window)
{
    // `window` may be a child control, but only a top-level window can be in the foreground, so
    // the root is what gets activated and compared.
    HWND top = GetAncestor(window, GA_ROOT);
    if (!top)
        return failed("bringing a window to the foreground", ERROR_INVALID_WINDOW_HANDLE);
    if (GetForegroundWindow() != top) {
        SetForegroundWindow(top);
        // The result of SetForegroundWindow is not used: the switch can take effect later, so the
        // poll for up to three seconds decides.
        if (!waitUntil([top] { return GetForegroundWindow() == top; }, 3000))
            return failed("bringing a window to the foreground", className(top), ERROR_TIMEOUT);
    }
    // Also runs when the window was in front already, since it may have come there only a moment
    // ago.
    return waitForXEvents(top);
}

bool setTopmost(HWND window, bool topmost)
{
    HWND top = GetAncestor(window, GA_ROOT);
    // The zeros for position and size are ignored because of SWP_NOMOVE and SWP_NOSIZE; only the
    // place in the z-order changes, and the window is not activated.
    return top
        && SetWindowPos(top, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                        SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE)
        != 0;
}

bool sendClick(HWND window, int x, int y, const std::vector<WORD>& held, bool rightButton)
{
    // Activation comes before the cursor move, so that the window is no longer covered by another
    // when the pointer arrives. The point is in client coordinates of `window`.
    if (!bringToForeground(window) || !moveCursor(window, x, y))
        return false;
    DWORD down = rightButton ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
    DWORD up = rightButton ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
    return sendAround(window, held, {mouseInput(down), mouseInput(up)});
}

bool sendDoubleClick(HWND window, int x, int y, const std::vector<WORD>& held)
{
    if (!bringToForeground(window) || !moveCursor(window, x, y))
        return false;
    // Both clicks travel in one batch without a pause, which keeps them within the system's
    // double-click time and on the same spot.
    return sendAround(window, held,
                      {mouseInput(MOUSEEVENTF_LEFTDOWN), mouseInput(MOUSEEVENTF_LEFTUP),
                       mouseInput(MOUSEEVENTF_LEFTDOWN), mouseInput(MOUSEEVENTF_LEFTUP)});
}

bool sendClicksInPlace(HWND window, int x, int y)
{
    // Unlike sendClick this leaves the foreground window alone, so the clicks reach `window` in
    // whatever activation state it has. The cursor moves once and then stays for the three clicks.
    if (!moveCursor(window, x, y))
        return false;
    std::vector<INPUT> inputs;
    for (int k = 0; k < 3; ++k) {
        inputs.push_back(mouseInput(MOUSEEVENTF_LEFTDOWN));
        inputs.push_back(mouseInput(MOUSEEVENTF_LEFTUP));
    }
    UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    if (sent != inputs.size())
        return failed("SendInput of clicks", GetLastError());
    return settle(window);
}

bool sendMove(HWND window, int x, int y)
{
    return bringToForeground(window) && moveCursor(window, x, y);
}

bool waitForFocus(HWND window, int timeoutMilliseconds)
{
    // The focus belongs to a thread's input queue, and GetFocus would show only the caller's own;
    // hence the question to the thread that owns `window`.
    const DWORD thread = GetWindowThreadProcessId(window, nullptr);
    bool focused = waitUntil(
        [&] {
            GUITHREADINFO info{};
            // GetGUIThreadInfo fails unless the size is filled in.
            info.cbSize = sizeof info;
            return GetGUIThreadInfo(thread, &info) && info.hwndFocus == window;
        },
        timeoutMilliseconds);
    return focused || failed("waiting for the keyboard focus", className(window), ERROR_TIMEOUT);
}

bool sendDrag(HWND window, POINT from, POINT to, const std::vector<WORD>& held, int steps)
{
    if (!bringToForeground(window) || !moveCursor(window, from.x, from.y))
        return false;
    // Prevents a division by zero below; a count of 0 or less becomes one move straight to `to`.
    if (steps < 1)
        steps = 1;
    std::vector<INPUT> inputs{mouseInput(MOUSEEVENTF_LEFTDOWN)};
    // Starts at 1 since the cursor is already at `from`. Multiplying before dividing makes the
    // last step land exactly on `to`: from 10 to 50 in 4 steps gives 20, 30, 40, 50.
    for (int step = 1; step <= steps; ++step)
        inputs.push_back(moveInput(toScreen(window, from.x + (to.x - from.x) * step / steps,
                                            from.y + (to.y - from.y) * step / steps)));
    inputs.push_back(mouseInput(MOUSEEVENTF_LEFTUP));
    return sendAround(window, held, inputs);
}

bool sendKey(HWND window, WORD virtualKey, const std::vector<WORD>& held)
{
    // Keys go to whichever control has the focus in the foreground window. `window` only selects
    // the top-level window to activate and the thread to settle, so use waitForFocus first when
    // the control matters.
    if (!bringToForeground(window))
        return false;
    return sendAround(window, held, {keyInput(virtualKey, false), keyInput(virtualKey, true)});
}

bool sendWheel(HWND window, int delta, int x, int y, const std::vector<WORD>& held)
{
    // The pointer is placed over the target first, since the wheel event itself carries no
    // position.
    if (!bringToForeground(window) || !moveCursor(window, x, y))
        return false;
    return sendAround(window, held, {mouseInput(MOUSEEVENTF_WHEEL, delta)});
}

}  // namespace ui
