#include "ControlPanelDefault.h"

ControlPanelDefault::ControlPanelDefault(GroupBox* parent)
{
    groupBox = parent;
}
