// The crown shell: how many sub-steps a frame takes, where a steady wind
// holds it (the spring against the push, worked out by hand), that a
// settled shell moves again when the wind changes, and the camera-facing
// frame every leaf quad is built from.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "world/hooks.h"
#include "world/local.h"
#include "world/trees.h"

namespace {

class TreeShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetCoreTables();
        ResetWorldTables();
        BuildTreeShell();
    }
    void TearDown() override { ResetWorldTables(); }

    static std::vector<FixedVector> Positions()
    {
        std::vector<FixedVector> out;
        for (int r = 0; r < TreeShellRings; r++)
            for (int c = 0; c < TreeShellColumns; c++)
                out.push_back(GetTreeShellPoint(r, c).current);
        return out;
    }
};

TEST_F(TreeShellTest, AFrameTakesOneTenMillisecondSubStepPerTenMillisecondsFromOneToFour)
{
    struct Case {
        int frameMs, subSteps;
    };
    for (const Case& c : {Case{5, 1}, Case{10, 1}, Case{29, 2}, Case{40, 4}, Case{60, 4}}) {
        BuildTreeShell();
        StepTreeShell(c.frameMs, 7.0f, -3.0f);
        const std::vector<FixedVector> stepped = Positions();
        BuildTreeShell();
        for (int i = 0; i < c.subSteps; i++)
            StepTreeShell(10, 7.0f, -3.0f);
        EXPECT_EQ(stepped, Positions()) << c.frameMs << " ms";
    }
}

TEST_F(TreeShellTest, WithoutWindTheShellStaysAtRest)
{
    const std::vector<FixedVector> rest = Positions();
    for (int i = 0; i < 100; i++)
        StepTreeShell(40, 0, 0);
    EXPECT_EQ(Positions(), rest);
}

TEST_F(TreeShellTest, ASteadyWindHoldsAPointWhereTheSpringBalancesThePush)
{
    // A point on the ring 96 degrees from the top, facing x, in a 10 m/s
    // wind along y: the push across it is |n.x| x 10 x 0.003 per m/s of
    // wind, the spring 2 per unit of displacement, so it settles about
    // 0.0295 x 10 / 2 downwind (the normal turns a little as it goes).
    for (int i = 0; i < 1000; i++)
        StepTreeShell(40, 0, 10.0f);
    const TreeShellPoint& p = GetTreeShellPoint(8, 0);
    const double along = std::sin(96.0 * M_PI / 180.0);
    const double displaced = (p.current.y.raw - p.rest.y.raw) / 65536.0;
    double expected = 0;
    for (int k = 0; k < 20; k++) {
        const double length = std::hypot(along, expected, std::cos(96.0 * M_PI / 180.0));
        expected = std::fabs(along / length) * 10 * 0.003 * 10 / 2;
    }
    EXPECT_NEAR(displaced, expected, expected * 0.03);
    EXPECT_NEAR((p.current.x.raw - p.rest.x.raw) / 65536.0, 0, 0.002);
    // A point facing along the wind feels no push.
    const TreeShellPoint& edgeOn = GetTreeShellPoint(8, 6);
    EXPECT_NEAR((edgeOn.current.y.raw - edgeOn.rest.y.raw) / 65536.0, 0, 0.002);
}

// A shell settled in a steady wind is left where it is until the wind
// changes: any change of either component moves it again at once, as it
// would have moved a shell never settled.
TEST_F(TreeShellTest, ASettledShellMovesAgainWhenTheWindChanges)
{
    struct Case {
        float windX, windY;
    };
    for (const Case& c : {Case{0, -10.0f}, Case{3.0f, 10.0f}, Case{0, 10.5f}, Case{0, 0}}) {
        BuildTreeShell();
        for (int i = 0; i < 2000; i++)
            StepTreeShell(40, 0, 10.0f);
        const std::vector<FixedVector> settled = Positions();
        StepTreeShell(40, 0, 10.0f);
        ASSERT_EQ(Positions(), settled) << "settled in the steady wind";
        StepTreeShell(40, c.windX, c.windY);
        EXPECT_NE(Positions(), settled) << "wind " << c.windX << ", " << c.windY;
    }
    // Built again, the shell sways from rest in the wind it settled in.
    BuildTreeShell();
    const std::vector<FixedVector> rest = Positions();
    StepTreeShell(40, 0, 10.0f);
    EXPECT_NE(Positions(), rest);
}

// A view turned 30 degrees about the vertical and pitched 20 degrees down.
FixedMatrix TurnedView;
const FixedMatrix* TurnedViewMatrix() { return &TurnedView; }

TEST_F(TreeShellTest, FacingGivesEveryPointCornersOfUnitLengthAcrossTheViewAndEachOther)
{
    FixedMatrix heading, pitch;
    RotationZ(heading, 65536 * 30 / 360);
    RotationX(pitch, -65536 * 20 / 360);
    MultiplyMatrix(pitch, heading, TurnedView);
    WorldDrawHooks hooks = GetWorldDrawHooks();
    hooks.viewMatrix = TurnedViewMatrix;
    SetWorldDrawHooks(hooks);
    StepTreeShell(40, 5.0f, 5.0f);
    FaceTreeShell();
    EXPECT_TRUE(TreeShellFaced());
    const auto dot = [](const FixedVector& a, const FixedVector& b) {
        return (double(a.x.raw) * b.x.raw + double(a.y.raw) * b.y.raw + double(a.z.raw) * b.z.raw) / 65536.0 / 65536.0;
    };
    for (int r = 0; r < TreeShellRings; r++)
        for (int c = 0; c < TreeShellColumns; c++) {
            const TreeShellPoint& p = GetTreeShellPoint(r, c);
            SCOPED_TRACE(testing::Message() << "ring " << r << " column " << c);
            EXPECT_NEAR(dot(p.cameraNormal, p.cameraNormal), 1.0, 0.001);
            EXPECT_NEAR(dot(p.cornerA, p.cornerA), 1.0, 0.002);
            EXPECT_NEAR(dot(p.cornerB, p.cornerB), 1.0, 0.002);
            EXPECT_NEAR(dot(p.cornerA, p.cornerB), 0.0, 0.002);
            EXPECT_NEAR(dot(p.cornerA, p.cameraNormal), 0.0, 0.002);
            EXPECT_NEAR(dot(p.cornerB, p.cameraNormal), 0.0, 0.002);
            // The tip faces the view's z-axis side of the branch.
            EXPECT_NEAR(dot(p.tip, p.cameraNormal), 0.0, 0.002);
        }
    ClearTreeShellFacing();
    EXPECT_FALSE(TreeShellFaced());
}

} // namespace
