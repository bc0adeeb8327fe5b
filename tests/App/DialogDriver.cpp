/*
 * Runs a test's script on a helper thread while the test's own thread is held in modal dialogs.
 * Each step finds a visible dialog of that thread by title or owner, then sends or posts messages
 * to it and, where it must close, polls until it is gone. A wait that runs out sets a shared
 * failure flag that is not cleared again, and the texts of answered boxes collect under a mutex.
 * After the script, the helper cancels leftover dialogs until finish() sets the done flag and
 * joins it.
 */
#include "DialogDriver.h"

#include <gdiplus.h>

#include <cstdlib>

#include "Resource.h"
#include "WindowTestSupport.h"

namespace {

const int kWaitMilliseconds = 5000;
// A box that follows a job (composites, crops) on a busy machine.
const int kBoxWaitMilliseconds = 30000;

// #32770 is the window class of standard dialogs and message boxes alike. Hidden ones do not
// count, so a dialog still being built is not picked up early.
bool isOpenDialog(HWND window)
{
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    return wcscmp(name, L"#32770") == 0 && IsWindowVisible(window);
}

bool pngEncoder(CLSID* id)
{
    UINT count = 0, size = 0;
    Gdiplus::GetImageEncodersSize(&count, &size);
    if (size == 0)
        return false;
    // The size is in bytes and can exceed count times the structure's size, because the strings
    // the entries point to lie in the same block. GDI+ must have been started before.
    std::vector<unsigned char> buffer(size);
    auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    Gdiplus::GetImageEncoders(count, size, encoders);
    for (UINT i = 0; i < count; ++i) {
        if (wcscmp(encoders[i].MimeType, L"image/png") == 0) {
            *id = encoders[i].Clsid;
            return true;
        }
    }
    return false;
}

}  // namespace

std::wstring resourceText(int id)
{
    wchar_t buffer[Resource::kStringSize];
    return Resource::getString(id, buffer);
}

// `worker` is the last member declared, so the flags, the mutex and the list exist before the
// thread can touch them. `uiThread` is taken here on the constructing thread.
DialogDriver::DialogDriver(std::function<void(DialogDriver&)> script)
    : uiThread(GetCurrentThreadId()), worker([this, script] {
          script(*this);
          cancelLeftovers();
      })
{
}

DialogDriver::~DialogDriver()
{
    finish();
}

// Does not interrupt a running script: the join waits until it returns. The joinable() test lets a
// test call this itself before the destructor does.
void DialogDriver::finish()
{
    done = true;
    if (worker.joinable())
        worker.join();
}

void DialogDriver::cancelLeftovers()
{
    while (!done) {
        // One dialog is handled per turn, so nested ones go one after another. Each gets about a
        // second to close by itself before it counts as a failure; then both Cancel and No are
        // posted, as a Yes/No box has no Cancel button.
        HWND open = waitForThreadWindow(uiThread, isOpenDialog, 0);
        // A dialog that the script ended may take a moment to go.
        for (int i = 0; open && i < 100 && !done && IsWindow(open) && IsWindowVisible(open); ++i)
            Sleep(10);
        if (open && !done && IsWindow(open) && IsWindowVisible(open)) {
            failed = true;
            PostMessageW(open, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            PostMessageW(open, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), 0);
        }
        Sleep(50);
    }
}

std::vector<std::wstring> DialogDriver::boxTexts()
{
    std::lock_guard<std::mutex> guard(lock);
    return boxes;
}

HWND DialogDriver::check(HWND found)
{
    if (!found)
        failed = true;
    return found;
}

HWND DialogDriver::waitFor(const wchar_t* title)
{
    return check(waitForDialog(uiThread, title, kWaitMilliseconds));
}

HWND DialogDriver::waitForOwned(HWND owner)
{
    HWND found = waitForThreadWindow(
        uiThread, [owner](HWND window) { return isOpenDialog(window) && GetWindow(window, GW_OWNER) == owner; },
        kWaitMilliseconds);
    return check(found);
}

bool DialogDriver::answerBox(HWND owner, int button)
{
    // A job's progress dialog, owned by the same window, is no box.
    HWND box = check(waitForThreadWindow(
        uiThread,
        [owner](HWND window) {
            return isOpenDialog(window) && GetWindow(window, GW_OWNER) == owner &&
                   !FindWindowExW(window, nullptr, L"msctls_progress32", nullptr);
        },
        kBoxWaitMilliseconds));
    if (!box)
        return false;
    // The box can be visible before its text is set, so an empty text is read again for up to a
    // second.
    std::wstring text = boxText(box);
    for (int i = 0; i < 100 && text.empty(); ++i) {
        Sleep(10);
        text = boxText(box);
    }
    {
        // Recorded before the button is pressed, so the text is in the list by the time the test's
        // thread leaves the box.
        std::lock_guard<std::mutex> guard(lock);
        boxes.push_back(text);
    }
    return pressToClose(box, button);
}

bool DialogDriver::chooseFile(HWND owner, const std::wstring& path)
{
    HWND dialog = waitForOwned(owner);
    if (!dialog)
        return false;
    // The explorer-style dialog's file name field.
    const int kFileNameEdit = 0x47C;
    for (int i = 0; i < 100 && !GetDlgItem(dialog, kFileNameEdit); ++i)
        Sleep(10);
    setText(dialog, kFileNameEdit, path);
    return pressToClose(dialog, IDOK);
}

void DialogDriver::setText(HWND dialog, int id, const std::wstring& text)
{
    SetDlgItemTextW(dialog, id, text.c_str());
}

std::wstring DialogDriver::text(HWND dialog, int id)
{
    wchar_t buffer[1024] = {};
    GetDlgItemTextW(dialog, id, buffer, 1024);
    return buffer;
}

void DialogDriver::press(HWND dialog, int id)
{
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

bool DialogDriver::pressToClose(HWND dialog, int id)
{
    press(dialog, id);
    return waitGone(dialog);
}

bool DialogDriver::closeToEnd(HWND dialog)
{
    PostMessageW(dialog, WM_CLOSE, 0, 0);
    return waitGone(dialog);
}

bool DialogDriver::waitGone(HWND dialog)
{
    // 5000 / 10 gives 500 turns of 10 ms, about five seconds.
    for (int i = 0; i < kWaitMilliseconds / 10 && IsWindow(dialog); ++i)
        Sleep(10);
    if (IsWindow(dialog))
        failed = true;
    return !IsWindow(dialog);
}

bool DialogDriver::staysOpen(HWND dialog)
{
    // A round trip through the dialog's thread, then time for a late close.
    SendMessageW(dialog, WM_NULL, 0, 0);
    Sleep(200);
    return IsWindow(dialog) && IsWindowVisible(dialog);
}

void DialogDriver::capture(HWND window, const wchar_t* name)
{
    const char* folder = getenv("VELTARION_SCREENSHOTS");
    if (!folder || !*folder)
        return;
    SendMessageW(window, WM_NULL, 0, 0);
    Sleep(500);
    RECT rect;
    GetWindowRect(window, &rect);
    int width = rect.right - rect.left, height = rect.bottom - rect.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    // GDI+ needs a bitmap that is not selected into a device context, so the old one goes back
    // before `picture` is built from it.
    SelectObject(memory, old);
    CLSID png;
    if (pngEncoder(&png)) {
        std::wstring path(folder, folder + strlen(folder));
        path += std::wstring(L"\\") + name + L".png";
        Gdiplus::Bitmap picture(bitmap, nullptr);
        picture.Save(path.c_str(), &png, nullptr);
    }
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}
