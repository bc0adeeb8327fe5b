// The HOME side panel: the folder button, the summary of the open folder,
// the picture kind shown on the main canvas, the picture-position reset and
// the infrared display type (grey scale or colour).
#pragma once
#include "ControlPanelBase.h"
#include "Controls.h"

class ControlPanelDefault : public ControlPanelBase {
public:
    explicit ControlPanelDefault(GroupBox* parent);
    ~ControlPanelDefault() override;
    ControlPanelDefault(const ControlPanelDefault&) = delete;
    ControlPanelDefault& operator=(const ControlPanelDefault&) = delete;

    void init() override;
    void setFont(HFONT font) override;
    void allShow() override;
    void allHide() override;
    void enableButton() override {}
    void disableButton() override {}
    int onCommand(UINT message, WPARAM wParam, HWND control) override;
    int onKey(UINT message, WPARAM key) override;

    // Enables the picture-type radios the open folder has pictures for.
    void updateMode();
    // 0 visible, 1 infrared, 2 panel picture (1 when the first picture has
    // no panel picture to show).
    int getPictureType();
    // 0 grey scale, 1 colour.
    int getInfraredType() const;
    void setInfraredType(int type);

    void setInfoFirstDate(const wchar_t* text) { firstDateValue->setText(text); }
    void setInfoThresholdTemp(const wchar_t* text) { thresholdValue->setText(text); }
    void setInfoDataCount(const wchar_t* text) { dataCountValue->setText(text); }
    void setInfoHotSpotCount(const wchar_t* text) { hotspotCountValue->setText(text); }
    void setInfoTempMax(const wchar_t* text) { tempMaxValue->setText(text); }
    void setInfoTempAve(const wchar_t* text) { tempAveValue->setText(text); }

    PushButton* folderButton;
    GroupBox* summaryGroup;
    Label* firstDateLabel;
    Label* firstDateValue;
    Label* dataCountLabel;
    Label* dataCountValue;
    Label* hotspotCountLabel;
    Label* hotspotCountValue;
    Label* tempMaxLabel;
    Label* tempMaxValue;
    Label* tempAveLabel;
    Label* tempAveValue;
    Label* thresholdValue;
    Label* thresholdLabel;
    GroupBox* pictureTypeGroup;
    RadioButton* visibleRadio;
    RadioButton* infraredRadio;
    RadioButton* contourRadio;
    PushButton* resetButton;
    GroupBox* displayGroup;
    RadioButton* greyRadio;
    RadioButton* colourRadio;

private:
    // 110/111 with panel pictures, 149/150 without.
    void setTemperatureLabels(bool panelPictures);
    void forEachControl(void (*action)(Window*, HFONT), HFONT font);

    int pictureType = 1;
};
