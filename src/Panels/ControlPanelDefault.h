// The HOME side panel. Until its controls exist it keeps the display type
// and the information texts that the main window gives it.
#pragma once
#include <string>

#include "ControlPanelBase.h"

class ControlPanelDefault : public ControlPanelBase {
public:
    explicit ControlPanelDefault(GroupBox* parent);

    void init() override {}
    void setFont(HFONT) override {}
    void allShow() override {}
    void allHide() override {}
    void enableButton() override {}
    void disableButton() override {}
    int onCommand(UINT, WPARAM, HWND) override { return 0; }

    void updateMode() {}
    // 0 visible, 1 infrared, 2 panel picture.
    int getPictureType() const { return 1; }
    // 0 grey scale, 1 colour.
    int getInfraredType() const { return infraredType; }
    void setInfraredType(int type) { infraredType = type != 0 ? 1 : 0; }

    void setInfoFirstDate(const wchar_t* text) { firstDate = text ? text : L""; }
    void setInfoThresholdTemp(const wchar_t* text) { thresholdTemp = text ? text : L""; }
    void setInfoDataCount(const wchar_t* text) { dataCount = text ? text : L""; }
    void setInfoHotspotMaxCount(const wchar_t* text) { hotspotCount = text ? text : L""; }
    void setInfoTempMax(const wchar_t* text) { tempMax = text ? text : L""; }
    void setInfoTempAve(const wchar_t* text) { tempAve = text ? text : L""; }

    std::wstring firstDate, thresholdTemp, dataCount, hotspotCount, tempMax, tempAve;

private:
    int infraredType = 0;
};
