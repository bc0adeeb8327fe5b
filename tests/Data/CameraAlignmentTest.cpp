/*
 * Checks how ResultData reads, applies and saves the camera alignment of a converted folder, made
 * of one overall setting plus values for each picture. Every test starts from a fresh
 * three-picture folder, and a camera file has to be in its cache before the ResultData is
 * constructed, because the values are expected straight after construction with no separate load
 * call. Datatype 0 marks a picture that follows the overall setting, datatype 1 one that keeps its
 * own values.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "DataFolder.h"
#include "ResultData.h"
#include "TempDir.h"

namespace {

class CameraAlignmentTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(writeConvertedFolder(dir.path(), surveySpec(3))); }
    std::wstring cameraFile() const { return dir.path() + L"\\cache\\Result_Camera_Info.txt"; }
    void writeCameraFile(const std::string& text)
    {
        CreateDirectoryW((dir.path() + L"\\cache").c_str(), nullptr);
        ASSERT_TRUE(writeFileBytes(cameraFile(), text));
    }

    TempDir dir{L"cam"};
};

void expectDefault(const CameraInfo& c)
{
    EXPECT_EQ(c.offsetX, 0);
    EXPECT_EQ(c.offsetY, 0);
    EXPECT_EQ(c.ratioX, 1.76);
    EXPECT_EQ(c.ratioY, 1.76);
    EXPECT_EQ(c.direction, 0);
    EXPECT_EQ(c.datatype, 0);
}

TEST_F(CameraAlignmentTest, aFolderWithoutTheFileOpensWithTheDefaultAlignment)
{
    ResultData data(dir.path().c_str());
    for (int i = 0; i < 3; ++i) {
        CameraInfo c{};
        data.getCameraInfo(i, &c);
        expectDefault(c);
    }
    EXPECT_EQ(data.getBaseDirection(), 0);
    double ox, oy, rx, ry, d;
    data.getalldata(&ox, &oy, &rx, &ry, &d);
    EXPECT_EQ(rx, 1.76);
    EXPECT_EQ(ry, 1.76);
}

TEST_F(CameraAlignmentTest, fileRoundTripsAndTheLastDatatypeZeroLineIsTheOverallSetting)
{
    {
        ResultData data(dir.path().c_str());
        data.setBaseDirection(0.25);
        data.setalldata(0, 3, -4, 1.5, 1.25, 0.5);
        data.setCameraOffset2(1, 7, 8);
        // This setter takes the y ratio first, while setalldata above takes x first: 2.5 comes
        // back as ratioY and 2.25 as ratioX.
        data.setCameraRatio2(1, 2.5, 2.25);
        data.setCameraDirection2(1, -1.5);
        data.setCameraDatatype(1, 1);
        data.setCameraOffset2(2, 9, 10);  // still datatype 0, differs from the overall setting
        ASSERT_TRUE(data.saveCameraInfo(cameraFile().c_str()));
    }
    // A line holds offset x, offset y, ratio y, ratio x, direction, base direction and datatype,
    // so 1.25 stands before 1.5. The 68 characters cover the first line with its CR LF and the
    // start of picture 1's line.
    EXPECT_EQ(readFileBytes(cameraFile()).substr(0, 68),
              "3.000000,-4.000000,1.250000,1.500000,0.500000,0.250000,0\r\n7.000000,8");
    ResultData data(dir.path().c_str());
    EXPECT_DOUBLE_EQ(data.getBaseDirection(), 0.25);
    CameraInfo c{};
    data.getCameraInfo(1, &c);
    EXPECT_EQ(c.offsetX, 7);
    EXPECT_EQ(c.offsetY, 8);
    EXPECT_EQ(c.ratioY, 2.5);
    EXPECT_EQ(c.ratioX, 2.25);
    EXPECT_EQ(c.direction, -1.5);
    EXPECT_EQ(c.datatype, 1);
    double ox, oy, rx, ry, d;
    data.getalldata(&ox, &oy, &rx, &ry, &d);
    // Picture 2 is the last line with datatype 0, so its 9 and 10 replace the saved 3 and -4; its
    // ratios are still those of setalldata.
    EXPECT_EQ(ox, 9);
    EXPECT_EQ(oy, 10);
    EXPECT_EQ(rx, 1.5);
    EXPECT_EQ(ry, 1.25);
}

// A short file used to leave the overall setting with the zero ratios of the
// lines it lacks, and the drawing divides by them.
TEST_F(CameraAlignmentTest, aShortOrBrokenFileLoadsAsFalseWithPositiveRatios)
{
    // Two lines for three pictures, an unreadable middle line, a last line two fields short, and
    // no line at all. The good first line must not be applied either: one bad line drops the whole
    // file.
    const std::string cases[] = {
        "1,2,3,4,5,0.5,0\n1,2,3,4,5,0.5,0\n",
        "1,2,3,4,5,0.5,0\nbroken\n1,2,3,4,5,0.5,0\n",
        "1,2,3,4,5,0.5,0\n1,2,3,4,5,0.5,0\n1,2,3,4,5\n",
        "",
    };
    for (const std::string& text : cases) {
        writeCameraFile(text);
        ResultData data(dir.path().c_str());
        for (int i = 0; i < 3; ++i) {
            CameraInfo c{};
            data.getCameraInfo(i, &c);
            expectDefault(c);
        }
        EXPECT_EQ(data.getBaseDirection(), 0) << text;
        double ox, oy, rx, ry, d;
        data.getalldata(&ox, &oy, &rx, &ry, &d);
        EXPECT_EQ(rx, 1.76) << text;
        EXPECT_EQ(ry, 1.76) << text;
        data.getCameraRatio(&ry, &rx);
        EXPECT_EQ(rx, 1.76) << text;
    }
}

TEST_F(CameraAlignmentTest, setalldataLeavesIndividualPicturesAlone)
{
    ResultData data(dir.path().c_str());
    data.setCameraDatatype(1, 1);
    data.setCameraOffset2(1, 5, 5);
    data.setCameraDatatype(2, 1);
    data.setalldata(2, 1, 2, 3, 4, 0.1);
    CameraInfo c{};
    data.getCameraInfo(1, &c);
    EXPECT_EQ(c.offsetX, 5);
    EXPECT_EQ(c.datatype, 1);
    data.getCameraInfo(2, &c);  // made datatype 0 but did not receive the values
    EXPECT_EQ(c.datatype, 0);
    EXPECT_EQ(c.offsetX, 0);
    data.getCameraInfo(0, &c);
    EXPECT_EQ(c.offsetX, 1);
    EXPECT_EQ(c.ratioX, 3);
    EXPECT_EQ(c.ratioY, 4);
    // Picture 1 kept its own 5, 5 until here; the reset gives it the overall values and datatype 0
    // again.
    data.resetalldata(1);
    data.getCameraInfo(1, &c);
    EXPECT_EQ(c.offsetY, 2);
    EXPECT_EQ(c.datatype, 0);
}

}  // namespace
