// The curved drivable surface between two profiles, checked against
// geometry: a flat rectangle, a ramp, a banked road, a Hermite height
// curve and an upright wall each answer the contact query where the plane
// or curve says; the end lines' slack, bands that are not solid, the
// checkpoint area code and the road bumps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "site_fixture.h"
#include "world/local.h"

namespace {

constexpr double Metre = 65536.0;

struct ProfilePointSpec {
    double offset, height, gradient;
    uint8_t edge;
};

// Two profiles across the road at y = 0 and y = length (travel along +y,
// offsets to the right along +x) and one surface between them whose
// curves join point i to point i, with a band between neighbours.
struct RoadPiece {
    World world;
    StripObject* a = nullptr;
    StripObject* b = nullptr;
    CurvedSurfaceObject* surface = nullptr;

    RoadPiece(std::vector<ProfilePointSpec> start, std::vector<ProfilePointSpec> end, double length, uint8_t kind,
              std::vector<int16_t> solid = {})
    {
        WorldTexture road;
        road.surfaceKind = 0;
        world.textures.push_back(road);
        a = AddProfile(0, start);
        b = AddProfile(length, end);
        surface = new CurvedSurfaceObject;
        surface->world = &world;
        surface->surfaceFlags = SurfaceDrivable;
        surface->direction[0] = 1;
        surface->direction[1] = -1;
        surface->end[0] = 0;
        surface->end[1] = 1;
        surface->ends[0] = a;
        surface->ends[1] = b;
        const int n = static_cast<int>(start.size());
        for (int i = 0; i < n; i++) {
            SurfaceCurve c;
            c.storedKind = (i == 0 || i == n - 1) ? CurveStraight : kind;
            c.endPoint[0] = static_cast<uint8_t>(i);
            c.endPoint[1] = static_cast<uint8_t>(n - 1 - i);
            surface->curves.push_back(c);
        }
        for (int i = 0; i + 1 < n; i++) {
            SurfaceBand band;
            band.solid = solid.empty() ? 1 : solid[size_t(i)];
            band.first = static_cast<uint8_t>(i);
            band.second = static_cast<uint8_t>(i + 1);
            surface->bands.push_back(band);
        }
        surface->segmentLength = 1.0f;
        world.objects.push_back(surface);
        GenerateBumpMap(world);
        a->Init();
        b->Init();
        surface->Init();
    }

    StripObject* AddProfile(double y, const std::vector<ProfilePointSpec>& points)
    {
        auto* strip = new StripObject;
        strip->y = FixedFromMetres(y);
        strip->heading = 0;
        for (const ProfilePointSpec& p : points) {
            StripPoint point;
            point.offset = FixedFromMetres(p.offset).raw;
            point.height = FixedFromMetres(p.height).raw;
            point.gradient = static_cast<float>(p.gradient);
            point.edge = p.edge;
            strip->points.push_back(point);
        }
        world.objects.push_back(strip);
        return strip;
    }

    // The segment from (x, y, top) down to (x, y, bottom).
    bool Down(double x, double y, ContactQueryRecord& hit, double top = 10, double bottom = -10, SurfaceBump* bump = nullptr)
    {
        hit = ContactQueryRecord{};
        hit.queryPosition = {FixedFromMetres(x), FixedFromMetres(y), FixedFromMetres(bottom)};
        hit.queryDirection = MakeFixedVector(0, 0, FixedFromMetres(bottom - top).raw);
        return surface->ContactQuery(hit.queryPosition, hit.queryDirection, hit, bump) == 1;
    }
};

class RoadSurfaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetCoreTables();
        ResetWorldTables();
    }
    void TearDown() override { MutableLoadedWorld.checkpointSearchBit = 0; }
};

std::vector<ProfilePointSpec> Flat(double half, double height, double gradient = 0)
{
    return {{-half, height, gradient, EdgeLeft}, {half, height, gradient, EdgeRight}};
}

TEST_F(RoadSurfaceTest, FlatRectangleIsHitAtItsHeightWithAnUprightNormal)
{
    RoadPiece piece(Flat(5, 2.0), Flat(5, 2.0), 10, CurveStraight);
    for (double x : {-4.9, -2.5, 0.0, 3.3, 4.9}) {
        for (double y : {0.05, 1.0, 5.0, 9.95}) {
            ContactQueryRecord hit;
            ASSERT_TRUE(piece.Down(x, y, hit, 3, 0)) << x << "," << y;
            // The hit's fraction of the 3 m segment is 16.16: 3 units of slack.
            EXPECT_NEAR(hit.hitPosition.z.raw / Metre, 2.0, 3.0 / Metre);
            EXPECT_NEAR(hit.hitPosition.x.raw / Metre, x, 1.0 / Metre);
            EXPECT_FLOAT_EQ(hit.hitNormal.z, 1.0f);
            // The hit lies two thirds of the way along the 3 m segment.
            EXPECT_NEAR(hit.hitDepth.raw / Metre, 2.0 / 3.0, 2.0 / Metre);
            EXPECT_EQ(hit.hitSurface, &piece.world.textures[0]);
        }
    }
    ContactQueryRecord hit;
    EXPECT_FALSE(piece.Down(0, 5, hit, 10, 3)) << "a segment above the surface";
    // The end lines: 1 cm beyond is still tested, 2 cm is not.
    EXPECT_TRUE(piece.Down(0, -0.01, hit));
    EXPECT_FALSE(piece.Down(0, -0.02, hit));
    EXPECT_TRUE(piece.Down(0, 10.01, hit));
    EXPECT_FALSE(piece.Down(0, 10.02, hit));
    // Only a deeper hit than the record holds is taken.
    piece.Down(0, 5, hit, 3, 0);
    const Fixed depth = hit.hitDepth;
    EXPECT_EQ(piece.surface->ContactQuery(hit.queryPosition, hit.queryDirection, hit, nullptr), 0);
    EXPECT_EQ(hit.hitDepth, depth);
}

// The surface's plan turned to every quarter and between, its far end line
// parallel or twisted and its far end wider or not: a flat road is met at
// its height wherever a point lies on it, and missed beside it. Each piece
// is first built straight along y and then turned and initialised again,
// so a place on the plan found from the first corners would miss.
TEST_F(RoadSurfaceTest, TurnedAndTwistedPlansAreMetWhereTheRoadLies)
{
    constexpr double Length = 10, Height = 0.3;
    int hits = 0;
    for (const double heading : {0.0, 0.4, 1.2, 1.5707963, 2.0, 3.1, 3.9, 4.7, 5.5}) {
        for (const double twist : {0.0, 0.1, -0.15}) {
            for (const double farHalf : {2.0, 2.6}) {
                SCOPED_TRACE(testing::Message() << "heading " << heading << " twist " << twist << " far half width "
                                                << farHalf);
                RoadPiece piece(Flat(2, Height), Flat(farHalf, Height), Length, CurveStraight);
                const FixedVector axis = HeadingAxis(static_cast<float>(heading));
                const double ax = axis.x.raw / Metre, ay = axis.y.raw / Metre;
                // Along the road: the lateral axis turned a quarter left.
                const double tx = -ay, ty = ax;
                piece.a->heading = static_cast<float>(heading);
                piece.b->heading = static_cast<float>(heading + twist);
                piece.b->x = FixedFromMetres(Length * tx);
                piece.b->y = FixedFromMetres(Length * ty);
                piece.a->Init();
                piece.b->Init();
                piece.surface->Init();
                for (const double along : {0.5, 5.0, 9.5}) {
                    for (const double across : {-3.5, -1.5, 0.0, 1.5, 3.5}) {
                        SCOPED_TRACE(testing::Message() << "along " << along << " across " << across);
                        const double x = across * ax + along * tx, y = across * ay + along * ty;
                        ContactQueryRecord hit;
                        const bool met = piece.Down(x, y, hit, 2, -1);
                        ASSERT_EQ(met, std::fabs(across) < 2);
                        if (!met)
                            continue;
                        EXPECT_NEAR(hit.hitPosition.z.raw / Metre, Height, 3.0 / Metre);
                        EXPECT_NEAR(hit.hitPosition.x.raw / Metre, x, 2.0 / Metre);
                        EXPECT_NEAR(hit.hitPosition.y.raw / Metre, y, 2.0 / Metre);
                        EXPECT_NEAR(hit.hitNormal.z, 1.0f, 1e-5);
                        hits++;
                    }
                }
            }
        }
    }
    EXPECT_EQ(hits, 9 * 3 * 2 * 3 * 3);
}

// A damaged world file may give profiles wider or taller than the 32-bit
// range of 16.16 metres: the surface still initialises and answers queries
// (whatever it answers), its differences wrapping as every 16.16 one does.
// The test asserts nothing itself: the sanitizer build fails it on a signed
// overflow or a read outside a buffer.
TEST_F(RoadSurfaceTest, ProfilesBeyondTheFixedPointRangeAreQueriedCleanUnderTheSanitizers)
{
    const std::vector<ProfilePointSpec> wide = {{-30000, 0, 0, EdgeLeft}, {30000, 0, 0, EdgeRight}};
    const std::vector<ProfilePointSpec> tall = {{-5, 30000, 0, EdgeLeft}, {5, -30000, 0, EdgeRight}};
    // The range's very ends: the far profile faces the other way, so its
    // offsets are negated, and the lowest one has no positive twin.
    const std::vector<ProfilePointSpec> ends = {{-32768, -32768, 0, EdgeLeft}, {32767, 32767, 0, EdgeRight}};
    for (const auto& profile : {wide, tall, ends}) {
        RoadPiece piece(profile, profile, 10, CurveStraight);
        for (double x : {-20000.0, 0.0, 3.0}) {
            ContactQueryRecord hit;
            piece.Down(x, 5, hit, 20000, -20000);
            piece.Down(x, 5, hit);
        }
    }
}

TEST_F(RoadSurfaceTest, RampsAndBankingGiveThePlanesHeightAndNormal)
{
    struct Case {
        const char* label;
        std::vector<ProfilePointSpec> start, end;
        double nx, ny, nz;  // the plane's unit normal
        double (*height)(double x, double y);
    };
    const Case cases[] = {
        {"rising 1 in 10 along", Flat(5, 0.0), Flat(5, 1.0), 0, -0.1, 1, [](double, double y) { return 0.1 * y; }},
        {"banked 1 in 10 to the right", {{-5, 0.0, 0, EdgeLeft}, {5, 1.0, 0, EdgeRight}},
         {{-5, 0.0, 0, EdgeLeft}, {5, 1.0, 0, EdgeRight}}, -0.1, 0, 1, [](double x, double) { return 0.1 * (x + 5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RoadPiece piece(c.start, c.end, 10, CurveStraight);
        const double length = std::sqrt(c.nx * c.nx + c.ny * c.ny + c.nz * c.nz);
        for (double x : {-4.0, 0.5, 4.0}) {
            for (double y : {1.0, 4.5, 9.0}) {
                ContactQueryRecord hit;
                ASSERT_TRUE(piece.Down(x, y, hit, 2, -1));
                EXPECT_NEAR(hit.hitPosition.z.raw / Metre, c.height(x, y), 3.0 / Metre);
                EXPECT_NEAR(hit.hitNormal.x, c.nx / length, 1e-4);
                EXPECT_NEAR(hit.hitNormal.y, c.ny / length, 1e-4);
                EXPECT_NEAR(hit.hitNormal.z, c.nz / length, 1e-4);
            }
        }
    }
}

// A road whose inner curves rise as a Hermite cubic (gradients at the
// ends) against the cubic evaluated in double.
TEST_F(RoadSurfaceTest, InnerCurvesFollowTheirHermiteHeights)
{
    const double length = 12, h0 = 1.0, h1 = 1.6, g0 = 0.12, g1 = -0.05;
    const std::vector<ProfilePointSpec> start = {{-6, h0, g0, EdgeLeft}, {-4, h0, g0, 0}, {4, h0, g0, 0}, {6, h0, g0, EdgeRight}};
    const std::vector<ProfilePointSpec> end = {{-6, h1, g1, EdgeLeft}, {-4, h1, g1, 0}, {4, h1, g1, 0}, {6, h1, g1, EdgeRight}};
    RoadPiece piece(start, end, length, CurveStraightPlan);
    for (double y : {0.5, 2.0, 3.7, 6.0, 8.3, 11.5}) {
        const double t = y / length;
        const double m0 = g0 * length, m1 = g1 * length;
        const double expected = (2 * t * t * t - 3 * t * t + 1) * h0 + (t * t * t - 2 * t * t + t) * m0 +
                                (-2 * t * t * t + 3 * t * t) * h1 + (t * t * t - t * t) * m1;
        for (double x : {-3.0, 0.0, 2.5}) {
            ContactQueryRecord hit;
            ASSERT_TRUE(piece.Down(x, y, hit, 2, 0));
            EXPECT_NEAR(hit.hitPosition.z.raw / Metre, expected, 0.0005) << "y " << y;
        }
    }
}

TEST_F(RoadSurfaceTest, BandsThatAreNotSolidAreNeverHit)
{
    const std::vector<ProfilePointSpec> points = {{-6, 0, 0, EdgeLeft}, {-2, 0, 0, 0}, {6, 0, 0, EdgeRight}};
    RoadPiece piece(points, points, 10, CurveStraightPlan, {0, 1});
    ContactQueryRecord hit;
    EXPECT_FALSE(piece.Down(-4, 5, hit));
    EXPECT_TRUE(piece.Down(2, 5, hit));
}

// A wall on the right: a band from its foot up to its top at one offset.
// A horizontal segment from the road through the wall meets it.
TEST_F(RoadSurfaceTest, UprightWallStopsASegmentRunningIntoIt)
{
    const std::vector<ProfilePointSpec> points = {{-5, 0, 0, EdgeLeft}, {5, 0, 0, 0}, {5, 1.2, 0, EdgeRight}};
    RoadPiece piece(points, points, 10, CurveStraightPlan);
    ContactQueryRecord hit;
    hit.queryPosition = {FixedFromMetres(5.3), FixedFromMetres(4), FixedFromMetres(0.5)};
    hit.queryDirection = MakeFixedVector(FixedFromMetres(1.0).raw, 0, 0);
    ASSERT_EQ(piece.surface->ContactQuery(hit.queryPosition, hit.queryDirection, hit, nullptr), 1);
    EXPECT_NEAR(hit.hitPosition.x.raw / Metre, 5.0, 2.0 / Metre);
    EXPECT_NEAR(hit.hitDepth.raw / Metre, 0.3, 2.0 / Metre);
    EXPECT_NEAR(hit.hitNormal.x, -1.0, 1e-5);
    // Above the wall's top the segment passes.
    ContactQueryRecord high;
    high.queryPosition = {FixedFromMetres(5.3), FixedFromMetres(4), FixedFromMetres(1.5)};
    high.queryDirection = hit.queryDirection;
    EXPECT_EQ(piece.surface->ContactQuery(high.queryPosition, high.queryDirection, high, nullptr), 0);
}

// A segment is told clear of the road by the height its bands reach: on a
// ramp, and on a ramp with a wall at its edge, a segment whose low end
// lies 1 mm above the ramp where it is asked passes, and one whose low end
// lies 1 mm under it meets the ramp there, however much higher the ramp or
// the wall rises elsewhere. Upright segments and ones running down at a
// slant, and a wheel's bump that lowers the point under the road.
TEST_F(RoadSurfaceTest, SegmentsJustAboveALowPartOfTheRoadPassItAndJustBelowMeetIt)
{
    // Rising 1 in 10 along, the gradients with it, so that every curve's
    // height is straight.
    const std::vector<ProfilePointSpec> rampStart = {{-5, 0.0, 0.1, EdgeLeft}, {5, 0.0, 0.1, 0}, {5, 1.5, 0.1, EdgeRight}};
    const std::vector<ProfilePointSpec> rampEnd = {{-5, 1.0, 0.1, EdgeLeft}, {5, 1.0, 0.1, 0}, {5, 2.5, 0.1, EdgeRight}};
    struct Case {
        const char* label;
        std::vector<int16_t> solid;  // the ramp band, the wall band
    };
    const Case cases[] = {{"ramp", {1, 0}}, {"ramp and wall", {1, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RoadPiece piece(rampStart, rampEnd, 10, CurveStraightPlan, c.solid);
        for (double y : {0.0, 0.5, 3.0, 7.5, 10.0}) {
            const double ground = 0.1 * y;
            for (double x : {-4.5, 0.0, 4.5}) {
                for (double lean : {0.0, 0.6}) {
                    for (double under : {-0.001, 0.001}) {
                        SCOPED_TRACE(testing::Message() << "x " << x << " y " << y << " lean " << lean << " under " << under);
                        const double low = ground - under;
                        ContactQueryRecord hit;
                        hit.queryPosition = {FixedFromMetres(x), FixedFromMetres(y), FixedFromMetres(low)};
                        hit.queryDirection = {FixedFromMetres(lean), FixedFromMetres(-lean), FixedFromMetres(-0.5)};
                        const int met = piece.surface->ContactQuery(hit.queryPosition, hit.queryDirection, hit, nullptr);
                        EXPECT_EQ(met, under > 0 ? 1 : 0);
                        if (met) {
                            EXPECT_NEAR(hit.hitPosition.z.raw / Metre, ground, 4.0 / Metre);
                        }
                    }
                }
                // A bump 2 mm high puts a point 1 mm above the ramp under it.
                SurfaceBump bump;
                bump.height = FixedFromMetres(0.002).raw;
                ContactQueryRecord hit;
                hit.queryPosition = {FixedFromMetres(x), FixedFromMetres(y), FixedFromMetres(ground + 0.001)};
                hit.queryDirection = {Fixed(0), Fixed(0), FixedFromMetres(-0.5)};
                EXPECT_EQ(piece.surface->ContactQuery(hit.queryPosition, hit.queryDirection, hit, &bump), 1);
            }
        }
    }
}

// A crossing counts up to 128 units (2 mm) beyond a band's ends and not
// further, wherever it lies on the segment: at the segment's low end (a
// point just under the road), its middle or its top, and whether the
// segment leans outwards or inwards. Beside a band there is no gap either:
// at the seam two bands meet, every crossing finds one of them. The road is
// 2 m wide, so a step of its across fraction is 2 units.
TEST_F(RoadSurfaceTest, CrossingsCountUpToTheBandEndsTolerance)
{
    const std::vector<ProfilePointSpec> points = {{-1, 0, 0, EdgeLeft}, {0.25, 0, 0, 0}, {1, 0, 0, EdgeRight}};
    RoadPiece piece(points, points, 10, CurveStraightPlan);
    struct Case {
        double at;      // m across where the crossing lies
        double beyond;  // units outwards (to the right at the seam)
        double below;   // m the segment's low end lies under the road
        double lean;    // m the low end lies further out than the top
        bool hit;
    };
    const Case cases[] = {
        {1, 116, 2.0 / Metre, 0, true},   {1, 140, 2.0 / Metre, 0, false},
        {-1, 116, 2.0 / Metre, 0, true},  {-1, 140, 2.0 / Metre, 0, false},
        {1, 116, 0.5, 0.4, true},         {1, 140, 0.5, 0.4, false},
        {1, 116, 0.5, -0.4, true},        {1, 140, 0.5, -0.4, false},
        {-1, 116, 1.0, 0.3, true},        {-1, 140, 1.0, -0.3, false},
        {1, 116, 3.0, 0.45, true},        {1, 140, 3.0, -0.45, false},
        {0.25, -3, 2.0 / Metre, 0, true}, {0.25, 0, 0.5, 0.4, true},
        {0.25, 3, 0.5, -0.4, true},       {0.25, 1, 2.0 / Metre, 0, true},
    };
    for (const Case& c : cases) {
        // The segment from 1 m above the road down to `below` under it;
        // the crossing lies the share below / (below + 1) up from its low end.
        const double outward = c.at < 0 ? -1 : 1;
        const double cross = c.at + outward * c.beyond / Metre;
        const double share = c.below / (c.below + 1);
        const double lowX = cross + outward * c.lean * share;
        ContactQueryRecord hit;
        hit.queryPosition = {FixedFromMetres(lowX), FixedFromMetres(5), FixedFromMetres(-c.below)};
        hit.queryDirection = MakeFixedVector(FixedFromMetres(outward * c.lean).raw, 0,
                                             FixedFromMetres(-(c.below + 1)).raw);
        EXPECT_EQ(piece.surface->ContactQuery(hit.queryPosition, hit.queryDirection, hit, nullptr), c.hit ? 1 : 0)
            << "at " << c.at << " beyond " << c.beyond << " below " << c.below << " lean " << c.lean;
        if (c.hit) {
            EXPECT_NEAR(hit.hitPosition.x.raw / Metre, cross, 8.0 / Metre);
        }
    }
}

TEST_F(RoadSurfaceTest, AreaCodeIsReportedOnlyDuringTheCheckpointSearchOfItsConfiguration)
{
    RoadPiece piece(Flat(5, 0), Flat(5, 0), 10, CurveStraight);
    piece.surface->areaCode = 2;
    piece.surface->areaMask = 1u << 3;
    struct Case {
        uint32_t bit;
        int code;
    };
    for (const Case& c : {Case{0, 0}, Case{1u << 3, 2}, Case{1u << 4, 0}}) {
        MutableLoadedWorld.checkpointSearchBit = c.bit;
        ContactQueryRecord hit;
        ASSERT_TRUE(piece.Down(0, 5, hit));
        EXPECT_EQ(hit.areaCode, c.code) << c.bit;
    }
    MutableLoadedWorld.checkpointSearchBit = 0;
}

// A body's points asked together: each record gets the answer it gets
// alone, whatever the others in the batch hit or miss, and one beyond an
// end line or already holding a deeper hit keeps what it held.
TEST_F(RoadSurfaceTest, PointsAskedTogetherEachGetTheAnswerTheyGetAlone)
{
    const std::vector<ProfilePointSpec> rampStart = {{-5, 0.0, 0.1, EdgeLeft}, {5, 0.0, 0.1, 0}, {5, 1.5, 0.1, EdgeRight}};
    const std::vector<ProfilePointSpec> rampEnd = {{-5, 1.0, 0.1, EdgeLeft}, {5, 1.0, 0.1, 0}, {5, 2.5, 0.1, EdgeRight}};
    RoadPiece piece(rampStart, rampEnd, 10, CurveStraightPlan);
    struct Point {
        double x, y, z;        // m, the segment's low end
        double dx, dy, dz;     // m, the segment
        double heldDepth;      // the record's depth before the query
    };
    const Point points[] = {
        {0, 5, 0.3, 0, 0, -1, 0},        // through the ramp
        {0, 5, 1.5, 0, 0, -0.5, 0},      // above it
        {0, -0.5, -1, 0, 0, -2, 0},      // beyond the near end line
        {4.5, 9, 0.8, 0.3, 0, -1, 0},    // leaning towards the wall
        {0, 10.5, 0, 0, 0, -2, 0},       // beyond the far end line
        {-2, 3, 0.2, 0, -0.2, -0.6, 0},  // slanting down the ramp
        {0, 5, 0.3, 0, 0, -1, 0.9},      // a deeper hit already held
        {5.2, 2, 0.5, 0.4, 0, -0.2, 0},  // through the wall
    };
    std::vector<ContactQueryRecord> alone, together;
    for (const Point& p : points) {
        ContactQueryRecord record;
        record.queryPosition = {FixedFromMetres(p.x), FixedFromMetres(p.y), FixedFromMetres(p.z)};
        record.queryDirection = {FixedFromMetres(p.dx), FixedFromMetres(p.dy), FixedFromMetres(p.dz)};
        record.hitDepth = FixedFromMetres(p.heldDepth);
        alone.push_back(record);
        together.push_back(record);
    }
    int hits = 0;
    for (ContactQueryRecord& record : alone)
        hits += piece.surface->ContactQuery(record.queryPosition, record.queryDirection, record, nullptr);
    ASSERT_GE(hits, 3) << "the table asks too few points that meet the road";
    std::vector<ContactQueryRecord*> batch;
    for (ContactQueryRecord& record : together)
        batch.push_back(&record);
    piece.surface->ContactQueries(batch.data(), static_cast<int>(batch.size()));
    for (size_t i = 0; i < alone.size(); i++) {
        SCOPED_TRACE(testing::Message() << "point " << i);
        EXPECT_EQ(together[i].hitDepth.raw, alone[i].hitDepth.raw);
        EXPECT_TRUE(together[i].hitPosition == alone[i].hitPosition);
        EXPECT_EQ(std::memcmp(&together[i].hitNormal, &alone[i].hitNormal, sizeof(Vec3)), 0);
        EXPECT_EQ(together[i].hitSurface, alone[i].hitSurface);
    }
    EXPECT_EQ(together[2].hitDepth.raw, 0) << "beyond the near end line";
    EXPECT_EQ(together[4].hitDepth.raw, 0) << "beyond the far end line";
    EXPECT_EQ(together[6].hitDepth.raw, FixedFromMetres(0.9).raw) << "the deeper hit held";
}

// Kind 1 bumps: a triangle wave of whole periods along the surface.
TEST_F(RoadSurfaceTest, TriangleBumpsBlendAndRestartOnAnotherTexture)
{
    RoadPiece piece(Flat(5, 0), Flat(5, 0), 10, CurveStraight);
    WorldTexture& texture = piece.world.textures[0];
    texture.bump[0] = 1;   // triangle wave
    texture.bump[1] = 4;   // amplitude
    texture.bump[2] = 16;  // one metre: ten periods over the 10 m surface
    const uint32_t key = 1u | 4u << 8 | 16u << 16;
    for (double y : {0.25, 1.6, 5.5, 7.9}) {
        SurfaceBump bump{key, 0, 0};
        ContactQueryRecord hit;
        ASSERT_TRUE(piece.Down(0, y, hit, 10, -10, &bump));
        // Phase: the low 16 bits of t x 10, folded at half a period.
        const int64_t t = std::lround(y / 10 * 65536);
        int64_t phase = (t * 10) & 0xFFFF;
        if (phase > 32768)
            phase = 65536 - phase;
        EXPECT_EQ(bump.height, phase * 128 * 4 / 65536) << "y " << y;
        // The next query stands on the bump.
        ContactQueryRecord raised;
        SurfaceBump again = bump;
        ASSERT_TRUE(piece.Down(0, y, raised, 1, -1, &again));
        EXPECT_NEAR(raised.hitPosition.z.raw, bump.height, 2);
    }
    // Coming from another bump texture: the key and blend restart and the
    // height holds for this query.
    SurfaceBump other{0x01020304u, 1000, 777};
    ContactQueryRecord hit;
    ASSERT_TRUE(piece.Down(0, 3, hit, 10, -10, &other));
    EXPECT_EQ(other.key, key);
    EXPECT_EQ(other.blend, 65536);
    EXPECT_EQ(other.height, 777);
}

// A road laid side by side across, its profiles sloping 1 in 20 along:
// walls 1 m high at both edges, kerbs 0.1 m high and a crowned carriageway.
std::vector<ProfilePointSpec> KerbedRoadBetweenWalls()
{
    return {{-7, 1.0, 0.05, EdgeLeft}, {-7, 0.0, 0.05, 0}, {-6, 0.1, 0.05, 0}, {-5, 0.0, 0.05, 0}, {0, 0.08, 0.05, 0},
            {5, 0.0, 0.05, 0},         {6, 0.1, 0.05, 0},  {7, 0.0, 0.05, 0},  {7, 1.0, 0.05, EdgeRight}};
}

void ExpectSameAnswer(int met, const ContactQueryRecord& got, int expectedMet, const ContactQueryRecord& expected)
{
    ASSERT_EQ(met, expectedMet);
    EXPECT_EQ(got.hitDepth, expected.hitDepth);
    EXPECT_EQ(got.hitPosition, expected.hitPosition);
    EXPECT_EQ(std::memcmp(&got.hitNormal, &expected.hitNormal, sizeof(Vec3)), 0);
}

} // namespace

// A road laid side by side across (walls, kerbs, a crowned carriageway)
// lists its solid bands with reaches that rise across, and the query then
// stops at the first band beyond a segment's window. Every answer must
// be the one the walk of every band gives: segments down onto each band,
// leaning across the seams, running into the walls and passing above
// them, against the same surface with the ordered walk turned off. The
// same bands listed in the other order are not ordered, and walk them all.
TEST_F(RoadSurfaceTest, TheOrderedBandWalkAnswersAsTheWalkOfEveryBand)
{
    const std::vector<ProfilePointSpec> points = KerbedRoadBetweenWalls();
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "bands listed right to left" : "bands listed left to right");
        RoadPiece piece(points, points, 12, CurveStraightPlan);
        CurvedSurfaceObject& surface = *piece.surface;
        if (reversed) {
            std::reverse(surface.bands.begin(), surface.bands.end());
            surface.Init();
        }
        ASSERT_TRUE(surface.acrossBounded);
        EXPECT_EQ(surface.reachOrdered, !reversed);
        struct Lean {
            double x, y, z;  // the segment, m
        };
        const Lean leans[] = {{0, 0, -1.5}, {0.6, 0.1, -1.2}, {-0.6, -0.2, -1.2}, {1.5, 0, -0.05}, {-1.5, 0, 0.05},
                              {0.02, 0, -0.3}};
        int hits = 0;
        for (double x = -7.6; x <= 7.6; x += 0.19) {
            for (double y : {0.3, 5.0, 11.7}) {
                for (double z : {0.0, 0.09, 0.5, 1.1}) {
                    for (const Lean& lean : leans) {
                        ContactQueryRecord ordered;
                        ordered.queryPosition = {FixedFromMetres(x), FixedFromMetres(y), FixedFromMetres(z + 0.05 * y)};
                        ordered.queryDirection = {FixedFromMetres(lean.x), FixedFromMetres(lean.y), FixedFromMetres(lean.z)};
                        ContactQueryRecord everyBand = ordered;
                        const int met = surface.ContactQuery(ordered.queryPosition, ordered.queryDirection, ordered, nullptr);
                        const bool wasOrdered = surface.reachOrdered;
                        surface.reachOrdered = false;
                        const int metWalkingAll =
                            surface.ContactQuery(everyBand.queryPosition, everyBand.queryDirection, everyBand, nullptr);
                        surface.reachOrdered = wasOrdered;
                        SCOPED_TRACE(testing::Message() << "x " << x << " y " << y << " z " << z << " lean " << lean.x
                                                        << "," << lean.y << "," << lean.z);
                        ASSERT_NO_FATAL_FAILURE(ExpectSameAnswer(met, ordered, metWalkingAll, everyBand));
                        hits += met;
                    }
                }
            }
        }
        // The grid meets the road, the kerbs and the walls, and misses too.
        EXPECT_GT(hits, 300);
        EXPECT_LT(hits, 81 * 3 * 4 * 6);
    }
}

// The walk skips the bands whose top lies below the segment's floor. Every
// answer must be the one the walk gives with no floor told (its surface's
// heights taken as unbounded, so that none is told clear before the walk
// either): segments down onto the road and the kerbs,
// just clear of and just into the kerbs' and the walls' tops, leaning
// across the seams. The same bands listed behind 60 copies of the right wall
// (a list not ordered across, walked in full) answer alike.
TEST_F(RoadSurfaceTest, BandsBelowTheSegmentsFloorAreSkippedWithTheSameAnswers)
{
    for (const bool behindWalls : {false, true}) {
        SCOPED_TRACE(behindWalls ? "behind 60 copies of the right wall" : "the road's bands alone");
        RoadPiece piece(KerbedRoadBetweenWalls(), KerbedRoadBetweenWalls(), 12, CurveStraightPlan);
        CurvedSurfaceObject& surface = *piece.surface;
        if (behindWalls) {
            const SurfaceBand wall = surface.bands.back();
            surface.bands.insert(surface.bands.begin(), 60, wall);
            surface.Init();
            ASSERT_FALSE(surface.reachOrdered);
        }
        ASSERT_TRUE(surface.heightBounded);
        int hits = 0;
        for (double x = -7.5; x <= 7.5; x += 0.23) {
            for (double y : {0.5, 4.0, 11.5}) {
                for (double z : {-0.1, 0.05, 0.12, 0.3, 0.95, 1.2}) {
                    for (const double lean : {0.0, 0.4, -1.5}) {
                        ContactQueryRecord bounded;
                        bounded.queryPosition = {FixedFromMetres(x), FixedFromMetres(y), FixedFromMetres(z)};
                        bounded.queryDirection = {FixedFromMetres(lean), Fixed(0), FixedFromMetres(-0.3)};
                        ContactQueryRecord unbounded = bounded;
                        const int met = surface.ContactQuery(bounded.queryPosition, bounded.queryDirection, bounded, nullptr);
                        const std::vector<int32_t> clearTops = surface.clearTops;
                        surface.heightBounded = false;
                        surface.clearTops.clear();
                        const int expectedMet =
                            surface.ContactQuery(unbounded.queryPosition, unbounded.queryDirection, unbounded, nullptr);
                        surface.heightBounded = true;
                        surface.clearTops = clearTops;
                        SCOPED_TRACE(testing::Message() << "x " << x << " y " << y << " z " << z << " lean " << lean);
                        ASSERT_NO_FATAL_FAILURE(ExpectSameAnswer(met, bounded, expectedMet, unbounded));
                        hits += met;
                    }
                }
            }
        }
        EXPECT_GT(hits, 300);
    }
}

namespace {

// The query of every site's road surfaces, asked as Init left them (segments
// well above the road told clear from their place on the plan, bands passed
// over by their reach and their tops) and again with every shortcut off, so
// that every solid band takes the full test.
class RoadSiteTest : public sites::SiteFolderTest, public ::testing::WithParamInterface<int> {};

int QueryEveryBand(CurvedSurfaceObject& surface, ContactQueryRecord& record)
{
    const std::vector<int32_t> clearTops = surface.clearTops;
    const bool across = surface.acrossBounded, height = surface.heightBounded, ordered = surface.reachOrdered;
    surface.clearTops.clear();
    surface.acrossBounded = surface.heightBounded = surface.reachOrdered = false;
    const int met = surface.ContactQuery(record.queryPosition, record.queryDirection, record, nullptr);
    surface.clearTops = clearTops;
    surface.acrossBounded = across;
    surface.heightBounded = height;
    surface.reachOrdered = ordered;
    return met;
}

// The plan point (m) at along fraction t and across fraction s of the
// surface's quadrilateral P0 + t d + s (E0 + t e).
void SurfacePlanPoint(const CurvedSurfaceObject& surface, double t, double s, double& x, double& y)
{
    auto metres = [](Fixed v) { return v.raw / Metre; };
    const double ex = metres(surface.e0.x) + t * (metres(surface.e1.x) - metres(surface.e0.x));
    const double ey = metres(surface.e0.y) + t * (metres(surface.e1.y) - metres(surface.e0.y));
    x = metres(surface.p0.x) + t * (metres(surface.p1.x) - metres(surface.p0.x)) + s * ex;
    y = metres(surface.p0.y) + t * (metres(surface.p1.y) - metres(surface.p0.y)) + s * ey;
}

} // namespace

// On every site, points along each road surface (on and just beyond its end
// lines), across it (on the road, the kerbs and the walls, and beyond its
// edges) and at heights from below the road to well above a car's roof ask
// with the segments a car's points and wheel probes ask: each answer, hit
// or miss, is the one the full test of every band gives, bit for bit.
TEST_P(RoadSiteTest, EverySegmentAnswersAsTheFullTestOfEveryBand)
{
    const std::unique_ptr<World> world = sites::LoadSite(GetParam(), 1, 0);
    ASSERT_TRUE(world->ready);
    std::vector<CurvedSurfaceObject*> surfaces;
    for (WorldObject* object : world->objects)
        if (object->GetType() == ObjectTypeSurface && object->IsSurface())
            surfaces.push_back(static_cast<CurvedSurfaceObject*>(object));
    ASSERT_FALSE(surfaces.empty());
    // The segments (m): a wheel's ground probe, a body point low and high
    // at the car's corners from its centre of mass, a side probe, one
    // rising steeply, and one long enough that no clear test may tell it.
    struct Segment {
        double x, y, z;
    };
    const Segment segments[] = {{0, 0, -0.45}, {2.2, -0.9, -0.27}, {-2.1, 0.9, 0.41}, {0, 0.13, 0},
                                {0.5, 0.8, 0.9}, {6, -3, -0.5}};
    const double heights[] = {-0.3, -0.02, 0.0, 0.03, 0.12, 0.3, 0.7, 1.3};
    const double acrossFractions[] = {-0.12, -0.03, 0.0, 0.02, 0.1, 0.3, 0.5, 0.7, 0.9, 0.98, 1.0, 1.03, 1.12};
    int asked = 0, hits = 0, surfacesWithClearTops = 0;
    const size_t stride = std::max<size_t>(1, surfaces.size() / 12);
    for (size_t i = 0; i < surfaces.size(); i += stride) {
        CurvedSurfaceObject& surface = *surfaces[i];
        surfacesWithClearTops += surface.clearTops.empty() ? 0 : 1;
        const double length = std::max(surface.length / Metre, 0.1);
        // Along: on the end lines, within their 1 cm slack and beyond it.
        const double along[] = {-0.02 / length, -0.005 / length, 0.0, 0.37, 0.81, 1.0, 1 + 0.005 / length,
                                1 + 0.02 / length};
        for (const double t : along) {
            for (const double s : acrossFractions) {
                double x = 0, y = 0;
                SurfacePlanPoint(surface, t, s, x, y);
                // The road's height there, or the surface's middle height.
                ContactQueryRecord ground;
                ground.queryPosition = {FixedFromMetres(x), FixedFromMetres(y), Fixed(surface.lowest - 20 * 65536)};
                ground.queryDirection = MakeFixedVector(0, 0, WrapSub(surface.lowest, surface.highest) - 40 * 65536);
                const double z = QueryEveryBand(surface, ground) ? ground.hitPosition.z.raw / Metre
                                                                 : (surface.lowest / Metre + surface.highest / Metre) / 2;
                for (const double height : heights) {
                    for (const Segment& segment : segments) {
                        for (const double sign : {1.0, -1.0}) {
                            ContactQueryRecord fast;
                            fast.queryPosition = {FixedFromMetres(x), FixedFromMetres(y), FixedFromMetres(z + height)};
                            fast.queryDirection = {FixedFromMetres(sign * segment.x), FixedFromMetres(sign * segment.y),
                                                   FixedFromMetres(segment.z)};
                            ContactQueryRecord full = fast;
                            const int met = surface.ContactQuery(fast.queryPosition, fast.queryDirection, fast, nullptr);
                            const int expectedMet = QueryEveryBand(surface, full);
                            SCOPED_TRACE(testing::Message() << "surface " << i << " t " << t << " s " << s << " height "
                                                            << height << " segment " << sign * segment.x << ","
                                                            << sign * segment.y << "," << segment.z);
                            ASSERT_NO_FATAL_FAILURE(ExpectSameAnswer(met, fast, expectedMet, full));
                            EXPECT_EQ(fast.hitSurface, full.hitSurface);
                            asked++;
                            hits += met;
                        }
                    }
                }
            }
        }
    }
    // The sweep meets the road and misses it, on surfaces that tell clear
    // segments.
    EXPECT_GT(surfacesWithClearTops, 0);
    EXPECT_GT(hits, asked / 40);
    EXPECT_LT(hits, asked / 2);
}

INSTANTIATE_TEST_SUITE_P(Sites, RoadSiteTest, ::testing::Range(0, SiteCount), sites::SiteName);

// A road with a raised flat band 20 cm up, from 3 m across on: a long
// segment from above that band down to a point over the low road more
// than the clear test's reach away crosses the raised band, and must not be
// told clear by the low road's tops near the point. Points across the whole
// piece, at heights around both levels, with short and long segments,
// answer as the full test of every band.
TEST_F(RoadSurfaceTest, ALongSegmentFromARaisedBandFarAcrossIsNotToldClear)
{
    const std::vector<ProfilePointSpec> points = {
        {-6, 0, 0, EdgeLeft}, {3, 0, 0, 0}, {3.2, 0.2, 0, 0}, {8, 0.2, 0, EdgeRight}};
    RoadPiece piece(points, points, 10, CurveStraightPlan);
    CurvedSurfaceObject& surface = *piece.surface;
    ASSERT_FALSE(surface.clearTops.empty());
    ContactQueryRecord far;
    far.queryPosition = {FixedFromMetres(-2.5), FixedFromMetres(5), FixedFromMetres(0.1)};
    far.queryDirection = {FixedFromMetres(-8.5), Fixed(0), FixedFromMetres(-0.12)};
    ASSERT_EQ(surface.ContactQuery(far.queryPosition, far.queryDirection, far, nullptr), 1);
    EXPECT_NEAR(far.hitPosition.z.raw / Metre, 0.2, 0.001);
    EXPECT_NEAR(far.hitPosition.x.raw / Metre, 4.58, 0.01);
    int hits = 0;
    for (double x = -6.5; x <= 8.5; x += 0.5) {
        for (const double z : {0.01, 0.1, 0.19, 0.21, 0.4}) {
            for (const double dx : {-8.5, -3.0, 0.0, 3.0, 8.5}) {
                for (const double dz : {-0.3, -0.12, 0.0, 0.12}) {
                    ContactQueryRecord fast;
                    fast.queryPosition = {FixedFromMetres(x), FixedFromMetres(5), FixedFromMetres(z)};
                    fast.queryDirection = {FixedFromMetres(dx), Fixed(0), FixedFromMetres(dz)};
                    ContactQueryRecord full = fast;
                    const int met = surface.ContactQuery(fast.queryPosition, fast.queryDirection, fast, nullptr);
                    SCOPED_TRACE(testing::Message() << "x " << x << " z " << z << " segment " << dx << ",0," << dz);
                    ASSERT_NO_FATAL_FAILURE(ExpectSameAnswer(met, fast, QueryEveryBand(surface, full), full));
                    hits += met;
                }
            }
        }
    }
    EXPECT_GT(hits, 100);
}
