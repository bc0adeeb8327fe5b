// Resource identifiers of the window toolkit.
#pragma once

#define IDD_PROGRESS 10000
#define IDC_PROGRESS_BAR 10001
