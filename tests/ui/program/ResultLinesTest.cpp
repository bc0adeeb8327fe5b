// Converted folders whose result file has a damaged line, opened through the
// folder button of the real main window: every picture shows its own frame at
// its own line's position, and the operator is told only what a line lacks.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

#include "DataFolder.h"
#include "ProgramRun.h"
#include "TempDir.h"
#include "UiDriver.h"

namespace {

using Told = std::pair<std::wstring, std::wstring>;

const int kPictures = 6;
// "2019/05/01 10:20:30.250000", the date and time a converted line starts with.
const size_t kDateLength = 26;
// "2019/05/01 10:20:30": the whole seconds.
const size_t kSecondsLength = 19;

struct LineDamage {
    ResultLineDamage damage;
    const char* name;
    bool dated;  // the damaged line still gives its date
};

const LineDamage kDamages[] = {
    {ResultLineDamage::BlankDate, "blank date", false},
    {ResultLineDamage::SpacesForDate, "spaces", false},
    {ResultLineDamage::ExifDate, "EXIF date", false},
    {ResultLineDamage::NoGyrField, "no Gyr field", true},
};

// "2019/5/1 10:20:30" as the HOME panel shows a picture's date.
std::wstring homeDate(const std::string& line)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    sscanf(line.c_str(), "%d/%d/%d %d:%d:%d", &year, &month, &day, &hour, &minute, &second);
    wchar_t text[64];
    swprintf(text, 64, L"%d/%d/%d %d:%d:%d", year, month, day, hour, minute, second);
    return text;
}

class ResultLines : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(run.start());
        ui::setTopmost(run.mainWindow, true);
        canvas = ui::find(run.mainWindow, ui::byClassAt(L"Static", 5, 5));
        ASSERT_NE(canvas, nullptr);
        miniMap = homeMiniMap(run.mainWindow, canvas);
        ASSERT_NE(miniMap, nullptr);
    }
    void TearDown() override
    {
        if (run.program.running()) {
            EXPECT_TRUE(run.close());
        }
    }

    // A converted folder of the survey whose result file holds `lines`.
    std::wstring folderWith(const std::wstring& name, const std::vector<std::string>& lines)
    {
        const std::wstring folder = run.exeFolder.path() + L"\\" + name;
        EXPECT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        EXPECT_TRUE(writeConvertedFolder(folder, spec, lines));
        return folder;
    }
    // Opens `folder`, answering no box: the opening must show none.
    bool openWithoutBox(const std::wstring& folder)
    {
        return run.chooseFolderUntilTitled(folder) && run.idle() && ui::settle(run.mainWindow);
    }
    ui::ClientPicture picture(HWND window)
    {
        ui::ClientPicture p;
        EXPECT_TRUE(ui::clientPixels(window, &p));
        return p;
    }

    const ConvertedFolderSpec spec = surveySpec(kPictures);
    ProgramRun run;
    HWND canvas = nullptr;
    HWND miniMap = nullptr;
};

// A line whose date did not scan, or which lacked a field, was taken as a
// header: picture k showed frame k at line k + 1's position and time, the last
// frame was dropped and a box said the file was cut short ("5 of 6").
TEST_F(ResultLines, EveryPictureShowsItsOwnFrameAtItsOwnLinesPlace)
{
    const std::vector<std::string> lines = resultFileLines(spec);
    ASSERT_EQ(lines.size(), static_cast<size_t>(kPictures + 1));
    const std::wstring whole = folderWith(L"whole", lines);
    ASSERT_TRUE(openWithoutBox(whole));
    const ui::ClientPicture wholeCanvas = picture(canvas), wholeMap = picture(miniMap);
    const std::vector<std::string> wholeFlight = textLines(readFileBytes(whole + L"\\cache\\FlightData.txt"));
    ASSERT_EQ(wholeFlight.size(), static_cast<size_t>(kPictures));

    int folders = 0;
    for (const LineDamage& damage : kDamages)
        for (int damaged : {0, 2, kPictures - 1}) {
            SCOPED_TRACE(std::string(damage.name) + ", picture " + std::to_string(damaged + 1));
            std::vector<std::string> changed = lines;
            changed[damaged + 1] = damagedResultLine(changed[damaged + 1], damage.damage);
            const std::wstring folder = folderWith(L"damaged" + std::to_wstring(++folders), changed);
            ASSERT_TRUE(openWithoutBox(folder));
            EXPECT_TRUE(ui::find(run.mainWindow, ui::byClass(L"Static", L"6枚")));
            // Each frame drawn where the whole folder draws it, each dot of
            // the minimap in its place.
            EXPECT_EQ(pictureDifference(picture(canvas), wholeCanvas).pixels, 0);
            EXPECT_EQ(pictureDifference(picture(miniMap), wholeMap).pixels, 0);
            if (damage.damage == ResultLineDamage::BlankDate && damaged == 2) {
                EXPECT_TRUE(ui::saveScreenshot(ui::screenshotPath(L"result-lines")));
            }

            // Each picture's record: its own line's position, and its own
            // time or, undated, the time of the picture before it (after
            // it, for the first); the first of them is the HOME panel's date.
            const std::vector<std::string> flight = textLines(readFileBytes(folder + L"\\cache\\FlightData.txt"));
            ASSERT_EQ(flight.size(), static_cast<size_t>(kPictures));
            for (int k = 0; k < kPictures; ++k) {
                const int timeFrom = k != damaged || damage.dated ? k : k == 0 ? 1 : k - 1;
                EXPECT_EQ(flight[k].substr(0, kSecondsLength), wholeFlight[timeFrom].substr(0, kSecondsLength)) << k;
                EXPECT_EQ(flight[k].substr(kDateLength), wholeFlight[k].substr(kDateLength)) << k;
            }
            EXPECT_TRUE(ui::find(run.mainWindow, ui::byClass(L"Static", homeDate(flight[0]).c_str())))
                << std::string(flight[0], 0, kSecondsLength);
        }

    // A line without its height: the box names that picture and no other,
    // and the folder open before stays.
    std::vector<std::string> changed = lines;
    changed[3] = damagedResultLine(changed[3], ResultLineDamage::NoHeightField);
    const std::wstring title = ui::text(run.mainWindow);
    EXPECT_EQ(run.answerOpeningBox(folderWith(L"noheight", changed), L"result-line-height"),
              Told(L"データ異常", L"画像 3 の GPS 情報が不正です。\n不正な値: 高度"));
    ASSERT_TRUE(run.idle());
    EXPECT_EQ(ui::text(run.mainWindow), title);
}

// A result file of its header alone was converted again and told as a folder
// without infrared data.
TEST_F(ResultLines, AResultFileOfItsHeaderAloneSaysItHoldsNoSensorLines)
{
    const std::wstring folder = folderWith(L"header", {resultFileLines(spec)[0]});
    const std::vector<std::wstring> before = listTree(folder);
    EXPECT_EQ(run.answerOpeningBox(folder, L"result-header-only"),
              Told(L"ファイルが見つかりません。", L"指定したフォルダにはセンサー情報が含まれていません。"));
    ASSERT_TRUE(run.idle());
    EXPECT_EQ(ui::text(run.mainWindow), L"画像検査ソフト");
    EXPECT_EQ(listTree(folder), before);
}

}  // namespace
