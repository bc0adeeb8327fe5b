/*
 * Creates the top-level window, fits it to the work area and turns its messages into calls on the
 * canvases and the control panel. The constructor registers the class and creates the window,
 * layOut picks the size, and onCreate then builds the child controls from the resulting client
 * area. Messages enter through handleEvent, which finds the object for the handle and passes them
 * to onMessage. Mouse input on the two canvases comes through CanvasProc, which stores the mouse
 * position before the current mode sees the message. Handlers can run before the child controls
 * exist, so several test a pointer first.
 */
#include "MainWindow.h"

#include "AppHooks.h"
#include "AreaSettingData.h"
#include "ControlPanel.h"
#include "CsvData.h"
#include "Globals.h"
#include "MainCanvas.h"
#include "PanelSettingData.h"
#include "ProgressBar.h"
#include "Resource.h"
#include "ResultData.h"

MainWindow* mainWindow = nullptr;
const wchar_t MainWndClassName[] = L"MainWindow";

namespace {

// Width of the column to the right of the main canvas. The minimap offsets depend on it: onResize
// uses width - 502 and onCreate uses h + 10, both meaning 10 pixels into this column, so change
// them together.
const int kStripWidth = 512;

// This and the next five functions go into the table given to setMainWindowOperations. The
// destructor does not withdraw that table, so they test mainWindow and fall back to a neutral
// value.
HWND operationsHandle()
{
    return mainWindow ? mainWindow->getHandle() : nullptr;
}

float operationsThreshold()
{
    return mainWindow ? static_cast<float>(mainWindow->getThresholdTemp()) : -1.0f;
}

void operationsSetThreshold(float value)
{
    if (mainWindow)
        mainWindow->setThresholdTemp(value);
}

int operationsInfraredType()
{
    return mainWindow ? mainWindow->getInfraredType() : 0;
}

int operationsListSize()
{
    return mainWindow ? mainWindow->getHotspotIdListSize() : 0;
}

int operationsListId(int n)
{
    return mainWindow ? mainWindow->getHotspotIdListId(n) : -1;
}

// A negative height asks CreateFontW for a character height, a positive one for a cell height that
// includes internal leading. The caller owns the font and must delete it.
HFONT panelFontOfHeight(int height)
{
    return CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                       L"Meiryo UI");
}

}  // namespace

// The canvas side is the smaller of the free width and height, capped at 960. A 1920 x 1040 work
// area with a 16 x 39 frame leaves 1392 and 1001, so the side is 960 and the window 1488 x 999.
// With 1366 x 728 it leaves 838 and 689, so the side is 689, below 940, and the compact layout
// applies.
MainWindowLayout mainWindowLayout(int workWidth, int workHeight, int frameWidth, int frameHeight)
{
    int side = workWidth - frameWidth - kStripWidth;
    if (workHeight - frameHeight < side)
        side = workHeight - frameHeight;
    if (960 < side)
        side = 960;
    return MainWindowLayout{side, side < 940, frameWidth + side + kStripWidth, frameHeight + side};
}

MainWindow::MainWindow()
    : Window(), csvData(nullptr), panelSettingData(nullptr), thresholdTemp(-1), panelFont(nullptr),
      canvasFont(nullptr), miniPanelMode(false), frameSize(0), selectedId(-1),
      selectedHotspotPicture(-1), selectedHotspotIndex(-1), mode(0), viewRatio(10), centerX(0),
      centerY(0), showEnabledHotspots(true), showCandidateHotspots(true),
      showDisabledHotspots(false), showKeypoints(true), pendingClick(0), areaRegion(nullptr),
      areaDrawing(0), areaClosed(0), areaSettingData(nullptr), hotspotChanged(false),
      mainCanvas(nullptr), miniMapCanvas(nullptr), controlPanel(nullptr)
{
    // Set before the window exists, because getInstance relies on the constructor to store the
    // pointer and messages already arrive during creation.
    mainWindow = this;
    resetView();
    csvData = new CsvData();
    panelSettingData = new PanelSettingData();

    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = handleEvent;
    windowClass.hInstance = instance;
    windowClass.hIcon = Resource::getIcon(1);
    windowClass.hIconSm = Resource::getIcon(1);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // A system colour index given as a class brush must be raised by one, so that zero can still
    // mean no brush.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_MENU + 1);
    windowClass.lpszClassName = MainWndClassName;
    RegisterClassExW(&windowClass);

    wchar_t title[Resource::kStringSize];
    CreateWindowExW(0, MainWndClassName, Resource::getString(101, title), WS_OVERLAPPEDWINDOW,
                    CW_USEDEFAULT, CW_USEDEFAULT, 320, 240, nullptr, nullptr, instance, this);
    // The return value of CreateWindowExW is not used: handle is filled during the call, when
    // WM_CREATE reaches handleEvent and registers the object. If creation fails, the object stays
    // behind mainWindow without a handle, operations or controls.
    if (!handle)
        return;

    MainWindowOperations operations = {};
    operations.handle = operationsHandle;
    operations.getThresholdTemp = operationsThreshold;
    operations.setThresholdTemp = operationsSetThreshold;
    operations.getInfraredType = operationsInfraredType;
    operations.getHotspotIdListSize = operationsListSize;
    operations.getHotspotIdListId = operationsListId;
    setMainWindowOperations(operations);

    // layOut must come first, since onCreate takes the canvas size from the client height it
    // leaves.
    layOut();
    onCreate();
    if (miniPanelMode) {
        RECT outer;
        getWindowRect(&outer);
        int width = outer.right - outer.left;
        int height = outer.bottom - outer.top;
        ShowWindow(handle, SW_HIDE);
        // WM_SIZE is sent only when the size really changes, so the window is widened by 100
        // pixels and set back. That runs onResize on the finished controls, hidden from the user.
        SetWindowPos(handle, nullptr, 0, 0, width + 100, height, SWP_NOZORDER | SWP_NOMOVE);
        SetWindowPos(handle, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOMOVE);
        ShowWindow(handle, SW_SHOW);
    }
}

MainWindow::~MainWindow()
{
    if (panelFont)
        DeleteObject(panelFont);
    if (canvasFont)
        DeleteObject(canvasFont);
    delete mainCanvas;
    delete miniMapCanvas;
    delete controlPanel;
    delete csvData;
    if (areaRegion)
        DeleteObject(areaRegion);
    delete panelSettingData;
    delete areaSettingData;
    // Cleared only when it still points to this object, so that the operations functions and
    // getInstance do not use a deleted window.
    if (mainWindow == this)
        mainWindow = nullptr;
}

MainWindow* MainWindow::getInstance()
{
    if (!mainWindow)
        new MainWindow();
    return mainWindow;
}

void MainWindow::layOut()
{
    RECT work, outer, client;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    getWindowRect(&outer);
    getClientRect(&client);
    int frameWidth = (outer.right - outer.left) - (client.right - client.left);
    int frameHeight = (outer.bottom - outer.top) - (client.bottom - client.top);
    // The larger frame measure serves both directions in onGetMinMaxInfo, so the client area never
    // falls below the intended minimum in either one.
    frameSize = frameWidth > frameHeight ? frameWidth : frameHeight;
    MainWindowLayout layout =
        mainWindowLayout(work.right - work.left, work.bottom - work.top, frameWidth, frameHeight);
    // Must be set before MoveWindow, as frameSize is: the move sends WM_GETMINMAXINFO, whose
    // answer depends on both.
    miniPanelMode = layout.miniPanelMode;
    MoveWindow(handle, 0, 0, layout.outerWidth, layout.outerHeight, FALSE);
}

void MainWindow::onCreate()
{
    int h = clientHeight();
    mainCanvas = new MainCanvas(WS_VISIBLE | SS_NOTIFY, 0, 0, h, h, this);
    miniMapCanvas = new Canvas(WS_VISIBLE | SS_NOTIFY, h + 10, 620, 320, 320, this);
    controlPanel = new ControlPanel(h, h);
    // A non-null panelFont also tells onResize that the canvases and the control panel exist, so
    // it must not be created before them.
    panelFont = panelFontOfHeight(-13);
    canvasFont = panelFontOfHeight(-10);
    controlPanel->setFont(panelFont);
    controlPanel->init();
    SendMessageW(mainCanvas->getHandle(), WM_SETFONT, reinterpret_cast<WPARAM>(canvasFont), TRUE);
    mainCanvas->setHandler(CanvasProc);
    miniMapCanvas->setHandler(CanvasProc);
    canvasUpdate();
    UpdateWindow(handle);
    ShowWindow(handle, SW_SHOW);
}

// Matches the minimum height that onGetMinMaxInfo reports; keep the two in step.
int MainWindow::getMinimalSize() const
{
    return miniPanelMode ? 760 : frameSize + 940;
}

LRESULT CALLBACK MainWindow::handleEvent(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        // lpCreateParams is the this pointer passed to CreateWindowExW as a MainWindow*, so it
        // must be cast back to exactly that type. Messages sent before WM_CREATE find no object
        // and get default handling.
        Window::registration(window, static_cast<MainWindow*>(create->lpCreateParams));
        return DefWindowProcW(window, message, wParam, lParam);
    }
    MainWindow* object = dynamic_cast<MainWindow*>(Window::fromHandle(window));
    if (!object)
        return DefWindowProcW(window, message, wParam, lParam);
    return object->onMessage(message, wParam, lParam);
}

LRESULT MainWindow::onMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // The break leads to DefWindowProcW, which destroys the window. WM_DESTROY then follows and
    // onDestroy saves, so onClose has to finish its work first.
    case WM_CLOSE:
        onClose();
        break;
    case WM_DESTROY:
        onDestroy();
        break;
    case WM_SIZE:
        onResize(LOWORD(lParam), HIWORD(lParam), true);
        break;
    case WM_SIZING:
        onSizing(reinterpret_cast<const RECT*>(lParam));
        return TRUE;
    case WM_GETMINMAXINFO:
        onGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
        return 0;
    case WM_DRAWITEM:
        onDrawItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        break;
    case WM_KEYDOWN:
    case WM_KEYUP:
        if (controlPanel)
            controlPanel->onKey(message, wParam);
        break;
    case WM_COMMAND:
        onCommand(message, wParam, reinterpret_cast<HWND>(lParam));
        break;
    case WM_CTLCOLORSTATIC: {
        HBRUSH brush = controlPanel ? controlPanel->onColorCtrl(reinterpret_cast<HDC>(wParam),
                                                               reinterpret_cast<HWND>(lParam))
                                    : nullptr;
        // Without a brush from the control panel the default colours apply.
        if (brush)
            return reinterpret_cast<LRESULT>(brush);
        break;
    }
    case WM_MOUSEWHEEL:
        return onMouseWheel(wParam, lParam);
    case kSaveBeforeOpeningMessage:
        return onSaveBeforeOpening();
    case ProgressBar::kJobsEndedMessage:
        onJobsEnded();
        return 0;
    default:
        break;
    }
    return DefWindowProcW(handle, message, wParam, lParam);
}

void MainWindow::onClose()
{
    // The files saved on closing are those the next opening reads.
    settleHotspotCorrection();
}

void MainWindow::onDestroy()
{
    saveAll();
    PostQuitMessage(0);
}

void MainWindow::onGetMinMaxInfo(MINMAXINFO* info)
{
    if (miniPanelMode) {
        info->ptMinTrackSize.x = 1100;
        info->ptMinTrackSize.y = 760;
    } else {
        // With a 16 x 39 frame, frameSize is 39 and the minimum is 1319 x 979, which leaves a
        // client area of 1303 x 940.
        info->ptMinTrackSize.x = frameSize + 1280;
        info->ptMinTrackSize.y = frameSize + 940;
    }
}

void MainWindow::onDrawItem(const DRAWITEMSTRUCT* item)
{
    if (miniMapCanvas && item->hwndItem == miniMapCanvas->getHandle())
        miniMapCanvas->transfer(item->hDC);
    else if (mainCanvas && item->hwndItem == mainCanvas->getHandle())
        mainCanvas->transfer(item->hDC);
}

void MainWindow::onCommand(UINT message, WPARAM wParam, HWND control)
{
    if (!controlPanel)
        return;
    controlPanel->onCommand(message, wParam, control);
    int code = HIWORD(wParam);
    // The control handle must be compared as well as the code, because STN_CLICKED has the same
    // value as BN_CLICKED and buttons report here too.
    bool fromMiniMap = miniMapCanvas && control == miniMapCanvas->getHandle();
    bool fromMain = mainCanvas && control == mainCanvas->getHandle();
    if (code == STN_DBLCLK && fromMiniMap)
        canvas_MiniMapOnDblClicked();
    else if (code == STN_DBLCLK && fromMain)
        canvas_MainOnDblClicked();
    else if (code == STN_CLICKED && fromMain)
        canvas_MainOnClicked();
    else if (code == STN_CLICKED && fromMiniMap)
        canvas_MiniMapOnClicked();
}

// The high word is signed and the division drops the fraction towards zero: 240 gives 2, -120
// gives -1, and 60 gives 0.
int wheelNotches(WPARAM wParam)
{
    return static_cast<short>(HIWORD(wParam)) / 120;
}

LRESULT MainWindow::onMouseWheel(WPARAM wParam, LPARAM lParam)
{
    int delta = static_cast<short>(HIWORD(wParam));
    // Wheel messages carry screen coordinates, which are negative on a monitor left of or above
    // the primary one, hence the signed casts.
    int x = static_cast<short>(LOWORD(lParam));
    int y = static_cast<short>(HIWORD(lParam));
    switch (mode) {
    case 5:
        // The corners clicked so far are dropped before the scale changes, so a half-marked block
        // has to be started again.
        panelSettingData->clearPointCount();
        zoom(wheelNotches(wParam), x, y);
        break;
    case 0:
        zoom(wheelNotches(wParam), x, y);
        break;
    case 2:
        if (!result)
            return 0;
        if (delta < 0)
            controlPanel->zoomOut();
        else
            controlPanel->zoomIn();
        canvas_MainUpdate();
        immediatelyRedraw();
        break;
    case 4:
        // The negative divisor reverses the direction: one notch up (120) is step -1, one notch
        // down is step 1.
        changeHotspotShowMode(delta / -120);
        break;
    default:
        break;
    }
    return 1;
}

// The window's own handling runs before the control's default procedure. A static control raises
// its click notifications from that default handling, so the click handlers find mouseX and mouseY
// already up to date.
LRESULT CALLBACK MainWindow::CanvasProc(HWND canvas, UINT message, WPARAM wParam, LPARAM lParam)
{
    MainWindow* window = dynamic_cast<MainWindow*>(Window::fromHandle(GetParent(canvas)));
    if (!window)
        return DefWindowProcW(canvas, message, wParam, lParam);
    window->onCanvasMessage(canvas, message, wParam, lParam);
    return Control::callDefaultProc(canvas, message, wParam, lParam);
}

void MainWindow::onCanvasMessage(HWND canvas, UINT message, WPARAM wParam, LPARAM lParam)
{
    bool isMain = mainCanvas && canvas == mainCanvas->getHandle();
    switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        if (isMain) {
            mouseX = static_cast<short>(LOWORD(lParam));
            mouseY = static_cast<short>(HIWORD(lParam));
        } else {
            miniMouseX = static_cast<short>(LOWORD(lParam));
            miniMouseY = static_cast<short>(HIWORD(lParam));
        }
        break;
    default:
        break;
    }
    // The minimap only has its mouse position recorded here; the mode procedures receive main
    // canvas messages alone.
    if (!isMain)
        return;
    callModeProc(canvas, message, wParam, lParam);
    // After the mode's own hover test, which moves the detail from hotspot
    // to hotspot in place.
    if (message == WM_MOUSEMOVE)
        dropHotspotDetailOffItsHotspot();
}

// With full false only the canvases are moved and resized, which suits the many calls during a
// drag. With full true the back buffer is also resized, then the canvas redrawn, then the control
// panel fitted.
void MainWindow::onResize(int width, int height, bool full)
{
    if (!panelFont)
        return;
    mainCanvas->resize(width - kStripWidth, height);
    if (miniPanelMode) {
        miniMapCanvas->move(width - 502, 430);
        // The compact minimap shrinks once the client height is below 720: a height of 700 gives
        // 300 instead of 320.
        miniMapCanvas->resize(320, 320 < height - 400 ? 320 : height - 400);
    } else {
        miniMapCanvas->move(width - 502, 620);
    }
    if (!full)
        return;
    if (mode == 3)
        resetView();
    mainCanvas->resizeBackBuffer();
    canvas_MainUpdate();
    controlPanel->Resize(width - kStripWidth, height);
}

// The dragged rectangle is the outer window in screen coordinates, so the frame is subtracted to
// get the client size. A client rectangle starts at 0, 0, which makes its right and bottom the
// width and height.
void MainWindow::onSizing(const RECT* dragged)
{
    RECT outer, client;
    getWindowRect(&outer);
    getClientRect(&client);
    int frameWidth = (outer.right - outer.left) - client.right;
    int frameHeight = (outer.bottom - outer.top) - client.bottom;
    onResize(dragged->right - dragged->left - frameWidth, dragged->bottom - dragged->top - frameHeight,
             false);
}

// Puts the main canvas on the screen at once instead of waiting for a paint message. The device
// context must be released on the same handle it came from.
void MainWindow::immediatelyRedraw()
{
    HDC dc = GetDC(mainCanvas->getHandle());
    mainCanvas->transfer(dc);
    ReleaseDC(mainCanvas->getHandle(), dc);
}

// Can be called before onCreate has made the control panel, because the operations table is
// installed earlier; the answer is 0 until then.
int MainWindow::getInfraredType()
{
    return controlPanel ? controlPanel->getInfraredType() : 0;
}

void MainWindow::selectNext()
{
    if (!result)
        return;
    // Wraps at the end: with 5 pictures, 4 goes to 0. The unselected state -1 also goes to 0.
    selectedId = selectedId + 1 >= result->getDataCount() ? 0 : selectedId + 1;
}

void MainWindow::selectPrev()
{
    if (!result)
        return;
    // Both 0 and the unselected -1 go to the last picture, so with 5 pictures either gives 4.
    selectedId = selectedId <= 0 ? result->getDataCount() - 1 : selectedId - 1;
}

// Stores the pair as given, without a range check; -1 in both is the state set at construction.
void MainWindow::selectHotspot(int picture, int index)
{
    selectedHotspotPicture = picture;
    selectedHotspotIndex = index;
}
