// The right-hand control panel: the navigator label and the six side panels
// in one group box, the status column in another. It shows the side panel of
// one mode and forwards the main window's requests to it.
#pragma once
#include <windows.h>

// Forward declarations are enough here because the class only stores and returns pointers. Code
// that calls a member through one of the getters must include that panel's own header.
class ControlPanelBase;
class ControlPanelDefault;
class ControlPanelCamera;
class ControlPanelShootingData;
class ControlPanelArea;
class ControlPanelHotspot;
class ControlPanelPanelSetting;
class GroupBox;
class Label;
class StatusPanel;

// Holds each side panel twice over: by its concrete type, and through currentPanel as a
// ControlPanelBase. Requests that the base declares, such as onKey or setZoom, can go to whichever
// panel is current. Others, such as updateMode, getPictureType or enableAreaClearButton, have no
// counterpart in the base and need the concrete pointer.
class ControlPanel {
public:
    ControlPanel(int x, int height);
    ~ControlPanel();
    // A copy would share the raw pointers to the same panels and group boxes, so copying is ruled
    // out.
    ControlPanel(const ControlPanel&) = delete;
    ControlPanel& operator=(const ControlPanel&) = delete;

    void init();
    void setFont(HFONT font);
    void Resize(int x, int height);
    void setMode(int mode);
    int getMode() const { return mode; }

    // A side panel that does not override these getters inherits the base versions, which return
    // 0. That holds for getZoom too, although the base's zoom member starts at 1.0, so a 0 is no
    // usable zoom factor.
    double getMoveV();
    void setMoveV(double value);
    double getMoveH();
    void setMoveH(double value);
    double getZoom();
    void setZoom(double value);
    void zoomIn();
    void zoomOut();
    double getTurn();
    void setTurn(double value);
    // In the camera panel 0 stands for the overall setting and 1 for the individual one; the base
    // answers 0.
    int getsetingtype();
    int getdatatype();
    void setdatatype(int value);
    void setEditName(wchar_t* text);
    void setHotspotCount(wchar_t* text);
    void setFocus();
    int onKey(UINT message, WPARAM key);
    void enableControl();
    void disableControl();

    int getPictureType();
    int getInfraredType();
    void setInfraredType(int type);
    void setInfoFirstDate(const wchar_t* text);
    void setInfoThresholdTemp(const wchar_t* text);
    void setInfoDataCount(const wchar_t* text);
    void setInfoHotspotMaxCount(const wchar_t* text);
    void setInfoTempMax(const wchar_t* text);
    void setInfoTempAve(const wchar_t* text);
    void updateMode();

    void enableAreaClearButton();

    COLORREF getHueColor(double t);
    double getHueTempMax();
    void setHueTempMax(double value);
    double getHueTempMin();
    void setHueTempMin(double value);
    void enableDetectionButton();
    void enableAreaButton();
    void enableNoButton();
    void enableCSVButton();
    void enableItemButton();
    void enableAutoLinkButton();
    void enableButton();
    void disableButton();
    void sethotspotcount();
    void hidehotspotcount();

    void setNavigatorText(const wchar_t* text);
    int onCommand(UINT message, WPARAM wParam, HWND control);
    // The base version answers nullptr, meaning that the side panel supplies no brush of its own.
    HBRUSH onColorCtrl(HDC dc, HWND control);

    ControlPanelBase* getCurrentPanel() const { return currentPanel; }
    ControlPanelDefault* getPanelDefault() const { return panelDefault; }
    ControlPanelCamera* getPanelCamera() const { return panelCamera; }
    ControlPanelShootingData* getPanelShootingData() const { return panelShootingData; }
    ControlPanelArea* getPanelArea() const { return panelArea; }
    ControlPanelHotspot* getPanelHotspot() const { return panelHotspot; }
    ControlPanelPanelSetting* getPanelPanelSetting() const { return panelPanelSetting; }
    StatusPanel* getStatusPanel() const { return statusPanel; }
    GroupBox* getPanelGroupBox() const { return panelGroupBox; }
    GroupBox* getStatusGroupBox() const { return statusGroupBox; }

private:
    ControlPanelBase* panelOf(int mode) const;

    // Typed as the base class so that calls reach the shown panel by virtual dispatch.
    ControlPanelBase* currentPanel;
    GroupBox* panelGroupBox;
    Label* navigatorLabel;
    GroupBox* statusGroupBox;
    ControlPanelDefault* panelDefault;
    ControlPanelCamera* panelCamera;
    ControlPanelShootingData* panelShootingData;
    ControlPanelArea* panelArea;
    ControlPanelHotspot* panelHotspot;
    ControlPanelPanelSetting* panelPanelSetting;
    StatusPanel* statusPanel;
    int x;
    int height;
    int mode;
};

// The navigator text of a mode (with data or not, for HOME).
int navigatorTextId(int mode, bool dataAvailable);
