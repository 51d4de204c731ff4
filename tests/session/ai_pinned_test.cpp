// A racing AI car held against another car or a wall, or by the run-off,
// while it drives backs away within a second, well before its trail would
// call it stuck; a car that waits on its brake, moves, or only rests its
// body on the ground drives on. A wedged car backs away no faster than it
// may be put back on the road.
#include <gtest/gtest.h>

#include "ai_driver_fixture.h"

namespace {

class AiPinnedTest : public AiDriverTest {
protected:
    void SetUp() override
    {
        AiDriverTest::SetUp();
        ConstructCar(other);
        PlaceOnLine();
        car.rotation = FloatMatrix{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
        car.engine.running = 1;
        car.engine.speed = IdlingEngineSpeed;
        car.step.gear = AiFirstGear;
        view.slotCount = 2;
        view.cars[0] = &car;
        view.cars[1] = &other;
    }
    void TearDown() override
    {
        car.points = other.points = nullptr;
        car.pointCount = other.pointCount = 0;
        DestroyCar(other);
        AiDriverTest::TearDown();
    }

    CarObject other;
    ContactPoint carPoint, otherPoint;
};

TEST_F(AiPinnedTest, ACarHeldWhileItDrivesBacksAwayWithinASecond)
{
    enum Touch { None, OwnOnOtherCar, OtherOnOwn, OwnOnWall, OwnOnGround };
    struct Case {
        const char* what;
        Touch touch;
        float speed;        // m/s along the line, the way the car points
        uint16_t brake;     // brake word
        bool backsAway;
        bool besideRoad = false;  // past the road's edge, in the run-off
    };
    const Case cases[] = {
        {"its nose in another car's side", OwnOnOtherCar, 0.1f, 0, true},
        {"another car's nose in its side", OtherOnOwn, 0.1f, 0, true},
        {"its bumper on a barrier", OwnOnWall, 0.0f, 0, true},
        {"its body resting on the ground", OwnOnGround, 0.0f, 0, false},
        {"standing free of everything", None, 0.0f, 0, false},
        {"waiting on its brake behind a car", OwnOnOtherCar, 0.0f, 30000, false},
        {"pushing a car along", OwnOnOtherCar, 1.0f, 0, false},
        {"sliding back down the run-off as it drives", None, -1.5f, 0, true, true},
        {"crawling in the run-off", None, 0.2f, 0, true, true},
        {"driving out of the run-off", None, 1.0f, 0, false, true},
        {"still spinning off the road", None, -10.0f, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetAiState(*ai, AiRacing);
        ResetAiTrail(*ai);
        ai->reverseTried = ai->wedged = 0;
        carPoint = otherPoint = ContactPoint{};
        car.points = &carPoint;
        car.pointCount = 1;
        other.points = &otherPoint;
        other.pointCount = 1;
        if (c.touch == OwnOnOtherCar || c.touch == OwnOnWall || c.touch == OwnOnGround) {
            carPoint.contact = 1;
            carPoint.query.hitBody = c.touch == OwnOnOtherCar ? &other : nullptr;
            carPoint.query.hitNormal = c.touch == OwnOnGround ? Vec3{0, 0, 1} : Vec3{0, -1, 0};
        } else if (c.touch == OtherOnOwn) {
            otherPoint.contact = 1;
            otherPoint.query.hitBody = &car;
            otherPoint.query.hitNormal = {1, 0, 0};
        }
        car.route.onPath = 1;
        car.route.leftEdge = -6;
        car.route.rightEdge = 6;
        car.step.lateralOffset = c.besideRoad ? 9.0f : 3.0f;
        car.pit.speedZone = -1;
        car.velocity = {0, c.speed, 0};
        car.inputs.words[InputThrottle] = c.brake ? 0 : 40000;
        car.inputs.words[InputBrake] = c.brake;
        for (int step = 1; step < AiPinnedSteps; step++)
            AiHandleStuck(*ai, view);
        EXPECT_EQ(ai->state, AiRacing) << "held for less than a second";
        AiHandleStuck(*ai, view);
        // The trail alone calls a standing car stuck only after four of its
        // samples.
        ASSERT_LT(AiPinnedSteps, 3 * AiTrailSampleSteps);
        EXPECT_EQ(ai->state, c.backsAway ? AiReversing : AiRacing);
    }
}

// A wedged car backs away while it waits to be put back on the road: it
// stays slower than a car may be reset at, braking once it reaches the
// limit (down a slope half throttle in reverse would carry it away).
TEST_F(AiPinnedTest, AWedgedCarBacksAwayNoFasterThanItMayBeReset)
{
    struct Case {
        const char* what;
        int wedged, resetsAllowed;
        float speed;  // m/s backward
        bool brakes;
    };
    const Case cases[] = {
        {"wedged, backing slowly", 1, 1, 1.0f, false},
        {"wedged, backing too fast to be reset", 1, 1, 3.0f, true},
        {"not wedged", 0, 1, 3.0f, false},
        {"wedged where resets are not allowed", 1, 0, 3.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BeginBackingAwayOnLine();
        ai->wedged = uint8_t(c.wedged);
        view.resetsAllowed = c.resetsAllowed;
        car.velocity = {0, -c.speed, 0};
        StepAiDriver(*ai, view, 0.01f);
        ASSERT_EQ(ai->state, AiReversing);
        EXPECT_EQ(ai->brakeTarget, c.brakes ? 1.0f : 0.0f);
        EXPECT_EQ(ai->throttleTarget, c.brakes ? 0.0f : 0.5f);
    }
}

} // namespace
