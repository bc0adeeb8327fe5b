// The program's entry: start-up, the message loop, shutdown.
#include <windows.h>

#include "Startup.h"

// The program takes no arguments; a command line it needed would be read
// wide from GetCommandLineW, not from the narrow copy handed in here.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    if (!Initialize(instance)) {
        showStartFailure();
        Finalize();
        return 1;
    }
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    Finalize();
    return 0;
}
