/*
 * Runs the column of main buttons that switch modes and start commands, and marks the current mode
 * with a coloured bar. Clicks go through onCommand to onButtonClicked, which either calls setMode
 * or asks MainWindow for a command such as detection or CSV output. The current mode is held by
 * MainWindow, not here, so onColorCtrl asks for it whenever an indicator is painted. The colour
 * range methods pass straight through to the colour panel.
 */
#include "StatusPanel.h"

#include "ColorPanel.h"
#include "Dialogs/ItemInfomationDialog.h"
#include "Globals.h"
#include "MainWindow.h"
#include "PanelSettingData.h"
#include "ResultData.h"
#include "Resource.h"

namespace {

// The index is the mode number, and each value is the y of that mode's button plus 2. Mode 3 is
// the area button at 170, so its bar is at 172. The buttons at 130 and 210 start commands and have
// no bar. Moving a mode button means changing its entry too.
const int kIndicatorY[6] = {12, 52, 92, 172, 252, 292};

PushButton* modeButton(int textId, int y, GroupBox* parent)
{
    return new PushButton(Resource::getString(textId), WS_VISIBLE, 10, y, 150, 36, parent);
}

}  // namespace

StatusPanel::StatusPanel(GroupBox* parent) : groupBox(parent)
{
    homeButton = modeButton(503, 10, parent);
    cameraButton = modeButton(402, 50, parent);
    shootingDataButton = modeButton(403, 90, parent);
    autoLinkButton = modeButton(450, 130, parent);
    areaButton = modeButton(350, 170, parent);
    detectionButton = modeButton(300, 210, parent);
    hotspotButton = modeButton(404, 250, parent);
    noButton = modeButton(405, 290, parent);
    csvButton = modeButton(406, 330, parent);
    itemButton = modeButton(410, 370, parent);
    colorPanel = new ColorPanel(Resource::getString(900), 10, 410, parent);
    hotspotSumLabel = new Label(Resource::getString(904), WS_VISIBLE, 80, 410, 70, 40, parent);
    hotspotSumBox = new InputBox(L"0", WS_VISIBLE | ES_READONLY | ES_CENTER, 80, 450, 60, 30, parent);
    // Covers the same place as the sum label and box, which together span y 410 to 480.
    // showhotspotdisplay and hidehotspotdisplay keep either the blank or the pair visible.
    hotspotSumBlank = new Label(Resource::getString(561), WS_VISIBLE, 80, 410, 70, 80, parent);
    for (int m = 0; m < 6; ++m)
        modeIndicators[m] = new Label(Resource::getString(100), WS_VISIBLE, 1, kIndicatorY[m], 9, 32, parent);
    // A COLORREF is laid out as 0x00bbggrr, so this is pure blue. The brush is made once and kept,
    // since onColorCtrl hands it out at each repaint.
    indicatorBrush = CreateSolidBrush(0x00FF0000);
}

StatusPanel::~StatusPanel()
{
    for (PushButton* button : {homeButton, cameraButton, shootingDataButton, detectionButton,
                               areaButton, hotspotButton, noButton, csvButton, itemButton,
                               autoLinkButton})
        delete button;
    delete colorPanel;
    for (Label* indicator : modeIndicators)
        delete indicator;
    delete hotspotSumBox;
    delete hotspotSumLabel;
    delete hotspotSumBlank;
    DeleteObject(indicatorBrush);
}

// Starts with just the home button usable. The others are released one by one through the enable
// methods as their data becomes available.
void StatusPanel::init()
{
    hidehotspotdisplay();
    for (PushButton* button : {cameraButton, shootingDataButton, detectionButton, areaButton,
                               hotspotButton, noButton, csvButton, itemButton, autoLinkButton})
        button->disable();
    homeButton->enable();
}

void StatusPanel::setFont(HFONT font)
{
    for (PushButton* button : {homeButton, cameraButton, shootingDataButton, detectionButton,
                               areaButton, hotspotButton, noButton, csvButton, itemButton,
                               autoLinkButton})
        button->setFont(font);
    hotspotSumBox->setFont(font);
    hotspotSumLabel->setFont(font);
    hotspotSumBlank->setFont(font);
    colorPanel->setFont(font);
}

void StatusPanel::enableDetectionButton() { detectionButton->enable(); }
void StatusPanel::enableAreaButton() { areaButton->enable(); }
void StatusPanel::enableNoButton() { noButton->enable(); }
void StatusPanel::enableCSVButton() { csvButton->enable(); }
void StatusPanel::enableItemButton() { itemButton->enable(); }
void StatusPanel::enableAutoLinkButton() { autoLinkButton->enable(); }

void StatusPanel::enableButton()
{
    // With no result, or none visible, the camera button keeps the state it had; it is not
    // disabled here.
    if (result && result->hasVisible())
        cameraButton->enable();
    shootingDataButton->enable();
    hotspotButton->enable();
    noButton->enable();
}

void StatusPanel::disableButton()
{
    cameraButton->disable();
    shootingDataButton->disable();
    hotspotButton->disable();
}

void StatusPanel::sethotspotcount()
{
    // Without a result the box shows 0.
    hotspotSumBox->setTextAsInt(result ? result->getHotspotSum() : 0);
}

void StatusPanel::showhotspotdisplay()
{
    hotspotSumLabel->show();
    hotspotSumBox->show();
    hotspotSumBlank->hide();
}

void StatusPanel::hidehotspotdisplay()
{
    hotspotSumLabel->hide();
    hotspotSumBox->hide();
    hotspotSumBlank->show();
}

COLORREF StatusPanel::getHueColor(double t) const { return colorPanel->getColor(t); }
double StatusPanel::getHueTempMax() const { return colorPanel->getTempMax(); }
void StatusPanel::setHueTempMax(double value) { colorPanel->setTempMax(value); }
double StatusPanel::getHueTempMin() const { return colorPanel->getTempMin(); }
void StatusPanel::setHueTempMin(double value) { colorPanel->setTempMin(value); }

// The order matters: the side panel is stored while the old mode is still set, so its values go to
// the mode being left. Failures of that store are handed on to setControlPanel.
void StatusPanel::setMode(int mode)
{
    MainWindow* window = MainWindow::getInstance();
    // The store and the commit of the mode being left save the same file:
    // one box names what failed.
    std::vector<std::wstring> failed = window->storeSidePanel();
    window->getPanelSettingData()->clearSelection();
    window->setMode(mode);
    // A mode outside 1 to 5 opens panel 0, so both 0 and 7 give panel 0.
    window->setControlPanel(mode < 1 || mode > 5 ? 0 : mode, failed);
    repaintIndicators();
}

// Must run after the window has its new mode. Each invalidated label asks for its background
// again, and onColorCtrl then gives the brush to the new indicator and no longer to the old one.
void StatusPanel::repaintIndicators()
{
    for (Label* indicator : modeIndicators)
        InvalidateRect(indicator->getHandle(), nullptr, TRUE);
}

int StatusPanel::onCommand(UINT message, WPARAM wParam, HWND control)
{
    int code = HIWORD(wParam);
    // Button clicks carry the code 0. The colour panel reports a change with EN_CHANGE, and its
    // handle is compared so that a change notice from another control is ignored.
    if (code == 0)
        onButtonClicked(control);
    else if (code == EN_CHANGE && control == colorPanel->getHandle())
        MainWindow::getInstance()->createTempPictures();
    return 0;
}

// The hotspot sum is switched before the mode: shown for mode 4, hidden for modes 1, 2, 3 and 5.
// Home leaves it as it was. The last four branches run commands and do not call setMode.
void StatusPanel::onButtonClicked(HWND control)
{
    MainWindow* window = MainWindow::getInstance();
    if (control == homeButton->getHandle()) {
        setMode(0);
    } else if (control == cameraButton->getHandle()) {
        hidehotspotdisplay();
        setMode(1);
    } else if (control == shootingDataButton->getHandle()) {
        hidehotspotdisplay();
        setMode(2);
    } else if (control == areaButton->getHandle()) {
        hidehotspotdisplay();
        setMode(3);
    } else if (control == noButton->getHandle()) {
        hidehotspotdisplay();
        setMode(5);
    } else if (control == hotspotButton->getHandle()) {
        showhotspotdisplay();
        setMode(4);
    } else if (control == detectionButton->getHandle()) {
        window->detectHotspot(true);
    } else if (control == csvButton->getHandle()) {
        window->outputCsv();
    } else if (control == itemButton->getHandle()) {
        ItemInfomationDialog::create(itemButton->getHandle());
    } else if (control == autoLinkButton->getHandle()) {
        window->HotspotAutoLink();
    }
}

// Gives the brush to the indicator of the current mode and null to other controls, which leaves
// their background to the caller. The range test protects the array of six indicators. The brush
// still belongs to this panel, so the caller must not delete it.
HBRUSH StatusPanel::onColorCtrl(HDC dc, HWND control)
{
    int mode = MainWindow::getInstance()->getMode();
    if (mode >= 0 && mode < 6 && control == modeIndicators[mode]->getHandle())
        return indicatorBrush;
    return nullptr;
}
