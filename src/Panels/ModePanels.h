// The side panels of modes 1 to 5, as the mode framework stores into and
// loads from them.
#pragma once
#include "ControlPanelArea.h"
#include "ControlPanelBase.h"
#include "ControlPanelCamera.h"
#include "ControlPanelHotspot.h"
#include "ControlPanelPanelSetting.h"
#include "ControlPanelShootingData.h"
