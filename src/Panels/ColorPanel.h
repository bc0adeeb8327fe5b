// The colour scale of the status column: the upper and lower end of the
// temperature range the infrared pictures are rendered in, a bar of the
// palette between them, and the unit. A changed end is announced to the
// parent as WM_COMMAND with EN_CHANGE from the scale's own handle.
#pragma once
#include <string>

#include "Canvas.h"
#include "Controls.h"

class ColorPanel : public Control, public WindowContainer {
public:
    ColorPanel(const wchar_t* caption, int x, int y, WindowContainer* parent);
    ~ColorPanel() override;

    void update() override;
    void setCheck() override {}
    HWND getHandle() const override { return Window::getHandle(); }
    virtual LRESULT ControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    void setFont(HFONT font);
    double getTempMax() const { return tempMax; }
    double getTempMin() const { return tempMin; }
    void setTempMax(double value);
    void setTempMin(double value);
    // The (red, green, blue) of temperature t on the scale, as a COLORREF.
    COLORREF getColor(double t) const;
    void setBitmap(int id);

    static LRESULT CALLBACK handleEvent(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    static constexpr int kColourBar = 20000;
    static constexpr int kGreyBar = 20001;

private:
    // A field left or the bar clicked.
    void onCommand(HWND sender, int code);
    // A typed end within lower ... upper is taken over and announced; one
    // outside is refused with the range, the stored end shown again.
    void onEditKillFocus(EditBox* box, double* stored, std::wstring* shown, double lower, double upper);

    Canvas* hueCanvas;
    InputBox* maxBox;
    InputBox* minBox;
    Label* unitLabel;
    double tempMax;
    double tempMin;
    // What each field showed when its value was last set or taken.
    std::wstring maxShown;
    std::wstring minShown;
    HBITMAP colourBar = nullptr;
    HBITMAP greyBar = nullptr;
    HGDIOBJ canvasBitmap = nullptr;
};

// The scale's colour rule, for temperature t between min and max.
COLORREF colorScaleColor(double t, double min, double max);
