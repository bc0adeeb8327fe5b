// "TempRange.txt" of the cache folder: the colour scale's range and the
// infrared display type, restored at every opening of the folder.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "CacheFile.h"
#include "ControlPanel.h"
#include "FileUtil.h"
#include "FolderOpening.h"
#include "Globals.h"
#include "MainWindow.h"
#include "ResultData.h"
#include "TextLines.h"

namespace {

const char kTempRangeWrite[] = "min:%.6g,max:%.6g,typ:%d\n";

std::wstring tempRangePath()
{
    return std::wstring(result->getCachePath()) + L"\\TempRange.txt";
}

}  // namespace

TempRange parseTempRange(const uint8_t* data, size_t size, double dataMin, double dataMax)
{
    if (!data)
        return {dataMin, dataMax, 0};
    TextLineReader lines(data, size);
    TextLine line{nullptr, nullptr, false};
    if (!lines.next(&line))
        return {dataMin, dataMax, 0};
    double min = 0, max = 0;
    LineFields f(line);
    f.literal("min:");
    f.number(&min);
    f.literal(",max:");
    if (!f.number(&max))
        return {dataMin, dataMax, 0};
    // The type is optional; what follows it is not read.
    int type = -1;
    if (f.literal(",typ:") && !f.integer(&type))
        type = -1;
    return {min, max, type == -1 || type == 0 ? 0 : 1};
}

TempRange parseTempRange(const char* line, double dataMin, double dataMax)
{
    return parseTempRange(reinterpret_cast<const uint8_t*>(line), line ? std::strlen(line) : 0, dataMin, dataMax);
}

std::string formatTempRange(double min, double max, int type)
{
    char line[128];
    snprintf(line, sizeof line, kTempRangeWrite, min, max, type);
    return line;
}

void MainWindow::saveTempRange(bool force)
{
    if (!result)
        return;
    std::wstring path = tempRangePath();
    if (!force && existFile(path.c_str()))
        return;
    FILE* file = _wfopen(path.c_str(), L"w");
    if (!file)
        return;
    fputs(formatTempRange(controlPanel->getHueTempMin(), controlPanel->getHueTempMax(),
                          controlPanel->getInfraredType())
              .c_str(),
          file);
    fclose(file);
}

void MainWindow::loadTempRange()
{
    if (!result)
        return;
    std::vector<uint8_t> bytes;
    if (readTextFileBytes(tempRangePath().c_str(), &bytes) != FileBytes::Read) {
        controlPanel->setHueTempMax(result->getTempMax());
        controlPanel->setHueTempMin(result->getTempMin());
        return;
    }
    TempRange range = parseTempRange(bytes.data(), bytes.size(), result->getTempMin(), result->getTempMax());
    controlPanel->setHueTempMin(range.min);
    controlPanel->setHueTempMax(range.max);
    controlPanel->setInfraredType(range.type);
    InvalidateRect(nullptr, nullptr, FALSE);
}
