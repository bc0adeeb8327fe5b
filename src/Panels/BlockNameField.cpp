/*
 * Reads the field's text and caret, lets fitBlockName correct both, and writes them back only when
 * that call returns true.
 */
#include "BlockNameField.h"

#include "PanelCreation.h"

std::wstring fitBlockNameField(HWND field, size_t limit)
{
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(field)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(field, &text[0], static_cast<int>(text.size()))));
    DWORD start = 0;
    SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
    size_t caret = start;
    if (fitBlockName(text, text.size() >= limit, &caret)) {
        SetWindowTextW(field, text.c_str());
        // Comes after the text, because SetWindowTextW moves the caret to the start.
        SendMessageW(field, EM_SETSEL, caret, caret);
    }
    return text;
}
