#include "MainCanvas.h"

MainCanvas::MainCanvas(int style, int x, int y, int width, int height, WindowContainer* parent)
    : Canvas(static_cast<DWORD>(style), x, y, width, height, parent)
{
    largeFont = CreateFontW(-20, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                            DEFAULT_PITCH, L"Meiryo UI");
}

MainCanvas::~MainCanvas()
{
    DeleteObject(largeFont);
}
