// open_folder PROGRAM FOLDER: starts the program, opens FOLDER the way an
// operator does (the folder button of the HOME panel and the folder
// chooser), prints "open_folder: opened" once the title names the folder,
// answers any box it shows on the way by printing it and pressing OK, and
// then waits for the program to end.
#include <windows.h>

#include <cstdio>
#include <string>

#include "UiDriver.h"

namespace {

void print(const std::wstring& text)
{
    int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(size > 0 ? size - 1 : 0, '\0');
    if (size > 1)
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &bytes[0], size, nullptr, nullptr);
    std::printf("%s\n", bytes.c_str());
    std::fflush(stdout);
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3) {
        std::fwprintf(stderr, L"usage: open_folder PROGRAM FOLDER\n");
        return 2;
    }
    ui::Program program;
    if (!program.start(argv[1])) {
        print(L"open_folder: the program did not start");
        return 1;
    }
    HWND main = program.waitForWindow(L"MainWindow", nullptr, 60000);
    HWND button = main ? ui::waitForChild(main, ui::byClass(L"Button", L"PV監視データフォルダ選択")) : nullptr;
    if (!button || !ui::click(button)) {
        print(L"open_folder: no folder button");
        return 1;
    }
    HWND chooser = ui::waitForFolderChooser(program);
    if (!chooser || !ui::chooseFolder(chooser, argv[2])) {
        print(L"open_folder: the folder chooser did not take the folder");
        return 1;
    }
    std::wstring title = std::wstring(L"画像検査ソフト - ") + argv[2];
    bool opened = ui::waitUntil(
        [&] {
            // Progress dialogs are dialogs too, without a text: they are left alone.
            HWND box = ui::waitForMessageBox(program, 200);
            std::wstring text = box ? ui::messageBoxText(box) : L"";
            if (!text.empty()) {
                print(L"open_folder: box: " + text);
                ui::answerMessageBox(box, IDOK);
            }
            return ui::text(main) == title || !program.running();
        },
        20 * 60 * 1000, 100);
    if (!opened || !program.running()) {
        print(L"open_folder: the folder was not opened");
        return 1;
    }
    print(L"open_folder: opened");
    DWORD code = 0;
    program.waitForExit(INFINITE, &code);
    return static_cast<int>(code);
}
