// "TempRange.txt" of the cache folder: the colour scale's range and the
// infrared display type, restored at every opening of the folder and kept
// under the rule of CacheFile.h (the operator's edits of the colour scale
// are the changes of its data).
#include <string>
#include <vector>

#include "CacheFile.h"
#include "ControlPanel.h"
#include "FileUtil.h"
#include "FolderOpening.h"
#include "Globals.h"
#include "MainWindow.h"
#include "ResultData.h"

namespace {

std::wstring tempRangePath()
{
    return std::wstring(result->getCachePath()) + L"\\TempRange.txt";
}

}  // namespace

void MainWindow::saveTempRange(bool force)
{
    if (!result)
        return;
    std::wstring path = tempRangePath();
    if (!force && existFile(path.c_str()))
        return;
    saveCacheFile(tempRangeFile, path.c_str(),
                  formatTempRange(controlPanel->getHueTempMin(), controlPanel->getHueTempMax(),
                                  controlPanel->getInfraredType()));
}

void MainWindow::loadTempRange()
{
    if (!result)
        return;
    const std::wstring path = tempRangePath();
    std::vector<uint8_t> bytes;
    if (!tempRangeFile.readBytes(path.c_str(), &bytes)) {
        controlPanel->setHueTempMax(result->getTempMax());
        controlPanel->setHueTempMin(result->getTempMin());
        return;
    }
    TempRange range = parseTempRange(bytes.data(), bytes.size(), result->getTempMin(), result->getTempMax());
    tempRangeFile.setParsed(path.c_str(), range.whole);
    controlPanel->setHueTempMin(range.min);
    controlPanel->setHueTempMax(range.max);
    controlPanel->setInfraredType(range.type);
    InvalidateRect(nullptr, nullptr, FALSE);
}
