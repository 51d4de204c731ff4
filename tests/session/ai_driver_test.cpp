// The AI driver's states and its writing of the input words: the grid and
// pit-lane waits, stuck cars, the end of a run, the pedal and steering rate
// limits; and its pit decisions and fuel planning against hand-worked
// figures.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ai_driver_fixture.h"
#include "support/plain_car.h"

namespace {

uint16_t Word(const CarObject& car, int index) { return car.inputs.words[index]; }

// --- Writing the input words.

TEST_F(AiDriverTest, ThrottleAndBrakeAreNeverBothPressedAndMoveAtTheirRate)
{
    ai->throttleTarget = 1;
    AiApplyInputs(*ai, 0.01f);
    EXPECT_NEAR(Word(car, InputThrottle), 6553.5, 1) << "a tenth of the range per 10 ms";
    for (int i = 0; i < 20; i++)
        AiApplyInputs(*ai, 0.01f);
    EXPECT_EQ(Word(car, InputThrottle), 65535);

    ai->throttleTarget = 0;
    ai->brakeTarget = 1;
    int steps = 0;
    while (Word(car, InputBrake) == 0 && steps < 50) {
        AiApplyInputs(*ai, 0.01f);
        ASSERT_TRUE(Word(car, InputThrottle) == 0 || Word(car, InputBrake) == 0) << "step " << steps;
        steps++;
    }
    // About 0.1 s (the words are rounded each step), all of it with the
    // brake held at 0.
    EXPECT_GE(steps, 10);
    EXPECT_LE(steps, 11);
}

TEST_F(AiDriverTest, SteeringWordMovesAtMostTheCarsSteeringRate)
{
    struct Case {
        float mass;
        float locksPerSecond;
    };
    const Case cases[] = {{1500, 0.8f * 3.14159265f}, {6000, 0.4f * 3.14159265f}};
    for (const Case& c : cases) {
        car.mass = c.mass;
        car.inputs.words[InputSteer] = SteeringCentre;
        ResetAiDriver(*ai, AiStartGrid, DrawTestRandom);
        ai->steerTarget = 1;
        AiApplyInputs(*ai, 0.01f);
        const float moved = (float(Word(car, InputSteer)) - 32768) / 32767;
        EXPECT_NEAR(moved, c.locksPerSecond * 0.01f, 1.0f / 32767) << c.mass << " kg";
        for (int i = 0; i < 200; i++)
            AiApplyInputs(*ai, 0.01f);
        EXPECT_EQ(Word(car, InputSteer), 65535) << "full lock, and no further";
    }
}

// --- States.

TEST_F(AiDriverTest, GridStartHoldsTheHandbrakeAndLeavesAfterItsReaction)
{
    PlaceOnLine();
    ResetAiDriver(*ai, AiStartGrid, DrawTestRandom);
    view.raceSession = 1;
    view.startLightPhase = 3;
    for (int i = 0; i < 50; i++) {
        StepAiDriver(*ai, view, 0.01f);
        ASSERT_EQ(ai->state, AiWaitingOnGrid);
        ASSERT_EQ(Word(car, InputHandbrake), 65535);
    }
    view.startLightPhase = 4;
    int steps = 0;
    while (ai->state == AiWaitingOnGrid && steps < 100) {
        StepAiDriver(*ai, view, 0.01f);
        steps++;
    }
    // The first step draws the reaction, the countdown then runs out.
    EXPECT_GE(steps, 11);
    EXPECT_LE(steps, 36);
    EXPECT_EQ(ai->state, AiRacing);
}

TEST_F(AiDriverTest, PitStartsWaitTheirTime)
{
    PlaceOnLine();
    for (int i = 0; i < 30; i++) {
        ResetAiDriver(*ai, AiStartPitRandom, DrawTestRandom);
        EXPECT_EQ(ai->state, AiWaitingInPit);
        EXPECT_GE(ai->countdown, 100);
        EXPECT_LE(ai->countdown, 3376);
    }
    ResetAiDriver(*ai, AiStartPit, DrawTestRandom);
    int steps = 0;
    while (ai->state == AiWaitingInPit && steps < 200) {
        StepAiDriver(*ai, view, 0.01f);
        steps++;
    }
    EXPECT_EQ(steps, 100);
}

// A car waiting in its pit box stands beside the route's road, outside
// every span of the route: it takes the route's nearest node and leaves when
// its wait is over. A racing car as far off the road cannot be placed and
// stands still.
TEST_F(AiDriverTest, ACarInItsPitBoxBesideTheRoadTakesTheNearestNode)
{
    struct Case {
        const char* what;
        int state;     // when the driver is placed
        int expected;  // after its first step
        int node;
    };
    const Case cases[] = {
        {"waiting in its pit box", AiWaitingInPit, AiWaitingInPit, 16},
        {"racing", AiRacing, AiStandingStill, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlaceOnLine();
        ResetAiDriver(*ai, AiStartPit, DrawTestRandom);
        SetAiState(*ai, c.state);
        ASSERT_EQ(ai->follower.position, -1);
        // 20 m outside the ring's road by node 16, beyond its limits.
        const FixedVector& centre = path.nodes[16].centre;
        car.position = {FixedFromMetres(FixedToMetres(centre.x) * 1.2), FixedFromMetres(FixedToMetres(centre.y) * 1.2),
                        Fixed(0)};
        StepAiDriver(*ai, view, 0.01f);
        EXPECT_EQ(ai->state, c.expected);
        EXPECT_EQ(ai->follower.position, c.node);
    }
}

TEST_F(AiDriverTest, StateChangesAtTheEndOfARunAndWhenStuck)
{
    struct Case {
        const char* what;
        int state;
        int closed, finished, upright, engine, resetsAllowed;
        int expected;
        int beached = 0;     // upright on its body, no wheel on the ground
        int besideRoad = 0;  // past the road's edge, in the run-off
        int inPitLane = 0;   // beside the racing road in the pit lane
    };
    const Case cases[] = {
        {"finished on a lap", AiRacing, 1, 1, 1, 1, 0, AiEndOfRun},
        {"finished on an open path", AiRacing, 0, 1, 1, 1, 0, AiEndOfRun},
        {"still racing", AiRacing, 1, 0, 1, 1, 0, AiRacing},
        {"stuck upright, engine running", AiRacing, 1, 0, 1, 1, 0, AiReversing},
        {"stuck upright, engine stopped", AiRacing, 1, 0, 1, 0, 0, AiRacing},
        {"stuck on its side, no resets", AiRacing, 1, 0, 0, 1, 0, AiStandingStill},
        {"stuck on its side, resets allowed", AiRacing, 1, 0, 0, 1, 1, AiRacing},
        {"stuck beached, no resets", AiRacing, 1, 0, 1, 1, 0, AiReversing, 1},
        {"stuck beached, resets allowed", AiRacing, 1, 0, 1, 1, 1, AiReversing, 1},
        {"stuck beside the road, resets allowed", AiRacing, 1, 0, 1, 1, 1, AiReversing, 0, 1},
        {"stuck beside the road, no resets", AiRacing, 1, 0, 1, 1, 0, AiReversing, 0, 1},
        {"stuck in the pit lane beside the road", AiRacing, 1, 0, 1, 1, 1, AiReversing, 0, 1, 1},
        {"stuck at the end of its run, resets allowed", AiEndOfRun, 1, 1, 1, 1, 1, AiStandingStill},
        {"stuck stopping at the track edge", AiStopping, 0, 1, 0, 1, 1, AiStandingStill},
    };
    std::vector<Wheel> offGround(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        path.flags = c.closed ? (PathClosedLoop | PathRacing) : PathRacing;
        SetAiState(*ai, c.state);
        ai->runStartLap = 0;
        car.race.result.finished = uint8_t(c.finished);
        car.rotation = c.upright ? FloatMatrix{{1, 0, 0, 0, 1, 0, 0, 0, 1}} : FloatMatrix{{0, 0, 1, 0, 1, 0, -1, 0, 0}};
        car.engine.running = c.engine;
        ai->reverseTried = ai->wedged = 0;
        car.wheels = c.beached ? offGround.data() : nullptr;
        car.wheelCount = c.beached ? int(offGround.size()) : 0;
        car.route.onPath = 1;
        car.route.leftEdge = -6;
        car.route.rightEdge = 6;
        car.step.lateralOffset = c.besideRoad ? 9.0f : 3.0f;
        car.pit.speedZone = c.inPitLane ? 0 : -1;
        view.resetsAllowed = c.resetsAllowed;
        if (std::string(c.what).rfind("stuck", 0) == 0) {
            ResetAiTrail(*ai);
            for (int i = 0; i < 4 * AiTrailSampleSteps; i++)
                AiHandleStuck(*ai, view);
        } else {
            AiOnLapCompleted(*ai, view);
        }
        EXPECT_EQ(ai->state, c.expected);
        EXPECT_EQ(ai->wedged, c.beached || (c.besideRoad && !c.inPitLane))
            << "a beached car, or one stuck beside the road, asks to be put back on the road at once";
    }
    car.wheels = nullptr;
    car.wheelCount = 0;
}

// A car whose run ends on an open path (a drag strip's finish) drives on at
// the end of run's slow pace, without braking, and stands only where the
// path ends: stopping at once, it would stand just past the finish line in
// the way of the cars still racing to it.
TEST_F(AiDriverTest, ACarFinishingOnAnOpenPathDrivesOnToItsEnd)
{
    PlaceOnLine();
    path.flags = PathRacing;
    SetAiState(*ai, AiRacing);
    car.race.result.finished = 1;
    AiOnLapCompleted(*ai, view);
    ASSERT_EQ(ai->state, AiEndOfRun);
    MakeReadyToDrive();
    const float speed = 10;  // under the slow pace on a 30 m/s line
    car.step.speed = speed;
    const PathNode& start = path.nodes[0];
    car.velocity = {start.direction.x * speed, start.direction.y * speed, 0};
    DriveAiCar(*ai, view, 0.01f);
    EXPECT_EQ(ai->state, AiEndOfRun);
    EXPECT_EQ(ai->brakeTarget, 0);
    // Past the last node's span the path has ended.
    ai->follower.position = car.follower->position = path.nodeCount - 1;
    DriveAiCar(*ai, view, 0.01f);
    EXPECT_EQ(ai->state, AiStandingStill);
}

// Beside its line on the outside of a bend (passing, making room) the
// driver aims a little under the line's speed: held to the road along the
// outer edge where the line unwinds the bend, cars at the line's speed
// slid off the road. On the ring's 30 m/s line through a bend to the left
// a car at 29.5 m/s brakes only where it is 2 m right of its line; at
// 28 m/s it does not brake there either.
TEST_F(AiDriverTest, BesideItsLineOnTheOutsideOfABendTheDriverAimsUnderTheLinesSpeed)
{
    struct Case {
        const char* what;
        float offset, speed;  // m from the line, right positive; m/s
        bool brakes;
    };
    const Case cases[] = {
        {"on its line", 0, 29.5f, false},
        {"2 m inside the bend", -2, 29.5f, false},
        {"0.4 m outside it", 0.4f, 29.5f, false},
        {"2 m outside it", 2, 29.5f, true},
        {"2 m outside it, slower", 2, 28, false},
    };
    PlaceOnLine();
    for (KnowledgeNode& node : ai->mainKnowledge.nodes)
        node.curvature = 0.01f;
    SetAiState(*ai, AiRacing);
    MakeReadyToDrive();
    const PathNode& start = path.nodes[0];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        car.step.speed = c.speed;
        car.velocity = {start.direction.x * c.speed, start.direction.y * c.speed, 0};
        ai->lateralOffset = ai->lateralTarget = c.offset;
        ai->throttleTarget = ai->brakeTarget = 0;
        DriveAiCar(*ai, view, 0.01f);
        EXPECT_EQ(ai->brakeTarget > 0, c.brakes);
    }
}

// A racing car on its side, or one whose wheels found no surface of the
// world (past its edge, where the tyres have next to no grip), asks to be
// put back on the road as soon as it is slow enough to be reset, though it
// still slides about and its trail never reads stuck. One still tumbling
// fast, one whose race allows no resets and an upright one on the ground
// ask nothing.
TEST_F(AiDriverTest, ACarLyingOverOrOffTheWorldAsksForAResetOnceSlow)
{
    struct Case {
        const char* what;
        int upright;
        float speed;  // m/s
        int resetsAllowed;
        int asks;
        int offTheWorld = 0;
    };
    const Case cases[] = {
        {"on its side, sliding slowly", 0, 0.5f, 1, 1},
        {"on its side, still tumbling fast", 0, 5.0f, 1, 0},
        {"on its side, no resets", 0, 0.5f, 0, 0},
        {"upright, rolling slowly", 1, 0.5f, 1, 0},
        {"upright off the world, rolling slowly", 1, 0.5f, 1, 1, 1},
        {"upright off the world, no resets", 1, 0.5f, 0, 0, 1},
    };
    std::vector<Wheel> wheels(4);
    car.wheels = wheels.data();
    car.wheelCount = int(wheels.size());
    car.engine.running = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetAiState(*ai, AiRacing);
        ResetAiTrail(*ai);
        for (Wheel& wheel : wheels) {
            wheel.touching = 1;
            wheel.surfaceKind = c.offTheWorld ? NoSurfaceKind : 0;
        }
        car.rotation = c.upright ? FloatMatrix{{1, 0, 0, 0, 1, 0, 0, 0, 1}} : FloatMatrix{{0, 0, 1, 0, 1, 0, -1, 0, 0}};
        car.step.speed = c.speed;
        view.resetsAllowed = c.resetsAllowed;
        car.remoteRecord.recordIgnoreStep = INT32_MIN / 2;
        bool asked = false;
        for (int step = 0; step < 4 * AiTrailSampleSteps; step++) {
            car.race.stepCounter = 1000 + step;
            car.position.x += Fixed(200);  // 3 mm a step: never stuck by its trail
            AiHandleStuck(*ai, view);
            asked = asked || car.remoteRecord.recordIgnoreStep == car.race.stepCounter;
        }
        EXPECT_EQ(asked, c.asks != 0);
        EXPECT_EQ(ai->state, AiRacing);
    }
    car.wheels = nullptr;
    car.wheelCount = 0;
}

// A car that rocks to and fro (spinning its wheels in the gravel, or
// pushing in a pile-up) or slips sideways moves too much for its trail to
// read stuck but gets nowhere along its line. Beside the road it is stuck
// after one window of the progress watch and asks at once to be put back
// on the road; on the road, where cars queue behind others, only after two
// windows in a row, and it backs away. A car creeping on along the line is
// not stuck, nor is one in the pit lane.
TEST_F(AiDriverTest, ACarThatGetsNowhereAlongItsLineIsStuck)
{
    struct Case {
        const char* what;
        float along, across;  // m moved a step along the line (+y at node 0) and across it
        int rocks;            // moves 0.3 m back and forth every half second
        float offset;         // m from the road's middle; its edges at +-6 m
        int inPitLane;
        int windows;          // of the progress watch, watched
        int expected;
        int wedged;
    };
    const Case cases[] = {
        {"rocking in the gravel", 0, 0, 1, 9, 0, 1, AiReversing, 1},
        {"slipping sideways in the gravel", 0, 0.005f, 0, 9, 0, 1, AiReversing, 1},
        {"creeping on through the gravel", 0.005f, 0, 0, 9, 0, 2, AiRacing, 0},
        {"rocking on the road for one window", 0, 0, 1, 3, 0, 1, AiRacing, 0},
        {"rocking on the road for two windows", 0, 0, 1, 3, 0, 2, AiReversing, 0},
        {"creeping on along the road", 0.005f, 0, 0, 3, 0, 2, AiRacing, 0},
        {"rocking in the pit lane beside the road", 0, 0, 1, 9, 1, 2, AiRacing, 0},
    };
    car.engine.running = 1;
    car.route.onPath = 1;
    car.route.leftEdge = -6;
    car.route.rightEdge = 6;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlaceOnLine();
        SetAiState(*ai, AiRacing);
        ResetAiTrail(*ai);
        ai->reverseTried = ai->wedged = 0;
        car.step.lateralOffset = c.offset;
        car.pit.speedZone = c.inPitLane ? 0 : -1;
        const FixedVector start = car.position;
        for (int step = 0; step < c.windows * (AiProgressWindowSteps + 1) && ai->state == AiRacing; step++) {
            const float rocked = c.rocks && (step / 50) % 2 ? 0.3f : 0.0f;
            car.position = start + FixedFromOffset({c.across * float(step), c.along * float(step) + rocked, 0});
            AiHandleStuck(*ai, view);
        }
        EXPECT_EQ(ai->state, c.expected);
        EXPECT_EQ(ai->wedged, c.wedged);
    }
}

// A car put back by a reset settles in neutral before its driver may drive
// it: the driver, racing flat out a moment ago, holds it on the brake with
// the throttle shut, so that where the road slopes it stays where it was
// put instead of rolling off the road's edge (where it was at once stuck
// beside the road and put back again, over and over). A car on the grid
// is left as its start holds it.
TEST_F(AiDriverTest, ACarSettlingAfterAResetIsHeldOnTheBrake)
{
    MakeReadyToDrive();
    for (const int32_t state : {AiRacing, AiReversing, AiWaitingOnGrid}) {
        SCOPED_TRACE(state);
        PlaceOnLine();
        SetAiState(*ai, state);
        car.inputs.words[InputThrottle] = 65535;
        car.inputs.words[InputBrake] = 0;
        car.step.settleCounter = 0;
        // The pedals move at their rate: 0.1 s to shut, 0.1 s to press.
        for (int step = 0; step < 25; step++)
            AiTakeUpAfterReset(*ai, 0.01f);
        const bool held = state != AiWaitingOnGrid;
        EXPECT_EQ(Word(car, InputThrottle), held ? 0 : 65535);
        EXPECT_EQ(Word(car, InputBrake), held ? 65535 : 0);
    }
}

// Whatever holds it, a racing car that has got no farther along the route
// than it ever came for the watch's whole time asks to be put back on the
// road, and not a step sooner. Rocking to and fro across a node is no
// progress; a car creeping on from node to node, one on its pit line and
// one whose race allows no resets ask nothing. A car put back by a reset
// starts the watch again from its new place.
TEST_F(AiDriverTest, ACarThatGetsNoFartherAlongTheRouteAsksForAReset)
{
    struct Case {
        const char* what;
        int nodesEvery;   // steps between nodes gained (0: none)
        int rocks;        // crosses back and forth over the next node every second
        int onPitLine;
        int resetsAllowed;
        int putBackAt;    // step of a reset that puts the car back (0: none)
        int asksAt;       // step of the first request (0: none); a step gone nowhere counts from the first
    };
    const int watch = AiNowhereResetSteps;
    const Case cases[] = {
        {"standing on the road", 0, 0, 0, 1, 0, watch},
        {"rocking across a node", 0, 1, 0, 1, 0, 100 + watch},
        {"creeping on node by node", watch - 100, 0, 0, 1, 0, 0},
        {"standing on its pit line", 0, 0, 1, 1, 0, 0},
        {"standing where no resets are allowed", 0, 0, 0, 0, 0, 0},
        {"standing where a reset put it back", 0, 0, 0, 1, 300, 299 + watch},
    };
    MakeReadyToDrive();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlaceOnLine();
        SetAiState(*ai, AiRacing);
        ResetAiTrail(*ai);
        ai->routeNode = -1;
        ai->onPitLine = uint8_t(c.onPitLine);
        view.resetsAllowed = c.resetsAllowed;
        car.step.speed = 0;
        car.remoteRecord.recordIgnoreStep = INT32_MIN / 2;
        int askedAt = 0;
        for (int step = 1; step <= 3 * watch && askedAt == 0; step++) {
            car.race.stepCounter = 1000 + step;
            const bool putBack = c.putBackAt && step >= c.putBackAt;
            int node = putBack ? 5 : 10;
            if (c.nodesEvery > 0)
                node += step / c.nodesEvery;
            if (c.rocks && (step / 100) % 2)
                node += 1;
            car.follower->position = node;
            if (step == c.putBackAt) {
                // The reset's settling, seen by the driver.
                car.step.settleCounter = 0;
                AiTakeUpAfterReset(*ai, 0.01f);
                while (IsCarSettling(car))
                    car.step.settleCounter++;
            }
            AiAskResetWhenGettingNowhere(*ai, view);
            if (car.remoteRecord.recordIgnoreStep == car.race.stepCounter)
                askedAt = step;
        }
        EXPECT_EQ(askedAt, c.asksAt);
    }
}

TEST_F(AiDriverTest, DriveForceIsTheGearsTorqueUntilTheRoadCatchesUpWithTheEngine)
{
    // First gear and final drive 12:1 on 0.3 m tyres, all of the engine's
    // 200 N m (less 20 of friction) reaching the wheels: 7200 N while the
    // clutch slips, the engine at 300 rad/s matching 7.5 m/s of road speed.
    struct Case {
        const char* what;
        float speed;
        float expected;
    };
    const Case cases[] = {
        {"standing", 0, 7200},
        {"creeping below 1 m/s", 0.5f, 7200},
        {"at the engine's road speed", 7.5f, 7200},
        {"faster than the engine turns", 15, 3600},
    };
    car.step.totalRatio = 12;
    car.axles[0].tyreRadius = 0.3f;
    car.tuning.driveEfficiency = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        car.step.speed = c.speed;
        EXPECT_NEAR(AiDriveForce(car, 300, 200, -20), c.expected, 1);
    }
    car.step.totalRatio = 0;
    car.step.speed = 0;
    EXPECT_EQ(AiDriveForce(car, 300, 200, -20), 0) << "no gear, no force";
}

// The driver eases the brake only for a wheel the brake locks: one that
// turns much slower than the ground below it moves. A wheel sliding
// sideways past its peak slip while it rolls with the ground (the rear of a
// car drifting through a bend at its limit) is no lock: eased for it, step
// after step, the pedal came down to nothing, and a car that had to slow
// for the car ahead coasted into it at 13 m/s.
TEST(AiBrakeLockTest, OnlyAWheelTheBrakeHoldsBackCountsAsLocking)
{
    // 30 m/s along +y; the tyres' peak slip 0.1, locking past 0.15 (in the
    // tyre's measure: twice the share the tread falls behind the ground).
    constexpr float Speed = 30;
    int loose = 0;
    while (loose < SurfaceKindCount && !SurfaceKindTable[loose].loose)
        loose++;
    ASSERT_LT(loose, SurfaceKindCount);
    struct Case {
        const char* what;
        float rolled;        // m/s, the tread's speed
        float combinedSlip;  // the tyre's, angle and ratio together
        float yawRate;       // rad/s, the car's turning (the wheel 1 m right of its centre)
        int touching, surfaceKind;
        int locks;
    };
    const Case cases[] = {
        {"rolling with the ground, sliding sideways", Speed, 0.5f, 0, 1, 0, 0},
        {"rolling with the ground on the inside of a fast turn", Speed - 3, 0.5f, -3, 1, 0, 0},
        {"held back a little by the brake", Speed * 0.95f, 0.12f, 0, 1, 0, 0},
        {"held back past its grip", Speed * 0.9f, 0.2f, 0, 1, 0, 1},
        {"stopped by the brake", 0, 2, 0, 1, 0, 1},
        {"stopped by the brake, in the air", 0, 2, 0, 0, 0, 0},
        {"stopped by the brake on loose ground", 0, 2, 0, 1, loose, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlainCar test;
        CarObject& car = test.car;
        car.velocity = {0, Speed, 0};
        // The car turns about its up axis (angular momentum over inertia).
        car.rotation = car.inverseInertia = FloatMatrix{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
        car.angularMomentum = {0, 0, c.yawRate};
        for (Wheel& wheel : test.wheels) {
            wheel.touching = 1;
            wheel.peakSlip = 0.1f;
            wheel.contactForward = {0, 1, 0};
            wheel.patchPoint = {wheel.side, 0, -0.3f};
            wheel.spinRate = (Speed + c.yawRate * wheel.side) / 0.3f;
        }
        Wheel& wheel = test.wheels[1];
        wheel.touching = uint8_t(c.touching);
        wheel.surfaceKind = c.surfaceKind;
        wheel.combinedSlip = c.combinedSlip;
        wheel.spinRate = c.rolled / 0.3f;
        EXPECT_EQ(AiBrakedWheelLocks(car), c.locks);
    }
}

// In slow mode (the pit lane, the end of a run) the driver changes gear as
// if the engine turned half as fast again. A change up there waits for the
// wheels: crawling with the clutch slipping, the engine's own speed would
// ask for one change up after the other, up to the top gear at a walking
// pace, where the engine stalls.
TEST_F(AiDriverTest, InSlowModeAChangeUpWaitsForTheWheels)
{
    struct Case {
        const char* what;
        float speed;   // m/s
        int changesUp;
    };
    // The engine at 500 rad/s looks like 750 in slow mode, past its rev
    // limit of 700. First gear turns it at 500 at 15 m/s (ratio 10, 0.3 m
    // tyres).
    const Case cases[] = {
        {"crawling, the clutch slipping", 1, 0},
        {"the wheels turning the engine", 15, 1},
    };
    car.follower = CreatePathFollower();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlaceOnLine();
        SetAiState(*ai, AiRacing);
        car.follower->path = &path;
        car.follower->position = 0;
        car.pit.speedZone = 0;  // in the pit lane
        car.engine.running = 1;
        car.engine.idleSpeed = 100;
        car.engine.maxPowerSpeed = 600;
        car.engine.maxSpeed = 700;
        car.engine.speed = 500;
        car.data.gearCount = 7;
        car.step.gear = car.step.gearTarget = AiFirstGear;
        car.step.totalRatio = 10;
        car.axles[0].tyreRadius = 0.3f;
        car.step.speed = c.speed;
        const PathNode& start = path.nodes[0];
        car.velocity = {start.direction.x * c.speed, start.direction.y * c.speed, 0};
        ai->shiftHold = 0;
        car.inputs.words[InputShiftUp] = 0;
        DriveAiCar(*ai, view, 0.01f);
        EXPECT_EQ(Word(car, InputShiftUp), c.changesUp);
    }
    FreePathFollower(car.follower);
    car.follower = nullptr;
}

TEST_F(AiDriverTest, ACarStandingInItsBoxIsNotStuck)
{
    struct Case {
        const char* what;
        int pitWork, pitState, pitPhase;
        int expected;
    };
    // A stop-go's wait: the car's stop counts as done while it waits out
    // its time; a service stop: the work runs. A car pulling out that does
    // not move is stuck (held by a car alongside) and backs away, as is one
    // the crew served where it stood short of its box.
    const Case cases[] = {
        {"waiting out a stop-go", PitItemStart, PitDone, AiBoxWaiting, AiRacing},
        {"being served", PitItemRefuel, PitWorking, AiBoxWaiting, AiRacing},
        {"served, about to leave", PitItemRefuel, PitDone, AiBoxWaiting, AiRacing},
        {"pulling out and not moving", PitItemRefuel, PitDone, AiBoxRejoin, AiReversing},
        {"served short of its box and not moving", PitItemRefuel, PitDone, AiBoxArrive, AiReversing},
    };
    car.engine.running = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetAiState(*ai, AiRacing);
        car.race.pitWork = uint8_t(c.pitWork);
        car.race.pitState = uint8_t(c.pitState);
        ai->pitPhase = uint8_t(c.pitPhase);
        ResetAiTrail(*ai);
        for (int i = 0; i < 4 * AiTrailSampleSteps; i++)
            AiHandleStuck(*ai, view);
        EXPECT_EQ(ai->state, c.expected);
    }
}

TEST_F(AiDriverTest, ACarStuckShortOfItsBoxGivesItUpAndDrivesOn)
{
    // The box taken or a car in the way: at any point of the way into the
    // box, a car that stands with its stop not begun drives on through the
    // lane instead of backing away; stuck again, it backs away as usual.
    const int phases[] = {AiBoxApproach, AiBoxTurnIn, AiBoxArrive, AiBoxStopping};
    const int intentions[] = {AiPitStopGo, AiPitService};
    car.engine.running = 1;
    car.race.pitWork = 0;
    car.race.pitState = PitInLane;
    for (const int intention : intentions) {
        for (const int phase : phases) {
            SCOPED_TRACE("intention " + std::to_string(intention) + " phase " + std::to_string(phase));
            SetAiState(*ai, AiRacing);
            ai->onPitLine = 1;
            ai->pitIntention = uint8_t(intention);
            ai->pitPhase = uint8_t(phase);
            ResetAiTrail(*ai);
            for (int i = 0; i < 4 * AiTrailSampleSteps; i++)
                AiHandleStuck(*ai, view);
            EXPECT_EQ(ai->state, AiRacing);
            EXPECT_EQ(ai->pitIntention, AiPitDriveThrough);
            EXPECT_EQ(ai->pitPhase, 0);
            for (int i = 0; i < 4 * AiTrailSampleSteps; i++)
                AiHandleStuck(*ai, view);
            EXPECT_EQ(ai->state, AiReversing);
        }
    }
}

TEST_F(AiDriverTest, AMovingCarIsNotStuck)
{
    for (int i = 0; i < 10 * AiTrailSampleSteps; i++) {
        car.position.x += Fixed(100);  // 0.15 m/s
        ASSERT_EQ(AiTrackRecentPositions(*ai, car.position), 0) << i;
    }
}

TEST_F(AiDriverTest, ReversingCarResumesOncePointingAlongTheLineAndSlow)
{
    BeginBackingAwayOnLine();
    ASSERT_EQ(ai->state, AiReversing);
    // Backing away, still pointing across the line: half throttle, no brake.
    car.rotation = FloatMatrix{{0, 1, 0, -1, 0, 0, 0, 0, 1}};
    car.velocity = {-1, 0, 0};
    StepAiDriver(*ai, view, 0.01f);
    EXPECT_EQ(ai->state, AiReversing);
    EXPECT_FLOAT_EQ(ai->throttleTarget, 0.5f);
    EXPECT_FLOAT_EQ(ai->brakeTarget, 0);
    // Within 60 degrees of the line: it backs away a second and a half in
    // all (a car that stopped against a wall at a shallow angle points
    // along the line at once), then brakes, and races on once slow.
    car.rotation = FloatMatrix{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    car.position = car.position + FixedFromOffset({0, -2, 0});  // it has backed away 2 m
    for (int step = 1; step < 150; step++)
        StepAiDriver(*ai, view, 0.01f);
    EXPECT_EQ(ai->reversePhase, 0);
    EXPECT_FLOAT_EQ(ai->throttleTarget, 0.5f);
    StepAiDriver(*ai, view, 0.01f);
    EXPECT_EQ(ai->reversePhase, 1);
    EXPECT_FLOAT_EQ(ai->brakeTarget, 1);
    car.velocity = {};
    StepAiDriver(*ai, view, 0.01f);
    EXPECT_EQ(ai->state, AiRacing);
    EXPECT_EQ(ai->wedged, 0);
}

// A car put back on the road races on from its new place at once: a driver
// that was backing away where the car stood, had found it wedged there or
// was pulling out of its box, forgets it. The race does not drive a car
// that settles on its springs, so the driver takes up the race while it
// settles; standing then does not count as stuck.
TEST_F(AiDriverTest, ACarPutBackOnTheRoadRacesOnFromThere)
{
    PlaceOnLine();
    ai->lineDir = {0, 1, 0};
    car.engine.running = 1;
    car.engine.speed = IdlingEngineSpeed;
    AiBeginReverse(*ai);
    ai->wedged = 1;
    ai->onPitLine = 1;
    ai->pitPhase = AiBoxRejoin;
    car.step.settleCounter = 0;  // just put down
    view.resetsAllowed = 1;
    auto race = std::make_unique<Race>();
    race->playerCount = 1;
    MutablePlayers(*race)[0].car = &car;
    MutablePlayers(*race)[0].ai = ai.get();
    UpdateAiDrivers(*race, nullptr);
    EXPECT_EQ(ai->state, AiRacing);
    EXPECT_EQ(ai->wedged, 0);
    EXPECT_EQ(ai->onPitLine, 0);
    EXPECT_EQ(ai->pitPhase, 0);
    for (int step = 1; IsCarSettling(car); step++) {
        UpdateAiDrivers(*race, nullptr);
        ASSERT_EQ(ai->state, AiRacing) << "step " << step;
        car.step.settleCounter++;
    }
    MutablePlayers(*race)[0].car = nullptr;
    MutablePlayers(*race)[0].ai = nullptr;
}

// A car turned round (spun by a hit) travels along the line while it backs
// away and never comes to point along it: it backs away 10 m at most, then
// brakes and races on.
TEST_F(AiDriverTest, ACarTurnedRoundBacksAwayTenMetresAtMost)
{
    BeginBackingAwayOnLine();
    car.rotation = FloatMatrix{{-1, 0, 0, 0, -1, 0, 0, 0, 1}};  // pointing back along the line
    car.velocity = {0, 5, 0};
    const FixedVector start = car.position;
    for (int step = 0; step < 400; step++) {
        car.position = start + FixedFromOffset({0, 0.05f * float(step), 0});
        StepAiDriver(*ai, view, 0.01f);
        ASSERT_EQ(ai->state, AiReversing) << step;
        ASSERT_EQ(ai->reversePhase, step >= 200 ? 1 : 0) << step;
    }
    EXPECT_FLOAT_EQ(ai->throttleTarget, 0);
    EXPECT_FLOAT_EQ(ai->brakeTarget, 1);
    car.velocity = {};
    StepAiDriver(*ai, view, 0.01f);
    EXPECT_EQ(ai->state, AiRacing);
}

// A car that has not backed away a metre in the least reversing time has no
// way out backward either: it races on at once and counts as wedged.
TEST_F(AiDriverTest, ACarThatCannotBackAwayIsWedged)
{
    BeginBackingAwayOnLine();
    for (int step = 0; step < 150; step++)
        StepAiDriver(*ai, view, 0.01f);
    EXPECT_EQ(ai->state, AiRacing);
    EXPECT_EQ(ai->wedged, 1);
    // Moved away from there (a reset, a push): no longer wedged.
    car.position = car.position + FixedFromOffset({0, 5, 0});
    AiAskResetWhileWedged(*ai, view);
    EXPECT_EQ(ai->wedged, 0);
}

// An engine that stalled to rest still reads as running but gives no
// torque: a driver on the move switches it off and on again over two steps
// and drives on in the same state. The car's ignition word is played here
// as the car's step reads it: a press stops a running engine and starts a
// stopped one.
TEST_F(AiDriverTest, AStalledEngineIsSwitchedOffAndOnAgain)
{
    struct Case {
        const char* what;
        int state;
        float engineSpeed;   // rad/s
        int carClass;
        int restarted;
    };
    const Case cases[] = {
        {"racing, stalled", AiRacing, 0, 0, 1},
        {"backing away, stalled", AiReversing, 0, 0, 1},
        {"at the end of its run, stalled", AiEndOfRun, 0, 0, 1},
        {"racing, the engine turning slowly", AiRacing, 80, 0, 0},
        {"racing, stalled, no starter motor", AiRacing, 0, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlaceOnLine();
        SetAiState(*ai, c.state);
        car.step.gear = c.state == AiReversing ? AiReverseGear : AiFirstGear;
        car.data.carClass = c.carClass;
        car.engine.running = 1;
        car.engine.speed = c.engineSpeed;
        int presses = 0;
        for (int step = 0; step < 2; step++) {
            StepAiDriver(*ai, view, 0.01f);
            if (Word(car, InputIgnition) != 0) {
                presses++;
                car.engine.running = !car.engine.running;
                car.inputs.words[InputIgnition] = 0;
            }
        }
        EXPECT_EQ(presses, 2 * c.restarted);
        EXPECT_EQ(ai->state, c.state);
        if (c.restarted) {
            EXPECT_EQ(car.engine.running, 1);
        }
    }
}

// A car that cannot go on where it is stops and, stopped, asks to be put
// back on the road: a car without a starter motor whose engine stalled,
// and a car that has raced beside the road for ten seconds (it found no
// way back, as outside a barrier along the road's edge). Where the race
// allows no resets, or the engine still turns, or the car is back on the
// road, it drives on.
TEST_F(AiDriverTest, ACarThatCannotGoOnStopsToBePutBack)
{
    struct Case {
        const char* what;
        float engineSpeed;   // rad/s
        int carClass;        // 10 has no starter motor
        float offset;        // m from the road's middle; its edges at +-6 m
        int32_t besideSteps; // steps already raced beside the road
        float speed;         // m/s, the car's
        int resetsAllowed;
        int brakes;
        int asks;
    };
    const int32_t nearly = AiBesideRoadResetSteps - 1;
    const Case cases[] = {
        {"stalled without a starter, rolling", 0, 10, 0, 0, 20, 1, 1, 0},
        {"stalled without a starter, stopped", 0, 10, 0, 0, 1, 1, 1, 1},
        {"stalled without a starter, the race allows no resets", 0, 10, 0, 0, 1, 0, 0, 0},
        {"without a starter, the engine turning", IdlingEngineSpeed, 10, 0, 0, 1, 1, 0, 0},
        {"beside the road for ten seconds, rolling", IdlingEngineSpeed, 0, 7, nearly, 5, 1, 1, 0},
        {"beside the road for ten seconds, stopped", IdlingEngineSpeed, 0, 7, nearly, 1, 1, 1, 1},
        {"beside the road for less", IdlingEngineSpeed, 0, 7, nearly - 1, 1, 1, 0, 0},
        {"back on the road", IdlingEngineSpeed, 0, 5, nearly, 1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlaceOnLine();
        SetAiState(*ai, AiRacing);
        car.step.gear = AiFirstGear;
        car.data.carClass = c.carClass;
        car.engine.running = 1;
        car.engine.speed = c.engineSpeed;
        car.step.speed = c.speed;
        car.velocity = {0, c.speed, 0};
        car.route.onPath = 1;
        car.route.leftEdge = -6;
        car.route.rightEdge = 6;
        car.step.lateralOffset = c.offset;
        ai->besideRoadSteps = c.besideSteps;
        view.resetsAllowed = c.resetsAllowed;
        car.race.stepCounter = 1000;
        car.remoteRecord.recordIgnoreStep = INT32_MIN / 2;
        ai->throttleTarget = ai->brakeTarget = 0;
        StepAiDriver(*ai, view, 0.01f);
        EXPECT_EQ(ai->brakeTarget > 0, c.brakes != 0);
        if (c.brakes) {
            EXPECT_EQ(ai->throttleTarget, 0);
        }
        EXPECT_EQ(car.remoteRecord.recordIgnoreStep == car.race.stepCounter, c.asks != 0);
        EXPECT_EQ(Word(car, InputIgnition), 0) << "no starter to press";
        EXPECT_EQ(ai->state, AiRacing);
    }
}

TEST_F(AiDriverTest, StandingStillStopsTheEngineWithTheHandbrakeOn)
{
    car.engine.running = 1;
    SetAiState(*ai, AiStandingStill);
    StepAiDriver(*ai, view, 0.01f);
    EXPECT_EQ(Word(car, InputHandbrake), 65535);
    EXPECT_EQ(Word(car, InputIgnition), 1);
    EXPECT_EQ(Word(car, InputThrottle), 0);
}

// --- Pit decisions at the last split.

TEST_F(AiDriverTest, PitDecisionAtTheLastSplit)
{
    struct Case {
        const char* what;
        int split, lap, penalty;
        float fuel;
        int expected;
    };
    // 64 nodes, the split at node 32: half a lap to the line. With 2 l a lap
    // the rest of the lap with 10 % and one more lap need 2 x 1.55 = 3.1 l.
    // (Exactly 3.1 l lies on a float rounding tie; 0.02 l either side.)
    const Case cases[] = {
        {"not the last split", 1, 2, PenaltyNone, 1, AiPitNone},
        {"enough fuel", 2, 2, PenaltyNone, 3.12f, AiPitNone},
        {"a little short of fuel", 2, 2, PenaltyNone, 3.08f, AiPitService},
        {"short of fuel on the last lap", 2, 9, PenaltyNone, 1, AiPitNone},
        {"drive-through", 2, 2, PenaltyDriveThroughToServe, 10, AiPitDriveThrough},
        {"drive-through on the last lap", 2, 9, PenaltyDriveThroughGiven, 10, AiPitDriveThrough},
        {"stop-go", 2, 2, PenaltyStopGoToServe, 10, AiPitStopGo},
        {"stop-go on the last lap", 2, 9, PenaltyStopGoGiven, 10, AiPitNone},
    };
    PlaceOnLine();
    ai->mainKnowledge.fuelPerLap = 2;
    ai->hasPitLine = 1;
    view.timingPointCount = 2;
    view.raceLaps = 10;
    view.pitBoxCount = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetAiState(*ai, AiRacing);
        ai->pitIntention = AiPitNone;
        car.race.lapCount = c.lap;
        car.race.result.penaltyState = uint8_t(c.penalty);
        car.race.fuel = c.fuel;
        AiDecidePitStop(*ai, view, c.split, 32);
        EXPECT_EQ(ai->pitIntention, c.expected);
        if (c.expected == AiPitService) {
            EXPECT_EQ(ai->runStartLap, c.lap + 1);
        }
    }
}

TEST_F(AiDriverTest, MeasuredFuelUseCountsWhenHigher)
{
    PlaceOnLine();
    ai->mainKnowledge.fuelPerLap = 2;
    ai->hasPitLine = 1;
    SetAiState(*ai, AiRacing);
    view.timingPointCount = 2;
    view.pitBoxCount = 1;
    car.race.fuel = 3.5f;
    car.lap.fuelLaps = 2;
    car.lap.fuelUsedInLaps = 5;  // 2.5 l a lap: 3.875 l needed
    AiDecidePitStop(*ai, view, 2, 32);
    EXPECT_EQ(ai->pitIntention, AiPitService);
}

TEST_F(AiDriverTest, ABoxStopWaitsForItsWorkOrItsPenalty)
{
    struct Case {
        const char* what;
        int intention;
        int phase;
        int pitState;
        int pitWork;
        int32_t stepsStopped;
        int expected;
    };
    // A penalty stop counts as done as soon as the car stands in its box,
    // but a stop-go must still wait out its time there. A service stop that
    // ended before its work did (the car pushed out of its box, or put back
    // on the road) would never be reported done: the box is given up. A car
    // the crew began to serve where it stopped on its way in (held up short
    // of its target point) is at its stop.
    const Case cases[] = {
        {"stopping, not stopped yet", AiPitService, AiBoxStopping, PitInLane, 0, 0, AiBoxStopping},
        {"stopped, service begun", AiPitService, AiBoxStopping, PitWorking, PitItemStart, 0, AiBoxWaiting},
        {"stopped, nothing to do", AiPitService, AiBoxStopping, PitDone, PitItemStart, 0, AiBoxPullOut},
        {"stopped for a stop-go", AiPitStopGo, AiBoxStopping, PitDone, PitItemStart, 0, AiBoxWaiting},
        {"stopped turning in, service begun", AiPitService, AiBoxTurnIn, PitWorking, PitItemStart, 0, AiBoxWaiting},
        {"stopped on the approach, nothing to do", AiPitService, AiBoxApproach, PitDone, PitItemStart, 0, AiBoxPullOut},
        {"stopped arriving, for a stop-go", AiPitStopGo, AiBoxArrive, PitDone, PitItemStart, 0, AiBoxWaiting},
        {"stop-go at 10 s", AiPitStopGo, AiBoxWaiting, PitDone, PitItemStart, 1000, AiBoxWaiting},
        {"stop-go after 10 s", AiPitStopGo, AiBoxWaiting, PitDone, PitItemStart, 1001, AiBoxPullOut},
        {"service still working", AiPitService, AiBoxWaiting, PitWorking, PitItemRefuel, 5000, AiBoxWaiting},
        {"service done", AiPitService, AiBoxWaiting, PitDone, PitItemRefuel, 10, AiBoxPullOut},
        {"service stop ended unserved", AiPitService, AiBoxWaiting, PitInLane, 0, 10, 0},
        {"service stop ended off the lane", AiPitService, AiBoxWaiting, PitOutside, 0, 10, 0},
    };
    PlaceOnLine();
    ai->mainKnowledge.fullBrakeDecel = 10;
    view.pitBoxCount = 1;
    TestPitBox = car.position;
    car.pit.speedZone = 0;  // in the pit lane
    const KnowledgeNode& node = ai->mainKnowledge.nodes[0];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ai->pitIntention = uint8_t(c.intention);
        ai->pitPhase = uint8_t(c.phase);
        car.race.pitState = uint8_t(c.pitState);
        car.race.pitWork = uint8_t(c.pitWork);
        car.race.stopStep = 100;
        car.race.stepCounter = 100 + c.stepsStopped;
        float error = 0;
        AiDrivePitLine(*ai, view, error, car.position, node);
        EXPECT_EQ(ai->pitPhase, c.expected);
        EXPECT_EQ(ai->pitIntention, c.expected == 0 ? AiPitDriveThrough : c.intention);
        EXPECT_FLOAT_EQ(ai->throttleTarget, 0);
        EXPECT_GT(ai->brakeTarget, 0) << "held on the brake in the box";
    }
}

// A car coming in to stop takes the box of its own race slot, whatever its
// place in the running order: two cars that come in at the same place on
// different laps would share a box, and the second would drive into the
// first while it is served.
TEST_F(AiDriverTest, ACarStopsInTheBoxOfItsOwnSlot)
{
    struct Case {
        const char* what;
        int slot, boxes;
        int expected;
    };
    const Case cases[] = {
        {"leading the race from slot 2", 2, 20, 2},
        {"slot 7 with fewer boxes than slots", 7, 5, 2},
    };
    CarObject others[8];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlaceOnLine();
        view.slotCount = 8;
        for (int i = 0; i < 8; i++)
            view.cars[i] = i == c.slot ? &car : &others[i];
        view.orderLength = 8;
        view.runningOrder[0] = uint8_t(c.slot);
        for (int i = 1; i < 8; i++)
            view.runningOrder[i] = uint8_t(i <= c.slot ? i - 1 : i);
        view.pitBoxCount = c.boxes;
        ai->pitIntention = AiPitService;
        AiEnterPitLine(*ai, view);
        EXPECT_EQ(ai->pitPhase, AiBoxApproach);
        EXPECT_EQ(ai->pitBoxIndex, c.expected);
    }
}

// The garage place of the tests below: 40 m along the ring's line from node
// 0 (+y there), 1 m beside it, facing the way it says.
float GarageHeading = 0;
bool TestGaragePlace(const CarObject&, FixedVector& place, float& heading)
{
    place = FixedVector{FixedFromMetres(101), FixedFromMetres(40), Fixed(0)};
    heading = GarageHeading;
    return true;
}

// At the end of its run a car drives to its garage place. A place that
// faces out of its garage across the lane is driven into against that
// facing; one that faces along the lane, as a car starting in the pit lane
// stands, is driven onto the way the lane runs. Against the lane the car
// would count as past its place anywhere before it, and stop at once.
TEST_F(AiDriverTest, AtTheEndOfItsRunACarDrivesOntoItsGaragePlaceTheWayTheLaneRuns)
{
    struct Case {
        const char* what;
        float heading;          // rad; the car placed there faces (-sin, cos)
        Vec3 expected;          // the way it drives onto the place
    };
    const float halfPi = 1.5707963f;
    const Case cases[] = {
        {"facing along the lane", 0, {0, 1, 0}},
        {"facing out across the lane", halfPi, {1, 0, 0}},
    };
    PlaceOnLine();
    FollowCentreLine(ai->pitKnowledge, path, 20);
    ai->hasPitLine = 1;
    ai->turnRadius = 5;
    ai->axleOffset = 1.2f;
    ai->mainKnowledge.fullBrakeDecel = 10;
    view.pitSpeedLimit = 20;
    view.pitPlace = TestGaragePlace;
    car.race.result.finished = 1;
    car.pit.speedZone = 0;  // in the pit lane
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetAiState(*ai, AiRacing);
        GarageHeading = c.heading;
        AiOnLapCompleted(*ai, view);
        ASSERT_EQ(ai->state, AiEndOfRun);
        ASSERT_EQ(ai->pitIntention, AiPitGarage);
        EXPECT_NEAR(ai->pitTargetDir.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(ai->pitTargetDir.y, c.expected.y, 1e-5f);
    }
    // Along the lane, 30 m before its place, the car drives on; past it, it
    // stops there.
    const KnowledgeNode& node = ai->mainKnowledge.nodes[0];
    float error = 0;
    car.rotation = FloatMatrix{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    car.velocity = {0, 3, 0};
    GarageHeading = 0;
    SetAiState(*ai, AiRacing);
    AiOnLapCompleted(*ai, view);
    const FixedVector before = FixedVector{FixedFromMetres(100), FixedFromMetres(10), Fixed(0)};
    AiDrivePitLine(*ai, view, error, before, node);
    EXPECT_EQ(ai->state, AiEndOfRun);
    const FixedVector past = FixedVector{FixedFromMetres(100), FixedFromMetres(41.5f), Fixed(0)};
    AiDrivePitLine(*ai, view, error, past, node);
    EXPECT_EQ(ai->state, AiStandingStill);
}

TEST_F(AiDriverTest, ACarPullsOutOfItsBoxSlowlyAndBackOntoThePitLineBeforeTheNextBox)
{
    // The box 2.75 m beside the pit line, the lane's limit 22 m/s: on the
    // lane's full-speed circle (70 m) the car would come back half-way only
    // 14 m on, past the next box. It leaves on the circle for 6 m/s
    // (5.2 m), half-way back 3.5 m on, and keeps to that speed until then.
    PlaceOnLine();
    ai->mainKnowledge.fullBrakeDecel = 10;
    ai->pitSpeedLimit = 22;
    ai->turnRadius = 5;
    view.pitBoxCount = 1;
    car.pit.speedZone = 0;  // in the pit lane
    const KnowledgeNode& node = ai->mainKnowledge.nodes[0];
    const Vec3 side = {node.dir.y, -node.dir.x, 0};
    const FixedVector inBox = FixedVector{node.x, node.y, node.z} + FixedFromOffset({side.x * 2.75f, side.y * 2.75f, 0});
    TestPitBox = inBox;
    ai->pitIntention = AiPitService;
    ai->pitPhase = AiBoxPullOut;
    float error = 0;
    AiDrivePitLine(*ai, view, error, inBox, node);
    ASSERT_EQ(ai->pitPhase, AiBoxRejoin);
    const Vec3 toTarget = OffsetFromFixed(ai->pitTarget - inBox);
    EXPECT_NEAR(toTarget.x * node.dir.x + toTarget.y * node.dir.y, 3.52f, 0.05f) << "along the pit line";
    EXPECT_NEAR(toTarget.x * side.x + toTarget.y * side.y, -1.375f, 0.01f) << "half-way back to it";

    struct Case {
        float speed;
        float throttle;
    };
    const Case cases[] = {{4, 0.8f}, {7, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        car.velocity = {node.dir.x * c.speed, node.dir.y * c.speed, 0};
        ai->throttleTarget = 0.8f;
        AiDrivePitLine(*ai, view, error, inBox, node);
        EXPECT_EQ(ai->pitPhase, AiBoxRejoin);
        EXPECT_FLOAT_EQ(ai->throttleTarget, c.throttle);
    }
}

TEST_F(AiDriverTest, TheBoxManoeuvreSteersByTheCarsFigures)
{
    // A 2.5 m wheelbase at a 30 degree lock turns on a 5 m radius; the
    // first axle stands 1.2 m from the car's centre; the pit lane's limit
    // byte 79 (80 km/h) gives the driver 79 km/h.
    CarSetup setup;
    setup.maxLock = 30;
    car.data.setup = &setup;
    car.tuning.wheelbase = 2.5f;
    car.tuning.axleY[0] = -1.2f;
    view.pitSpeedLimit = 79 * 0.2777778f;
    AiSetCarFigures(*ai, view);
    EXPECT_NEAR(ai->turnRadius, 5.0f, 1e-4f);
    EXPECT_FLOAT_EQ(ai->axleOffset, 1.2f);
    EXPECT_FLOAT_EQ(ai->pitSpeedLimit, view.pitSpeedLimit);
    car.data.setup = nullptr;
}

// --- Fuel planning.

TEST_F(AiDriverTest, StartFuelAndStints)
{
    struct Case {
        const char* what;
        int lengthCode, qualifying, boxes, compulsory;
        float fuelPerLap;
        int fuel, stints;
    };
    // A 60 l tank, 100 s laps.
    const Case cases[] = {
        {"practice", 0, 0, 1, 0, 3, 50, 0},
        // 5 laps: 3 x (5 + 1) x 1.05 x 100 / 60 + 0.5 = 32
        {"five laps", 5, 0, 1, 0, 3, 32, 1},
        // 20 laps need 3 x 21 x 1.75 = 110 %: two stints of 10 (+1) laps.
        {"twenty laps", 20, 0, 1, 0, 3, 58, 2},
        {"twenty laps without boxes", 20, 0, 0, 0, 3, 100, 1},
        // A compulsory stop plans two stints from the start.
        // 3 x (2 + 1) x 1.05 x 100 / 60 + 0.5 = 16.25
        {"compulsory stop", 5, 0, 1, 1, 3, 16, 2},
        // Qualifying on a lap: three laps, 2.5 x 4 x 1.05 x 100 / 60 + 0.5 = 18
        {"qualifying", 5, 1, 1, 0, 2.5f, 18, 1},
        // One hour of 100 s laps is 36 laps: 1 x 37 x 1.05 x 100 / 60 + 0.5 = 65.25
        {"an hour", 191, 0, 1, 0, 1, 65, 1},
    };
    PlaceOnLine();
    ai->mainKnowledge.tankCapacity = 60;
    ai->mainKnowledge.lapTime = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ai->mainKnowledge.fuelPerLap = c.fuelPerLap;
        view.raceLengthCode = c.lengthCode;
        view.pitBoxCount = c.boxes;
        view.pitStopRequired = c.compulsory;
        int stints = 0;
        EXPECT_EQ(EstimateStartFuel(ai->mainKnowledge, view, c.qualifying, stints), c.fuel);
        EXPECT_EQ(stints, c.stints);
    }
}

TEST_F(AiDriverTest, QualifyingOnAnOpenRoutePlansOneLap)
{
    PlaceOnLine();
    path.flags = PathRacing;
    ai->mainKnowledge.tankCapacity = 60;
    ai->mainKnowledge.fuelPerLap = 3;
    int stints = 0;
    // 3 x (1 + 1) x 1.05 x 100 / 60 + 0.5 = 11
    EXPECT_EQ(EstimateStartFuel(ai->mainKnowledge, view, 1, stints), 11);
}

} // namespace
