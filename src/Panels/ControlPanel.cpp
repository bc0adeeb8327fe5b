/*
 * Builds the control column and the status column of the main window and routes calls to the
 * panels inside them. Six mode panels share one group box, and currentPanel points to the one in
 * use, which setMode exchanges. Part of the interface is forwarded to that panel, so its effect
 * depends on the mode; the rest goes to a fixed panel (default, area or status) even while that
 * panel is hidden. Commands are offered to both the current and the status panel, colour requests
 * to one after the other.
 */
#include "ControlPanel.h"

#include "ControlPanelDefault.h"
#include "Controls.h"
#include "Globals.h"
#include "MainWindow.h"
#include "ModePanels.h"
#include "ResultData.h"
#include "Resource.h"
#include "StatusPanel.h"

// The ids do not follow the mode numbers (4 gives 607, 5 gives 605), so they cannot be computed
// from the mode. Only the default case, mode 0 included, looks at dataAvailable.
int navigatorTextId(int mode, bool dataAvailable)
{
    switch (mode) {
    case 1: return 602;
    case 2: return 603;
    case 3: return 604;
    case 4: return 607;
    case 5: return 605;
    default: return dataAvailable ? 601 : 600;
    }
}

ControlPanel::ControlPanel(int x, int height) : x(x), height(height), mode(0)
{
    MainWindow* window = MainWindow::getInstance();
    // The group boxes are made before the panels because they are passed to them as parents.
    panelGroupBox = new GroupBox(Resource::getString(100), WS_VISIBLE, x, 0, 340, 619, window);
    navigatorLabel = new Label(Resource::getString(113), WS_VISIBLE, 10, 10, 320, 100, panelGroupBox, true);
    // Starts 340 to the right, the width of the first box; Resize repeats this offset and the 10
    // taken off the height.
    statusGroupBox = new GroupBox(Resource::getString(100), WS_VISIBLE, x + 340, 0, 170, height - 10, window);
    panelDefault = new ControlPanelDefault(panelGroupBox);
    panelCamera = new ControlPanelCamera(panelGroupBox);
    panelShootingData = new ControlPanelShootingData(panelGroupBox);
    panelArea = new ControlPanelArea(panelGroupBox);
    panelHotspot = new ControlPanelHotspot(panelGroupBox);
    panelPanelSetting = new ControlPanelPanelSetting(panelGroupBox);
    statusPanel = new StatusPanel(statusGroupBox);
    currentPanel = panelDefault;
    // Starts at 1: the default panel stays visible, in keeping with mode 0 and currentPanel.
    for (int m = 1; m < 6; ++m)
        panelOf(m)->allHide();
}

ControlPanel::~ControlPanel()
{
    // The contents go before their group boxes, since destroying a parent window also destroys its
    // child windows.
    delete statusPanel;
    delete panelPanelSetting;
    delete panelHotspot;
    delete panelArea;
    delete panelShootingData;
    delete panelCamera;
    delete panelDefault;
    delete navigatorLabel;
    delete statusGroupBox;
    delete panelGroupBox;
}

// A number outside 1 to 5 gives the default panel, so callers need no null check once construction
// is done.
ControlPanelBase* ControlPanel::panelOf(int m) const
{
    switch (m) {
    case 1: return panelCamera;
    case 2: return panelShootingData;
    case 3: return panelArea;
    case 4: return panelHotspot;
    case 5: return panelPanelSetting;
    default: return panelDefault;
    }
}

void ControlPanel::init()
{
    for (int m = 0; m < 6; ++m)
        panelOf(m)->init();
    statusPanel->init();
    if (MainWindow::getInstance()->IsMiniPanelMode()) {
        // The smaller height of 428 outlasts a later Resize, which only moves this box; the 700 of
        // the status box is replaced there by the new height less 10.
        panelGroupBox->resize(340, 428);
        statusGroupBox->resize(170, 700);
    }
    // The same text that navigatorTextId gives for mode 0 without data.
    setNavigatorText(Resource::getString(600));
}

void ControlPanel::setFont(HFONT font)
{
    navigatorLabel->setFont(font);
    for (int m = 0; m < 6; ++m)
        panelOf(m)->setFont(font);
    statusPanel->setFont(font);
}

void ControlPanel::Resize(int newX, int newHeight)
{
    x = newX;
    height = newHeight;
    panelGroupBox->move(x, 0);
    statusGroupBox->move(x + 340, 0);
    statusGroupBox->resize(170, height - 10);
}

void ControlPanel::setMode(int m)
{
    // Asking for the mode already set does nothing at all, not even a repaint or a new navigator
    // text.
    if (m == mode)
        return;
    // Panels are compared rather than numbers, because several modes can share one: for m = 7,
    // mode 0 also maps to the default panel, which must not be hidden just before it is shown.
    for (int other = 0; other < 6; ++other)
        if (panelOf(other) != panelOf(m))
            panelOf(other)->allHide();
    currentPanel = panelOf(m);
    currentPanel->allShow();
    // The status panel's hotspot display belongs to mode 4 and is hidden on a switch to another
    // mode.
    if (m != 4)
        statusPanel->hidehotspotdisplay();
    // result may be null, which counts as no data.
    setNavigatorText(Resource::getString(navigatorTextId(m, result && result->isAvailable())));
    RECT area;
    panelGroupBox->getWindowRect(&area);
    HWND main = MainWindow::getInstance()->getHandle();
    // The rectangle is in screen coordinates while InvalidateRect expects client ones; the 2
    // converts both corners together. TRUE has the background erased, so traces of the previous
    // panel go as well.
    MapWindowPoints(HWND_DESKTOP, main, reinterpret_cast<POINT*>(&area), 2);
    InvalidateRect(main, &area, TRUE);
    // Stored last, so during the switch mode still holds the old value, which enableButton would
    // compare against.
    mode = m;
}

// From here to disableControl the target is currentPanel, so the same call may reach another panel
// after setMode.
double ControlPanel::getMoveV() { return currentPanel->getMoveV(); }
void ControlPanel::setMoveV(double value) { currentPanel->setMoveV(value); }
double ControlPanel::getMoveH() { return currentPanel->getMoveH(); }
void ControlPanel::setMoveH(double value) { currentPanel->setMoveH(value); }
double ControlPanel::getZoom() { return currentPanel->getZoom(); }
void ControlPanel::setZoom(double value) { currentPanel->setZoom(value); }
void ControlPanel::zoomIn() { currentPanel->zoomIn(); }
void ControlPanel::zoomOut() { currentPanel->zoomOut(); }
double ControlPanel::getTurn() { return currentPanel->getTurn(); }
void ControlPanel::setTurn(double value) { currentPanel->setTurn(value); }
int ControlPanel::getsetingtype() { return currentPanel->getsetingtype(); }
int ControlPanel::getdatatype() { return currentPanel->getdatatype(); }
void ControlPanel::setdatatype(int value) { currentPanel->setdatatype(value); }
void ControlPanel::setEditName(wchar_t* text) { currentPanel->setEditName(text); }
void ControlPanel::setHotspotCount(wchar_t* text) { currentPanel->setHotspotCount(text); }
void ControlPanel::setFocus() { currentPanel->setFocus(); }
int ControlPanel::onKey(UINT message, WPARAM key) { return currentPanel->onKey(message, key); }
// Switches the buttons of the current mode panel; enableButton and disableButton, despite the
// similar names, act on the status panel.
void ControlPanel::enableControl() { currentPanel->enableButton(); }
void ControlPanel::disableControl() { currentPanel->disableButton(); }

// These settings and figures live in the default panel and stay reachable in every mode.
int ControlPanel::getPictureType() { return panelDefault->getPictureType(); }
int ControlPanel::getInfraredType() { return panelDefault->getInfraredType(); }
void ControlPanel::setInfraredType(int type) { panelDefault->setInfraredType(type); }
void ControlPanel::setInfoFirstDate(const wchar_t* text) { panelDefault->setInfoFirstDate(text); }
void ControlPanel::setInfoThresholdTemp(const wchar_t* text) { panelDefault->setInfoThresholdTemp(text); }
void ControlPanel::setInfoDataCount(const wchar_t* text) { panelDefault->setInfoDataCount(text); }
void ControlPanel::setInfoHotspotMaxCount(const wchar_t* text) { panelDefault->setInfoHotSpotCount(text); }
void ControlPanel::setInfoTempMax(const wchar_t* text) { panelDefault->setInfoTempMax(text); }
void ControlPanel::setInfoTempAve(const wchar_t* text) { panelDefault->setInfoTempAve(text); }
void ControlPanel::updateMode() { panelDefault->updateMode(); }

void ControlPanel::enableAreaClearButton() { panelArea->enableAreaClearButton(); }

// The status panel is independent of the mode, so the scale and its buttons are reached directly.
COLORREF ControlPanel::getHueColor(double t) { return statusPanel->getHueColor(t); }
double ControlPanel::getHueTempMax() { return statusPanel->getHueTempMax(); }
void ControlPanel::setHueTempMax(double value) { statusPanel->setHueTempMax(value); }
double ControlPanel::getHueTempMin() { return statusPanel->getHueTempMin(); }
void ControlPanel::setHueTempMin(double value) { statusPanel->setHueTempMin(value); }
void ControlPanel::enableDetectionButton() { statusPanel->enableDetectionButton(); }
void ControlPanel::enableAreaButton() { statusPanel->enableAreaButton(); }
void ControlPanel::enableNoButton() { statusPanel->enableNoButton(); }
void ControlPanel::enableCSVButton() { statusPanel->enableCSVButton(); }
void ControlPanel::enableItemButton() { statusPanel->enableItemButton(); }
void ControlPanel::enableAutoLinkButton() { statusPanel->enableAutoLinkButton(); }
// Unlike enableButton, works without comparing modes.
void ControlPanel::disableButton() { statusPanel->disableButton(); }
void ControlPanel::sethotspotcount() { statusPanel->sethotspotcount(); }
void ControlPanel::hidehotspotcount() { statusPanel->hidehotspotdisplay(); }

void ControlPanel::enableButton()
{
    // Ignored while the two modes differ, for example when the main window is at 3 and this object
    // still at 0.
    if (mode == MainWindow::getInstance()->getMode())
        statusPanel->enableButton();
}

void ControlPanel::setNavigatorText(const wchar_t* text)
{
    navigatorLabel->setText(text);
}

int ControlPanel::onCommand(UINT message, WPARAM wParam, HWND control)
{
    // Both calls are made before the results are joined, so a command taken by the first panel
    // still reaches the second. The sum is 0 only if both return 0.
    int panelResult = currentPanel->onCommand(message, wParam, control);
    int statusResult = statusPanel->onCommand(message, wParam, control);
    return panelResult | statusResult;
}

HBRUSH ControlPanel::onColorCtrl(HDC dc, HWND control)
{
    if (control == navigatorLabel->getHandle())
        return static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    // The current panel has precedence; the status panel is asked only when it returns no brush.
    HBRUSH brush = currentPanel->onColorCtrl(dc, control);
    return brush ? brush : statusPanel->onColorCtrl(dc, control);
}
