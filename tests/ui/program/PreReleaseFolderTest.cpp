// A folder of the pre-release recording format (radiometric JPEG frames of
// panel rows and a result file) opened in the program through its folder
// button: detection with panel detection gives every picture its own panel
// picture and the polygons of its own frame, and the colour scale renders
// the pictures that the program makes from the frames, as it does for a
// converted folder, and comes back with them at the next opening.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "DataFolder.h"
#include "GdiplusSession.h"
#include "PanelFrames.h"
#include "ProgramRun.h"
#include "RawFolder.h"
#include "ResultData.h"
#include "ResultJson.h"
#include "TempDir.h"
#include "UiDriver.h"

namespace {

// Detection dialog: the threshold shown, "季節:冬", "解析開始", "パネルを検出する".
const int kThreshold = 10024;
const int kWinter = 10029;
const int kStart = 10021;
const int kDetectPanels = 10030;
const int kPictures = 3;

// Away from the busy temporary folder, where the folder chooser finds it.
std::wstring quietFolder(const wchar_t* name)
{
    wchar_t base[MAX_PATH] = {};
    GetEnvironmentVariableW(L"LOCALAPPDATA", base, MAX_PATH);
    return std::wstring(base) + L"\\veltarion-prerelease-" + std::to_wstring(GetCurrentProcessId()) + L"-" + name;
}

std::wstring numbered(const wchar_t* format, int n)
{
    wchar_t name[32];
    swprintf(name, 32, format, n);
    return name;
}

// Three frames of panel tables, each turned its own way.
PreReleaseFolderSpec panelFolderSpec()
{
    PreReleaseFolderSpec spec;
    spec.count = kPictures;
    spec.width = 640;
    spec.height = 512;
    const float angles[kPictures] = {0.0f, 2.5f, -2.0f};
    for (int k = 0; k < kPictures; ++k) {
        PanelFrameSpec frame;
        frame.seed = static_cast<std::uint32_t>(k + 1);
        frame.angleDeg = angles[k];
        const cv::Mat t = makePanelFrame(frame).temperature;
        spec.temperatures.emplace_back(t.begin<float>(), t.end<float>());
    }
    return spec;
}

// Every picture's panel polygons as "ResultData.json" stores them.
std::vector<PanelPolygons> storedPolygons(const std::wstring& json)
{
    std::vector<PanelPolygons> out(kPictures);
    picojson::value root;
    if (readJsonFile(json, root) != JsonRead::Ok)
        return out;
    for (int i = 0; i < kPictures; ++i) {
        try {
            out[i] = getPanels(i, root);
        } catch (const ParseError&) {
        }
    }
    return out;
}

class PreReleaseFolder : public testing::Test {
protected:
    void SetUp() override
    {
        const PreReleaseFolderSpec spec = panelFolderSpec();
        for (const std::wstring* path : {&folder, &alone}) {
            removeTree(*path);
            ASSERT_TRUE(CreateDirectoryW(path->c_str(), nullptr));
            ASSERT_TRUE(writePreReleaseFolder(*path, spec));
        }
        ASSERT_TRUE(run.start());
        ASSERT_TRUE(run.openFolder(folder));
        ASSERT_TRUE(run.idle());
        ui::setTopmost(run.mainWindow, true);
    }
    void TearDown() override
    {
        run.program.kill();
        for (const std::wstring* path : {&folder, &alone, &other})
            removeTree(*path);
    }

    HWND visible(const wchar_t* windowClass, const wchar_t* text) const
    {
        ui::Match match = ui::byClass(windowClass, text);
        match.visibleOnly = true;
        return ui::find(run.mainWindow, match);
    }
    std::wstring cacheFile(const std::wstring& name) const { return folder + L"\\cache\\" + name; }
    std::vector<std::string> renderedPictures() const
    {
        std::vector<std::string> pictures;
        for (int k = 1; k <= kPictures; ++k)
            pictures.push_back(readFileBytes(cacheFile(numbered(L"t%05dir_IR.JPG", k))));
        return pictures;
    }

    std::wstring folder = quietFolder(L"flight");
    // The same frames, detected in this process one picture at a time.
    std::wstring alone = quietFolder(L"alone");
    std::wstring other = quietFolder(L"other");
    ProgramRun run;
};

// Every picture's panel picture was "<folder>\.JPG": the parallel detection
// saved and reloaded each grey rendering at that one path, so that a
// picture could get another's panels, and all showed one panel picture.
TEST_F(PreReleaseFolder, DetectionWithPanelsGivesEachPictureItsOwnPolygons)
{
    HWND analyse = visible(L"Button", L"ホットスポット解析");
    ASSERT_TRUE(analyse && ui::click(analyse));
    HWND dialog = run.program.waitForWindow(L"#32770", L"ホットスポット検出");
    ASSERT_NE(dialog, nullptr);
    HWND panels = ui::find(dialog, ui::byId(kDetectPanels));
    ASSERT_TRUE(panels && ui::click(panels));
    ASSERT_TRUE(ui::waitUntil([&] { return ui::isChecked(panels); }, 5000));
    ASSERT_TRUE(ui::click(ui::find(dialog, ui::byId(kWinter))));
    ASSERT_TRUE(ui::waitUntil([&] { return ui::text(ui::find(dialog, ui::byId(kThreshold))) == L"10.0"; }, 5000));
    ASSERT_TRUE(ui::click(ui::find(dialog, ui::byId(kStart))));
    ASSERT_TRUE(ui::waitUntil([&] { return !IsWindow(dialog); }, 10000));
    ASSERT_TRUE(run.idle());
    const std::vector<PanelPolygons> detected = storedPolygons(folder + L"\\ResultData.json");

    {
        GdiplusSession gdiplus;
        ResultData data(alone.c_str());
        ASSERT_TRUE(data.isAvailable());
        ASSERT_EQ(data.getDataCount(), kPictures);
        data.setPanelDetection(true);
        for (int i = 0; i < kPictures; ++i)
            data.detectHotspot(i, 20);
    }
    const std::vector<PanelPolygons> expected = storedPolygons(alone + L"\\ResultData.json");
    for (int i = 0; i < kPictures; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(expected[i].empty()) << "the frame shows panel tables";
        EXPECT_EQ(detected[i], expected[i]);
    }
    EXPECT_NE(expected[0], expected[1]);

    // Each picture's own panel picture, in the cache beside its rendering;
    // the HOME panel offers them.
    std::vector<std::string> panelPictures;
    for (int k = 1; k <= kPictures; ++k) {
        panelPictures.push_back(readFileBytes(cacheFile(numbered(L"T%05dPN.JPG", k))));
        EXPECT_FALSE(panelPictures.back().empty()) << k;
    }
    EXPECT_NE(panelPictures[0], panelPictures[1]);
    EXPECT_EQ(GetFileAttributesW((folder + L"\\.JPG").c_str()), INVALID_FILE_ATTRIBUTES);
    HWND contour = visible(L"Button", L"輪郭画像");
    ASSERT_NE(contour, nullptr);
    EXPECT_TRUE(ui::waitUntil([&] { return ui::isEnabled(contour); }, 5000));
}

// The colour scale and the display type changed nothing in a pre-release
// folder and were not saved, though the program renders its pictures.
TEST_F(PreReleaseFolder, AColourScaleEditRendersThePicturesAndComesBackAtTheNextOpening)
{
    const std::vector<std::string> before = renderedPictures();
    for (const std::string& picture : before)
        ASSERT_FALSE(picture.empty());
    HWND scale = ui::find(run.mainWindow, ui::byClass(L"Button", L"色合い"));
    ASSERT_NE(scale, nullptr);
    HWND upper = ui::find(scale, ui::byClassRect(L"Edit", 0, 24, 60, 24));
    ASSERT_NE(upper, nullptr);
    SIZE field = ui::clientSize(upper);
    ASSERT_TRUE(ui::sendClick(upper, field.cx / 2, field.cy / 2));
    ui::setText(upper, L"60.00");
    ASSERT_TRUE(ui::sendKey(upper, VK_RETURN));
    const std::wstring range = cacheFile(L"TempRange.txt");
    EXPECT_TRUE(ui::waitUntil([&] { return readFileBytes(range).find(",max:60,") != std::string::npos; }, 60000, 100))
        << readFileBytes(range);
    ASSERT_TRUE(run.idle());
    const std::vector<std::string> edited = renderedPictures();
    for (int k = 0; k < kPictures; ++k)
        EXPECT_NE(edited[k], before[k]) << "picture " << k << " rendered over the new range";

    // Another folder, then this one again: the scale and the pictures stay.
    {
        GdiplusSession gdiplus;
        removeTree(other);
        ASSERT_TRUE(CreateDirectoryW(other.c_str(), nullptr));
        ASSERT_TRUE(writeConvertedFolder(other, surveySpec(2)));
    }
    ASSERT_TRUE(run.openFolder(other));
    ASSERT_TRUE(run.idle());
    ASSERT_TRUE(run.openFolder(folder));
    ASSERT_TRUE(run.idle());
    EXPECT_EQ(ui::text(upper), L"60.00");
    EXPECT_EQ(renderedPictures(), edited);

    // The colour radio renders them in colour and is saved too.
    HWND colour = visible(L"Button", L"カラー");
    ASSERT_TRUE(colour && ui::click(colour));
    EXPECT_TRUE(ui::waitUntil([&] { return readFileBytes(range).find("typ:1") != std::string::npos; }, 60000, 100))
        << readFileBytes(range);
    ASSERT_TRUE(run.idle());
    GdiplusSession gdiplus;
    Gdiplus::Bitmap picture(cacheFile(L"t00001ir_IR.JPG").c_str());
    bool coloured = false;
    for (UINT y = 0; y < picture.GetHeight() && !coloured; y += 16)
        for (UINT x = 0; x < picture.GetWidth() && !coloured; x += 16) {
            Gdiplus::Color c;
            picture.GetPixel(x, y, &c);
            coloured = std::abs(c.GetR() - c.GetB()) > 40;
        }
    EXPECT_TRUE(coloured);
}

}  // namespace
