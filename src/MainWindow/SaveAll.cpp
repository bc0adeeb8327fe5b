// Saving the open folder, the one box that reports what could not be saved,
// and the question when that happens as another folder is opened.
#include "FolderOpening.h"
#include "Globals.h"
#include "MainWindow.h"
#include "OpenFolderFiles.h"
#include "Resource.h"
#include "ResultData.h"

namespace {

std::wstring saveFailureText(const std::vector<std::wstring>& files)
{
    wchar_t text[Resource::kStringSize];
    std::wstring message = Resource::getString(816, text);
    for (const std::wstring& file : files)
        message += L"\n" + file;
    return message;
}

struct OwnedDialogSearch {
    HWND owner;
    HWND dialog;
};

BOOL CALLBACK findOwnedDialog(HWND window, LPARAM argument)
{
    OwnedDialogSearch* search = reinterpret_cast<OwnedDialogSearch*>(argument);
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    if (GetWindow(window, GW_OWNER) == search->owner && lstrcmpW(className, L"#32770") == 0
        && IsWindowVisible(window) && IsWindowEnabled(window)) {
        search->dialog = window;
        return FALSE;
    }
    return TRUE;
}

// The dialog of this thread that takes input above `window` (a job's
// progress dialog), or `window` itself: a box owned by it keeps the dialog
// from being used while the box asks.
HWND inputOwner(HWND window)
{
    OwnedDialogSearch search{window, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), findOwnedDialog, reinterpret_cast<LPARAM>(&search));
    return search.dialog ? search.dialog : window;
}

}  // namespace

void MainWindow::reportSaveFailures(const std::vector<std::wstring>& files)
{
    reportSaveFailures(handle, files);
}

void MainWindow::reportSaveFailures(HWND owner, const std::vector<std::wstring>& files)
{
    if (files.empty())
        return;
    wchar_t caption[Resource::kStringSize];
    MessageBoxW(owner, saveFailureText(files).c_str(), Resource::getString(136, caption), MB_ICONERROR | MB_OK);
}

std::vector<std::wstring> MainWindow::saveOpenFolderFiles()
{
    if (!result)
        return {};
    return saveOpenFolder(*result, hotspotLinker, panelData, areaSettingData, &areaPoints);
}

bool MainWindow::saveAll()
{
    std::vector<std::wstring> failed = saveOpenFolderFiles();
    reportSaveFailures(failed);
    return failed.empty();
}

bool MainWindow::saveBeforeOpening()
{
    return SendMessageW(handle, kSaveBeforeOpeningMessage, 0, 0) != FALSE;
}

LRESULT MainWindow::onSaveBeforeOpening()
{
    std::vector<std::wstring> failed = saveOpenFolderFiles();
    if (failed.empty())
        return TRUE;
    wchar_t question[Resource::kStringSize];
    wchar_t caption[Resource::kStringSize];
    std::wstring text = saveFailureText(failed) + L"\n\n" + Resource::getString(kOpenWithoutSavingQuestion, question);
    // No is the default: a key pressed by chance keeps the edits.
    const int answer = MessageBoxW(inputOwner(handle), text.c_str(), Resource::getString(136, caption),
                                   MB_ICONWARNING | MB_YESNO | MB_DEFBUTTON2);
    return answer == IDYES ? TRUE : FALSE;
}
