// The report hotspot list and its file "Hotspot_Id_List.txt", kept under
// the rule of CacheFile.h: the operator's picks and removals, and a
// detection run, are changes of its data; a renumbering that only follows
// the unique hotspots is not.
#include "CacheFile.h"
#include "Globals.h"
#include "HotspotIdListParser.h"
#include "MainWindow.h"
#include "ResultData.h"

namespace {

const char kEntryFormat[] = "hotspotId : %d, viewRatio : %lf, picnum : %d, hotnum : %d, bestpicnum : %d\n";

// The link group of hotspot h of picture p, -1 when it is unlinked or not in
// the data.
int linkGroupOf(int p, int h)
{
    if (!result || p < 0 || p >= result->getDataCount() || h < 0 || h >= result->getHotspotCount(p))
        return -1;
    return result->getHotspotId(p, h);
}

// Whether the entry's hotspot is the one numbered n: n itself, or another
// member of its link group (a group is numbered by one member, which
// changes as links are made).
bool showsHotspot(const HotspotIdList& entry, HotspotNumber n)
{
    if (entry.picnum == n.picture && entry.hotnum == n.index)
        return true;
    const int group = linkGroupOf(entry.picnum, entry.hotnum);
    return group != -1 && group == linkGroupOf(n.picture, n.index);
}

}  // namespace

double MainWindow::getHotspotIdListViewRatio(int i) const
{
    return hotspotIdList[i].viewRatio;
}

int MainWindow::getHotspotIdListListNo(int k) const
{
    int position = -1;
    for (int i = 0; i < getHotspotIdListSize(); ++i)
        if (hotspotIdList[i].hotspotId == k)
            position = i;
    return position;
}

int MainWindow::hotspotIdListEntryOf(int k) const
{
    const HotspotNumber n = result->getAllHotspotNo(k);
    for (size_t i = 0; i < hotspotIdList.size(); ++i)
        if (showsHotspot(hotspotIdList[i], n))
            return static_cast<int>(i);
    return -1;
}

bool MainWindow::makeHotpotIdList(int k, double v)
{
    HotspotNumber n = result->getAllHotspotNo(k);
    int best = static_cast<int>(saveHotspotPictureAlgorithm(k, v, 2));
    const int listed = hotspotIdListEntryOf(k);
    if (listed != -1) {
        HotspotIdList& entry = hotspotIdList[listed];
        if (entry.hotspotId != k || entry.viewRatio != v || entry.bestpicnum != best)
            hotspotIdListFile.noteChange();
        entry.hotspotId = k;
        entry.viewRatio = v;
        entry.bestpicnum = best;
        return true;
    }
    hotspotIdList.push_back(HotspotIdList{k, v, n.picture, n.index, best});
    hotspotIdListFile.noteChange();
    return true;
}

void MainWindow::removeHotspotIdList(int k)
{
    for (size_t i = 0; i < hotspotIdList.size(); ++i)
        if (hotspotIdList[i].hotspotId == k) {
            hotspotIdList.erase(hotspotIdList.begin() + static_cast<long>(i));
            hotspotIdListFile.noteChange();
            return;
        }
}

void MainWindow::refreshHotspotIdList(int k)
{
    for (HotspotIdList& entry : hotspotIdList)
        if (entry.hotspotId > k)
            --entry.hotspotId;
}

bool MainWindow::resaveHotspotIdList(int k, int p, int h)
{
    bool changed = false;
    for (HotspotIdList& entry : hotspotIdList)
        if (entry.picnum == p && entry.hotnum == h && entry.hotspotId != k) {
            entry.hotspotId = k;
            changed = true;
        }
    return changed;
}

bool MainWindow::renewHotspotIdList()
{
    const int count = result ? result->getAllHotspotCount() : 0;
    bool changed = false;
    for (const HotspotIdList& entry : hotspotIdList) {
        const int p = entry.picnum;
        const int h = entry.hotnum;
        for (int k = 0; k < count; ++k)
            if (showsHotspot(entry, result->getAllHotspotNo(k))) {
                changed |= resaveHotspotIdList(k, p, h);
                break;
            }
    }
    return changed;
}

void MainWindow::hotspotRemovedFromIdList(int p, int j)
{
    for (size_t i = hotspotIdList.size(); i-- > 0;) {
        HotspotIdList& entry = hotspotIdList[i];
        if (entry.picnum != p || entry.hotnum < j)
            continue;
        if (entry.hotnum == j)
            hotspotIdList.erase(hotspotIdList.begin() + static_cast<long>(i));
        else
            --entry.hotnum;
        hotspotIdListFile.noteChange();
    }
}

bool MainWindow::saveHotspotIdListFile(const wchar_t* path)
{
    std::string text;
    for (const HotspotIdList& entry : hotspotIdList)
        appendFormat(&text, kEntryFormat, entry.hotspotId, entry.viewRatio, entry.picnum, entry.hotnum,
                     entry.bestpicnum);
    return saveCacheFile(hotspotIdListFile, path, text);
}

bool MainWindow::saveHotspotIdList()
{
    return result && saveHotspotIdListFile(result->getFileHotspotIdList());
}

bool MainWindow::removeHotspotALLIdList()
{
    hotspotIdList.clear();
    hotspotIdListFile.noteChange();
    return saveHotspotIdList();
}

bool MainWindow::readHotspotIdList()
{
    return result && readHotspotIdListFile(result->getFileHotspotIdList());
}

bool MainWindow::readHotspotIdListFile(const wchar_t* path)
{
    std::vector<HotspotIdList>().swap(hotspotIdList);
    std::vector<uint8_t> bytes;
    if (!hotspotIdListFile.readBytes(path, &bytes))
        return false;
    std::vector<int> hotspotCounts;
    for (int p = 0; result && p < result->getDataCount(); ++p)
        hotspotCounts.push_back(result->getHotspotCount(p));
    const int uniqueCount = result ? result->getAllHotspotCount() : 0;
    const bool whole = parseHotspotIdListFile(bytes.data(), bytes.size(), hotspotCounts, uniqueCount, &hotspotIdList);
    hotspotIdListFile.setParsed(path, whole);
    return whole && !hotspotIdList.empty();
}
