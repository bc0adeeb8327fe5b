// Resource identifiers of the block-setting dialog.
#pragma once

#define IDD_PANEL_SETTING 10030
#define IDC_PANEL_PREFIX 10031
#define IDC_PANEL_FIRST 10032
#define IDC_PANEL_PREFIX_COPY 10033
#define IDC_PANEL_LAST 10034
#define IDC_PANEL_HEIGHT 10035
#define IDC_PANEL_WIDTH 10036
