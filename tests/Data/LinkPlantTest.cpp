/*
 * Checks hotspot linking and position correction against planted ground points whose true links
 * are known. The linking tests join one true pair by hand for each two pictures, see which others
 * the linker joined by itself, and repeat this with errors in the stored directions or heights.
 * The correction test links everything, displaces the pictures and measures how near
 * adjustPosition brings hotspots and pictures to the truth.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "HotspotLinker.h"
#include "LinkFixture.h"

namespace {

// Installs a linker as the folder's global one for the hotspot total.
class GlobalLinker {
public:
    // Remembers the linker that was installed and puts it back on destruction, also when an ASSERT
    // leaves the test early. It must be declared after the linker it installs, so that the global
    // is restored before that linker is destroyed.
    explicit GlobalLinker(HotspotLinker* linker) : previous(hotspotLinker) { hotspotLinker = linker; }
    ~GlobalLinker() { hotspotLinker = previous; }

private:
    HotspotLinker* previous;
};

// Every group shows one planted point.
void expectNoFalseLinks(const LinkPlant& plant, const HotspotLinker& linker)
{
    for (int g = 0; g < linker.linkCount(); ++g) {
        const LinkGroup group = linker[g];
        ASSERT_FALSE(group.empty());
        // The first member decides which point the group stands for; a member that shows another
        // point is a false link.
        const int point = plant.pointOf[group[0].picture][group[0].index];
        for (const HotspotNumber& m : group)
            EXPECT_EQ(plant.pointOf[m.picture][m.index], point) << "group " << g;
    }
}

struct LinkTally {
    int manual = 0;
    int automatic = 0;
    int missed = 0;  // true pairs of unlinked hotspots that the automatic linking left
};

// Links, for every pair of pictures that see common points, one true pair by
// hand, then checks what the automatic linking did, then links by hand the
// true pairs still apart (hotspots already linked elsewhere are not taken
// by the automatic linking).
LinkTally linkTruePairs(const LinkPlant& plant, HotspotLinker& linker)
{
    LinkTally tally;
    const ResultData& data = *plant.data;
    const int count = data.getDataCount();
    for (int a = 0; a < count; ++a) {
        for (int b = a + 1; b < count; ++b) {
            const std::vector<int> shared = plant.sharedPoints(a, b);
            // Points whose hotspots are unlinked in both pictures, collected before the link by
            // hand, so that the counts below cover only pairs this one link could have joined.
            std::vector<int> bothFree;
            for (int k : shared)
                if (data.getHotspotId(a, plant.hotspotOf(a, k)) == -1 &&
                    data.getHotspotId(b, plant.hotspotOf(b, k)) == -1)
                    bothFree.push_back(k);
            if (bothFree.empty())
                continue;
            const int first = bothFree[0];
            EXPECT_GE(linker.add(a, plant.hotspotOf(a, first), b, plant.hotspotOf(b, first)), 0);
            ++tally.manual;
            for (size_t n = 1; n < bothFree.size(); ++n) {
                const int k = bothFree[n];
                // Read again after the add, which may have changed the group of any of these
                // hotspots.
                const int ga = data.getHotspotId(a, plant.hotspotOf(a, k));
                const int gb = data.getHotspotId(b, plant.hotspotOf(b, k));
                // Unlinked hotspots have the id -1, so two of them would compare equal; the first
                // test keeps them from counting as linked.
                if (ga != -1 && ga == gb)
                    ++tally.automatic;
                else
                    ++tally.missed;
            }
        }
    }
    // Runs after all pairs of pictures had their turn. A true pair can still be apart here because
    // one of its hotspots already belonged to another group and was therefore not in bothFree.
    for (int a = 0; a < count; ++a) {
        for (int b = a + 1; b < count; ++b) {
            for (int k : plant.sharedPoints(a, b)) {
                const int ja = plant.hotspotOf(a, k), jb = plant.hotspotOf(b, k);
                const int ga = data.getHotspotId(a, ja);
                // Both are in the same group already, directly or through a third picture.
                if (ga != -1 && ga == data.getHotspotId(b, jb))
                    continue;
                EXPECT_GE(linker.add(a, ja, b, jb), 0) << a << "," << ja << " " << b << "," << jb;
                ++tally.manual;
            }
        }
    }
    return tally;
}

struct ErrorCase {
    const char* what;
    double direction;  // radians added to every stored direction, alternating sign
    double height;     // relative error of every stored height, alternating sign
};

class PlantLinking : public ::testing::TestWithParam<ErrorCase> {};

}  // namespace

TEST_P(PlantLinking, AutomaticLinkingFindsTheTruePairsOnly)
{
    const ErrorCase& c = GetParam();
    LinkPlantSpec spec;
    std::unique_ptr<LinkPlant> plant = makeLinkPlant(spec);
    ASSERT_NE(plant, nullptr);
    ResultData& data = *plant->data;
    for (int i = 0; i < data.getDataCount(); ++i) {
        // Neighbouring numbers get opposite errors, which doubles the error between them: 0.0175
        // radians each way puts two pictures about 2 degrees apart.
        const double sign = i % 2 ? -1 : 1;
        // Only the stored values change. The hotspot pixels were computed from the true positions,
        // so the linker sees correct pixels with wrong directions or heights.
        data.setDirection(i, plant->truth[i].direction + sign * c.direction);
        data.setHeight(i, plant->truth[i].height * (1 + sign * c.height));
    }
    HotspotLinker linker(&data);
    GlobalLinker global(&linker);
    const LinkTally tally = linkTruePairs(*plant, linker);
    expectNoFalseLinks(*plant, linker);
    EXPECT_EQ(tally.missed, 0) << c.what;
    EXPECT_GT(tally.automatic, 0) << c.what;
    std::printf("[ %s ] %zu points, %d seen, %d links by hand, %d found automatically\n", c.what,
                plant->points.size(), plant->seenPointCount(), tally.manual, tally.automatic);

    // Each planted point seen counts once.
    EXPECT_EQ(data.getHotspotSum(), plant->seenPointCount());
    data.initHotspotOverallPosition();
    // Visits the pictures from last to first and drops the returned positions; what matters is the
    // count compared afterwards.
    for (int i = data.getDataCount() - 1; i >= 0; --i)
        for (int j = 0; j < data.getHotspotCount(i); ++j)
            data.getHotspotOverallPosition(i, j);
    EXPECT_EQ(data.getAllHotspotCount(), plant->seenPointCount());
    EXPECT_TRUE(linker.checkAllLinked());
}

INSTANTIATE_TEST_SUITE_P(Errors, PlantLinking,
                         ::testing::Values(ErrorCase{"exact", 0, 0}, ErrorCase{"directions off 1 degree", 0.0175, 0},
                                           ErrorCase{"heights off 2 percent", 0, 0.02}));

namespace {

struct Residuals {
    double hotspots;   // RMS distance of hotspot ground positions from their planted points
    double pictures;   // RMS distance of picture positions from the true ones
    double worst;      // largest distance of a hotspot from its planted point
};

// Adds up squared distances and takes the root of their mean at the end, whereas worst stays a
// plain distance in metres.
Residuals measure(const LinkPlant& plant)
{
    const ResultData& data = *plant.data;
    Residuals r{0, 0, 0};
    int n = 0;
    for (int p = 0; p < data.getDataCount(); ++p) {
        for (int j = 0; j < data.getHotspotCount(p); ++j) {
            const Vector2D g = data.getHotspotInRealWorld(HotspotNumber{p, j});
            // The record made when the hotspot was planted tells which point it should fall on.
            const Vector2D& t = plant.points[plant.pointOf[p][j]];
            const double d = std::hypot(g.x - t.x, g.y - t.y);
            r.hotspots += d * d;
            r.worst = std::max(r.worst, d);
            ++n;
        }
        InternalPositionInfo position;
        data.getPosition(p, &position);
        const double d = std::hypot(position.x - plant.truth[p].x, position.y - plant.truth[p].y);
        r.pictures += d * d;
    }
    r.hotspots = std::sqrt(r.hotspots / n);
    r.pictures = std::sqrt(r.pictures / data.getDataCount());
    return r;
}

}  // namespace

TEST(PositionCorrection, BringsLinkedHotspotsOntoTheirGroundPoints)
{
    LinkPlantSpec spec;
    spec.rows = 4;
    spec.columns = 5;
    std::unique_ptr<LinkPlant> plant = makeLinkPlant(spec);
    ASSERT_NE(plant, nullptr);
    ResultData& data = *plant->data;
    HotspotLinker linker(&data);
    GlobalLinker global(&linker);
    // Linking is done while the positions are still true, so the groups are complete and correct
    // before the pictures are moved.
    linkTruePairs(*plant, linker);
    ASSERT_TRUE(linker.checkAllLinked());

    Lcg random(7);
    for (int i = 0; i < data.getDataCount(); ++i) {
        InternalPositionInfo position = plant->truth[i];
        // Shifts each picture by -3 up to 3 metres along both axes; height and direction keep
        // their true values.
        position.x += 6 * random.next() - 3;
        position.y += 6 * random.next() - 3;
        data.setPosition(i, &position);
    }
    const Residuals before = measure(*plant);
    EXPECT_TRUE(data.adjustPosition(0));
    const Residuals after = measure(*plant);
    std::printf("[ correction ] %d pictures: hotspot RMS %.3f m (worst %.3f) before, %.3f m (worst %.3f) after; "
                "picture RMS %.3f m before, %.3f m after\n",
                data.getDataCount(), before.hotspots, before.worst, after.hotspots, after.worst, before.pictures,
                after.pictures);

    // Picture 0 was displaced like the others but must end on its true position. With that one
    // fixed, the other pictures can be compared with the truth and not just with each other.
    InternalPositionInfo first;
    data.getPosition(0, &first);
    EXPECT_DOUBLE_EQ(first.x, plant->truth[0].x);
    EXPECT_DOUBLE_EQ(first.y, plant->truth[0].y);
    EXPECT_DOUBLE_EQ(first.height, plant->truth[0].height);
    EXPECT_DOUBLE_EQ(first.direction, plant->truth[0].direction);
    // Makes sure the displacement was large enough for the limits below to prove an improvement.
    EXPECT_GT(before.hotspots, 1.0);
    EXPECT_LT(after.hotspots, 0.15);
    EXPECT_LT(after.worst, 0.4);
    EXPECT_LT(after.pictures, 0.15);

    // The members of each group meet on one ground point.
    for (int g = 0; g < linker.linkCount(); ++g) {
        const LinkGroup group = linker[g];
        // Members are compared with the first one. This is stricter than the limit on worst, which
        // would let two members lie almost 0.8 metres apart on opposite sides of their point.
        const Vector2D a = data.getHotspotInRealWorld(group[0]);
        for (const HotspotNumber& m : group) {
            const Vector2D b = data.getHotspotInRealWorld(m);
            EXPECT_LT(std::hypot(a.x - b.x, a.y - b.y), 0.4) << "group " << g;
        }
    }
}
