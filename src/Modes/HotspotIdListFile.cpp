// The report hotspot list and its file "Hotspot_Id_List.txt".
#include <cstdio>

#include "CacheFile.h"
#include "Globals.h"
#include "MainWindow.h"
#include "ResultData.h"
#include "TextLines.h"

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
        entry.hotspotId = k;
        entry.viewRatio = v;
        entry.bestpicnum = best;
        return true;
    }
    hotspotIdList.push_back(HotspotIdList{k, v, n.picture, n.index, best});
    return true;
}

void MainWindow::removeHotspotIdList(int k)
{
    for (size_t i = 0; i < hotspotIdList.size(); ++i)
        if (hotspotIdList[i].hotspotId == k) {
            hotspotIdList.erase(hotspotIdList.begin() + static_cast<long>(i));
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
        if (entry.picnum != p)
            continue;
        if (entry.hotnum == j)
            hotspotIdList.erase(hotspotIdList.begin() + static_cast<long>(i));
        else if (entry.hotnum > j)
            --entry.hotnum;
    }
}

bool MainWindow::saveHotspotIdListFile(const wchar_t* path)
{
    FILE* file = path ? _wfopen(path, L"w+") : nullptr;
    if (!file)
        return false;
    bool ok = true;
    for (const HotspotIdList& entry : hotspotIdList)
        ok &= fprintf(file, kEntryFormat, entry.hotspotId, entry.viewRatio, entry.picnum, entry.hotnum,
                      entry.bestpicnum) > 0;
    ok &= fclose(file) == 0;
    return ok;
}

bool MainWindow::saveHotspotIdList()
{
    return result && saveHotspotIdListFile(result->getFileHotspotIdList());
}

bool MainWindow::removeHotspotALLIdList()
{
    hotspotIdList.clear();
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
    if (readTextFileBytes(path, &bytes) != FileBytes::Read)
        return false;
    // Read as bytes (CR LF, LF and CR end a line; a byte-order mark is
    // skipped); reading stops at the first damaged line.
    bool whole = true;
    TextLineReader lines(bytes.data(), bytes.size());
    TextLine line;
    while (whole && lines.next(&line)) {
        if (line.empty())
            continue;
        HotspotIdList entry{};
        LineFields f(line);
        f.literal("hotspotId : ");
        f.integer(&entry.hotspotId);
        f.literal(", viewRatio : ");
        f.number(&entry.viewRatio);
        f.literal(", picnum : ");
        f.integer(&entry.picnum);
        f.literal(", hotnum : ");
        f.integer(&entry.hotnum);
        f.literal(", bestpicnum : ");
        f.integer(&entry.bestpicnum);
        // The crops are drawn at 10 x viewRatio pixels per metre.
        if (!f.atEnd() || !(entry.viewRatio > 0)) {
            whole = false;
            break;
        }
        whole = line.terminated;
        // An entry naming a picture, hotspot or unique number outside the
        // data (a damaged file, or hotspots since rebuilt) leaves the list.
        bool known = result && entry.picnum >= 0 && entry.picnum < result->getDataCount() && entry.hotnum >= 0
                     && entry.hotnum < result->getHotspotCount(entry.picnum) && entry.hotspotId >= 0
                     && entry.hotspotId < result->getAllHotspotCount();
        if (known)
            hotspotIdList.push_back(entry);
    }
    return whole && !hotspotIdList.empty();
}
