// lock_peer FOLDER rewrite FIRST COUNT: setPanels for pictures FIRST ...
// FIRST + COUNT - 1 of the converted folder, each with peerPolygon(i).
// lock_peer FOLDER queue FIRST COUNT THREADS: the same through queuePanels
// from THREADS threads at once, then writePendingPanels.
// lock_peer FOLDER die: takes the lock "veltarion::ResultData" and ends
// without releasing it. Exit code 0 on success.
#include <windows.h>
#include <gdiplus.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cwchar>
#include <thread>
#include <vector>

#include "Mutex.h"
#include "ResultData.h"
#include "ResultJson.h"

namespace {

PanelPolygons peerPolygon(int i)
{
    return PanelPolygons{{cv::Point(i, 1), cv::Point(i + 5, 1), cv::Point(i + 5, 6), cv::Point(i, 6)}};
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc >= 3 && wcscmp(argv[2], L"die") == 0) {
        Mutex lock(kResultDataLockName);
        if (!lock.wait())
            return 2;
        ExitProcess(0);
    }
    const bool queue = argc >= 6 && wcscmp(argv[2], L"queue") == 0;
    if (argc < 5 || (wcscmp(argv[2], L"rewrite") != 0 && !queue))
        return 1;
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    ResultData data(argv[1]);
    if (!data.getDataPath())
        return 3;
    const int first = _wtoi(argv[3]), count = _wtoi(argv[4]);
    if (queue) {
        const int threads = std::max(1, _wtoi(argv[5]));
        std::atomic<int> next{first};
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t)
            pool.emplace_back([&] {
                for (int i = next++; i < first + count; i = next++)
                    queuePanels(data, i, peerPolygon(i));
            });
        for (std::thread& t : pool)
            t.join();
        return writePendingPanels(data) ? 0 : 4;
    }
    for (int i = first; i < first + count; ++i)
        if (!setPanels(data, i, peerPolygon(i)))
            return 4;
    return 0;
}
