// The report paths and the customer and inspector records of the open folder.
#pragma once

class CsvData {
};
