// Mode switches through the status column on a folder loaded into the data
// model: navigator, side panel, indicator, total, commits and the questions
// of leaving hotspot correction.
#include <cmath>
#include <vector>

#include "ControlPanel.h"
#include "Controls.h"
#include "DataTypes.h"
#include "FileUtil.h"
#include "Globals.h"
#include "HotspotLinker.h"
#include "MainWindow.h"
#include "ModePanels.h"
#include "ProgramFixture.h"
#include "Resource.h"
#include "ResultData.h"
#include "StatusPanel.h"
#include "TempDir.h"

namespace {

// The index is the mode number, the value the status button that switches to it: clicking
// kModeButtons[4], button 404, gives getMode() 4. The button numbers do not follow the mode order
// (mode 0 is 503, mode 3 is 350), so tests index this array by mode.
const int kModeButtons[6] = {503, 402, 403, 350, 404, 405};

}  // namespace

class ModeSwitchTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        openFolder(4);
        enableStatusButtons();
    }

    std::wstring navigatorText()
    {
        // FindWindowExW with no start child returns the first match, so the navigator text has to
        // be the first Static child of the panel group box.
        HWND box = window->getControlPanel()->getPanelGroupBox()->getHandle();
        return windowText(FindWindowExW(box, nullptr, L"Static", nullptr));
    }

    bool totalVisible()
    {
        // IsWindowVisible also needs every parent window to be visible, so a hidden main window
        // would read as a hidden total. The total is found as the first Edit child of the status
        // group box.
        HWND status = window->getControlPanel()->getStatusGroupBox()->getHandle();
        return IsWindowVisible(FindWindowExW(status, nullptr, L"Edit", nullptr));
    }

    // The indicator painted with the status column's brush.
    int paintedIndicator()
    {
        // Returns the position among the indicators, not among all children, or -1 when none gets
        // a brush. If several got one, the last would win.
        HWND status = window->getControlPanel()->getStatusGroupBox()->getHandle();
        int painted = -1;
        int index = 0;
        for (HWND child = GetWindow(status, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            RECT r;
            GetWindowRect(child, &r);
            // Indicators are told from the column's other children by their width of 9 pixels
            // alone; another child of that width would shift the index.
            if (r.right - r.left != 9)
                continue;
            if (window->getControlPanel()->onColorCtrl(nullptr, child))
                painted = index;
            ++index;
        }
        return painted;
    }

    void writeComposites()
    {
        // Only the existence of these files matters, so one byte is enough. Both variants are
        // written, so a deletion that misses one of them shows up.
        for (bool infrared : {false, true})
            ASSERT_TRUE(writeFileBytes(result->getWholePictureFileName(infrared), "x"));
    }

    // True when either file is left, so an expected false proves that both are gone.
    bool compositesExist() { return result->existWholePicture(false) || result->existWholePicture(true); }
};

TEST_F(ModeSwitchTest, EachModeShowsItsPanelTextIndicatorAndTotal)
{
    const int texts[6] = {601, 602, 603, 604, 607, 605};
    ControlPanel* panel = window->getControlPanel();
    // Indexed by mode like kModeButtons. The pointers are only compared with getCurrentPanel(),
    // never called through.
    ControlPanelBase* panels[6] = {reinterpret_cast<ControlPanelBase*>(panel->getPanelDefault()),
                                   panel->getPanelCamera(), panel->getPanelShootingData(),
                                   panel->getPanelArea(), panel->getPanelHotspot(),
                                   panel->getPanelPanelSetting()};
    // Mode 0 comes last so that its button is clicked from mode 5 and is a real switch; clicked in
    // HOME it would only reset the view.
    for (int m : {1, 2, 3, 4, 5, 0}) {
        clickStatusButton(kModeButtons[m]);
        wchar_t text[Resource::kStringSize];
        EXPECT_EQ(window->getMode(), m);
        EXPECT_EQ(panel->getMode(), m);
        EXPECT_EQ(navigatorText(), Resource::getString(texts[m], text)) << m;
        EXPECT_EQ(panel->getCurrentPanel(), panels[m]) << m;
        EXPECT_EQ(paintedIndicator(), m);
        EXPECT_EQ(totalVisible(), m == 4) << m;
    }
}

TEST_F(ModeSwitchTest, LeavingCameraOrRotationDeletesTheComposites)
{
    // The files are written after the mode is entered, so their absence afterwards is due to
    // leaving it.
    for (int m : {1, 2}) {
        clickStatusButton(kModeButtons[m]);
        writeComposites();
        clickStatusButton(kModeButtons[0]);
        EXPECT_FALSE(compositesExist()) << m;
    }
    clickStatusButton(kModeButtons[3]);
    writeComposites();
    clickStatusButton(kModeButtons[0]);
    EXPECT_TRUE(compositesExist()) << "the area mode keeps them";
}

TEST_F(ModeSwitchTest, TheCurrentButtonRunsItsCommitAgain)
{
    clickStatusButton(kModeButtons[1]);
    writeComposites();
    // The file is removed first, so finding it again proves that the second click saved the camera
    // data although the mode did not change.
    DeleteFileW(result->getCameraInfoFileName());
    clickStatusButton(kModeButtons[1]);
    EXPECT_EQ(window->getMode(), 1);
    EXPECT_FALSE(compositesExist());
    EXPECT_TRUE(existFile(result->getCameraInfoFileName()));
}

TEST_F(ModeSwitchTest, HomeInHomeResetsTheView)
{
    window->resetView();
    double fit = window->viewRatio;
    window->viewRatio = fit * 3;
    window->centerX += 7;
    clickStatusButton(kModeButtons[0]);
    EXPECT_DOUBLE_EQ(window->viewRatio, fit);
}

TEST_F(ModeSwitchTest, CameraZoomOutsideItsRangeIsCorrectedWithAMessage)
{
    clickStatusButton(kModeButtons[1]);
    // Typed and stored zoom: 7 is lowered to 5 and -2 raised to 1, each with one message; 2.5 is
    // in range, is kept and brings none. The answerer is created anew for each value, so its texts
    // count one save only.
    for (auto [typed, stored] : {std::pair<double, double>{7, 5}, {-2, 1}, {2.5, 2.5}}) {
        window->getControlPanel()->setdatatype(1);
        window->getControlPanel()->setZoom(typed);
        BoxAnswerer boxes({IDOK});
        window->resultDataSave();
        CameraInfo info{};
        result->getCameraInfo(0, &info);
        EXPECT_DOUBLE_EQ(info.ratioX, stored) << typed;
        EXPECT_EQ(boxes.texts().size(), typed == 2.5 ? 0u : 1u) << typed;
    }
}

TEST_F(ModeSwitchTest, RotationStoresDegreesAsRadians)
{
    clickStatusButton(kModeButtons[2]);
    window->getControlPanel()->setTurn(90);
    window->resultDataSave();
    // 90 degrees is pi / 2, about 1.5708. The literal's missing digits are far below the 1e-12
    // tolerance.
    EXPECT_NEAR(result->getDirection(0), 3.14159265358979 / 2, 1e-12);
}

// Starts each test in hotspot correction with one enabled hotspot, index 0, in every picture and
// no links. The changed flag is set by hand because leaving asks its questions only when it is
// set.
class LeaveCorrectionTest : public ModeSwitchTest {
protected:
    void SetUp() override
    {
        ModeSwitchTest::SetUp();
        for (int p = 0; p < result->getDataCount(); ++p)
            result->addHotspot(p, 10, 10, Enabled);
        clickStatusButton(kModeButtons[4]);
        window->hotspotChanged = true;
    }

    // Pictures 0 and 1 open the group, then each later picture joins it by group number. A failed
    // ASSERT here ends only this helper, not the calling test.
    void linkAll()
    {
        int group = hotspotLinker->add(0, 0, 1, 0);
        ASSERT_GE(group, 0);
        for (int p = 2; p < result->getDataCount(); ++p)
            ASSERT_EQ(hotspotLinker->add(group, p, 0), group);
        ASSERT_TRUE(hotspotLinker->checkAllLinked());
    }
};

TEST_F(LeaveCorrectionTest, WithoutChangesNothingIsAsked)
{
    window->hotspotChanged = false;
    // A deletion candidate would bring question 720 if the changed flag were set, so the silence
    // here comes from the flag.
    result->addHotspot(1, 5, 5, Disabled);
    BoxAnswerer boxes({});
    clickStatusButton(kModeButtons[0]);
    EXPECT_TRUE(boxes.texts().empty());
    EXPECT_EQ(window->getMode(), 0);
}

TEST_F(LeaveCorrectionTest, UnlinkedPicturesWarnAndYesStaysInTheMode)
{
    // The disabled hotspot brings question 720, answered No; the missing links then bring 722,
    // where Yes means stay. Only pictures 0 and 1 are linked, so picture 2 is the first one
    // unreached.
    result->addHotspot(2, 5, 5, Disabled);
    ASSERT_GE(hotspotLinker->add(0, 0, 1, 0), 0);
    BoxAnswerer boxes({IDNO, IDYES});
    clickStatusButton(kModeButtons[0]);
    pump(100);
    std::vector<std::wstring> texts = boxes.texts();
    ASSERT_EQ(texts.size(), 2u);
    wchar_t text[Resource::kStringSize];
    EXPECT_EQ(texts[0], Resource::getString(720, text));
    // Only the first ten characters are compared, so the rest of the message may differ from the
    // resource string.
    EXPECT_EQ(texts[1].substr(0, 10), std::wstring(Resource::getString(722, text)).substr(0, 10));
    EXPECT_EQ(window->getMode(), 4);
    EXPECT_EQ(window->getControlPanel()->getMode(), 4);
    EXPECT_EQ(window->getSelectedId(), 2) << "the first picture the links do not reach";
    EXPECT_TRUE(totalVisible()) << "the total stays shown in hotspot correction";
    EXPECT_TRUE(window->hotspotChanged);
}

TEST_F(LeaveCorrectionTest, YesToThePositionCorrectionMovesAndSavesThePositions)
{
    // With every picture linked, leaving asks about the position correction instead of warning
    // about unlinked pictures.
    linkAll();
    auto positions = [](const ResultData& data) {
        std::vector<InternalPositionInfo> out(static_cast<size_t>(data.getDataCount()));
        for (int p = 0; p < data.getDataCount(); ++p)
            data.getPosition(p, &out[static_cast<size_t>(p)]);
        return out;
    };
    const std::vector<InternalPositionInfo> before = positions(*result);
    {
        BoxAnswerer boxes({IDYES});
        clickStatusButton(kModeButtons[0]);
        pump(100);
        ASSERT_EQ(boxes.texts().size(), 1u);
    }
    const std::vector<InternalPositionInfo> corrected = positions(*result);
    // Absolute differences are summed so that opposite moves do not cancel: +0.02 and -0.02 give
    // 0.04. The limit is on the sum because a single picture may stay where it was.
    double moved = 0;
    for (size_t p = 0; p < before.size(); ++p)
        moved += std::abs(corrected[p].x - before[p].x) + std::abs(corrected[p].y - before[p].y);
    EXPECT_GT(moved, 0.01) << "the links of the same point pull the pictures together";
    // The folder read afresh has the corrected positions.
    ResultData reread(folder->path().c_str());
    // A second ResultData on the same folder takes the positions from disk, so a correction made
    // only in memory would fail here.
    ASSERT_TRUE(reread.loadPositionInfo());
    const std::vector<InternalPositionInfo> saved = positions(reread);
    for (size_t p = 0; p < saved.size(); ++p) {
        EXPECT_NEAR(saved[p].x, corrected[p].x, 1e-3) << p;
        EXPECT_NEAR(saved[p].y, corrected[p].y, 1e-3) << p;
    }
}

TEST_F(LeaveCorrectionTest, UnlinkedPicturesAndNoLeaveTheMode)
{
    // There are no deletion candidates, so 720 is skipped and the one box is the warning; No
    // leaves the mode and clears the changed flag.
    BoxAnswerer boxes({IDNO});
    clickStatusButton(kModeButtons[0]);
    pump(100);
    EXPECT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(window->getMode(), 0);
    EXPECT_FALSE(window->hotspotChanged);
}

TEST_F(LeaveCorrectionTest, AllLinkedOffersThePositionCorrection)
{
    linkAll();
    for (int answer : {IDNO, IDYES}) {
        // Cleared before the click so that entering, or clicking 404 again in the first pass, has
        // no pending change; set again afterwards so that leaving asks. The links from linkAll
        // serve both passes.
        window->hotspotChanged = false;
        clickStatusButton(kModeButtons[4]);
        window->hotspotChanged = true;
        writeComposites();
        BoxAnswerer boxes({answer});
        clickStatusButton(kModeButtons[0]);
        pump(100);
        std::vector<std::wstring> texts = boxes.texts();
        ASSERT_EQ(texts.size(), 1u);
        wchar_t text[Resource::kStringSize];
        EXPECT_EQ(texts[0], Resource::getString(721, text));
        EXPECT_EQ(boxes.captions()[0], Resource::getString(404, text));
        EXPECT_EQ(window->getMode(), 0);
        // Declining the correction keeps the composites; accepting it deletes them.
        EXPECT_EQ(compositesExist(), answer == IDNO);
    }
}
