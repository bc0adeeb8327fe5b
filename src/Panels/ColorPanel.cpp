/*
 * Shows a temperature scale as two number fields around a palette bitmap, and turns temperatures
 * into colours of that scale. Messages enter at handleEvent, which finds the panel and passes them
 * to ControlProc. A field losing focus leads to onEditKillFocus, which checks, stores and
 * announces the new end; painting or a click on the bar redraws the bitmap. Each stored end is
 * paired with the text last shown for it, which is how an untouched field is told from an edited
 * one.
 */
#include "ColorPanel.h"

#include <cmath>

#include "CacheParsers.h"
#include "MainWindow.h"
#include "Resource.h"

namespace {

// The scale's caption, "色合い", also the caption of its range error.
const int kScaleCaption = 900;

std::wstring fieldText(const EditBox* box)
{
    wchar_t text[EditBox::kNumberTextLength + 8] = {};
    box->getText(text, EditBox::kNumberTextLength + 8);
    return text;
}

}  // namespace

ColorPanel::ColorPanel(const wchar_t* caption, int x, int y, WindowContainer* parent)
    : Control(L"BUTTON", caption, WS_VISIBLE | BS_GROUPBOX, x, y, 60, 300, parent),
      tempMax(20.0), tempMin(5.0)
{
    maxBox = new InputBox(Resource::getString(901), WS_VISIBLE | ES_CENTER, 0, 24, 60, 24, this);
    hueCanvas = new Canvas(WS_VISIBLE | SS_NOTIFY, 0, 48, 60, 204, this);
    minBox = new InputBox(Resource::getString(902), WS_VISIBLE | ES_CENTER, 0, 252, 60, 24, this);
    unitLabel = new Label(Resource::getString(903), WS_VISIBLE | SS_CENTER, 0, 276, 60, 24, this);
    // Taken before any end is set, so leaving a field nobody has typed in is not an edit.
    maxShown = fieldText(maxBox);
    minShown = fieldText(minBox);
    setHandler(handleEvent);
}

ColorPanel::~ColorPanel()
{
    // The canvas gets its first object back before the bars are deleted, since a GDI bitmap should
    // not be deleted while still selected.
    if (canvasBitmap)
        hueCanvas->selectGdiObject(canvasBitmap);
    if (colourBar)
        DeleteObject(colourBar);
    if (greyBar)
        DeleteObject(greyBar);
    delete maxBox;
    delete hueCanvas;
    delete minBox;
    delete unitLabel;
}

LRESULT CALLBACK ColorPanel::handleEvent(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The cast gives null when the handle does not belong to a ColorPanel; such messages get the
    // system's default handling.
    ColorPanel* panel = dynamic_cast<ColorPanel*>(Window::fromHandle(window));
    if (!panel)
        return DefWindowProcW(window, message, wParam, lParam);
    return panel->ControlProc(window, message, wParam, lParam);
}

LRESULT ColorPanel::ControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND:
        return 0;
    case WM_COMMAND:
        onCommand(reinterpret_cast<HWND>(lParam), HIWORD(wParam));
        break;
    case WM_PAINT:
        // update draws the bar without BeginPaint; the default procedure called afterwards
        // validates the region, without which WM_PAINT would keep coming.
        update();
        break;
    default:
        break;
    }
    return callDefaultProc(message, wParam, lParam);
}

// Each end is bounded by the other: with 5 and 20 stored, a typed maximum of 4 is refused. Equal
// ends pass. Code 0 from the canvas is its click notification.
void ColorPanel::onCommand(HWND sender, int code)
{
    // What "TempRange.txt" takes back: ends within the temperatures it
    // keeps, the lower not above the upper.
    if (code == EN_KILLFOCUS && sender == maxBox->getHandle())
        onEditKillFocus(maxBox, &tempMax, &maxShown, std::fmax(tempMin, CacheLimits::kTemperatureMin),
                        CacheLimits::kTemperatureMax);
    else if (code == EN_KILLFOCUS && sender == minBox->getHandle())
        onEditKillFocus(minBox, &tempMin, &minShown, CacheLimits::kTemperatureMin,
                        std::fmin(tempMax, CacheLimits::kTemperatureMax));
    else if (code == 0 && sender == hueCanvas->getHandle())
        update();
}

void ColorPanel::onEditKillFocus(EditBox* box, double* stored, std::wstring* shown, double lower, double upper)
{
    // The field shows the stored value rounded to its decimals: text left
    // as it was shown is no change, however many decimals the value has.
    std::wstring text = fieldText(box);
    if (text == *shown)
        return;
    double value = box->getTextAsFloat();
    // Written as a negation so that NaN, which fails both comparisons, is refused too.
    if (!(value >= lower && value <= upper)) {
        // A range the next opening would not take back is refused; the
        // last one stays, on the pictures and in the file alike.
        MainWindow::getInstance()->showOutOfRangeError(kScaleCaption, lower, upper, 2);
        box->setTextAsFloat(*stored, 2);
        *shown = fieldText(box);
        // The field now matches *shown again, so leaving it without typing raises no second error.
        box->setFocus();
        return;
    }
    *shown = text;
    // Typing 20 over 20.00 changes the text but not the value, and is not announced.
    if (value == *stored)
        return;
    *stored = value;
    PostMessageW(GetParent(handle), WM_COMMAND, MAKEWPARAM(0, EN_CHANGE),
                 reinterpret_cast<LPARAM>(handle));
}

void ColorPanel::setFont(HFONT font)
{
    Window::setFont(font);
    maxBox->setFont(font);
    minBox->setFont(font);
    unitLabel->setFont(font);
}

void ColorPanel::setTempMax(double value)
{
    // Set from code, an end is neither range-checked nor announced; only the shown text is
    // renewed.
    tempMax = value;
    maxBox->setTextAsFloat(value, 2);
    maxShown = fieldText(maxBox);
}

void ColorPanel::setTempMin(double value)
{
    tempMin = value;
    minBox->setTextAsFloat(value, 2);
    minShown = fieldText(minBox);
}

COLORREF colorScaleColor(double t, double min, double max)
{
    // From 5 to 20 the factor is 17, so t = 8 gives 51 and RGB(0, 204, 255). With equal ends the
    // factor is infinite, and t at that same value gives NaN, which the negated test below also
    // catches before the cast to long.
    double scaled = (t - min) * (255.0 / (max - min));
    // Out-of-range values keep to the nearest end rather than overflowing.
    if (!(scaled > -1e6))
        scaled = -1e6;
    if (scaled > 1e6)
        scaled = 1e6;
    long b = static_cast<long>(scaled);
    if (b <= 63)
        return RGB(0, (4 * b) & 255, 255);
    if (b <= 127)
        return RGB(0, 255, (3 * b + 67) & 255);
    if (b <= 191)
        return RGB((3 * b - 125) & 255, 255, 0);
    return RGB(255, (3 * b - 61) & 255, 0);
}

COLORREF ColorPanel::getColor(double t) const
{
    return colorScaleColor(t, tempMin, tempMax);
}

void ColorPanel::setBitmap(int id)
{
    HBITMAP* slot = id == kColourBar ? &colourBar : id == kGreyBar ? &greyBar : nullptr;
    if (!slot)
        return;
    // Each bar is loaded on first use and kept; after a failed load the canvas keeps its picture
    // and the next call tries again.
    if (!*slot)
        *slot = Resource::getBitmap(id);
    if (!*slot)
        return;
    HGDIOBJ previous = hueCanvas->selectGdiObject(*slot);
    // Only the first object displaced is the canvas's own; later ones are this panel's bars.
    if (!canvasBitmap)
        canvasBitmap = previous;
}

void ColorPanel::update()
{
    setBitmap(MainWindow::getInstance()->getInfraredType() == 1 ? kColourBar : kGreyBar);
    HDC dc = GetDC(hueCanvas->getHandle());
    hueCanvas->transfer(dc);
    ReleaseDC(hueCanvas->getHandle(), dc);
}
