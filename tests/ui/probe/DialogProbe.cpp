// A small program for the driver's own tests: shows one message box, system
// dialog or input window, and writes what it got into a file.
//   ui_probe box OUT TYPE   message box of MB_ type TYPE; writes the button
//   ui_probe folder OUT     folder chooser; writes the path
//   ui_probe save OUT       save dialog for workbooks; writes the path
//   ui_probe open OUT       open dialog for CSV files; writes the path
//   ui_probe input OUT      a window that writes a line per click and key,
//                           with the state of Shift, Ctrl and Alt, until closed
// OUT receives UTF-16 text; the exit code is 0, or 2 when a dialog was
// cancelled, or the pressed button for "box".
#include <windows.h>
#include <ole2.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "SystemDialogs.h"

namespace {

const wchar_t kWorkbookFilter[] = L"Excel マクロ有効ブック(*.xlsm)\0*.xlsm\0";
const wchar_t kCsvFilter[] = L"CSVファイル(*.csv)\0*.csv\0";

std::wstring output;
std::wstring record;

bool writeOutput(const std::wstring& value)
{
    FILE* file = _wfopen(output.c_str(), L"wb");
    if (!file)
        return false;
    bool written = std::fwrite(value.data(), sizeof(wchar_t), value.size(), file) == value.size();
    return std::fclose(file) == 0 && written;
}

int reportPath(wchar_t* path)
{
    if (!path) {
        writeOutput(L"");
        return 2;
    }
    writeOutput(path);
    std::free(path);
    return 0;
}

bool down(int key) { return GetKeyState(key) < 0; }

void addLine(const wchar_t* kind, long a, long b)
{
    wchar_t line[128];
    swprintf(line, 128, L"%ls %ld %ld shift=%d ctrl=%d alt=%d\n", kind, a, b, down(VK_SHIFT),
             down(VK_CONTROL), down(VK_MENU));
    record += line;
}

LRESULT CALLBACK inputProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDOWN:
        addLine(L"left", static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        return 0;
    case WM_RBUTTONDOWN:
        addLine(L"right", static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        addLine(L"key", static_cast<long>(wParam), 0);
        return 0;
    case WM_MOUSEWHEEL:
        addLine(L"wheel", GET_WHEEL_DELTA_WPARAM(wParam), 0);
        return 0;
    case WM_DESTROY:
        writeOutput(record);
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

int runInputWindow()
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = inputProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = L"ProbeInput";
    RegisterClassW(&windowClass);
    // Right of and below where the program's main window and the window
    // toolkit's test windows sit, so that tests running beside it do not
    // cover it.
    CreateWindowExW(0, L"ProbeInput", L"入力プローブ", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 1500, 620,
                    400, 300, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3)
        return 64;
    std::wstring mode = argv[1];
    output = argv[2];
    if (mode == L"box") {
        UINT type = argc > 3 ? static_cast<UINT>(std::wcstoul(argv[3], nullptr, 10)) : MB_OK;
        int answer = MessageBoxW(nullptr, L"確認してください。\n二行目", L"プローブ", type);
        writeOutput(std::to_wstring(answer));
        return answer;
    }
    if (mode == L"input")
        return runInputWindow();
    // The folder chooser's new style needs OLE on this thread.
    if (FAILED(OleInitialize(nullptr)))
        return 65;
    int code = 64;
    if (mode == L"folder")
        code = reportPath(showSelectFolder(nullptr, L"フォルダを選んでください"));
    else if (mode == L"save")
        code = reportPath(showOpenFile(nullptr, kWorkbookFilter, L"xlsm"));
    else if (mode == L"open")
        code = reportPath(showSelectFile(nullptr, kCsvFilter, L"csv"));
    OleUninitialize();
    return code;
}
