/*
 * Turns the bytes of the cache text files into records, taking a line only when its whole layout
 * matches and its values lie within the CacheLimits bounds. Each parser passes a line reader to
 * one of two loops. readLines carries on past a bad line, so the good lines are still delivered
 * and the result tells whether the file was whole. parseOnePerRecord gives up at a bad line,
 * because there the position of a line says which record it is. Hotspot lists are parsed before
 * links, whose parser needs to know which hotspots may be linked.
 */
#include "CacheParsers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>

#include "TextLines.h"

namespace {

// NaN fails here, since its comparison is false, so callers need no separate test for it.
bool within(double v, double bound)
{
    return std::fabs(v) <= bound;
}

bool inPlane(double x, double y)
{
    return within(x, CacheLimits::kPlaneMetres) && within(y, CacheLimits::kPlaneMetres);
}

bool isTemperature(double t)
{
    return t >= CacheLimits::kTemperatureMin && t <= CacheLimits::kTemperatureMax;
}

// NaN is let through as "no value"; parsePanelTempFile also gives it to pictures that have no
// line.
bool isTemperatureOrNaN(double t)
{
    return std::isnan(t) || isTemperature(t);
}

bool readPosition(const TextLine& line, InternalPositionInfo* p)
{
    LineFields f(line);
    f.literal("x:");
    f.number(&p->x);
    f.literal(",y:");
    f.number(&p->y);
    f.literal(",h:");
    f.number(&p->height);
    f.literal(",dir:");
    f.number(&p->direction);
    return f.atEnd() && inPlane(p->x, p->y) && p->height >= 0 && p->height <= CacheLimits::kHeightMetres &&
           within(p->direction, CacheLimits::kDirection);
}

bool readCamera(const TextLine& line, CameraInfo* c, double* base)
{
    LineFields f(line);
    f.number(&c->offsetX);
    f.literal(",");
    f.number(&c->offsetY);
    f.literal(",");
    // ratioY comes before ratioX in the file, unlike the offsets. Both share one range, so reading
    // them in the wrong order would pass the checks unnoticed.
    f.number(&c->ratioY);
    f.literal(",");
    f.number(&c->ratioX);
    f.literal(",");
    f.number(&c->direction);
    f.literal(",");
    f.number(base);
    f.literal(",");
    f.integer(&c->datatype);
    auto isRatio = [](double r) { return r >= CacheLimits::kCameraRatioMin && r <= CacheLimits::kCameraRatioMax; };
    return f.atEnd() && within(c->offsetX, CacheLimits::kCameraOffset) &&
           within(c->offsetY, CacheLimits::kCameraOffset) && isRatio(c->ratioX) && isRatio(c->ratioY) &&
           within(c->direction, CacheLimits::kCameraTurn) && within(*base, CacheLimits::kDirection) &&
           (c->datatype == 0 || c->datatype == 1);
}

// Calls read(line) for every line that is not empty. The file stays whole
// while every line has its line end and `read` takes it as the program
// writes it (returns true).
template <typename Read>
bool readLines(const uint8_t* data, size_t size, Read read)
{
    bool whole = true;
    TextLineReader lines(data, size);
    TextLine line;
    while (lines.next(&line)) {
        if (line.empty())
            continue;
        // Called before the && below, so that a bad line does not keep later lines from being
        // read.
        const bool taken = read(line);
        // A last line without its line end may be cut inside a number, 12.57 to 12.5 for example.
        // Its data are used, but the file no longer counts as whole.
        whole = whole && taken && line.terminated;
    }
    return whole;
}

// A file of one line per record; `read` parses one line. Lines beyond the
// last record are not read.
template <typename Record, typename Read>
RecordFile parseOnePerRecord(const uint8_t* data, size_t size, size_t records, std::vector<Record>* out, Read read)
{
    std::vector<Record> parsed;
    TextLineReader lines(data, size);
    TextLine line;
    while (lines.next(&line)) {
        if (line.empty())
            continue;
        // Reached only when another line with text follows a full set. With 3 records expected, a
        // fourth such line gives Usable and the first 3 records, whatever it contains; with 0
        // expected, it makes the file unusable.
        if (parsed.size() == records) {
            if (records == 0)
                return RecordFile::Unusable;
            out->swap(parsed);
            return RecordFile::Usable;
        }
        Record r{};
        // Skipping a refused line would shift the later records to the wrong places, so the whole
        // file is refused and `out` stays untouched.
        if (!line.terminated || !read(line, &r))
            return RecordFile::Unusable;
        parsed.push_back(r);
    }
    if (parsed.size() != records)
        return RecordFile::Unusable;
    out->swap(parsed);
    return RecordFile::Whole;
}

// The lines of the hotspot file that the bytes of `line` could have held
// had their line ends been lost.
size_t linesHeld(const TextLine& line)
{
    // The division rounds down, but even a short scrap counts as one lost line.
    return std::max<size_t>(1, (line.size() + 1) / kShortestHotspotLine);
}

// One line of the hotspot file as the program writes it, every value
// within the bounds; the picture index is not checked against the data.
bool readHotspotLine(const TextLine& line, int* i, int* j, Hotspot* h)
{
    // Splits "0-2,x:10,y:5,enable:1" into picture 0, hotspot 2, x 10, y 5 and type 1. The outputs
    // are to be used only when the result is true.
    LineFields f(line);
    f.integer(i);
    f.literal("-");
    f.integer(j);
    f.literal(",x:");
    f.integer(&h->x);
    f.literal(",y:");
    f.integer(&h->y);
    f.literal(",enable:");
    f.integer(&h->type);
    return f.atEnd() && *i >= 0 && *j >= 0 && *j < CacheLimits::kHotspotsPerPicture &&
           std::abs(h->x) <= CacheLimits::kPixel && std::abs(h->y) <= CacheLimits::kPixel && h->type >= Disabled &&
           h->type <= Keypoint;
}

}  // namespace

RecordFile parsePositionFile(const uint8_t* data, size_t size, size_t pictures,
                             std::vector<InternalPositionInfo>* out)
{
    return parseOnePerRecord(data, size, pictures, out, readPosition);
}

RecordFile parseCameraFile(const uint8_t* data, size_t size, size_t pictures, std::vector<CameraInfo>* out,
                           double* baseDirection)
{
    bool first = true;
    double base = 0;
    // The base direction is repeated on every line and must be identical throughout: bases 30, 30,
    // 31 for three pictures refuse the third line and with it the file. The first line has nothing
    // to be compared with.
    auto read = [&](const TextLine& line, CameraInfo* c) {
        double lineBase = 0;
        if (!readCamera(line, c, &lineBase) || (!first && lineBase != base))
            return false;
        base = lineBase;
        first = false;
        return true;
    };
    const RecordFile outcome = parseOnePerRecord(data, size, pictures, out, read);
    // The caller's base direction changes only together with its camera list.
    if (outcome != RecordFile::Unusable)
        *baseDirection = base;
    return outcome;
}

bool parseHotspotFile(const uint8_t* data, size_t size, size_t pictures, std::vector<std::vector<Hotspot>>* lists)
{
    lists->assign(pictures, std::vector<Hotspot>());
    // Lines that could have held an entry but gave none, less those that
    // stand-ins already stand for.
    size_t unfilled = 0;
    return readLines(data, size, [&](const TextLine& line) {
        int i = 0, j = 0;
        Hotspot h{0, 0, 0, -1};
        std::vector<Hotspot>* list = nullptr;
        if (readHotspotLine(line, &i, &j, &h) && static_cast<size_t>(i) < pictures)
            list = &(*lists)[i];
        // When the line was refused, j may be out of range, but then `list` is null and the index
        // is not used.
        const size_t index = static_cast<size_t>(j);
        // A number seen before overwrites its entry, then falls through to count as a lost line:
        // one of the two lines probably carried a wrong number, so some other entry is missing.
        if (list && index < list->size()) {
            (*list)[index] = h;
        } else if (list && index - list->size() <= unfilled) {
            const size_t gap = index - list->size();
            list->resize(index, kHotspotStandIn);
            list->push_back(h);
            unfilled -= gap;
            return gap == 0;
        }
        unfilled += linesHeld(line);
        return false;
    });
}

bool parseLinkFile(const uint8_t* data, size_t size, const std::vector<std::vector<bool>>& linkable,
                   std::vector<LinkGroup>* groups)
{
    groups->clear();
    // A stand-in counts as taken from the start.
    std::vector<std::vector<char>> taken(linkable.size());
    // Marking a hotspot as taken enforces that it belongs to one group at most.
    for (size_t p = 0; p < linkable.size(); ++p)
        for (bool free : linkable[p])
            taken[p].push_back(free ? 0 : 1);
    // Keyed by the file's group numbers, which may skip: only lines read
    // take memory, whatever number a line names.
    std::map<int, LinkGroup> read;
    bool whole = readLines(data, size, [&](const TextLine& line) {
        LineFields f(line);
        int g = 0, p = 0, j = 0;
        f.integer(&g);
        f.literal(",");
        f.integer(&p);
        f.literal(",");
        f.integer(&j);
        if (!f.atEnd() || g < 0 || p < 0 || static_cast<size_t>(p) >= taken.size() || j < 0 ||
            static_cast<size_t>(j) >= taken[p].size() || taken[p][j])
            return false;
        LinkGroup& group = read[g];
        // A group holds at most one hotspot per picture. The refused hotspot is not marked as
        // taken, so a later line may still place it.
        for (const HotspotNumber& member : group)
            if (member.picture == p)
                return false;
        group.push_back(HotspotNumber{p, j});
        taken[p][j] = 1;
        return true;
    });
    // The map yields the groups in ascending number. Numbers 0, 1, 3 fail at 3, where 2 was
    // expected; the group is still delivered, as the third in the list.
    int expected = 0;
    for (auto& entry : read) {
        whole = whole && entry.first == expected++;
        // A link needs two members, so a group left with one is dropped and the file is not whole.
        if (entry.second.size() < 2) {
            whole = false;
            continue;
        }
        groups->push_back(std::move(entry.second));
    }
    return whole;
}

bool parsePanelBlockFile(const uint8_t* data, size_t size, std::vector<PanelBlockLine>* blocks)
{
    blocks->clear();
    return readLines(data, size, [&](const TextLine& line) {
        // The name is the first word, as the block file's "%s" reads it.
        TextLine rest = line;
        while (rest.begin < rest.end && (*rest.begin == ' ' || *rest.begin == '\t'))
            ++rest.begin;
        LineFields f(rest);
        PanelBlockLine block;
        f.token(" \t\v\f", &block.name);
        f.literal(" ");
        f.integer(&block.hotspotCount);
        for (Vector2D& corner : block.corners) {
            f.literal(",");
            f.number(&corner.x);
            f.literal(",");
            f.number(&corner.y);
        }
        f.literal(",");
        f.integer(&block.splitX);
        f.literal(",");
        f.integer(&block.splitY);
        // Failing these checks drops the block. The later checks on blanks and on the name keep
        // the block and only deny that the file is whole.
        bool ok = f.atEnd() && !block.name.empty() && block.hotspotCount >= 0 && block.splitX >= 0 &&
                  block.splitX <= CacheLimits::kSplitCount && block.splitY >= 0 &&
                  block.splitY <= CacheLimits::kSplitCount;
        for (const Vector2D& corner : block.corners)
            ok = ok && inPlane(corner.x, corner.y);
        if (!ok)
            return false;
        // Leading blanks: the program never writes them, but "%s" reads past
        // them. Control bytes cannot be typed into a name.
        bool asWritten = rest.begin == line.begin;
        // The cast keeps UTF-8 bytes of 0x80 and above from comparing as negative where char is
        // signed.
        for (char c : block.name)
            asWritten = asWritten && static_cast<unsigned char>(c) >= 0x20 && c != 0x7F;
        if (block.name.size() > kPanelNameBytes) {
            // name[keep] is the first byte to be cut off. With a limit of 5 and a two-byte
            // character in bytes 4 and 5, byte 5 is a continuation byte, so `keep` falls to 4 and
            // the character goes as a whole.
            size_t keep = kPanelNameBytes;
            // Not through a multi-byte character.
            while (keep > 0 && (static_cast<unsigned char>(block.name[keep]) & 0xC0) == 0x80)
                --keep;
            // Bytes with no character start before the limit are no UTF-8
            // text: they are cut at the limit rather than to nothing.
            block.name.resize(keep > 0 ? keep : kPanelNameBytes);
            asWritten = false;
        }
        blocks->push_back(block);
        return asWritten;
    });
}

bool parseAreaFile(const uint8_t* data, size_t size, std::vector<Vector2D>* vertices)
{
    vertices->clear();
    return readLines(data, size, [&](const TextLine& line) {
        LineFields f(line);
        Vector2D v{0, 0};
        f.number(&v.x);
        f.literal(",");
        f.number(&v.y);
        // A refused vertex is left out and its neighbours become adjacent; the false result is the
        // only sign of it.
        if (!f.atEnd() || !inPlane(v.x, v.y))
            return false;
        vertices->push_back(v);
        return true;
    });
}

bool parsePanelTempFile(const uint8_t* data, size_t size, size_t pictures, PanelTempFile* out)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    out->hasThreshold = false;
    out->threshold = 0;
    // A picture without a valid line keeps NaN in all three lists.
    out->max.assign(pictures, nan);
    out->min.assign(pictures, nan);
    out->ave.assign(pictures, nan);
    bool first = true;
    size_t next = 0;
    const bool whole = readLines(data, size, [&](const TextLine& line) {
        // A first line that is no valid threshold is tried as a picture line below, so a file that
        // lost its heading still gives its temperatures, though it is not whole.
        if (first) {
            first = false;
            LineFields f(line);
            double t = 0;
            f.literal("threshold:");
            f.number(&t);
            if (f.atEnd() && isTemperature(t)) {
                out->hasThreshold = true;
                out->threshold = static_cast<float>(t);
                return true;
            }
        }
        LineFields f(line);
        int id = -1;
        double max = 0, min = 0, ave = 0;
        f.literal("id:");
        f.integer(&id);
        f.literal(",max:");
        f.numberOrNaN(&max);
        f.literal(",min:");
        f.numberOrNaN(&min);
        f.literal(",ave:");
        f.numberOrNaN(&ave);
        if (!f.atEnd() || id < 0 || static_cast<size_t>(id) >= pictures || !isTemperatureOrNaN(max) ||
            !isTemperatureOrNaN(min) || !isTemperatureOrNaN(ave))
            return false;
        // Lines out of order are stored but reported. For ids 0, 2, 3 only id 2 fails, because
        // `next` resumes from the id just read.
        const bool inOrder = static_cast<size_t>(id) == next;
        next = static_cast<size_t>(id) + 1;
        out->max[id] = static_cast<float>(max);
        out->min[id] = static_cast<float>(min);
        out->ave[id] = static_cast<float>(ave);
        return inOrder;
    });
    // The last test catches lines missing at the end: with 4 pictures and ids 0 to 2, `next` stops
    // at 3.
    return whole && out->hasThreshold && next == pictures;
}
