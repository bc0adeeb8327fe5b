// The real main window created in the test process, optionally with a
// generated converted folder loaded into the data model, and a helper that
// answers the message boxes the main window shows.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "GdiplusSession.h"
#include "TempDir.h"

class MainWindow;

// Presses `button` in each message box owned by the main window, in order,
// and records the texts; boxes beyond the list are answered with IDOK.
class BoxAnswerer {
public:
    explicit BoxAnswerer(std::vector<int> buttons);
    ~BoxAnswerer();
    std::vector<std::wstring> texts();
    // The boxes' captions, in the same order.
    std::vector<std::wstring> captions();

private:
    void run();
    std::vector<int> buttons;
    std::vector<std::wstring> seen;
    std::vector<std::wstring> seenCaptions;
    std::mutex lock;
    std::atomic<bool> stop{false};
    DWORD uiThread;
    HWND owner;
    std::thread worker;
};

class ProgramTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Writes a converted folder of `pictures` pictures and opens it in the data model.
    void openFolder(int pictures);
    void openFolder(const struct ConvertedFolderSpec& spec);
    // Opens the converted folder already written in `folder` in the data model.
    void loadFolder();
    // Writes a converted folder of `pictures` pictures into a new directory
    // that lasts as long as the test; its path.
    std::wstring newFolder(const wchar_t* name, int pictures);
    // Opens `path` through the main window's folder opening, as the folder
    // button does, every box answered with OK; it must become the open folder.
    void openThroughWindow(const std::wstring& path);
    // Opens `path` as openThroughWindow does, whether or not it becomes the
    // open folder; the texts of the boxes shown, and their captions in
    // `captions` when given.
    std::vector<std::wstring> openTellingBoxes(const std::wstring& path, std::vector<std::wstring>* captions = nullptr);
    // A new empty directory that lasts as long as the test; its path.
    std::wstring emptyDirectory(const wchar_t* name);
    // Two counted hotspots of the first picture, 10 pixels either side of
    // its centre, with their ground positions.
    void addCentreHotspots();
    // The status column's buttons as an opened folder with a selected
    // picture enables them.
    void enableStatusButtons();
    std::wstring cacheFile(const wchar_t* name) const;
    // Writes each picture's infrared file with colour(picture, x, y) (0xRRGGBB).
    void paintInfraredPictures(unsigned (*colour)(int picture, int x, int y));
    // Adds a hotspot to picture p at frame pixel (x, y) and numbers the
    // unique hotspots as the hotspot-position job does.
    void addUniqueHotspot(int p, int x, int y);
    // A click on a status-column push button with the given text.
    void clickStatusButton(int textId);
    HWND findChild(HWND parent, const wchar_t* className, const wchar_t* text) const;

    GdiplusSession gdiplus;
    std::unique_ptr<TempDir> folder;
    std::vector<std::unique_ptr<TempDir>> folders;
    MainWindow* window = nullptr;
};

// Holds the virtual key `key` down (or up) in this thread's key state while
// it lives, for handlers that read GetKeyState.
class HeldKey {
public:
    HeldKey(int key, bool held);
    ~HeldKey();
    HeldKey(const HeldKey&) = delete;
    HeldKey& operator=(const HeldKey&) = delete;

private:
    BYTE saved[256];
};

// Types `text` into the field, presses Enter and serves messages a while.
void typeAndEnter(HWND field, const wchar_t* text);

void pump(int milliseconds);
// The back buffer of `canvas` over its client area, 4 bytes a pixel, top
// row first.
std::vector<unsigned char> backBufferPixels(class Canvas* canvas);
// The unique hotspots of the open folder built again from its hotspots, and
// the report list renumbered by them, as the hotspot-position job does.
void rebuildUniqueHotspots();
// The unique number of hotspot j of picture p, -1 when none.
int uniqueHotspotOf(int p, int j);
// The hotspots of picture i of the open folder, in order.
std::vector<POINT> hotspotsOf(int i);
std::wstring windowText(HWND window);
// The text of a message box (its longest static text).
std::wstring boxText(HWND box);
