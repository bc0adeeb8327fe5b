// libFuzzer target: the parser of one cache file, chosen when building with
// -DCACHE_FILE=<name> (positions, camera, hotspots, links, blocks, area,
// panel_temps, report_list, temp_range). Each checks what its parser
// promises about the records it gives back; a broken promise traps.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "CacheParsers.h"
#include "FolderOpening.h"
#include "HotspotIdListParser.h"
#include "TextLines.h"

namespace {

// As many pictures as the seed folder has; the hotspot counts of its lists,
// and which entries may be linked (the second of picture 5 is a stand-in).
const size_t kPictures = 6;
// Each count must equal the length of the matching row in kLinkable, and links() sizes its own
// table for two hotspots per picture, so change them together.
const std::vector<int> kHotspotCounts = {2, 2, 2, 2, 2, 2};
const std::vector<std::vector<bool>> kLinkable = {{true, true}, {true, true}, {true, true},
                                                  {true, true}, {true, true}, {true, false}};

// Unlike assert, the trap stays active when NDEBUG is defined, and libFuzzer records the input
// that set it off.
void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// The limits themselves pass. A NaN coordinate fails, because every comparison with NaN is false.
bool inPlane(const Vector2D& v)
{
    return std::fabs(v.x) <= CacheLimits::kPlaneMetres && std::fabs(v.y) <= CacheLimits::kPlaneMetres;
}

void positions(const uint8_t* data, size_t size)
{
    std::vector<InternalPositionInfo> out;
    // An unusable file ends the check here, so the record count and ranges below bind only results
    // the parser accepts.
    if (parsePositionFile(data, size, kPictures, &out) == RecordFile::Unusable)
        return;
    require(out.size() == kPictures);
    for (const InternalPositionInfo& p : out)
        require(inPlane(Vector2D{p.x, p.y}) && p.height >= 0 && p.height <= CacheLimits::kHeightMetres &&
                std::fabs(p.direction) <= CacheLimits::kDirection);
}

void camera(const uint8_t* data, size_t size)
{
    std::vector<CameraInfo> out;
    double base = 0;
    if (parseCameraFile(data, size, kPictures, &out, &base) == RecordFile::Unusable)
        return;
    require(out.size() == kPictures && std::isfinite(base));
    for (const CameraInfo& c : out)
        require(c.ratioX > 0 && c.ratioY > 0 && std::isfinite(c.offsetX) && std::isfinite(c.offsetY) &&
                (c.datatype == 0 || c.datatype == 1));
}

void hotspots(const uint8_t* data, size_t size)
{
    std::vector<std::vector<Hotspot>> lists;
    parseHotspotFile(data, size, kPictures, &lists);
    // Checked for any input, even an empty one: a picture without hotspots still needs its own,
    // possibly empty, list.
    require(lists.size() == kPictures);
    size_t entries = 0;
    for (const std::vector<Hotspot>& list : lists) {
        entries += list.size();
        for (const Hotspot& h : list)
            require(h.type >= Disabled && h.type <= Keypoint && h.id == -1);
    }
    // Every entry comes from a line of its own or stands for lines lost that
    // a line's bytes could have held.
    size_t lines = 0;
    // Counts the non-empty lines independently of the parser. With 3 such lines and fewer bytes
    // than kShortestHotspotLine, the division gives 0 and at most 3 entries pass.
    TextLineReader reader(data, size);
    TextLine line;
    while (reader.next(&line))
        lines += line.empty() ? 0 : 1;
    require(entries <= lines + size / kShortestHotspotLine);
}

void links(const uint8_t* data, size_t size)
{
    std::vector<LinkGroup> groups;
    parseLinkFile(data, size, kLinkable, &groups);
    // Lives across all groups, so a hotspot may belong to one group only; the pictures vector
    // below starts afresh for each group, so a group holds at most one hotspot per picture.
    std::vector<std::vector<bool>> taken(kPictures, std::vector<bool>(2, false));
    for (const LinkGroup& group : groups) {
        require(group.size() >= 2);
        std::vector<bool> pictures(kPictures, false);
        for (const HotspotNumber& m : group) {
            // Must run before the next check, which uses both numbers as indexes; the picture is
            // tested first because it indexes kHotspotCounts.
            require(m.picture >= 0 && static_cast<size_t>(m.picture) < kPictures && m.index >= 0 &&
                    m.index < kHotspotCounts[m.picture]);
            // Picture 5 with index 1 passes the range check (1 < 2) but traps here, as
            // kLinkable[5][1] is false.
            require(!pictures[m.picture] && !taken[m.picture][m.index] && kLinkable[m.picture][m.index]);
            pictures[m.picture] = true;
            taken[m.picture][m.index] = true;
        }
    }
}

void blocks(const uint8_t* data, size_t size)
{
    std::vector<PanelBlockLine> out;
    parsePanelBlockFile(data, size, &out);
    for (const PanelBlockLine& b : out) {
        require(!b.name.empty() && b.name.size() <= kPanelNameBytes && b.hotspotCount >= 0);
        for (const Vector2D& c : b.corners)
            require(inPlane(c));
    }
}

void area(const uint8_t* data, size_t size)
{
    std::vector<Vector2D> out;
    parseAreaFile(data, size, &out);
    for (const Vector2D& v : out)
        require(inPlane(v));
}

void panel_temps(const uint8_t* data, size_t size)
{
    PanelTempFile out;
    parsePanelTempFile(data, size, kPictures, &out);
    require(out.max.size() == kPictures && out.min.size() == kPictures && out.ave.size() == kPictures);
    // The threshold is examined only when the flag says the file supplied one. Below, a NaN
    // maximum is accepted as a picture without a value.
    require(!out.hasThreshold || std::isfinite(out.threshold));
    for (size_t i = 0; i < kPictures; ++i)
        require(std::isnan(out.max[i]) || (out.max[i] >= CacheLimits::kTemperatureMin - 1e-3 &&
                                          out.max[i] <= CacheLimits::kTemperatureMax + 1e-3));
}

void report_list(const uint8_t* data, size_t size)
{
    std::vector<HotspotIdList> out;
    parseHotspotIdListFile(data, size, kHotspotCounts, &out);
    // The short-circuit order keeps picnum in range before it indexes kHotspotCounts. For the size
    // limit below, 200 bytes allow 200 / 69 + 1 = 3 entries.
    for (const HotspotIdList& e : out)
        require(e.picnum >= 0 && static_cast<size_t>(e.picnum) < kPictures && e.hotnum >= 0 &&
                e.hotnum < kHotspotCounts[e.picnum] && e.viewRatio > 0 && std::isfinite(e.viewRatio));
    // Every entry comes from a line of its own.
    require(out.size() <= size / 69 + 1);
}

void temp_range(const uint8_t* data, size_t size)
{
    // A fixed, valid data range, so that only the file's bytes vary between runs.
    const double dataMin = 12.5, dataMax = 41.25;
    const TempRange r = parseTempRange(data, size, dataMin, dataMax);
    require(r.type == 0 || r.type == 1);
    // The result must be ordered and within the limits even for damaged input; a NaN bound fails
    // too. Empty input must leave whole unset.
    require(r.min >= CacheLimits::kTemperatureMin && r.max <= CacheLimits::kTemperatureMax && r.min <= r.max);
    require(!r.whole || size > 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The preprocessor puts one of the function names above here, so renaming a function also
    // changes the value the build must pass.
    CACHE_FILE(data, size);
    return 0;
}
