// The common interface of the six side panels of the control panel. A side
// panel is not a window: it creates its controls inside the control panel's
// side-panel group box and shows or hides them as its mode comes and goes.
#pragma once
#include <windows.h>

class GroupBox;

class ControlPanelBase {
public:
    virtual ~ControlPanelBase() = default;

    virtual void init() = 0;
    virtual void setFont(HFONT font) = 0;
    virtual void allShow() = 0;
    virtual void allHide() = 0;
    // Values of the camera and rotation panels; the base keeps none.
    virtual double getMoveV() { return 0; }
    virtual void setMoveV(double) {}
    virtual double getMoveH() { return 0; }
    virtual void setMoveH(double) {}
    virtual double getZoom() { return 0; }
    virtual void setZoom(double) {}
    virtual void zoomIn() {}
    virtual void zoomOut() {}
    virtual double getTurn() { return 0; }
    virtual void setTurn(double) {}
    virtual void setEditName(wchar_t*) {}
    virtual void setHotspotCount(wchar_t*) {}
    virtual void setFocus() {}
    virtual void enableButton() = 0;
    virtual void disableButton() = 0;
    virtual int getsetingtype() { return 0; }
    virtual int getdatatype() { return 0; }
    virtual void setdatatype(int) {}
    virtual int onCommand(UINT message, WPARAM wParam, HWND control) { return 1; }
    // Steps through the pictures with the arrow keys.
    virtual int onKey(UINT message, WPARAM key);
    virtual HBRUSH onColorCtrl(HDC dc, HWND control) { return nullptr; }

protected:
    GroupBox* groupBox = nullptr;
    double moveV = 0;
    double moveH = 0;
    double zoom = 1.0;
    double turn = 0;
    bool enabled = true;
    int datatype = 0;
};
