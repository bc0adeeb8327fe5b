// Rendering the temperature pictures and the picture-position jobs on the
// real main window with a generated folder.
#include <windows.h>

#include <string>
#include <vector>

#include "ControlPanel.h"
#include "FileUtil.h"
#include "Graphics.h"
#include "Globals.h"
#include "MainCanvas.h"
#include "MainWindow.h"
#include "PictureCache.h"
#include "ProgramFixture.h"
#include "Resource.h"
#include "ResultData.h"
#include "TempPictures.h"

namespace {

// The helpers work on the folder a test has opened. Write times serve as the sign that a picture
// was rendered again, so nothing needs to compare pixels.
class TempPictures : public ProgramTest {
protected:
    // One entry for each picture, in picture order, so that two lists can be compared by index. A
    // picture without a file gets 0.
    std::vector<ULONGLONG> writeTimes()
    {
        std::vector<ULONGLONG> times;
        for (int i = 0; i < result->getDataCount(); ++i) {
            wchar_t* path = nullptr;
            // The path comes back in an array that is freed here with delete[]; for a path still
            // null that does nothing.
            result->getFilePath(i, 1, &path);
            WIN32_FILE_ATTRIBUTE_DATA data{};
            ULONGLONG t = 0;
            if (path && GetFileAttributesExW(path, GetFileExInfoStandard, &data))
                t = (static_cast<ULONGLONG>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                    data.ftLastWriteTime.dwLowDateTime;
            times.push_back(t);
            delete[] path;
        }
        return times;
    }
    void touchWholePictures()
    {
        for (bool infrared : {false, true}) {
            std::wstring path = result->getWholePictureFileName(infrared);
            // In a helper ASSERT_TRUE leaves only the helper; the calling test runs on with the
            // failure recorded.
            ASSERT_TRUE(saveJpegLike(path));
        }
    }
    static bool saveJpegLike(const std::wstring& path)
    {
        Gdiplus::Bitmap bitmap(4, 4, PixelFormat32bppARGB);
        CLSID png;
        return Graphics::GetEncoderClsid(L"image/png", &png) >= 0 &&
               bitmap.Save(path.c_str(), &png, nullptr) == Gdiplus::Ok;
    }
    // The main window's descendant button with this text.
    HWND descendant(const wchar_t* text)
    {
        // Carries the text in and the window out through the one LPARAM, since a callback for
        // EnumChildWindows cannot capture.
        struct Search {
            const wchar_t* text;
            HWND found;
        } search{text, nullptr};
        EnumChildWindows(
            window->getHandle(),
            [](HWND child, LPARAM data) -> BOOL {
                Search* s = reinterpret_cast<Search*>(data);
                if (windowText(child) != s->text)
                    return TRUE;
                // FALSE ends the enumeration, so the first match wins; without a match found stays
                // null.
                s->found = child;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found;
    }
    InternalPositionInfo position(int i)
    {
        InternalPositionInfo p{};
        result->getPosition(i, &p);
        return p;
    }
};

TEST_F(TempPictures, DefaultRenderingTouchesOnlyMissingFiles)
{
    openFolder(6);
    window->createDefaultTempPictures();
    std::vector<ULONGLONG> first = writeTimes();
    for (ULONGLONG t : first)
        EXPECT_NE(t, 0u);
    // One picture lost: only it is rendered again.
    wchar_t* lost = nullptr;
    result->getFilePath(2, 1, &lost);
    ASSERT_TRUE(DeleteFileW(lost));
    delete[] lost;
    // Keeps the two passes apart in time, so that a file written again cannot carry its old write
    // time.
    Sleep(20);
    window->createDefaultTempPictures();
    std::vector<ULONGLONG> second = writeTimes();
    for (int i = 0; i < result->getDataCount(); ++i)
        if (i == 2)
            EXPECT_NE(second[i], 0u);
        else
            EXPECT_EQ(second[i], first[i]) << i;
}

TEST_F(TempPictures, ColourScaleRenderingRendersEveryPicture)
{
    openFolder(4);
    window->createDefaultTempPictures();
    std::vector<ULONGLONG> first = writeTimes();
    Sleep(20);
    window->createTempPictures();
    std::vector<ULONGLONG> second = writeTimes();
    // Greater, not merely different from 0: files that already exist are rendered again here,
    // unlike with createDefaultTempPictures.
    for (int i = 0; i < result->getDataCount(); ++i)
        EXPECT_GT(second[i], first[i]) << i;
}

TEST_F(TempPictures, RenderingWhileVisiblePicturesAreShownOutdatesCachedRenderings)
{
    openFolder(4);
    window->createDefaultTempPictures();
    // HOME shows the visible pictures (the radios set without their redraw).
    for (int id : {118, 119}) {
        wchar_t label[Resource::kStringSize];
        HWND radio = descendant(Resource::getString(id, label));
        ASSERT_NE(radio, nullptr) << id;
        // BM_SETCHECK changes the button without the click notification to its parent.
        SendMessageW(radio, BM_SETCHECK, id == 118 ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    ASSERT_EQ(window->getControlPanel()->getPictureType(), 0);
    // Infrared renderings left in the cache, as an earlier infrared view or
    // hotspot correction's frames leave them.
    MainCanvas* canvas = window->getMainCanvas();
    canvas->drawPictureAll(1);
    int inView = 0;
    // Counts the pictures that are not excluded from the view, which are the ones the canvas has
    // to load.
    for (int i = 0; i < result->getDataCount(); ++i)
        inView += window->excludePicture(i, 1) ? 0 : 1;
    ASSERT_GT(inView, 0);
    // The range is narrowed by 1 at each end, so the infrared files change while their old
    // renderings are still cached.
    window->createTempPictures(result->getTempMin() + 1, result->getTempMax() - 1, true);
    // Read after the rendering, so that only the loads of the drawing count. A rendering wrongly
    // taken from the cache would make the difference smaller than inView.
    const unsigned long before = Picdat.loadCount();
    canvas->drawPictureAll(1);
    EXPECT_EQ(Picdat.loadCount() - before, static_cast<unsigned long>(inView));
}

TEST_F(TempPictures, DisplayTypeDeletesTheComposites)
{
    openFolder(3);
    window->createDefaultTempPictures();
    // Puts files at both composite names first, since otherwise their absence after the change
    // would prove nothing.
    touchWholePictures();
    std::vector<ULONGLONG> first = writeTimes();
    Sleep(20);
    window->InfraredTypeSelect(1);
    for (bool infrared : {false, true})
        EXPECT_FALSE(existFile(result->getWholePictureFileName(infrared))) << infrared;
    std::vector<ULONGLONG> second = writeTimes();
    for (int i = 0; i < result->getDataCount(); ++i)
        EXPECT_GT(second[i], first[i]) << i;
}

TEST_F(TempPictures, JobsOfAnEmptyRunFinish)
{
    // No folder: every job reports 100 at once, so its dialog closes.
    ProgressBar::Parameters parameters;
    TempPictureRequest request{0, 1, 1};
    parameters.data = &request;
    for (ProgressBar::JobFunction job : {tempPictureJob, defaultPositionJob, resetPositionJob}) {
        // Cleared before each job, or the 100 of the one before would pass for its result.
        parameters.progress = 0;
        job(&parameters);
        EXPECT_EQ(parameters.progress.load(), 100);
    }
}

TEST_F(TempPictures, PositionResetKeepsHeightAndDirectionUnlessShiftIsHeld)
{
    openFolder(5);
    std::vector<InternalPositionInfo> gps;
    for (int i = 0; i < result->getDataCount(); ++i)
        gps.push_back(position(i));
    // Differs from the loaded position in all four values, so each one shows whether the reset
    // restored it.
    InternalPositionInfo moved = gps[1];
    moved.x += 40;
    moved.y -= 30;
    moved.height *= 2;
    moved.direction += 0.5;
    std::wstring positions = cacheFile(L"Result_Position_Data.txt");
    struct Case {
        bool shift;
        bool restoresHeightAndDirection;
    } cases[] = {{false, false}, {true, true}};
    for (const Case& c : cases) {
        // Set again for each case, because the reset of the first has already changed picture 1.
        result->setPosition(1, &moved);
        ASSERT_TRUE(result->savePositionInfo());
        BYTE keys[256];
        GetKeyboardState(keys);
        // The high bit, 0x80, marks a key as held in the thread's key table, which GetKeyState
        // reads.
        keys[VK_SHIFT] = c.shift ? 0x80 : 0;
        SetKeyboardState(keys);
        std::vector<std::wstring> texts, captions;
        {
            BoxAnswerer answers({IDYES});
            window->button_InitPictureOnClicked();
            // Copied out because the answerer is gone after this block.
            texts = answers.texts();
            captions = answers.captions();
        }
        keys[VK_SHIFT] = 0;
        SetKeyboardState(keys);
        wchar_t expected[Resource::kStringSize];
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts[0], Resource::getString(141, expected));
        EXPECT_EQ(captions[0], Resource::getString(140, expected));
        // Read before setDefaultDirection below overwrites the stored direction, so the later
        // comparison has the reset's own result on one side.
        InternalPositionInfo now = position(1);
        EXPECT_DOUBLE_EQ(now.x, gps[1].x) << c.shift;
        EXPECT_DOUBLE_EQ(now.y, gps[1].y) << c.shift;
        EXPECT_DOUBLE_EQ(now.height, c.restoresHeightAndDirection ? gps[1].height : moved.height) << c.shift;
        if (c.restoresHeightAndDirection) {
            // The direction comes from the panel rows afresh.
            result->setDefaultDirection(1);
            EXPECT_NEAR(now.direction, position(1).direction, 1e-9);
        } else {
            EXPECT_NEAR(now.direction, moved.direction, 1e-9);
        }
        // Deleted before the job: the reset does not read the moved positions back.
        EXPECT_FALSE(existFile(positions.c_str())) << c.shift;
    }
}

TEST_F(TempPictures, PositionResetAnsweredNoChangesNothing)
{
    openFolder(3);
    InternalPositionInfo moved = position(0);
    moved.x += 10;
    result->setPosition(0, &moved);
    // Saved first, so that the file's survival after No can be checked.
    ASSERT_TRUE(result->savePositionInfo());
    {
        BoxAnswerer answers({IDNO});
        window->button_InitPictureOnClicked();
    }
    EXPECT_DOUBLE_EQ(position(0).x, moved.x);
    EXPECT_TRUE(existFile(cacheFile(L"Result_Position_Data.txt").c_str()));
}

}  // namespace
