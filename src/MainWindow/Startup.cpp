/*
 * Pairs the start and the end of everything the message loop depends on: OLE, GDI+ and the main
 * window. Both halves work on the same global pointers and GDI+ token.
 */
#include "Startup.h"

#include <gdiplus.h>
#include <ole2.h>

#include "Globals.h"
#include "HotspotLinker.h"
#include "MainWindow.h"
#include "PanelData.h"
#include "Resource.h"
#include "ResultData.h"

namespace {

const int kStartFailureText = 106;
const int kErrorCaption = 136;

}  // namespace

ULONG_PTR gdiplusToken = 0;
Gdiplus::GdiplusStartupInput gdiplusStartupInput;

bool Initialize(HINSTANCE instance)
{
    // The folder chooser's new dialog style needs OLE on this thread.
    OleInitialize(nullptr);
    Gdiplus::GdiplusStartup(&gdiplusToken, &gdiplusStartupInput, nullptr);
    // The new pointer is not stored here; the return below relies on the constructor having set
    // mainWindow.
    if (!mainWindow)
        new MainWindow();
    return mainWindow->getHandle() != nullptr;
}

void Finalize()
{
    delete mainWindow;
    mainWindow = nullptr;
    delete hotspotLinker;
    hotspotLinker = nullptr;
    delete panelData;
    panelData = nullptr;
    delete result;
    result = nullptr;
    // GDI+ objects must be gone before this call, so it follows the deletes.
    Gdiplus::GdiplusShutdown(gdiplusToken);
    OleUninitialize();
}

void showStartFailure()
{
    wchar_t text[Resource::kStringSize];
    wchar_t caption[Resource::kStringSize];
    MessageBoxW(nullptr, Resource::getString(kStartFailureText, text), Resource::getString(kErrorCaption, caption),
                MB_ICONERROR | MB_OK);
}
