// Long jobs: the job runs on a worker thread while the calling thread shows
// a modal progress dialog (resource IDD_PROGRESS) that polls the job's
// progress every 100 ms and closes by itself at 100 (once no box that it
// owns is asking).
#pragma once
#include <atomic>
#include <cstddef>

#include "Window.h"

// The kinds of job: each sets the dialog's title, whether the operator may
// stop the job and the texts of the confirmation.
struct ProgressKind {
    static constexpr int DetectHotspots = 0;
    static constexpr int LoadPositions = 1;
    static constexpr int WholePictures = 2;
    static constexpr int HotspotPositions = 3;
    static constexpr int HotspotDetails = 4;
    static constexpr int DetectKeypoints = 5;
    static constexpr int PanelTemperature = 6;
    static constexpr int Processing = 7;
    static constexpr int ConvertData = 8;
};

class ProgressBar : public Dialog {
public:
    // Shared by the job, its dialog and the calling thread; lives in the
    // calling thread's frame for the whole run.
    struct Parameters {
        int kind = 0;
        // 0 to 100, written by the job.
        std::atomic<int> progress{0};
        // Set to 1 by the calling thread when the dialog ended before the
        // job finished; the job reads it.
        std::atomic<int> cancel{0};
        void* data = nullptr;
        bool cancellable = false;
        // The worker thread, set by the run before the dialog opens.
        HANDLE worker = nullptr;
    };
    // Reads data and cancel, writes progress; its status is not read. It
    // must not touch the dialog.
    using JobFunction = unsigned long (*)(Parameters* parameters);
    // Receives the job's Parameters; runs on the calling thread.
    using CompletionFunction = void (*)(void* parameters);

    static constexpr INT_PTR kFailed = -1;

    // Runs `job` on a worker thread behind a modal progress dialog owned by
    // `parent` (may be null). After the dialog, the completion function (may
    // be null) runs when the progress is 100, otherwise cancel is set; then
    // the calling thread waits for the worker, serving messages that other
    // threads send to its windows meanwhile.
    // A kind outside ProgressKind runs like Processing: titled with string
    // 202 ("処理中"), and the operator may stop it.
    // Returns 1 when the job reached 100, 2 when the operator confirmed the
    // stop, kFailed for a null job, a missing dialog template or a dialog or
    // thread the system refused (the job does not run when the run could not
    // start), and for a worker thread that ended before the job did (the
    // system stopped it).
    static INT_PTR create(Window* parent, int kind, JobFunction job,
                          CompletionFunction completion, void* data);
    static INT_PTR create(Window* parent, int kind, JobFunction job,
                          CompletionFunction completion);
    // As create, with the dialog template `dialogId` (it needs the progress
    // control IDC_PROGRESS_BAR).
    static INT_PTR run(Window* parent, int kind, JobFunction job, CompletionFunction completion,
                       void* data, int dialogId);

    // Whether some job's worker is running (from its start until it has
    // been waited for).
    static bool isRunning();
    // Posted to the owner of a job when it has ended and no other job runs:
    // windows that held their drawing meanwhile draw again.
    static constexpr UINT kJobsEndedMessage = WM_APP + 0x100;

    // Whether `kind` is one of ProgressKind.
    static bool isKnownKind(int kind);
    // All kinds but 2, 3, 4 and 6, those outside ProgressKind included.
    static bool isCancellable(int kind);

    static INT_PTR CALLBACK handleEvent(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

private:
    explicit ProgressBar(HWND dialog);

    void initDialog(Parameters* parameters);
    void updateTitle();
    void updateProgressBar();
    void closeDialog();
    void onTimer();
    void finish(INT_PTR result);
    void closeConfirmation();

    std::atomic<int>* progress;
    HANDLE worker;
    int kind;
    int ticks;
    bool cancellable;
    bool confirming;
    bool finished;
};

// The dialog title of a job of `kind` at `percent` after `ticks` ticks of
// 100 ms, e.g. "処理中 - 29% 完了. (残り約7秒)", into `buffer` of `size`
// characters. False (empty buffer) when it does not fit.
bool formatProgressTitle(wchar_t* buffer, size_t size, int kind, int percent, int ticks);
