// The lines of a converted folder's result file: only the first is its
// header, and every later one keeps its frame's place whatever it holds.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "DataFolder.h"
#include "FileUtil.h"
#include "ResultData.h"
#include "SensorLogs.h"
#include "TempDir.h"

namespace {

const int kPictures = 6;

// What the damaged line still gives.
struct LineDamage {
    const char* name;
    ResultLineDamage damage;
    bool dated;
    bool placed;  // latitude and longitude
    bool height;
};

const LineDamage kDamages[] = {
    {"blank date", ResultLineDamage::BlankDate, false, true, true},
    {"spaces for a date", ResultLineDamage::SpacesForDate, false, true, true},
    {"an EXIF date", ResultLineDamage::ExifDate, false, true, true},
    {"no Gyr field", ResultLineDamage::NoGyrField, true, true, true},
    {"no Height field", ResultLineDamage::NoHeightField, true, true, false},
};

}  // namespace

// A line whose date did not scan, or which lacked a field, was taken as a
// header: every later picture showed its frame at the next line's position
// and time, the last frame was dropped and the file was told as cut short.
TEST(ResultLines, EveryLineAfterTheHeaderKeepsItsFramesPlace)
{
    const ConvertedFolderSpec spec = surveySpec(kPictures);
    TempDir wholeDir(L"whole");
    ASSERT_TRUE(writeConvertedFolder(wholeDir.path(), spec));
    ResultData whole(wholeDir.path().c_str());
    ASSERT_EQ(whole.getDataCount(), kPictures);
    const std::vector<std::string> lines = textLines(readFileBytes(resultFilePath(wholeDir.path(), spec)));
    ASSERT_EQ(lines.size(), static_cast<size_t>(kPictures + 1));

    for (const LineDamage& damage : kDamages)
        for (int damaged : {0, 2, kPictures - 1}) {
            SCOPED_TRACE(std::string(damage.name) + ", picture " + std::to_string(damaged + 1));
            TempDir dir(L"lines");
            std::vector<std::string> changed = lines;
            changed[damaged + 1] = damagedResultLine(changed[damaged + 1], damage.damage);
            ASSERT_TRUE(writeConvertedFolder(dir.path(), spec, changed));

            ResultData data(dir.path().c_str());
            ASSERT_TRUE(data.isAvailable());
            ASSERT_EQ(data.getDataCount(), kPictures);
            EXPECT_FALSE(data.isResultFileShort());
            EXPECT_EQ(data.getPictureLineCount(), kPictures);
            const bool positioned = damage.placed && damage.height;
            EXPECT_EQ(data.getErrorcheck(), positioned);
            if (!positioned) {
                ASSERT_EQ(data.getpiccount(), 1);
                EXPECT_EQ(data.getpicnum(0), damaged + 1);
            }
            for (int k = 0; k < kPictures; ++k) {
                SCOPED_TRACE(k);
                const GPSPictureInfo p = data[k], q = whole[k];
                wchar_t frame[9];
                copyBaseName(p.infraredName, frame);
                EXPECT_EQ(std::wstring(frame), L"T0000" + std::to_wstring(k + 1) + L"IR");
                int w = 0, h = 0;
                std::unique_ptr<float[]> values(data.getTempData(k, &w, &h, nullptr));
                ASSERT_TRUE(values);
                EXPECT_FLOAT_EQ(values[0], static_cast<float>(frameTemperature(k, 0, 0)));
                const bool here = k == damaged;
                EXPECT_DOUBLE_EQ(p.latitude, here && !damage.placed ? 0 : q.latitude);
                EXPECT_DOUBLE_EQ(p.longitude, here && !damage.placed ? 0 : q.longitude);
                EXPECT_DOUBLE_EQ(p.height, here && !damage.height ? 0 : q.height);
                // An undated picture takes the time of the one before it, or
                // after it when it comes first.
                const int source = k != damaged || damage.dated ? k : k == 0 ? 1 : k - 1;
                EXPECT_TRUE(sameCalendarTime(p.time, whole[source].time));
            }
        }
}

// A blank line keeps its frame's place as a picture without a position;
// blank lines that end the file hold no picture.
TEST(ResultLines, BlankLines)
{
    const ConvertedFolderSpec spec = surveySpec(3);
    const std::vector<std::string> lines = resultFileLines(spec);
    {
        TempDir dir;
        ASSERT_TRUE(writeConvertedFolder(dir.path(), spec, {lines[0], lines[1], lines[2], lines[3], "", "  ", ""}));
        ResultData data(dir.path().c_str());
        ASSERT_TRUE(data.isAvailable());
        EXPECT_TRUE(data.getErrorcheck());
        EXPECT_EQ(data.getDataCount(), 3);
        EXPECT_EQ(data.getPictureLineCount(), 3);
        EXPECT_FALSE(data.isResultFileShort());
    }
    TempDir dir;
    ASSERT_TRUE(writeConvertedFolder(dir.path(), spec, {lines[0], lines[1], " ", lines[3]}));
    ResultData data(dir.path().c_str());
    ASSERT_TRUE(data.isAvailable());
    ASSERT_EQ(data.getDataCount(), 3);
    EXPECT_FALSE(data.isResultFileShort());
    ASSERT_EQ(data.getpiccount(), 1);
    EXPECT_EQ(data.getpicnum(0), 2);
    EXPECT_EQ(data.getErrornumber(2), PositionNoneValid);
    EXPECT_DOUBLE_EQ(data[2].latitude, spec.pictures[2].latitude);
}

// A file cut inside its last line lists the pictures of its whole lines
// and says it is short, as a file cut at a line end does.
TEST(ResultLines, AFileCutInsideItsLastLineListsItsWholeLines)
{
    TempDir dir;
    const ConvertedFolderSpec spec = surveySpec(3);
    ASSERT_TRUE(writeConvertedFolder(dir.path(), spec));
    const std::wstring path = resultFilePath(dir.path(), spec);
    const std::string text = readFileBytes(path);
    ASSERT_TRUE(writeFileBytes(path, text.substr(0, text.size() - 40)));
    ResultData data(dir.path().c_str());
    ASSERT_TRUE(data.isAvailable());
    EXPECT_TRUE(data.getErrorcheck());
    EXPECT_EQ(data.getDataCount(), 2);
    EXPECT_TRUE(data.isResultFileShort());
}

TEST(ResultLines, AFileOfItsHeaderAloneHoldsNoPictureLine)
{
    TempDir dir;
    const ConvertedFolderSpec spec = surveySpec(3);
    ASSERT_TRUE(writeConvertedFolder(dir.path(), spec, {resultFileLines(spec)[0]}));
    ResultData data(dir.path().c_str());
    EXPECT_FALSE(data.isAvailable());
    EXPECT_NE(data.getResultFilePath(), nullptr);
    EXPECT_EQ(data.getPictureLineCount(), 0);
    EXPECT_EQ(data.getFrameCount(), 3);
}

// A folder refused for its positions got a cache folder with a new
// "FlightData.txt", though it was never opened.
TEST(ResultLines, AFolderThatCannotOpenGetsNoCacheFolder)
{
    TempDir dir;
    ConvertedFolderSpec spec = surveySpec(3);
    spec.pictures[1].latitude = 95;
    ASSERT_TRUE(writeConvertedFolder(dir.path(), spec));
    {
        ResultData refused(dir.path().c_str());
        ASSERT_TRUE(refused.isAvailable());
        EXPECT_FALSE(refused.getErrorcheck());
    }
    EXPECT_FALSE(existFile(dir.file(L"cache").c_str()));

    spec.pictures[1].latitude = 35.1;
    TempDir good;
    ASSERT_TRUE(writeConvertedFolder(good.path(), spec));
    ResultData opened(good.path().c_str());
    ASSERT_TRUE(opened.getErrorcheck());
    EXPECT_TRUE(existFile(good.file(L"cache\\FlightData.txt").c_str()));
}
