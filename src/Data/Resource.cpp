/*
 * Looks up resources by integer id in the running executable's module, with the shorter overloads
 * forwarding to the fuller ones.
 */
#include "Resource.h"

HINSTANCE Resource::module()
{
    return GetModuleHandleW(nullptr);
}

wchar_t* Resource::getString(int id)
{
    static wchar_t resString[kStringSize];
    return getString(id, resString);
}

wchar_t* Resource::getString(int id, wchar_t* buffer)
{
    // A text longer than 199 characters is cut there, leaving room for the terminator.
    buffer[0] = L'\0';
    // A missing entry leaves the empty text.
    if (LoadStringW(module(), static_cast<UINT>(id), buffer, kStringSize) <= 0)
        buffer[0] = L'\0';
    return buffer;
}

HICON Resource::getIcon(int id)
{
    return LoadIconW(module(), MAKEINTRESOURCEW(id));
}

HBITMAP Resource::getBitmap(int id)
{
    // The caller must free this bitmap with DeleteObject, unlike the shared icon above.
    return LoadBitmapW(module(), MAKEINTRESOURCEW(id));
}

INT_PTR Resource::showDialog(int id, HWND parent, DLGPROC procedure)
{
    return showDialog(id, parent, procedure, 0);
}

INT_PTR Resource::showDialog(int id, HWND parent, DLGPROC procedure, LPARAM value)
{
    // Blocks until the procedure calls EndDialog; `value` arrives as the lParam of WM_INITDIALOG.
    return DialogBoxParamW(module(), MAKEINTRESOURCEW(id), parent, procedure, value);
}

HRSRC Resource::getObject(int id, int type)
{
    return getObject(id, MAKEINTRESOURCEW(type));
}

HRSRC Resource::getObject(int id, const wchar_t* type)
{
    // The handle only locates the resource; LoadResource and LockResource give its bytes.
    return FindResourceExW(module(), type, MAKEINTRESOURCEW(id),
                           MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));
}
