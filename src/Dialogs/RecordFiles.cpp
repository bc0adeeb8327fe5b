// The customer and inspector record files: one field a line, UTF-8 without
// a byte-order mark, written and read in text mode.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CacheFile.h"
#include "CsvData.h"
#include "CustomerInfoDialog.h"
#include "FileUtil.h"
#include "MachineInfoDialog.h"
#include "MainWindow.h"
#include "ModalDialog.h"
#include "TextConvert.h"

namespace {

std::string utf8(const wchar_t* text)
{
    // The converted text belongs to this function and is released with delete[]. A null result
    // becomes an empty line rather than a missing one, so later fields keep their line numbers.
    char* converted = toUTF8String(text);
    std::string line = converted ? converted : "";
    delete[] converted;
    return line;
}

// Each line followed by a newline; false when the file cannot be created or
// a write fails.
bool writeLines(const wchar_t* path, const std::vector<std::string>& lines)
{
    // The whole text is built first and handed over in one call, so the result covers all lines
    // together.
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return replaceFile(path, text, true);
}

// The first `count` lines without line ends. A line is one field however
// long it is, so a damaged long line never shifts the fields after it; a
// byte-order mark left by an editor is not part of the first field.
bool readLines(const wchar_t* path, size_t count, std::vector<std::string>* lines)
{
    FILE* file = _wfopen(path, L"r");
    if (!file)
        return false;
    std::string line;
    // The count is tested before reading, so nothing past the wanted lines is taken. A short file
    // is no failure: the caller gets fewer lines.
    while (lines->size() < count && readTextLine(file, &line))
        lines->push_back(line);
    fclose(file);
    if (!lines->empty() && lines->front().compare(0, 3, "\xEF\xBB\xBF") == 0)
        lines->front().erase(0, 3);
    return true;
}

}  // namespace

void CustomerInfoDialog::getParameterText(const char* text, wchar_t* field)
{
    // One trailing newline is dropped, and an empty text sets the field directly without a
    // conversion.
    int length = static_cast<int>(strlen(text));
    if (length > 0 && text[length - 1] == '\n')
        --length;
    if (length == 0) {
        field[0] = L'\0';
        return;
    }
    fromUTF8String(text, length, field, CsvData::kTextSize);
}

void MachineInfoDialog::getParameterText(const char* text, wchar_t* field)
{
    CustomerInfoDialog::getParameterText(text, field);
}

void CustomerInfoDialog::getParameterInt(const char* text, int* value)
{
    *value = atoi(text);
}

bool CustomerInfoDialog::getParameterDate(const char* text, SYSTEMTIME* date)
{
    // atoi stops at the slash, so each number is read from its own start. "7/8/9" gives year 7,
    // month 8, day 9 and true; "7/8" sets year and month, leaves the day as it was and returns
    // false.
    WORD* fields[3] = {&date->wYear, &date->wMonth, &date->wDay};
    const char* start = text;
    for (int i = 0;; ++i) {
        *fields[i] = static_cast<WORD>(atoi(start));
        if (i == 2)
            return true;
        const char* separator = strchr(start, '/');
        if (!separator)
            return false;
        start = separator + 1;
    }
}

bool CustomerInfoDialog::saveCustomerInfo(const wchar_t* path)
{
    const CsvData::CustomerInfoParameter& record = *mainCsvData()->getCustomerInfoParameter();
    char date[64];
    // Three 16-bit values of at most five digits, two slashes and the null need 18 characters, so
    // the date is never cut.
    snprintf(date, sizeof(date), "%d/%d/%d", record.installDate.wYear, record.installDate.wMonth,
             record.installDate.wDay);
    // The order is the file format: loadCustomerInfo recognises a field by its line index, with
    // the numbers at 3 and 4 and the date at 10.
    return writeLines(path, {utf8(record.customerName), utf8(record.plantName), utf8(record.plantAddress),
                             std::to_string(record.outputKw), std::to_string(record.panelCount),
                             utf8(record.panelModel), utf8(record.panelMaker), utf8(record.weather),
                             utf8(record.flightOperator), utf8(record.monitor), date});
}

bool CustomerInfoDialog::loadCustomerInfo(const wchar_t* path)
{
    std::vector<std::string> lines;
    if (!readLines(path, 11, &lines))
        return false;
    // Starts zeroed, so fields whose lines are missing end up empty or 0 instead of keeping the
    // earlier record's values.
    CsvData::CustomerInfoParameter record = {};
    // Indexed by line. The numbers at 3 and 4 have no text field, and the date at 10 lies past the
    // end of the table, so the loop must branch on these three before it uses texts[i].
    wchar_t* texts[] = {record.customerName, record.plantName, record.plantAddress, nullptr, nullptr,
                        record.panelModel,   record.panelMaker, record.weather,     record.flightOperator,
                        record.monitor};
    for (size_t i = 0; i < lines.size(); ++i) {
        const char* line = lines[i].c_str();
        if (i == 3)
            getParameterInt(line, &record.outputKw);
        else if (i == 4)
            getParameterInt(line, &record.panelCount);
        else if (i == 10)
            getParameterDate(line, &record.installDate);
        else
            getParameterText(line, texts[i]);
    }
    mainCsvData()->setCustomerInfoParameter(&record);
    return true;
}

bool CustomerInfoDialog::itemOutput_CustomerInfo(HWND owner)
{
    const wchar_t* path = mainCsvData()->getCustomerInfoPath();
    // The result is not needed: when the file cannot be opened, the dialog starts from the record
    // in memory.
    loadCustomerInfo(path);
    // Saving is reached only after OK. After a cancel the record just loaded stays in memory and
    // the result is false, as it is when the save fails.
    return create(owner) == IDOK && saveCustomerInfo(path);
}

bool MachineInfoDialog::saveMachineInfo(const wchar_t* path)
{
    // Works on a copy because machineInfoFields gives out writable pointers into the record it
    // receives.
    CsvData::MachineInfoParameter record = *mainCsvData()->getMachineInfoParameter();
    wchar_t* fields[kMachineFieldCount];
    machineInfoFields(record, fields);
    std::vector<std::string> lines;
    for (wchar_t* field : fields)
        lines.push_back(utf8(field));
    return writeLines(path, lines);
}

bool MachineInfoDialog::loadMachineInfo(const wchar_t* path)
{
    std::vector<std::string> lines;
    if (!readLines(path, kMachineFieldCount, &lines))
        return false;
    CsvData::MachineInfoParameter record = {};
    wchar_t* fields[kMachineFieldCount];
    machineInfoFields(record, fields);
    // readLines returns at most kMachineFieldCount lines, so the index stays inside fields.
    for (size_t i = 0; i < lines.size(); ++i)
        getParameterText(lines[i].c_str(), fields[i]);
    mainCsvData()->setMachineInfoParameter(&record);
    return true;
}

bool MachineInfoDialog::loadStoredMachineInfo()
{
    CsvData* data = mainCsvData();
    // The flag is tested first: while it is set, memory holds values the file lacks, and loading
    // would overwrite them. The result is then false without the file being opened.
    return !data->isMachineInfoUnsaved() && loadMachineInfo(data->getMachineInfoPath());
}

bool MachineInfoDialog::saveStoredMachineInfo(HWND owner)
{
    CsvData* data = mainCsvData();
    const bool saved = saveMachineInfo(data->getMachineInfoPath());
    // Reads the flag before it is updated below, so a run of failures is reported once. A
    // successful save clears the flag, and the next failure is reported again.
    if (!saved && !data->isMachineInfoUnsaved())
        MainWindow::getInstance()->reportSaveFailures(owner, {data->getMachineInfoPath()});
    data->setMachineInfoUnsaved(!saved);
    return saved;
}

bool MachineInfoDialog::itemOutput_MachineInfo(HWND owner)
{
    // A record that could not be saved earlier is kept by this call, so the dialog shows it again
    // and OK tries to save it once more.
    loadStoredMachineInfo();
    return create(owner) == IDOK && saveStoredMachineInfo(owner);
}
