// A slow car pointing back along a road too narrow to turn to its line in
// one go: where the race allows resets it asks to be put back on the road;
// otherwise it turns in legs, crawling forward at full lock until its nose
// nears the edge, then backing out until its turn forward fits. A car
// rolling backward brakes to a stop first.
#include <gtest/gtest.h>

#include <cmath>

#include "ai_driver_fixture.h"

namespace {

// The road at node 0 of the ring runs along +y; its edges lie 6 m to
// either side, and +x is its right.
class AiTurnRoundTest : public AiDriverTest {
protected:
    void SetUp() override
    {
        AiDriverTest::SetUp();
        PlaceOnLine();
        SetAiState(*ai, AiRacing);
        car.engine.running = 1;
        car.engine.speed = IdlingEngineSpeed;
        car.step.gear = AiFirstGear;
        car.tuning.largerHalfWidth = 1;
        car.radius = 2.5f;
        ai->turnRadius = 6;
        car.route.onPath = 1;
        car.route.pathDirection = {0, 1, 0};
        car.route.leftEdge = -6;
        car.route.rightEdge = 6;
        car.remoteRecord.recordIgnoreStep = INT32_MIN / 2;
        car.race.stepCounter = 1000;
    }

    // The car at offset m from the road's middle, pointing along (x, y).
    void Stand(float offset, float x, float y, float speed = 1)
    {
        const float length = std::sqrt(x * x + y * y);
        x /= length;
        y /= length;
        // Forward axis (x, y), side axis (y, -x), up axis +z.
        car.rotation = FloatMatrix{{y, x, 0, -x, y, 0, 0, 0, 1}};
        car.step.lateralOffset = offset;
        car.step.speed = speed;
        car.velocity = {x * speed, y * speed, 0};
    }
};

TEST_F(AiTurnRoundTest, ASlowCarPointingBackTurnsInLegsOrAsksForAReset)
{
    enum Move { Drives, Crawls, BacksOut, AsksReset };
    struct Case {
        const char* what;
        float offset, x, y;  // m from the middle; the way it points
        float speed;         // m/s
        float turnRadius;    // m
        int resetsAllowed;
        Move move;
    };
    const Case cases[] = {
        {"along the line", 0, 0, 1, 1, 6, 0, Drives},
        {"turned a little", 4, 0.5f, 0.87f, 1, 6, 0, Drives},
        {"back along the road, in the middle", 0, 0.1f, -1, 1, 6, 0, Crawls},
        {"back along the road, its nose at the right edge", 3.5f, 0.6f, -0.8f, 1, 6, 0, BacksOut},
        {"back along the road, with room to turn", 0, 0.1f, -1, 1, 2, 0, Drives},
        {"back along the road, still sliding", 0, 0.1f, -1, 5, 6, 0, Drives},
        {"back along the road where resets are allowed", 0, 0.1f, -1, 1, 6, 1, AsksReset},
        {"at the edge where resets are allowed", 3.5f, 0.6f, -0.8f, 1, 6, 1, AsksReset},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetAiState(*ai, AiRacing);
        car.remoteRecord.recordIgnoreStep = INT32_MIN / 2;
        Stand(c.offset, c.x, c.y, c.speed);
        ai->turnRadius = c.turnRadius;
        view.resetsAllowed = c.resetsAllowed;
        ai->speedCap = 200;
        const int backs = AiBackOutToTurnRound(*ai, view);
        const int crawls = backs ? 0 : AiCrawlToTurnRound(*ai, view);
        EXPECT_EQ(backs, c.move == BacksOut ? 1 : 0);
        EXPECT_EQ(ai->state, c.move == BacksOut ? AiReversing : AiRacing);
        EXPECT_EQ(ai->turningRound, c.move == BacksOut ? 1 : 0);
        EXPECT_EQ(crawls, c.move == Crawls ? 1 : 0);
        EXPECT_LT(ai->speedCap, c.move == Crawls ? 2.0f : 201.0f);
        EXPECT_EQ(car.remoteRecord.recordIgnoreStep == car.race.stepCounter, c.move == AsksReset);
    }
}

// Backing out, the car turns its wheels so that its nose swings toward the
// line, and brakes once its turn forward fits the road, or once its tail
// nears the road's other edge.
TEST_F(AiTurnRoundTest, BackingOutEndsOnceTheTurnForwardFits)
{
    car.step.gear = AiReverseGear;
    Stand(3.5f, 0.6f, -0.8f);
    ASSERT_EQ(AiBackOutToTurnRound(*ai, view), 1);
    StepAiDriver(*ai, view, 0.01f);
    EXPECT_EQ(ai->reversePhase, 0);
    EXPECT_FLOAT_EQ(ai->throttleTarget, 0.5f);
    EXPECT_FLOAT_EQ(ai->steerTarget, 1);  // right lock: backing, the nose swings left
    // Backed out to the middle, pointing across the road to the right and a
    // little back: the turn forward still needs more room than it has.
    Stand(0, 1, -0.1f);
    StepAiDriver(*ai, view, 0.01f);
    EXPECT_EQ(ai->reversePhase, 0);
    // Its tail near the left edge: it brakes.
    Stand(-3, 1, -0.1f);
    StepAiDriver(*ai, view, 0.01f);
    EXPECT_EQ(ai->reversePhase, 1);
    EXPECT_FLOAT_EQ(ai->brakeTarget, 1);
    // Backed out a second time until it points half along the road: its
    // turn forward fits, and it brakes.
    SetAiState(*ai, AiRacing);
    Stand(3.5f, 0.6f, -0.8f);
    ASSERT_EQ(AiBackOutToTurnRound(*ai, view), 1);
    Stand(0, 0.5f, 0.87f);
    StepAiDriver(*ai, view, 0.01f);
    EXPECT_EQ(ai->reversePhase, 1);
    // Slow, it races on.
    Stand(0, 0.5f, 0.87f, 0);
    StepAiDriver(*ai, view, 0.01f);
    EXPECT_EQ(ai->state, AiRacing);
    EXPECT_EQ(ai->turningRound, 0);
    EXPECT_EQ(ai->wedged, 0);
}

// A car that rolls backward faster than a walk while it is to race
// forward, knocked back by another car or sliding tail first, stops on its
// brakes before it drives off: pointing across the road, the steering cuts
// its throttle, and it rolled over the whole road, braking nowhere.
TEST_F(AiTurnRoundTest, ACarRollingBackwardBrakesToAStop)
{
    struct Case {
        const char* what;
        float x, y;    // the way it points
        float speed;   // m/s along the way it points
        bool brakes;   // full brake, no throttle
    };
    const Case cases[] = {
        {"knocked back across the road", 1, 0.3f, -7, true},
        {"sliding back along the road", 0, 1, -3, true},
        {"rolling back at a walk", 1, 0.3f, -1, false},
        {"driving across the road", 1, 0.3f, 7, false},
    };
    MakeReadyToDrive();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetAiState(*ai, AiRacing);
        Stand(0, c.x, c.y, c.speed);
        ai->throttleTarget = ai->brakeTarget = 0;
        DriveAiCar(*ai, view, 0.01f);
        EXPECT_EQ(ai->brakeTarget == 1 && ai->throttleTarget == 0, c.brakes);
    }
}

} // namespace
