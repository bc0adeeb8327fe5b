/*
 * Wraps window handles in objects and keeps one map from handle to object, so that a plain window
 * or dialog procedure finds its object through fromHandle. A constructor creates or adopts a
 * window and binds it with registration, which also hangs a subclass on the window. If the window
 * dies first, that subclass drops the entry and empties the object's handle; if the object dies
 * first, its destructor drops the entries and leaves the window alone. One lock guards the map.
 * Control adds a replaceable window procedure and a single tooltip, and Dialog builds an empty
 * dialog from a template in memory.
 */
#include "Window.h"

#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <exception>
#include <mutex>

#include "TextFormat.h"

namespace {

// Id of the subclass that removes a destroyed window's map entry.
const UINT_PTR kWatchId = 0x57494E44;

// Created on first use, so it is ready even for a window object constructed before main. It is not
// recursive: a function holding it must not call another one here that takes it.
std::mutex& mapLock()
{
    static std::mutex lock;
    return lock;
}

HINSTANCE moduleInstance()
{
    return GetModuleHandleW(nullptr);
}

}  // namespace

// ---------------------------------------------------------------- handle map

std::map<HWND, Window*>& Window::getItems()
{
    static std::map<HWND, Window*> items;
    return items;
}

// The first object bound to a handle keeps it; a second registration changes nothing. A null
// window, as after a failed creation, is ignored, so constructors need not check.
void Window::registration(HWND window, Window* object)
{
    if (!window || !object)
        return;
    {
        std::lock_guard<std::mutex> guard(mapLock());
        std::map<HWND, Window*>& items = getItems();
        if (items.count(window))
            return;
        try {
            items.emplace(window, object);
        } catch (const std::exception&) {
            // Out of memory: the object stays unbound, as for a failed window.
            return;
        }
        if (!object->handle)
            object->handle = window;
    }
    // Called after the guard's scope has ended, so that no system call is made under the lock that
    // watchDestruction needs as well.
    watch(window);
}

// Null for a window without an object. A dialog procedure gets null too until its object has been
// constructed, which is why ProgressBar::handleEvent tests the result.
Window* Window::fromHandle(HWND window)
{
    if (!window)
        return nullptr;
    std::lock_guard<std::mutex> guard(mapLock());
    std::map<HWND, Window*>& items = getItems();
    auto it = items.find(window);
    return it == items.end() ? nullptr : it->second;
}

// Drops the entry whichever object it leads to. The subclass stays on the window and later finds
// nothing to forget.
void Window::unregistration(HWND window)
{
    std::lock_guard<std::mutex> guard(mapLock());
    getItems().erase(window);
}

// Leaves the entry alone when it leads to another object, so that one object cannot unbind the
// window of another.
void Window::unregistration(HWND window, Window* object)
{
    std::lock_guard<std::mutex> guard(mapLock());
    std::map<HWND, Window*>& items = getItems();
    auto it = items.find(window);
    if (it != items.end() && it->second == object)
        items.erase(it);
}

void Window::clear()
{
    std::lock_guard<std::mutex> guard(mapLock());
    getItems().clear();
}

void Window::watch(HWND window)
{
    // Fails harmlessly for a window of another thread: its entry then goes
    // with its object.
    SetWindowSubclass(window, watchDestruction, kWatchId, 0);
}

void Window::unwatch(HWND window)
{
    RemoveWindowSubclass(window, watchDestruction, kWatchId);
}

// The object's handle is emptied only if it is this very window, because registration can bind
// further windows to an object that already has one.
void Window::forgetDestroyed(HWND window)
{
    std::lock_guard<std::mutex> guard(mapLock());
    std::map<HWND, Window*>& items = getItems();
    auto it = items.find(window);
    if (it == items.end())
        return;
    // The handle value may be reused by a later window: the object must not
    // act on it any more.
    if (it->second->handle == window)
        it->second->handle = nullptr;
    items.erase(it);
}

// Acts on WM_NCDESTROY, the last message a window gets, so that handlers of WM_DESTROY still find
// their object. If such a handler deletes the object, as ProgressBar does, the entry is already
// gone and forgetDestroyed returns early.
LRESULT CALLBACK Window::watchDestruction(HWND window, UINT message, WPARAM wParam,
                                          LPARAM lParam, UINT_PTR id, DWORD_PTR data)
{
    if (message == WM_NCDESTROY) {
        forgetDestroyed(window);
        // The subclass has to come off before the window is gone; the message still goes on to the
        // window procedure below.
        RemoveWindowSubclass(window, watchDestruction, kWatchId);
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

// ------------------------------------------------------------------- Window

Window::Window() : handle(nullptr) {}

Window::Window(HWND window) : handle(window)
{
    registration(window, this);
}

Window::Window(const wchar_t* className, const wchar_t* text, DWORD style, int x, int y,
               int width, int height, WindowContainer* parent, DWORD exStyle, HMENU menu,
               void* param)
    : handle(nullptr)
{
    HWND parentHandle = parent ? parent->getHandle() : nullptr;
    // WM_CREATE and the other messages sent during this call arrive before the object is bound, so
    // fromHandle does not lead to it yet.
    HWND created = CreateWindowExW(exStyle, className, text, style | WS_CHILD, x, y, width,
                                   height, parentHandle, menu, moduleInstance(), param);
    // Set here and not left to registration, so that the object can use its window even if the map
    // had no memory for the entry.
    handle = created;
    registration(created, this);
}

// Does not destroy the window. The whole map is searched because several handles may lead to one
// object.
Window::~Window()
{
    // Every entry that leads to this object goes, and only those: a handle
    // that another object holds keeps its entry.
    std::lock_guard<std::mutex> guard(mapLock());
    std::map<HWND, Window*>& items = getItems();
    for (auto it = items.begin(); it != items.end();) {
        if (it->second == this)
            it = items.erase(it);
        else
            ++it;
    }
}

void Window::update()
{
    RECT outer{};
    GetWindowRect(handle, &outer);
    // The screen rectangle becomes a size at the origin: 100,50 to 400,250 gives 0,0 to 300,200.
    // The outer size is at least the client size, so the client area is covered.
    RECT area{0, 0, outer.right - outer.left, outer.bottom - outer.top};
    InvalidateRect(handle, &area, TRUE);
}

void Window::setFont(HFONT font)
{
    // The window does not take ownership of the font: the caller must keep it as long as the
    // window uses it.
    SendMessageW(handle, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

HFONT Window::getFont() const
{
    return reinterpret_cast<HFONT>(SendMessageW(handle, WM_GETFONT, 0, 0));
}

void Window::setText(const wchar_t* text)
{
    SendMessageW(handle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

int Window::getText(wchar_t* buffer, int size) const
{
    if (!buffer || size <= 0)
        return 0;
    // Leaves a valid empty string if the message is not answered. The size counts the terminator:
    // 4 characters take "abc" from "abcdef".
    buffer[0] = L'\0';
    return static_cast<int>(
        SendMessageW(handle, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int Window::getTextLength() const
{
    return static_cast<int>(SendMessageW(handle, WM_GETTEXTLENGTH, 0, 0));
}

void Window::move(int x, int y, int width, int height)
{
    SetWindowPos(handle, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Window::move(int x, int y)
{
    SetWindowPos(handle, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Window::resize(int width, int height)
{
    SetWindowPos(handle, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Window::show()
{
    // Without SWP_NOACTIVATE, unlike move and resize, so showing a top-level window may activate
    // it.
    SetWindowPos(handle, nullptr, 0, 0, 0, 0,
                 SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
}

void Window::hide()
{
    SetWindowPos(handle, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
}

void Window::show(bool visible)
{
    if (visible)
        show();
    else
        hide();
}

void Window::getClientRect(RECT* rect) const
{
    GetClientRect(handle, rect);
}

void Window::getWindowRect(RECT* rect) const
{
    GetWindowRect(handle, rect);
}

int Window::clientWidth() const
{
    // Zeroed first, so that the width is 0 when there is no window to ask.
    RECT rect{};
    GetClientRect(handle, &rect);
    return rect.right - rect.left;
}

int Window::clientHeight() const
{
    RECT rect{};
    GetClientRect(handle, &rect);
    return rect.bottom - rect.top;
}

void Window::refresh()
{
    InvalidateRect(handle, nullptr, TRUE);
}

void Window::enable()
{
    EnableWindow(handle, TRUE);
}

void Window::disable()
{
    EnableWindow(handle, FALSE);
}

void Window::enable(bool enabled)
{
    EnableWindow(handle, enabled ? TRUE : FALSE);
}

void Window::setFocus()
{
    SetFocus(handle);
}

// Changes only the stored bits. A change to the frame shows after SetWindowPos with
// SWP_FRAMECHANGED, which ProgressBar::initDialog calls when it removes the system menu.
void Window::unsetStyle(LONG_PTR bits)
{
    LONG_PTR style = GetWindowLongPtrW(handle, GWL_STYLE);
    SetWindowLongPtrW(handle, GWL_STYLE, style & ~bits);
}

int Window::pointToPixel(int points)
{
    HDC screen = GetDC(nullptr);
    int perInch = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    // A point is 1/72 inch: 10 points at 96 pixels per inch are 13.33, which MulDiv rounds to 13.
    return MulDiv(points, perInch, 72);
}

bool operator==(const Window& window, HWND handle)
{
    return window.getHandle() == handle;
}

bool operator==(HWND handle, const Window& window)
{
    return window.getHandle() == handle;
}

// ------------------------------------------------------------------ Control

Control::Control(const wchar_t* className, const wchar_t* text, DWORD style, int x, int y,
                 int width, int height, WindowContainer* parent)
    : Control(className, text, style, x, y, width, height, parent, 0)
{
}

Control::Control(const wchar_t* className, const wchar_t* text, DWORD style, int x, int y,
                 int width, int height, WindowContainer* parent, DWORD exStyle)
    : Window(className, text, style, x, y, width, height, parent, exStyle, nullptr, nullptr),
      toolTip(nullptr), toolInfo{}
{
}

// The replaced procedure is not kept; a handler passes on what it does not handle through
// callDefaultProc, which asks the window class for its procedure.
void Control::setHandler(WNDPROC procedure)
{
    if (!handle)
        return;
    // The destruction watch sits in front of the window procedure; take it
    // off while the procedure changes so that it chains to the new one.
    unwatch(handle);
    SetWindowLongPtrW(handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure));
    if (fromHandle(handle) == this)
        watch(handle);
}

LRESULT Control::callDefaultProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return callDefaultProc(handle, message, wParam, lParam);
}

LRESULT Control::callDefaultProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Read from the class and not from the window, whose own procedure may be the handler that is
    // calling: that would recurse without end. The value may be a handle instead of an address, so
    // it has to go through CallWindowProcW.
    WNDPROC classProcedure = reinterpret_cast<WNDPROC>(GetClassLongPtrW(window, GCLP_WNDPROC));
    if (!classProcedure)
        return DefWindowProcW(window, message, wParam, lParam);
    return CallWindowProcW(classProcedure, window, message, wParam, lParam);
}

void Control::addBalloonToolTipForRect(const wchar_t* text)
{
    addToolTipForRect(text, WS_POPUP | TTS_BALLOON | TTS_NOPREFIX | TTS_ALWAYSTIP);
}

void Control::addToolTipForRect(const wchar_t* text)
{
    addToolTipForRect(text, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP);
}

void Control::addToolTipForRect(const wchar_t* text, DWORD toolTipStyle)
{
    if (!handle || !text)
        return;
    // A control has one tooltip: a later call only changes its text, and the style passed then has
    // no effect until deleteToolTip has run.
    if (toolTip) {
        updateToolTipText(text);
        return;
    }
    INITCOMMONCONTROLSEX classes{sizeof(classes), ICC_BAR_CLASSES};
    InitCommonControlsEx(&classes);
    toolTip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, toolTipStyle,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                              handle, nullptr, moduleInstance(), nullptr);
    if (!toolTip)
        return;
    SetWindowPos(toolTip, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    toolInfo = TOOLINFOW{};
    toolInfo.cbSize = sizeof(toolInfo);
    // The tooltip subclasses the control and sees its mouse messages itself, so the control need
    // not relay them.
    toolInfo.uFlags = TTF_SUBCLASS;
    toolInfo.hwnd = handle;
    // The tool is identified by hwnd and this id. Later messages reuse toolInfo, so both must stay
    // as they were when it was added.
    toolInfo.uId = 0;
    GetClientRect(handle, &toolInfo.rect);
    toolInfo.hinst = moduleInstance();
    toolInfo.lpszText = const_cast<wchar_t*>(text);
    SendMessageW(toolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&toolInfo));
    fitToolTipWidth(text);
}

void Control::updateToolTipText(const wchar_t* text)
{
    if (!toolTip || !text)
        return;
    toolInfo.lpszText = const_cast<wchar_t*>(text);
    // The tool does not follow the control's size by itself; after a resize the new area counts
    // from this call on.
    GetClientRect(handle, &toolInfo.rect);
    SendMessageW(toolTip, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&toolInfo));
    SendMessageW(toolTip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&toolInfo));
    fitToolTipWidth(text);
}

// Measures the text in the tooltip's own font and makes that the maximum width. Setting a maximum
// also turns on multi-line display, so line breaks in the text take effect; with the widest line
// at 180 pixels, the limit is 180 and no line has to wrap.
void Control::fitToolTipWidth(const wchar_t* text)
{
    HDC dc = GetDC(toolTip);
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(toolTip, WM_GETFONT, 0, 0));
    HGDIOBJ previous = font ? SelectObject(dc, font) : nullptr;
    RECT extent{0, 0, 0, 0};
    DrawTextW(dc, text, -1, &extent, DT_CALCRECT);
    // The font belongs to the tooltip and must not stay selected in a released device context.
    if (previous)
        SelectObject(dc, previous);
    ReleaseDC(toolTip, dc);
    SendMessageW(toolTip, TTM_SETMAXTIPWIDTH, 0, extent.right - extent.left);
}

void Control::setToolTipTime(WPARAM which, int milliseconds)
{
    // Without a tooltip the time is dropped, not remembered, so set times after adding it. Only
    // the low 16 bits are sent.
    if (toolTip)
        SendMessageW(toolTip, TTM_SETDELAYTIME, which, MAKELPARAM(milliseconds, 0));
}

void Control::setToolTipPopupTime(int milliseconds)
{
    setToolTipTime(TTDT_AUTOPOP, milliseconds);
}

void Control::setToolTipInitialTime(int milliseconds)
{
    setToolTipTime(TTDT_INITIAL, milliseconds);
}

void Control::setToolTipReshowTime(int milliseconds)
{
    setToolTipTime(TTDT_RESHOW, milliseconds);
}

void Control::deleteToolTip()
{
    if (!toolTip)
        return;
    // Needs toolInfo as it was added, so it is cleared afterwards. The null pointer then lets
    // addToolTipForRect create a new tooltip.
    SendMessageW(toolTip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&toolInfo));
    DestroyWindow(toolTip);
    toolInfo = TOOLINFOW{};
    toolTip = nullptr;
}

// ------------------------------------------------------------------- Dialog

Dialog::Dialog(HWND dialog) : Window(dialog) {}

void Dialog::close(INT_PTR result)
{
    // Ends a modal dialog, whose call then returns the result. A dialog from create is modeless
    // and ends with DestroyWindow instead.
    EndDialog(getHandle(), result);
}

HWND Dialog::getDlgItem(int id) const
{
    return GetDlgItem(getHandle(), id);
}

namespace {

// Must hold everything Dialog::create writes, as TemplateWriter does not check for the end; at
// present that is 46 bytes, 20 of them the font name.
const size_t kTemplateSize = 1024;

// Little-endian writer into the zero-filled template buffer.
class TemplateWriter {
public:
    explicit TemplateWriter(unsigned char* buffer) : bytes(buffer) {}
    void word(uint16_t value)
    {
        // Low byte first: 200 is written as C8 00.
        bytes[at++] = static_cast<unsigned char>(value & 0xFF);
        bytes[at++] = static_cast<unsigned char>(value >> 8);
    }
    void dword(uint32_t value)
    {
        word(static_cast<uint16_t>(value & 0xFFFF));
        word(static_cast<uint16_t>(value >> 16));
    }
    void text(const wchar_t* value)
    {
        for (const wchar_t* c = value; *c; ++c)
            word(static_cast<uint16_t>(*c));
        word(0);
    }

private:
    unsigned char* bytes;
    size_t at = 0;
};

}  // namespace

// Opens a modeless dialog without controls and returns at once. The style lacks WS_VISIBLE, so it
// stays hidden until shown. The procedure receives param with WM_INITDIALOG and has to bind an
// object itself if it wants one, since the handle is not registered here.
HWND Dialog::create(Window* parent, DLGPROC procedure, LPARAM param)
{
    // DLGTEMPLATE must be DWORD-aligned.
    alignas(4) unsigned char buffer[kTemplateSize] = {};
    TemplateWriter out(buffer);
    // From here on the order and width of the writes are the template's layout; leaving one out
    // would shift every field after it.
    out.dword(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_NOFAILCREATE);
    out.dword(0);   // extended style
    out.word(0);    // items
    out.word(200);  // x
    out.word(200);  // y
    out.word(200);  // width
    out.word(200);  // height
    out.word(0);    // menu
    out.word(0);    // predefined dialog class
    out.word(0);    // empty title
    // Point size and font name are expected here only because the style has DS_SETFONT; the two go
    // together.
    out.word(10);   // point size
    out.text(L"Meiryo UI");
    HWND owner = parent ? parent->getHandle() : nullptr;
    return CreateDialogIndirectParamW(moduleInstance(), reinterpret_cast<LPCDLGTEMPLATEW>(buffer),
                                      owner, procedure, param);
}

void Dialog::setDialogItemTextAsInt(HWND dialog, int id, int value)
{
    wchar_t text[256];
    // The longest value, -2147483648, has 11 characters, so the buffer is ample; if formatting
    // fails, the item keeps its text.
    if (formatText(text, 256, L"%d", value))
        SetDlgItemTextW(dialog, id, text);
}

int Dialog::getDialogItemTextAsInt(HWND dialog, int id)
{
    wchar_t text[256] = {};
    GetDlgItemTextW(dialog, id, text, 256);
    // An empty or unreadable item counts as 0, and so does text without a leading number; the
    // caller cannot tell these from a typed 0. "12abc" gives 12.
    if (text[0] == L'\0')
        return 0;
    return _wtoi(text);
}
