// The main canvas: the ground plane with the pictures of the open folder.
#pragma once
#include "Canvas.h"

class MainCanvas : public Canvas {
public:
    MainCanvas(int style, int x, int y, int width, int height, WindowContainer* parent);
    ~MainCanvas() override;

    HFONT getLargeFont() const { return largeFont; }

private:
    HFONT largeFont;
};
