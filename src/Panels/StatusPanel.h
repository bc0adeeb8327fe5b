// The status column: the mode buttons with the indicator of the current
// mode, the buttons of the folder-wide actions, the colour scale and the
// hotspot total (shown in hotspot correction only).
#pragma once
#include "Controls.h"

class ColorPanel;

class StatusPanel {
public:
    explicit StatusPanel(GroupBox* parent);
    ~StatusPanel();
    StatusPanel(const StatusPanel&) = delete;
    StatusPanel& operator=(const StatusPanel&) = delete;

    void init();
    void setFont(HFONT font);

    void enableDetectionButton();
    void enableAreaButton();
    void enableNoButton();
    void enableCSVButton();
    void enableItemButton();
    void enableAutoLinkButton();
    void enableButton();
    void disableButton();

    void sethotspotcount();
    void showhotspotdisplay();
    void hidehotspotdisplay();

    COLORREF getHueColor(double t) const;
    double getHueTempMax() const;
    void setHueTempMax(double value);
    double getHueTempMin() const;
    void setHueTempMin(double value);
    ColorPanel* getColorPanel() const { return colorPanel; }

    // The mode switch of a mode button.
    void setMode(int mode);
    void repaintIndicators();

    int onCommand(UINT message, WPARAM wParam, HWND control);
    HBRUSH onColorCtrl(HDC dc, HWND control);

private:
    void onButtonClicked(HWND control);

    GroupBox* groupBox;
    PushButton* homeButton;
    PushButton* cameraButton;
    PushButton* shootingDataButton;
    PushButton* detectionButton;
    PushButton* areaButton;
    PushButton* hotspotButton;
    PushButton* noButton;
    PushButton* csvButton;
    PushButton* itemButton;
    PushButton* autoLinkButton;
    ColorPanel* colorPanel;
    Label* modeIndicators[6];
    Label* hotspotSumLabel;
    InputBox* hotspotSumBox;
    Label* hotspotSumBlank;
    HBRUSH indicatorBrush;
};
