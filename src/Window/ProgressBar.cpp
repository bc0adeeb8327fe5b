#include "ProgressBar.h"

#include <commctrl.h>

#include <cwchar>
#include <exception>
#include <vector>

#include "Resource.h"
#include "TextFormat.h"
#include "window_ids.h"

namespace {

const UINT_PTR kTimerId = 1;
const UINT kTimerPeriod = 100;  // milliseconds

const int kTitleFormat = 200;           // "%s - %d%% 完了."
const int kRemainingTitleFormat = 201;  // "... (残り約%d秒)"
const int kElapsedTitleFormat = 204;    // "... (所要時間約%d秒)"
const int kProcessingText = 202;
const int kStopQuestion = 203;
const int kDetectionStopQuestion = 302;
const int kDetectionCaption = 301;

struct KindTexts {
    int title;
    bool cancellable;
    int question;
    int caption;
};

// Indexed by ProgressKind.
const KindTexts kKinds[] = {
    {252, true, kDetectionStopQuestion, kDetectionCaption},  // DetectHotspots
    {253, true, kStopQuestion, kProcessingText},             // LoadPositions
    {250, false, kStopQuestion, kProcessingText},            // WholePictures
    {251, false, kStopQuestion, kProcessingText},            // HotspotPositions
    {254, false, kStopQuestion, kProcessingText},            // HotspotDetails
    {255, true, kStopQuestion, kProcessingText},             // DetectKeypoints
    {257, false, kStopQuestion, kProcessingText},            // PanelTemperature
    {kProcessingText, true, kStopQuestion, kProcessingText}, // Processing
    {249, true, kStopQuestion, kProcessingText},             // ConvertData
};
const int kKindCount = static_cast<int>(sizeof(kKinds) / sizeof(kKinds[0]));

const KindTexts& textsOf(int kind)
{
    static const KindTexts kOther = {kProcessingText, true, kStopQuestion, kProcessingText};
    return ProgressBar::isKnownKind(kind) ? kKinds[kind] : kOther;
}

// The string table's formats write "%s" for a wide string; the C99 wide
// printf of mingw reads "%s" as narrow, so it becomes "%ls".
bool widenStringConversions(const wchar_t* format, wchar_t* out, size_t size)
{
    size_t at = 0;
    auto put = [&](wchar_t c) {
        if (at + 1 >= size)
            return false;
        out[at++] = c;
        return true;
    };
    for (const wchar_t* c = format; *c; ++c) {
        if (!put(*c))
            return false;
        if (*c != L'%')
            continue;
        ++c;
        if (*c == L'%') {
            if (!put(*c))
                return false;
            continue;
        }
        while (*c && wcschr(L"-+ #0123456789.", *c)) {
            if (!put(*c))
                return false;
            ++c;
        }
        if (!*c)
            break;
        if (*c == L's' && !put(L'l'))
            return false;
        if (!put(*c))
            return false;
    }
    out[at] = L'\0';
    return true;
}

struct WorkerStart {
    ProgressBar::JobFunction job;
    ProgressBar::Parameters* parameters;
};

DWORD WINAPI workerEntry(LPVOID argument)
{
    WorkerStart* start = static_cast<WorkerStart*>(argument);
    try {
        start->job(start->parameters);
    } catch (...) {
        // A failing job ends like any other; it reports through its data.
    }
    start->parameters->progress = 100;
    return 0;
}

// Waits for the thread's end while handling the messages that other
// threads send to this thread's windows: a worker that sets a control, or
// a nested progress dialog owned by one of them, would otherwise wait for
// this thread forever.
void waitServingSentMessages(HANDLE thread)
{
    for (;;) {
        DWORD woken = MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_SENDMESSAGE);
        if (woken == WAIT_OBJECT_0)
            return;
        if (woken != WAIT_OBJECT_0 + 1)
            break;
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    WaitForSingleObject(thread, INFINITE);
}

struct ConfirmationSearch {
    HWND owner;
    HWND box;
};

BOOL CALLBACK findConfirmation(HWND window, LPARAM argument)
{
    ConfirmationSearch* search = reinterpret_cast<ConfirmationSearch*>(argument);
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    if (GetWindow(window, GW_OWNER) == search->owner && wcscmp(className, L"#32770") == 0) {
        search->box = window;
        return FALSE;
    }
    return TRUE;
}

// The modal dialog disables only its owner. The calling thread's other
// top-level windows (a modeless pop-up of the owner) would still take
// clicks and keys that read or edit what the worker is writing, so they
// take no input either until the job has ended and the completion has run.
class OtherWindowsDisabled {
public:
    explicit OtherWindowsDisabled(HWND owner) : owner(owner)
    {
        EnumThreadWindows(GetCurrentThreadId(), disable, reinterpret_cast<LPARAM>(this));
    }
    ~OtherWindowsDisabled()
    {
        for (HWND window : disabled)
            if (IsWindow(window))
                EnableWindow(window, TRUE);
    }
    OtherWindowsDisabled(const OtherWindowsDisabled&) = delete;
    OtherWindowsDisabled& operator=(const OtherWindowsDisabled&) = delete;

private:
    static BOOL CALLBACK disable(HWND window, LPARAM argument)
    {
        OtherWindowsDisabled* self = reinterpret_cast<OtherWindowsDisabled*>(argument);
        if (window != self->owner && IsWindowVisible(window) && IsWindowEnabled(window)) {
            EnableWindow(window, FALSE);
            self->disabled.push_back(window);
        }
        return TRUE;
    }

    HWND owner;
    std::vector<HWND> disabled;
};

}  // namespace

bool formatProgressTitle(wchar_t* buffer, size_t size, int kind, int percent, int ticks)
{
    if (!buffer || size == 0)
        return false;
    buffer[0] = L'\0';
    if (percent < 0)
        percent = 0;
    if (percent > 100)
        percent = 100;
    if (ticks < 0)
        ticks = 0;
    wchar_t name[Resource::kStringSize];
    wchar_t stored[Resource::kStringSize];
    wchar_t format[Resource::kStringSize * 2];
    Resource::getString(textsOf(kind).title, name);
    if (percent > 9) {
        long long remaining = (static_cast<long long>(100 - percent) * ticks / 10) / percent;
        Resource::getString(kRemainingTitleFormat, stored);
        return widenStringConversions(stored, format, Resource::kStringSize * 2)
            && formatText(buffer, size, format, name, percent, static_cast<int>(remaining));
    }
    if (kind == ProgressKind::ConvertData) {
        Resource::getString(kElapsedTitleFormat, stored);
        return widenStringConversions(stored, format, Resource::kStringSize * 2)
            && formatText(buffer, size, format, name, percent, ticks / 10);
    }
    Resource::getString(kTitleFormat, stored);
    return widenStringConversions(stored, format, Resource::kStringSize * 2)
        && formatText(buffer, size, format, name, percent);
}

namespace {

std::atomic<int> runningJobs{0};

// Counts one job from before its worker starts until it has been waited
// for; the last to end tells `owner`.
class RunningJob {
public:
    explicit RunningJob(HWND owner) : owner(owner) { ++runningJobs; }
    ~RunningJob()
    {
        if (--runningJobs == 0 && owner)
            PostMessageW(owner, ProgressBar::kJobsEndedMessage, 0, 0);
    }
    RunningJob(const RunningJob&) = delete;
    RunningJob& operator=(const RunningJob&) = delete;

private:
    HWND owner;
};

}  // namespace

bool ProgressBar::isRunning()
{
    return runningJobs > 0;
}

bool ProgressBar::isKnownKind(int kind)
{
    return kind >= 0 && kind < kKindCount;
}

bool ProgressBar::isCancellable(int kind)
{
    return textsOf(kind).cancellable;
}

INT_PTR ProgressBar::create(Window* parent, int kind, JobFunction job,
                            CompletionFunction completion, void* data)
{
    return run(parent, kind, job, completion, data, IDD_PROGRESS);
}

INT_PTR ProgressBar::create(Window* parent, int kind, JobFunction job,
                            CompletionFunction completion)
{
    return run(parent, kind, job, completion, nullptr, IDD_PROGRESS);
}

INT_PTR ProgressBar::run(Window* parent, int kind, JobFunction job,
                         CompletionFunction completion, void* data, int dialogId)
{
    if (!job)
        return kFailed;
    if (!FindResourceW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(dialogId), RT_DIALOG))
        return kFailed;

    INITCOMMONCONTROLSEX classes{sizeof(classes), ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&classes);

    Parameters parameters;
    parameters.kind = kind;
    parameters.data = data;
    parameters.cancellable = isCancellable(kind);
    WorkerStart start{job, &parameters};
    HWND owner = parent ? parent->getHandle() : nullptr;
    OtherWindowsDisabled others(owner);
    RunningJob running(owner);
    HANDLE worker = CreateThread(nullptr, 0, workerEntry, &start, 0, nullptr);
    if (!worker)
        return kFailed;
    parameters.worker = worker;

    INT_PTR result = Resource::showDialog(dialogId, owner, handleEvent,
                                          reinterpret_cast<LPARAM>(&parameters));
    // The progress at this moment decides, not the way the dialog ended.
    std::exception_ptr failure;
    if (parameters.progress < 100) {
        parameters.cancel = 1;
    } else if (completion) {
        try {
            completion(&parameters);
        } catch (...) {
            // The worker still uses the record: join first, then pass it on.
            failure = std::current_exception();
        }
    }
    waitServingSentMessages(worker);
    CloseHandle(worker);
    if (failure)
        std::rethrow_exception(failure);
    return result;
}

ProgressBar::ProgressBar(HWND dialog)
    : Dialog(dialog), progress(nullptr), worker(nullptr), kind(ProgressKind::Processing), ticks(0),
      cancellable(true), confirming(false), finished(false)
{
}

INT_PTR CALLBACK ProgressBar::handleEvent(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    try {
        ProgressBar* bar = dynamic_cast<ProgressBar*>(fromHandle(dialog));
        switch (message) {
        case WM_INITDIALOG:
            if (!bar)
                bar = new ProgressBar(dialog);
            bar->initDialog(reinterpret_cast<Parameters*>(lParam));
            return TRUE;
        case WM_TIMER:
            if (!bar || wParam != kTimerId)
                return FALSE;
            bar->onTimer();
            return TRUE;
        case WM_CLOSE:
            if (!bar)
                return FALSE;
            bar->closeDialog();
            return TRUE;
        case WM_DESTROY:
            delete bar;
            return FALSE;
        default:
            return FALSE;
        }
    } catch (const std::exception&) {
        // Out of memory for the dialog's object: the run ends as failed.
        EndDialog(dialog, kFailed);
        return FALSE;
    }
}

void ProgressBar::initDialog(Parameters* parameters)
{
    if (!parameters) {
        finish(kFailed);
        return;
    }
    progress = &parameters->progress;
    worker = parameters->worker;
    kind = parameters->kind;
    cancellable = parameters->cancellable;
    ticks = 0;
    SetTimer(handle, kTimerId, kTimerPeriod, nullptr);
    updateTitle();
    if (!cancellable) {
        unsetStyle(WS_SYSMENU);
        SetWindowPos(handle, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void ProgressBar::onTimer()
{
    if (finished)
        return;
    updateProgressBar();
    ++ticks;
    updateTitle();
    // Asked before the progress is read: a worker that set 100 and ended
    // between the two must not count as stopped.
    const bool workerEnded = worker && WaitForSingleObject(worker, 0) == WAIT_OBJECT_0;
    if (*progress >= 100) {
        // A box of the job's own is asking above the dialog: ending the
        // dialog now would give its owner input again under the box.
        if (!confirming && !IsWindowEnabled(handle))
            return;
        finish(1);
    } else if (workerEnded) {
        // The worker ends only after setting 100, unless the system stopped
        // it: Wine ends a thread whose stack overflows again while the
        // overflow is being handled, without a word.
        finish(kFailed);
    } else {
        return;
    }
    // A confirmation still open has nothing left to stop.
    if (confirming)
        closeConfirmation();
}

void ProgressBar::updateProgressBar()
{
    SendDlgItemMessageW(handle, IDC_PROGRESS_BAR, PBM_SETPOS, static_cast<WPARAM>(progress->load()), 0);
}

void ProgressBar::updateTitle()
{
    wchar_t title[Resource::kStringSize * 2];
    if (formatProgressTitle(title, Resource::kStringSize * 2, kind, progress ? progress->load() : 0,
                            ticks))
        SetWindowTextW(handle, title);
}

void ProgressBar::closeDialog()
{
    // A job that cannot be stopped refuses the request (Alt+F4 still sends
    // it without a system menu), so that its completion is never skipped.
    if (!cancellable || confirming || finished)
        return;
    const KindTexts& texts = textsOf(kind);
    wchar_t question[Resource::kStringSize];
    wchar_t caption[Resource::kStringSize];
    Resource::getString(texts.question, question);
    Resource::getString(texts.caption, caption);
    confirming = true;
    int answer = MessageBoxW(handle, question, caption, MB_YESNO);
    confirming = false;
    // The job may have finished while the box was open.
    if (!finished && answer == IDYES)
        finish(2);
}

void ProgressBar::finish(INT_PTR result)
{
    KillTimer(handle, kTimerId);
    finished = true;
    EndDialog(handle, result);
}

void ProgressBar::closeConfirmation()
{
    ConfirmationSearch search{handle, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), findConfirmation, reinterpret_cast<LPARAM>(&search));
    if (search.box)
        SendMessageW(search.box, WM_COMMAND, IDNO, 0);
}
