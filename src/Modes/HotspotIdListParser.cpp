/*
 * Turns the text of a hotspot list into entries, one line at a time, each line being a fixed run
 * of labels and numbers. A damaged line ends the reading at once, while an entry outside the given
 * counts only makes the result false.
 */
#include "HotspotIdListParser.h"

#include "TextLines.h"

namespace {

bool namesData(const HotspotIdList& entry, const std::vector<int>& hotspotCounts)
{
    // The picture is checked before its count is read. A count of 3 admits hotspots 0 to 2.
    return entry.picnum >= 0 && static_cast<size_t>(entry.picnum) < hotspotCounts.size() && entry.hotnum >= 0 &&
           entry.hotnum < hotspotCounts[static_cast<size_t>(entry.picnum)];
}

}  // namespace

bool parseHotspotIdListFile(const uint8_t* data, size_t size, const std::vector<int>& hotspotCounts,
                            std::vector<HotspotIdList>* out)
{
    bool whole = true;
    TextLineReader lines(data, size);
    TextLine line;
    while (lines.next(&line)) {
        if (line.empty())
            continue;
        HotspotIdList entry{};
        LineFields f(line);
        // No read is checked by itself; the line is judged once, after its last field.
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
        if (!f.atEnd() || !(entry.viewRatio > 0))
            return false;
        // An entry naming a hotspot the data do not hold (a damaged file)
        // leaves the list.
        if (namesData(entry, hotspotCounts))
            out->push_back(entry);
        else
            whole = false;
        if (!line.terminated)
            return false;
    }
    return whole;
}
