/*
 * Wraps malloc so that callers need no null check: a failed allocation reports its place in a
 * message box and ends the process instead of returning.
 */
#include "Memory.h"

#include <windows.h>

#include <cstdlib>

#include "AppHooks.h"
#include "Resource.h"
#include "TextConvert.h"
#include "TextFormat.h"

wchar_t* allocateMemory(size_t size, const char* file, int line)
{
    void* memory = std::malloc(size);
    if (memory)
        return static_cast<wchar_t*>(memory);

    wchar_t caption[Resource::kStringSize];
    Resource::getString(136, caption);
    wchar_t* fileName = fromOEMCodePageString(file ? file : "");
    wchar_t text[1024];
    // If the text with file name and line cannot be formatted, the message is shown without them.
    if (!formatText(text, 1024, L"メモリ確保エラーが発生しました。\n%ls:%d\nアプリケーションを終了します。",
                    fileName, line))
        formatText(text, 1024, L"メモリ確保エラーが発生しました。\nアプリケーションを終了します。");
    delete[] fileName;
    MessageBoxW(appMainWindowHandle(), text, caption, MB_OK | MB_ICONERROR);
    std::exit(1);
}
