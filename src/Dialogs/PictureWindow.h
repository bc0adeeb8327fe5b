// The single-picture window: one picture at its own pixel size, turned by
// its direction, in a modeless pop-up beside the main window. The editable
// form shows the infrared picture with all its hotspots, and a double click
// removes the hotspots at that point or adds one.
#pragma once
#include "Window.h"

class Canvas;

// The window the program refreshes; null when none is open. Names the
// newest window when several were opened.
extern HWND Popuphandle;
// The picture the window being created is to show.
extern int selectnumber;

class PictureWindow : public Dialog {
public:
    // Builds the object for an existing dialog window, as its procedure does
    // at initialisation: `editable` 1 shows the infrared picture with its
    // hotspots, 0 the visible picture without them.
    PictureWindow(HWND dialog, int editable, int picture);
    ~PictureWindow() override;

    // Loads and draws the shown picture, sizes the client area to it and
    // centres the window, sets the title, redraws the main window.
    void update() override;
    // Shows the main window's selected picture, then as update().
    void update2();
    // (x, y) in picture-box pixels: removes every hotspot within 10 pixels
    // of the point, or, when there is none, adds one of `type` there. Only
    // when the window is editable.
    void hotspot(int x, int y, int type);
    void pictureBoxOnDblClick();

    int getPicture() const { return picture; }
    bool isEditable() const { return editable != 0; }
    Canvas* getPictureBox() const { return pictureBox; }

    // Creates the modeless window under `parent` showing `picture`; editable
    // when `flag` is non-zero. Null when the system refuses the window.
    static HWND create(Window* parent, int flag, int picture);
    static INT_PTR CALLBACK handleEvent(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK handlePictureBoxEvent(HWND box, UINT message, WPARAM wParam, LPARAM lParam);
    // When a window is open: its update() (the arguments are not used).
    static void Windowupdate(HWND window = nullptr, int value = 0);
    // When a window is open: its update2().
    static void Windowupdate2(HWND window = nullptr);
    static void PopWindowHandle(HWND window);

private:
    void onKeyDown(WPARAM key);
    void onEnable(bool enabled);
    // An older window than the one the program refreshes follows the step itself.
    void followSelection();
    void onDrawItem(const DRAWITEMSTRUCT* item);
    void onCommand(WPARAM wParam, LPARAM lParam);
    void onClose();
    void onDestroy();
    void drawHotspots(int turnedWidth, int turnedHeight, int width, int height);

    int picture;
    double angle;
    int editable;
    Canvas* pictureBox;
    int lastX, lastY;
};
