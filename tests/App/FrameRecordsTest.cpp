// Folders with frames that the drone or the disk damaged, opened through the
// folder button's path on the real main window: every picture keeps its own
// frame and position, and the operator is told what cannot be used.
#include <windows.h>

#include <string>
#include <vector>

#include "Globals.h"
#include "MainWindow.h"
#include "Plant.h"
#include "ProgramFixture.h"
#include "RawFolder.h"
#include "Resource.h"
#include "ResultData.h"
#include "TiffConverter.h"
#include "WindowTestSupport.h"

namespace {

std::wstring text(int id)
{
    wchar_t buffer[Resource::kStringSize];
    return Resource::getString(id, buffer);
}

std::wstring gpsError(int pictureNumber, const wchar_t* values)
{
    return L"画像 " + std::to_wstring(pictureNumber) + L" の GPS 情報が不正です。\n不正な値: " + values;
}

// Where the open folder places its pictures and how large it draws them.
struct Placement {
    int infraredWidth = 0, infraredHeight = 0;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    std::vector<InternalPositionInfo> positions;
    std::vector<double> metresPerPixel;
};

Placement placementOfOpenFolder()
{
    Placement p;
    p.infraredWidth = result->getInfraredWidth();
    p.infraredHeight = result->getInfraredHeight();
    result->getDataAreaSize2(&p.minX, &p.minY, &p.maxX, &p.maxY);
    for (int i = 0; i < result->getDataCount(); ++i) {
        InternalPositionInfo position{};
        result->getPosition(i, &position);
        p.positions.push_back(position);
        p.metresPerPixel.push_back(result->pixelToMeter(i, 1));
    }
    return p;
}

void expectSamePosition(const InternalPositionInfo& a, const InternalPositionInfo& b, int i)
{
    EXPECT_NEAR(a.x, b.x, 1e-9) << "picture " << i;
    EXPECT_NEAR(a.y, b.y, 1e-9) << "picture " << i;
    EXPECT_NEAR(a.direction, b.direction, 1e-9) << "picture " << i;
    EXPECT_NEAR(a.height, b.height, 1e-9) << "picture " << i;
}

class FrameRecords : public ProgramTest {};

// A frame without a usable date used to give a line that the reader refused:
// every later picture showed its frames at the next frame's position, and
// the last frame was dropped.
TEST_F(FrameRecords, UndatedFramesKeepTheirPlaceAndEveryOtherPictureIsPlacedAsBefore)
{
    RawFolderSpec spec;
    spec.count = 7;
    const std::wstring wholePath = emptyDirectory(L"whole");
    ASSERT_TRUE(writeRawFolder(wholePath, spec));
    spec.faults = {RawFrameFault::None, RawFrameFault::None, RawFrameFault::NoDateTimeOriginal,
                   RawFrameFault::ShortDateTimeOriginal, RawFrameFault::ClockNeverSet};
    const std::wstring faultyPath = emptyDirectory(L"undated");
    ASSERT_TRUE(writeRawFolder(faultyPath, spec));

    EXPECT_TRUE(openTellingBoxes(wholePath).empty());
    ASSERT_NE(result, nullptr);
    const Placement whole = placementOfOpenFolder();
    EXPECT_TRUE(openTellingBoxes(faultyPath).empty());
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(std::wstring(result->getDataPath()), faultyPath);
    ASSERT_EQ(result->getDataCount(), spec.count);
    const Placement faulty = placementOfOpenFolder();
    for (int i = 0; i < spec.count; ++i) {
        expectSamePosition(faulty.positions[i], whole.positions[i], i);
        int w = 0, h = 0;
        float* frame = result->getTempData(i, &w, &h, nullptr);
        ASSERT_NE(frame, nullptr);
        EXPECT_FLOAT_EQ(frame[0], float((rawSample(i, 0, 0) * 4 - 27315) / 100.0)) << "picture " << i;
        delete[] frame;
    }
    EXPECT_DOUBLE_EQ(faulty.minX, whole.minX);
    EXPECT_DOUBLE_EQ(faulty.maxY, whole.maxY);
}

// A position beyond the Earth's bounds is a missing position: the boxes name
// those pictures, and none other, and the folder is not opened.
TEST_F(FrameRecords, PositionsBeyondTheBoundsAreToldAsMissing)
{
    RawFolderSpec spec;
    spec.count = 7;
    spec.faults = {RawFrameFault::None, RawFrameFault::None, RawFrameFault::LatitudeBeyondPole,
                   RawFrameFault::None, RawFrameFault::InfiniteAltitude};
    const std::wstring path = emptyDirectory(L"pole");
    ASSERT_TRUE(writeRawFolder(path, spec));
    EXPECT_EQ(openTellingBoxes(path),
              (std::vector<std::wstring>{gpsError(3, L"緯度"), gpsError(5, L"高度"), text(147)}));
    EXPECT_EQ(result, nullptr);
}

// A frame file cut short used to leave the folder's infrared size at 0 when
// it was picture 0's, and with it every footprint and pixel size.
TEST_F(FrameRecords, AFirstFrameCutShortIsToldAndTheOthersArePlacedAndDetectedAsInTheWholeFolder)
{
    PlantSpec plantSpec;
    plantSpec.lines = 2;
    plantSpec.shotsPerLine = 2;
    plantSpec.panelHotspotChance = 0.05;
    const PlantTruth plant = makePlant(plantSpec);
    const std::wstring wholePath = emptyDirectory(L"whole"), cutPath = emptyDirectory(L"cut");
    ASSERT_TRUE(writePlantFolder(wholePath, plant));
    ASSERT_TRUE(writePlantFolder(cutPath, plant));
    const std::wstring frame = cutPath + L"\\T00001IR.dat";
    const std::string bytes = readFileBytes(frame);
    ASSERT_TRUE(writeFileBytes(frame, bytes.substr(0, bytes.size() / 2)));

    EXPECT_TRUE(openTellingBoxes(wholePath).empty());
    ASSERT_NE(result, nullptr);
    const Placement whole = placementOfOpenFolder();
    std::vector<std::vector<POINT>> wholeHotspots;
    for (int i = 0; i < result->getDataCount(); ++i) {
        result->detectHotspot(i, 20);
        wholeHotspots.push_back(hotspotsOf(i));
    }

    const std::vector<std::wstring> boxes = openTellingBoxes(cutPath);
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(std::wstring(result->getDataPath()), cutPath);
    EXPECT_EQ(result->getUnreadableFrames(), std::vector<int>{1});
    const Placement cut = placementOfOpenFolder();
    EXPECT_EQ(cut.infraredWidth, whole.infraredWidth);
    EXPECT_EQ(cut.infraredHeight, whole.infraredHeight);
    EXPECT_DOUBLE_EQ(cut.minX, whole.minX);
    EXPECT_DOUBLE_EQ(cut.minY, whole.minY);
    EXPECT_DOUBLE_EQ(cut.maxX, whole.maxX);
    EXPECT_DOUBLE_EQ(cut.maxY, whole.maxY);
    size_t found = 0;
    for (int i = 1; i < result->getDataCount(); ++i) {
        expectSamePosition(cut.positions[i], whole.positions[i], i);
        EXPECT_DOUBLE_EQ(cut.metresPerPixel[i], whole.metresPerPixel[i]) << "picture " << i;
        result->detectHotspot(i, 20);
        const std::vector<POINT> hotspots = hotspotsOf(i);
        ASSERT_EQ(hotspots.size(), wholeHotspots[i].size()) << "picture " << i;
        for (size_t j = 0; j < hotspots.size(); ++j) {
            EXPECT_EQ(hotspots[j].x, wholeHotspots[i][j].x) << "picture " << i;
            EXPECT_EQ(hotspots[j].y, wholeHotspots[i][j].y) << "picture " << i;
        }
        found += hotspots.size();
    }
    EXPECT_GT(found, 0u);
    std::wstring told = text(kUnreadableFramesText);
    const size_t mark = told.find(L"%s");
    ASSERT_NE(mark, std::wstring::npos);
    EXPECT_EQ(boxes, std::vector<std::wstring>{told.replace(mark, 2, L"1")});
}

// However many frames cannot be read, one box names them, and it stays on
// the screen.
TEST_F(FrameRecords, ManyUnreadableFramesAreToldInOneBox)
{
    RawFolderSpec spec;
    spec.count = 40;
    spec.writeLogs = false;
    const std::wstring path = emptyDirectory(L"many");
    ASSERT_TRUE(writeRawFolder(path, spec));
    ASSERT_EQ(TiffConverter::convert(path.c_str(), nullptr), ConvertOk);
    // Every frame but the first and the last: a header and no values.
    for (int k = 2; k < spec.count; ++k) {
        wchar_t name[32];
        swprintf(name, 32, L"\\T%05dIR.dat", k);
        ASSERT_TRUE(writeFileBytes(path + name, std::string("\x20\0\0\0\x18\0\0\0", 8)));
    }
    std::wstring numbers;
    for (int n = 2; n < 32; ++n)
        numbers += (n > 2 ? L"、" : L"") + std::to_wstring(n);
    const std::vector<std::wstring> boxes = openTellingBoxes(path);
    ASSERT_NE(result, nullptr);
    std::wstring told = text(kUnreadableFramesText);
    const size_t mark = told.find(L"%s");
    ASSERT_NE(mark, std::wstring::npos);
    EXPECT_EQ(boxes, std::vector<std::wstring>{told.replace(mark, 2, numbers + L"、…")});
    EXPECT_EQ(result->getUnreadableFrames().size(), 38u);
}

}  // namespace
