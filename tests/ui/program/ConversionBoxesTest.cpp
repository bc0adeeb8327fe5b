// Openings that fail, through the folder button of the real main window: a
// broken TIFF frame is named in the conversion's box, and a converted folder
// with a position beyond the bounds is told only that, and not written into.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "ProgramRun.h"
#include "RawFolder.h"
#include "TempDir.h"
#include "TiffConverter.h"
#include "UiDriver.h"

namespace {

using Told = std::pair<std::wstring, std::wstring>;

// The box said the infrared data were broken, and named no file.
TEST(ConversionBoxes, ABrokenTiffFrameIsNamed)
{
    ProgramRun run;
    const std::wstring folder = run.exeFolder.path() + L"\\broken";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_TRUE(writeRawFolder(folder, RawFolderSpec{}));
    const std::wstring broken = folder + L"\\" + rawTiffName(1);
    ASSERT_TRUE(writeFileBytes(broken, std::string("II*\0broken", 10)));

    ASSERT_TRUE(run.start());
    EXPECT_EQ(run.answerOpeningBox(folder, L"conversion-tiff"),
              Told(L"データ変換エラー", L"赤外画像データに異常があるため、変換処理を実行できません。\n" + broken));
    ASSERT_TRUE(run.idle());
    EXPECT_EQ(ui::text(run.mainWindow), L"画像検査ソフト");
    EXPECT_TRUE(run.close());
}

// After the box for a position beyond the bounds, an already converted folder
// was told "データ不正のため、変換処理を実行できません。", and its cache got a
// new "FlightData.txt" though the folder was not opened.
TEST(ConversionBoxes, AConvertedFolderWithAPositionBeyondTheBoundsIsToldOnlyThat)
{
    ProgramRun run;
    const std::wstring folder = run.exeFolder.path() + L"\\pole";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    RawFolderSpec spec;
    spec.faults = {RawFrameFault::None, RawFrameFault::LatitudeBeyondPole};
    ASSERT_TRUE(writeRawFolder(folder, spec));
    ASSERT_EQ(TiffConverter::convert(folder.c_str(), nullptr), ConvertOk);
    const std::vector<std::wstring> before = listTree(folder);

    ASSERT_TRUE(run.start());
    EXPECT_EQ(run.answerOpeningBox(folder), Told(L"データ異常", L"画像 2 の GPS 情報が不正です。\n不正な値: 緯度"));
    // No other box follows.
    ASSERT_TRUE(run.idle());
    EXPECT_EQ(ui::text(run.mainWindow), L"画像検査ソフト");
    EXPECT_EQ(listTree(folder), before);
    EXPECT_TRUE(run.close());
}

}  // namespace
