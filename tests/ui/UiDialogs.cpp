// Message boxes, the folder chooser and the file dialogs of the program
// under test.
#include "UiDriver.h"

#include <shlobj.h>

#include <algorithm>
#include <cwchar>

namespace ui {

namespace {

const int kFileNameField = 0x47C;

// The dialog's push button `id`; other controls of the dialog may carry the
// same id (the file dialogs' list and tool bar have id 1 too).
HWND buttonWithId(HWND dialog, int id)
{
    Match match = byClass(L"Button");
    match.controlId = id;
    return find(dialog, match);
}

// The name after the last separator, without a trailing separator.
std::wstring leafName(std::wstring path)
{
    while (!path.empty() && (path.back() == L'\\' || path.back() == L'/'))
        path.pop_back();
    size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// Writes `folder` into the chooser's process and sends it as the selection.
bool sendSelection(HWND chooser, const std::wstring& folder, int timeoutMilliseconds)
{
    DWORD processId = 0;
    GetWindowThreadProcessId(chooser, &processId);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, processId);
    if (!process)
        return failed("opening the folder chooser's process", GetLastError());
    size_t bytes = (folder.size() + 1) * sizeof(wchar_t);
    void* remote = VirtualAllocEx(process, nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    bool sent = false;
    if (remote) {
        SIZE_T written = 0;
        if (WriteProcessMemory(process, remote, folder.c_str(), bytes, &written) && written == bytes) {
            DWORD_PTR ignored = 0;
            // The chooser reads the path while it handles the message, so
            // the memory may go once the send has returned.
            sent = SendMessageTimeoutW(chooser, BFFM_SETSELECTIONW, TRUE,
                                       reinterpret_cast<LPARAM>(remote), SMTO_NORMAL,
                                       static_cast<UINT>(timeoutMilliseconds), &ignored)
                != 0;
        }
        if (!sent)
            failed("sending the folder chooser its selection", folder, GetLastError());
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    } else {
        failed("memory for the folder chooser's selection", GetLastError());
    }
    CloseHandle(process);
    return sent;
}

HWND waitForDialogWith(const Program& program, const std::function<bool(HWND)>& accept,
                       int timeoutMilliseconds)
{
    HWND found = nullptr;
    waitUntil(
        [&] {
            for (HWND dialog : program.dialogs())
                if (accept(dialog)) {
                    found = dialog;
                    return true;
                }
            return false;
        },
        timeoutMilliseconds);
    return found;
}

bool pressAndWaitGone(HWND dialog, int button, int timeoutMilliseconds)
{
    HWND control = buttonWithId(dialog, button);
    if (!control || !IsWindowVisible(control) || !IsWindowEnabled(control))
        return failed("pressing a dialog button (no such button, hidden or disabled)",
                      text(dialog) + L" #" + std::to_wstring(button), ERROR_NOT_FOUND);
    if (!click(control))
        return false;
    return waitUntil([dialog] { return !IsWindow(dialog) || !IsWindowVisible(dialog); },
                     timeoutMilliseconds)
        || failed("waiting for a dialog to close after its button", text(dialog), ERROR_TIMEOUT);
}

}  // namespace

HWND waitForMessageBox(const Program& program, int timeoutMilliseconds, HWND except)
{
    return waitForDialogWith(
        program, [except](HWND dialog) { return dialog != except && IsWindowEnabled(dialog); },
        timeoutMilliseconds);
}

std::wstring messageBoxText(HWND box)
{
    std::wstring joined;
    for (HWND label : findAll(box, byClass(L"Static"))) {
        LONG style = GetWindowLongW(label, GWL_STYLE);
        if ((style & SS_TYPEMASK) == SS_ICON)
            continue;
        std::wstring value = text(label);
        if (value.empty())
            continue;
        if (!joined.empty())
            joined += L"\n";
        joined += value;
    }
    return joined;
}

std::wstring messageBoxCaption(HWND box) { return text(box); }

bool answerMessageBox(HWND box, int button, int timeoutMilliseconds)
{
    return pressAndWaitGone(box, button, timeoutMilliseconds);
}

std::wstring answerNextMessageBox(const Program& program, int button, int timeoutMilliseconds)
{
    HWND box = waitForMessageBox(program, timeoutMilliseconds);
    if (!box)
        return L"";
    std::wstring value = messageBoxText(box);
    answerMessageBox(box, button, timeoutMilliseconds);
    return value;
}

HWND waitForFolderChooser(const Program& program, int timeoutMilliseconds)
{
    HWND chooser = waitForDialogWith(
        program, [](HWND dialog) { return find(dialog, byClass(L"SysTreeView32")) != nullptr; },
        timeoutMilliseconds);
    if (!chooser)
        failed("wait for the folder chooser", ERROR_TIMEOUT);
    return chooser;
}

bool chooseFolder(HWND chooser, const std::wstring& folder, int timeoutMilliseconds)
{
    // The chooser's field shows the selected folder's name once it has
    // come up. Under Wine the first selection of a folder only fills the
    // tree down to it, and a second one selects it: send until the field
    // shows the folder.
    HWND field = find(chooser, byClass(L"Edit"));
    const std::wstring leaf = leafName(folder);
    if (field)
        waitUntil([&] { return !text(field).empty(); }, timeoutMilliseconds);
    DWORD end = GetTickCount() + static_cast<DWORD>(timeoutMilliseconds);
    bool shown = false;
    // Each selection starts the tree's expansion again: on a loaded machine
    // a chooser that needs longer than one pause to show the folder gets a
    // longer pause the next time instead of being restarted at the same pace.
    int pause = 300;
    while (!shown && static_cast<LONG>(end - GetTickCount()) > 0) {
        if (!sendSelection(chooser, folder, timeoutMilliseconds))
            return false;
        shown = !field || waitUntil([&] { return text(field) == leaf; }, pause);
        pause = std::min(2 * pause, 4000);
    }
    if (!shown)
        return failed("selecting a folder in the chooser (its field never showed it)", folder, ERROR_TIMEOUT);
    return pressAndWaitGone(chooser, IDOK, timeoutMilliseconds);
}

// The file-name field: a combo box with an edit inside, all three with the
// field's id.
HWND fileNameEdit(HWND dialog)
{
    Match match = byClass(L"Edit");
    match.controlId = kFileNameField;
    match.visibleOnly = true;
    return find(dialog, match);
}

// A file dialog is ready once its name field and OK button are up.
bool fileDialogReady(HWND dialog)
{
    HWND ok = buttonWithId(dialog, IDOK);
    return fileNameEdit(dialog) && ok && IsWindowVisible(ok);
}

HWND waitForFileDialog(const Program& program, int timeoutMilliseconds)
{
    HWND dialog = waitForDialogWith(program, fileDialogReady, timeoutMilliseconds);
    if (!dialog)
        failed("wait for a file dialog", ERROR_TIMEOUT);
    return dialog;
}

bool chooseFile(HWND dialog, const std::wstring& path)
{
    if (!waitUntil([dialog] { return fileDialogReady(dialog); }))
        return failed("wait for the file dialog's name field", ERROR_TIMEOUT);
    return setText(fileNameEdit(dialog), path) && click(buttonWithId(dialog, IDOK));
}

bool cancelDialog(HWND dialog, int timeoutMilliseconds)
{
    return pressAndWaitGone(dialog, IDCANCEL, timeoutMilliseconds);
}

}  // namespace ui
