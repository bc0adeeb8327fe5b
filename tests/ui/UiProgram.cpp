// Starting and ending the program under test, and the plain waits.
#include "UiDriver.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <cwchar>
#include <map>
#include <mutex>

namespace ui {

namespace {

// Five attempts with a pause after each of the first four, so about two seconds of waiting in the
// worst case.
const int kStartAttempts = 5;
const DWORD kStartPauseMilliseconds = 500;

// The signed difference survives the wrap of the tick count: with end at 0x10 and the clock at
// 0xFFFFFFF0 it is -32, so not yet expired. A plain comparison would call that wait over at once.
// It holds for waits shorter than about 24 days.
bool expired(DWORD end) { return static_cast<LONG>(GetTickCount() - end) >= 0; }

// The caller's environment with `changes` applied, as a block for CreateProcessW.
std::vector<wchar_t> environmentBlock(
    const std::vector<std::pair<std::wstring, std::wstring>>& changes)
{
    // Names compare without case, as the system does.
    struct NoCase {
        bool operator()(const std::wstring& a, const std::wstring& b) const
        {
            return _wcsicmp(a.c_str(), b.c_str()) < 0;
        }
    };
    std::map<std::wstring, std::wstring, NoCase> variables;
    std::vector<std::wstring> hidden;  // "=C:" style entries keep their place first
    wchar_t* current = GetEnvironmentStringsW();
    // The block is a run of null-terminated strings closed by an empty one, so each step goes past
    // one string and its terminator.
    for (const wchar_t* entry = current; entry && *entry; entry += std::wcslen(entry) + 1) {
        // The search begins at the second character so that a leading equals sign is not taken for
        // the separator.
        const wchar_t* equals = std::wcschr(entry + 1, L'=');
        if (entry[0] == L'=' || !equals)
            hidden.push_back(entry);
        else
            variables[std::wstring(entry, equals)] = equals + 1;
    }
    if (current)
        FreeEnvironmentStringsW(current);
    // An empty value removes the variable instead of setting it to nothing. Changes apply in
    // order, so a later one for the same name wins. A name that differs only in case replaces the
    // value but keeps the existing spelling.
    for (const auto& change : changes) {
        if (change.second.empty())
            variables.erase(change.first);
        else
            variables[change.first] = change.second;
    }
    std::vector<wchar_t> block;
    auto append = [&block](const std::wstring& entry) {
        block.insert(block.end(), entry.begin(), entry.end());
        block.push_back(L'\0');
    };
    for (const auto& entry : hidden)
        append(entry);
    for (const auto& variable : variables)
        append(variable.first + L"=" + variable.second);
    // The second null in a row ends the block: A=1 and B=2 become "A=1", null, "B=2", null, null.
    block.push_back(L'\0');
    return block;
}

// What EnumWindows carries through its single LPARAM. `accept` points to the caller's function,
// which stays alive because the enumeration finishes before topLevelWindows returns.
struct ProcessSearch {
    DWORD processId;
    const std::function<bool(HWND)>* accept;
    std::vector<HWND> found;
};

BOOL CALLBACK visitTopLevel(HWND window, LPARAM argument)
{
    auto* search = reinterpret_cast<ProcessSearch*>(argument);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    // The owner is compared first, so `accept` sees only windows of the wanted process.
    if (owner == search->processId && (*search->accept)(window))
        search->found.push_back(window);
    // TRUE keeps the enumeration going, so that all matches are collected and not just the first.
    return TRUE;
}

// The programs started and not yet destroyed, for telling what became of
// them when a window is gone.
std::mutex startedLock;
// Holds plain pointers without owning them: start() adds a Program and the destructor removes it,
// both under startedLock. Code that reads the list must hold the lock as well.
std::vector<const Program*> started;

// "; program 12 still runs" or "; program 12 ended with exit code 0xC0000005"
// for each started program.
std::string programStates()
{
    // Held for the whole walk, so no Program can finish its destructor while its pointer is in
    // use. failed() can end up here, so it must not be called with startedLock held: the mutex is
    // not recursive.
    std::lock_guard<std::mutex> hold(startedLock);
    std::string states;
    for (const Program* program : started) {
        char line[96];
        DWORD code = 0;
        // Asked first because GetExitCodeProcess also succeeds for a live process and then gives
        // STILL_ACTIVE (259), which would read like an exit code.
        if (program->running())
            std::snprintf(line, sizeof line, "; program %lu still runs", program->processId());
        else if (GetExitCodeProcess(program->process(), &code))
            std::snprintf(line, sizeof line, "; program %lu ended with exit code 0x%08lX", program->processId(),
                          code);
        else
            std::snprintf(line, sizeof line, "; program %lu ended", program->processId());
        states += line;
    }
    return states;
}

// What follows a step's failure: a window gone may have gone with its program.
std::string afterFailure(DWORD error)
{
    return error == ERROR_INVALID_WINDOW_HANDLE ? programStates() : std::string();
}

}  // namespace

bool waitUntil(const std::function<bool()>& condition, int timeoutMilliseconds, int pollMilliseconds)
{
    DWORD end = GetTickCount() + static_cast<DWORD>(timeoutMilliseconds);
    for (;;) {
        // Tested before the clock, so a timeout of 0 still checks once, and a condition that comes
        // true during the last sleep still counts. The wait can therefore overrun by a poll
        // interval plus the time the condition takes.
        if (condition())
            return true;
        if (expired(end))
            return false;
        Sleep(static_cast<DWORD>(pollMilliseconds));
    }
}

std::wstring windowsPath(const std::string& hostPath)
{
    std::wstring path(hostPath.begin(), hostPath.end());
    if (path.empty() || path[0] != L'/')
        return path;
    // Wine's own conversion knows every drive; Z: is the root otherwise.
    using Convert = wchar_t* (*)(const char*);
    // Looked up at run time because kernel32 on Windows itself has no such export; linking to it
    // would keep the tests from loading there.
    FARPROC found = GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name");
    Convert convert = nullptr;
    static_assert(sizeof(convert) == sizeof(found), "function pointers differ in size");
    // Copies the pointer's bits, which avoids a cast between unrelated function types; the size
    // check above makes that valid.
    std::memcpy(&convert, &found, sizeof(convert));
    if (convert) {
        if (wchar_t* converted = convert(hostPath.c_str())) {
            std::wstring result = converted;
            // The string was allocated on the process heap and is the caller's to free, hence the
            // copy before it.
            HeapFree(GetProcessHeap(), 0, converted);
            return result;
        }
    }
    for (auto& c : path)
        if (c == L'/')
            c = L'\\';
    // Without the Wine function, /home/a.txt becomes Z:\home\a.txt.
    return L"Z:" + path;
}

std::wstring screenshotPath(const std::wstring& name)
{
    // The screen size in the name keeps runs at different resolutions apart: "main" at 1024 by 768
    // is saved as main-1024x768.png beside the test executable.
    return executableFolder() + L"\\" + name + L"-" + std::to_wstring(GetSystemMetrics(SM_CXSCREEN)) + L"x"
        + std::to_wstring(GetSystemMetrics(SM_CYSCREEN)) + L".png";
}

// Always returns false, so callers can write `return failed(...)` or `ok || failed(...)`. The
// error is passed in as a value, which means the caller's GetLastError() is read before the
// printing can change it.
bool failed(const char* step, DWORD error)
{
    fprintf(stderr, "ui: %s failed (Windows error %lu)%s\n", step, error, afterFailure(error).c_str());
    fflush(stderr);
    return false;
}

bool failed(const char* step, const std::wstring& detail, DWORD error)
{
    // The console takes the narrow form; names of windows and files here are ASCII or close to it.
    std::string narrow;
    // Other characters become question marks, one for each wchar_t.
    for (wchar_t c : detail)
        narrow += c < 0x80 ? static_cast<char>(c) : '?';
    fprintf(stderr, "ui: %s failed: %s (Windows error %lu)%s\n", step, narrow.c_str(), error,
            afterFailure(error).c_str());
    fflush(stderr);
    return false;
}

std::wstring executableFolder()
{
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    // A length of MAX_PATH means the path was cut off; the current folder is then used rather than
    // a wrong one.
    if (length == 0 || length >= MAX_PATH)
        return L".";
    std::wstring folder(path, length);
    size_t slash = folder.find_last_of(L"\\/");
    return slash == std::wstring::npos ? L"." : folder.substr(0, slash);
}

std::vector<HWND> topLevelWindows(DWORD processId, const std::function<bool(HWND)>& accept)
{
    ProcessSearch search{processId, &accept, {}};
    EnumWindows(visitTopLevel, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

Program::~Program()
{
    {
        // Taken off the list first, so programStates cannot reach an object being destroyed. The
        // block releases the lock before kill(), which may wait.
        std::lock_guard<std::mutex> hold(startedLock);
        started.erase(std::remove(started.begin(), started.end(), this), started.end());
    }
    if (running())
        kill();
    if (process_)
        CloseHandle(process_);
}

bool Program::start(const std::wstring& exe, const std::wstring& arguments,
                    const std::vector<std::pair<std::wstring, std::wstring>>& environment,
                    const std::wstring& workingFolder)
{
    // process_ stays set after the program has ended, so one Program object starts one process in
    // its life.
    if (process_)
        return false;
    // The quotes keep a path with spaces together as the first argument.
    std::wstring commandLine = L"\"" + exe + L"\"";
    if (!arguments.empty())
        commandLine += L" " + arguments;
    // CreateProcessW may write into the command line, so it gets a buffer of its own with a
    // terminator.
    std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
    line.push_back(L'\0');
    std::wstring folder = workingFolder;
    // Defaults to the executable's folder. If `exe` has no separator the folder stays empty, and
    // the program inherits the caller's current folder.
    if (folder.empty()) {
        size_t slash = exe.find_last_of(L"\\/");
        if (slash != std::wstring::npos)
            folder = exe.substr(0, slash);
    }
    std::vector<wchar_t> block = environmentBlock(environment);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION launched{};
    for (int attempt = 1;; ++attempt) {
        // CREATE_UNICODE_ENVIRONMENT is needed because the block holds wide characters; without it
        // the system would read it as narrow text.
        if (CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE,
                           CREATE_UNICODE_ENVIRONMENT, block.data(),
                           folder.empty() ? nullptr : folder.c_str(), &startup, &launched))
            break;
        DWORD error = GetLastError();
        // Reported for each attempt, so messages can appear on stderr even though a later attempt
        // succeeds.
        failed("start of the program", exe, error);
        // A missing or unusable executable fails every time.
        if (attempt == kStartAttempts || error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
            || error == ERROR_BAD_EXE_FORMAT)
            return false;
        Sleep(kStartPauseMilliseconds);
    }
    // Closing the handle does not affect the thread itself; only the process handle is needed
    // later.
    CloseHandle(launched.hThread);
    process_ = launched.hProcess;
    processId_ = launched.dwProcessId;
    // Listed only once the handle and id are stored, so another thread walking the list finds a
    // complete entry.
    std::lock_guard<std::mutex> hold(startedLock);
    started.push_back(this);
    return true;
}

bool Program::running() const
{
    // A process handle becomes signalled when the process ends, so a wait of no time that runs out
    // means it is still alive.
    return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
}

HWND Program::waitForWindow(const wchar_t* windowClass, const wchar_t* title,
                            int timeoutMilliseconds) const
{
    HWND found = nullptr;
    waitUntil(
        [&] {
            auto windows = topLevelWindows(processId_, [&](HWND window) {
                // A null class or title matches anything. The class compares without case, the
                // title must be exact; it is read last because text() sends messages to the
                // window.
                return IsWindowVisible(window)
                    && (!windowClass || _wcsicmp(className(window).c_str(), windowClass) == 0)
                    && (!title || text(window) == title);
            });
            found = windows.empty() ? nullptr : windows.front();
            return found != nullptr;
        },
        timeoutMilliseconds);
    // The error code tells a slow program from one that ended before showing its window.
    if (!found)
        failed("wait for a top-level window", windowClass ? windowClass : L"(any class)",
               running() ? ERROR_TIMEOUT : ERROR_PROCESS_ABORTED);
    return found;
}

std::vector<HWND> Program::dialogs() const
{
    return topLevelWindows(processId_, [](HWND window) {
        // #32770 is the system's window class for dialogs, message boxes included.
        return IsWindowVisible(window) && className(window) == L"#32770";
    });
}

bool Program::waitForExit(int timeoutMilliseconds, DWORD* exitCode) const
{
    if (!process_)
        return failed("waiting for the program to end (none was started)", ERROR_INVALID_HANDLE);
    if (WaitForSingleObject(process_, static_cast<DWORD>(timeoutMilliseconds)) != WAIT_OBJECT_0) {
        // A wait of no time is a question, not a step that failed.
        if (timeoutMilliseconds > 0)
            failed("waiting for the program to end", ERROR_TIMEOUT);
        return false;
    }
    // Written only when the program has ended; after a timeout the caller's variable is left as it
    // was.
    if (exitCode)
        GetExitCodeProcess(process_, exitCode);
    return true;
}

void Program::kill()
{
    if (!process_)
        return;
    TerminateProcess(process_, 1);
    // TerminateProcess returns before the process is gone, so this waits for the end, up to
    // kTimeout. The handle stays open, and waitForExit can still read the exit code.
    WaitForSingleObject(process_, static_cast<DWORD>(kTimeout));
}

}  // namespace ui
