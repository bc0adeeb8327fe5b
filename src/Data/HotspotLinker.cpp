/*
 * Joins hotspots of different pictures into groups and keeps each membership twice: in the group
 * list and as a link id in the picture data. Both sides must change together, which is why groups
 * are altered through a few methods that also rewrite the ids. A new pair is checked, then starts
 * a group, extends one or merges two, after which a search links further hotspots with a matching
 * offset. Removing a group renumbers those above it, so a group index held across a removal can go
 * stale. Saving writes the group list alone; loading rebuilds the ids from it.
 */
#include "HotspotLinker.h"

#include <cmath>
#include <deque>
#include <string>

#include "CacheParsers.h"
#include "ResultData.h"

HotspotLinker* hotspotLinker = nullptr;

namespace {

// Candidate and Enabled are interchangeable for linking and counting; other types match only
// themselves.
bool isHotspotType(int type)
{
    return type == Candidate || type == Enabled;
}

}  // namespace

HotspotLinker::HotspotLinker(ResultData* data) : data(data) {}

HotspotLinker::~HotspotLinker() = default;

bool HotspotLinker::exists(int p, int j) const
{
    return data && p >= 0 && p < data->getDataCount() && j >= 0 && j < data->getHotspotCount(p);
}

bool HotspotLinker::linkable(int p, int j) const
{
    return exists(p, j) && !data->isStandIn(p, j);
}

// A Candidate pairs with an Enabled hotspot, but a Disabled one pairs only with another Disabled
// one. This is why autoLink changes Disabled to Enabled before it tries a link.
bool HotspotLinker::compareType(int p1, int j1, int p2, int j2) const
{
    if (!exists(p1, j1) || !exists(p2, j2))
        return false;
    const int t1 = data->getHotspotType(p1, j1);
    const int t2 = data->getHotspotType(p2, j2);
    if (isHotspotType(t1) || isHotspotType(t2))
        return isHotspotType(t1) && isHotspotType(t2);
    return t1 == t2;
}

bool HotspotLinker::groupHasPicture(int g, int p) const
{
    for (const HotspotNumber& member : groups[g])
        if (member.picture == p)
            return true;
    return false;
}

// The answer comes from the link ids in the picture data, not from the member list, so it depends
// on both being kept in step.
bool HotspotLinker::existsId(int g, int p) const
{
    if (!isGroup(g) || !data || p < 0 || p >= data->getDataCount())
        return false;
    const int n = data->getHotspotCount(p);
    for (int j = 0; j < n; ++j)
        if (data->getHotspotId(p, j) == g)
            return true;
    return false;
}

// A pair already in one group is refused too, since each picture then has a member of that group.
// For two different groups every picture is compared: groups covering pictures 0, 1 and 1, 2
// cannot join, because picture 1 would appear twice.
bool HotspotLinker::testWithoutType(int p1, int j1, int p2, int j2) const
{
    if (p1 == p2 || !linkable(p1, j1) || !linkable(p2, j2))
        return false;
    const int g1 = data->getHotspotId(p1, j1);
    const int g2 = data->getHotspotId(p2, j2);
    if (isGroup(g1) && existsId(g1, p2))
        return false;
    if (isGroup(g2) && existsId(g2, p1))
        return false;
    if (isGroup(g1) && isGroup(g2) && g1 != g2) {
        for (const HotspotNumber& member : groups[g2])
            if (groupHasPicture(g1, member.picture))
                return false;
    }
    return true;
}

// Neither hotspot linked makes a new group, one linked draws the other into its group, and both
// linked merges the groups. The checks come first, so a refusal changes nothing.
int HotspotLinker::link(int p1, int j1, int p2, int j2)
{
    if (!testWithoutType(p1, j1, p2, j2) || !compareType(p1, j1, p2, j2))
        return -1;
    const int g1 = data->getHotspotId(p1, j1);
    const int g2 = data->getHotspotId(p2, j2);
    const bool linked1 = isGroup(g1);
    const bool linked2 = isGroup(g2);
    if (!linked1 && !linked2) {
        // The size before the append is the index the new group will have.
        const int g = static_cast<int>(groups.size());
        groups.push_back(LinkGroup{HotspotNumber{p1, j1}, HotspotNumber{p2, j2}});
        file.noteChange();
        data->setHotspotId(p1, j1, g);
        data->setHotspotId(p2, j2, g);
        return g;
    }
    if (linked1 && !linked2)
        return add(g1, p2, j2);
    if (!linked1)
        return add(g2, p1, j1);
    return merge(g1, g2);
}

int HotspotLinker::add(int p1, int j1, int p2, int j2)
{
    const int g = link(p1, j1, p2, j2);
    // The search runs only after a successful link, because it takes this pair's offset as its
    // reference. It calls link itself, so it does not start this method again.
    if (g >= 0)
        autoLink(p1, j1, p2, j2);
    return g;
}

// Types are not compared here; link does that before it calls this overload.
int HotspotLinker::add(int g, int p, int j)
{
    if (!isGroup(g) || !linkable(p, j) || data->getHotspotId(p, j) != -1 || groupHasPicture(g, p))
        return -1;
    groups[g].push_back(HotspotNumber{p, j});
    file.noteChange();
    data->setHotspotId(p, j, g);
    return g;
}

int HotspotLinker::merge(int g1, int g2)
{
    if (!isGroup(g1) || !isGroup(g2))
        return -1;
    if (g1 == g2)
        return g1;
    for (const HotspotNumber& member : groups[g2])
        if (groupHasPicture(g1, member.picture))
            return -1;
    const int low = g1 < g2 ? g1 : g2;
    const int high = g1 < g2 ? g2 : g1;
    // The members are copied because remove destroys the group's storage and sets their ids to -1.
    const LinkGroup moved = groups[high];
    // Removing the higher index leaves the lower one valid. Merging groups 1 and 3 of five moves
    // group 4 down to 3, and the copied members then join group 1.
    remove(high);
    file.noteChange();
    for (const HotspotNumber& member : moved) {
        groups[low].push_back(member);
        if (exists(member.picture, member.index))
            data->setHotspotId(member.picture, member.index, low);
    }
    return low;
}

void HotspotLinker::remove(int g)
{
    if (!isGroup(g))
        return;
    // The ids are cleared while the member list still exists; after the erase nothing would tell
    // which hotspots to reset.
    for (const HotspotNumber& member : groups[g])
        if (exists(member.picture, member.index))
            data->setHotspotId(member.picture, member.index, -1);
    groups.erase(groups.begin() + g);
    file.noteChange();
    // Groups above the gap have moved down, so their members get the new index: removing group 2
    // of five turns ids 3 and 4 into 2 and 3.
    for (int k = g; k < static_cast<int>(groups.size()); ++k)
        for (const HotspotNumber& member : groups[k])
            if (exists(member.picture, member.index))
                data->setHotspotId(member.picture, member.index, k);
}

void HotspotLinker::remove(int p, int j)
{
    if (!exists(p, j))
        return;
    const int g = data->getHotspotId(p, j);
    if (!isGroup(g))
        return;
    data->setHotspotId(p, j, -1);
    LinkGroup& group = groups[g];
    for (size_t k = 0; k < group.size(); ++k) {
        if (group[k].picture == p && group[k].index == j) {
            group.erase(group.begin() + static_cast<long>(k));
            file.noteChange();
            break;
        }
    }
    // A single remaining member links nothing, so the group is dissolved, which also resets that
    // member's id. The reference to the group is not used after this call.
    if (group.size() < 2)
        remove(g);
}

void HotspotLinker::removeHotspot(int p, int j)
{
    if (!exists(p, j))
        return;
    // Order matters: the unlinking needs index j to still name this hotspot, and the members
    // behind it are renumbered to match the erase that follows. When hotspot 2 goes, a member with
    // index 3 becomes 2.
    remove(p, j);
    for (LinkGroup& group : groups)
        for (HotspotNumber& member : group)
            if (member.picture == p && member.index > j) {
                --member.index;
                file.noteChange();
            }
    data->delHotspot(p, j);
}

// With correct headings and heights, the offset between two views of one ground point is the same
// for every point the two pictures share. The linked pair therefore supplies a reference, and
// unlinked pairs with nearly that offset are linked. The search ends because each new link uses up
// two unlinked hotspots.
void HotspotLinker::autoLink(int p1, int j1, int p2, int j2)
{
    if (!exists(p1, j1) || !exists(p2, j2) || p1 == p2)
        return;
    double scale = 1;
    const double h1 = data->getHeight(p1);
    const double h2 = data->getHeight(p2);
    if (h1 != 0 && h2 != 0) {
        const int w = data->getInfraredWidth();
        const double angle = data->getViewAngle();
        // Converts pixels of p2 into pixels of p1: if a pixel of p2 covers twice the ground, its
        // distances count double. A zero height on either side leaves the scale at 1.
        scale = ResultData::getMeterPerPixel(w, angle, h2) / ResultData::getMeterPerPixel(w, angle, h1);
    }

    // Every new link starts its own search, which runs to its end before the
    // search that made it goes on; the frames are kept on the heap, since
    // thousands of feature points would nest that deep.
    struct Frame {
        int j1;
        int j2;
        Vector2D reference;
        int next;
    };
    std::vector<Frame> frames;
    Frame first{j1, j2, Vector2D{0, 0}, 0};
    data->getHotspotRelativePos(p1, j1, p2, j2, scale, &first.reference);
    frames.push_back(first);

    const int count1 = data->getHotspotCount(p1);
    const int count2 = data->getHotspotCount(p2);
    while (!frames.empty()) {
        // Works on a copy, since pushing a child may move the vector's storage. The copy is
        // written back before that push so that next is not lost.
        Frame frame = frames.back();
        bool linked = false;
        while (!linked && frame.next < count1) {
            // Advancing before the tests means each hotspot of p1 is tried at most once per frame,
            // also after returning from a child search.
            const int i = frame.next++;
            if (i == frame.j1 || data->getHotspotId(p1, i) != -1 || data->isStandIn(p1, i))
                continue;
            for (int j = 0; j < count2; ++j) {
                if (j == frame.j2 || data->getHotspotId(p2, j) != -1 || data->isStandIn(p2, j))
                    continue;
                Vector2D offset{0, 0};
                data->getHotspotRelativePos(p1, i, p2, j, scale, &offset);
                const double dx = offset.x - frame.reference.x;
                const double dy = offset.y - frame.reference.y;
                // The negated comparison also rejects a distance that is not a number. Differences
                // of 24 and 32 give exactly 40 and are refused; 24 and 30 give about 38.4 and
                // pass.
                if (!(std::sqrt(dx * dx + dy * dy) < kAutoLinkTolerance))
                    continue;
                // Each flag records that the hotspot was Disabled, so that a refused link, for
                // instance against a Keypoint, can restore its type.
                const bool enabled1 = data->getHotspotType(p1, i) == Disabled;
                const bool enabled2 = data->getHotspotType(p2, j) == Disabled;
                if (enabled1)
                    data->setHotspotType(p1, i, Enabled);
                if (enabled2)
                    data->setHotspotType(p2, j, Enabled);
                if (link(p1, i, p2, j) >= 0) {
                    // The new pair's own offset becomes the reference of its search, so the
                    // accepted placement can drift step by step from the first pair.
                    Frame child{i, j, Vector2D{0, 0}, 0};
                    data->getHotspotRelativePos(p1, i, p2, j, scale, &child.reference);
                    frames.back() = frame;
                    frames.push_back(child);
                    linked = true;
                } else {
                    if (enabled1)
                        data->setHotspotType(p1, i, Disabled);
                    if (enabled2)
                        data->setHotspotType(p2, j, Disabled);
                }
                // Only the first hotspot of p2 within the tolerance is tried for this i, not the
                // nearest, and a refusal moves on to the next i.
                break;
            }
        }
        if (!linked)
            frames.pop_back();
    }
}

LinkGroup HotspotLinker::operator[](int g) const
{
    return isGroup(g) ? groups[g] : LinkGroup();
}

int HotspotLinker::hotspotCount() const
{
    int count = 0;
    for (const LinkGroup& group : groups) {
        if (group.empty() || !exists(group[0].picture, group[0].index))
            continue;
        // The first member stands for the whole group, since linking requires compatible types.
        if (isHotspotType(data->getHotspotType(group[0].picture, group[0].index)))
            ++count;
    }
    return count;
}

void HotspotLinker::clear()
{
    if (!groups.empty())
        file.noteChange();
    groups.clear();
}

void HotspotLinker::CheckLinkClearData()
{
    if (groups.empty())
        std::vector<LinkGroup>().swap(groups);
}

bool HotspotLinker::saveTo(const wchar_t* path) const
{
    std::string text;
    for (size_t g = 0; g < groups.size(); ++g)
        for (const HotspotNumber& member : groups[g])
            appendFormat(&text, "%d,%d,%d\n", static_cast<int>(g), member.picture, member.index);
    return saveCacheFile(file, path, text);
}

bool HotspotLinker::loadFrom(const wchar_t* path)
{
    groups.clear();
    // Link ids left from earlier links would name groups the file does not
    // hold; every hotspot starts unlinked, also when there is no file.
    for (int p = 0; p < data->getDataCount(); ++p)
        for (int j = 0; j < data->getHotspotCount(p); ++j)
            data->setHotspotId(p, j, -1);
    std::vector<uint8_t> bytes;
    if (!file.readBytes(path, &bytes))
        return false;
    const bool taken = file.parse(path, [&] {
        std::vector<std::vector<bool>> linkable(static_cast<size_t>(data->getDataCount()));
        for (int p = 0; p < data->getDataCount(); ++p)
            for (int j = 0; j < data->getHotspotCount(p); ++j)
                linkable[p].push_back(!data->isStandIn(p, j));
        return parseLinkFile(bytes.data(), bytes.size(), linkable, &groups);
    });
    if (!taken) {
        // A parse that was not taken may have filled part of the list, so it is emptied before any
        // id is set.
        groups.clear();
        return false;
    }
    // Ids are set from the final list positions, not from the numbers in the file, because
    // dropping small groups shifts later ones.
    for (size_t g = 0; g < groups.size(); ++g)
        for (const HotspotNumber& member : groups[g])
            data->setHotspotId(member.picture, member.index, static_cast<int>(g));
    return true;
}

// A breadth-first walk: each picture taken from the queue leads through its hotspots' groups to
// their other pictures.
bool* HotspotLinker::linkedPictures(int p) const
{
    if (!data || p < 0 || p >= data->getDataCount())
        return nullptr;
    const int count = data->getDataCount();
    bool* reached = new bool[count]();
    // Not even p is marked here, so checkAllLinked answers false for a single picture without
    // links.
    if (groups.empty())
        return reached;
    std::deque<int> queue;
    reached[p] = true;
    queue.push_back(p);
    while (!queue.empty()) {
        const int e = queue.front();
        queue.pop_front();
        const int n = data->getHotspotCount(e);
        for (int j = 0; j < n; ++j) {
            const int g = data->getHotspotId(e, j);
            if (!isGroup(g))
                continue;
            for (const HotspotNumber& member : groups[g]) {
                if (member.picture < 0 || member.picture >= count || reached[member.picture])
                    continue;
                // Marking on entry to the queue keeps a picture from being queued twice through
                // different groups.
                reached[member.picture] = true;
                queue.push_back(member.picture);
            }
        }
    }
    return reached;
}

bool* HotspotLinker::checkAllLinkedData() const
{
    return linkedPictures(0);
}

bool HotspotLinker::checkAllLinked() const
{
    bool* reached = checkAllLinkedData();
    if (!reached)
        return false;
    bool all = true;
    for (int p = 0; p < data->getDataCount(); ++p)
        all = all && reached[p];
    delete[] reached;
    return all;
}
