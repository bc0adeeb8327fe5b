// The camera adjustment mode: the infrared frame over the visible picture,
// moved, scaled and turned by the side panel's values.
#include <windows.h>
#include <gdiplus.h>

#include <cmath>
#include <memory>

#include "ControlPanel.h"
#include "Globals.h"
#include "Graphics.h"
#include "MainCanvas.h"
#include "MainWindow.h"
#include "ResultData.h"

namespace {

const double kPi = 3.14159265358979323846;

// Loads one picture of the pair; null when it has no path or the loader returns none, and the
// caller then skips drawing it. The caller owns the bitmap.
std::unique_ptr<Gdiplus::Bitmap> pictureBitmap(int i, int type, double ratio, double angle)
{
    wchar_t* path = nullptr;
    std::unique_ptr<Gdiplus::Bitmap> bitmap;
    if (result->getFilePath(i, type, &path) >= 0 && path)
        bitmap.reset(Graphics::loadBitmap(path, type, ratio, angle));
    // Freed on the failure path as well; deleting null does nothing.
    delete[] path;
    return bitmap;
}

}  // namespace

bool MainWindow::canvas_Main_CameraAdjustmentUpdate()
{
    // Checked before the canvas is touched, so false means that nothing was drawn.
    if (!result || selectedId < 0 || selectedId >= result->getDataCount())
        return false;
    RECT client;
    GetClientRect(mainCanvas->getHandle(), &client);
    const int cx = (client.left + client.right) / 2;
    const int cy = (client.top + client.bottom) / 2;
    Gdiplus::Graphics graphics(mainCanvas->getBackBuffer());
    if (auto visible = pictureBitmap(selectedId, 0, 1, -0.0)) {
        int width = static_cast<int>(visible->GetWidth());
        int height = static_cast<int>(visible->GetHeight());
        graphics.DrawImage(visible.get(), cx - width / 2, cy - height / 2, width, height);
    }
    // The panel's degrees become radians with the sign reversed: 90 gives -pi/2.
    double angle = -controlPanel->getTurn() * kPi / 180;
    if (auto infrared = pictureBitmap(selectedId, 1, controlPanel->getZoom(), angle)) {
        // Drawn after the visible picture, so that it lies on top of it.
        Graphics::setAlphaChannel(infrared.get(), 0.8);
        int width = static_cast<int>(infrared->GetWidth());
        int height = static_cast<int>(infrared->GetHeight());
        int x = static_cast<int>(std::trunc(cx + controlPanel->getMoveH()));
        // Canvas y grows downwards, so a positive vertical move is subtracted: with cy 300, a move
        // of 10 puts the centre at 290.
        int y = static_cast<int>(std::trunc(cy - controlPanel->getMoveV()));
        // Half of the loaded bitmap's own size is taken off, which keeps the centre at (x, y)
        // whatever size zoom and turn produce.
        graphics.DrawImage(infrared.get(), x - width / 2, y - height / 2, width, height);
    }
    mainCanvas->drawId(selectedId, result->getDataCount());
    return true;
}

bool MainWindow::canvas_Main_CameraAdjustmentOnClick()
{
    return true;
}

bool MainWindow::canvas_Main_CameraAdjustmentOnDblClick()
{
    return true;
}

void MainWindow::canvas_Main_CameraAdjustmentProc(HWND, UINT, WPARAM, LPARAM)
{
}

bool MainWindow::Reset()
{
    // Without a folder the question is not asked; any answer but Yes leaves the data as it is.
    if (!result || showMessageBox(521, 520, MB_YESNO) != IDYES)
        return false;
    for (int i = 0; i < result->getDataCount(); ++i)
        result->resetalldata(i);
    return true;
}
