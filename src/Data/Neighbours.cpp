// Neighbour pictures on the ground plane and the correction of picture
// positions through hotspot links.
#include <cmath>
#include <deque>
#include <vector>

#include "HotspotDetail.h"
#include "ResultData.h"

namespace {

const double kPi = 3.141592653589793;
// Search cones of the neighbour search, narrowest first, and the weight by
// which each wider cone's squared distance grows.
const double kConeHalfWidths[] = {kPi / 16, kPi / 8, kPi / 4};
const double kConeWeight = 1.5;
const double kNoCandidate = 1e300;
// 2 tan(22.5 degrees): the ground width of a frame per metre of height.
const double kFrameWidthPerHeight = 0.8284271247461901;

}  // namespace

int ResultData::getAroundPictureId(int i, double direction, double halfWidth) const
{
    const int count = static_cast<int>(positions.size());
    if (i < 0 || i >= count || !(halfWidth > 0 && halfWidth <= kPi))
        return -1;
    int best = -1;
    double bestDistance = 0;
    for (int j = 0; j < count; ++j) {
        if (j == i)
            continue;
        const double dx = positions[j].x - positions[i].x;
        const double dy = positions[j].y - positions[i].y;
        double bearing = std::atan2(dx, dy);
        while (bearing < -halfWidth)
            bearing += 2 * kPi;
        if (!(std::fabs(bearing - direction) < halfWidth))
            continue;
        const double distance = dx * dx + dy * dy;
        if (best < 0 || distance < bestDistance) {
            best = j;
            bestDistance = distance;
        }
    }
    return best;
}

bool ResultData::flightLinesRunNorthSouth() const
{
    int northSouth = 0, eastWest = 0;
    double north = 0, east = 0;
    for (size_t k = 0; k < pictures.size(); ++k) {
        double nextNorth = 0, nextEast = 0;
        getXY(pictures[k].latitude, pictures[k].longitude, &nextNorth, &nextEast);
        if (k > 0) {
            const double eastward = std::fabs(nextEast - east), northward = std::fabs(nextNorth - north);
            northSouth += northward > eastward;
            eastWest += eastward > northward;
        }
        north = nextNorth;
        east = nextEast;
    }
    return northSouth > eastWest;
}

int ResultData::getAroundPictureId(int i, int d) const
{
    const int count = static_cast<int>(positions.size());
    if (i < 0 || i >= count || d < 0 || d > 3)
        return -1;
    // The flight numbers its pictures along its lines: on lines running
    // east and west, east and west are the next and the previous picture.
    // On lines running north and south those lie north and south, and the
    // neighbours east and west are on the lines beside.
    if (d == 1 && !linesNorthSouth)
        return i + 1 < count ? i + 1 : -1;
    if (d == 3 && !linesNorthSouth)
        return i - 1;

    int best = -1;
    double bestScore = kNoCandidate;
    double weight = 1;
    for (double halfWidth : kConeHalfWidths) {
        const int candidate = getAroundPictureId(i, d * kPi / 2, halfWidth);
        double score = kNoCandidate;
        if (candidate >= 0) {
            const double dx = positions[candidate].x - positions[i].x;
            const double dy = positions[candidate].y - positions[i].y;
            score = (dx * dx + dy * dy) * weight;
        }
        // The narrower cone keeps a tie.
        if (best < 0 ? candidate >= 0 : score < bestScore) {
            best = candidate;
            bestScore = score;
        }
        weight *= kConeWeight;
    }
    return best;
}

bool ResultData::isAroundPicture(int a, int b) const
{
    if (a == -1 || b == -1)
        return false;
    for (int d = 0; d < 4; ++d)
        if (getAroundPictureId(a, d) == b)
            return true;
    return false;
}

bool ResultData::adjustPosition(int a, int b)
{
    const int count = static_cast<int>(positions.size());
    if (a < 0 || a >= count || b < 0 || b >= count || infraredWidth <= 0)
        return false;

    // The hotspot of b that shares a link with a and lies nearest to b's
    // frame centre (the first of equals), with its partner in a.
    int bestB = -1;
    int bestA = -1;
    double bestDistance = 0;
    const HotspotList& listA = hotspots[a];
    const HotspotList& listB = hotspots[b];
    for (size_t k = 0; k < listB.size(); ++k) {
        const int id = listB[k].id;
        if (id == -1)
            continue;
        int partner = -1;
        for (size_t l = 0; l < listA.size() && partner < 0; ++l)
            if (listA[l].id == id)
                partner = static_cast<int>(l);
        if (partner < 0)
            continue;
        Vector2DPolar polar;
        getPolarCoordinates(b, static_cast<int>(k), &polar);
        if (bestB < 0 || polar.distance < bestDistance) {
            bestB = static_cast<int>(k);
            bestA = partner;
            bestDistance = polar.distance;
        }
    }
    if (bestB < 0)
        return false;

    Vector2DPolar polarA;
    Vector2DPolar polarB;
    getPolarCoordinates(a, bestA, &polarA);
    getPolarCoordinates(b, bestB, &polarB);
    const InternalPositionInfo& pa = positions[a];
    InternalPositionInfo& pb = positions[b];
    const double thetaA = polarA.angle + baseDirection + pa.direction;
    const double thetaB = polarB.angle + baseDirection + pb.direction;
    const double ma = kFrameWidthPerHeight * pa.height / infraredWidth;
    const double mb = kFrameWidthPerHeight * pb.height / infraredWidth;
    const double x = pa.x + ma * polarA.distance * std::cos(thetaA) - mb * polarB.distance * std::cos(thetaB);
    const double y = pa.y - ma * polarA.distance * std::sin(thetaA) + mb * polarB.distance * std::sin(thetaB);
    // A position that is not a number would spread to every picture placed
    // from this one.
    if (!std::isfinite(x) || !std::isfinite(y))
        return false;
    setPositionField(pb.x, x);
    setPositionField(pb.y, y);
    return true;
}

bool ResultData::adjustPosition(int start)
{
    const int count = static_cast<int>(positions.size());
    if (start < 0 || start >= count)
        return true;
    ResetDefaultInternalPositionInfo(start);
    // Every picture is placed once, from the first picture taken from the
    // queue that shares a link with it; a loop of links that disagrees
    // therefore never moves a picture twice.
    std::vector<bool> reached(count, false);
    std::deque<int> queue;
    reached[start] = true;
    queue.push_back(start);
    while (!queue.empty()) {
        const int e = queue.front();
        queue.pop_front();
        for (int p = 0; p < count; ++p) {
            if (reached[p] || !adjustPosition(e, p))
                continue;
            reached[p] = true;
            queue.push_back(p);
        }
    }
    return true;
}
