// Pre-release folders with a frame that cannot be read or a result-file
// line with a flaw, first, in the middle and last, opened one after the
// other through the folder button of the real main window: every picture
// keeps its own frame and its own line's position, so the folder places its
// pictures as the whole folder does, and the operator is told what cannot be
// used.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DataFolder.h"
#include "ProgramRun.h"
#include "RawFolder.h"
#include "TempDir.h"
#include "UiDriver.h"

namespace {

const int kFrames = 5;

std::wstring unreadableFramesBox(int pictureNumber)
{
    return L"次の画像の赤外画像データが読めませんでした（画像 " + std::to_wstring(pictureNumber) +
           L"）。\nこれらの画像は赤外画像が表示されず、ホットスポットも検出されません。";
}

// A pre-release folder is opened without a conversion, so its box names
// only the wrong position.
std::vector<std::wstring> missingLatitudeBoxes(int pictureNumber)
{
    return {L"画像 " + std::to_wstring(pictureNumber) + L" の GPS 情報が不正です。\n不正な値: 緯度"};
}

struct Damage {
    const wchar_t* name;
    std::vector<int> unreadableFrames;
    std::vector<PreReleaseLineFault> lineFaults;
    bool opens;
    // The boxes the opening shows.
    std::vector<std::wstring> boxes;
};

const PreReleaseLineFault kNone = PreReleaseLineFault::None;
const PreReleaseLineFault kPole = PreReleaseLineFault::LatitudeBeyondPole;
const PreReleaseLineFault kNoDate = PreReleaseLineFault::NoDate;

const Damage kDamages[] = {
    {L"unreadable-first", {0}, {}, true, {unreadableFramesBox(1)}},
    {L"unreadable-middle", {2}, {}, true, {unreadableFramesBox(3)}},
    {L"unreadable-last", {4}, {}, true, {unreadableFramesBox(5)}},
    {L"undated-first", {}, {kNoDate}, true, {}},
    {L"undated-middle", {}, {kNone, kNone, kNoDate}, true, {}},
    {L"undated-last", {}, {kNone, kNone, kNone, kNone, kNoDate}, true, {}},
    {L"pole-first", {}, {kPole}, false, missingLatitudeBoxes(1)},
    {L"pole-middle", {}, {kNone, kNone, kPole}, false, missingLatitudeBoxes(3)},
    {L"pole-last", {}, {kNone, kNone, kNone, kNone, kPole}, false, missingLatitudeBoxes(5)},
};

// Chooses `folder` and answers every box with OK until the opening is over
// (the title names the folder, or a box was answered) and no box has come
// for a second; the boxes' texts in order.
std::vector<std::wstring> openTellingBoxes(ProgramRun& run, const std::wstring& folder, const wchar_t* shotName)
{
    std::vector<std::wstring> boxes;
    if (!run.chooseFolder(folder)) {
        ADD_FAILURE() << "the folder chooser";
        return boxes;
    }
    bool over = false;
    ULONGLONG quietSince = 0;
    const bool done = ui::waitUntil(
        [&] {
            HWND box = ui::waitForMessageBox(run.program, 200);
            const std::wstring text = box ? ui::messageBoxText(box) : L"";
            if (box && ui::find(box, ui::byId(IDOK)) && !text.empty()) {
                if (boxes.empty() && ui::settle(box)) {
                    EXPECT_TRUE(ui::saveWindowScreenshot(box, ui::screenshotPath(shotName)));
                }
                boxes.push_back(text);
                ui::answerMessageBox(box, IDOK);
                quietSince = 0;
                over = true;
                return false;
            }
            over = over || ui::text(run.mainWindow) == titleFor(folder);
            if (!over || box || !IsWindowEnabled(run.mainWindow)) {
                quietSince = 0;
                return false;
            }
            if (quietSince == 0)
                quietSince = GetTickCount64();
            return GetTickCount64() - quietSince >= 1000;
        },
        180000, 50);
    EXPECT_TRUE(done) << "the opening did not end";
    return boxes;
}

// A frame that could not be read used to drop every frame after it, and
// the folder was refused when it was the first; a line with a flaw was
// passed over, so that the next frame, 2 s later, took the following line's
// position.
TEST(DamagedPreReleaseFolder, EveryReadableFrameOpensAtItsOwnLinesPosition)
{
    const std::wstring root = freshRootFolder(L"prdamage");
    auto folderOf = [&](const std::wstring& name) { return root + L"\\" + name; };
    PreReleaseFolderSpec whole;
    whole.count = kFrames;
    ASSERT_TRUE(CreateDirectoryW(folderOf(L"whole").c_str(), nullptr));
    ASSERT_TRUE(writePreReleaseFolder(folderOf(L"whole"), whole));
    for (const Damage& damage : kDamages) {
        PreReleaseFolderSpec spec = whole;
        spec.unreadableFrames = damage.unreadableFrames;
        spec.lineFaults = damage.lineFaults;
        ASSERT_TRUE(CreateDirectoryW(folderOf(damage.name).c_str(), nullptr));
        ASSERT_TRUE(writePreReleaseFolder(folderOf(damage.name), spec));
    }

    ProgramRun run;
    ASSERT_TRUE(run.start());
    ui::setTopmost(run.mainWindow, true);
    EXPECT_TRUE(openTellingBoxes(run, folderOf(L"whole"), L"prerelease-whole").empty());
    std::wstring open = folderOf(L"whole");
    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(std::string(damage.name, damage.name + wcslen(damage.name)));
        const std::wstring shot = std::wstring(L"prerelease-") + damage.name;
        EXPECT_EQ(openTellingBoxes(run, folderOf(damage.name), shot.c_str()), damage.boxes);
        ASSERT_TRUE(run.idle());
        if (damage.opens) {
            open = folderOf(damage.name);
            const std::wstring count = std::to_wstring(kFrames) + L"枚";
            EXPECT_TRUE(ui::find(run.mainWindow, ui::byClass(L"Static", count.c_str())));
            if (damage.unreadableFrames == std::vector<int>{2}) {
                EXPECT_TRUE(ui::saveScreenshot(ui::screenshotPath(shot + L"-main")));
            }
        }
        EXPECT_EQ(ui::text(run.mainWindow), titleFor(open)) << "a refused folder leaves the open one";
    }
    // Closing saves the last folder's positions; the others were saved as
    // the next one opened.
    EXPECT_TRUE(run.close());

    const std::string placed = readFileBytes(folderOf(L"whole") + L"\\cache\\Result_Position_Data.txt");
    ASSERT_FALSE(placed.empty());
    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(std::string(damage.name, damage.name + wcslen(damage.name)));
        if (!damage.opens)
            continue;
        const std::wstring cache = folderOf(damage.name) + L"\\cache\\";
        EXPECT_EQ(readFileBytes(cache + L"Result_Position_Data.txt"), placed);
        // Each readable frame rendered as its own picture.
        for (int k = 0; k < kFrames; ++k) {
            wchar_t name[32];
            swprintf(name, 32, L"t%05dir_IR.JPG", k + 1);
            const bool unreadable = std::count(damage.unreadableFrames.begin(), damage.unreadableFrames.end(), k) > 0;
            EXPECT_EQ(GetFileAttributesW((cache + name).c_str()) != INVALID_FILE_ATTRIBUTES, !unreadable) << k;
        }
    }
    removeTree(root);
}

}  // namespace
