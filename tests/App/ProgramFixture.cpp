/*
 * Runs the real main window inside a test: it builds the window, loads generated picture folders
 * into the program's globals and drives buttons, keys and message boxes. SetUp makes the window,
 * and one of the folder methods has to follow before anything that reads the loaded data.
 * openFolder fills the globals directly, while openThroughWindow and openTellingBoxes go through
 * the window's own opening. Message boxes block the test's thread, so BoxAnswerer answers them
 * from a second one. TearDown deletes the globals and sets them to null for the next test.
 */
#include "ProgramFixture.h"

#include <cstring>

#include "AreaSettingData.h"
#include "Canvas.h"
#include "ControlPanel.h"
#include "Controls.h"
#include "DataFolder.h"
#include "Globals.h"
#include "HotspotLinker.h"
#include "MainWindow.h"
#include "PanelData.h"
#include "Resource.h"
#include "ResultData.h"
#include "WindowTestSupport.h"

void pump(int milliseconds)
{
    pumpMessages(milliseconds);
}

// Text beyond 511 characters is cut, and a window without text gives an empty string.
std::wstring windowText(HWND window)
{
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    return text;
}

std::wstring boxText(HWND box)
{
    // The text is the box's longest static text (its control id differs
    // between systems).
    std::wstring longest;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[16] = {};
        GetClassNameW(child, name, 16);
        if (_wcsicmp(name, L"Static") != 0)
            continue;
        wchar_t text[1024] = {};
        GetWindowTextW(child, text, 1024);
        // Needs to be strictly longer, so the first of equally long texts wins, and a box without
        // static text gives an empty string.
        if (wcslen(text) > longest.size())
            longest = text;
    }
    return longest;
}

// Create it on the thread that will show the boxes, since that thread's id is what the worker
// searches. The worker starts during construction, so the members that run() uses must be declared
// before it.
BoxAnswerer::BoxAnswerer(std::vector<int> buttons)
    : buttons(std::move(buttons)), uiThread(GetCurrentThreadId()),
      owner(mainWindow ? mainWindow->getHandle() : nullptr), worker(&BoxAnswerer::run, this)
{
}

// The worker sees the flag when it next tests its loop; the join waits until it has finished with
// a box in hand.
BoxAnswerer::~BoxAnswerer()
{
    stop = true;
    worker.join();
}

std::vector<std::wstring> BoxAnswerer::texts()
{
    // The worker may be adding an entry at this moment, so the list is copied under the lock.
    std::lock_guard<std::mutex> guard(lock);
    return seen;
}

std::vector<std::wstring> BoxAnswerer::captions()
{
    std::lock_guard<std::mutex> guard(lock);
    return seenCaptions;
}

void BoxAnswerer::run()
{
    size_t answered = 0;
    while (!stop) {
        HWND box = waitForOwnedDialog(uiThread, owner, 100);
        if (!box)
            continue;
        // The box may be found before its text is set.
        std::wstring text = boxText(box);
        // Waits up to 100 * 10 ms, about a second. A dialog that has no text is then recorded with
        // an empty one.
        for (int i = 0; i < 100 && text.empty(); ++i) {
            Sleep(10);
            text = boxText(box);
        }
        {
            std::lock_guard<std::mutex> guard(lock);
            seen.push_back(text);
            seenCaptions.push_back(windowText(box));
        }
        // Answers are used in order and then IDOK: with {IDYES} the first box gets Yes and a
        // second one OK.
        int button = answered < buttons.size() ? buttons[answered] : IDOK;
        ++answered;
        // Posted and not sent, so the worker does not wait inside the box's handler.
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
        // Without this wait the closing box could be found again, recorded twice and given the
        // next answer.
        for (int i = 0; i < 100 && IsWindow(box); ++i)
            Sleep(10);
    }
}

// Keeps the thread's whole key table and changes one key. Nested objects have to end in reverse
// order, as scopes do, for the first state to come back.
HeldKey::HeldKey(int key, bool held)
{
    GetKeyboardState(saved);
    BYTE state[256];
    memcpy(state, saved, sizeof state);
    state[key] = held ? 0x80 : 0;
    SetKeyboardState(state);
}

HeldKey::~HeldKey()
{
    SetKeyboardState(saved);
}

void typeAndEnter(HWND field, const wchar_t* text)
{
    SetFocus(field);
    SetWindowTextW(field, text);
    // Enter goes straight to the field's window procedure; the pump below runs what it posts.
    SendMessageW(field, WM_KEYDOWN, VK_RETURN, 0);
    pump(50);
}

void ProgramTest::SetUp()
{
    window = new MainWindow();
    ASSERT_NE(window->getHandle(), nullptr);
    pump(50);
}

void ProgramTest::TearDown()
{
    // The window may be missing if SetUp failed, or already closed by the test.
    if (window && IsWindow(window->getHandle()))
        DestroyWindow(window->getHandle());
    pump(20);
    MSG message;
    // A WM_QUIT left in the queue would end the message loops of the next test.
    while (PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    delete window;
    window = nullptr;
    // The linker was built on result, so it goes first and result last.
    delete hotspotLinker;
    hotspotLinker = nullptr;
    delete panelData;
    panelData = nullptr;
    delete result;
    result = nullptr;
}

void ProgramTest::openFolder(int pictures)
{
    openFolder(surveySpec(pictures));
}

void ProgramTest::openFolder(const ConvertedFolderSpec& spec)
{
    folder = std::make_unique<TempDir>(L"app");
    ASSERT_TRUE(writeConvertedFolder(folder->path(), spec));
    loadFolder();
}

std::wstring ProgramTest::newFolder(const wchar_t* name, int pictures)
{
    // The fixture holds on to the folder object, so that it outlives this call.
    folders.push_back(std::make_unique<TempDir>(name));
    EXPECT_TRUE(writeConvertedFolder(folders.back()->path(), surveySpec(pictures)));
    return folders.back()->path();
}

void ProgramTest::openThroughWindow(const std::wstring& path)
{
    // Without listed answers, a box that appears is answered with OK.
    BoxAnswerer boxes({});
    window->openFolder(path.c_str());
    pump(50);
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(std::wstring(result->getDataPath()), path);
}

std::vector<std::wstring> ProgramTest::openTellingBoxes(const std::wstring& path, std::vector<std::wstring>* captions)
{
    BoxAnswerer boxes({});
    window->openFolder(path.c_str());
    pump(50);
    // The progress dialog is owned by the main window too; it has no text.
    std::vector<std::wstring> texts, all = boxes.texts(), shown = boxes.captions();
    // The captions are filtered with the texts, so both lists keep the same indexes: texts {"",
    // "A"} leave just the second text and the second caption.
    if (captions)
        captions->clear();
    for (size_t k = 0; k < all.size(); ++k)
        if (!all[k].empty()) {
            texts.push_back(all[k]);
            if (captions)
                captions->push_back(shown[k]);
        }
    return texts;
}

std::wstring ProgramTest::emptyDirectory(const wchar_t* name)
{
    folders.push_back(std::make_unique<TempDir>(name));
    return folders.back()->path();
}

void ProgramTest::loadFolder()
{
    result = new ResultData(folder->path().c_str());
    ASSERT_TRUE(result->isAvailable());
    // As the opening does: the position file first (none yet), then GPS.
    if (!result->loadPositionInfo())
        for (int i = 0; i < result->getDataCount(); ++i)
            result->setDefaultInternalPositionInfo(i);
    // Needs result, which therefore has to be loaded first.
    hotspotLinker = new HotspotLinker(result);
    panelData = new PanelData();
    std::wstring cache = result->getCachePath();
    window->areaSettingData = new AreaSettingData(&cache[0]);
    window->resetView();
}

namespace {

// saveJpeg takes a plain function of x and y, which cannot carry more data, so the colour function
// and the picture number are passed in these two variables.
unsigned (*paintColour)(int, int, int) = nullptr;
int paintedPicture = 0;

unsigned paintedPixel(int x, int y)
{
    return paintColour(paintedPicture, x, y);
}

}  // namespace

void ProgramTest::paintInfraredPictures(unsigned (*colour)(int picture, int x, int y))
{
    paintColour = colour;
    for (int i = 0; i < result->getDataCount(); ++i) {
        wchar_t* path = nullptr;
        result->getFilePath(i, 1, &path);
        ASSERT_NE(path, nullptr);
        // Has to be set before saveJpeg, which calls paintedPixel for this picture.
        paintedPicture = i;
        ASSERT_TRUE(saveJpeg(path, result->getInfraredWidth(), result->getInfraredHeight(), paintedPixel));
        delete[] path;
    }
}

void ProgramTest::addUniqueHotspot(int p, int x, int y)
{
    result->addHotspot(p, x, y, Enabled);
    // The unique list is rebuilt as a whole, with the hotspots that were there before.
    result->initHotspotOverallPosition();
    for (int q = result->getDataCount() - 1; q >= 0; --q)
        for (int j = 0; j < result->getHotspotCount(q); ++j)
            result->getHotspotOverallPosition(q, j);
}

void ProgramTest::addCentreHotspots()
{
    result->addHotspot(0, result->getInfraredWidth() / 2 - 10, result->getInfraredHeight() / 2, Enabled);
    result->addHotspot(0, result->getInfraredWidth() / 2 + 10, result->getInfraredHeight() / 2, Enabled);
    result->initHotspotOverallPosition();
    // Takes hotspots 0 and 1, so picture 0 must have had none before the call.
    for (int j = 0; j < 2; ++j)
        result->getHotspotOverallPosition(0, j);
}

void ProgramTest::enableStatusButtons()
{
    ControlPanel* panel = window->getControlPanel();
    panel->enableDetectionButton();
    panel->enableAreaButton();
    panel->enableNoButton();
    window->setSelectedId(0);
    panel->enableButton();
}

std::wstring ProgramTest::cacheFile(const wchar_t* name) const
{
    return std::wstring(result->getCachePath()) + L"\\" + name;
}

HWND ProgramTest::findChild(HWND parent, const wchar_t* className, const wchar_t* text) const
{
    return FindWindowExW(parent, nullptr, className, text);
}

void ProgramTest::clickStatusButton(int textId)
{
    wchar_t text[Resource::kStringSize];
    HWND status = window->getControlPanel()->getStatusGroupBox()->getHandle();
    // The button is found by its label in the program's own string table, among the direct
    // children of the status box.
    HWND button = findChild(status, L"Button", Resource::getString(textId, text));
    ASSERT_NE(button, nullptr) << textId;
    SendMessageW(button, BM_CLICK, 0, 0);
    pump(30);
}

std::vector<unsigned char> backBufferPixels(Canvas* canvas)
{
    HDC dc = canvas->getBackBuffer();
    HBITMAP bitmap = static_cast<HBITMAP>(GetCurrentObject(dc, OBJ_BITMAP));
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = canvas->clientWidth();
    // The negative height asks for the top row first, so pixel (x, y) starts at (y * width + x) *
    // 4, in the order blue, green, red.
    info.bmiHeader.biHeight = -canvas->clientHeight();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<unsigned char> pixels(size_t(canvas->clientWidth()) * canvas->clientHeight() * 4);
    EXPECT_EQ(GetDIBits(dc, bitmap, 0, static_cast<UINT>(canvas->clientHeight()), pixels.data(), &info,
                        DIB_RGB_COLORS),
              canvas->clientHeight());
    return pixels;
}

// Goes from the last picture to the first, then tells the main window, if there is one, so that it
// can follow the new list.
void rebuildUniqueHotspots()
{
    result->initHotspotOverallPosition();
    for (int p = result->getDataCount() - 1; p >= 0; --p)
        for (int j = 0; j < result->getHotspotCount(p); ++j)
            result->getHotspotOverallPosition(p, j);
    if (MainWindow* window = MainWindow::getInstance())
        window->uniqueHotspotsRebuilt();
}

// Compares with the one hotspot number that an entry gives, and returns -1 when none matches.
int uniqueHotspotOf(int p, int j)
{
    for (int k = 0; k < result->getAllHotspotCount(); ++k) {
        HotspotNumber n = result->getAllHotspotNo(k);
        if (n.picture == p && n.index == j)
            return k;
    }
    return -1;
}

std::vector<POINT> hotspotsOf(int i)
{
    std::vector<POINT> list;
    for (int j = 0; j < result->getHotspotCount(i); ++j) {
        POINT p;
        result->getHotspot(i, j, &p);
        list.push_back(p);
    }
    return list;
}
