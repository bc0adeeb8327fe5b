// The rotation and height mode: the selected picture under a grid of panels
// at the reference height, and applying one turn or height to all pictures.
#include <windows.h>
#include <gdiplus.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "ControlPanel.h"
#include "ControlPanelShootingData.h"
#include "Globals.h"
#include "Graphics.h"
#include "MainCanvas.h"
#include "MainWindow.h"
#include "Resource.h"
#include "ResultData.h"

namespace {

const double kPi = 3.14159265358979323846;

}  // namespace

// Reads both sizes from string resources as text. _wtof gives 0 for text that is not a number, so
// a caller has to cope with a zero size.
void MainWindow::getPanelSize(double* width, double* height)
{
    wchar_t text[Resource::kStringSize];
    *width = _wtof(Resource::getString(407, text));
    *height = _wtof(Resource::getString(408, text));
}

// Converts a block of three panels by three into pixels at the default height. Both axes use the
// infrared width and the one view angle, so they share a scale.
GridSpacing shootingGridSpacing(int infraredWidth, double panelWidth, double panelHeight)
{
    GridSpacing spacing;
    spacing.x = ResultData::meterToPixel(infraredWidth, ResultData::getViewAngle(), getDefaultHeight(), 3 * panelWidth);
    spacing.y = ResultData::meterToPixel(infraredWidth, ResultData::getViewAngle(), getDefaultHeight(), 3 * panelHeight);
    // Written as a negated test so that NaN, which fails each comparison, is raised to 2 as well.
    // The grid loops step by this spacing and would not end with a step of 0.
    if (!(spacing.x >= 2))
        spacing.x = 2;
    if (!(spacing.y >= 2))
        spacing.y = 2;
    return spacing;
}

// Returns false only when no valid picture is selected. A picture that cannot be loaded still
// leaves the grid and the id drawn, and the result is true.
bool MainWindow::canvas_Main_ShootingDataAdjustmentUpdate()
{
    if (!result || selectedId < 0 || selectedId >= result->getDataCount())
        return false;
    int type = result->hasVisible() ? 0 : 1;
    double turnValue = controlPanel->getTurn();
    // Turn and base direction are added in degrees, then negated and converted to radians: 30 and
    // 60 give -90 degrees, about -1.571.
    double angle = -(turnValue + result->getBaseDirection()) * kPi / 180;
    RECT client;
    GetClientRect(mainCanvas->getHandle(), &client);
    const int cx = (client.left + client.right) / 2;
    const int cy = (client.top + client.bottom) / 2;
    wchar_t* path = nullptr;
    if (result->getFilePath(selectedId, type, &path) >= 0 && path) {
        std::unique_ptr<Gdiplus::Bitmap> bitmap(Graphics::loadBitmap(path, type, controlPanel->getZoom(), angle));
        if (bitmap) {
            Gdiplus::Graphics graphics(mainCanvas->getBackBuffer());
            int width = static_cast<int>(bitmap->GetWidth());
            int height = static_cast<int>(bitmap->GetHeight());
            // Zoom and angle went into loadBitmap, so the bitmap is drawn at its own pixel size.
            // Passing width and height keeps GDI+ from rescaling it by its stored resolution.
            graphics.DrawImage(bitmap.get(), cx - width / 2, cy - height / 2, width, height);
        }
    }
    // The path is owned here and freed on both outcomes; delete[] accepts null.
    delete[] path;

    double panelWidth, panelHeight;
    getPanelSize(&panelWidth, &panelHeight);
    GridSpacing spacing = shootingGridSpacing(result->getInfraredWidth(), panelWidth, panelHeight);
    HPEN pen = CreatePen(PS_SOLID, 2, RGB(255, 0, 0));
    HGDIOBJ previousPen = mainCanvas->selectGdiObject(pen);
    HGDIOBJ previousBrush = mainCanvas->selectGdiObject(GetStockObject(NULL_BRUSH));
    // Lines spread from the centre in mirrored pairs. Each is computed from k, so truncation does
    // not add up: with cx 100 and spacing 10.5, the right lines fall at 100, 110, 121.
    for (int k = 0; cx + k * spacing.x < client.right; ++k) {
        int right = static_cast<int>(cx + k * spacing.x);
        int left = static_cast<int>(cx - k * spacing.x);
        mainCanvas->drawLine(right, client.top, right, client.bottom);
        mainCanvas->drawLine(left, client.top, left, client.bottom);
    }
    for (int k = 0; cy + k * spacing.y < client.bottom; ++k) {
        int below = static_cast<int>(cy + k * spacing.y);
        int above = static_cast<int>(cy - k * spacing.y);
        mainCanvas->drawLine(client.left, below, client.right, below);
        mainCanvas->drawLine(client.left, above, client.right, above);
    }
    // The earlier objects go back first, because a pen still selected into a device context must
    // not be deleted.
    mainCanvas->selectGdiObject(previousBrush);
    mainCanvas->selectGdiObject(previousPen);
    DeleteObject(pen);
    mainCanvas->drawId(selectedId, result->getDataCount());
    return true;
}

bool MainWindow::canvas_Main_ShootingDataAdjustmentOnClick()
{
    return true;
}

bool MainWindow::canvas_Main_ShootingDataAdjustmentOnDblClick()
{
    return true;
}

void MainWindow::canvas_Main_ShootingDataAdjustmentProc(HWND, UINT, WPARAM, LPARAM)
{
}

// Inverse of the ResultSet method: a height of 80 over a default of 40 shows as zoom 2.
void MainWindow::canvas_Main_ShootingDataAdjustmentResultGet()
{
    if (result && selectedId >= 0 && selectedId < result->getDataCount())
        controlPanel->setZoom(result->getHeight(selectedId) / getDefaultHeight());
}

void MainWindow::canvas_Main_ShootingDataAdjustmentResultSet()
{
    if (result && selectedId >= 0 && selectedId < result->getDataCount())
        result->setHeight(selectedId, getDefaultHeight() * controlPanel->getZoom());
}

void MainWindow::SetHeightAll()
{
    if (!result || showMessageBox(511, 510, MB_YESNO) != IDYES)
        return;
    for (int i = 0; i < result->getDataCount(); ++i)
        result->setHeight(i, getDefaultHeight() * controlPanel->getZoom());
}

void MainWindow::SetTurnAll()
{
    if (!result || showMessageBox(517, 516, MB_YESNO) != IDYES)
        return;
    // The panel's turn is in degrees and is stored in radians, so 90 becomes about 1.571.
    for (int i = 0; i < result->getDataCount(); ++i)
        result->setDirection(i, controlPanel->getTurn() * kPi / 180);
}
