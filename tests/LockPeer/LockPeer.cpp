// lock_peer FOLDER rewrite FIRST COUNT: setPanels for pictures FIRST ...
// FIRST + COUNT - 1 of the converted folder, each with peerPolygon(i).
// lock_peer FOLDER die: takes the lock "veltarion::ResultData" and ends
// without releasing it. Exit code 0 on success.
#include <windows.h>
#include <gdiplus.h>

#include <cwchar>
#include <cstdlib>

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
    if (argc < 5 || wcscmp(argv[2], L"rewrite") != 0)
        return 1;
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    ResultData data(argv[1]);
    if (!data.getDataPath())
        return 3;
    const int first = _wtoi(argv[3]), count = _wtoi(argv[4]);
    for (int i = first; i < first + count; ++i)
        if (!setPanels(data, i, peerPolygon(i)))
            return 4;
    return 0;
}
