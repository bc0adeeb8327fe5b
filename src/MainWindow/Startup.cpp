#include "Startup.h"

#include <gdiplus.h>
#include <ole2.h>

#include "Globals.h"
#include "HotspotLinker.h"
#include "MainWindow.h"
#include "PanelData.h"
#include "ResultData.h"

ULONG_PTR gdiplusToken = 0;
Gdiplus::GdiplusStartupInput gdiplusStartupInput;

void Initialize(HINSTANCE instance)
{
    // The folder chooser's new dialog style needs OLE on this thread.
    OleInitialize(nullptr);
    Gdiplus::GdiplusStartup(&gdiplusToken, &gdiplusStartupInput, nullptr);
    if (!mainWindow)
        new MainWindow();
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
    Gdiplus::GdiplusShutdown(gdiplusToken);
    OleUninitialize();
}
