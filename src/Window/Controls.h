// The standard controls over the system classes "BUTTON", "EDIT", "STATIC"
// and "COMBOBOX". Positions and sizes are pixels of the parent's client area;
// every control is a child with control id 0, told apart by its handle.
#pragma once
#include "Window.h"

class Button : public Control {
public:
    Button(const wchar_t* text, DWORD style, int x, int y, int width, int height,
           WindowContainer* parent);

    void setCheck() override;
    void setCheck(bool checked);
    // 0 clear, 1 set.
    int getCheck() const;

protected:
    Button(const wchar_t* text, DWORD style, int x, int y, int width, int height,
           WindowContainer* parent, DWORD addedStyle);
};

class PushButton : public Button {
public:
    PushButton(const wchar_t* text, DWORD style, int x, int y, int width, int height,
               WindowContainer* parent);
};

class RadioButton : public Button {
public:
    RadioButton(const wchar_t* text, DWORD style, int x, int y, int width, int height,
                WindowContainer* parent);
};

class CheckBox : public Button {
public:
    CheckBox(const wchar_t* text, DWORD style, int x, int y, int width, int height,
             WindowContainer* parent);
};

// A group frame whose children's notifications reach the group box's parent
// as its own WM_COMMAND, posted, so that the parent handles a click after
// the click; the parent also answers its static children's colour requests.
class GroupBox : public Button, public WindowContainer {
public:
    GroupBox(const wchar_t* text, DWORD style, int x, int y, int width, int height,
             WindowContainer* parent);

    HWND getHandle() const override { return Window::getHandle(); }
    static LRESULT CALLBACK handleEvent(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

class ComboBox : public Control {
public:
    ComboBox(DWORD style, int x, int y, int width, int height, WindowContainer* parent);
};

// A text field on which Enter moves the focus to the top-level window, so
// that an owner takes the value when the field loses the focus.
class EditBox : public Control {
public:
    EditBox(const wchar_t* text, DWORD style, int x, int y, int width, int height,
            WindowContainer* parent);

    // The text's leading number (_wtof); 0 when there is none.
    double getTextAsFloat() const;
    int getTextAsInt() const;
    // Fixed notation with `decimals` (clamped to 0..16) decimals in at most
    // kNumberTextLength characters. A value too wide keeps fewer decimals;
    // one whose whole part alone is too wide is shown with 16 significant
    // digits in exponent notation.
    void setTextAsFloat(double value, int decimals);
    // Whether the field shows exactly what setTextAsFloat(value, decimals)
    // writes: a field left so was not edited.
    bool showsNumber(double value, int decimals) const;
    void setTextAsInt(int value);

    static LRESULT CALLBACK handleEvent(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    static constexpr int kNumberTextLength = 23;
};

// A single-line field that admits only a decimal number: an optional
// leading minus sign, digits and at most one decimal point.
class InputBox : public EditBox {
public:
    InputBox(const wchar_t* text, DWORD style, int x, int y, int width, int height,
             WindowContainer* parent);

    static LRESULT CALLBACK handleEvent(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

class Label : public Control {
public:
    Label(const wchar_t* text, DWORD style, int x, int y, int width, int height,
          WindowContainer* parent);
    Label(const wchar_t* text, DWORD style, int x, int y, int width, int height,
          WindowContainer* parent, bool edge);

    // Resizes the label to its text's extent in its current font.
    void autoSize();
};

// The number filter of InputBox, on the field's text and selection
// (character positions). Whether the typed character `typed` is taken;
// `modifierDown`: Alt or Ctrl is held, which lets control characters of
// shortcuts through.
bool numberFieldTakesChar(const wchar_t* text, int selectionStart, wchar_t typed,
                          bool modifierDown);
// Whether pasting `pasted` over the selection [selectionStart, selectionEnd)
// is taken; every pasted character is examined.
bool numberFieldTakesPaste(const wchar_t* text, int selectionStart, int selectionEnd,
                           const wchar_t* pasted);
