// The state of the management-number mode: the drag rectangle and rubber
// band on the main canvas, the setting mode, the copy selection and the
// values of the block-setting dialog. One instance lives as long as the main
// window, so the mode and the dialog values outlive a mode switch.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

// How the left button acts on the main canvas in management-number mode.
enum PanelSettingMode {
    TwoPoint = 0,   // drag a rectangle, cut into equal columns
    FourPoint = 1,  // click four corners, cut into equal strips
    Copy = 2,       // select blocks with a rectangle; Ctrl pastes them
    MouseMove = 3,  // select blocks with a rectangle; a drag moves them
};

class PanelSettingData {
public:
    PanelSettingData();

    // Drag rectangle in main-canvas pixels: start (left, top), current or end
    // point (right, bottom).
    void setRectLeft(int value) { rectLeft = value; }
    int getRectLeft() const { return rectLeft; }
    void setRectTop(int value) { rectTop = value; }
    int getRectTop() const { return rectTop; }
    void setRectRight(int value) { rectRight = value; }
    int getRectRight() const { return rectRight; }
    void setRectBottom(int value) { rectBottom = value; }
    int getRectBottom() const { return rectBottom; }

    // Rubber-band points in main-canvas pixels; an index outside 0 to 3 is
    // ignored by setPoint and gives null from getPoint.
    void setPoint(int i, int x, int y);
    POINT* getPoint(int i);
    void setPointCount(int count) { pointCount = count; }
    int getPointCount() const { return pointCount; }
    // Forgets the corners clicked so far for a new block.
    void clearPointCount() { pointCount = 0; }
    void clearPoints();

    void setMode(int value) { mode = value; }
    int getMode() const { return mode; }

    // The copy selection: block indices, ascending as the selection is made.
    // It grows with the blocks, so every block can be selected.
    void setCopyId(int i, int id);
    void addCopyId(int id) { copyIds.push_back(id); }
    // -1 for an i outside the selection.
    int getCopyId(int i) const;
    int getCopyIdSize() const { return static_cast<int>(copyIds.size()); }
    const std::vector<int>& getCopyIds() const { return copyIds; }
    void ClearCopyIdSize() { copyIds.clear(); }
    // Drops the copy selection and the rubber band: they name blocks and
    // canvas points of the folder and mode they were made in.
    void clearSelection()
    {
        clearPointCount();
        ClearCopyIdSize();
    }

    // Values of the block-setting dialog. The texts are copied; an empty or
    // null text is kept as none, and the getters give null for none.
    void setLine1(const wchar_t* text) { line1 = text ? text : L""; }
    const wchar_t* getLine1() const { return line1.empty() ? nullptr : line1.c_str(); }
    void setLine2(const wchar_t* text) { line2 = text ? text : L""; }
    const wchar_t* getLine2() const { return line2.empty() ? nullptr : line2.c_str(); }
    void setStart1(int value) { start1 = value; }
    int getStart1() const { return start1; }
    void setStart2(int value) { start2 = value; }
    int getStart2() const { return start2; }
    void setHeight(int value) { height = value; }
    int getHeight() const { return height; }
    void setWidth(int value) { width = value; }
    int getWidth() const { return width; }
    // Prefix "A", numbers 1 to 1: the values the dialog opens with.
    void initDialogData();

private:
    int rectLeft = 0, rectTop = 0, rectRight = 0, rectBottom = 0;
    POINT points[4] = {};
    int pointCount = 0;
    int mode = TwoPoint;
    std::vector<int> copyIds;
    std::wstring line1;
    int start1 = 1;
    std::wstring line2;
    int start2 = 1;
    int height = 6;
    int width = 7;
};
