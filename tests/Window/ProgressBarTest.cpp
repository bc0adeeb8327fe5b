/*
 * Runs ProgressBar jobs with real modal dialogs and checks title, result, cancelling, nesting and
 * the state of the surrounding windows. ProgressBar::create blocks the calling thread until the
 * run is over, so tests that must act on the dialog start a driver thread first, which finds the
 * dialog by thread id and title and sends it messages. Job, completion, driver and test share a
 * JobState or a similar struct, passed as the job's data. The results seen are 1 for a job that
 * ended, 2 for a cancelled run and kFailed for one that did not start or whose worker was stopped.
 * Drivers are joined before their plain variables are read.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "Controls.h"
#include "ProgressBar.h"
#include "Window/WindowTestSupport.h"
#include "window_ids.h"

namespace {

// Ends the test process when a run deadlocks, instead of hanging the suite.
class Watchdog {
public:
    // The event is manual-reset and starts unset. It is created before the thread that waits on it
    // starts.
    explicit Watchdog(int milliseconds) : done(CreateEventW(nullptr, TRUE, FALSE, nullptr))
    {
        watcher = std::thread([this, milliseconds]() {
            if (WaitForSingleObject(done, static_cast<DWORD>(milliseconds)) == WAIT_TIMEOUT) {
                std::fprintf(stderr, "deadlock: progress run did not end\n");
                std::fflush(stderr);
                // Leaves without running destructors or exit handlers: the blocked threads could
                // never be joined, so an orderly exit would hang as well.
                std::_Exit(3);
            }
        });
    }
    ~Watchdog()
    {
        // Wakes the thread, joins it, then closes the event. Closing earlier would take the handle
        // away while the thread may still wait on it.
        SetEvent(done);
        watcher.join();
        CloseHandle(done);
    }

private:
    HANDLE done;
    std::thread watcher;
};

// Serves as the watchdog's limit and, through waitFor, as the longest time a job waits.
const int kRunLimit = 20000;  // milliseconds

// What a job and its completion leave for the test to read. The flags and numbers are atomic
// because worker, driver and calling thread use them at the same time; `label` and `owner` are
// plain because they are set before the run starts. The -1 in progressAtCompletion means that no
// completion has stored a value.
struct JobState {
    std::atomic<bool> release{false};
    std::atomic<bool> ran{false};
    std::atomic<bool> finished{false};
    std::atomic<int> completions{0};
    std::atomic<DWORD> completionThread{0};
    std::atomic<int> progressAtCompletion{-1};
    std::atomic<bool> sentWhileWaiting{false};
    HWND label = nullptr;
    Window* owner = nullptr;
    std::atomic<INT_PTR> innerResult{0};
    std::atomic<DWORD> innerCompletionThread{0};
};

// Holds only for runs started with a JobState as their data; another type there would be misread.
JobState* stateOf(ProgressBar::Parameters* parameters)
{
    return static_cast<JobState*>(parameters->data);
}

// Waits for `flag` or the cancel flag, within the run limit.
void waitFor(ProgressBar::Parameters* parameters, const std::atomic<bool>& flag)
{
    // 20000 / 5 = 4000 naps of 5 ms. The caller is not told which condition ended the wait.
    for (int i = 0; i < kRunLimit / 5 && !flag && !parameters->cancel; ++i)
        Sleep(5);
}

unsigned long quickJob(ProgressBar::Parameters* parameters)
{
    stateOf(parameters)->ran = true;
    parameters->progress = 40;
    return 0;
}

// Stays at 50 % until the test releases it or the run is cancelled, which gives a driver time to
// work on the dialog. `finished` is set last, so it proves that the job got to its end.
unsigned long releasedJob(ProgressBar::Parameters* parameters)
{
    JobState* state = stateOf(parameters);
    state->ran = true;
    parameters->progress = 50;
    waitFor(parameters, state->release);
    state->finished = true;
    return 0;
}

unsigned long sendingJob(ProgressBar::Parameters* parameters)
{
    JobState* state = stateOf(parameters);
    state->ran = true;
    // Served by the dialog's modal loop.
    SendMessageW(state->label, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"途中"));
    waitFor(parameters, state->release);
    // The calling thread is now waiting for this thread's end.
    DWORD_PTR answer = 0;
    // Needs the calling thread to handle sent messages while it waits for the worker. If it did
    // not, a plain SendMessage would block both threads for ever; with the timeout the send fails
    // after 5 seconds and the flag stays false.
    state->sentWhileWaiting =
        SendMessageTimeoutW(state->label, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"終了"),
                            SMTO_NORMAL, 5000, &answer) != 0;
    state->finished = true;
    return 0;
}

// The completion receives the run's Parameters, not the data, and reaches the JobState through
// them. It counts instead of setting a flag, so that a completion called twice would show.
void recordCompletion(void* argument)
{
    auto* parameters = static_cast<ProgressBar::Parameters*>(argument);
    JobState* state = stateOf(parameters);
    state->progressAtCompletion = parameters->progress.load();
    state->completionThread = GetCurrentThreadId();
    ++state->completions;
}

// Reports 0, 20, 40 and 60 and returns without reaching 100: the end of a run comes from the job's
// return as well.
unsigned long innerJob(ProgressBar::Parameters* parameters)
{
    for (int p = 0; p <= 60; p += 20) {
        parameters->progress = p;
        Sleep(30);
    }
    return 0;
}

void innerCompletion(void* argument)
{
    auto* parameters = static_cast<ProgressBar::Parameters*>(argument);
    stateOf(parameters)->innerCompletionThread = GetCurrentThreadId();
}

// Starts a nested run of its own from the worker thread; when `release` is
// not set yet it first waits for the outer run's cancel flag.
unsigned long nestingJob(ProgressBar::Parameters* parameters)
{
    JobState* state = stateOf(parameters);
    state->ran = true;
    waitFor(parameters, state->release);
    // Blocks this worker until the inner run is over, so `finished` is set only after that. The
    // same JobState goes in as data, where innerCompletion finds it.
    state->innerResult = ProgressBar::create(state->owner, ProgressKind::HotspotPositions,
                                             innerJob, innerCompletion, state);
    state->finished = true;
    return 0;
}

// Ends its thread in the middle, as the system ends a thread it stops.
unsigned long stoppedJob(ProgressBar::Parameters* parameters)
{
    stateOf(parameters)->ran = true;
    parameters->progress = 30;
    // Does not return, so whatever the worker would do after the job's return is skipped and the
    // run has to notice the thread's end by itself.
    ExitThread(0);
}

// For a window of another thread in this process the text is fetched by a sent message, so a
// driver's call waits until the calling thread handles messages.
std::wstring titleOf(HWND window)
{
    wchar_t title[256] = {};
    GetWindowTextW(window, title, 256);
    return title;
}

}  // namespace

TEST(ProgressBar, TitleShowsPercentageAndTime)
{
    struct Case {
        int kind;
        int percent;
        int ticks;
        const wchar_t* title;
    };
    // The remaining time is ticks x (100 - percent) / percent at ten ticks a second, cut to whole
    // seconds: 30 ticks at 29 % give 30 x 71 / 29 = 73 ticks, shown as 7. ConvertData at 5 % shows
    // the time spent instead, 35 ticks as 3 seconds, while WholePictures at 9 % shows no time.
    // Kinds 9 and -1 get the title of Processing.
    const Case cases[] = {
        {ProgressKind::Processing, 0, 0, L"処理中 - 0% 完了."},
        {ProgressKind::Processing, 29, 30, L"処理中 - 29% 完了. (残り約7秒)"},
        {ProgressKind::WholePictures, 20, 50, L"俯瞰合成画像を作成しています - 20% 完了. (残り約20秒)"},
        {ProgressKind::WholePictures, 9, 50, L"俯瞰合成画像を作成しています - 9% 完了."},
        {ProgressKind::ConvertData, 5, 35, L"データを変換しています - 5% 完了. (所要時間約3秒)"},
        {ProgressKind::ConvertData, 10, 40, L"データを変換しています - 10% 完了. (残り約36秒)"},
        {ProgressKind::DetectHotspots, 100, 12, L"ホットスポットを解析しています - 100% 完了. (残り約0秒)"},
        {ProgressKind::PanelTemperature, 3, 0, L"パネル温度を検出しています - 3% 完了."},
        {9, 0, 0, L"処理中 - 0% 完了."},
        {-1, 30, 20, L"処理中 - 30% 完了. (残り約4秒)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.percent << " " << c.ticks);
        wchar_t title[256];
        EXPECT_TRUE(formatProgressTitle(title, 256, c.kind, c.percent, c.ticks));
        EXPECT_STREQ(title, c.title);
    }
    // A title that does not fit gives false and an empty string, not a cut text.
    wchar_t small[8];
    EXPECT_FALSE(formatProgressTitle(small, 8, ProgressKind::Processing, 50, 10));
    EXPECT_STREQ(small, L"");
}

TEST(ProgressBar, OnlyKindsTwoThreeFourAndSixCannotBeCancelled)
{
    // Indexed by kind, so the order of the entries is the order of the kind numbers.
    const bool cancellable[] = {true, true, false, false, false, true, false, true, true};
    for (int kind = 0; kind < 9; ++kind) {
        SCOPED_TRACE(kind);
        EXPECT_TRUE(ProgressBar::isKnownKind(kind));
        EXPECT_EQ(ProgressBar::isCancellable(kind), cancellable[kind]);
    }
    // Numbers on both sides of the known range 0 to 8, with extremes, must be told apart from
    // known kinds and still count as cancellable.
    for (int kind : {9, -1, 1000, INT_MIN}) {
        SCOPED_TRACE(kind);
        EXPECT_FALSE(ProgressBar::isKnownKind(kind));
        EXPECT_TRUE(ProgressBar::isCancellable(kind));
    }
}

TEST(ProgressBar, RunThatCannotStartIsAnErrorAndRunsNoJob)
{
    TestHost host;
    struct Case {
        int kind;
        int dialogId;
    };
    // The changed id keeps the dialog from being created. The second row adds an unknown kind,
    // which must not alter the outcome.
    const Case cases[] = {{ProgressKind::Processing, IDD_PROGRESS + 77}, {9, IDD_PROGRESS + 77}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.dialogId);
        JobState state;
        EXPECT_EQ(ProgressBar::run(&host, c.kind, quickJob, recordCompletion, &state, c.dialogId),
                  ProgressBar::kFailed);
        // Shows that the job is not started before the dialog exists; otherwise a worker would be
        // left running without a run to wait for it.
        EXPECT_FALSE(state.ran);
        EXPECT_EQ(state.completions, 0);
    }
    for (int kind : {ProgressKind::Processing, 9})
        EXPECT_EQ(ProgressBar::create(&host, kind, nullptr, recordCompletion), ProgressBar::kFailed) << kind;
}

TEST(ProgressBar, JobThatReturnsAtOnceEndsWithOneAndRunsTheCompletion)
{
    // Declared first and so destroyed last: its limit also covers the teardown of the host and the
    // state.
    Watchdog watchdog(kRunLimit);
    TestHost host;
    JobState state;
    INT_PTR result =
        ProgressBar::create(&host, ProgressKind::DetectKeypoints, quickJob, recordCompletion, &state);
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(state.ran);
    EXPECT_EQ(state.completions, 1);
    // quickJob left the progress at 40, so the run itself has raised it to 100 before calling the
    // completion.
    EXPECT_EQ(state.progressAtCompletion, 100);
    EXPECT_EQ(state.completionThread, GetCurrentThreadId());
    // Without data and without completion.
    EXPECT_EQ(ProgressBar::create(nullptr, ProgressKind::Processing, innerJob, nullptr), 1);
}

// Wine ends a thread whose stack overflows while the overflow is handled,
// without a word; the dialog then waited for the worker for ever.
TEST(ProgressBar, WorkerStoppedByTheSystemEndsTheRunAsFailed)
{
    Watchdog watchdog(kRunLimit);
    TestHost host;
    // One kind that cannot be cancelled and one that can, since the run must end by itself in
    // both.
    for (int kind : {ProgressKind::WholePictures, ProgressKind::Processing}) {
        JobState state;
        EXPECT_EQ(ProgressBar::create(&host, kind, stoppedJob, recordCompletion, &state), ProgressBar::kFailed)
            << kind;
        EXPECT_TRUE(state.ran);
        EXPECT_EQ(state.completions, 0);
        EXPECT_FALSE(ProgressBar::isRunning());
    }
}

TEST(ProgressBar, ConfirmedCloseSetsCancelAndWaitsForTheJob)
{
    struct Case {
        int kind;
        const wchar_t* title;
        const wchar_t* caption;
    };
    const Case cases[] = {
        {ProgressKind::Processing, L"処理中 - ", L"処理中"},
        {ProgressKind::DetectHotspots, L"ホットスポットを解析しています - ", L"ホットスポット検出"},
        // Kinds outside the table run as "処理中" and can be stopped.
        {9, L"処理中 - ", L"処理中"},
        {-1, L"処理中 - ", L"処理中"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Watchdog watchdog(kRunLimit);
        TestHost host;
        JobState state;
        DWORD ui = GetCurrentThreadId();
        std::wstring caption;
        bool systemMenu = false;
        bool survivedNo = false;
        // create keeps this thread busy with the dialog, so answering the box takes a second
        // thread. `release` is never set in this test: the job's wait has to end through the
        // cancel flag.
        std::thread driver([&]() {
            HWND dialog = waitForDialog(ui, c.title);
            if (!dialog)
                return;
            systemMenu = (GetWindowLongPtrW(dialog, GWL_STYLE) & WS_SYSMENU) != 0;
            // Posted, because the close request opens a modal box; a sent message would hold the
            // driver until that box is answered, and the driver is the one to answer it.
            PostMessageW(dialog, WM_CLOSE, 0, 0);
            HWND box = waitForOwnedDialog(ui, dialog);
            if (!box)
                return;
            caption = titleOf(box);
            SendMessageW(box, WM_COMMAND, IDNO, 0);
            // Leaves time for a "No" wrongly taken as a cancel to end the job or hide the dialog
            // before both are looked at.
            Sleep(250);
            survivedNo = IsWindowVisible(dialog) && !state.finished;
            PostMessageW(dialog, WM_CLOSE, 0, 0);
            box = waitForOwnedDialog(ui, dialog);
            if (box)
                SendMessageW(box, WM_COMMAND, IDYES, 0);
        });
        INT_PTR result = ProgressBar::create(&host, c.kind, releasedJob, recordCompletion, &state);
        // The job has returned before create does.
        EXPECT_TRUE(state.finished);
        // The driver writes `caption`, `systemMenu` and `survivedNo` without a lock, so they may
        // be read only after the join.
        driver.join();
        EXPECT_EQ(result, 2);
        EXPECT_TRUE(systemMenu);
        EXPECT_EQ(caption, c.caption);
        EXPECT_TRUE(survivedNo);
        EXPECT_EQ(state.completions, 0);
    }
}

TEST(ProgressBar, KindThatCannotBeCancelledRefusesCloseRequests)
{
    struct Case {
        int kind;
        const wchar_t* title;
    };
    const Case cases[] = {
        {ProgressKind::WholePictures, L"俯瞰合成画像を作成しています - "},
        {ProgressKind::HotspotPositions, L"ホットスポット情報を更新しています - "},
        {ProgressKind::HotspotDetails, L"ホットスポットの詳細データを生成しています - "},
        {ProgressKind::PanelTemperature, L"パネル温度を検出しています - "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Watchdog watchdog(kRunLimit);
        TestHost host;
        JobState state;
        DWORD ui = GetCurrentThreadId();
        bool noSystemMenu = false;
        bool refused = false;
        std::wstring title;
        std::thread driver([&]() {
            HWND dialog = waitForDialog(ui, c.title);
            if (dialog) {
                noSystemMenu = (GetWindowLongPtrW(dialog, GWL_STYLE) & WS_SYSMENU) == 0;
                // Sent, so that a confirmation box would hold the call up.
                // Alt+F4 arrives as SC_CLOSE, which sends WM_CLOSE.
                DWORD_PTR answer = 0;
                // The second message goes out only if the first was answered in time. Each has 2
                // seconds; a box opened by either would let them pass and make `returned` false.
                bool returned =
                    SendMessageTimeoutW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0, SMTO_NORMAL, 2000, &answer)
                    && SendMessageTimeoutW(dialog, WM_CLOSE, 0, 0, SMTO_NORMAL, 2000, &answer);
                refused = returned && IsWindowVisible(dialog) && !hasOwnedDialog(ui, dialog);
                // Tries for up to 300 x 10 ms = 3 seconds, as the remaining time appears only
                // after some ticks. The last title read is kept for the check after the join.
                for (int i = 0; i < 300; ++i) {
                    title = titleOf(dialog);
                    if (title.find(L"50% 完了. (残り約") != std::wstring::npos)
                        break;
                    Sleep(10);
                }
            }
            // Set even when no dialog was found, so that the job can end and the test fails by its
            // checks.
            state.release = true;
        });
        INT_PTR result = ProgressBar::create(&host, c.kind, releasedJob, recordCompletion, &state);
        driver.join();
        EXPECT_EQ(result, 1);
        EXPECT_TRUE(noSystemMenu);
        EXPECT_TRUE(refused);
        // 50 % after a few ticks: the remaining time is shown.
        EXPECT_NE(title.find(L"50% 完了. (残り約"), std::wstring::npos) << "title";
        EXPECT_EQ(state.completions, 1);
    }
}

TEST(ProgressBar, ConfirmationStillOpenWhenTheJobEndsClosesWithTheDialog)
{
    Watchdog watchdog(kRunLimit);
    TestHost host;
    JobState state;
    DWORD ui = GetCurrentThreadId();
    bool boxWent = false;
    std::thread driver([&]() {
        HWND dialog = waitForDialog(ui, L"処理中 - ");
        // The comma posts the close request first and then yields the box. Without a dialog `box`
        // is null, the wait below is skipped and boxWent stays false.
        HWND box = dialog ? (PostMessageW(dialog, WM_CLOSE, 0, 0), waitForOwnedDialog(ui, dialog))
                          : nullptr;
        // Lets the job end while the question is unanswered. Nobody presses a button, so the box
        // can go only with the dialog.
        state.release = true;
        for (int i = 0; box && i < 300 && IsWindow(box); ++i)
            Sleep(10);
        boxWent = box && !IsWindow(box);
    });
    INT_PTR result =
        ProgressBar::create(&host, ProgressKind::Processing, releasedJob, recordCompletion, &state);
    driver.join();
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(boxWent);
    EXPECT_EQ(state.completions, 1);
}

namespace {

// In the WM_APP range, which is left to applications, so it cannot collide with a system message.
const UINT kAskMessage = WM_APP + 7;

// A window of the calling thread that asks, in a box owned by the run's
// progress dialog, when a worker sends it kAskMessage.
LRESULT CALLBACK askingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != kAskMessage)
        return DefWindowProcW(window, message, wParam, lParam);
    // Runs on the thread that called create, during the worker's SendMessage. The box's own
    // message loop keeps the dialog's messages moving, and the worker stays blocked until
    // MessageBoxW returns.
    HWND dialog = waitForDialog(GetCurrentThreadId(), L"処理中 - ");
    return MessageBoxW(dialog, L"続けますか？", L"質問", MB_YESNO);
}

// Carries the asking window to the job and hands the run's progress counter back to the driver.
// The pointer leads into the run's Parameters, so it may be used only while the job is held in its
// question.
struct Asking {
    HWND asker = nullptr;
    std::atomic<std::atomic<int>*> progress{nullptr};
    static unsigned long job(ProgressBar::Parameters* parameters)
    {
        Asking* asking = static_cast<Asking*>(parameters->data);
        // Published before the blocking send, so that it is set by the time a driver can see the
        // box.
        asking->progress = &parameters->progress;
        SendMessageW(asking->asker, kAskMessage, 0, 0);
        return 0;
    }
};

}  // namespace

// A job that asks through the calling thread, in a box above the dialog:
// the progress reaching 100 meanwhile does not end the dialog, which would
// give its owner input again under the box; the run ends once it is answered.
TEST(ProgressBar, ABoxAskingAboveTheDialogKeepsItUntilAnswered)
{
    Watchdog watchdog(kRunLimit);
    TestHost host;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = askingProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"ProgressBarTestAsker";
    RegisterClassW(&windowClass);
    Asking asking;
    // A message-only window, created on the calling thread so that the worker's message is handled
    // there.
    asking.asker = CreateWindowW(L"ProgressBarTestAsker", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(asking.asker, nullptr);
    DWORD ui = GetCurrentThreadId();
    bool dialogStayed = false, ownerKeptDisabled = false;
    std::thread driver([&]() {
        HWND dialog = waitForDialog(ui, L"処理中 - ");
        HWND box = dialog ? waitForOwnedDialog(ui, dialog) : nullptr;
        if (!box || !asking.progress)
            return;
        *asking.progress.load() = 100;
        // The title shows 100 % from the tick that would end the dialog on.
        for (int i = 0; i < kRunLimit / 10; ++i) {
            wchar_t title[128] = {};
            // Asks with a timeout of 1 second, so a stuck dialog cannot hold the driver; a failed
            // call counts as "not yet" and is tried again.
            if (SendMessageTimeoutW(dialog, WM_GETTEXT, 128, reinterpret_cast<LPARAM>(title), SMTO_NORMAL, 1000,
                                    nullptr)
                && wcsstr(title, L"100%"))
                break;
            Sleep(10);
        }
        // Both states are taken before the answer is posted, since the dialog may end as soon as
        // the box closes.
        dialogStayed = IsWindowVisible(dialog) != FALSE;
        ownerKeptDisabled = !IsWindowEnabled(host.getHandle());
        PostMessageW(box, WM_COMMAND, IDYES, 0);
    });
    INT_PTR result = ProgressBar::create(&host, ProgressKind::Processing, Asking::job, nullptr, &asking);
    driver.join();
    // The window goes first, because a class cannot be unregistered while a window of it exists.
    DestroyWindow(asking.asker);
    UnregisterClassW(L"ProgressBarTestAsker", GetModuleHandleW(nullptr));
    EXPECT_TRUE(dialogStayed);
    EXPECT_TRUE(ownerKeptDisabled);
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(IsWindowEnabled(host.getHandle()));
}

TEST(ProgressBar, WorkerSendingToTheCallingThreadWhileItWaitsIsServed)
{
    Watchdog watchdog(kRunLimit);
    TestHost host;
    Label label(L"", WS_VISIBLE, 10, 10, 100, 20, &host);
    JobState state;
    state.label = label.getHandle();
    DWORD ui = GetCurrentThreadId();
    // Confirms the cancel. `release` stays unset, so sendingJob leaves its wait through the cancel
    // flag and sends its second text while create waits for the worker.
    std::thread driver([&]() {
        HWND dialog = waitForDialog(ui, L"処理中 - ");
        if (!dialog)
            return;
        PostMessageW(dialog, WM_CLOSE, 0, 0);
        HWND box = waitForOwnedDialog(ui, dialog);
        if (box)
            SendMessageW(box, WM_COMMAND, IDYES, 0);
    });
    INT_PTR result =
        ProgressBar::create(&host, ProgressKind::Processing, sendingJob, recordCompletion, &state);
    driver.join();
    EXPECT_EQ(result, 2);
    EXPECT_TRUE(state.finished);
    EXPECT_TRUE(state.sentWhileWaiting);
    // The second text can be there only if the label's thread handled the message before create
    // returned.
    wchar_t text[16] = {};
    label.getText(text, 16);
    EXPECT_STREQ(text, L"終了");
}

TEST(ProgressBar, NestedRunFromAWorkerHasItsOwnDialog)
{
    Watchdog watchdog(kRunLimit);
    TestHost host;
    JobState state;
    state.owner = &host;
    // Set beforehand, so nestingJob opens its inner run at once, while the outer dialog is still
    // up.
    state.release = true;
    INT_PTR result =
        ProgressBar::create(&host, ProgressKind::Processing, nestingJob, recordCompletion, &state);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(state.innerResult, 1);
    // No thread has id 0, so this tells that the inner completion ran; the next check tells that
    // it ran on the worker, the thread that called the inner create.
    EXPECT_NE(state.innerCompletionThread, 0u);
    EXPECT_NE(state.innerCompletionThread, GetCurrentThreadId());
    EXPECT_EQ(state.completions, 1);
    EXPECT_TRUE(IsWindowEnabled(host.getHandle()));
}

TEST(ProgressBar, NestedRunOpenedByACancelledJobWhileTheCallerWaits)
{
    Watchdog watchdog(kRunLimit);
    TestHost host;
    JobState state;
    state.owner = &host;
    DWORD ui = GetCurrentThreadId();
    // Here `release` is unset: the inner run starts only after the cancel is confirmed, when the
    // calling thread is already waiting for the worker.
    std::thread driver([&]() {
        HWND dialog = waitForDialog(ui, L"処理中 - ");
        if (!dialog)
            return;
        PostMessageW(dialog, WM_CLOSE, 0, 0);
        HWND box = waitForOwnedDialog(ui, dialog);
        if (box)
            SendMessageW(box, WM_COMMAND, IDYES, 0);
    });
    INT_PTR result =
        ProgressBar::create(&host, ProgressKind::Processing, nestingJob, recordCompletion, &state);
    driver.join();
    EXPECT_EQ(result, 2);
    EXPECT_TRUE(state.finished);
    // The outer cancel does not reach the inner run, which ends normally with 1 although the outer
    // one gives 2.
    EXPECT_EQ(state.innerResult, 1);
    EXPECT_EQ(state.completions, 0);
}

// The calling thread's other top-level windows take no input while the job
// and its completion run; one disabled before stays disabled.
TEST(ProgressBar, OtherWindowsOfTheThreadAreDisabledUntilTheJobHasEnded)
{
    Watchdog watchdog(kRunLimit);
    TestHost owner, other, alreadyDisabled;
    EnableWindow(alreadyDisabled.getHandle(), FALSE);
    struct Seen {
        HWND other;
        // Both start as true, the wrong answer, so a job or completion that never ran would fail
        // the checks.
        bool otherDuringJob = true;
        bool otherDuringCompletion = true;
        static unsigned long job(ProgressBar::Parameters* parameters)
        {
            Seen* seen = static_cast<Seen*>(parameters->data);
            seen->otherDuringJob = IsWindowEnabled(seen->other) != FALSE;
            return 0;
        }
        static void completion(void* parameters)
        {
            Seen* seen = static_cast<Seen*>(static_cast<ProgressBar::Parameters*>(parameters)->data);
            seen->otherDuringCompletion = IsWindowEnabled(seen->other) != FALSE;
        }
    };
    Seen seen;
    seen.other = other.getHandle();
    EXPECT_EQ(ProgressBar::create(&owner, ProgressKind::Processing, Seen::job, Seen::completion, &seen), 1);
    EXPECT_FALSE(seen.otherDuringJob);
    EXPECT_FALSE(seen.otherDuringCompletion);
    EXPECT_TRUE(IsWindowEnabled(other.getHandle()));
    EXPECT_TRUE(IsWindowEnabled(owner.getHandle()));
    // The run must give input back only to windows it disabled itself; enabling the whole thread's
    // windows would fail here.
    EXPECT_FALSE(IsWindowEnabled(alreadyDisabled.getHandle()));
}

TEST(ProgressBar, TellsWhileAJobRuns)
{
    Watchdog watchdog(kRunLimit);
    TestHost host;
    struct Seen {
        static unsigned long job(ProgressBar::Parameters* parameters)
        {
            *static_cast<bool*>(parameters->data) = ProgressBar::isRunning();
            return 0;
        }
    };
    EXPECT_FALSE(ProgressBar::isRunning());
    // Starts as false and is written by the job alone, so true shows that the job ran and saw the
    // run from inside.
    bool during = false;
    EXPECT_EQ(ProgressBar::create(&host, ProgressKind::HotspotPositions, Seen::job, nullptr, &during), 1);
    EXPECT_TRUE(during);
    EXPECT_FALSE(ProgressBar::isRunning());
    EXPECT_EQ(ProgressBar::run(&host, ProgressKind::Processing, Seen::job, nullptr, &during, IDD_PROGRESS + 77),
              ProgressBar::kFailed);
    EXPECT_FALSE(ProgressBar::isRunning()) << "a run that could not start";
}

namespace {

// Counts the jobs-ended messages that reach a window.
class JobsEndedCounter {
public:
    // Puts its own procedure in front of the window's and resets the count. Count and former
    // procedure are static because a window procedure gets no object pointer, so only one counter
    // may exist at a time.
    explicit JobsEndedCounter(HWND window) : window(window)
    {
        counted = 0;
        previous = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&JobsEndedCounter::proc)));
        previousProc = previous;
    }
    // Needs a window that still exists: declare the counter after its host, so that it is
    // destroyed first.
    ~JobsEndedCounter() { SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous)); }
    int count() const { return counted; }

private:
    static LRESULT CALLBACK proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == ProgressBar::kJobsEndedMessage)
            ++counted;
        // Counted messages are passed on too, so the window behaves as it would without the
        // counter.
        return CallWindowProcW(previousProc, window, message, wParam, lParam);
    }

    HWND window;
    WNDPROC previous;
    static int counted;
    static WNDPROC previousProc;
};

int JobsEndedCounter::counted = 0;
WNDPROC JobsEndedCounter::previousProc = nullptr;

}  // namespace

// Windows that held their drawing while jobs ran draw again once the owner
// is told: once for a run, once for a run with a nested one, and after a
// run that could not start.
TEST(ProgressBar, TellsTheOwnerOnceWhenTheLastJobHasEnded)
{
    Watchdog watchdog(kRunLimit);
    TestHost host;
    JobsEndedCounter counter(host.getHandle());
    JobState state;
    EXPECT_EQ(ProgressBar::create(&host, ProgressKind::Processing, quickJob, nullptr, &state), 1);
    // Lets a message still waiting in the queue reach the window before the count is read.
    pumpMessages(50);
    EXPECT_EQ(counter.count(), 1);

    JobState nesting;
    nesting.owner = &host;
    nesting.release = true;
    EXPECT_EQ(ProgressBar::create(&host, ProgressKind::Processing, nestingJob, nullptr, &nesting), 1);
    EXPECT_EQ(nesting.innerResult, 1);
    pumpMessages(50);
    // One from the run before plus one for this pair; a message for the inner run as well would
    // make 3.
    EXPECT_EQ(counter.count(), 2) << "the nested run ended while the outer one ran";

    // The failed run must leave the count at 2, as its job never started.
    EXPECT_EQ(ProgressBar::run(&host, ProgressKind::Processing, quickJob, nullptr, &state, IDD_PROGRESS + 77),
              ProgressBar::kFailed);
    pumpMessages(50);
    EXPECT_EQ(counter.count(), 2) << "no job ran";
}
