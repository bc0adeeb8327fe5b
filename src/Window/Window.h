// Object layer over the Windows window system: every window, control and
// dialog the program keeps an object for wraps one native handle, and one
// process-wide handle map leads a window procedure from a handle to its
// object.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <map>

class WindowContainer;

class Window {
public:
    // No native window yet; bound later through registration().
    Window();
    // Binds an existing native window.
    explicit Window(HWND handle);
    // Creates a native child window (WS_CHILD is always added to `style`)
    // in `parent`'s client area; position and size in pixels. The handle
    // stays null when the system refuses the window.
    Window(const wchar_t* className, const wchar_t* text, DWORD style, int x, int y,
           int width, int height, WindowContainer* parent, DWORD exStyle, HMENU menu,
           void* param);
    // Removes the map entries of this object; never destroys the window.
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Invalidates the rectangle of the window's outer size, with erase.
    virtual void update();

    HWND getHandle() const { return handle; }
    void setFont(HFONT font);
    HFONT getFont() const;
    void setText(const wchar_t* text);
    // Copies at most size - 1 characters and a terminator; returns the count.
    int getText(wchar_t* buffer, int size) const;
    int getTextLength() const;
    // Positions and sizes in pixels of the parent's client area.
    void move(int x, int y, int width, int height);
    void move(int x, int y);
    void resize(int width, int height);
    void show();
    void hide();
    void show(bool visible);
    void getClientRect(RECT* rect) const;
    // Screen coordinates.
    void getWindowRect(RECT* rect) const;
    int clientWidth() const;
    int clientHeight() const;
    void refresh();
    void enable();
    void disable();
    void enable(bool enabled);
    void setFocus();
    void unsetStyle(LONG_PTR bits);
    // Points to pixels of the screen's vertical resolution, rounded.
    static int pointToPixel(int points);

    // The handle map. Each operation takes the map's lock for the map
    // operation alone, so any thread that owns windows may use it.
    //
    // Binds `handle` to `window` unless either is null or the handle is
    // bound already; the object takes the handle when it has none. The entry
    // goes by itself when the native window is destroyed (the watch works
    // for windows of the calling thread).
    static void registration(HWND handle, Window* window);
    static Window* fromHandle(HWND handle);
    // Removes the handle's entry, whatever object it maps to.
    static void unregistration(HWND handle);
    // Removes the handle's entry only when it maps to `window`.
    static void unregistration(HWND handle, Window* window);
    // The map itself, unguarded: for a single thread's inspection only.
    static std::map<HWND, Window*>& getItems();
    static void clear();

protected:
    HWND handle;

private:
    static LRESULT CALLBACK watchDestruction(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam, UINT_PTR id, DWORD_PTR data);
    static void forgetDestroyed(HWND window);
    friend class Control;
    static void watch(HWND window);
    static void unwatch(HWND window);
};

bool operator==(const Window& window, HWND handle);
bool operator==(HWND handle, const Window& window);

// Everything that can be the parent of controls.
class WindowContainer {
public:
    virtual ~WindowContainer() = default;
    // The handle that children are created in; null in the base.
    virtual HWND getHandle() const { return nullptr; }
};

// A child window of a system window class, created with control id 0.
class Control : public Window {
public:
    Control(const wchar_t* className, const wchar_t* text, DWORD style, int x, int y,
            int width, int height, WindowContainer* parent);
    Control(const wchar_t* className, const wchar_t* text, DWORD style, int x, int y,
            int width, int height, WindowContainer* parent, DWORD exStyle);
    ~Control() override = default;

    // Does nothing here; buttons set their check state.
    virtual void setCheck() {}

    // Replaces the control's window procedure; the previous one is not kept.
    void setHandler(WNDPROC procedure);
    // Passes a message to the procedure of the window's class (the system's
    // own for the standard classes).
    LRESULT callDefaultProc(UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT callDefaultProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    // One tool per control, covering its client rectangle. The first call
    // creates the tooltip window; later calls replace the text.
    void addBalloonToolTipForRect(const wchar_t* text);
    void addToolTipForRect(const wchar_t* text);
    void addToolTipForRect(const wchar_t* text, DWORD toolTipStyle);
    // New text and rectangle, when a tooltip exists.
    void updateToolTipText(const wchar_t* text);
    // Delays in milliseconds; nothing happens without a tooltip.
    void setToolTipPopupTime(int milliseconds);
    void setToolTipInitialTime(int milliseconds);
    void setToolTipReshowTime(int milliseconds);
    void deleteToolTip();
    HWND getToolTip() const { return toolTip; }

private:
    void setToolTipTime(WPARAM which, int milliseconds);
    void fitToolTipWidth(const wchar_t* text);

    HWND toolTip;
    TOOLINFOW toolInfo;
};

// An object bound to an existing dialog window.
class Dialog : public Window, public WindowContainer {
public:
    explicit Dialog(HWND dialog);
    ~Dialog() override = default;

    HWND getHandle() const override { return Window::getHandle(); }
    void close(INT_PTR result);
    HWND getDlgItem(int id) const;

    // A modeless, empty dialog from a template built in memory (caption,
    // system menu, "Meiryo UI" 10 pt); the caller sets title, place and
    // size. Null when the system refuses it.
    static HWND create(Window* parent, DLGPROC procedure, LPARAM param);
    static void setDialogItemTextAsInt(HWND dialog, int id, int value);
    // The leading decimal integer of the item's text; 0 for none.
    static int getDialogItemTextAsInt(HWND dialog, int id);
};
