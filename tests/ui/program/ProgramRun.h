// The program under test started from a fresh folder of its own, with a
// fresh temporary folder, so that a test can tell every file it writes.
#pragma once
#include <climits>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "TempDir.h"
#include "UiDriver.h"

struct ProgramRun {
    TempDir exeFolder{L"exe"};
    TempDir tempFolder{L"tmp"};
    ui::Program program;
    HWND mainWindow = nullptr;

    // Copies the program into exeFolder, starts it and waits for its main
    // window; false when any step fails.
    bool start();
    // Presses HOME's folder button and chooses `folder` in the folder
    // chooser; what the opening then shows is the caller's to answer.
    bool chooseFolder(const std::wstring& folder);
    // Opens `folder` as an operator does: HOME's folder button and the
    // folder chooser, boxes on the way answered with OK; true once the title
    // names the folder.
    bool openFolder(const std::wstring& folder, int timeoutMilliseconds = 5 * 60 * 1000);
    // Chooses `folder` as chooseFolder does and waits, answering no box,
    // until the title names it: the opening is complete, and a box it shows
    // after that is the caller's. False when a step fails or the time runs out.
    bool chooseFolderUntilTitled(const std::wstring& folder, int timeoutMilliseconds = 2 * 60 * 1000);
    // A message box other than `except` that tells something, once it has
    // come (a job's progress dialog, also owned by the main window, tells
    // nothing); null when none comes in time.
    HWND waitForTellingBox(int timeoutMilliseconds = 2 * 60 * 1000, HWND except = nullptr);
    // Chooses `folder` as chooseFolder does and answers with OK the box the
    // opening then shows, saving it first as ui::screenshotPath(shot) when
    // `shot` is given; the box's caption and text, both empty when none came.
    std::pair<std::wstring, std::wstring> answerOpeningBox(const std::wstring& folder, const std::wstring& shot = L"");
    // Closes the main window once it has handled what was sent to it; true
    // when the program then ended with exit code 0.
    bool close();
    // Waits until no job or box is open and the main window takes input, for
    // half a second (a job's dialog may open a moment after the box before
    // it); the window `besides` (a dialog, such as the single-picture
    // window) may stay open. False when that does not happen within a minute.
    bool idle(HWND besides = nullptr);
    // The visible button of the main window titled `text`, or null.
    HWND visibleButton(const wchar_t* text) const;
    // Waits until that button takes input, clicks it and lets the click be
    // handled; false when a step fails.
    bool press(const wchar_t* text) const;
    // Ctrl and a double click at `at` on `canvas` (the main window's
    // canvas): the single-picture window that opens, titled with its
    // infrared picture's path, or null.
    HWND openPictureWindow(HWND canvas, POINT at);
};

// A new empty folder "C:\<tag><process id>", any earlier one of that name
// removed: away from the busy temporary folder, where the folder chooser
// finds it.
std::wstring freshRootFolder(const std::wstring& tag);

// The main window's title while `folder` is open.
std::wstring titleFor(const std::wstring& folder);

// The HOME panel's minimap: the main window's static control right of
// `canvas` (the main canvas), 320 pixels wide and at least 200 high; null
// when there is none.
HWND homeMiniMap(HWND main, HWND canvas);

// The value beside the HOME panel's "ホットスポット総数:"; empty when
// there is none.
std::wstring homeHotspotTotal(HWND main);

// Texts for a field that holds `limit` UTF-16 units: `typed` fills it with a
// surrogate pair as its last character and goes one character beyond;
// `pasted` puts a pair across the limit. kept[0] and kept[1] are what a
// field that keeps whole characters holds of each.
struct TextsAtLimit {
    std::wstring typed, pasted;
    std::wstring kept[2];
};
TextsAtLimit textsAtLimit(int limit);

// Every file and folder under `folder` (relative paths), sorted.
std::vector<std::wstring> listTree(const std::wstring& folder);

// Centres of the clusters of pixels of one colour (pixels within `reach`
// of a cluster's first pixel belong to it).
std::vector<POINT> clustersOf(const ui::ClientPicture& picture, unsigned colour, int reach);

// The pixels in which `a` and `b` differ outside the rectangles
// `covering`, and the box around them; LONG_MAX pixels when their sizes
// differ.
struct PictureDifference {
    long pixels = 0;
    RECT box{LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
};
PictureDifference pictureDifference(const ui::ClientPicture& a, const ui::ClientPicture& b,
                                    const std::vector<RECT>& covering = {});

// The distance of two points in whole pixels.
long apart(POINT a, POINT b);

// What a test waits to see of the rings it finds.
using RingsShown = std::function<bool(const std::vector<POINT>&)>;
// `count` rings.
RingsShown ringCount(size_t count);
// One ring within `tolerance` pixels of each of `expected`, and no other.
RingsShown ringsAt(const std::vector<POINT>& expected, long tolerance);

// The rings of the colours drawn in `of` once they show what `shown` takes
// on two looks in a row (what is found at the driver's time limit
// otherwise), those less than `reach` from the middle of `of` when it is
// given; `window` is settled before each look.
std::vector<POINT> ringsOnceDrawn(HWND window, HWND of, const std::vector<unsigned>& colours,
                                  const RingsShown& shown, long reach = -1);

// Centres of the connected groups of pixels of the colours with at least
// `least` pixels, largest first (pixels within two of each other are
// connected, so a ring crossed by another stays one).
std::vector<POINT> ringsOf(const ui::ClientPicture& picture, const std::vector<unsigned>& colours, size_t least);

// Copies the workbook opener stand-in into `folder` and registers the copy
// for ".xlsm"; the copy records what it opens in "opened.txt" beside itself.
// False when a step fails.
bool installWorkbookOpener(const TempDir& folder);
