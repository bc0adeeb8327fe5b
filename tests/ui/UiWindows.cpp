// Finding, reading and posting to the windows of the program under test.
#include "UiDriver.h"

#include <cstring>
#include <cwchar>

namespace ui {

namespace {

const UINT kSendTimeout = kTimeout;

// Sends with a time limit only: a thread that is busy for a while counts as
// hung to SMTO_ABORTIFHUNG, which then gives up at once.
bool send(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD_PTR* answer = nullptr)
{
    // Stays 0 when the send fails, so `answer` gets 0 then. The return value tells only whether
    // the message was handled in time, not what the window answered.
    DWORD_PTR result = 0;
    bool done = SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL,
                                    kSendTimeout, &result) != 0;
    if (answer)
        *answer = result;
    return done;
}

LPARAM clientPoint(int x, int y)
{
    // Packs both coordinates into 16 bits each and keeps the sign: -5 becomes 0xFFFB, which the
    // receiver reads back as -5.
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(x)), static_cast<WORD>(static_cast<short>(y)));
}

bool contains(const RECT& rect, POINT point)
{
    // The right and bottom edges lie outside, as usual for a RECT: a width of 10 from 0 covers 0
    // to 9.
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top
        && point.y < rect.bottom;
}

bool sameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

struct ChildSearch {
    HWND root;
    const Match* match;
    std::vector<HWND> found;
};

// Unset fields of the match pass everything: a null class or text, a control id of -1. The text
// comes last because reading it sends messages to the window's thread and can take up to the send
// limit, while the earlier tests are cheap.
bool matches(HWND window, HWND root, const Match& match)
{
    if (match.className && _wcsicmp(className(window).c_str(), match.className) != 0)
        return false;
    if (match.controlId != -1 && GetDlgCtrlID(window) != match.controlId)
        return false;
    if (match.visibleOnly && !IsWindowVisible(window))
        return false;
    if (match.hasPoint || match.hasRect) {
        // Point and rectangle are compared in client coordinates of `root`, so a match does not
        // depend on where the window stands on the screen.
        RECT rect = rectIn(window, root);
        if (match.hasPoint && !contains(rect, match.point))
            return false;
        if (match.hasRect && !sameRect(rect, match.rect))
            return false;
    }
    return !match.text || text(window) == match.text;
}

BOOL CALLBACK visitChild(HWND window, LPARAM argument)
{
    auto* search = reinterpret_cast<ChildSearch*>(argument);
    if (matches(window, search->root, *search->match))
        search->found.push_back(window);
    // Continues after a match, since findAll wants the whole list; find() merely takes its first
    // entry.
    return TRUE;
}

}  // namespace

std::wstring className(HWND window)
{
    wchar_t name[256] = {};
    int length = GetClassNameW(window, name, 256);
    return std::wstring(name, length > 0 ? length : 0);
}

std::wstring text(HWND window)
{
    DWORD_PTR length = 0;
    // Asks by message instead of GetWindowTextW, which does not fetch the text of a control in
    // another process. A failed send gives an empty string, the same as a window without text.
    if (!send(window, WM_GETTEXTLENGTH, 0, 0, &length))
        return L"";
    // One more character than the reported length, for the terminator that WM_GETTEXT writes.
    std::wstring value(length + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!send(window, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(&value[0]), &copied))
        return L"";
    // Drops the terminator and unused room. The text can change between the two messages, so the
    // count from the second is capped by the length from the first.
    value.resize(copied <= length ? copied : length);
    return value;
}

bool isEnabled(HWND window) { return IsWindowEnabled(window) != 0; }

bool isVisible(HWND window) { return IsWindowVisible(window) != 0; }

bool isChecked(HWND window)
{
    DWORD_PTR state = 0;
    // The third, indeterminate state counts as not checked, and so does a window that does not
    // answer.
    return send(window, BM_GETCHECK, 0, 0, &state) && state == BST_CHECKED;
}

RECT rectIn(HWND window, HWND reference)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    // GetWindowRect gives screen coordinates; the RECT is mapped as its two corner points into the
    // client area of `reference`.
    MapWindowPoints(HWND_DESKTOP, reference, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

RECT clientRectIn(HWND window, HWND reference)
{
    RECT rect{};
    GetClientRect(window, &rect);
    // Starts from the client area of `window`, whose top left is 0,0 before the mapping, so
    // borders and scroll bars are left out, unlike in rectIn.
    MapWindowPoints(window, reference, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

SIZE clientSize(HWND window)
{
    RECT rect{};
    GetClientRect(window, &rect);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

Match byClass(const wchar_t* windowClass, const wchar_t* windowText)
{
    Match match;
    match.className = windowClass;
    match.text = windowText;
    return match;
}

// Matches children of that class whose rectangle contains the point; nested windows can both
// qualify, and find() then takes the first one enumerated.
Match byClassAt(const wchar_t* windowClass, int x, int y)
{
    Match match = byClass(windowClass);
    match.hasPoint = true;
    match.point = POINT{x, y};
    return match;
}

Match byClassRect(const wchar_t* windowClass, int x, int y, int width, int height)
{
    Match match = byClass(windowClass);
    match.hasRect = true;
    // Width and height become edges, and all four must be equal: 10, 20, 80, 25 gives right 90 and
    // bottom 45.
    match.rect = RECT{x, y, x + width, y + height};
    return match;
}

Match byId(int controlId)
{
    Match match;
    match.controlId = controlId;
    return match;
}

std::vector<HWND> findAll(HWND root, const Match& match)
{
    ChildSearch search{root, &match, {}};
    // EnumChildWindows goes down through grandchildren as well, so controls inside nested panels
    // are found from the top-level window.
    EnumChildWindows(root, visitChild, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND find(HWND root, const Match& match)
{
    auto found = findAll(root, match);
    return found.empty() ? nullptr : found.front();
}

HWND waitForChild(HWND root, const Match& match, int timeoutMilliseconds)
{
    HWND found = nullptr;
    // The lambda stores each attempt in `found`, so it holds the window after success and null
    // after a timeout.
    if (!waitUntil([&] { return (found = find(root, match)) != nullptr; }, timeoutMilliseconds))
        failed("wait for a child window",
               std::wstring(match.className ? match.className : L"(any class)") + L" \""
                   + (match.text ? match.text : L"") + L"\"",
               IsWindow(root) ? ERROR_TIMEOUT : ERROR_INVALID_WINDOW_HANDLE);
    return found;
}

std::wstring describeWindows(HWND root)
{
    std::wstring lines;
    for (HWND window : findAll(root, Match{})) {
        int depth = 0;
        // Counts the parents between the window and `root`, which gives the indentation: a direct
        // child has depth 0, its own child depth 1.
        for (HWND up = GetParent(window); up && up != root; up = GetParent(up))
            ++depth;
        RECT rect = rectIn(window, root);
        wchar_t line[160];
        // The width argument pads an empty string, so depth 2 yields four spaces.
        swprintf(line, 160, L"%*ls%ls id=%d %ls%ls (%ld,%ld %ldx%ld) \"", depth * 2, L"",
                 className(window).c_str(), GetDlgCtrlID(window),
                 IsWindowVisible(window) ? L"visible" : L"hidden",
                 IsWindowEnabled(window) ? L"" : L" disabled", rect.left, rect.top,
                 rect.right - rect.left, rect.bottom - rect.top);
        // The text is added outside the fixed buffer, so its length does not matter there.
        lines += line + text(window) + L"\"\n";
    }
    return lines;
}

namespace {

// A push button of the thread of `window` whose pushed look can serve as a
// mark in its message queue: a plain push button (a BS_NOTIFY one tells its
// parent of every change of that look) that is hidden or disabled, so that
// no real click is under way on it (a click whose button loses its pushed
// look between press and release is dropped).
HWND plainPushButtonIn(HWND root)
{
    for (HWND button : findAll(root, byClass(L"Button"))) {
        LONG style = GetWindowLongW(button, GWL_STYLE);
        // The button type is a number in the low bits, not a set of flags, so it has to be masked
        // out and compared whole.
        LONG type = style & BS_TYPEMASK;
        if ((type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) && !(style & BS_NOTIFY)
            && (!IsWindowVisible(button) || !IsWindowEnabled(button)))
            return button;
    }
    return nullptr;
}

BOOL CALLBACK collectWindow(HWND window, LPARAM list)
{
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

HWND markButton(HWND window)
{
    HWND root = GetAncestor(window, GA_ROOT);
    if (!root)
        return nullptr;
    // The window's own tree is tried first. The other candidates come from the same thread,
    // because posted messages queue by thread and a button of another thread would prove nothing
    // about this one. Null means no suitable button exists, and settle() then works without a
    // mark.
    if (HWND button = plainPushButtonIn(root))
        return button;
    std::vector<HWND> others;
    EnumThreadWindows(GetWindowThreadProcessId(root, nullptr), collectWindow, reinterpret_cast<LPARAM>(&others));
    for (HWND other : others)
        if (HWND button = plainPushButtonIn(other))
            return button;
    return nullptr;
}

// Posts a change of the button's pushed look behind everything its thread
// has queued, waits until the thread has handled it and puts the look back:
// every message posted to the thread before has then been handled.
bool passPostedMessages(HWND button, DWORD end)
{
    DWORD_PTR state = 0;
    auto query = [&] {
        // Each query gets only what remains until `end`. The signed difference and the test for
        // more than 0 keep an expired deadline from turning into a huge unsigned timeout.
        LONG left = static_cast<LONG>(end - GetTickCount());
        return left > 0
            && SendMessageTimeoutW(button, BM_GETSTATE, 0, 0, SMTO_NORMAL, static_cast<UINT>(left), &state);
    };
    if (!query())
        return failed("settle (reading a button's state)", GetLastError());
    // The mark is the opposite of the present look, so it shows as a change whichever state the
    // button was in.
    const bool pushed = (state & BST_PUSHED) != 0;
    if (!PostMessageW(button, BM_SETSTATE, !pushed, 0))
        return failed("settle (posting the mark)", GetLastError());
    for (;;) {
        // BM_GETSTATE is sent, so it overtakes the queue and can be answered while the posted mark
        // still waits; hence the repeated asking.
        if (!query())
            return failed("settle (waiting for the mark)", ERROR_TIMEOUT);
        if (((state & BST_PUSHED) != 0) != pushed)
            break;
        Sleep(2);
    }
    DWORD_PTR ignored = 0;
    // Has a time limit of its own instead of `end`, so the look is put back even when the mark
    // showed just before the deadline.
    SendMessageTimeoutW(button, BM_SETSTATE, pushed, 0, SMTO_NORMAL, kSendTimeout, &ignored);
    return true;
}

}  // namespace

bool settle(HWND window, int rounds, int timeoutMilliseconds)
{
    // One deadline for all rounds together, not for each round.
    DWORD end = GetTickCount() + static_cast<DWORD>(timeoutMilliseconds);
    // Sent messages are handled ahead of posted ones, so a round of WM_NULL
    // alone can come back while posted clicks and commands still wait; a
    // posted mark shows when those have gone through. Handlers that post
    // further messages are followed by the next round.
    HWND mark = markButton(window);
    for (int round = 0; round < rounds; ++round) {
        LONG left = static_cast<LONG>(end - GetTickCount());
        DWORD_PTR ignored = 0;
        if (left <= 0)
            return failed("settle", ERROR_TIMEOUT);
        // WM_NULL does nothing, so an answer only shows that the thread is taking messages again.
        if (!SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, static_cast<UINT>(left), &ignored))
            return failed("settle", GetLastError());
        // A handled message may have destroyed the button, for example by closing its dialog; the
        // round then rests on WM_NULL alone. passPostedMessages has already reported its failure.
        if (mark && IsWindow(mark) && !passPostedMessages(mark, end))
            return false;
    }
    return true;
}

bool click(HWND button)
{
    // Posted, because a click that opens a modal dialog would hold up a sender until that dialog
    // closes. True means only that the message is queued; call settle() or wait for the effect
    // before checking it.
    return PostMessageW(button, BM_CLICK, 0, 0) != 0 || failed("click", className(button), GetLastError());
}

bool setText(HWND window, const std::wstring& value)
{
    DWORD_PTR done = 0;
    if (!send(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(value.c_str()), &done))
        return failed("setting a window text", className(window), GetLastError());
    // The send itself worked here; an answer of 0 means the window did not accept the text.
    return done || failed("setting a window text (refused)", className(window), ERROR_INVALID_DATA);
}

bool paste(HWND field, const std::wstring& value)
{
    // Counts the terminator, which CF_UNICODETEXT requires: "abc" takes 4 characters, 8 bytes.
    const size_t bytes = (value.size() + 1) * sizeof(wchar_t);
    // SetClipboardData wants movable memory, so it is locked only while being filled.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    void* locked = memory ? GlobalLock(memory) : nullptr;
    if (!locked) {
        if (memory)
            GlobalFree(memory);
        return failed("pasting: clipboard memory", GetLastError());
    }
    memcpy(locked, value.c_str(), bytes);
    GlobalUnlock(memory);
    // Fails while another window has the clipboard open. The memory is still ours at this point
    // and must be freed.
    if (!OpenClipboard(nullptr)) {
        GlobalFree(memory);
        return failed("pasting: opening the clipboard", GetLastError());
    }
    // The clipboard owns the memory once it holds it.
    const bool held = EmptyClipboard() && SetClipboardData(CF_UNICODETEXT, memory);
    // Read before CloseClipboard, which could replace the error of the step that failed.
    const DWORD error = GetLastError();
    // Closed before WM_PASTE, since the field has to open the clipboard itself to read it.
    CloseClipboard();
    if (!held) {
        GlobalFree(memory);
        return failed("pasting: filling the clipboard", error);
    }
    return send(field, WM_PASTE, 0, 0) || failed("pasting", className(field), GetLastError());
}

bool typeCharacters(HWND field, const std::wstring& value)
{
    // One sent WM_CHAR for each character, with a repeat count of 1, so each is handled before the
    // next goes out. No key-down messages are involved, so handlers of WM_KEYDOWN see nothing.
    for (wchar_t c : value)
        if (!send(field, WM_CHAR, c, 1))
            return failed("typing", className(field), GetLastError());
    return true;
}

bool postMouse(HWND window, UINT message, int x, int y, WPARAM keys)
{
    return PostMessageW(window, message, keys, clientPoint(x, y)) != 0
        || failed("posting a mouse message", className(window), GetLastError());
}

bool postClick(HWND window, int x, int y, WPARAM keys)
{
    // MK_LBUTTON is set on the press and missing on the release, as in real mouse messages. `keys`
    // changes only the message's parameter: a handler that asks GetKeyState does not see it, and
    // sendClick is the one to use there.
    return postMouse(window, WM_MOUSEMOVE, x, y, keys)
        && postMouse(window, WM_LBUTTONDOWN, x, y, keys | MK_LBUTTON)
        && postMouse(window, WM_LBUTTONUP, x, y, keys);
}

bool postDoubleClick(HWND window, int x, int y, WPARAM keys)
{
    // The system makes double clicks from real input only, so WM_LBUTTONDBLCLK is posted
    // explicitly. The window gets move, down, up, double click, up.
    return postClick(window, x, y, keys)
        && postMouse(window, WM_LBUTTONDBLCLK, x, y, keys | MK_LBUTTON)
        && postMouse(window, WM_LBUTTONUP, x, y, keys);
}

bool postRightClick(HWND window, int x, int y, WPARAM keys)
{
    return postMouse(window, WM_MOUSEMOVE, x, y, keys)
        && postMouse(window, WM_RBUTTONDOWN, x, y, keys | MK_RBUTTON)
        && postMouse(window, WM_RBUTTONUP, x, y, keys);
}

bool postDrag(HWND window, POINT from, POINT to, int steps, WPARAM keys)
{
    if (steps < 1)
        steps = 1;
    bool posted = postMouse(window, WM_MOUSEMOVE, from.x, from.y, keys)
        && postMouse(window, WM_LBUTTONDOWN, from.x, from.y, keys | MK_LBUTTON);
    // Stops at the first post that fails, and the release below is then not posted either. From 0
    // to 10 in 3 steps the moves go to 3, 6 and 10.
    for (int step = 1; posted && step <= steps; ++step) {
        int x = from.x + (to.x - from.x) * step / steps;
        int y = from.y + (to.y - from.y) * step / steps;
        posted = postMouse(window, WM_MOUSEMOVE, x, y, keys | MK_LBUTTON);
    }
    return posted && postMouse(window, WM_LBUTTONUP, to.x, to.y, keys);
}

bool postWheel(HWND window, int delta, int x, int y, WPARAM keys)
{
    POINT point{x, y};
    // WM_MOUSEWHEEL carries screen coordinates, unlike the other mouse messages posted here, so
    // the client point is converted first.
    ClientToScreen(window, &point);
    // The delta goes into the high word as a signed 16-bit value, -120 as 0xFF88; the key flags
    // fill the low word.
    WPARAM wParam = MAKEWPARAM(static_cast<WORD>(keys), static_cast<WORD>(static_cast<short>(delta)));
    return PostMessageW(window, WM_MOUSEWHEEL, wParam, clientPoint(point.x, point.y)) != 0
        || failed("posting a wheel message", className(window), GetLastError());
}

bool postKey(HWND window, WORD virtualKey)
{
    UINT scan = MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC);
    // The low word is the repeat count and the scan code starts at bit 16: Esc with scan code 1
    // gives 0x00010001.
    LPARAM down = 1 | (static_cast<LPARAM>(scan) << 16);
    // A release also sets bit 30 (key was down before) and bit 31 (key is going up), so Esc
    // becomes 0xC0010001.
    LPARAM up = down | (LPARAM(1) << 30) | (LPARAM(1) << 31);
    if (!PostMessageW(window, WM_KEYDOWN, virtualKey, down))
        return failed("posting a key", className(window), GetLastError());
    // A window that closes on the press (Esc) can be gone before the release
    // is posted, as a real key's release then goes nowhere.
    return PostMessageW(window, WM_KEYUP, virtualKey, up) || GetLastError() == ERROR_INVALID_WINDOW_HANDLE
        || failed("posting a key's release", className(window), GetLastError());
}

bool postClose(HWND window)
{
    // Posted for the same reason as in click(): a window may answer WM_CLOSE with a modal
    // question.
    return PostMessageW(window, WM_CLOSE, 0, 0) != 0 || failed("posting WM_CLOSE", GetLastError());
}

}  // namespace ui
