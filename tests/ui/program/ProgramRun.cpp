/*
 * Drives the real program from outside for the interface tests: copies and starts it, operates its
 * buttons and dialogs through the ui helpers, and measures what its windows draw. start comes
 * first, since it sets the mainWindow that the other methods act on, and close ends the run.
 * Opening a folder goes through chooseFolder in each variant; they differ in who answers the boxes
 * that follow. Waits poll a condition up to a time limit rather than sleep for a fixed time. The
 * free functions work on captured pixels, window positions or file trees and keep no state between
 * calls.
 */
#include "ProgramRun.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "WorkbookOpener.h"

#ifndef VELTARION_PROGRAM
#error "VELTARION_PROGRAM must name the program's executable"
#endif
#ifndef VELTARION_WORKBOOK_OPENER
#error "VELTARION_WORKBOOK_OPENER must name the stand-in's executable"
#endif

namespace {

// Depth-first walk that appends to names without sorting; listTree sorts once at the end. With
// root "C:\x" and relative "cache", it searches "C:\x\cache\*" and records entries such as
// "cache\TempRange.txt".
void listInto(const std::wstring& root, const std::wstring& relative, std::vector<std::wstring>* names)
{
    WIN32_FIND_DATAW entry;
    std::wstring base = relative.empty() ? root : root + L"\\" + relative;
    HANDLE search = FindFirstFileW((base + L"\\*").c_str(), &entry);
    // A failed search is INVALID_HANDLE_VALUE, not null. A folder that cannot be listed then adds
    // nothing beyond its own name, which the caller has already pushed.
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        std::wstring name = entry.cFileName;
        // Without this skip the walk would enter the same folder again through "." and climb out
        // of the root through "..".
        if (name == L"." || name == L"..")
            continue;
        std::wstring path = relative.empty() ? name : relative + L"\\" + name;
        names->push_back(path);
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            listInto(root, path, names);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
}

}  // namespace

bool ProgramRun::start()
{
    const std::wstring exe = exeFolder.file(L"veltarion.exe");
    // Under a busy wineserver the copy, like the start, can fail once where
    // the next try succeeds.
    bool copied = false;
    for (int attempt = 0; attempt < 5 && !copied; ++attempt) {
        // FALSE lets the copy overwrite, so a file left by an earlier attempt does not block the
        // next one.
        copied = CopyFileW(ui::windowsPath(VELTARION_PROGRAM).c_str(), exe.c_str(), FALSE) != 0;
        if (!copied) {
            ui::failed("copy of the program", exe, GetLastError());
            Sleep(500);
        }
    }
    if (!copied)
        return false;
    // Both TEMP and TMP are set because Windows programs may consult either one for the temporary
    // folder.
    if (!program.start(exe, L"", {{L"TEMP", tempFolder.path()}, {L"TMP", tempFolder.path()}}))
        return false;
    // Start-up under Wine on a busy machine can take many seconds.
    mainWindow = program.waitForWindow(L"MainWindow", nullptr, 4 * ui::kTimeout);
    if (!mainWindow)
        return ui::failed("start-up: the main window did not come", GetLastError());
    return ui::settle(mainWindow, 4, 4 * ui::kTimeout);
}

bool ProgramRun::chooseFolder(const std::wstring& folder)
{
    HWND button = ui::waitForChild(mainWindow, ui::byClass(L"Button", L"PV監視データフォルダ選択"));
    if (!button)
        return ui::failed("opening a folder: the folder button", ERROR_NOT_FOUND);
    if (!ui::click(button))
        return false;
    HWND chooser = ui::waitForFolderChooser(program);
    return chooser && ui::chooseFolder(chooser, folder);
}

// Each round of the wait first looks for a box for up to 200 ms, then compares the title, so boxes
// that come one after another are each answered. The title must match titleFor exactly.
bool ProgramRun::openFolder(const std::wstring& folder, int timeoutMilliseconds)
{
    if (!chooseFolder(folder))
        return false;
    const std::wstring title = titleFor(folder);
    std::wstring boxes;
    bool opened = ui::waitUntil(
        [&] {
            HWND box = ui::waitForMessageBox(program, 200);
            // A box without text is left alone: it may be a progress dialog, and answering that
            // could interfere with the job.
            if (box && !ui::messageBoxText(box).empty()) {
                // The text is kept before the answer closes the box, so a failed opening can
                // report which boxes were met on the way.
                boxes += L" [" + ui::messageBoxText(box) + L"]";
                ui::answerMessageBox(box, IDOK);
            }
            return ui::text(mainWindow) == title;
        },
        timeoutMilliseconds, 100);
    if (!opened)
        ui::failed("opening a folder: the title never named it", folder + L"; boxes answered:" + boxes,
                   program.running() ? ERROR_TIMEOUT : ERROR_PROCESS_ABORTED);
    return opened;
}

bool ProgramRun::chooseFolderUntilTitled(const std::wstring& folder, int timeoutMilliseconds)
{
    return chooseFolder(folder)
           && ui::waitUntil([&] { return ui::text(mainWindow) == titleFor(folder); }, timeoutMilliseconds, 100);
}

// The wait can end at its time limit with box still holding a window that has no text, so the text
// is checked again before the handle is returned.
HWND ProgramRun::waitForTellingBox(int timeoutMilliseconds, HWND except)
{
    HWND box = nullptr;
    ui::waitUntil(
        [&] {
            box = ui::waitForMessageBox(program, 200, except);
            return box && !ui::messageBoxText(box).empty();
        },
        timeoutMilliseconds, 100);
    return box && !ui::messageBoxText(box).empty() ? box : nullptr;
}

std::pair<std::wstring, std::wstring> ProgramRun::answerOpeningBox(const std::wstring& folder, const std::wstring& shot)
{
    HWND box = chooseFolder(folder) ? waitForTellingBox() : nullptr;
    if (!box)
        return {};
    // The box itself, once it has drawn its text: a capture of the screen
    // can show the main window over it.
    if (!shot.empty() && ui::settle(box))
        ui::saveWindowScreenshot(box, ui::screenshotPath(shot));
    // Caption and text are read before the answer, because OK closes the window they come from.
    std::pair<std::wstring, std::wstring> told{ui::messageBoxCaption(box), ui::messageBoxText(box)};
    ui::answerMessageBox(box, IDOK);
    return told;
}

// The steps run in order and stop at the first failure, so the exit code is compared only after
// the program has ended in time.
bool ProgramRun::close()
{
    DWORD code = 1;
    return ui::settle(mainWindow) && ui::postClose(mainWindow) && program.waitForExit(ui::kTimeout, &code) &&
           code == 0;
}

// The quiet half second must be unbroken. If the program falls quiet at 1000 ms and a dialog is
// seen at 1300 and gone by 1400, the count starts again at 1400 and the wait ends at about 1900.
bool ProgramRun::idle(HWND besides)
{
    // Zero means that no quiet spell is running; otherwise this is the tick count at which the
    // spell began.
    ULONGLONG since = 0;
    return ui::waitUntil(
               [&] {
                   std::vector<HWND> open = program.dialogs();
                   // With besides left null nothing is removed from the list, so any dialog then
                   // counts as open.
                   open.erase(std::remove(open.begin(), open.end(), besides), open.end());
                   if (!open.empty() || !IsWindowEnabled(mainWindow)) {
                       since = 0;
                       return false;
                   }
                   if (since == 0)
                       since = GetTickCount64();
                   return GetTickCount64() - since >= 500;
               },
               60000, 50)
        ? ui::settle(mainWindow)
        : ui::failed("waiting for the program to be idle (a job or box stayed open)", ERROR_TIMEOUT);
}

HWND ProgramRun::visibleButton(const wchar_t* text) const
{
    ui::Match match = ui::byClass(L"Button", text);
    match.visibleOnly = true;
    return ui::find(mainWindow, match);
}

bool ProgramRun::press(const wchar_t* text) const
{
    // The button is looked up once, before the wait, so it must already be visible; only its
    // becoming enabled is waited for.
    HWND button = visibleButton(text);
    return button && ui::waitUntil([&] { return ui::isEnabled(button); }, 5000) && ui::click(button)
           && ui::settle(mainWindow);
}

// The window is recognised by the last six characters of its title, compared with case, as in
// "t00001ir_IR.JPG". A title of just those six characters does not count.
HWND ProgramRun::openPictureWindow(HWND canvas, POINT at)
{
    if (!ui::sendDoubleClick(canvas, at.x, at.y, {VK_CONTROL}) || !ui::settle(mainWindow))
        return nullptr;
    HWND picture = nullptr;
    ui::waitUntil(
        [&] {
            std::vector<HWND> found = ui::topLevelWindows(program.processId(), [](HWND w) {
                std::wstring title = ui::text(w);
                return ui::isVisible(w) && title.size() > 6 && title.compare(title.size() - 6, 6, L"IR.JPG") == 0;
            });
            picture = found.empty() ? nullptr : found.front();
            return picture != nullptr;
        },
        10000, 50);
    return picture;
}

std::wstring titleFor(const std::wstring& folder)
{
    return L"画像検査ソフト - " + folder;
}

// Only direct children of main are taken, so statics inside nested panels do not match. If several
// fit, the last one found is returned.
HWND homeMiniMap(HWND main, HWND canvas)
{
    HWND miniMap = nullptr;
    const RECT c = ui::rectIn(canvas, main);
    for (HWND w : ui::findAll(main, ui::byClass(L"Static"))) {
        const RECT r = ui::rectIn(w, main);
        if (GetParent(w) == main && r.left > c.right && r.right - r.left == 320 && r.bottom - r.top >= 200)
            miniMap = w;
    }
    return miniMap;
}

// The process id keeps test processes running at the same time apart. A second call with the same
// tag in one process empties the folder again.
std::wstring freshRootFolder(const std::wstring& tag)
{
    const std::wstring folder = L"C:\\" + tag + std::to_wstring(GetCurrentProcessId());
    std::filesystem::remove_all(folder);
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

std::vector<std::wstring> listTree(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    listInto(folder, L"", &names);
    std::sort(names.begin(), names.end());
    return names;
}

// Centres of the clusters of pixels of one colour (pixels within `reach`
// of a cluster's first pixel belong to it).
std::vector<POINT> clustersOf(const ui::ClientPicture& picture, unsigned colour, int reach)
{
    std::vector<POINT> centres;
    std::vector<bool> taken(picture.pixels.size(), false);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            // Rows are scanned from the top, so an untaken pixel of the colour is the topmost of
            // its cluster.
            if (taken[static_cast<size_t>(y) * picture.width + x] || picture.at(x, y) != colour)
                continue;
            long sx = 0, sy = 0, n = 0;
            // The window reaches further down than up because the first pixel lies at the top of
            // its cluster. With reach 5 and a first pixel at (20, 10), columns 15 to 25 and rows 5
            // to 20 are gathered.
            for (int v = std::max(0, y - reach); v <= std::min(picture.height - 1, y + 2 * reach); ++v)
                for (int u = std::max(0, x - reach); u <= std::min(picture.width - 1, x + reach); ++u) {
                    size_t i = static_cast<size_t>(v) * picture.width + u;
                    if (!taken[i] && picture.pixels[i] == colour) {
                        taken[i] = true;
                        sx += u;
                        sy += v;
                        ++n;
                    }
                }
            // The first pixel lies inside its own window, so n is at least 1 and the division is
            // defined.
            centres.push_back(POINT{static_cast<LONG>(sx / n), static_cast<LONG>(sy / n)});
        }
    return centres;
}

// The box starts inside out, so the first differing pixel sets all four sides. Its right and
// bottom are inclusive: one difference at (3, 4) gives 3, 4, 3, 4. While pixels is 0 the box holds
// no usable values.
PictureDifference pictureDifference(const ui::ClientPicture& a, const ui::ClientPicture& b,
                                    const std::vector<RECT>& covering)
{
    PictureDifference d;
    if (a.width != b.width || a.height != b.height) {
        d.pixels = LONG_MAX;
        return d;
    }
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            if (a.at(x, y) == b.at(x, y))
                continue;
            const POINT p{x, y};
            // PtInRect leaves out the right and bottom edges, so a covering rectangle 0, 0, 10, 10
            // hides x and y from 0 to 9.
            if (std::any_of(covering.begin(), covering.end(), [&](const RECT& r) { return PtInRect(&r, p); }))
                continue;
            ++d.pixels;
            d.box.left = std::min<LONG>(d.box.left, x);
            d.box.top = std::min<LONG>(d.box.top, y);
            d.box.right = std::max<LONG>(d.box.right, x);
            d.box.bottom = std::max<LONG>(d.box.bottom, y);
        }
    return d;
}

long apart(POINT a, POINT b)
{
    // Rounding comes before any comparison with a tolerance: points 1 across and 2 down apart are
    // 2.24 pixels apart and count as 2.
    return std::lround(std::hypot(a.x - b.x, a.y - b.y));
}

RingsShown ringCount(size_t count)
{
    return [count](const std::vector<POINT>& rings) { return rings.size() == count; };
}

RingsShown ringsAt(const std::vector<POINT>& expected, long tolerance)
{
    // The expected points are captured by value, since the predicate is called long after this
    // function has returned.
    return [expected, tolerance](const std::vector<POINT>& rings) {
        if (rings.size() != expected.size())
            return false;
        for (POINT e : expected)
            if (std::none_of(rings.begin(), rings.end(), [&](POINT r) { return apart(r, e) <= tolerance; }))
                return false;
        return true;
    };
}

std::vector<POINT> ringsOnceDrawn(HWND window, HWND of, const std::vector<unsigned>& colours, const RingsShown& shown,
                                  long reach)
{
    std::vector<POINT> found, last;
    bool seen = false;
    ui::waitUntil(
        [&] {
            ui::settle(window);
            ui::ClientPicture picture;
            // A failed capture counts as no rings, and groups under 30 pixels are dropped.
            found = ui::clientPixels(of, &picture) ? ringsOf(picture, colours, 30) : std::vector<POINT>{};
            const POINT middle{picture.width / 2, picture.height / 2};
            // A negative reach, the default, keeps every ring; otherwise a ring exactly reach
            // pixels from the middle is already left out.
            if (reach >= 0)
                found.erase(std::remove_if(found.begin(), found.end(),
                                           [&](POINT p) { return apart(p, middle) >= reach; }),
                            found.end());
            // A repaint under way can show the rings before the picture is
            // whole: they count once two looks agree.
            const bool steady = seen && found.size() == last.size()
                                && std::equal(found.begin(), found.end(), last.begin(),
                                              [](POINT a, POINT b) { return a.x == b.x && a.y == b.y; });
            // Both are updated after steady is worked out, because steady needs the previous look:
            // that one must have satisfied shown with the same centres in the same order.
            seen = shown(found);
            last = found;
            return seen && steady;
        },
        ui::kTimeout, 100);
    return found;
}

// Flood fill with an explicit stack, so a large group cannot exhaust the call stack. Pixels of
// different listed colours join into one group when they lie close enough.
std::vector<POINT> ringsOf(const ui::ClientPicture& picture, const std::vector<unsigned>& colours, size_t least)
{
    auto ofRing = [&](size_t i) {
        return std::find(colours.begin(), colours.end(), picture.pixels[i]) != colours.end();
    };
    std::vector<std::pair<size_t, POINT>> found;
    std::vector<bool> taken(picture.pixels.size(), false);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            size_t start = static_cast<size_t>(y) * picture.width + x;
            if (taken[start] || !ofRing(start))
                continue;
            std::vector<size_t> stack{start};
            taken[start] = true;
            long sx = 0, sy = 0;
            size_t n = 0;
            while (!stack.empty()) {
                size_t i = stack.back();
                stack.pop_back();
                // Pixel indexes run row by row: in a picture 100 wide, index 205 is column 5 of
                // row 2.
                int u = static_cast<int>(i % picture.width), v = static_cast<int>(i / picture.width);
                sx += u;
                sy += v;
                ++n;
                // Neighbours within two pixels: a ring's arc crossed by another ring stays one.
                for (int dv = -2; dv <= 2; ++dv)
                    for (int du = -2; du <= 2; ++du) {
                        int a = u + du, b = v + dv;
                        if (a < 0 || b < 0 || a >= picture.width || b >= picture.height)
                            continue;
                        size_t j = static_cast<size_t>(b) * picture.width + a;
                        if (!taken[j] && ofRing(j)) {
                            // Marked when pushed, not when popped, so a pixel with several
                            // neighbours in the group enters the stack and the sums only once.
                            taken[j] = true;
                            stack.push_back(j);
                        }
                    }
            }
            // Smaller groups are dropped but stay taken, so the scan does not fill them again from
            // their other pixels.
            if (n >= least)
                found.push_back({n, POINT{static_cast<LONG>(sx / static_cast<long>(n)),
                                          static_cast<LONG>(sy / static_cast<long>(n))}});
        }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<POINT> centres;
    for (const auto& f : found)
        centres.push_back(f.second);
    return centres;
}

bool installWorkbookOpener(const TempDir& folder)
{
    const std::wstring exe = folder.file(L"workbook_opener.exe");
    return CopyFileW(ui::windowsPath(VELTARION_WORKBOOK_OPENER).c_str(), exe.c_str(), FALSE)
           && registerWorkbookOpener(exe);
}

// With limit 10, full is 8 characters and a pair, 10 units, and typed adds an eleventh. cut is 9
// units, so in pasted the pair would occupy units 10 and 11, and a field keeping whole characters
// must drop all of it. limit must be at least 2.
TextsAtLimit textsAtLimit(int limit)
{
    const std::wstring pair = L"\U00020BB7";
    const std::wstring full = std::wstring(limit - 2, L'\x3042') + pair, cut(limit - 1, L'\x3044');
    return TextsAtLimit{full + L"x", cut + pair, {full, cut}};
}

// The value has no caption of its own to search for, so it is found by position: a static with the
// same parent, exactly the same top edge and a left edge further right than the label's.
std::wstring homeHotspotTotal(HWND main)
{
    HWND label = ui::find(main, ui::byClass(L"Static", L"ホットスポット総数:"));
    if (!label)
        return L"";
    RECT at = ui::rectIn(label, main);
    for (HWND s : ui::findAll(GetParent(label), ui::byClass(L"Static"))) {
        RECT r = ui::rectIn(s, main);
        if (s != label && r.top == at.top && r.left > at.left)
            return ui::text(s);
    }
    return L"";
}
