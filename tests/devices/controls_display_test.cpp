// The controls display's pedal bars: each pedal's bar in its place, as
// high as the pedal is pressed, in its own colour, capped in white only at
// exactly full, and all of it smaller at a smaller scale.
#include <gtest/gtest.h>

#include <vector>

#include "devices/local.h"
#include "graphics/services.h"

namespace {

struct Quad {
    float x1, y1, x2, y2;
    uint32_t colour;
};
std::vector<Quad> Quads;
int Flushes = 0;

class PedalBarsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetDevicesTables();
        InitStandardColours();
        Quads.clear();
        Flushes = 0;
        ControlsHooks hooks;
        hooks.addQuad = [](float x1, float y1, float x2, float y2, uint32_t colour) {
            Quads.push_back({x1, y1, x2, y2, colour});
        };
        hooks.flushQuads = [] { ++Flushes; };
        SetControlsHooks(hooks);
    }
    void TearDown() override { ResetDevicesTables(); }
};

TEST_F(PedalBarsTest, EachBarStandsInItsPlaceAsHighAsItsPedal)
{
    DrawPedalBars(0.2f, 0.0f, 0.5f, 1.0f, 0.9f, 0.8f, 1.0f);
    ASSERT_EQ(Quads.size(), 5u);
    EXPECT_EQ(Flushes, 1);
    struct Bar {
        const char* name;
        int quad;
        float left, top;
    } bars[] = {
        {"throttle", 0, 0.88f, 0.65f}, {"brake", 2, 0.86f, 0.725f}, {"clutch", 3, 0.84f, 0.8f},
        {"handbrake", 4, 0.82f, 0.77f},
    };
    for (const Bar& bar : bars) {
        SCOPED_TRACE(bar.name);
        const Quad& q = Quads[size_t(bar.quad)];
        EXPECT_NEAR(q.x1, bar.left, 1e-6);
        EXPECT_NEAR(q.x2, bar.left + 0.02f, 1e-6);
        EXPECT_NEAR(q.y1, bar.top, 1e-6);
        EXPECT_NEAR(q.y2, 0.8f, 1e-6);
        EXPECT_EQ(q.colour >> 24, 0xFFu);
        EXPECT_NE(q.colour, 0xFFFFFFFFu);
    }
    // Four colours, one per pedal.
    EXPECT_NE(Quads[0].colour, Quads[2].colour);
    EXPECT_NE(Quads[2].colour, Quads[3].colour);
    EXPECT_NE(Quads[3].colour, Quads[4].colour);
    // The full throttle's cap: white, 0.006 high at the bar's top.
    EXPECT_EQ(Quads[1].colour, 0xFFFFFFFFu);
    EXPECT_NEAR(Quads[1].y1, 0.65f, 1e-6);
    EXPECT_NEAR(Quads[1].y2, 0.656f, 1e-6);
}

TEST_F(PedalBarsTest, OnlyAFullPedalIsCapped)
{
    struct Case {
        float value;
        size_t quads;
    } cases[] = {{1.0f, 5}, {0.999f, 4}, {0.0f, 4}};
    for (const Case& c : cases) {
        Quads.clear();
        DrawPedalBars(0, 0, 0, c.value, 0, 0, 1.0f);
        EXPECT_EQ(Quads.size(), c.quads) << c.value;
    }
}

TEST_F(PedalBarsTest, TheScaleShrinksTheBarsTowardsTheirBottomRightCorner)
{
    // At three quarters each bar is 0.015 wide and value x 0.1125 high,
    // the cap 0.0045: the four still stand side by side from x leftwards.
    DrawPedalBars(1.0f, 0.0f, 0.0f, 0.5f, 0.95f, 1.0f, 0.75f);
    ASSERT_EQ(Quads.size(), 5u);
    const Quad& throttle = Quads[0];
    EXPECT_NEAR(throttle.x1, 0.935f, 1e-6);
    EXPECT_NEAR(throttle.x2, 0.95f, 1e-6);
    EXPECT_NEAR(throttle.y1, 1.0f - 0.5f * 0.1125f, 1e-6);
    EXPECT_NEAR(throttle.y2, 1.0f, 1e-6);
    const Quad& handbrake = Quads[3];
    EXPECT_NEAR(handbrake.x1, 0.89f, 1e-6);
    EXPECT_NEAR(handbrake.x2, 0.905f, 1e-6);
    EXPECT_NEAR(handbrake.y1, 1.0f - 0.1125f, 1e-6);
    const Quad& cap = Quads[4];
    EXPECT_EQ(cap.colour, 0xFFFFFFFFu);
    EXPECT_NEAR(cap.y2 - cap.y1, 0.0045f, 1e-6);
}

} // namespace
