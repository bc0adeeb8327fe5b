/*
 * Builds converted folders for tests, either flat ones or ones with ground points planted under a
 * grid of pictures. For the planted kind it writes the folder, fixes each picture's true position,
 * scatters points over the area and projects them into each picture as hotspots. The plant records
 * which point each hotspot shows, so tests can judge links against known answers.
 */
#include "LinkFixture.h"

#include <cmath>

#include "DataFolder.h"

namespace {

const double kLatitude = 35.1;
const double kLongitude = 139.2;
const double kMetresPerDegree = 111000;
const double kPi = 3.141592653589793;
const double kFrameWidthPerHeight = 0.8284271247461901;

}  // namespace

void groundToPixel(const InternalPositionInfo& position, int w, int h, const Vector2D& g, int* x, int* y)
{
    // Metres on the ground per pixel: at height 40 and width 640 it is 0.828 * 40 / 640, about
    // 0.052.
    const double m = kFrameWidthPerHeight * position.height / w;
    // Pixel rows grow downwards while the plane's y grows to the north.
    const double u = (g.x - position.x) / m;
    const double v = -(g.y - position.y) / m;
    const double r = std::hypot(u, v);
    // Subtracting the picture's direction turns the offset into the frame's own axes; the distance
    // r is unaffected.
    const double angle = std::atan2(v, u) - position.direction;
    *x = w / 2 + static_cast<int>(std::lround(r * std::cos(angle)));
    *y = h / 2 + static_cast<int>(std::lround(r * std::sin(angle)));
}

int LinkPlant::hotspotOf(int p, int k) const
{
    for (size_t j = 0; j < pointOf[p].size(); ++j)
        if (pointOf[p][j] == k)
            return static_cast<int>(j);
    return -1;
}

int LinkPlant::seenPointCount() const
{
    // Marks points instead of adding up the lists, since a point seen by several pictures must
    // count once.
    std::vector<bool> seen(points.size(), false);
    for (const std::vector<int>& list : pointOf)
        for (int k : list)
            seen[k] = true;
    int count = 0;
    for (bool s : seen)
        count += s ? 1 : 0;
    return count;
}

std::vector<int> LinkPlant::sharedPoints(int a, int b) const
{
    std::vector<int> shared;
    for (int k : pointOf[a])
        if (hotspotOf(b, k) >= 0)
            shared.push_back(k);
    return shared;
}

std::unique_ptr<ResultData> makeFlatFolder(const TempDir& dir, int pictures, int width, int height)
{
    ConvertedFolderSpec folder = surveySpec(pictures);
    folder.frameWidth = width;
    folder.frameHeight = height;
    if (!writeConvertedFolder(dir.path(), folder))
        return nullptr;
    std::unique_ptr<ResultData> data(new ResultData(dir.path().c_str()));
    // A folder that opens with another size or picture count than was written also counts as
    // failed.
    if (!data->isAvailable() || data->getDataCount() != pictures || data->getInfraredWidth() != width)
        return nullptr;
    return data;
}

std::unique_ptr<LinkPlant> makeLinkPlant(const LinkPlantSpec& spec)
{
    std::unique_ptr<LinkPlant> plant(new LinkPlant);
    ConvertedFolderSpec folder = surveySpec(spec.rows * spec.columns);
    folder.frameWidth = spec.frameWidth;
    folder.frameHeight = spec.frameHeight;
    // A degree of longitude shrinks with the cosine of the latitude, here to about 90,800 metres.
    const double degreesEast = 1 / (kMetresPerDegree * std::cos(kLatitude * kPi / 180));
    for (int r = 0; r < spec.rows; ++r) {
        for (int c = 0; c < spec.columns; ++c) {
            // Pictures are numbered line by line: with 4 columns, row 1 and column 2 give picture
            // 6.
            FramePicture& p = folder.pictures[r * spec.columns + c];
            p.latitude = kLatitude + r * spec.northStep / kMetresPerDegree;
            p.longitude = kLongitude + c * spec.eastStep * degreesEast;
            p.height = spec.height;
        }
    }
    if (!writeConvertedFolder(plant->dir.path(), folder))
        return nullptr;
    plant->data.reset(new ResultData(plant->dir.path().c_str()));
    ResultData& data = *plant->data;
    const int count = data.getDataCount();
    if (!data.isAvailable() || count != spec.rows * spec.columns || data.getInfraredWidth() != spec.frameWidth)
        return nullptr;

    Lcg random(spec.seed);
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (int i = 0; i < count; ++i) {
        // The defaults come first, since the height and direction set next must replace them.
        data.setDefaultInternalPositionInfo(i);
        // The random factor lies in [-1, 1), so height 40 with spread 2 gives 38 up to 42.
        data.setHeight(i, spec.height + spec.heightSpread * (2 * random.next() - 1));
        data.setDirection(i, spec.directionSpread * (2 * random.next() - 1));
        InternalPositionInfo position;
        data.getPosition(i, &position);
        plant->truth.push_back(position);
        minX = std::min(minX, position.x);
        minY = std::min(minY, position.y);
        maxX = std::max(maxX, position.x);
        maxY = std::max(maxY, position.y);
    }

    const double margin = 20;
    for (int t = 0; t < spec.pointTries; ++t) {
        // The area reaches 20 metres beyond the outermost pictures. Braces evaluate x before y,
        // which keeps the random sequence reproducible.
        const Vector2D g{minX - margin + (maxX - minX + 2 * margin) * random.next(),
                         minY - margin + (maxY - minY + 2 * margin) * random.next()};
        bool free = true;
        // A candidate too close to an accepted point is dropped, not moved, so there may be far
        // fewer points than tries.
        for (const Vector2D& q : plant->points)
            free = free && std::hypot(q.x - g.x, q.y - g.y) >= spec.pointSpacing;
        if (free)
            plant->points.push_back(g);
    }

    plant->pointOf.assign(count, std::vector<int>());
    for (int i = 0; i < count; ++i) {
        for (size_t k = 0; k < plant->points.size(); ++k) {
            int x, y;
            groundToPixel(plant->truth[i], spec.frameWidth, spec.frameHeight, plant->points[k], &x, &y);
            if (x < 0 || y < 0 || x >= spec.frameWidth || y >= spec.frameHeight)
                continue;
            data.addHotspot(i, x, y, Enabled);
            // Recorded in step with addHotspot, so that position j in this list belongs to hotspot
            // j.
            plant->pointOf[i].push_back(static_cast<int>(k));
        }
    }
    return plant;
}
