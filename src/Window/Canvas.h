// An owner-drawn static control with an off-screen back buffer: all drawing
// goes into the back buffer, and the visible area is only ever filled by
// copying it (transfer) from the owner's WM_DRAWITEM handler.
#pragma once
#include "Window.h"

class Canvas : public Control {
public:
    // `style` gets SS_OWNERDRAW added; client edge; back buffer of
    // width x height pixels.
    Canvas(DWORD style, int x, int y, int width, int height, WindowContainer* parent);
    // WS_VISIBLE | SS_NOTIFY | SS_OWNERDRAW; client edge only when `edge`.
    Canvas(int x, int y, int width, int height, WindowContainer* parent, bool edge);
    // WS_VISIBLE | SS_OWNERDRAW with a client edge.
    Canvas(int x, int y, int width, int height, WindowContainer* parent);
    ~Canvas() override;

    // The memory device context; draw on it with any GDI call.
    HDC getBackBuffer() const { return backBuffer; }
    // Selects a pen, brush, font or bitmap and returns the one it replaced.
    HGDIOBJ selectGdiObject(HGDIOBJ object);
    // Fills the client-size rectangle from (0, 0) of the back buffer.
    void clear(HBRUSH brush);
    // Coordinates in back-buffer pixels, with the selected pen, brush, font.
    void drawText(int x, int y, const wchar_t* text);
    void drawCircle(int x, int y, int r);
    void drawLine(int x1, int y1, int x2, int y2);
    void drawPolygon(const POINT* points, int count);
    void drawEllipse(int left, int top, int right, int bottom);
    void drawPolyline(const POINT* points, int count);
    void drawRect(int left, int top, int right, int bottom);
    // Copies the client-size rectangle from the back buffer's (0, 0) to the
    // target's (0, 0).
    void transfer(HDC target);
    // A new back-buffer bitmap of the current client size; the picture is
    // not kept, the owner redraws.
    void resizeBackBuffer();
    // A new back buffer of width x height pixels in place of the current one.
    void initBackBuffer(int width, int height);

private:
    void releaseBackBuffer();

    HDC backBuffer;
    HGDIOBJ originalBitmap;
};
