// The light-map blocks the data builder lays over a site's paths: a box, a
// windmill's tower or a revolved post beside a straight road shades
// exactly the cells that rays towards the sun through its faces say, the
// reversed direction finds the same light at the same place, and a whole
// site's blocks, written and loaded back, hold the sun's light where it
// falls and the sky's in the shade.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "model_shapes.h"
#include "world_fixture.h"

namespace {

constexpr double Pi = 3.14159265358979323846;

// A straight road along x: nodes 4 m apart, 10 m wide, on level ground.
constexpr int RoadNodes = 30;
constexpr double NodeSpacing = 4.0, HalfRoad = 5.0;
// What casts the shade stands 3 m beyond the road's left edge (y > 0) at
// 60 m along: a box 6 m along the road, 4 m across and 8 m high, or a post
// of 3 m radius turned in PostSides sides, as high.
constexpr double CasterX = 60, CasterY = HalfRoad + 3 + 2, CasterHeight = 8;
constexpr double BoxHalf[2] = {3, 2};
constexpr double PostRadius = 3;
constexpr int PostSides = 12;
// The cell light is taken this high above the road (a car's body).
constexpr double CellHeight = 0.7;

// The scheme's light, per channel: the sun's colour times its level and
// the sky's likewise; a cell holds half of it.
constexpr uint8_t SunColour[3] = {200, 180, 160}, SkyColour[3] = {100, 100, 120};
constexpr int SunHalf[3] = {100, 90, 80}, SkyHalf[3] = {50, 50, 60};

struct Sun {
    double headingDegrees, elevationDegrees;
};

// What stands beside the road: a solid object of a box model, an instance
// of a box model with sails that turn (and so cast no lasting shade), or a
// solid object of a revolved shape.
enum class Caster { SolidBox, InstanceBox, RevolvedPost };

// The caster's upright sides as half-planes of the ground (a point p lies
// inside where normal . (p - centre) <= offset), from its declared sizes:
// the box's four sides, or the post's sides between its corners at the
// angles k 2 pi / n, a corner lying at (-r sin, r cos).
struct HalfPlane {
    double nx, ny, offset;
};
std::vector<HalfPlane> CasterSides(Caster caster)
{
    if (caster != Caster::RevolvedPost)
        return {{1, 0, BoxHalf[0]}, {-1, 0, BoxHalf[0]}, {0, 1, BoxHalf[1]}, {0, -1, BoxHalf[1]}};
    std::vector<HalfPlane> sides;
    for (int k = 0; k < PostSides; k++) {
        const double middle = (k + 0.5) * 2 * Pi / PostSides;
        sides.push_back({-std::sin(middle), std::cos(middle), PostRadius * std::cos(Pi / PostSides)});
    }
    return sides;
}

// Whether the ray from p towards the sun passes through the caster: some
// part of the ray lies inside every side and between the ground and the
// top.
bool CasterShades(const std::vector<HalfPlane>& sides, const double p[3], const double towards[3])
{
    double enter = 0, leave = 1e9;
    // Keeps the part of the ray where along x t + start <= limit.
    auto keep = [&](double along, double start, double limit) {
        if (std::fabs(along) < 1e-12) {
            if (start > limit)
                enter = 1e9;
            return;
        }
        const double t = (limit - start) / along;
        if (along > 0)
            leave = std::min(leave, t);
        else
            enter = std::max(enter, t);
    };
    for (const HalfPlane& h : sides)
        keep(h.nx * towards[0] + h.ny * towards[1], h.nx * (p[0] - CasterX) + h.ny * (p[1] - CasterY), h.offset);
    keep(towards[2], p[2], CasterHeight);
    keep(-towards[2], -p[2], 0);
    return enter <= leave;
}

class SiteLightMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetCoreTables();
        ResetWorldTables();
    }
    void TearDown() override { ResetWorldTables(); }

    // The road, the caster and one light scheme with the sun where asked.
    static std::unique_ptr<World> CasterBesideRoad(Caster caster, const Sun& sun)
    {
        auto world = std::make_unique<World>();
        LightScheme scheme;
        scheme.sun = {SunColour[0], SunColour[1], SunColour[2], 0};
        scheme.ambient = {SkyColour[0], SkyColour[1], SkyColour[2], 0};
        scheme.sunLevel = 1.0f, scheme.ambientLevel = 1.0f;
        scheme.sunHeading = float(sun.headingDegrees * Pi / 180);
        scheme.sunElevation = float(sun.elevationDegrees * Pi / 180);
        world->schemes.push_back(scheme);

        SharedModel& shared = world->sharedModels.emplace_back();
        if (caster == Caster::RevolvedPost) {
            // The top's cap and the side; the post has no bottom.
            shared.kind = 1;
            shared.shape = new RevolvedShape;
            shared.shape->sides = PostSides;
            shared.shape->count = 3;
            shared.shape->pairs = new FloatPair[3]{
                {0, float(CasterHeight)}, {float(PostRadius), float(CasterHeight)}, {float(PostRadius), 0}};
            for (uint8_t first : {0, 1}) {
                SurfaceBand& band = shared.shape->bands.emplace_back();
                band.solid = 1;
                band.first = first, band.second = uint8_t(first + 1);
            }
        } else {
            shared.model = new ObjectModel;
            ModelMaker(*shared.model).AddBox(0, 0, CasterHeight / 2, BoxHalf[0], BoxHalf[1], CasterHeight / 2, 0, 0);
        }
        if (caster == Caster::InstanceBox) {
            // Sails that turn with the wind, reaching out over the road.
            ObjectModel& sails = shared.model->subModels.emplace_back();
            InitObjectModel(sails);
            ModelMaker(sails).AddBox(0, -CasterY, 6.5, 2, HalfRoad, 0.5, 0, 0);
            auto* instance = new InstanceObject;
            instance->x = FixedFromMetres(CasterX), instance->y = FixedFromMetres(CasterY);
            instance->model = 0;
            world->objects.push_back(instance);
        } else {
            auto* solid = new SolidObject;
            solid->x = FixedFromMetres(CasterX), solid->y = FixedFromMetres(CasterY);
            solid->model = 0;
            solid->world = world.get();
            world->objects.push_back(solid);
        }

        WorldConfig& config = world->configs.emplace_back();
        Path& path = config.path;
        path.flags = PathRacing | PathReversible;
        for (int i = 0; i < RoadNodes; i++) {
            PathNode node;
            node.centre = MakeFixedVector(FixedFromMetres(i * NodeSpacing).raw, 0, 0);
            node.direction = {1, 0, 0};
            node.leftEdge = float(-HalfRoad), node.rightEdge = float(HalfRoad);
            path.nodes.push_back(node);
        }
        path.nodeCount = RoadNodes;
        AddSiteLightMaps(*world);
        return world;
    }

    static void ExpectChannels(uint32_t value, const int want[3], const char* what, int row, int column)
    {
        for (int c = 0; c < 3; c++)
            EXPECT_NEAR(int((value >> (8 * c)) & 0xFF), want[c], 1)
                << what << " cell " << column << " across, row " << row << ", channel " << c;
    }
};

TEST_F(SiteLightMapTest, ACasterShadesTheCellsWhoseRaysToTheSunPassThroughIt)
{
    // The sun low over the caster's side of the road, from ahead, behind
    // and straight across; its shadow falls over the road at a slant.
    const Sun suns[] = {{30, 25}, {-40, 35}, {0, 20}, {-60, 30}};
    const struct {
        Caster caster;
        const char* name;
    } casters[] = {{Caster::SolidBox, "a box"},
                   {Caster::InstanceBox, "a windmill's tower"},
                   {Caster::RevolvedPost, "a revolved post"}};
    for (const auto& c : casters)
        for (const Sun& sun : suns) {
            SCOPED_TRACE(testing::Message() << c.name << ", sun at heading " << sun.headingDegrees
                                            << ", elevation " << sun.elevationDegrees);
            const auto world = CasterBesideRoad(c.caster, sun);
            const std::vector<HalfPlane> sides = CasterSides(c.caster);
            const Path& path = world->configs[0].path;
            ASSERT_EQ(path.lightMaps.size(), 1u);
            const LightMapBlock& block = path.lightMaps[0];
            ASSERT_EQ(block.a, SiteLightMapWidth);
            ASSERT_EQ(block.b, RoadNodes * SiteLightMapRowsPerNode);
            ASSERT_EQ(block.values.size(), size_t(block.a) * size_t(block.b));
            ASSERT_EQ(block.samples.size(), block.values.size() * 8);

            const double h = sun.headingDegrees * Pi / 180, e = sun.elevationDegrees * Pi / 180;
            const double towards[3] = {-std::cos(e) * std::sin(h), std::cos(e) * std::cos(h), std::sin(e)};
            int shaded = 0, lit = 0;
            // The last node's rows lie past the road's end.
            for (int row = 0; row < block.b - SiteLightMapRowsPerNode; row++)
                for (int column = 0; column < block.a; column++) {
                    // The cell's corners and middle: x along the road, y
                    // across from the left edge (y = HalfRoad) to the right.
                    int inShade = 0;
                    for (int k = 0; k < 5; k++) {
                        const double along = k == 4 ? row + 0.5 : row + (k & 1);
                        const double across = k == 4 ? column + 0.5 : column + (k >> 1);
                        const double p[3] = {along * NodeSpacing / SiteLightMapRowsPerNode,
                                             HalfRoad - 2 * HalfRoad * across / block.a, CellHeight};
                        inShade += CasterShades(sides, p, towards);
                    }
                    const size_t cell = size_t(row) * size_t(block.a) + size_t(column);
                    const uint8_t* sample = &block.samples[cell * 8];
                    if (inShade == 5) {
                        ExpectChannels(block.values[cell], SkyHalf, "shaded", row, column);
                        EXPECT_EQ(sample[3], 26) << "shade level of cell " << column << ", " << row;
                        shaded++;
                    } else if (inShade == 0) {
                        ExpectChannels(block.values[cell], SunHalf, "sunlit", row, column);
                        EXPECT_EQ(sample[3], 0) << "shade level of cell " << column << ", " << row;
                        lit++;
                    }
                    // Towards the sun, 127 for level.
                    for (int a = 0; a < 3; a++)
                        EXPECT_NEAR(sample[a], 127 + 127 * towards[a], 1);
                }
            EXPECT_GT(shaded, 4);
            EXPECT_GT(lit, 100);
        }
}

TEST_F(SiteLightMapTest, TheSunBelowTheHorizonLeavesTheSkysLightEverywhere)
{
    const auto world = CasterBesideRoad(Caster::SolidBox, {30, -5});
    const LightMapBlock& block = world->configs[0].path.lightMaps[0];
    for (size_t cell = 0; cell < block.values.size(); cell++)
        ExpectChannels(block.values[cell], SkyHalf, "night", int(cell) / block.a, int(cell) % block.a);
}

TEST_F(SiteLightMapTest, TheReversedDirectionFindsTheSameLightAtTheSamePlace)
{
    // A car's place along the map is (node + fraction) / node count of the
    // path it drives, so the reversed blocks must move by a node's rows.
    auto world = CasterBesideRoad(Caster::SolidBox, {30, 25});
    const LightMapBlock forwards = world->configs[0].path.lightMaps[0];
    world->configuration = 1;
    ReverseConfiguration(*world);
    ASSERT_EQ(world->reversed, 1);
    const LightMapBlock& backwards = world->configs[0].path.lightMaps[0];
    const int w = forwards.a, rows = forwards.b, perNode = SiteLightMapRowsPerNode;
    for (int row = 0; row < rows - perNode; row++)
        for (int column = 0; column < w; column++) {
            const int reversedRow = rows - 1 - row - perNode, reversedColumn = w - 1 - column;
            EXPECT_EQ(backwards.values[size_t(reversedRow * w + reversedColumn)],
                      forwards.values[size_t(row * w + column)])
                << "cell " << column << ", " << row;
        }
}

class SiteLightMapFolderTest : public WorldFolderTest {};

TEST_F(SiteLightMapFolderTest, ASitesBlocksReadBackHoldTheSunWhereItFallsAndTheSkyInTheShade)
{
    SiteDesign design = StadiumDesign();
    const auto built = fixture::WriteDesign(design);
    for (size_t n = 0; n < built->configs.size(); n++) {
        const auto world = fixture::OpenAndLoad(int(n) + 1);
        ASSERT_TRUE(world->ready);
        const WorldConfig& config = world->configs[n];
        EXPECT_EQ(config.blockA, SiteLightMapWidth);
        EXPECT_EQ(config.blockB, SiteLightMapRowsPerNode);
        ASSERT_EQ(config.path.lightMaps.size(), world->schemes.size());
        int shadedSomewhere = 0;
        for (size_t s = 0; s < world->schemes.size(); s++) {
            const LightMapBlock& block = config.path.lightMaps[s];
            // What the builder wrote is what the loader read.
            EXPECT_EQ(block.values, built->configs[n].path.lightMaps[s].values);
            EXPECT_EQ(block.samples, built->configs[n].path.lightMaps[s].samples);
            ASSERT_EQ(block.a, SiteLightMapWidth);
            ASSERT_EQ(block.b, config.path.nodeCount * SiteLightMapRowsPerNode);
            const LightScheme& scheme = world->schemes[s];
            int sun[3], sky[3];
            const uint8_t sunColour[3] = {scheme.sun.r, scheme.sun.g, scheme.sun.b};
            const uint8_t skyColour[3] = {scheme.ambient.r, scheme.ambient.g, scheme.ambient.b};
            for (int c = 0; c < 3; c++) {
                sun[c] = int(sunColour[c] * double(scheme.sunLevel)) / 2;
                sky[c] = int(skyColour[c] * double(scheme.ambientLevel)) / 2;
            }
            int nonZero = 0;
            for (uint32_t value : block.values) {
                nonZero += value != 0;
                bool darker = false;
                for (int c = 0; c < 3; c++) {
                    const int v = int((value >> (8 * c)) & 0xFF);
                    EXPECT_GE(v, std::min(sun[c], sky[c]) - 1);
                    EXPECT_LE(v, std::max(sun[c], sky[c]) + 1);
                    darker |= sun[c] > sky[c] + 8 && v < sun[c] - 4;
                }
                shadedSomewhere += darker;
            }
            EXPECT_EQ(nonZero, int(block.values.size())) << "scheme " << s;
        }
        // The trees along the road shade some of it under some sun.
        EXPECT_GT(shadedSomewhere, 0) << "configuration " << n + 1;
    }
}

} // namespace
