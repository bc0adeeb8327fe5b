// The report hotspot list and its file "Hotspot_Id_List.txt", kept under
// the rule of CacheFile.h: the operator's picks and removals, a detection
// run, and entries that leave or merge as the hotspots change, are changes
// of its data; a renumbering that only follows the unique hotspots is not.
#include "CacheFile.h"
#include "Globals.h"
#include "HotspotIdListParser.h"
#include "HotspotLinker.h"
#include "MainWindow.h"
#include "ResultData.h"

namespace {

const char kEntryFormat[] = "hotspotId : %d, viewRatio : %lf, picnum : %d, hotnum : %d, bestpicnum : %d\n";

// Of the members that carry a removed hotspot's link group on, the one a
// pick moves to: the first that counts as a hotspot, else the first.
HotspotNumber carrierOf(const std::vector<HotspotNumber>& members)
{
    for (const HotspotNumber& m : members)
        if (result->isHotspot(m.picture, m.index))
            return m;
    return members.front();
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
    relistHotspotIdList();
    return true;
}

void MainWindow::removeHotspotIdList(int k)
{
    for (size_t i = 0; i < hotspotIdList.size(); ++i)
        if (hotspotIdList[i].hotspotId == k) {
            hotspotIdList.erase(hotspotIdList.begin() + static_cast<long>(i));
            hotspotIdListFile.noteChange();
            relistHotspotIdList();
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

bool MainWindow::renumberHotspotIdList()
{
    if (!result)
        return false;
    const HotspotIdListIndex::Renumbered renumbered = hotspotIdListIndex.renumber(*result, &hotspotIdList);
    if (renumbered.entries)
        hotspotIdListFile.noteChange();
    return renumbered.entries || renumbered.numbers;
}

void MainWindow::relistHotspotIdList()
{
    hotspotIdListIndex.relist(hotspotIdList, result ? result->getAllHotspotCount() : 0);
}

void MainWindow::uniqueHotspotsRebuilt()
{
    // The hover detail's number may name another hotspot now.
    hideHotspotDetail();
    const bool renumbered = renumberHotspotIdList();
    // After the renumbering: an entry's pick may now stand on another member.
    const bool rechosen = rechooseLostBestPictures();
    if ((renumbered || rechosen) && !saveHotspotIdList())
        reportSaveFailures({result->getFileHotspotIdList()});
}

bool MainWindow::rechooseLostBestPictures()
{
    if (!result)
        return false;
    bool changed = false;
    for (HotspotIdList& entry : hotspotIdList) {
        if (searchesPicture(entry.hotspotId, entry.bestpicnum))
            continue;
        const int best = static_cast<int>(saveHotspotPictureAlgorithm(entry.hotspotId, entry.viewRatio, 2));
        changed |= best != entry.bestpicnum;
        entry.bestpicnum = best;
    }
    if (changed)
        hotspotIdListFile.noteChange();
    return changed;
}

void MainWindow::clearHotspotIdList()
{
    std::vector<HotspotIdList>().swap(hotspotIdList);
    relistHotspotIdList();
}

void MainWindow::removeHotspot(int p, int j)
{
    if (!result || !hotspotLinker)
        return;
    // One member a picture: the others keep their indices.
    std::vector<HotspotNumber> carriers;
    const int group = result->getHotspotId(p, j);
    if (group != -1)
        for (const HotspotNumber& member : (*hotspotLinker)[group])
            if (member.picture != p)
                carriers.push_back(member);
    hotspotLinker->removeHotspot(p, j);
    bool changed = false;
    for (size_t i = hotspotIdList.size(); i-- > 0;) {
        HotspotIdList& entry = hotspotIdList[i];
        if (entry.picnum != p || entry.hotnum < j)
            continue;
        changed = true;
        if (entry.hotnum > j) {
            --entry.hotnum;
        } else if (!carriers.empty()) {
            const HotspotNumber carrier = carrierOf(carriers);
            entry.picnum = carrier.picture;
            entry.hotnum = carrier.index;
        } else {
            hotspotIdList.erase(hotspotIdList.begin() + static_cast<long>(i));
        }
    }
    if (changed) {
        hotspotIdListFile.noteChange();
        relistHotspotIdList();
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
    clearHotspotIdList();
    hotspotIdListFile.noteChange();
    return saveHotspotIdList();
}

bool MainWindow::readHotspotIdList()
{
    return result && readHotspotIdListFile(result->getFileHotspotIdList());
}

bool MainWindow::readHotspotIdListFile(const wchar_t* path)
{
    clearHotspotIdList();
    std::vector<uint8_t> bytes;
    if (!hotspotIdListFile.readBytes(path, &bytes))
        return false;
    bool whole = false;
    const bool taken = hotspotIdListFile.parse(path, [&] {
        std::vector<int> hotspotCounts;
        for (int p = 0; result && p < result->getDataCount(); ++p)
            hotspotCounts.push_back(result->getHotspotCount(p));
        whole = parseHotspotIdListFile(bytes.data(), bytes.size(), hotspotCounts, &hotspotIdList);
        // The stored numbers are not trusted: each entry is numbered from
        // its pair. An entry that no unique hotspot holds, or that repeats
        // an earlier one's hotspot, leaves, and the file is then not read
        // whole.
        if (result && hotspotIdListIndex.renumber(*result, &hotspotIdList).entries)
            whole = false;
        return whole;
    });
    if (!taken)
        clearHotspotIdList();
    return taken && whole && !hotspotIdList.empty();
}
