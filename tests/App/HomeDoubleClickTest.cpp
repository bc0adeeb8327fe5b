// The HOME double-click on the real main window: picking report hotspots,
// taking them back with Ctrl, and on empty canvas the hand-over to the side
// panel or, with Ctrl+Shift, the position correction from the selection.
#include <windows.h>

#include <cstring>
#include <string>

#include "ControlPanel.h"
#include "Controls.h"
#include "FileUtil.h"
#include "Globals.h"
#include "HotspotLinker.h"
#include "MainWindow.h"
#include "ProgramFixture.h"
#include "Resource.h"
#include "ResultData.h"

namespace {

// Holds Ctrl and Shift (or not) in this thread's key state while it lives.
class Keys {
public:
    Keys(bool ctrl, bool shift)
    {
        GetKeyboardState(saved);
        BYTE state[256];
        std::memcpy(state, saved, sizeof state);
        state[VK_CONTROL] = ctrl ? 0x80 : 0;
        state[VK_SHIFT] = shift ? 0x80 : 0;
        SetKeyboardState(state);
    }
    ~Keys() { SetKeyboardState(saved); }

private:
    BYTE saved[256];
};

std::wstring text(int id)
{
    wchar_t buffer[Resource::kStringSize];
    return Resource::getString(id, buffer);
}

class HomeDoubleClick : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        openFolder(3);
        // Two hotspots in opposite corners of different pictures: two
        // unique hotspots well apart on the canvas.
        result->addHotspot(0, 4, 4, Enabled);
        result->addHotspot(2, 28, 20, Enabled);
        rebuildUnique();
        window->canvasUpdate();
    }

    void rebuildUnique() { rebuildUniqueHotspots(); }
    int uniqueOf(int p, int j) { return uniqueHotspotOf(p, j); }

    // Puts the mouse one pixel beside unique hotspot k.
    void pointAt(int k)
    {
        Vector2D p = result->getAllHotspotPos(k);
        window->gpsPosToPixel(p.x, p.y, &window->mouseX, &window->mouseY);
        window->mouseX += 1;
    }

    // Puts the mouse on the canvas away from every hotspot.
    void pointAtNothing()
    {
        window->mouseX = 2;
        window->mouseY = 2;
        ASSERT_EQ(window->getHotspotId(0, 0), -1);
    }

    bool doubleClick(bool ctrl, bool shift)
    {
        Keys keys(ctrl, shift);
        return window->canvas_Main_DefaultOnDblClick();
    }

    std::string listFile() { return readFileBytes(result->getFileHotspotIdList()); }

    bool modeButtonEnabled(int textId)
    {
        HWND status = window->getControlPanel()->getStatusGroupBox()->getHandle();
        HWND button = findChild(status, L"Button", text(textId).c_str());
        return button && IsWindowEnabled(button);
    }
};

TEST_F(HomeDoubleClick, PickRepickAndTakeBackWithCtrl)
{
    const int a = uniqueOf(0, 0);
    const int b = uniqueOf(2, 0);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    pointAt(a);
    ASSERT_EQ(window->getHotspotId(0, 0), a);
    const double firstRatio = window->getViewRatio();
    EXPECT_TRUE(doubleClick(false, false));
    ASSERT_EQ(window->getHotspotIdListSize(), 1);
    EXPECT_EQ(window->getHotspotIdListId(0), a);
    EXPECT_DOUBLE_EQ(window->getHotspotIdListViewRatio(0), firstRatio);
    EXPECT_EQ(window->hotspotIdList[0].picnum, 0);
    EXPECT_EQ(window->hotspotIdList[0].hotnum, 0);

    pointAt(b);
    EXPECT_TRUE(doubleClick(false, false));
    // A second pick of the first hotspot at another zoom: the entry keeps
    // its place and takes the new ratio.
    window->zoomIn(2, window->mouseX, window->mouseY);
    pointAt(a);
    ASSERT_EQ(window->getHotspotId(0, 0), a);
    const double secondRatio = window->getViewRatio();
    ASSERT_NE(secondRatio, firstRatio);
    EXPECT_TRUE(doubleClick(false, false));
    ASSERT_EQ(window->getHotspotIdListSize(), 2);
    EXPECT_EQ(window->getHotspotIdListId(0), a);
    EXPECT_EQ(window->getHotspotIdListId(1), b);
    EXPECT_DOUBLE_EQ(window->getHotspotIdListViewRatio(0), secondRatio);
    char line[160];
    snprintf(line, sizeof line, "hotspotId : %d, viewRatio : %f, picnum : 0, hotnum : 0, bestpicnum : %d\r\n", a,
             secondRatio, window->hotspotIdList[0].bestpicnum);
    EXPECT_EQ(listFile().substr(0, std::strlen(line)), line);

    // Ctrl takes the entry back; the file keeps the other one.
    EXPECT_TRUE(doubleClick(true, false));
    ASSERT_EQ(window->getHotspotIdListSize(), 1);
    EXPECT_EQ(window->getHotspotIdListId(0), b);
    const std::string kept = listFile();
    EXPECT_EQ(kept.find("picnum : 0,"), std::string::npos);
    EXPECT_NE(kept.find("picnum : 2, hotnum : 0,"), std::string::npos);

    // Ctrl on a hotspot that is not listed changes nothing and still
    // writes the file.
    ASSERT_TRUE(DeleteFileW(result->getFileHotspotIdList()));
    EXPECT_TRUE(doubleClick(true, false));
    EXPECT_EQ(window->getHotspotIdListSize(), 1);
    EXPECT_EQ(listFile(), kept);
}

TEST_F(HomeDoubleClick, EmptyCanvasWithoutSelectionDisablesTheModeButtons)
{
    window->selectedId = 0;
    window->getControlPanel()->enableButton();
    ASSERT_TRUE(modeButtonEnabled(402));
    window->selectedId = -1;
    pointAtNothing();
    for (bool ctrl : {false, true}) {
        EXPECT_FALSE(doubleClick(ctrl, ctrl)) << ctrl;
        for (int button : {402, 403, 404})
            EXPECT_FALSE(modeButtonEnabled(button)) << button;
    }
    EXPECT_EQ(window->getHotspotIdListSize(), 0);
    EXPECT_FALSE(existFile(result->getFileHotspotIdList()));
}

TEST_F(HomeDoubleClick, EmptyCanvasWithASelectionIsHandledWithoutChanges)
{
    window->selectedId = 1;
    pointAtNothing();
    InternalPositionInfo before{};
    result->getPosition(2, &before);
    for (bool ctrl : {false, true}) {
        BoxAnswerer boxes({});
        EXPECT_TRUE(doubleClick(ctrl, !ctrl)) << ctrl;
        EXPECT_TRUE(boxes.texts().empty());
    }
    InternalPositionInfo after{};
    result->getPosition(2, &after);
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    EXPECT_EQ(window->getHotspotIdListSize(), 0);
}

TEST_F(HomeDoubleClick, CtrlShiftCorrectsPositionsThroughLinksAndDropsOldTiles)
{
    // Picture 1 shares a linked hotspot with picture 0 placed elsewhere.
    result->addHotspot(0, 16, 12, Enabled);
    result->addHotspot(1, 10, 6, Enabled);
    ASSERT_GE(hotspotLinker->add(0, 1, 1, 0), 0);
    rebuildUnique();
    InternalPositionInfo before{};
    result->getPosition(1, &before);
    const std::wstring data = result->getDataPath();
    for (const wchar_t* name : {L"visible_01x01.png", L"infrared_02x01.png", L"visible.png", L"my_visible_1.png"})
        ASSERT_TRUE(writeFileBytes(data + L"\\" + name, "x"));

    window->selectedId = 0;
    pointAtNothing();
    BoxAnswerer boxes({IDOK});
    EXPECT_TRUE(doubleClick(true, true));
    // The hotspot-position job's progress dialog has no text.
    std::vector<std::wstring> texts;
    for (const std::wstring& t : boxes.texts())
        if (!t.empty())
            texts.push_back(t);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], std::wstring(result->getHotspotSumString()));

    InternalPositionInfo after{};
    result->getPosition(1, &after);
    EXPECT_TRUE(after.x != before.x || after.y != before.y);
    // The linked pair now lies on one ground point.
    EXPECT_EQ(result->getAllHotspotCount(), 3);
    EXPECT_FALSE(existFile((data + L"\\visible_01x01.png").c_str()));
    EXPECT_FALSE(existFile((data + L"\\infrared_02x01.png").c_str()));
    EXPECT_TRUE(existFile((data + L"\\visible.png").c_str()));
    EXPECT_TRUE(existFile((data + L"\\my_visible_1.png").c_str()));
    // The composites are left to the report: none is drawn here.
    EXPECT_FALSE(result->existWholePicture(false));
    EXPECT_FALSE(result->existWholePicture(true));
}

TEST_F(HomeDoubleClick, AListFileThatCannotBeWrittenIsReported)
{
    // A folder in the file's place: the file cannot be created.
    ASSERT_TRUE(CreateDirectoryW(result->getFileHotspotIdList(), nullptr));
    const std::wstring path = result->getFileHotspotIdList();
    pointAt(uniqueOf(2, 0));
    BoxAnswerer boxes({IDOK});
    EXPECT_TRUE(doubleClick(false, false));
    std::vector<std::wstring> texts = boxes.texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], text(816) + L"\n" + path);
    EXPECT_EQ(window->getHotspotIdListSize(), 1);
    RemoveDirectoryW(path.c_str());
}

}  // namespace
