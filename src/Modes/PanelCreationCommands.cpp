// Block creation in management-number mode: the main window's side of it,
// from the canvas points the mode collected to named, counted blocks.
#include <string>

#include "ControlPanel.h"
#include "Globals.h"
#include "MainCanvas.h"
#include "MainWindow.h"
#include "PanelCreation.h"
#include "PanelData.h"
#include "PanelSettingData.h"
#include "PanelSettingDialog.h"
#include "ResultData.h"

namespace {

// The plane point under main-canvas pixel (px, py) at the current view.
Vector2D planePointOf(MainWindow& window, int px, int py)
{
    Vector2D p;
    window.pixelToGPSPos(px, py, &p.x, &p.y);
    return p;
}

}  // namespace

bool MainWindow::createPanel2Points()
{
    if (!result || !panelData)
        return false;
    PanelSettingData* settings = panelSettingData;
    const Vector2D start = planePointOf(*this, settings->getRectLeft(), settings->getRectTop());
    const Vector2D end = planePointOf(*this, settings->getRectRight(), settings->getRectBottom());
    if (start.x == end.x || start.y == end.y)
        return false;
    if (PanelSettingDialog::create(getHandle()) != IDOK)
        return true;
    const int first = settings->getStart1();
    const std::vector<PlaneOutline> outlines = splitDragRectangle(start, end, settings->getStart2() - first + 1);
    for (size_t k = 0; k < outlines.size(); ++k) {
        const int block = panelData->panelSettingAdd(outlines[k].data());
        nameAndCountPanelBlock(*panelData, result, block, settings->getLine1(), first + static_cast<int>(k));
    }
    updatePanelSettingInfo();
    controlPanel->enableControl();
    controlPanel->setFocus();
    return true;
}

bool MainWindow::createPanel4Points()
{
    if (!result || !panelData)
        return false;
    PanelSettingData* settings = panelSettingData;
    const POINT p0 = *settings->getPoint(0);
    const POINT p1 = *settings->getPoint(1);
    const POINT p2 = *settings->getPoint(2);
    const POINT p3 = *settings->getPoint(3);
    if (!squareJudgment(p0, p1, p2, p3))
        return false;
    if (PanelSettingDialog::create(getHandle()) != IDOK)
        return true;
    const int first = settings->getStart1();
    const std::vector<CanvasOutline> strips = splitOutlineStrips(p0, p1, p2, p3, settings->getStart2() - first + 1);
    for (size_t k = 0; k < strips.size(); ++k) {
        const CanvasOutline& s = strips[k];
        const int block = squareAdd(s[0], s[1], s[2], s[3]);
        nameAndCountPanelBlock(*panelData, result, block, settings->getLine1(), first + static_cast<int>(k));
    }
    updatePanelSettingInfo();
    return true;
}

bool MainWindow::squareJudgment(POINT p0, POINT p1, POINT p2, POINT p3)
{
    // The exact test takes the convex outlines that rounding makes the angle
    // sum refuse. Corners all on one line pass the sum but would make a
    // block of no area, which no click could pick again.
    return enclosesArea(p0, p1, p2, p3)
           && (isConvexOutline(p0, p1, p2, p3) || cornerAnglesMakeFullTurn(p0, p1, p2, p3));
}

int MainWindow::squareAdd(POINT p0, POINT p1, POINT p2, POINT p3)
{
    const Vector2D corners[4] = {planePointOf(*this, p0.x, p0.y), planePointOf(*this, p1.x, p1.y),
                                 planePointOf(*this, p2.x, p2.y), planePointOf(*this, p3.x, p3.y)};
    return panelData->panelSettingAdd(corners);
}

void MainWindow::updatePanelSettingInfo()
{
    if (!panelData || !result)
        return;
    const int block = panelData->getSelectedPanelId();
    if (block < 0)
        return;
    std::wstring name = panelData->getPanelName(block);
    controlPanel->setEditName(&name[0]);
    std::wstring count = std::to_wstring(result->getHotspotCountInArea(panelData->getPanelPos(block), 4));
    controlPanel->setHotspotCount(&count[0]);
}
