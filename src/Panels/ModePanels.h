// The side panels of modes 1 to 5 as far as the mode framework needs them:
// each keeps the values the framework stores into and loads from the data
// model; their controls come with their modes.
#pragma once
#include "ControlPanelArea.h"
#include "ControlPanelBase.h"
#include "ControlPanelShootingData.h"

class ValuePanel : public ControlPanelBase {
public:
    explicit ValuePanel(GroupBox* parent) { groupBox = parent; }

    void init() override {}
    void setFont(HFONT) override {}
    void allShow() override {}
    void allHide() override {}
    void enableButton() override { enabled = true; }
    void disableButton() override { enabled = false; }
    bool isEnabled() const { return enabled; }
};

class ControlPanelCamera : public ValuePanel {
public:
    using ValuePanel::ValuePanel;
    double getMoveV() override { return moveV; }
    void setMoveV(double value) override { moveV = value; }
    double getMoveH() override { return moveH; }
    void setMoveH(double value) override { moveH = value; }
    double getZoom() override { return zoom; }
    void setZoom(double value) override { zoom = value; }
    double getTurn() override { return turn; }
    void setTurn(double value) override { turn = value; }
    // 0 the overall setting, 1 this picture's own.
    int getsetingtype() override { return datatype; }
    int getdatatype() override { return datatype; }
    void setdatatype(int value) override { datatype = value; }
};

class ControlPanelHotspot : public ValuePanel {
public:
    using ValuePanel::ValuePanel;
};

class ControlPanelPanelSetting : public ValuePanel {
public:
    using ValuePanel::ValuePanel;
};
