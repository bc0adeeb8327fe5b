// Rebuilding the unique hotspots a picture at a time: the offers of the
// hotspot-position job, the lists kept aside while it runs, and the rebuild
// of only the pictures that an edit of one picture's hotspots changes.
#include <algorithm>
#include <functional>
#include <memory>

#include "HotspotLinker.h"
#include "ResultData.h"

namespace {

// The temperature noted for pixel (x, y) of picture p, when there is one.
bool heldTemperature(const std::vector<UniqueHotspotEdit::Held>* held, int p, int x, int y,
                     float* temperature)
{
    if (!held)
        return false;
    for (const UniqueHotspotEdit::Held& h : *held)
        if (h.picture == p && h.x == x && h.y == y) {
            *temperature = h.temperature;
            return true;
        }
    return false;
}

}  // namespace

void ResultData::offerUniqueHotspots(int i, const std::vector<UniqueHotspotEdit::Held>* held)
{
    if (i < 0 || i >= static_cast<int>(hotspots.size()))
        return;
    // The frame is read on the first hotspot taken that has no temperature
    // yet, and only once.
    std::unique_ptr<float[]> temperatures;
    for (int j = 0; j < static_cast<int>(hotspots[i].size()); ++j) {
        if (!takesUniqueHotspot(i, j))
            continue;
        float temperature = 0;
        if (!heldTemperature(held, i, hotspots[i][j].x, hotspots[i][j].y, &temperature)) {
            if (!temperatures)
                temperatures.reset(getHotspotTemperatures(i));
            temperature = temperatures[j];
        }
        appendUniqueHotspot(HotspotNumber{i, j}, temperature);
    }
}

ResultData::UniqueHotspotLists ResultData::takeUniqueHotspots()
{
    UniqueHotspotLists lists;
    lists.positions.swap(uniqueHotspotPositions);
    lists.numbers.swap(uniqueHotspotNumbers);
    lists.temperatures.swap(uniqueHotspotTemperatures);
    lists.seenLinkIds.swap(seenLinkIds);
    return lists;
}

void ResultData::restoreUniqueHotspots(UniqueHotspotLists lists)
{
    uniqueHotspotPositions.swap(lists.positions);
    uniqueHotspotNumbers.swap(lists.numbers);
    uniqueHotspotTemperatures.swap(lists.temperatures);
    seenLinkIds.swap(lists.seenLinkIds);
}

// Which unique hotspots a picture takes depends only on its own hotspots and
// on whether their link groups are taken by a later picture. An edit of
// picture p changes p's hotspots and, by the links of what it removes, the
// groups of p's hotspots: only p and the pictures holding members of those
// groups can take other hotspots afterwards.
UniqueHotspotEdit ResultData::beginUniqueHotspotEdit(int p) const
{
    UniqueHotspotEdit edit;
    if (p < 0 || p >= static_cast<int>(hotspots.size()))
        return edit;
    edit.pictures.push_back(p);
    for (const Hotspot& h : hotspots[p])
        if (h.id != -1 && hotspotLinker)
            for (const HotspotNumber& member : (*hotspotLinker)[h.id])
                edit.pictures.push_back(member.picture);
    std::sort(edit.pictures.begin(), edit.pictures.end(), std::greater<int>());
    edit.pictures.erase(std::unique(edit.pictures.begin(), edit.pictures.end()), edit.pictures.end());
    for (size_t k = 0; k < uniqueHotspotNumbers.size(); ++k) {
        const HotspotNumber n = uniqueHotspotNumbers[k];
        if (!std::binary_search(edit.pictures.begin(), edit.pictures.end(), n.picture, std::greater<int>())
            || n.index < 0 || n.index >= static_cast<int>(hotspots[n.picture].size()))
            continue;
        const Hotspot& h = hotspots[n.picture][n.index];
        edit.held.push_back(UniqueHotspotEdit::Held{n.picture, h.x, h.y, uniqueHotspotTemperatures[k]});
    }
    return edit;
}

void ResultData::renewUniqueHotspots(const UniqueHotspotEdit& edit)
{
    if (edit.pictures.empty())
        return;
    const UniqueHotspotLists before = takeUniqueHotspots();
    const size_t count = before.numbers.size();
    uniqueHotspotPositions.reserve(count + 1);
    uniqueHotspotNumbers.reserve(count + 1);
    uniqueHotspotTemperatures.reserve(count + 1);
    seenLinkIds.reserve(before.seenLinkIds.size() + 1);
    // The lists run from the last picture to the first, as the job made
    // them: each picture's entries lie together.
    size_t k = 0;
    auto edited = edit.pictures.begin();
    for (int q = static_cast<int>(hotspots.size()) - 1; q >= 0; --q) {
        const size_t first = k;
        while (k < count && before.numbers[k].picture == q)
            ++k;
        if (edited != edit.pictures.end() && *edited == q) {
            ++edited;
            offerUniqueHotspots(q, &edit.held);
            continue;
        }
        for (size_t e = first; e < k; ++e) {
            const HotspotNumber n = before.numbers[e];
            uniqueHotspotPositions.push_back(before.positions[e]);
            uniqueHotspotNumbers.push_back(n);
            uniqueHotspotTemperatures.push_back(before.temperatures[e]);
            // The link ids of groups above an edited picture may have moved
            // down: the groups taken are noted by their ids as they now are.
            if (n.index >= 0 && n.index < static_cast<int>(hotspots[q].size()) && hotspots[q][n.index].id != -1)
                seenLinkIds.push_back(hotspots[q][n.index].id);
        }
    }
    if (k == count)
        return;
    // Lists in another order than the job's: every picture is taken again.
    initHotspotOverallPosition();
    for (int q = static_cast<int>(hotspots.size()) - 1; q >= 0; --q)
        offerUniqueHotspots(q, &edit.held);
}
