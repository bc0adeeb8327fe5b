// The side panels of modes 1 to 5 as far as the mode framework needs them:
// each keeps the values the framework stores into and loads from the data
// model; their controls come with their modes.
#pragma once
#include "ControlPanelArea.h"
#include "ControlPanelBase.h"
#include "ControlPanelCamera.h"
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

class ControlPanelHotspot : public ValuePanel {
public:
    using ValuePanel::ValuePanel;
};

class ControlPanelPanelSetting : public ValuePanel {
public:
    using ValuePanel::ValuePanel;
};
