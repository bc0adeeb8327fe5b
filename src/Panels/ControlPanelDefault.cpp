/*
 * Runs the side panel with the folder summary, the picture kind and the infrared display type. The
 * radio buttons themselves hold the current choice: getPictureType and getInfraredType read them
 * when asked, and clicks are passed on to the main window. What can be chosen depends on the
 * global result, so updateMode has to run after that changes; allShow does this each time the
 * panel appears. A missing result is handled as a folder without visible or panel pictures.
 */
#include "ControlPanelDefault.h"

#include <cstdio>

#include "Globals.h"
#include "MainWindow.h"
#include "ResultData.h"
#include "Resource.h"

namespace {

// A textId of 0 makes an empty label, used for the value column that the setInfo functions fill
// later.
Label* label(int textId, int x, int y, int width, WindowContainer* parent)
{
    return new Label(textId ? Resource::getString(textId) : L"", WS_VISIBLE, x, y, width, 24, parent);
}

void select(RadioButton* radio, bool checked)
{
    radio->setCheck(checked);
}

// 1 is BST_CHECKED.
bool selected(const RadioButton* radio)
{
    return radio->getCheck() == 1;
}

void focusMainWindow()
{
    SetFocus(MainWindow::getInstance()->getHandle());
}

}  // namespace

// Controls created in a group box are placed relative to it: firstDateLabel at 10, 30 inside the
// summary box at 10, 200 lies at 20, 230 in the panel. Each radio set has its own group box and
// starts with WS_GROUP, so choosing a picture kind does not clear the display type.
ControlPanelDefault::ControlPanelDefault(GroupBox* parent)
{
    groupBox = parent;
    folderButton = new PushButton(Resource::getString(103), WS_VISIBLE | BS_FLAT, 10, 150, 320, 36, parent);
    summaryGroup = new GroupBox(Resource::getString(104), WS_VISIBLE, 10, 200, 320, 210, parent);
    firstDateLabel = label(105, 10, 30, 120, summaryGroup);
    firstDateValue = label(0, 130, 30, 180, summaryGroup);
    dataCountLabel = label(107, 10, 60, 100, summaryGroup);
    dataCountValue = label(0, 130, 60, 100, summaryGroup);
    hotspotCountLabel = label(109, 10, 120, 120, summaryGroup);
    hotspotCountValue = label(0, 130, 120, 120, summaryGroup);
    tempMaxLabel = label(110, 10, 150, 120, summaryGroup);
    tempMaxValue = label(0, 130, 150, 180, summaryGroup);
    tempAveLabel = label(111, 10, 180, 120, summaryGroup);
    tempAveValue = label(0, 130, 180, 180, summaryGroup);
    pictureTypeGroup = new GroupBox(Resource::getString(117), WS_VISIBLE | BS_NOTIFY, 10, 430, 320, 60, parent);
    visibleRadio = new RadioButton(Resource::getString(118), WS_VISIBLE | WS_GROUP, 10, 30, 100, 24, pictureTypeGroup);
    infraredRadio = new RadioButton(Resource::getString(119), WS_VISIBLE, 120, 30, 100, 24, pictureTypeGroup);
    contourRadio = new RadioButton(Resource::getString(145), WS_VISIBLE, 230, 30, 80, 24, pictureTypeGroup);
    resetButton = new PushButton(Resource::getString(140), WS_VISIBLE | BS_FLAT, 10, 570, 320, 36, parent);
    displayGroup = new GroupBox(Resource::getString(142), WS_VISIBLE | BS_NOTIFY, 10, 500, 320, 60, parent);
    greyRadio = new RadioButton(Resource::getString(143), WS_VISIBLE | WS_GROUP, 10, 30, 140, 24, displayGroup);
    colourRadio = new RadioButton(Resource::getString(144), WS_VISIBLE, 170, 30, 140, 24, displayGroup);
    thresholdValue = label(0, 130, 90, 180, summaryGroup);
    thresholdLabel = label(146, 10, 90, 120, summaryGroup);
}

ControlPanelDefault::~ControlPanelDefault()
{
    // Children before their group boxes; the native windows end with the parent.
    for (Window* control : std::initializer_list<Window*>{
             firstDateLabel, firstDateValue, dataCountLabel, dataCountValue, hotspotCountLabel,
             hotspotCountValue, tempMaxLabel, tempMaxValue, tempAveLabel, tempAveValue,
             thresholdValue, thresholdLabel, visibleRadio, infraredRadio, contourRadio,
             greyRadio, colourRadio, folderButton, summaryGroup, pictureTypeGroup, resetButton,
             displayGroup})
        delete control;
}

// Applies one action to all the controls. A plain function pointer is enough because the lambdas
// passed in capture nothing, which is why the font travels as a separate argument. A new control
// has to be listed both here and in the destructor.
void ControlPanelDefault::forEachControl(void (*action)(Window*, HFONT), HFONT font)
{
    for (Window* control : std::initializer_list<Window*>{
             folderButton, summaryGroup, firstDateLabel, firstDateValue, dataCountLabel,
             dataCountValue, hotspotCountLabel, hotspotCountValue, tempMaxLabel, tempMaxValue,
             tempAveLabel, tempAveValue, thresholdValue, thresholdLabel, pictureTypeGroup,
             visibleRadio, infraredRadio, contourRadio, resetButton, displayGroup, greyRadio,
             colourRadio})
        action(control, font);
}

// Picks the wording of the two temperature captions only; the values beside them are set
// separately. Callers pass false when there is no result.
void ControlPanelDefault::setTemperatureLabels(bool panelPictures)
{
    tempMaxLabel->setText(Resource::getString(panelPictures ? 110 : 149));
    tempAveLabel->setText(Resource::getString(panelPictures ? 111 : 150));
}

// Starts with infrared pictures in grey scale, so getPictureType answers 1 until another radio is
// chosen. The rest applies to mini panel mode alone.
void ControlPanelDefault::init()
{
    select(infraredRadio, true);
    select(greyRadio, true);
    setTemperatureLabels(result && result->isPanelDetected());
    tempMaxValue->show();
    tempAveValue->show();
    if (!MainWindow::getInstance()->IsMiniPanelMode())
        return;
    folderButton->move(10, 120, 320, 21);
    summaryGroup->move(10, 147, 320, 153);
    // Positions are relative to each control's own group box. The summary rows lie 21 apart, from
    // 21 to 126, with the threshold in the third row at 63, although it stands last in the table.
    const struct {
        Window* control;
        int x, y;
    } places[] = {
        {firstDateLabel, 10, 21},    {firstDateValue, 130, 21}, {dataCountLabel, 10, 42},
        {dataCountValue, 130, 42},   {hotspotCountLabel, 10, 84}, {hotspotCountValue, 130, 84},
        {tempMaxLabel, 10, 105},     {tempMaxValue, 130, 105},  {tempAveLabel, 10, 126},
        {tempAveValue, 130, 126},    {visibleRadio, 10, 21},    {infraredRadio, 120, 21},
        {contourRadio, 230, 21},     {greyRadio, 10, 21},       {colourRadio, 170, 21},
        {thresholdValue, 130, 63},   {thresholdLabel, 10, 63},
    };
    for (const auto& place : places)
        place.control->move(place.x, place.y);
    // The boxes are stacked without a gap: 302 + 48 is 350, where the display box begins, and that
    // ends at 398, just above the reset button at 400.
    pictureTypeGroup->move(10, 302, 320, 48);
    resetButton->move(10, 400, 320, 21);
    displayGroup->move(10, 350, 320, 48);
}

void ControlPanelDefault::setFont(HFONT font)
{
    forEachControl([](Window* control, HFONT f) { control->setFont(f); }, font);
}

void ControlPanelDefault::allShow()
{
    folderButton->show();
    summaryGroup->show();
    setTemperatureLabels(result && result->isPanelDetected());
    for (Window* control : std::initializer_list<Window*>{
             firstDateLabel, firstDateValue, dataCountLabel, dataCountValue, hotspotCountLabel,
             hotspotCountValue, tempMaxLabel, tempMaxValue, tempAveLabel, tempAveValue,
             thresholdValue, thresholdLabel, pictureTypeGroup, visibleRadio})
        control->show();
    // Refreshes the panel detection, so it may replace the captions set a few lines above, and
    // enables or disables the radios to match.
    updateMode();
    infraredRadio->show();
    contourRadio->show();
    // Keeps the arrow keys going to the main window instead of to a radio button, where they would
    // move the selection.
    focusMainWindow();
    resetButton->show();
    displayGroup->show();
    greyRadio->show();
    colourRadio->show();
}

void ControlPanelDefault::allHide()
{
    // The font argument is unused when hiding, hence the nullptr.
    forEachControl([](Window* control, HFONT) { control->hide(); }, nullptr);
}

int ControlPanelDefault::onCommand(UINT, WPARAM wParam, HWND control)
{
    if (HIWORD(wParam) != BN_CLICKED)
        return 0;
    MainWindow* window = MainWindow::getInstance();
    if (control == *folderButton) {
        window->button_SetFolderOnClicked();
    } else if (control == *visibleRadio || control == *infraredRadio || control == *contourRadio) {
        // The chosen kind is not passed along; getPictureType works it out from the radios.
        window->canvasUpdate();
        focusMainWindow();
    } else if (control == *resetButton) {
        window->button_InitPictureOnClicked();
    } else if (control == *greyRadio) {
        // Uses the same numbers as getInfraredType: 0 for grey scale, 1 for colour.
        window->InfraredTypeSelect(0);
    } else if (control == *colourRadio) {
        window->InfraredTypeSelect(1);
    }
    return 0;
}

int ControlPanelDefault::onKey(UINT message, WPARAM key)
{
    // Keeps the base's stepping through pictures but answers 0 where the base answers 1.
    ControlPanelBase::onKey(message, key);
    return 0;
}

// The infrared radio is never disabled here, so it serves as the fallback when the chosen kind is
// not available. Detection is refreshed first because the panel check and the captions below
// depend on it.
void ControlPanelDefault::updateMode()
{
    if (result)
        result->updatePanelDetected();
    if (result && result->hasVisible()) {
        visibleRadio->enable();
    } else {
        // A chosen panel picture is left alone at this point, as the next block decides on it.
        // With neither visible nor panel pictures, that block then moves the choice from contour
        // to infrared.
        if (!selected(contourRadio))
            select(infraredRadio, true);
        select(visibleRadio, false);
        visibleRadio->disable();
    }
    if (result && result->isPanelDetected()) {
        contourRadio->enable();
        setTemperatureLabels(true);
    } else {
        if (selected(contourRadio))
            select(infraredRadio, true);
        select(contourRadio, false);
        contourRadio->disable();
        setTemperatureLabels(false);
    }
}

// The member records what the radios say, while the result is what can be shown: with the panel
// kind chosen but its file absent, pictureType is 2 and the answer is 1. No checked radio counts
// as 2 and goes through the same test.
int ControlPanelDefault::getPictureType()
{
    if (selected(visibleRadio))
        pictureType = 0;
    else if (selected(infraredRadio))
        pictureType = 1;
    else
        pictureType = 2;
    if (pictureType != 2)
        return pictureType;
    wchar_t* path = nullptr;
    // Only the first picture, index 0, is tested, and it stands for the whole folder. The data
    // count is checked before that index is used.
    if (!result || result->getDataCount() == 0 || result->getFilePath(0, 2, &path) < 0 || !path)
        return 1;
    // Opened only to find out whether the file can be read; nothing is read from it. The path
    // buffer belongs to this function and is freed before the result is examined, so both outcomes
    // release it.
    FILE* file = _wfopen(path, L"rb");
    delete[] path;
    if (!file)
        return 1;
    fclose(file);
    return 2;
}

// Without a checked colour radio the answer is grey scale.
int ControlPanelDefault::getInfraredType() const
{
    return selected(colourRadio) ? 1 : 0;
}

// Any value other than 0 means colour. This only sets the radio marks and, unlike a click, does
// not call InfraredTypeSelect.
void ControlPanelDefault::setInfraredType(int type)
{
    select(colourRadio, type != 0);
    select(greyRadio, type == 0);
}
