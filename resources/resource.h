// Resource identifiers shared by the resource script and the code.
#pragma once

#define IDS_ERROR_CAPTION 136
#define IDS_CACHE_FOLDER 137
#define IDS_PICTURE_UNIT 108

// Workbook templates (raw data): the report and the management-number workbook.
#define IDR_REPORT_TEMPLATE 30000
#define IDR_MANAGEMENT_TEMPLATE 30001
