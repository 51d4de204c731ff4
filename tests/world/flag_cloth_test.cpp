// A flag's cloth: its shape at rest, how it settles and waves, how far one
// draw catches it up, and that drawing it allocates nothing.
#include <gtest/gtest.h>

#include <cmath>

#include "support/allocation_count.h"
#include "world/hooks.h"
#include "world/local.h"

namespace {

class FlagClothTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        flag.x = Fixed{10 * 65536};
        flag.y = Fixed{-4 * 65536};
        flag.width = 2.0f;
        flag.height = 1.5f;
        flag.topHeight = 3.0f;
        flag.Init();
    }

    const FlagPoint& Grid(int row, int column) const { return flag.points[row * FlagColumns + column]; }

    FlagObject flag;
};

TEST_F(FlagClothTest, AnUndisturbedClothHasUnitNormalsFacingAwayFromY)
{
    // Square cells (0.5 m), so that the centres' normals are unit too.
    StepFlagCloth(flag, 0, 0);
    for (const FlagPoint& p : flag.points) {
        EXPECT_NEAR(p.normal.x, 0, 1e-4);
        EXPECT_NEAR(p.normal.y, -1, 1e-4);
        EXPECT_NEAR(p.normal.z, 0, 1e-4);
    }
}

TEST_F(FlagClothTest, WithoutWindTheClothSettlesInItsPlaneAndThePoleNeverMoves)
{
    FixedVector pole[FlagRows];
    for (int i = 0; i < FlagRows; ++i)
        pole[i] = Grid(i, 0).position;
    for (int n = 0; n < 3000; ++n)
        StepFlagCloth(flag, 0, 0);
    float fastest = 0;
    for (const FlagPoint& p : flag.points) {
        EXPECT_EQ(p.position.y.raw, flag.y.raw);
        fastest = std::max(fastest, std::sqrt(p.velocity.x * p.velocity.x + p.velocity.z * p.velocity.z));
    }
    // Settled, up to the jitter of 1/65536 m position steps against stiff
    // springs.
    EXPECT_LT(fastest, 0.03f);
    for (int i = 0; i < FlagRows; ++i)
        EXPECT_EQ(Grid(i, 0).position, pole[i]);
    // Nothing holds the cloth out: its free end has swung down towards the
    // pole, and no point has left the pole's side.
    const double restZ = 3.0 - 1.5;
    const double endZ = Grid(FlagRows - 1, FlagColumns - 1).position.z.raw / 65536.0;
    EXPECT_LT(endZ, restZ - 0.2);
    for (const FlagPoint& p : flag.points)
        EXPECT_GE(p.position.x.raw, flag.x.raw - 65536 / 100);
}

TEST_F(FlagClothTest, AWindAcrossTheClothBlowsItDownwindAndKeepsItMoving)
{
    for (int n = 0; n < 200; ++n)
        StepFlagCloth(flag, 0, 6.0f);
    const FixedVector tip = Grid(1, FlagColumns - 1).position;
    EXPECT_GT(tip.y.raw, flag.y.raw + 65536 / 10);  // at least 10 cm downwind
    for (int i = 0; i < FlagRows; ++i)
        EXPECT_EQ(Grid(i, 0).position.y.raw, flag.y.raw);
    // The cloth keeps waving rather than coming to rest.
    FixedVector before[FlagPointCount];
    for (int k = 0; k < FlagPointCount; ++k)
        before[k] = flag.points[k].position;
    for (int n = 0; n < 10; ++n)
        StepFlagCloth(flag, 0, 6.0f);
    int moved = 0;
    for (int k = 0; k < FlagPointCount; ++k)
        moved += flag.points[k].position != before[k];
    EXPECT_GT(moved, FlagPointCount / 2);
}

TEST_F(FlagClothTest, OneDrawCatchesUpAtMostFourRaceSteps)
{
    struct Case {
        uint8_t last, now;
        int steps;
    };
    const Case cases[] = {{0, 0, 0}, {0, 3, 3}, {10, 14, 4}, {0, 250, 4}, {250, 2, 4}, {254, 1, 3}};
    for (const Case& c : cases) {
        flag.lastStep = c.last;
        EXPECT_EQ(CatchUpFlagCloth(flag, c.now, 0, 0), c.steps) << int(c.last) << " to " << int(c.now);
        EXPECT_EQ(flag.lastStep, c.now);
    }
}

// Drawing hooks that take every vertex and count them, and see everything.
int Vertices = 0, Triangles = 0;
void SeeAll(const FixedVector& world, FixedVector& view) { view = world; }
int InView(const FixedVector&, Fixed) { return 1; }
void OpenBatch(const Material*) {}
int TakeVertex(float, float, float, float, float, uint32_t) { return Vertices++; }
void TakeTriangle(int, int, int) { ++Triangles; }
void CloseBatch() {}

TEST_F(FlagClothTest, DrawingBothSidesAllocatesNothingPerFrame)
{
    ResetWorldTables();
    WorldDrawHooks hooks{};
    hooks.toViewFrame = SeeAll;
    hooks.sphereInView = InView;
    hooks.beginWorldBatch = OpenBatch;
    hooks.addWorldVertex = TakeVertex;
    hooks.addBatchTriangle = TakeTriangle;
    hooks.endWorldBatch = CloseBatch;
    SetWorldDrawHooks(hooks);
    World world;
    world.windY = 5;
    DrawFlagObject(flag, world, 1);
    EXPECT_EQ(Vertices, 2 * FlagRows * FlagColumns);
    EXPECT_EQ(Triangles, 4 * (FlagRows - 1) * (FlagColumns - 1));
    StartCountingAllocations();
    for (int frame = 2; frame < 300; ++frame)
        DrawFlagObject(flag, world, uint8_t(frame));
    EXPECT_EQ(StopCountingAllocations(), 0);
    ResetWorldTables();
}

} // namespace
