/*
 * Checks the way from a frame's temperatures to a picture and to the numbers shown for it. The
 * first tests take the palettes, the choice of a palette entry and the bitmap apart without any
 * files. The Folder tests then write a converted folder, open it as ResultData and look at saved
 * pictures, frame statistics, hotspot temperatures and panel temperatures. Main window operations
 * are state outside the fixture, so the render helper puts them back after use.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "AppHooks.h"
#include "DataFolder.h"
#include "FileUtil.h"
#include "Graphics.h"
#include "ResultData.h"
#include "TempDir.h"
#include "TempFrame.h"
#include "TemperaturePicture.h"

namespace {

// Red sits in the high colour byte and the top byte stays 0, as in the palette entries.
uint32_t rgbOf(int r, int g, int b) { return (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b); }

// An index into the colour palette and the colour expected there.
struct PaletteCase {
    int entry;
    uint32_t colour;
};

TEST(TemperaturePalette, ColourEntries)
{
    const std::vector<uint32_t> palette = temperaturePalette(1);
    ASSERT_EQ(palette.size(), 1024u);
    // The samples pass from black over blue at 103 and green at 511 to nearly white at 1023, with
    // points between them, so a ramp that starts or ends at the wrong entry shows up.
    const PaletteCase cases[] = {{0, rgbOf(0, 0, 0)},        {50, rgbOf(0, 0, 124)},     {103, rgbOf(0, 0, 255)},
                                 {200, rgbOf(0, 121, 255)},  {400, rgbOf(0, 255, 138)},  {511, rgbOf(0, 255, 0)},
                                 {600, rgbOf(110, 255, 0)},  {800, rgbOf(255, 150, 0)},  {1000, rgbOf(255, 197, 197)},
                                 {1023, rgbOf(255, 254, 254)}};
    for (const PaletteCase& c : cases)
        EXPECT_EQ(palette[c.entry], c.colour) << c.entry;
    const std::vector<uint32_t> grey = temperaturePalette(0);
    ASSERT_EQ(grey.size(), 256u);
    EXPECT_EQ(grey[127], rgbOf(127, 127, 127));
}

// A temperature, its range, and the entry expected in the palettes of 256 and 1024 colours.
struct EntryCase {
    double t, min, max;
    int grey, colour;
};

TEST(TemperaturePalette, RangeRules)
{
    // Halfway in 20 to 40, 10 * 255 / 20 = 127.5 is cut to 127 and 10 * 1023 / 20 = 511.5 to 511.
    // Values outside the range take the first or last entry, and NaN takes entry 0. An empty range
    // makes the scale infinite and also gives 0, even for 99. The 1e30 must be limited before it
    // becomes an int, which cannot hold it.
    const EntryCase cases[] = {{30, 20, 40, 127, 511}, {40, 20, 40, 255, 1023}, {90, 20, 40, 255, 1023},
                               {20, 20, 40, 0, 0},     {-5, 20, 40, 0, 0},      {NAN, 20, 40, 0, 0},
                               {25, 25, 25, 0, 0},     {99, 25, 25, 0, 0},      {1e30, 20, 40, 255, 1023}};
    for (const EntryCase& c : cases) {
        EXPECT_EQ(temperatureEntry(c.t, c.min, 255 / (c.max - c.min), 255), c.grey) << c.t;
        EXPECT_EQ(temperatureEntry(c.t, c.min, 1023 / (c.max - c.min), 1023), c.colour) << c.t;
    }
}

TEST(TemperaturePicture, RendersEveryPixelThroughThePalette)
{
    // Row by row: 30 is halfway, 45 lies above the range and 10 below it. In the colour palette
    // they take entries 511, 1023 and 0.
    const float temps[4] = {30, 45, 10, NAN};
    std::unique_ptr<Gdiplus::Bitmap> colour(TemperaturePicture::create(temps, 2, 2, 20, 40, 1));
    ASSERT_TRUE(colour);
    Gdiplus::Color c;
    colour->GetPixel(0, 0, &c);
    EXPECT_EQ(c.GetValue(), rgbOf(0, 255, 0));
    colour->GetPixel(1, 0, &c);
    EXPECT_EQ(c.GetValue(), rgbOf(255, 254, 254));
    colour->GetPixel(0, 1, &c);
    EXPECT_EQ(c.GetValue(), 0u);
    std::unique_ptr<Gdiplus::Bitmap> grey(TemperaturePicture::create(temps, 2, 2, 20, 40, 0));
    grey->GetPixel(0, 0, &c);
    EXPECT_EQ(c.GetValue(), rgbOf(127, 127, 127));
    // Without temperatures there is no bitmap, and the caller gets null.
    EXPECT_EQ(TemperaturePicture::create(nullptr, 2, 2, 20, 40, 0), nullptr);
}

class Folder : public ::testing::Test {
protected:
    // Must run before a ResultData is built on the folder. A failed ASSERT leaves just this
    // function, and the test that called it goes on.
    void write(int count)
    {
        spec = surveySpec(count);
        ASSERT_TRUE(writeConvertedFolder(dir.path(), spec));
    }
    // Each temperature is rounded to hundredths before it is added, so the expected mean is that
    // of values with two decimals.
    double frameMean(int picture) const
    {
        double sum = 0;
        for (int y = 0; y < spec.frameHeight; ++y)
            for (int x = 0; x < spec.frameWidth; ++x)
                sum += std::lround(frameTemperature(picture, x, y) * 100) / 100.0;
        return sum / (spec.frameWidth * spec.frameHeight);
    }
    TempDir dir{L"tpic"};
    ConvertedFolderSpec spec;
};

// The colour of palette `type` that the frame's temperature at (x, y) takes
// between `min` and `max`, as blue, green, red.
cv::Vec3b expectedColour(int type, double t, double min, double max)
{
    const std::vector<uint32_t> palette = temperaturePalette(type);
    const int top = static_cast<int>(palette.size()) - 1;
    // The scale spreads the range over the last index, 255 or 1023, so `max` itself lands on the
    // last colour. The packed colour is then split with blue first, the channel order OpenCV uses.
    const uint32_t c = palette[temperatureEntry(t, min, top / (max - min), top)];
    return cv::Vec3b(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// Kept outside the function so that the lambda handed to the main window operations can read it
// without a capture.
int chosenInfraredType = 0;

// Renders picture 0 as the main window's infrared type `type` selects.
void renderWithInfraredType(const ResultData& data, int type, double min, double max)
{
    chosenInfraredType = type;
    MainWindowOperations ops{};
    ops.getInfraredType = [] { return chosenInfraredType; };
    setMainWindowOperations(ops);
    // EXPECT and not ASSERT, so that a failed save still reaches the next line, which removes the
    // palette choice before other tests run.
    EXPECT_TRUE(data.saveTemperaturePicture(0, min, max));
    setMainWindowOperations(MainWindowOperations{});
}

// Takes the worst channel and not a sum, so a limit on the result holds for blue, green and red
// alike.
int largestChannelDifference(const cv::Vec3b& a, const cv::Vec3b& b)
{
    int largest = 0;
    for (int k = 0; k < 3; ++k)
        largest = std::max(largest, std::abs(int(a[k]) - int(b[k])));
    return largest;
}

TEST_F(Folder, SavesTheRenderedPictureInTheChosenPalette)
{
    write(1);
    ResultData data(dir.path().c_str());
    ASSERT_TRUE(data.isAvailable());
    wchar_t* path = nullptr;
    ASSERT_GT(data.getFilePath(0, 1, &path), 0);
    const std::wstring picturePath(path);
    // getFilePath hands over an array that the caller must delete, so the path is copied into a
    // string first.
    delete[] path;
    EXPECT_EQ(picturePath, dir.file(L"T00001IR.JPG"));

    // Frame 0 runs from 20.0 to 27.98; over 20 to 28 the columns sweep the
    // palettes, where the colour entries (blue, green, red) and the grey
    // ones lie far apart.
    const double min = 20, max = 28;
    const int columns[] = {4, 16, 28};
    const int row = 12;
    cv::Mat pictures[2];
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        renderWithInfraredType(data, type, min, max);
        // Both palettes are saved to the same file, so each picture is loaded before the next
        // render replaces it.
        pictures[type] = Graphics::loadCVImage(picturePath.c_str());
        ASSERT_EQ(pictures[type].cols, spec.frameWidth);
        ASSERT_EQ(pictures[type].rows, spec.frameHeight);
        for (int x : columns) {
            const cv::Vec3b seen = pictures[type].at<cv::Vec3b>(row, x);
            const cv::Vec3b colour = expectedColour(type, frameTemperature(0, x, row), min, max);
            const cv::Vec3b other = expectedColour(1 - type, frameTemperature(0, x, row), min, max);
            // A check on the test itself: the two palettes must differ by more than 90 here, so
            // that a picture within 40 of the right colour cannot also be within 40 of the wrong
            // one.
            ASSERT_GT(largestChannelDifference(colour, other), 90) << x;
            // JPEG blurs colour between neighbouring columns.
            EXPECT_LE(largestChannelDifference(seen, colour), 40) << x;
        }
    }
    // The limits above would by themselves allow the two pictures to come within little more than
    // 10 of each other (90 - 40 - 40); this asks for a clear difference.
    for (int x : columns)
        EXPECT_GT(largestChannelDifference(pictures[0].at<cv::Vec3b>(row, x), pictures[1].at<cv::Vec3b>(row, x)), 60)
            << x;

    // A range above every value renders black in either palette.
    renderWithInfraredType(data, 1, 100, 200);
    // countNonZero takes a single channel, so reshape lays the three colours side by side. Values
    // up to 8 pass as black to allow for JPEG noise.
    EXPECT_EQ(cv::countNonZero(Graphics::loadCVImage(picturePath.c_str()).reshape(1) > 8), 0);

    // A frame that cannot be read writes nothing.
    ASSERT_TRUE(writeFileBytes(dir.file(L"T00001IR.dat"), "short"));
    // The picture from the earlier renders is removed first; otherwise its presence would say
    // nothing about the failed save.
    DeleteFileW(picturePath.c_str());
    EXPECT_FALSE(data.saveTemperaturePicture(0, 20, 40));
    EXPECT_FALSE(existFile(picturePath.c_str()));
}

TEST_F(Folder, StatisticsPassOverUnreadableFramesButCountThem)
{
    write(2);
    ASSERT_TRUE(writeFileBytes(dir.file(L"T00002IR.dat"), datFrameBytes(100, 100, {1, 2})));
    ResultData data(dir.path().c_str());
    ASSERT_EQ(data.getDataCount(), 2);
    // The unreadable second frame does not pull the minimum down to 0, but it still counts in the
    // average, which is the first frame's mean divided by 2.
    EXPECT_NEAR(data.getTempMin(), 20.0, 1e-4);
    EXPECT_NEAR(data.getTempMax(), frameTemperature(0, spec.frameWidth - 1, spec.frameHeight - 1), 0.006);
    EXPECT_NEAR(data.getTempAverage(), frameMean(0) / 2, 1e-4);
}

// Statistics of a folder without a readable frame used to stay unset.
TEST_F(Folder, StatisticsWithoutReadableFramesAreZero)
{
    write(2);
    for (const wchar_t* name : {L"T00001IR.dat", L"T00002IR.dat"})
        ASSERT_TRUE(writeFileBytes(dir.file(name), "x"));
    ResultData data(dir.path().c_str());
    ASSERT_EQ(data.getDataCount(), 2);
    EXPECT_EQ(data.getTempMin(), 0);
    EXPECT_EQ(data.getTempMax(), 0);
    EXPECT_EQ(data.getTempAverage(), 0);
}

TEST(HotspotTemperature, LooksOnlyInsideTheFrame)
{
    // Each pixel holds its own index x + 8 * y, so the hottest one is the window's last pixel to
    // the right and bottom.
    std::vector<float> frame(8 * 6);
    for (int k = 0; k < 48; ++k)
        frame[k] = static_cast<float>(k);
    // At (0, 0) only the 4 x 4 pixels up to (3, 3) count.
    EXPECT_EQ(hottestPixelAround(frame.data(), 8, 6, 0, 0), 3 + 8 * 3);
    // The window reaches three pixels right and down: from (4, 2) to (7, 5), the frame's last
    // pixel.
    EXPECT_EQ(hottestPixelAround(frame.data(), 8, 6, 4, 2), 7 + 8 * 5);
    // Outside the frame: only the window's pixels inside it, or nothing.
    EXPECT_EQ(hottestPixelAround(frame.data(), 8, 6, 9, -2), 7 + 8 * 1);
    // With no pixel in reach the result is 0, which is also the index of the first pixel.
    EXPECT_EQ(hottestPixelAround(frame.data(), 8, 6, 100, 100), 0);
}

TEST_F(Folder, HotspotTemperaturesFromTheFrame)
{
    write(1);
    ResultData data(dir.path().c_str());
    ASSERT_TRUE(data.isAvailable());
    // A picture without hotspots gives null and not an empty array.
    EXPECT_EQ(data.getHotspotTemperatures(0), nullptr);
    data.addHotspot(0, 0, 0, Candidate);
    data.addHotspot(0, 10, 5, Candidate);
    data.addHotspot(0, -50, 3, Candidate);
    // The frame grows warmer to the right and downward, so the hottest pixel near (0, 0) is (3,
    // 3), and near (10, 5) it is (13, 8). The 0.006 allows for values stored in hundredths.
    EXPECT_NEAR(data.getHotspotTemperature(HotspotNumber{0, 0}), frameTemperature(0, 3, 3), 0.006);
    EXPECT_NEAR(data.getHotspotTemperature(HotspotNumber{0, 1}), frameTemperature(0, 13, 8), 0.006);
    // Hotspot 2 lies too far left of the frame to reach a pixel, and hotspot 3 does not exist;
    // both give 0.
    EXPECT_EQ(data.getHotspotTemperature(HotspotNumber{0, 2}), 0);
    EXPECT_EQ(data.getHotspotTemperature(HotspotNumber{0, 3}), 0);
    std::unique_ptr<float[]> all(data.getHotspotTemperatures(0));
    ASSERT_TRUE(all);
    EXPECT_NEAR(all[1], frameTemperature(0, 13, 8), 0.006);
    EXPECT_EQ(all[2], 0);
}

TEST_F(Folder, PanelTemperaturesRoundTrip)
{
    write(3);
    ResultData data(dir.path().c_str());
    ASSERT_TRUE(data.isAvailable());
    const std::wstring file = dir.file(L"panel.txt");
    // Picture 0 is sound, 1 has a maximum below absolute zero, 2 has no values, and 7 is beyond
    // the three pictures. Neither these nor the last line make the load fail.
    ASSERT_TRUE(writeFileBytes(file, "threshold:12.500000\n"
                                     "id:0,max:40.5,min:20.25,ave:30.0\n"
                                     "id:1,max:-300,min:1,ave:2\n"
                                     "id:2,max:NaN,min:NaN,ave:NaN\n"
                                     "id:7,max:50,min:10,ave:20\n"
                                     "garbage\n"));
    EXPECT_TRUE(data.loadTempdata(file.c_str()));
    EXPECT_FLOAT_EQ(mainWindowOperations().getThresholdTemp(), 12.5f);
    // The panel totals are read after setTemp. Picture 0 alone has usable values, so the totals
    // equal its own.
    data.setTemp();
    EXPECT_FLOAT_EQ(data.getPanelTempMax(), 40.5f);
    EXPECT_FLOAT_EQ(data.getPanelTempMin(), 20.25f);
    EXPECT_FLOAT_EQ(data.getPanelTempAverage(), 30.0f);

    const std::wstring saved = dir.file(L"saved.txt");
    ASSERT_TRUE(data.savePanelTemp(saved.c_str()));
    // One bad value voids a picture's whole entry: the -300 turns the minimum and average of
    // picture 1 into NaN as well. Id 7 is not written.
    EXPECT_EQ(readFileBytes(saved), "threshold:12.500000\r\n"
                                    "id:0,max:40.500000,min:20.250000,ave:30.000000\r\n"
                                    "id:1,max:NaN,min:NaN,ave:NaN\r\n"
                                    "id:2,max:NaN,min:NaN,ave:NaN\r\n");
    const std::wstring add = dir.file(L"AddDataInfo.csv");
    ASSERT_TRUE(data.saveAddData(add.c_str()));
    // The last two numbers are the panel average 30 and that average plus the threshold, 30 + 12.5
    // = 42.5.
    EXPECT_EQ(readFileBytes(add), "3\r\n0\r\n30.000000\r\n42.500000\r\n");

    // A missing file also clears what was loaded before: the threshold becomes -1 and the panel
    // averages NaN, so values of an earlier file do not linger.
    EXPECT_FALSE(data.loadTempdata(dir.file(L"none.txt").c_str()));
    EXPECT_FLOAT_EQ(mainWindowOperations().getThresholdTemp(), -1.0f);
    data.setTemp();
    EXPECT_TRUE(std::isnan(data.getPanelTempAverage()));
    EXPECT_TRUE(std::isnan(data.getPanelAveTemp(0)));
    EXPECT_EQ(data.getHotspotTemp(0), 0);
}

}  // namespace
