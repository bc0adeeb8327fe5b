// The main canvas: the ground plane with the pictures of the open folder, and
// the drawing operations the modes combine into the picture of their mode.
#pragma once
#include <string>
#include <vector>

#include "Canvas.h"
#include "DataTypes.h"
#include "PictureLayer.h"

class MainCanvas : public Canvas {
public:
    MainCanvas(int style, int x, int y, int width, int height, WindowContainer* parent);
    ~MainCanvas() override;

    HFONT getLargeFont() const { return largeFont; }

    // Pictures (type 0 visible, 1 infrared, 2 panel picture). drawPictureAll
    // paints the whole client area: black, then every picture in view.
    void drawPictureAll(int type);
    void drawPicture(int i, int type);
    void setNumberdrawPictureAll(int type, bool all);
    void drawPictureFrame(int i, int type);
    // Flags every cached picture stale; safe from a worker thread while the
    // user-interface thread draws nothing.
    void PicTypReset();

    // Hotspots.
    void drawHotspotAll(int r);
    void drawHotspot(int i, int r);
    void drawHotspotArea(int r);

    // Analysis area and panel blocks.
    void drawAreaSetting();
    void drawMultiSelectedPanels(int* ids, int n);
    void drawPanelSetting();
    void drawSelectedPanel(int i);
    void drawPanelName(int i);

    // Texts.
    void drawId(int selected, int count);
    void drawHotspotShowMode();

    // Clamps p into the client rectangle less the border.
    void clipPos(POINT& p);

private:
    HFONT largeFont;
    PictureLayer layer;
};

// The ring over an unlisted unique hotspot of `temperature` on a panel of
// `panelAverage` with the threshold, or over a listed one.
struct HotspotRing {
    COLORREF colour;
    int width;
};
HotspotRing hotspotRing(double temperature, double panelAverage, double threshold, bool listed);

// The canvas point of hotspot j of picture i at the current view.
class MainWindow;
POINT hotspotCanvasPoint(MainWindow* window, int i, int j);

// The dotted lines of a block's split grid between its corners c0 ... c3.
struct SplitLine {
    Vector2D from, to;
};
std::vector<SplitLine> splitGridLines(const Vector2D c[4], int nx, int ny);

// The text drawId shows: "005/025", or "---/025" without a selection.
std::wstring pictureIdText(int selected, int count);
