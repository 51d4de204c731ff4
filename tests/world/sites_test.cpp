// The seven sites the data builder writes: every configuration, both ways
// where the site allows, loads through every stage on a clock the test
// drives; every path node finds road, the start grid's 32 places find
// ground and a car parked there stands with every wheel on the road; the
// lap the checkpoint set-up measures is the builder's centre line; an open
// course's checkpoints lie in order ahead of its whole grid and before its
// finish, with room to stop past it; the path crosses every timing point
// once a lap, in order; the point query finds the builder's own road
// height at random points; and the ground runs on without a step where one
// section of a configuration hands over to the next.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "site_fixture.h"
#include "world/local.h"

namespace {

using namespace sites;

class SiteTest : public SiteFolderTest, public ::testing::WithParamInterface<int> {};

struct Messages {
    static std::vector<std::string>& Lines()
    {
        static std::vector<std::string> lines;
        return lines;
    }
    Messages()
    {
        Lines().clear();
        SetWorldMessageHooks({[](const char* text, int) { Lines().emplace_back(text); },
                              [](const char* text) { Lines().emplace_back(text); }});
    }
    ~Messages() { ResetWorldHooks(); }
};

// A car counts a checkpoint only when it is the next one it expects, from
// the first after the start to the last, and then the finish. An open
// course is driven once from its beginning, so every car of its grid must
// find all of them ahead, in order, before the finish.
void ExpectOpenCourseTimingAhead(const World& world)
{
    const Path& path = *world.currentPath;
    EXPECT_LT(path.timingNodes[1], path.timingNodes[2]);
    EXPECT_LT(path.timingNodes[2], path.timingNodes[3]);
    EXPECT_LT(path.timingNodes[3], path.timingNodes[0]);
    // Every grid place (the car's centre, half a car ahead of its back) lies
    // behind the first checkpoint.
    constexpr double HalfCar = 2.5;
    const PathNode& first = path.nodes[size_t(path.timingNodes[1])];
    for (int slot = 0; slot < MaxStartPlaces; slot++) {
        FixedVector place;
        float heading;
        GetStartPosition(world, place, heading, slot);
        const double x = place.x.raw / 65536.0, y = place.y.raw / 65536.0;
        double along = 0, nearest = 1e30;
        for (const PathNode& node : path.nodes) {
            const double dx = x - node.centre.x.raw / 65536.0, dy = y - node.centre.y.raw / 65536.0;
            if (dx * dx + dy * dy < nearest) {
                nearest = dx * dx + dy * dy;
                along = node.distance + dx * node.direction.x + dy * node.direction.y;
            }
        }
        EXPECT_LT(along + HalfCar, first.distance) << "start place " << slot << " lies beyond the first checkpoint";
    }
}

// The timing code under a node, as the checkpoint search of the world's
// configuration and direction reads it (0 where none).
int TimingCodeUnder(const World& world, const PathNode& node)
{
    MutableLoadedWorld.checkpointSearchBit = 1u << ((world.configuration + (world.reversed ? 16 : 0)) & 31);
    ContactQueryRecord hit;
    const FixedVector bottom{node.centre.x, node.centre.y, Fixed(node.centre.z.raw - 2 * 65536)};
    hit.queryDirection = MakeFixedVector(0, 0, -3 * 65536);
    const int found = WorldPointQuery(world, bottom, hit.queryDirection, hit);
    MutableLoadedWorld.checkpointSearchBit = 0;
    return found ? hit.areaCode : 0;
}

// A car driving the path crosses the timing points in this order (the
// finish line is 1): each stretch of nodes over one code is one crossing,
// and a reversed direction meets the checkpoints' codes from the highest
// down. A closed loop is walked once round from its finish node, an open
// course from its beginning to its end.
std::vector<int> TimingCrossings(const World& world)
{
    const Path& path = *world.currentPath;
    const int count = path.nodeCount, points = world.timingPointCount;
    const bool closed = (path.flags & PathClosedLoop) != 0;
    const int first = closed ? path.timingNodes[0] : 0;
    std::vector<int> crossings;
    int previous = 0;
    for (int i = 0; i < count; i++) {
        const int k = TimingCodeUnder(world, path.nodes[size_t((first + i) % count)]);
        if (k != 0 && k != previous)
            crossings.push_back(k == 1 || !world.reversed ? k : points - k + 2);
        previous = k;
    }
    return crossings;
}

TEST_P(SiteTest, EveryConfigurationLoadsWithItsRoadGridAndLap)
{
    const int site = GetParam();
    SiteDesign design;
    std::string error;
    ASSERT_TRUE(DesignSite(site, design, error)) << error;
    SiteCar parked;
    ASSERT_TRUE(parked.loaded);
    SetWorldLoadClock(TickingClock);
    for (int configuration = 1; configuration <= SiteTable[site].configCount; configuration++) {
        const RoadLoop& loop = design.roads.loops[size_t(configuration - 1)];
        for (int reversed = 0; reversed <= (loop.reversible ? 1 : 0); reversed++) {
            SCOPED_TRACE(std::to_string(configuration) + (reversed ? "R" : ""));
            Messages messages;
            std::unique_ptr<World> world = LoadSite(site, configuration, reversed);
            ASSERT_TRUE(world->ready);
            ASSERT_FALSE(world->failed);
            EXPECT_EQ(world->configuration, configuration);
            EXPECT_EQ(world->reversed, reversed);
            for (const std::string& line : messages.Lines())
                ADD_FAILURE() << "the loader says: " << line;

            const Path& path = *world->currentPath;
            // A configuration that is not raced (the skid pad) has no timing and no grid.
            EXPECT_EQ((path.flags & PathRacing) != 0, loop.racing);
            for (int t = 0; loop.racing && t < TimingPointSlots; t++)
                EXPECT_GE(path.timingNodes[t], 0) << "timing point " << t + 1;
            for (const PathNode& node : path.nodes) {
                const WorldTexture* ground =
                    GroundNear(*world, node.centre.x.raw / 65536.0, node.centre.y.raw / 65536.0, node.centre.z.raw / 65536.0);
                ASSERT_NE(ground, nullptr) << "a node finds no ground";
                if (!loop.loose) {
                    EXPECT_TRUE(IsRoadKind(ground->surfaceKind));
                }
            }
            if (!loop.loose) {
                EXPECT_GE(path.roadFraction, 0.7f);
            }

            if (!loop.racing)
                continue;
            // Every timing point once a lap, in order: the finish, then the
            // checkpoints (on an open course the checkpoints, then the finish).
            std::vector<int> expected;
            for (int t = 1; t <= world->timingPointCount; t++)
                expected.push_back(t);
            if (!loop.closed)
                std::rotate(expected.begin(), expected.begin() + 1, expected.end());
            EXPECT_GE(world->timingPointCount, 2);
            EXPECT_EQ(TimingCrossings(*world), expected);
            // The lap: from the finish round to it again, or along an open course.
            const double lap = loop.closed ? path.nodes[size_t(path.timingNodes[0])].distance
                                           : path.nodes.back().distance;
            const double designed = design.roads.CentreLineLength(configuration - 1);
            EXPECT_NEAR(lap, designed, 0.001 * designed);
            if (!loop.closed) {
                ExpectOpenCourseTimingAhead(*world);
                // A finished AI car brakes at 3 m/s^2 toward the road's
                // edge: from 50 m/s it needs this much road past the
                // finish to stand clear of the cars still racing to it.
                constexpr double StopRoom = 50.0 * 50.0 / (2 * 3.0);
                EXPECT_GE(path.nodes.back().distance - path.nodes[size_t(path.timingNodes[0])].distance, StopRoom);
            }

            ASSERT_GE(GetStartPositionCount(*world), MaxStartPlaces);
            for (int slot = 0; slot < MaxStartPlaces; slot++) {
                FixedVector place;
                float heading;
                GetStartPosition(*world, place, heading, slot);
                double ground = 0;
                bool found = false;
                for (double z = 300; z > -50 && !found; z -= 2.5)
                    found = GroundNear(*world, place.x.raw / 65536.0, place.y.raw / 65536.0, z, &ground) != nullptr;
                ASSERT_TRUE(found) << "start place " << slot;
                if (slot != 0 && slot != MaxStartPlaces - 1)
                    continue;
                parked.Place(*world, place.x.raw / 65536.0, place.y.raw / 65536.0, heading);
                parked.Step();
                for (int k = 0; k < parked.car.wheelCount; k++) {
                    const Wheel& wheel = parked.car.wheels[k];
                    EXPECT_TRUE(wheel.ground.touching) << "place " << slot << " wheel " << k;
                    EXPECT_TRUE(IsRoadKind(wheel.surfaceKind)) << "place " << slot << " wheel " << k;
                }
            }
        }
    }
}

// Random points on the road bands of each configuration's sections: the
// height there as the builder describes its surface.
TEST_P(SiteTest, PointQueryFindsTheBuildersRoadHeight)
{
    const int site = GetParam();
    SiteDesign design;
    std::string error;
    ASSERT_TRUE(DesignSite(site, design, error)) << error;
    std::mt19937 random(site + 1);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    constexpr int Points = 10000;
    int tested = 0;
    for (int configuration = 1; configuration <= SiteTable[site].configCount; configuration++) {
        std::unique_ptr<World> world = LoadSite(site, configuration, 0);
        ASSERT_TRUE(world->ready);
        const RoadLoop& loop = design.roads.loops[size_t(configuration - 1)];
        std::vector<int> sections;
        for (const std::vector<int>* list : {&loop.sections, &loop.extraSections})
            for (int index : *list)
                if (design.roads.sections[size_t(index)].surfaced)
                    sections.push_back(index);
        ASSERT_FALSE(sections.empty());
        const int share = Points / SiteTable[site].configCount + 1;
        for (int tries = 0, shareTested = 0; shareTested < share && tries < 10 * share; tries++) {
            const int index = sections[size_t(random() % sections.size())];
            const RoadSection& section = design.roads.sections[size_t(index)];
            const int piece = static_cast<int>(random() % (section.profiles.size() - 1));
            // Inside the road band and the piece, away from its edges by a
            // hair (a point on a box's edge is not asked of that surface).
            const double t = 0.001 + 0.998 * unit(random), f = 0.001 + 0.998 * unit(random);
            double x, y, z;
            design.roads.RoadPoint(index, piece, t, f, x, y, z);
            // Ground beyond the contact grid the path spans is not asked
            // (an open area's far parts, in a course that keeps away from them).
            const Fixed fx = FixedFromMetres(x), fy = FixedFromMetres(y);
            if (fx < world->gridMinX || fx >= world->gridMaxX || fy < world->gridMinY || fy >= world->gridMaxY)
                continue;
            double found = 0;
            ASSERT_NE(GroundNear(*world, x, y, z, &found), nullptr) << x << "," << y;
            EXPECT_NEAR(found, z, 0.001) << "section " << index << " piece " << piece << " at " << x << "," << y;
            tested++;
            shareTested++;
        }
    }
    EXPECT_GE(tested, Points);
}

// Where one section of a configuration hands over to the next, the ground a
// wheel rolls over runs on across the junction: across the road and the
// kerbs of both sections (the wider's, where they differ), the world's
// ground a hair before the junction and a hair past it stands at the same
// height, give or take what the sections' bands rise by. The oval's
// infield roads leave it where it leans: a narrower road leaning only out
// to its own edges stood its kerb and grass 0.2 to 0.3 m off the oval's
// lane by its inner kerb, and cars breaking their suspension on it lapped
// slower for the rest of the race.
TEST_P(SiteTest, GroundRunsOnAcrossEveryJunctionWithoutAStep)
{
    // Roads of different bands meet with their kerbs' and verges' rises
    // between them (a tarmac kerb beside a loose road's verge: 0.055 m).
    constexpr double LargestStep = 0.06;
    // Either side of the junction line, and the spacing across.
    constexpr double Hair = 0.02, Across = 0.1;
    const int site = GetParam();
    SiteDesign design;
    std::string error;
    ASSERT_TRUE(DesignSite(site, design, error)) << error;
    const RoadNetwork& roads = design.roads;
    // The highest ground at (x, y) under `top`.
    const auto groundBelow = [](const World& world, double x, double y, double top, double& height) {
        for (double z = top; z > top - 20; z -= 2.5)
            if (GroundNear(world, x, y, z, &height))
                return true;
        return false;
    };
    for (int configuration = 1; configuration <= SiteTable[site].configCount; configuration++) {
        const RoadLoop& loop = roads.loops[size_t(configuration - 1)];
        std::unique_ptr<World> world = LoadSite(site, configuration, 0);
        ASSERT_TRUE(world->ready);
        const size_t joins = loop.closed ? loop.sections.size() : loop.sections.size() - 1;
        for (size_t i = 0; i < joins; i++) {
            const RoadSection& in = roads.sections[size_t(loop.sections[i])];
            const RoadSection& out = roads.sections[size_t(loop.sections[(i + 1) % loop.sections.size()])];
            if (!in.surfaced || !out.surfaced)
                continue;
            const RoadPose& junction = roads.junctions[size_t(in.to)];
            const double ch = std::cos(junction.heading), sh = std::sin(junction.heading);
            // Out to the farther kerb's outer edge, where both have ground.
            double reach = 0, ground = INFINITY;
            for (const RoadSection* section : {&in, &out})
                for (int side = 0; side < 2; side++) {
                    reach = std::max(reach, section->cross.halfRoad + section->cross.side[side].front().width);
                    ground = std::min(ground, section->cross.Extent(side) - Across);
                }
            reach = std::min(reach, ground);
            double step = 0, stepAt = 0;
            for (double q = -reach; q <= reach + 1e-9; q += Across) {
                const double x = junction.x + q * sh, y = junction.y - q * ch;
                double before = 0, after = 0;
                ASSERT_TRUE(groundBelow(*world, x - Hair * ch, y - Hair * sh, junction.z + 5, before) &&
                            groundBelow(*world, x + Hair * ch, y + Hair * sh, junction.z + 5, after))
                    << "configuration " << configuration << " junction " << in.to << " at " << q << " m across";
                if (std::fabs(after - before) > std::fabs(step)) {
                    step = after - before;
                    stepAt = q;
                }
            }
            EXPECT_LE(std::fabs(step), LargestStep) << "configuration " << configuration << " junction " << in.to
                                                     << ": a step of " << step << " m at " << stepAt << " m across";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sites, SiteTest, ::testing::Range(0, SiteCount), SiteName);

} // namespace
