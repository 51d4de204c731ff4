// The drivetrain on a generated car with its wheels in the air: the centre
// split and every axle differential conserve torque and send it where they
// should, the brake's floor, parallel and Ackermann steering against the
// closed forms, the wheels' turn fed back to the engine, and the guards
// against dividing by nothing.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>

#include "support/car_fixture.h"
#include "vehicle/drive_step.h"
#include "vehicle/local.h"

namespace {

constexpr float SubStep = 0.0005f;  // s, one twentieth of a step

class DrivetrainTest : public CarTest {
protected:
    void SetUp() override
    {
        CarTest::SetUp();
        ASSERT_TRUE(Load(owned.car, 0));
        CarObject& car = owned.car;
        ASSERT_EQ(car.wheelCount, 4);
        ASSERT_TRUE(car.axles[0].present && car.axles[1].present);
        setup = car.data.setup;
        // Plain drive: every axle open, torque through unchanged.
        for (SetupAxle& block : setup->axles)
            block = SetupAxle{.diffType = 0};
        setup->centreDiff = 0;
        setup->parallelSteer = 0;
        car.axles[0].solid = car.axles[1].solid = 0;
        SetLayout(1);
        car.tuning.driveEfficiency = 1;
        car.step.totalRatio = 1;
        car.tuning.finalDrive = 4;
        car.step.gear = 2;
        for (int i = 0; i < car.wheelCount; i++)
            car.wheels[i].toe = 0;
        std::feclearexcept(FE_ALL_EXCEPT);
        feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
    }
    void TearDown() override
    {
        fedisableexcept(FE_ALL_EXCEPT);
        DestroyCar(owned.car);  // through the world's hooks, before the reset takes them away
        CarTest::TearDown();
    }

    void SetLayout(uint8_t axles)
    {
        CarObject& car = owned.car;
        car.tuning.driveAxles = axles;
        car.tuning.drivenWheels = 0;
        for (int i = 0; i < car.wheelCount; i++) {
            Wheel& w = car.wheels[i];
            w.driven = (axles >> w.axleIndex) & 1;
            car.tuning.drivenWheels += w.driven;
        }
    }
    // The gearbox passes axleTorque in total (efficiency and ratio 1).
    void Drive(float torque, float dt = SubStep, int fullStep = 0)
    {
        owned.car.engine.clutchTorque = torque;
        PrepareCarTyres(owned.car);
        DriveWheels(owned.car, dt, fullStep, -9.81f);
    }
    Wheel& First(int axle) { return *owned.car.axles[axle].leftWheel; }
    Wheel& Second(int axle) { return *owned.car.axles[axle].rightWheel; }
    float AxleSum(int axle) { return First(axle).driveTorque + Second(axle).driveTorque; }

    OwnedCar owned;
    CarSetup* setup = nullptr;
};

TEST_F(DrivetrainTest, AxleDifferentialsConserveAndSplitTorque)
{
    struct Case {
        const char* name;
        uint8_t type, viscous, power, coast, preload;
        float firstSpin, secondSpin, axleTorque;
        float first, second;  // N m; NAN: limited by the equalising torque
    } cases[] = {
        {"open: equal whatever the speeds", 0, 0, 0, 0, 0, 10, 30, 200, 100, 100},
        {"locked: equal shares", 1, 0, 0, 0, 0, 10, 30, 200, 100, 100},
        {"viscous: towards the slower wheel", 2, 2, 0, 0, 0, 10, 15, 200, 110, 90},
        {"clutch pack 10 %: 90 to the faster, 110 to the slower", 3, 0, 10, 40, 0, 30, 10, 200, 90, 110},
        {"clutch pack, the second wheel faster", 3, 0, 10, 40, 0, 10, 30, 200, 110, 90},
        {"clutch pack, equal speeds: the second counts as faster", 3, 0, 10, 40, 0, 20, 20, 200, 110, 90},
        {"clutch pack on coast uses the coast locking", 3, 0, 10, 20, 0, 30, 10, -200, -120, -80},
        {"clutch pack with preload adds 5 N m per step of it", 3, 0, 10, 40, 4, 30, 10, 200, 70, 130},
        {"preload no more than brings the wheels together", 3, 0, 10, 40, 4, 20.001f, 20, 200, NAN, NAN},
        {"preload with equal speeds locks nothing", 3, 0, 10, 40, 4, 20, 20, 200, 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setup->axles[0] = SetupAxle{.preload = c.preload, .diffType = c.type, .viscousTorque = c.viscous,
                                    .powerLocking = c.power, .coastLocking = c.coast};
        First(0).spinRate = c.firstSpin;
        Second(0).spinRate = c.secondSpin;
        Drive(c.axleTorque);
        float first = c.first, second = c.second;
        if (std::isnan(first)) {
            const float limit = (c.firstSpin - c.secondSpin) * First(0).wheelInertia * 0.5f / SubStep;
            ASSERT_LT(limit, 30);
            first = 100 - limit;
            second = 100 + limit;
        }
        EXPECT_NEAR(First(0).driveTorque, first, 1e-3f);
        EXPECT_NEAR(Second(0).driveTorque, second, 1e-3f);
        EXPECT_NEAR(AxleSum(0), c.axleTorque, 1e-3f);
        EXPECT_EQ(AxleSum(1), 0);  // the undriven front
    }
}

TEST_F(DrivetrainTest, CentreSplitByLayout)
{
    struct Case {
        const char* name;
        uint8_t layout;
        int gear;
        uint8_t centreViscous;  // 0: no viscous centre
        float frontSpin, rearSpin;
        float rear, front;
    } cases[] = {
        {"rear-wheel drive", 1, 2, 0, 0, 0, 200, 0},
        {"front-wheel drive", 2, 2, 0, 0, 0, 0, 200},
        {"four-wheel drive by the front split (40 %)", 3, 2, 0, 0, 0, 120, 80},
        {"viscous centre sends torque to the slower rear", 3, 2, 5, 12, 10, 130, 70},
        {"reverse drives too", 1, 0, 0, 0, 0, 200, 0},
        {"neutral, rear-wheel drive", 1, 1, 0, 0, 0, 0, 0},
        {"neutral, front-wheel drive", 2, 1, 0, 0, 0, 0, 0},
        {"neutral, four-wheel drive with a viscous centre", 3, 1, 5, 12, 10, 0, 0},
        {"no driven axle", 0, 2, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CarObject& car = owned.car;
        SetLayout(c.layout);
        car.step.gear = c.gear;
        car.tuning.torqueShare[0] = 2 * (1 - 0.4f);
        car.tuning.torqueShare[1] = 2 * 0.4f;
        setup->centreDiff = c.centreViscous ? 1 : 0;
        setup->centreViscous = c.centreViscous;
        First(0).spinRate = Second(0).spinRate = c.rearSpin;
        First(1).spinRate = Second(1).spinRate = c.frontSpin;
        Drive(200);
        EXPECT_NEAR(AxleSum(0), c.rear, 1e-3f);
        EXPECT_NEAR(AxleSum(1), c.front, 1e-3f);
    }
}

TEST_F(DrivetrainTest, SteeringAnglesParallelAndAckermann)
{
    CarObject& car = owned.car;
    const float wb = car.tuning.wheelbase;
    ASSERT_GT(wb, 1);
    struct Case {
        const char* name;
        double radius;  // m to the turn's centre, left positive, 0 straight
        uint8_t parallel;
        float toe;
    } cases[] = {
        {"parallel steer 100 %: the column's angle plus toe", 12, 100, 0.01f},
        {"Ackermann to the left", 10, 0, 0},
        {"Ackermann to the right", -10, 0, 0},
        {"tight Ackermann to the left", 3, 0, 0},
        {"half and half", 8, 50, 0},
        {"the centre inside the track: the inner wheel turns past a right angle", 0.3, 0, 0},
        {"the same to the right", -0.3, 0, 0},
        {"straight ahead keeps the toe", 0, 0, -0.02f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float column =
            c.radius == 0 ? 0.0f : static_cast<float>(std::copysign(std::atan(wb / std::fabs(c.radius)), c.radius));
        car.step.steerTargetNow = column;
        SetSteeringDirect(car);
        // The turn's radius as the column angle gives it, to the centre.
        const double radius = column == 0 ? 0 : wb / std::tan(std::fabs(static_cast<double>(column)));
        setup->parallelSteer = c.parallel;
        for (int i = 0; i < car.wheelCount; i++)
            car.wheels[i].toe = c.toe;
        Drive(0);
        for (int i = 0; i < car.wheelCount; i++) {
            const Wheel& w = car.wheels[i];
            const double x = w.mountPosition.x;
            double ackermann = 0;
            if (column > 0)
                ackermann = std::atan2(wb, x + radius);
            else if (column < 0)
                ackermann = -std::atan2(wb, radius - x);
            const double f = c.parallel * 0.01;
            const double expected = w.axleIndex == 1 ? ackermann * (1 - f) + f * column : 0;
            EXPECT_NEAR(w.steerAngle, expected + c.toe * w.side, 3e-7) << "wheel " << i;
        }
        if (c.parallel == 0 && column != 0) {
            // The front wheels' axes meet on the rear axle's line, at the
            // turn's centre.
            for (Wheel* w : {&First(1), &Second(1)}) {
                const double centre = w->mountPosition.x - wb / std::tan(static_cast<double>(w->steerAngle));
                EXPECT_NEAR(centre, column > 0 ? -radius : radius, 1e-4);
            }
        }
    }
}

TEST_F(DrivetrainTest, BrakeTorqueHasAFloor)
{
    // In the air and in neutral only the brake slows a wheel: its spin
    // falls by dt / inertia x the brake torque in one full step.
    CarObject& car = owned.car;
    car.step.gear = 1;
    const float dt = 0.01f;
    struct Case {
        float brake, handbrake;
    } cases[] = {{0, 0}, {1, 0}, {0, 1}, {0.5f, 0.25f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "brake " << c.brake << " handbrake " << c.handbrake);
        car.step.brake = c.brake;
        car.step.handbrake = c.handbrake;
        float expected[4], start[4];
        for (int i = 0; i < car.wheelCount; i++) {
            Wheel& w = car.wheels[i];
            expected[i] = w.brakeTorque * c.brake + 0.1f + (w.axleIndex == 0 ? setup->maxBrakeTorque * c.handbrake : 0);
            start[i] = 1 + 2 * dt / w.wheelInertia * expected[i];
            w.spinRate = start[i];
        }
        Drive(0, dt, 1);
        for (int i = 0; i < car.wheelCount; i++) {
            const Wheel& w = car.wheels[i];
            EXPECT_NEAR((start[i] - w.spinRate) * w.wheelInertia / dt, expected[i], 2e-3f * expected[i])
                << "wheel " << i;
        }
    }
}

// The front wheels' arc tangents side by side give every lane the scalar
// form's bits, whether the four lanes take the inline series or one lane
// (at the series' edge, beyond it, or NaN) sends the four to the scalar form.
TEST(DrivetrainLanes, ArcTangentLanesGiveTheScalarBits)
{
    const float cases[][4] = {
        {0.0f, -0.0f, 1e-30f, -0.0312f},
        {0.0625f, -0.0625f, 0.0624999963f, -0.0001f},
        {0.0625001f, 0.01f, -0.02f, 0.03f},
        {-3.0f, 0.25f, INFINITY, 0.001f},
        {NAN, 0.04f, -0.05f, 0.06f},
    };
    auto expectScalarBits = [](const float (&x)[4]) {
        alignas(16) float got[4];
        StoreLanes(got, ComputeFloatAtanLanes(_mm_setr_ps(x[0], x[1], x[2], x[3])));
        for (int i = 0; i < 4; ++i) {
            const float expected = ComputeFloatAtan(x[i]);
            EXPECT_EQ(std::memcmp(&got[i], &expected, sizeof(float)), 0) << x[i] << " gave " << got[i];
        }
    };
    for (const auto& row : cases)
        expectScalarBits(row);
    // The series' whole range, four neighbours at a time.
    for (int i = -4096; i < 4096; i += 4)
        expectScalarBits({float(i) / 65536.0f, float(i + 1) / 65536.0f, float(i + 2) / 65536.0f,
                          float(i + 3) / 65536.0f});
}

TEST_F(DrivetrainTest, WheelsTurnTheEngineSide)
{
    CarObject& car = owned.car;
    car.step.totalRatio = 10;
    struct Case {
        const char* name;
        int gear;
        float clutch, spin;
        int fullStep;
        float engineSpeed;  // -1: the wheels' speed x total ratio
    } cases[] = {
        {"full step, clutch engaged: the engine is locked to the wheels", 2, 0, 30, 1, -1},
        {"rolling backwards in gear stops the engine, never turns it back", 2, 0, -30, 1, 0},
        {"full step, clutch pressed: the engine turns by itself", 2, 0.6f, 30, 1, 123},
        {"sub-step: the engine runs its own step", 2, 0, 30, 0, 123},
        {"neutral", 1, 0, 30, 1, 123},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        car.step.gear = c.gear;
        car.engine.clutchPedal = c.clutch;
        car.engine.speed = 123;
        car.engine.crankAngle = 1.5f;
        car.engine.clutchAngle = 0.25f;
        for (int i = 0; i < car.wheelCount; i++)
            car.wheels[i].spinRate = c.spin;
        const float dt = c.fullStep ? 0.01f : SubStep;
        Drive(0, dt, c.fullStep);
        const float wheels = 0.5f * (First(0).spinRate + Second(0).spinRate);
        EXPECT_NEAR(car.step.outputSpeed, std::fabs(wheels * car.tuning.finalDrive), 1e-3f);
        if (c.gear == 1) {
            EXPECT_EQ(car.engine.clutchAngle, car.engine.crankAngle);
        } else {
            EXPECT_NEAR(car.step.wheelEngineSpeed, wheels * 10, 1e-3f);
            EXPECT_NEAR(car.engine.clutchAngle, 0.25f + wheels * dt * 10, 1e-5f);
        }
        if (c.engineSpeed < 0)
            EXPECT_NEAR(car.engine.speed, wheels * 10, 1e-3f);
        else
            EXPECT_EQ(car.engine.speed, c.engineSpeed);
    }
}

TEST_F(DrivetrainTest, NothingDividesByZero)
{
    CarObject& car = owned.car;
    // No driven wheel at all: no turn reaches the clutch side.
    SetLayout(0);
    car.engine.clutchAngle = 0.5f;
    for (int i = 0; i < car.wheelCount; i++)
        car.wheels[i].spinRate = 20;
    Drive(100, 0.01f, 1);
    EXPECT_EQ(car.step.outputSpeed, 0);
    EXPECT_EQ(car.step.wheelEngineSpeed, 0);
    EXPECT_EQ(car.engine.clutchAngle, 0.5f);

    // A step of no time changes nothing.
    SetLayout(1);
    First(0).driveTorque = 7;
    First(0).spinRate = 20;
    Drive(100, 0);
    EXPECT_EQ(First(0).driveTorque, 7);
    EXPECT_EQ(First(0).spinRate, 20);
}

// A sub-step moves each wheel's suspension as its own type places it, the
// four side by side: a travel past either limit stops there, a fixed wheel
// keeps its travel and hub, and a double wishbone's hub and axes follow its
// travel within the step, its frame (where a lifted tyre's patch lies, the
// rim's side and the axis its suspension carries the load along) turning
// with them rather than with the step's first axes.
TEST_F(DrivetrainTest, SubStepPlacesEachSuspensionByItsType)
{
    CarObject& car = owned.car;
    Wheel& topping = First(0);
    Wheel& fixed = Second(0);
    Wheel& wishbone = First(1);
    Wheel& bottoming = Second(1);
    ASSERT_NE(topping.suspensionType, 0);
    ASSERT_NE(bottoming.suspensionType, 0);
    topping.travel = topping.maxTravel - 0.0001f, topping.travelRate = 1;
    bottoming.travel = 0.0001f, bottoming.travelRate = -1;
    fixed.suspensionType = 0;
    const Vec3 fixedHub = fixed.hubPoint;
    fixed.travel = 0.02f, fixed.travelRate = 1;

    // A left double wishbone on the front axle (the right wheel slides).
    Axle& front = car.axles[1];
    front.armLength = 0.35f, front.upperLinkLength = 0.28f, front.kingpinHalfLength = 0.15f, front.casterAngle = 0.1f;
    wishbone.suspensionType = 4;
    wishbone.pivotB = {-0.32f, wishbone.mountPosition.y, 0.02f};
    wishbone.pivotA = {-0.40f, wishbone.mountPosition.y, 0.33f};
    wishbone.linkVector = {wishbone.pivotA.x - wishbone.pivotB.x, 0, wishbone.pivotA.z - wishbone.pivotB.z};
    wishbone.armDirection = {std::cos(-1.55f), std::sin(-1.55f)};
    wishbone.restArmAngle = 0.05f;
    wishbone.travel = 0.03f;
    UpdateSuspensionGeometry(wishbone, front);
    wishbone.travelRate = 4;  // 2 mm in the sub-step
    for (int i = 0; i < car.wheelCount; i++)
        car.wheels[i].lateralDeflection = 0;
    Wheel expected = wishbone;
    expected.travel += SubStep * expected.travelRate;
    UpdateSuspensionGeometry(expected, front);
    ASSERT_NE(expected.steerAxis, wishbone.steerAxis);

    const Vec3 firstTravelAxis = wishbone.travelAxis;
    PrepareCarTyres(car);
    DriveWheels(car, SubStep, 0, -9.81f);

    EXPECT_EQ(topping.travel, topping.maxTravel);
    EXPECT_EQ(bottoming.travel, 0);
    EXPECT_EQ(bottoming.hubPoint, (Vec3{bottoming.mountPosition.x, bottoming.mountPosition.y, bottoming.mountHeight}));
    EXPECT_EQ(fixed.travel, 0.02f);
    EXPECT_EQ(fixed.hubPoint, fixedHub);
    EXPECT_EQ(wishbone.travel, expected.travel);
    EXPECT_EQ(wishbone.hubPoint, expected.hubPoint);
    EXPECT_EQ(wishbone.steerAxis, expected.steerAxis);
    EXPECT_EQ(wishbone.spinAxis, expected.spinAxis);
    {
        // The wishbone's tyre stepped alone from its advanced geometry gives
        // the same forces and travel rate: the suspension carries its load
        // along the travel axis its travel gives, not the step's first one.
        Wheel alone = expected;
        PrepareTyreStep(alone, front);
        alone.steerAngle = wishbone.steerAngle;
        alone.springOffset = wishbone.springOffset;
        alone.wheelTorque = wishbone.driveTorque;
        const AeroPoint& wing = car.aero[1];
        Vec3 load = wing.flags & (AeroFrontLoadToWheels | AeroRearLoadToWheels) ? 0.5f * wing.wheelShare : Vec3{};
        float align = 0;
        TyreStepInput input;
        input.car = &car;
        input.hubPosition = Rotate(car.rotation, alone.hubPoint) + car.displacement;
        input.brakeTorque = alone.brakeTorque * car.step.brake * car.step.brakeHelpShare[1] + 0.1f;
        input.alignTorque = &align;
        input.h = SubStep, input.inverseH = 1 / SubStep, input.gravity = -9.81f;
        ComputeTyreForces(alone, front, input, load);
        EXPECT_NE(Rotate(car.rotation, alone.travelAxis), Rotate(car.rotation, firstTravelAxis));
        EXPECT_EQ(wishbone.wheelForce, alone.wheelForce);
        EXPECT_EQ(wishbone.travelRate, alone.travelRate);
    }
    for (int i = 0; i < car.wheelCount; i++) {
        const Wheel& w = car.wheels[i];
        SCOPED_TRACE(testing::Message() << "wheel " << i);
        EXPECT_EQ(w.hubTurned, Rotate(car.rotation, w.hubPoint));
        const Vec3 hubPosition = w.hubTurned + car.displacement;
        const Axle& axle = car.axles[w.axleIndex];
        WheelLanes alone;
        GatherWheelLane(car.wheels[i], axle, alone);
        TyreFrameLanes frame;
        PlaceTyreFrames(alone, RotationLanesOf(car.rotation), Vec3LanesOf(hubPosition), frame);
        EXPECT_EQ(w.patchPoint, LaneVector(frame.centre, 0));
        EXPECT_EQ(w.rimAnchor,
                  hubPosition + (w.side * (axle.tyreWidth * 0.5f + axle.wheelOffset)) * LaneVector(frame.spinAxis, 0));
    }
}

} // namespace
