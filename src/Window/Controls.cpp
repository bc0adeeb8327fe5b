/*
 * Wraps the system control classes and adds message handlers where their normal behaviour is not
 * enough. A group box passes its children's commands and colour requests up to its parent, and
 * edit fields turn Enter into a loss of focus. The numeric field also checks typed characters and
 * pastes against its current text and selection before the system control sees them. Those checks
 * are plain functions on strings, while the handlers gather the text, selection and key state for
 * them. Number output and the test for an unedited field share one formatting function, so they
 * agree character for character.
 */
#include "Controls.h"

#include <cstring>
#include <cwchar>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "TextConvert.h"
#include "TextFormat.h"

namespace {

bool isDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

void moveFocusToTopLevel(HWND field)
{
    SetFocus(GetAncestor(field, GA_ROOT));
}

// The window's whole text; empty on failure.
std::wstring windowText(HWND window)
{
    int length = GetWindowTextLengthW(window);
    if (length <= 0)
        return std::wstring();
    // One more than the length, because GetWindowTextW counts the terminator in the size it is
    // given.
    std::vector<wchar_t> text(static_cast<size_t>(length) + 1, L'\0');
    GetWindowTextW(window, text.data(), length + 1);
    return std::wstring(text.data());
}

void selection(HWND field, int* start, int* end)
{
    DWORD from = 0;
    DWORD to = 0;
    SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    *start = static_cast<int>(from);
    *end = static_cast<int>(to);
}

bool modifierHeld()
{
    // GetKeyState returns a negative value while the key is down. It reports the state as of the
    // message being handled, which suits a check made during WM_CHAR.
    return GetKeyState(VK_MENU) < 0 || GetKeyState(VK_CONTROL) < 0;
}

// The clipboard's CF_TEXT block as wide text read in the OEM code page;
// false when there is none. The block comes from another program, so it is
// read only within its own size, terminated or not.
bool clipboardText(HWND owner, std::wstring* text)
{
    if (!IsClipboardFormatAvailable(CF_TEXT) || !OpenClipboard(owner))
        return false;
    bool found = false;
    HANDLE block = GetClipboardData(CF_TEXT);
    const char* bytes = block ? static_cast<const char*>(GlobalLock(block)) : nullptr;
    if (bytes) {
        // GlobalSize may be larger than the text stored in the block, so the first NUL within it
        // ends the text; without one the whole block is read.
        SIZE_T size = GlobalSize(block);
        const void* end = std::memchr(bytes, '\0', size);
        size_t length = end ? static_cast<size_t>(static_cast<const char*>(end) - bytes) : size;
        std::string narrow(bytes, length);
        GlobalUnlock(block);
        std::unique_ptr<wchar_t[]> wide(fromOEMCodePageString(narrow.c_str()));
        if (wide) {
            *text = wide.get();
            found = true;
        }
    }
    // The clipboard has to be closed before the caller lets the edit control paste, as the control
    // opens it again for itself.
    CloseClipboard();
    return found;
}

// The text setTextAsFloat writes for `value`; empty when even exponent
// notation does not fit.
std::wstring numberText(double value, int decimals)
{
    if (decimals < 0)
        decimals = 0;
    if (decimals > 16)
        decimals = 16;
    // Room for 23 characters and the terminator. A positive value with a 21-digit whole part needs
    // 24 characters with two decimals but 23 with one, so it is shown with one decimal.
    const size_t size = EditBox::kNumberTextLength + 1;
    wchar_t format[16];
    wchar_t text[size];
    // A value too wide for the field loses decimals first, and only a value
    // whose whole part alone does not fit is shown in exponent notation: a
    // number cut short would show a different number.
    for (int kept = decimals; kept >= 0; --kept)
        if (formatText(format, 16, L"%%.%df", kept) && formatText(text, size, format, value))
            return text;
    // The longest result, such as a negative number with 16 digits and a three-digit exponent,
    // takes exactly 23 characters. 1e30, whose whole part has 31 digits, is shown as "1e+30".
    if (formatText(text, size, L"%.16g", value))
        return text;
    return L"";
}

}  // namespace

// -------------------------------------------------------------- number filter

bool numberFieldTakesChar(const wchar_t* text, int selectionStart, wchar_t typed,
                          bool modifierDown)
{
    if (!text)
        text = L"";
    // Backspace arrives as a WM_CHAR too, so it has to pass here or it would stop working in the
    // field.
    if (typed == L'\b' || isDigit(typed))
        return true;
    if (typed == L'-')
        return selectionStart == 0;
    // A point needs something before it other than a lone minus sign: it is refused at the start
    // and right after "-". "12" takes one at its end, "12.5" takes no second one.
    if (typed == L'.') {
        if (selectionStart == 0)
            return false;
        if (selectionStart == 1 && text[0] == L'-')
            return false;
        return std::wcschr(text, L'.') == nullptr;
    }
    // Shortcuts such as Ctrl+C also arrive as control characters in WM_CHAR; they pass while the
    // modifier is held, and other characters are refused.
    return modifierDown;
}

bool numberFieldTakesPaste(const wchar_t* text, int selectionStart, int selectionEnd,
                           const wchar_t* pasted)
{
    if (!text)
        text = L"";
    if (!pasted)
        return true;
    // Points inside the selection are not counted because the paste replaces them: in "12.5" with
    // the point selected "." is taken, but ".2" pasted at the end is refused.
    int points = 0;
    for (int i = 0; text[i]; ++i) {
        if (text[i] == L'.' && (i < selectionStart || i >= selectionEnd))
            ++points;
    }
    for (int i = 0; pasted[i]; ++i) {
        wchar_t c = pasted[i];
        if (isDigit(c))
            continue;
        // A minus sign passes just as the first pasted character, and only when the paste lands at
        // the start of the field.
        if (c == L'-' && i == 0 && selectionStart == 0)
            continue;
        if (c == L'.' && points == 0) {
            ++points;
            continue;
        }
        return false;
    }
    return true;
}

// ------------------------------------------------------------------ buttons

Button::Button(const wchar_t* text, DWORD style, int x, int y, int width, int height,
               WindowContainer* parent)
    : Button(text, style, x, y, width, height, parent, 0)
{
}

// The derived classes pass their button kind in addedStyle, so callers need not give it. The kind
// is a number in the low style bits, not a set of flags, so `style` must not name another kind:
// BS_AUTOCHECKBOX (3) combined with BS_RADIOBUTTON (4) would give BS_GROUPBOX (7).
Button::Button(const wchar_t* text, DWORD style, int x, int y, int width, int height,
               WindowContainer* parent, DWORD addedStyle)
    : Control(L"BUTTON", text, style | addedStyle, x, y, width, height, parent)
{
}

void Button::setCheck()
{
    SendMessageW(handle, BM_SETCHECK, BST_CHECKED, 0);
}

void Button::setCheck(bool checked)
{
    SendMessageW(handle, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

int Button::getCheck() const
{
    return static_cast<int>(SendMessageW(handle, BM_GETCHECK, 0, 0));
}

PushButton::PushButton(const wchar_t* text, DWORD style, int x, int y, int width, int height,
                       WindowContainer* parent)
    : Button(text, style, x, y, width, height, parent, WS_TABSTOP)
{
}

// BS_NOTIFY makes the button report focus changes and double clicks to its parent in addition to
// clicks.
RadioButton::RadioButton(const wchar_t* text, DWORD style, int x, int y, int width,
                         int height, WindowContainer* parent)
    : Button(text, style, x, y, width, height, parent,
             WS_TABSTOP | BS_NOTIFY | BS_AUTORADIOBUTTON)
{
}

CheckBox::CheckBox(const wchar_t* text, DWORD style, int x, int y, int width, int height,
                   WindowContainer* parent)
    : Button(text, style, x, y, width, height, parent, WS_TABSTOP | BS_NOTIFY | BS_AUTOCHECKBOX)
{
}

GroupBox::GroupBox(const wchar_t* text, DWORD style, int x, int y, int width, int height,
                   WindowContainer* parent)
    : Button(text, style, x, y, width, height, parent, BS_GROUPBOX)
{
    setHandler(handleEvent);
}

LRESULT CALLBACK GroupBox::handleEvent(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        // Child controls notify their direct parent, which is the group box, so the message is
        // passed on unchanged and lParam still holds the child's handle.
        PostMessageW(GetParent(window), message, wParam, lParam);
        return callDefaultProc(window, message, wParam, lParam);
    case WM_CTLCOLORSTATIC:
        // Sent, not posted, because the brush the parent returns is needed at once to paint the
        // static control.
        return SendMessageW(GetParent(window), message, wParam, lParam);
    default:
        return callDefaultProc(window, message, wParam, lParam);
    }
}

// ---------------------------------------------------------------- combo box

ComboBox::ComboBox(DWORD style, int x, int y, int width, int height, WindowContainer* parent)
    : Control(L"COMBOBOX", nullptr, style | WS_TABSTOP | CBS_DROPDOWNLIST, x, y, width, height,
              parent)
{
}

// ----------------------------------------------------------------- edit box

EditBox::EditBox(const wchar_t* text, DWORD style, int x, int y, int width, int height,
                 WindowContainer* parent)
    : Control(L"EDIT", text, style, x, y, width, height, parent, WS_EX_CLIENTEDGE)
{
    setHandler(handleEvent);
}

double EditBox::getTextAsFloat() const
{
    return _wtof(windowText(handle).c_str());
}

int EditBox::getTextAsInt() const
{
    return _wtoi(windowText(handle).c_str());
}

void EditBox::setTextAsFloat(double value, int decimals)
{
    // An empty result means that no notation fitted, and the field then keeps its present text.
    std::wstring text = numberText(value, decimals);
    if (!text.empty())
        setText(text.c_str());
}

bool EditBox::showsNumber(double value, int decimals) const
{
    // Compares text, not numbers: 0.7734 with two decimals matches "0.77", while a typed "0.770"
    // counts as edited although its value is the same as that of "0.77".
    return windowText(handle) == numberText(value, decimals);
}

void EditBox::setTextAsInt(int value)
{
    wchar_t text[kNumberTextLength + 1];
    if (formatText(text, kNumberTextLength + 1, L"%d", value))
        setText(text);
}

LRESULT CALLBACK EditBox::handleEvent(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Moving the focus makes the field lose it, which is the owner's cue to take the value. The
    // key is not passed on to the edit control.
    if (message == WM_KEYDOWN && wParam == VK_RETURN) {
        moveFocusToTopLevel(window);
        return 0;
    }
    return callDefaultProc(window, message, wParam, lParam);
}

// ---------------------------------------------------------------- input box

InputBox::InputBox(const wchar_t* text, DWORD style, int x, int y, int width, int height,
                   WindowContainer* parent)
    : EditBox(text, style & ~static_cast<DWORD>(ES_MULTILINE), x, y, width, height, parent)
{
    // Set after the EditBox constructor has set its own handler, so this class's handler takes
    // over. That is why Enter is handled again below.
    setHandler(handleEvent);
}

LRESULT CALLBACK InputBox::handleEvent(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The text helpers allocate memory, and an exception must not leave a window procedure, since
    // its caller is the system.
    try {
        switch (message) {
        case WM_CHAR: {
            int start = 0;
            int end = 0;
            selection(window, &start, &end);
            // Returning 0 drops the character; an accepted one leaves the switch and is inserted
            // by the default procedure.
            if (!numberFieldTakesChar(windowText(window).c_str(), start,
                                      static_cast<wchar_t>(wParam), modifierHeld()))
                return 0;
            break;
        }
        case WM_KEYDOWN:
            if (wParam == VK_RETURN) {
                moveFocusToTopLevel(window);
                return 0;
            }
            break;
        case WM_PASTE: {
            std::wstring pasted;
            // Without CF_TEXT on the clipboard the paste is dropped. Otherwise the text read here
            // only decides whether to allow it: the default procedure reads the clipboard and
            // inserts the text itself.
            if (!clipboardText(window, &pasted))
                return 0;
            int start = 0;
            int end = 0;
            selection(window, &start, &end);
            if (!numberFieldTakesPaste(windowText(window).c_str(), start, end, pasted.c_str()))
                return 0;
            break;
        }
        default:
            break;
        }
    } catch (const std::bad_alloc&) {
        // Out of memory while reading the text: the input is refused.
        return 0;
    }
    return callDefaultProc(window, message, wParam, lParam);
}

// -------------------------------------------------------------------- label

Label::Label(const wchar_t* text, DWORD style, int x, int y, int width, int height,
             WindowContainer* parent)
    : Label(text, style, x, y, width, height, parent, false)
{
}

Label::Label(const wchar_t* text, DWORD style, int x, int y, int width, int height,
             WindowContainer* parent, bool edge)
    : Control(L"STATIC", text, style, x, y, width, height, parent, edge ? WS_EX_CLIENTEDGE : 0)
{
}

void Label::autoSize()
{
    std::wstring text = windowText(handle);
    HDC dc = GetDC(handle);
    HGDIOBJ previous = nullptr;
    HFONT font = getFont();
    // A DC from GetDC starts with the system font, so the label's font is selected for the
    // measurement to match what is drawn, and the earlier font is restored before the DC is
    // released.
    if (font)
        previous = SelectObject(dc, font);
    SIZE extent{0, 0};
    // Measures the text as one line; line breaks in it do not add to the height.
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    if (previous)
        SelectObject(dc, previous);
    ReleaseDC(handle, dc);
    resize(extent.cx, extent.cy);
}
