// "TempRange.txt" of the cache folder: the colour scale's range and the
// infrared display type, restored at every opening of the folder.
#include <cstdio>
#include <string>

#include "ControlPanel.h"
#include "FileUtil.h"
#include "FolderOpening.h"
#include "Globals.h"
#include "MainWindow.h"
#include "ResultData.h"

namespace {

const char kTempRangeWrite[] = "min:%.6g,max:%.6g,typ:%d\n";
const char kTempRangeRead[] = "min:%lg,max:%lg,typ:%d\n";

std::wstring tempRangePath()
{
    return std::wstring(result->getCachePath()) + L"\\TempRange.txt";
}

}  // namespace

TempRange parseTempRange(const char* line, double dataMin, double dataMax)
{
    double min = 0, max = 0;
    int type = -1;
    int fields = line ? sscanf(line, kTempRangeRead, &min, &max, &type) : 0;
    if (fields < 2)
        return {dataMin, dataMax, 0};
    return {min, max, type == -1 || type == 0 ? 0 : 1};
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
    FILE* file = _wfopen(tempRangePath().c_str(), L"r");
    if (!file) {
        controlPanel->setHueTempMax(result->getTempMax());
        controlPanel->setHueTempMin(result->getTempMin());
        return;
    }
    char line[256] = {};
    if (!fgets(line, sizeof line, file))
        line[0] = '\0';
    fclose(file);
    TempRange range = parseTempRange(line, result->getTempMin(), result->getTempMax());
    controlPanel->setHueTempMin(range.min);
    controlPanel->setHueTempMax(range.max);
    controlPanel->setInfraredType(range.type);
    InvalidateRect(nullptr, nullptr, FALSE);
}
