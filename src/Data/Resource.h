// Access to the executable's own resources: string-table texts, icons,
// bitmaps, modal dialogs and raw resources.
#pragma once
#include <windows.h>

class Resource {
public:
    // Size in wide characters of the buffers that receive string-table texts.
    static const int kStringSize = 200;

    // The text into one process-wide buffer, valid until the next call.
    // User-interface thread only.
    static wchar_t* getString(int id);
    // The text into the caller's buffer of kStringSize characters; any thread.
    static wchar_t* getString(int id, wchar_t* buffer);

    static HICON getIcon(int id);
    static HBITMAP getBitmap(int id);

    static INT_PTR showDialog(int id, HWND parent, DLGPROC procedure);
    static INT_PTR showDialog(int id, HWND parent, DLGPROC procedure, LPARAM value);

    // The resource `id` of type `type` in the neutral language, or null.
    static HRSRC getObject(int id, int type);
    static HRSRC getObject(int id, const wchar_t* type);

private:
    static HINSTANCE module();
};
