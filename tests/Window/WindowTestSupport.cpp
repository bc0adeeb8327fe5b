/*
 * Gives tests a real top-level window and the means to watch or disturb window creation. The
 * host's window procedure finds its object through the handle registered at WM_CREATE, then
 * records commands and forwards owner-draw requests. The wait functions poll one thread's windows
 * through a shared enumeration, differing only in the predicate they pass. The two hook classes
 * install callbacks that take no user argument, so their settings sit in file-level pointers, set
 * by the constructors and cleared by the destructors; two live objects of the same class would
 * overwrite each other's.
 */
#include "Window/WindowTestSupport.h"

#include <cwchar>

namespace {

const wchar_t kHostClass[] = L"VeltarionTestHost";

void registerHostClass(WNDPROC procedure)
{
    static bool registered = false;
    if (registered)
        return;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kHostClass;
    // A failed registration leaves the flag false, so the next host tries again. After a success,
    // later calls return early and the first procedure stays in use.
    registered = RegisterClassExW(&windowClass) != 0;
}

// Carries the predicate in and the result out through the single LPARAM of the enumeration. The
// predicate is borrowed, which is enough because EnumThreadWindows returns only after the last
// callback.
struct Search {
    const std::function<bool(HWND)>* accept;
    HWND found;
};

BOOL CALLBACK visit(HWND window, LPARAM argument)
{
    Search* search = reinterpret_cast<Search*>(argument);
    if ((*search->accept)(window)) {
        search->found = window;
        // FALSE ends the enumeration, so the first accepted window is the one kept.
        return FALSE;
    }
    return TRUE;
}

bool isDialogClass(HWND window)
{
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    return std::wcscmp(name, L"#32770") == 0;
}

HWND findThreadWindow(DWORD thread, const std::function<bool(HWND)>& accept)
{
    Search search{&accept, nullptr};
    EnumThreadWindows(thread, visit, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace

TestHost::TestHost(int clientWidth, int clientHeight)
{
    registerHostClass(handleEvent);
    RECT frame{0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
    // The adjusted rectangle has a negative left and top, hence the subtractions: with 8-pixel
    // side borders, a client width of 640 gives 648 - (-8) = 656. The returned handle can be
    // ignored because WM_CREATE arrives, and registers it, before this call returns.
    CreateWindowExW(0, kHostClass, L"テスト", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20,
                    frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                    GetModuleHandleW(nullptr), this);
}

TestHost::~TestHost()
{
    // DestroyWindow sends messages to handleEvent before it returns, so it runs here, while the
    // members that handleEvent uses still exist.
    if (getHandle())
        DestroyWindow(getHandle());
}

LRESULT CALLBACK TestHost::handleEvent(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        // The void pointer must first go back to TestHost, the type passed at creation; with two
        // base classes, casting it straight to Window could give a wrong address.
        registration(window, static_cast<Window*>(static_cast<TestHost*>(create->lpCreateParams)));
    }
    auto* host = dynamic_cast<TestHost*>(fromHandle(window));
    // Messages such as WM_NCCREATE come before the registration and need the default handling for
    // creation to go on.
    if (!host)
        return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case WM_COMMAND:
        host->commands.push_back({wParam, lParam});
        return 0;
    case WM_CTLCOLORSTATIC:
        return reinterpret_cast<LRESULT>(host->staticBrush);
    case WM_DRAWITEM:
        if (host->drawItem)
            host->drawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

void pumpMessages(int milliseconds)
{
    DWORD end = GetTickCount() + static_cast<DWORD>(milliseconds);
    do {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(5);
    } while (static_cast<LONG>(GetTickCount() - end) < 0);
}

HWND waitForThreadWindow(DWORD thread, const std::function<bool(HWND)>& accept,
                         int timeoutMilliseconds)
{
    DWORD end = GetTickCount() + static_cast<DWORD>(timeoutMilliseconds);
    for (;;) {
        HWND found = findThreadWindow(thread, accept);
        // Checked after the search, so a timeout of 0 still searches once. No messages are
        // dispatched while waiting.
        if (found || static_cast<LONG>(GetTickCount() - end) >= 0)
            return found;
        Sleep(10);
    }
}

HWND waitForDialog(DWORD thread, const wchar_t* titlePrefix, int timeoutMilliseconds)
{
    return waitForThreadWindow(
        thread,
        [titlePrefix](HWND window) {
            // Reading a title sends WM_GETTEXT to the window's thread: only
            // dialogs are asked, so that a caller blocked outside its message
            // loop (a failed run) does not hold the search up.
            if (!isDialogClass(window) || !IsWindowVisible(window))
                return false;
            wchar_t title[256] = {};
            GetWindowTextW(window, title, 256);
            return std::wcsncmp(title, titlePrefix, std::wcslen(titlePrefix)) == 0;
        },
        timeoutMilliseconds);
}

HWND waitForOwnedDialog(DWORD thread, HWND owner, int timeoutMilliseconds)
{
    return waitForThreadWindow(
        thread,
        [owner](HWND window) {
            // Neither check sends a message to the window's thread, so this works even while that
            // thread is blocked.
            return isDialogClass(window) && GetWindow(window, GW_OWNER) == owner;
        },
        timeoutMilliseconds);
}

bool hasOwnedDialog(DWORD thread, HWND owner)
{
    return findThreadWindow(thread, [owner](HWND window) {
               return isDialogClass(window) && GetWindow(window, GW_OWNER) == owner;
           }) != nullptr;
}

namespace {

const wchar_t* refusedClass = nullptr;
const wchar_t* refusedTitle = nullptr;
CreatedWindows* counting = nullptr;

// Whether the window being created is a top-level window of `className`.
bool createsTopLevel(WPARAM wParam, LPARAM lParam, const wchar_t* className)
{
    const CBT_CREATEWNDW* creation = reinterpret_cast<const CBT_CREATEWNDW*>(lParam);
    wchar_t name[64] = {};
    // Asked of the new handle, since the class in the creation data may be an atom instead of a
    // string.
    GetClassNameW(reinterpret_cast<HWND>(wParam), name, 64);
    return !(creation->lpcs->style & WS_CHILD) && wcscmp(name, className) == 0;
}

LRESULT CALLBACK refuseCreation(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND && refusedClass && createsTopLevel(wParam, lParam, refusedClass)) {
        const wchar_t* title = reinterpret_cast<const CBT_CREATEWNDW*>(lParam)->lpcs->lpszName;
        // A title can also be null or a resource number in place of a pointer, which wcscmp must
        // not read.
        if (!refusedTitle || (title && !IS_INTRESOURCE(title) && wcscmp(title, refusedTitle) == 0))
            return 1;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

RefusedWindows::RefusedWindows(const wchar_t* className, const wchar_t* title)
{
    // Only the pointers are kept, so both strings must outlive this object. They are set before
    // the hook that reads them.
    refusedClass = className;
    refusedTitle = title;
    hook = SetWindowsHookExW(WH_CBT, refuseCreation, nullptr, GetCurrentThreadId());
}

RefusedWindows::~RefusedWindows()
{
    if (hook)
        UnhookWindowsHookEx(hook);
    refusedClass = nullptr;
    refusedTitle = nullptr;
}

CreatedWindows::CreatedWindows(const wchar_t* className) : className(className)
{
    counting = this;
    hook = SetWindowsHookExW(WH_CBT, onCreation, nullptr, GetCurrentThreadId());
}

CreatedWindows::~CreatedWindows()
{
    if (hook)
        UnhookWindowsHookEx(hook);
    counting = nullptr;
}

LRESULT CALLBACK CreatedWindows::onCreation(int code, WPARAM wParam, LPARAM lParam)
{
    // Counted before the window exists, so one refused by an earlier hook still counts. A
    // RefusedWindows installed later runs first and keeps its refusals from being counted.
    if (code == HCBT_CREATEWND && counting && createsTopLevel(wParam, lParam, counting->className))
        ++counting->created;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
