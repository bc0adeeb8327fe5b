// Hotspot lists of the pictures, "Tavrelo_Hotspot.txt", hotspot geometry and
// the unique hotspots.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "CacheFile.h"
#include "CacheParsers.h"
#include "Graphics.h"
#include "HotspotDetail.h"
#include "HotspotLinker.h"
#include "ResultData.h"

namespace {

// 2 tan(22.5 degrees): ground width of a frame per metre of height.
const double kViewSpan = 0.8284271247461901;

// A hotspot of the counts and of the unique list; never a stand-in.
bool isCounted(const Hotspot& h)
{
    return (h.type == Candidate || h.type == Enabled) && !isHotspotStandIn(h);
}

}  // namespace

// The plain accessors here index directly; i and j must be valid. HotspotLinker::exists makes that
// test for the linker.
int ResultData::getHotspotCount(int i) const
{
    return static_cast<int>(hotspots[i].size());
}

void ResultData::getHotspot(int i, int j, POINT* out) const
{
    out->x = hotspots[i][j].x;
    out->y = hotspots[i][j].y;
}

int ResultData::getHotspotId(int i, int j) const { return hotspots[i][j].id; }
// Does not mark the hotspot file as changed, because link ids are not written there; the linker
// saves them in its own file.
void ResultData::setHotspotId(int i, int j, int id) { hotspots[i][j].id = id; }
int ResultData::getHotspotType(int i, int j) const { return hotspots[i][j].type; }
void ResultData::setHotspotType(int i, int j, int type)
{
    // Setting the type a hotspot already has leaves the file state untouched.
    if (hotspots[i][j].type != type) {
        hotspots[i][j].type = type;
        hotspotFile.noteChange();
    }
}
void ResultData::enableHotspot(int i, int j) { setHotspotType(i, j, Enabled); }
void ResultData::disableHotspot(int i, int j) { setHotspotType(i, j, Disabled); }
bool ResultData::isHotspot(int i, int j) const { return isCounted(hotspots[i][j]); }
bool ResultData::isEnabledHotspot(int i, int j) const { return hotspots[i][j].type == Enabled; }
bool ResultData::isHotspotCandidate(int i, int j) const { return hotspots[i][j].type == Candidate; }
bool ResultData::isDisabledHotspot(int i, int j) const { return hotspots[i][j].type == Disabled; }
bool ResultData::isKeypoint(int i, int j) const { return hotspots[i][j].type == Keypoint; }
// Looks only at the link id, so an unlinked Disabled hotspot or Keypoint passes as well.
bool ResultData::isUniqueHotspot(int i, int j) const { return hotspots[i][j].id == -1; }
bool ResultData::isStandIn(int i, int j) const { return isHotspotStandIn(hotspots[i][j]); }

bool ResultData::existHotspot(int i) const
{
    for (const Hotspot& h : hotspots[i])
        if (isCounted(h))
            return true;
    return false;
}

void ResultData::addHotspot(int i, int x, int y, int type)
{
    hotspots[i].push_back(Hotspot{x, y, type, -1});
    hotspotFile.noteChange();
}

// Later hotspots move down one index, but link groups are not adjusted here. For a folder with
// links, HotspotLinker::removeHotspot unlinks and renumbers first and then calls this.
void ResultData::delHotspot(int i, int j)
{
    if (i < 0 || i >= static_cast<int>(hotspots.size()))
        return;
    HotspotList& list = hotspots[i];
    if (j < 0 || j >= static_cast<int>(list.size()))
        return;
    list.erase(list.begin() + j);
    hotspotFile.noteChange();
}

void ResultData::clearHotspot()
{
    for (HotspotList& list : hotspots) {
        if (!list.empty())
            hotspotFile.noteChange();
        HotspotList().swap(list);
    }
}

// Detection replaces the hotspot list and the panel temperatures directly, bypassing addHotspot,
// so both files are marked as changed here.
void ResultData::noteDetection()
{
    hotspotFile.noteChange();
    panelTempFile.noteChange();
}

void ResultData::CheckHSClearData()
{
    if (hotspots.empty())
        std::vector<HotspotList>().swap(hotspots);
}

// A link group counts once and each unlinked hotspot once. Five counted hotspots, three of them in
// one group, give 2 + 1 = 3.
int ResultData::getHotspotSum() const
{
    int sum = 0;
    for (const HotspotList& list : hotspots)
        for (const Hotspot& h : list)
            if (h.id == -1 && isCounted(h))
                ++sum;
    if (hotspotLinker)
        sum += hotspotLinker->hotspotCount();
    return sum;
}

int ResultData::disableHotspotCount(int i) const
{
    return static_cast<int>(std::count_if(hotspots[i].begin(), hotspots[i].end(), [](const Hotspot& h) {
        return h.type == Disabled && !isHotspotStandIn(h);
    }));
}

int ResultData::getHotspotCountAll() const
{
    int n = 0;
    for (const HotspotList& list : hotspots)
        for (const Hotspot& h : list)
            if (h.type != Disabled && !isHotspotStandIn(h))
                ++n;
    return n;
}

int ResultData::getHotspot(int i, int x, int y) const
{
    if (i < 0 || i >= static_cast<int>(hotspots.size()))
        return -1;
    int best = -1;
    long long bestDistance = 0;
    const HotspotList& list = hotspots[i];
    for (size_t j = 0; j < list.size(); ++j) {
        if (isHotspotStandIn(list[j]))
            continue;
        // Subtracting in double avoids integer overflow for extreme coordinates.
        const double dx = double(list[j].x) - x, dy = double(list[j].y) - y;
        // Distances are cut to whole pixels before comparing: 5.2 and 5.9 both count as 5, and the
        // earlier hotspot wins the tie.
        const long long d = static_cast<long long>(std::sqrt(dx * dx + dy * dy));
        if (best < 0 || d < bestDistance) {
            best = static_cast<int>(j);
            bestDistance = d;
        }
    }
    return best;
}

bool ResultData::existsLink(int a, int b) const
{
    const int count = static_cast<int>(hotspots.size());
    if (a < 0 || b < 0 || a >= count || b >= count || a == b)
        return false;
    for (const Hotspot& ha : hotspots[a]) {
        // Unlinked hotspots share the id -1 and would otherwise match each other.
        if (ha.id == -1)
            continue;
        for (const Hotspot& hb : hotspots[b])
            if (hb.id == ha.id)
                return true;
    }
    return false;
}

// Numbers 0 up to the group count name groups, represented by their first member; higher numbers
// run through the unlinked hotspots in picture and list order. This is the same set
// getUniqueHotspotCount counts, without regard to type, so the two must change together.
HotspotNumber ResultData::getHotspotNumber(int n) const
{
    if (n < 0)
        return HotspotNumber{-1, -1};
    const int groups = hotspotLinker ? hotspotLinker->linkCount() : 0;
    if (n < groups) {
        const LinkGroup group = (*hotspotLinker)[n];
        return group.empty() ? HotspotNumber{-1, -1} : group.front();
    }
    int k = n - groups;
    for (size_t i = 0; i < hotspots.size(); ++i)
        for (size_t j = 0; j < hotspots[i].size(); ++j)
            if (hotspots[i][j].id == -1 && !isHotspotStandIn(hotspots[i][j]) && k-- == 0)
                return HotspotNumber{static_cast<int>(i), static_cast<int>(j)};
    return HotspotNumber{-1, -1};
}

// Unlike getHotspotSum, this includes Disabled hotspots and Keypoints, and groups of any type.
int ResultData::getUniqueHotspotCount() const
{
    int n = hotspotLinker ? hotspotLinker->linkCount() : 0;
    for (const HotspotList& list : hotspots)
        for (const Hotspot& h : list)
            if (h.id == -1 && !isHotspotStandIn(h))
                ++n;
    return n;
}

void ResultData::getPolarCoordinates(int i, int j, Vector2DPolar* out) const
{
    // The centre is found by integer halving. In a 640 by 512 frame, the hotspot (350, 216) has
    // offsets 30 and -40, hence a distance of 50 pixels.
    const int dx = hotspots[i][j].x - infraredWidth / 2;
    const int dy = hotspots[i][j].y - infraredHeight / 2;
    out->distance = std::sqrt(double(dx) * dx + double(dy) * dy);
    out->angle = std::atan2(double(dy), double(dx));
}

Vector2D ResultData::getHotspotInRealWorld(HotspotNumber n) const
{
    Vector2DPolar polar;
    getPolarCoordinates(n.picture, n.index, &polar);
    const InternalPositionInfo& p = positions[n.picture];
    const double theta = polar.angle + p.direction + baseDirection;
    // Metres per pixel: at 100 m height and 640 pixels width this is about 0.129. A width of zero
    // gives 0 and places the hotspot at the picture's own position.
    const double m = infraredWidth > 0 ? kViewSpan * p.height / infraredWidth : 0;
    // The sine is subtracted because image rows grow downwards while the plant's y axis grows
    // upwards.
    return Vector2D{p.x + m * polar.distance * std::cos(theta), p.y - m * polar.distance * std::sin(theta)};
}

// The result is the second hotspot's offset minus the first's, both turned by their picture's
// heading and measured in pixels of picture i; s scales those of picture k. Picture positions are
// left out, so autoLink compares placement without relying on them.
void ResultData::getHotspotRelativePos(int i, int j, int k, int l, double s, Vector2D* out) const
{
    Vector2DPolar a, b;
    getPolarCoordinates(i, j, &a);
    getPolarCoordinates(k, l, &b);
    const double t1 = a.angle + positions[i].direction + baseDirection;
    const double t2 = b.angle + positions[k].direction + baseDirection;
    out->x = s * b.distance * std::cos(t2) - a.distance * std::cos(t1);
    out->y = a.distance * std::sin(t1) - s * b.distance * std::sin(t2);
}

bool ResultData::saveHotspot(const wchar_t* path) const
{
    std::string text;
    for (size_t i = 0; i < hotspots.size(); ++i)
        for (size_t j = 0; j < hotspots[i].size(); ++j) {
            const Hotspot& h = hotspots[i][j];
            appendFormat(&text, "%d-%d,x:%d,y:%d,enable:%d\n", static_cast<int>(i), static_cast<int>(j), h.x, h.y,
                         h.type);
        }
    return saveCacheFile(hotspotFile, path, text);
}

bool ResultData::saveHotspot()
{
    return saveHotspot(getHotspotFileName());
}

bool ResultData::loadHotspot(const wchar_t* path)
{
    if (!path || !*path)
        return false;
    std::vector<uint8_t> bytes;
    if (!hotspotFile.readBytes(path, &bytes))
        return false;
    std::vector<std::vector<Hotspot>> lists;
    // Each list keeps its storage, as clearing and refilling it would; the
    // room is made before any list changes, so a refused file leaves them.
    const bool taken = hotspotFile.parse(path, [&] {
        const bool whole = parseHotspotFile(bytes.data(), bytes.size(), hotspots.size(), &lists);
        for (size_t i = 0; i < hotspots.size(); ++i)
            hotspots[i].reserve(lists[i].size());
        return whole;
    });
    if (!taken)
        return false;
    // The storage reserved above already fits each list, so these copies need no further memory
    // and cannot stop halfway.
    for (size_t i = 0; i < hotspots.size(); ++i)
        hotspots[i].assign(lists[i].begin(), lists[i].end());
    return true;
}

bool ResultData::loadHotspot()
{
    return loadHotspot(getHotspotFileName());
}

// The three lists are parallel and must be emptied together. The seen link ids go with them, or a
// new pass would skip every group met in the last one.
void ResultData::initHotspotOverallPosition()
{
    std::vector<Vector2D>().swap(uniqueHotspotPositions);
    std::vector<HotspotNumber>().swap(uniqueHotspotNumbers);
    std::vector<float>().swap(uniqueHotspotTemperatures);
    seenLinkIds.clear();
}

// Asking has a side effect: the first counted member offered for a group claims its link id, and
// later members are refused. The type is tested first so that a Disabled hotspot does not claim
// the id.
bool ResultData::takesUniqueHotspot(int i, int j)
{
    const Hotspot& h = hotspots[i][j];
    if (!isCounted(h))
        return false;
    if (h.id != -1) {
        if (std::find(seenLinkIds.begin(), seenLinkIds.end(), h.id) != seenLinkIds.end())
            return false;
        seenLinkIds.push_back(h.id);
    }
    return true;
}

// One entry goes into each list, so index k means the same hotspot in all three; getHotspotDetail
// relies on this.
void ResultData::appendUniqueHotspot(HotspotNumber n, float temperature)
{
    uniqueHotspotTemperatures.push_back(temperature);
    uniqueHotspotNumbers.push_back(n);
    uniqueHotspotPositions.push_back(getHotspotInRealWorld(n));
}

void ResultData::getHotspotOverallPosition(int i, int j)
{
    const HotspotNumber n{i, j};
    // The temperature is read only for a hotspot that is taken, since the argument is evaluated
    // after the test.
    if (takesUniqueHotspot(i, j))
        appendUniqueHotspot(n, getHotspotTemperature(n));
}

void ResultData::getHotspotOverallPositions(int i)
{
    offerUniqueHotspots(i, nullptr);
}

Vector2D ResultData::getAllHotspotPos(int k) const
{
    return uniqueHotspotPositions[k];
}

HotspotNumber ResultData::getAllHotspotNo(int k) const
{
    return uniqueHotspotNumbers[k];
}

// Only the member that represents its group is listed, so the other linked members give -1.
int ResultData::getHotspotID(int i, int j) const
{
    for (size_t k = 0; k < uniqueHotspotNumbers.size(); ++k)
        if (uniqueHotspotNumbers[k].picture == i && uniqueHotspotNumbers[k].index == j)
            return static_cast<int>(k);
    return -1;
}

int ResultData::getHotspotCountInArea(const Vector2D* polygon, int n) const
{
    if (!polygon || n <= 0)
        return 0;
    int count = 0;
    for (const Vector2D& p : uniqueHotspotPositions)
        if (isPointInPolygon(p, static_cast<unsigned>(n), polygon))
            ++count;
    return count;
}
