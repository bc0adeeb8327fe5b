// Groups of hotspots that show the same point of the plant in several
// pictures. A hotspot's link id is the index of its group.
//
// Kept by every operation except clear(): a hotspot has link id g != -1
// exactly when it is a member of group g; no group holds two hotspots of one
// picture; linked hotspots have compatible types; a group made by linking
// has at least two members, and one left with fewer is removed (the groups
// above it move down one index, with their members' link ids).
#pragma once
#include <vector>

#include "CacheFile.h"
#include "DataTypes.h"

class ResultData;

// The members of one group in the order they joined.
typedef std::vector<HotspotNumber> LinkGroup;

class HotspotLinker {
public:
    // `data` is the folder's model (not owned); the group list starts empty.
    explicit HotspotLinker(ResultData* data);
    ~HotspotLinker();
    HotspotLinker(const HotspotLinker&) = delete;
    HotspotLinker& operator=(const HotspotLinker&) = delete;

    // Links hotspot (p1, j1) with (p2, j2) of another picture and then links
    // automatically the other hotspots of the two pictures whose placement
    // agrees. The group index, or -1 when refused: same picture, a hotspot
    // outside the data or a stand-in (ResultData::isStandIn), a picture that
    // would hold two members of one group, or incompatible types.
    int add(int p1, int j1, int p2, int j2);
    // Appends the unlinked hotspot (p, j) to group g; g, or -1 when g is not a
    // group, (p, j) is not an unlinked hotspot (or is a stand-in) or picture
    // p has a member in g.
    int add(int g, int p, int j);
    // Joins two groups into the lower index and returns it; -1 when either is
    // not a group or a picture has a member in both.
    int merge(int g1, int g2);
    // Dissolves group g; nothing when g is not a group.
    void remove(int g);
    // Unlinks hotspot (p, j); nothing when it is not linked.
    void remove(int p, int j);
    // Unlinks and deletes hotspot (p, j); the members behind it in picture p
    // move down one index so that they keep naming the same hotspots.
    void removeHotspot(int p, int j);
    // The automatic linking after (p1, j1) and (p2, j2) were linked: the
    // unlinked hotspots of p1 and p2 (stand-ins passed over) whose offset
    // agrees with that pair's within kAutoLinkTolerance pixels of p1 are
    // linked, and each new link is followed in turn.
    void autoLink(int p1, int j1, int p2, int j2);
    // Whether add() would accept the pair, leaving out the type test.
    bool testWithoutType(int p1, int j1, int p2, int j2) const;
    // Picture p has a hotspot with link id g; false for g or p out of range.
    bool existsId(int g, int p) const;
    // A copy of group g; empty when g is not a group.
    LinkGroup operator[](int g) const;
    // Groups whose first member is a hotspot of type 1 or 2.
    int hotspotCount() const;
    // Removes every group; link ids in the data stay (callers clear or
    // reload the hotspots).
    void clear();
    // Releases the storage of the group list when it holds no group.
    void CheckLinkClearData();

    // "Result_Hotspot_Link.txt": one "group,picture,hotspot" line per member,
    // under the rule of CacheFile.h (a file not read whole, or not loaded at
    // all, is kept until the links change). False when a write fails.
    bool saveTo(const wchar_t* path) const;
    // Replaces the groups by those of the file; every hotspot it does not
    // name is left unlinked. False when it cannot be opened or is refused for
    // want of memory (no groups then). Lines that do not parse, name a
    // hotspot outside the data, a stand-in or a hotspot already read, a
    // negative group, or a second member of one picture in a group are
    // passed over; then the groups left with fewer than two members are
    // dropped and the groups above them move down, as removing a link does.
    // Any of these makes the file's state Damaged.
    bool loadFrom(const wchar_t* path);
    const CacheFileState& getFileState() const { return file; }

    // new[] flags, one per picture: the pictures reachable from p through
    // links (none at all while there are no groups); null when p is not a
    // picture. The caller deletes the array.
    bool* linkedPictures(int p) const;
    // linkedPictures(0).
    bool* checkAllLinkedData() const;
    // Every picture is reachable from picture 0.
    bool checkAllLinked() const;

    // (p, j) names a hotspot of the data.
    bool exists(int p, int j) const;
    // Both are hotspots of type 1 or 2, or both of the same other type.
    bool compareType(int p1, int j1, int p2, int j2) const;
    int linkCount() const { return static_cast<int>(groups.size()); }

private:
    bool isGroup(int g) const { return g >= 0 && g < static_cast<int>(groups.size()); }
    bool groupHasPicture(int g, int p) const;
    // (p, j) names a hotspot of the data that is no stand-in.
    bool linkable(int p, int j) const;
    // The pairing of add() without running the automatic linking.
    int link(int p1, int j1, int p2, int j2);

    ResultData* data;
    std::vector<LinkGroup> groups;
    // The link file; saving is const.
    mutable CacheFileState file;
};

// Offsets of two candidate pairs that differ by less than this many pixels
// of the first picture are taken to show the same placement.
const double kAutoLinkTolerance = 40.0;

// The hotspot links of the open folder, null while none is open.
extern HotspotLinker* hotspotLinker;
