// The driver on small programs of its own: message boxes answered, the
// folder chooser and the file dialogs driven, real input and screenshots.
#include <gtest/gtest.h>
#include <windows.h>
#include <gdiplus.h>

#include <cstdio>
#include <string>
#include <thread>

#include "GdiplusSession.h"
#include "TempDir.h"
#include "UiDriver.h"

namespace {

// Starts a separate probe program in one of its modes, works its windows through the ui functions
// and compares the exit code and the output file with what was done. ProbeRun holds the temporary
// folder, the output path and the process together. A test starts the probe, waits for its window,
// acts on it, calls finish() and reads the output after that, so that the probe has ended before
// its result is judged. The last two tests also use windows made in the test process itself, to
// see how the driver copes with a window that goes away under it.
std::wstring probe() { return ui::executableFolder() + L"\\ui_probe.exe"; }

std::wstring readOutput(const std::wstring& path)
{
    std::string bytes = readFileBytes(path);
    // The bytes are taken as they lie, with no conversion, so the file has to hold wchar_t units.
    // An odd last byte would be dropped by the division.
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
}

// The order of the members matters: output is built from folder, and destruction runs backwards,
// so program goes before the folder its output lies in.
struct ProbeRun {
    TempDir folder{L"ui"};
    std::wstring output = folder.file(L"out.txt");
    ui::Program program;

    bool start(const std::wstring& mode, const std::wstring& more = L"")
    {
        // The output path is quoted because the temporary folder may have spaces in its name.
        // MB_YESNO with MB_ICONQUESTION, for example, gives: box "...\out.txt" 36.
        return program.start(probe(), mode + L" \"" + output + L"\"" + (more.empty() ? L"" : L" " + more));
    }
    // The probe's input window, kept above windows of tests running beside
    // it; null when it did not come.
    HWND startInputWindow()
    {
        if (!start(L"input"))
            return nullptr;
        HWND window = program.waitForWindow(L"ProbeInput");
        // The steps run from left to right and stop at the first that fails, so a window that came
        // but could not be raised or settled also gives null.
        return window && ui::setTopmost(window, true) && ui::settle(window) ? window : nullptr;
    }
    // The probe's save or open dialog; null when it did not come.
    HWND startFileDialog(const wchar_t* mode)
    {
        return start(mode) ? ui::waitForFileDialog(program) : nullptr;
    }
    // Exit code, or -1 when the probe did not end in time.
    long finish()
    {
        DWORD code = 0;
        // An exit code of 0xFFFFFFFF would turn into -1 as well and look like a timeout; the codes
        // expected in these tests are small and not negative.
        return program.waitForExit(ui::kTimeout, &code) ? static_cast<long>(code) : -1;
    }
};

struct BoxCase {
    UINT type;
    int button;
};

TEST(DriverMessageBox, ReadsTheTextAndPressesTheChosenButton)
{
    // MB_YESNO comes twice with different answers, and the last two cases press a button that is
    // not the default, so pressing the default button every time would not pass.
    const BoxCase cases[] = {
        {MB_OK, IDOK},
        {MB_YESNO | MB_ICONQUESTION, IDYES},
        {MB_YESNO | MB_ICONWARNING, IDNO},
        {MB_YESNOCANCEL, IDNO},
        {MB_OKCANCEL | MB_ICONERROR, IDCANCEL},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.type);
        ProbeRun run;
        ASSERT_TRUE(run.start(L"box", std::to_wstring(c.type)));
        HWND box = ui::waitForMessageBox(run.program);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(ui::messageBoxText(box), L"確認してください。\n二行目");
        EXPECT_EQ(ui::messageBoxCaption(box), L"プローブ");
        EXPECT_TRUE(ui::answerMessageBox(box, c.button));
        // The probe hands the pressed button back twice, as its exit code and as text: IDNO gives
        // exit code 7 and the output "7".
        EXPECT_EQ(run.finish(), c.button);
        EXPECT_EQ(readOutput(run.output), std::to_wstring(c.button));
    }
}

TEST(DriverMessageBox, RefusesAButtonTheBoxDoesNotHave)
{
    ProbeRun run;
    ASSERT_TRUE(run.start(L"box", std::to_wstring(MB_OK)));
    HWND box = ui::waitForMessageBox(run.program);
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(ui::answerMessageBox(box, IDYES, 500));
    // The refused answer must leave the box open, since the next call answers the same box with
    // the button it does have.
    EXPECT_TRUE(IsWindowVisible(box));
    EXPECT_TRUE(ui::answerMessageBox(box, IDOK));
    EXPECT_EQ(run.finish(), IDOK);
}

// A folder under the local application data folder, removed with its
// contents at the end: the chooser walks its tree down to the folder, and
// the temporary folder changes all the time while tests run side by side.
class QuietFolder {
public:
    QuietFolder()
    {
        wchar_t base[MAX_PATH] = {};
        GetEnvironmentVariableW(L"LOCALAPPDATA", base, MAX_PATH);
        static int count = 0;
        // The process id keeps test programs running side by side apart, and the counter keeps
        // folders within one process apart: the second folder of process 4120 ends in 4120-2.
        path_ = std::wstring(base) + L"\\veltarion-ui-" + std::to_wstring(GetCurrentProcessId()) + L"-"
            + std::to_wstring(++count);
        // The result is not looked at here. CreateDirectoryW makes just the last part of a path,
        // so if this fails, creating a folder inside it fails too, and the chooser test stops at
        // its own check.
        CreateDirectoryW(path_.c_str(), nullptr);
    }
    ~QuietFolder() { removeTree(path_); }
    std::wstring file(const std::wstring& name) const { return path_ + L"\\" + name; }

private:
    std::wstring path_;
};

TEST(DriverFolderChooser, SelectsTheFolderThroughTheProgramsMemory)
{
    // Declared before run so that it is destroyed after it: the probe is let go before the folder
    // it was shown is removed.
    QuietFolder root;
    const std::wstring chosen = root.file(L"選択フォルダ");
    ASSERT_TRUE(CreateDirectoryW(chosen.c_str(), nullptr));
    ProbeRun run;
    ASSERT_TRUE(run.start(L"folder"));
    HWND chooser = ui::waitForFolderChooser(run.program);
    ASSERT_NE(chooser, nullptr);
    EXPECT_NE(ui::messageBoxText(chooser).find(L"フォルダを選んでください"), std::wstring::npos);
    ASSERT_TRUE(ui::chooseFolder(chooser, chosen));
    EXPECT_EQ(run.finish(), 0);
    EXPECT_EQ(readOutput(run.output), chosen);
}

TEST(DriverFolderChooser, CancelGivesNoPath)
{
    ProbeRun run;
    ASSERT_TRUE(run.start(L"folder"));
    HWND chooser = ui::waitForFolderChooser(run.program);
    ASSERT_NE(chooser, nullptr);
    ASSERT_TRUE(ui::cancelDialog(chooser));
    // The probe ends with 2 when a dialog was cancelled and with 0 when a path was chosen; the
    // file dialog tests rely on the same two codes.
    EXPECT_EQ(run.finish(), 2);
    EXPECT_EQ(readOutput(run.output), L"");
}

TEST(DriverFileDialog, SaveAppendsTheDefaultExtension)
{
    ProbeRun run;
    HWND dialog = run.startFileDialog(L"save");
    ASSERT_NE(dialog, nullptr);
    // The name is given without an extension, so the .xlsm in the expected path can come from the
    // save dialog alone.
    ASSERT_TRUE(ui::chooseFile(dialog, run.folder.file(L"報告書")));
    EXPECT_EQ(run.finish(), 0);
    EXPECT_EQ(readOutput(run.output), run.folder.file(L"報告書.xlsm"));
}

TEST(DriverFileDialog, SaveOverAnExistingFileAsksFirst)
{
    const int answers[] = {IDNO, IDYES};
    for (int answer : answers) {
        SCOPED_TRACE(answer);
        ProbeRun run;
        const std::wstring existing = run.folder.file(L"old.xlsm");
        // The file has to be there before the dialog takes the name, or there would be nothing to
        // ask about.
        ASSERT_TRUE(writeFileBytes(existing, "x"));
        HWND dialog = run.startFileDialog(L"save");
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(ui::chooseFile(dialog, existing));
        HWND prompt = ui::waitForMessageBox(run.program, ui::kTimeout, dialog);
        ASSERT_NE(prompt, nullptr);
        // Wine's prompt does not name the file.
        EXPECT_FALSE(ui::messageBoxText(prompt).empty());
        EXPECT_NE(ui::find(prompt, ui::byId(IDYES)), nullptr);
        EXPECT_NE(ui::find(prompt, ui::byId(IDNO)), nullptr);
        ASSERT_TRUE(ui::answerMessageBox(prompt, answer));
        if (answer == IDNO) {
            // The dialog stays for another name.
            ASSERT_TRUE(IsWindowVisible(dialog));
            // After No the probe is still inside its save dialog, so it has to be cancelled before
            // finish() can see an exit, and the code is then 2.
            ASSERT_TRUE(ui::cancelDialog(dialog));
            EXPECT_EQ(run.finish(), 2);
        } else {
            EXPECT_EQ(run.finish(), 0);
            EXPECT_EQ(readOutput(run.output), existing);
        }
    }
}

TEST(DriverFileDialog, OpenTicksReadOnlyAndReturnsTheChosenFile)
{
    ProbeRun run;
    const std::wstring list = run.folder.file(L"一覧.csv");
    ASSERT_TRUE(writeFileBytes(list, "a,b\n"));
    HWND dialog = run.startFileDialog(L"open");
    ASSERT_NE(dialog, nullptr);
    const int readOnlyBox = 0x410;
    HWND readOnly = ui::find(dialog, ui::byId(readOnlyBox));
    ASSERT_NE(readOnly, nullptr);
    // The tick is read before the file is chosen, because the dialog and its controls are gone
    // afterwards.
    EXPECT_TRUE(ui::isChecked(readOnly));
    ASSERT_TRUE(ui::chooseFile(dialog, list));
    EXPECT_EQ(run.finish(), 0);
    EXPECT_EQ(readOutput(run.output), list);
}

TEST(DriverFileDialog, CancelGivesNoPath)
{
    const wchar_t* modes[] = {L"save", L"open"};
    for (const wchar_t* mode : modes) {
        SCOPED_TRACE(mode);
        ProbeRun run;
        HWND dialog = run.startFileDialog(mode);
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(ui::cancelDialog(dialog));
        EXPECT_EQ(run.finish(), 2);
    }
}

bool contains(const std::wstring& text, const wchar_t* line)
{
    return text.find(line) != std::wstring::npos;
}

TEST(DriverInput, RealInputCarriesTheHeldKeys)
{
    ProbeRun run;
    HWND window = run.startInputWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(ui::sendClick(window, 50, 60, {VK_SHIFT}));
    EXPECT_TRUE(ui::sendClick(window, 70, 80, {VK_CONTROL}, true));
    EXPECT_TRUE(ui::sendKey(window, 'B', {VK_CONTROL}));
    // A click with no keys after those with Shift and Ctrl: its line must show all three as 0,
    // which proves that the driver let the held keys go.
    EXPECT_TRUE(ui::sendClick(window, 90, 100));
    EXPECT_TRUE(ui::postClick(window, 11, 12));
    // One wheel notch is 120, so -240 is two notches towards the user, sent as a single message.
    EXPECT_TRUE(ui::postWheel(window, -240, 20, 20));
    ASSERT_TRUE(ui::settle(window));
    ASSERT_TRUE(ui::postClose(window));
    EXPECT_EQ(run.finish(), 0);
    std::wstring lines = readOutput(run.output);
    EXPECT_TRUE(contains(lines, L"left 50 60 shift=1 ctrl=0 alt=0\n")) << lines;
    EXPECT_TRUE(contains(lines, L"right 70 80 shift=0 ctrl=1 alt=0\n")) << lines;
    EXPECT_TRUE(contains(lines, L"key 66 0 shift=0 ctrl=1 alt=0\n")) << lines;
    EXPECT_TRUE(contains(lines, L"left 90 100 shift=0 ctrl=0 alt=0\n")) << lines;
    // For the posted click and wheel the comparison stops before the key states, which are left
    // open.
    EXPECT_TRUE(contains(lines, L"left 11 12 ")) << lines;
    EXPECT_TRUE(contains(lines, L"wheel -240 0 ")) << lines;
}

unsigned pngPixel(const std::wstring& path, int x, int y)
{
    // Must be declared before the bitmap: GDI+ has to stay started until the bitmap is destroyed,
    // and locals are destroyed in reverse order.
    GdiplusSession gdiplus;
    Gdiplus::Bitmap picture(path.c_str());
    Gdiplus::Color colour;
    if (picture.GetLastStatus() != Gdiplus::Ok || picture.GetPixel(x, y, &colour) != Gdiplus::Ok)
        return 0xFFFFFFFFu;
    // Packs the colour as 0xRRGGBB, so 255, 128, 0 becomes 0xFF8000. The top byte stays 0, and the
    // failure value 0xFFFFFFFF can therefore never be mistaken for a pixel, not even white.
    return (unsigned(colour.GetR()) << 16) | (unsigned(colour.GetG()) << 8) | colour.GetB();
}

TEST(DriverPictures, PixelsAndScreenshotsShowTheWindow)
{
    ProbeRun run;
    HWND window = run.startInputWindow();
    ASSERT_NE(window, nullptr);
    // A window can be there before its background is painted, so the pictures wait until the pixel
    // is white.
    EXPECT_TRUE(ui::waitUntil([&] { return ui::clientPixel(window, 100, 100) == 0xFFFFFFu; }));
    const std::wstring shot = run.folder.file(L"window.png");
    ASSERT_TRUE(ui::saveWindowScreenshot(window, shot));
    RECT client = ui::clientRectIn(window, nullptr);
    RECT outer{};
    GetWindowRect(window, &outer);
    // The window picture starts at the outer corner, frame included. With client.left at 108 and
    // outer.left at 100, client column 100 lies at column 108 of the picture.
    EXPECT_EQ(pngPixel(shot, client.left - outer.left + 100, client.top - outer.top + 100), 0xFFFFFFu);
    const std::wstring screen = run.folder.file(L"screen.png");
    ASSERT_TRUE(ui::saveScreenshot(screen));
    // Here the screen coordinates serve directly as picture coordinates, which holds while the
    // picture starts at screen position 0, 0.
    EXPECT_EQ(pngPixel(screen, client.left + 100, client.top + 100), 0xFFFFFFu);
    ui::postClose(window);
    EXPECT_EQ(run.finish(), 0);
}

// A window that closes on a key's press, on a thread of its own: the
// press is taken at once, often before the driver has posted the release.
class ClosesOnKey {
public:
    ClosesOnKey() : ready(CreateEventW(nullptr, TRUE, FALSE, nullptr))
    {
        // The window is created on the thread that runs its loop, because Windows queues messages
        // for the creating thread and lets no other thread destroy the window.
        thread = std::thread([this] {
            WNDCLASSW windowClass{};
            windowClass.lpfnWndProc = proc;
            windowClass.hInstance = GetModuleHandleW(nullptr);
            windowClass.lpszClassName = L"DriverClosesOnKey";
            // From the second object on the class is already registered and this call fails; that
            // does no harm, as the window is created from the first registration.
            RegisterClassW(&windowClass);
            window = CreateWindowExW(0, L"DriverClosesOnKey", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
            // Set even when no window was created, or the constructor would wait forever. The loop
            // is then skipped and the test finds window null.
            SetEvent(ready);
            MSG message;
            // Nothing posts WM_QUIT, so IsWindow ends the loop once a dispatched message has
            // destroyed the window. It is asked before GetMessageW, which would otherwise block
            // with no message left to come.
            while (window && IsWindow(window) && GetMessageW(&message, nullptr, 0, 0) > 0)
                DispatchMessageW(&message);
        });
        // After this wait window has its final value, and the test may read it from its own
        // thread.
        WaitForSingleObject(ready, INFINITE);
    }
    ~ClosesOnKey()
    {
        // If no key closed the window, WM_CLOSE reaches DefWindowProcW on the window's thread,
        // which destroys it and lets the loop end. Without that, join() would not return.
        if (IsWindow(window))
            PostMessageW(window, WM_CLOSE, 0, 0);
        thread.join();
        CloseHandle(ready);
    }
    HWND window = nullptr;

private:
    static LRESULT CALLBACK proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_KEYDOWN)
            DestroyWindow(window);
        return DefWindowProcW(window, message, wParam, lParam);
    }
    HANDLE ready;
    std::thread thread;
};

TEST(DriverKeys, AWindowThatClosesOnThePressTakesTheKey)
{
    // Whether the window goes before or after the release is posted is a matter of timing, so the
    // test is repeated with a new window to meet both orders.
    for (int attempt = 0; attempt < 40; ++attempt) {
        ClosesOnKey target;
        ASSERT_NE(target.window, nullptr);
        ASSERT_TRUE(ui::postKey(target.window, VK_ESCAPE)) << "attempt " << attempt;
    }
}

// A step that finds its window gone says what became of the program.
TEST(DriverWindowGone, TellsWhetherTheProgramRunsAndItsExitCode)
{
    ProbeRun run;
    HWND window = run.startInputWindow();
    ASSERT_NE(window, nullptr);
    const std::string pid = std::to_string(run.program.processId());
    // Created and destroyed at once to get a handle that is no longer valid while the probe still
    // runs. The window was never the probe's, yet the message is expected to name the probe's
    // process.
    HWND gone = CreateWindowW(L"STATIC", L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    DestroyWindow(gone);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ui::postKey(gone, VK_ESCAPE));
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("program " + pid + " still runs"), std::string::npos) << said;

    run.program.kill();
    // Reading the captured text ended the first capture, so a new one is needed. It starts after
    // kill(), so that it holds what the second postKey says.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ui::postKey(window, VK_ESCAPE));
    said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("program " + pid + " ended with exit code 0x00000001"), std::string::npos) << said;
}

}  // namespace
