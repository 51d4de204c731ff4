// The drivetrain: the clutch's torque through gearbox, final drive and the
// centre and axle differentials to the wheels, anti-roll bars, brakes and
// Ackermann steering, the tyre model of each wheel, and the driven wheels'
// rotation fed back to the clutch side. Runs twenty times per step for
// every local car, so it allocates nothing and walks each wheel once.
#include "vehicle/local.h"

namespace {

constexpr int Neutral = 1;

// Mean angular speed of an axle's wheels; 0 without wheels.
float MeanSpin(const Axle& axle)
{
    if (axle.leftWheel && axle.rightWheel)
        return 0.5f * (axle.leftWheel->spinRate + axle.rightWheel->spinRate);
    if (axle.leftWheel)
        return axle.leftWheel->spinRate;
    return axle.rightWheel ? axle.rightWheel->spinRate : 0;
}

// The centre split: the torque of each axle (rear, front) from T at the
// gearbox output.
void SplitToAxles(const CarObject& car, float t, float axleTorque[2])
{
    axleTorque[0] = axleTorque[1] = 0;
    if (car.step.gear == Neutral)
        return;
    switch (car.tuning.driveAxles) {
    case 1: axleTorque[0] = t; break;
    case 2: axleTorque[1] = t; break;
    case 3: {
        axleTorque[0] = 0.5f * t * car.tuning.torqueShare[0];
        axleTorque[1] = 0.5f * t * car.tuning.torqueShare[1];
        if (car.data.setup && car.data.setup->centreDiff == 1) {
            const float v = (MeanSpin(car.axles[1]) - MeanSpin(car.axles[0])) * car.data.setup->centreViscous;
            axleTorque[0] += v;
            axleTorque[1] -= v;
        }
        break;
    }
    default: break;
    }
}

// The axle differential: the two wheels' shares of the axle torque.
void SplitAcrossAxle(const SetupAxle& block, float axleTorque, float dt, Wheel& first, Wheel& second)
{
    const float d = 0.5f * axleTorque;
    switch (block.diffType) {
    case 2: {
        const float e = (second.spinRate - first.spinRate) * block.viscousTorque;
        first.driveTorque = d + e;
        second.driveTorque = d - e;
        return;
    }
    case 3: {
        float e = d >= 0 ? d * block.powerLocking * 0.01f : d * block.coastLocking * -0.01f;
        // The second wheel counts as the faster when both turn alike.
        Wheel& faster = first.spinRate > second.spinRate ? first : second;
        Wheel& slower = &faster == &first ? second : first;
        if (block.preload) {
            e += 5.0f * block.preload;
            // No more than the torque that brings the two together within
            // the step.
            if (dt > 0) {
                const float gap = faster.spinRate - slower.spinRate;
                const float limit = gap * faster.wheelInertia * 0.5f / dt;
                if (e > limit)
                    e = limit;
            }
        }
        faster.driveTorque = d - e;
        slower.driveTorque = d + e;
        return;
    }
    default:  // 0 open, 1 locked (a locked axle turns as one, see below)
        first.driveTorque = d;
        second.driveTorque = d;
        return;
    }
}

float WrapAngle(float a)
{
    while (a > Pi)
        a -= 2 * Pi;
    while (a < -Pi)
        a += 2 * Pi;
    return a;
}

} // namespace

// The wheel at lateral x points at the turn's centre on the rear axle's
// line: its direction (s, c + s x / L) against the column's (s, c), for s
// and c the sine and cosine of the column's angle, differs by the angle
// whose tangent is x s^2 / (L + x s c), a small one, whose denominator
// stays positive for any wheel within twice the wheelbase of the middle.
float AckermannAngle(const CarObject& car, const Wheel& wheel)
{
    const CarStepState& step = car.step;
    if (step.turnAngle == 0)
        return 0;
    const float x = wheel.mountPosition.x;
    return step.turnAngle - ComputeFloatAtan(x * step.turnSineSquared / (car.tuning.wheelbase + x * step.turnSineCosine));
}

namespace {

// The gearbox's output through the centre differential to the axles, and
// each axle's anti-roll bar and differential to its wheels.
void DriveAxles(CarObject& car, float dt)
{
    const CarSetup* setup = car.data.setup;
    float axleTorque[2];
    SplitToAxles(car, car.tuning.driveEfficiency * car.engine.clutchTorque * car.step.totalRatio, axleTorque);
    for (int a = 0; a < 2; a++) {
        Axle& axle = car.axles[a];
        const bool driven = (car.tuning.driveAxles >> a) & 1;
        if (axle.leftWheel && axle.rightWheel) {
            Wheel& first = *axle.leftWheel;
            Wheel& second = *axle.rightWheel;
            const float f = (second.travel - first.travel) * car.tuning.liveAntiRoll[a];
            first.springOffset = f;
            second.springOffset = -f;
            if (!driven || !setup)
                first.driveTorque = second.driveTorque = 0;
            else if (axle.present)
                SplitAcrossAxle(setup->axles[a], axleTorque[a], dt, first, second);
            else
                first.driveTorque = axleTorque[a], second.driveTorque = 0;
        } else if (Wheel* single = axle.leftWheel ? axle.leftWheel : axle.rightWheel) {
            // One wheel takes its axle's whole torque.
            single->driveTorque = driven ? axleTorque[a] : 0;
        }
    }
}

// The sub-step's suspension travel of every wheel that has one, moved by
// its travel rate and held within its limits (a limit stops the travel),
// and the hubs in the car's frame: a sliding hub placed in lanes along its
// travel axis, a linkage placed by its geometry, whose axes then replace
// the step's. Returns the hub points' lanes.
Vec3Lanes PlaceWheelsInLanes(CarObject& car, float dt, const WheelLanes& geometry, WheelFrameLanes& frameLanes)
{
    Wheel* wheels = car.wheels;
    const int count = geometry.count;
    const FloatLanes oldTravel = GatherWheelField(wheels, count, &Wheel::travel);
    const FloatLanes oldRate = GatherWheelField(wheels, count, &Wheel::travelRate);
    const FloatLanes moved = Add(oldTravel, Mul(LanesOf(dt), oldRate));
    const FloatLanes stopped = Either(Less(moved, ZeroLanes()), Greater(moved, geometry.maxTravel));
    const FloatLanes travel = Select(geometry.travels, ClampLanes(moved, ZeroLanes(), geometry.maxTravel), oldTravel);
    const FloatLanes rate = Select(Both(geometry.travels, stopped), ZeroLanes(), oldRate);
    ScatterWheelField(wheels, count, &Wheel::travel, travel);
    ScatterWheelField(wheels, count, &Wheel::travelRate, rate);

    const FloatLanes t = Add(travel, GatherWheelField(wheels, count, &Wheel::travelLoss));
    Vec3Lanes hub = Add(geometry.mount, Mul(t, geometry.travelAxis));
    const int slidingBits = geometry.slidingBits;
    if (slidingBits != (1 << count) - 1) {
        // The other wheels' hubs as their geometry places them (a fixed hub
        // stays where it is).
        for (int i = 0; i < count; i++) {
            Wheel& wheel = wheels[i];
            if (!(slidingBits & (1 << i)) && wheel.suspensionType != 0)
                UpdateSuspensionGeometry(wheel, car.axles[wheel.axleIndex]);
        }
        const FloatLanes slides = geometry.slides;
        hub = Select(slides, hub, GatherWheelVector(wheels, count, &Wheel::hubPoint));
        auto replace = [&](Vec3Lanes& lanes, Vec3 Wheel::*field) {
            lanes = Select(slides, lanes, GatherWheelVector(wheels, count, field));
        };
        replace(frameLanes.travelAxis, &Wheel::travelAxis);
        replace(frameLanes.steerAxis, &Wheel::steerAxis);
        replace(frameLanes.spinAxis, &Wheel::spinAxis);
        replace(frameLanes.hubOffset, &Wheel::hubOffset);
    }
    if (slidingBits)
        ScatterWheelVector(wheels, count, &Wheel::hubPoint, hub);
    return hub;
}

// Each wheel: its travel and hub (in the sub-steps), steering, brake and
// the wings' load, then the hubs turned into the world's axes and the
// wheels' frames side by side, then each tyre. Returns the driven wheels'
// turn weighted by their axles' torque shares.
float DriveEachWheel(CarObject& car, float dt, float inverseDt, int fullStep, float gravity,
                     const WheelLanes& geometry)
{
    const CarSetup* setup = car.data.setup;
    const float parallel = setup ? setup->parallelSteer * 0.01f : 0;
    const float handbrakeTorque = setup ? setup->maxBrakeTorque * car.step.handbrake : 0;
    const int count = geometry.count;
    WheelFrameLanes frameLanes;
    frameLanes.travelAxis = geometry.travelAxis;
    frameLanes.steerAxis = geometry.steerAxis;
    frameLanes.spinAxis = geometry.spinAxis;
    frameLanes.hubOffset = geometry.hubOffset;
    frameLanes.inverseTyreRadius = geometry.inverseTyreRadius;
    // The one-step form's hubs stay where the last step left them.
    const Vec3Lanes hubPoints = fullStep ? GatherWheelVector(car.wheels, count, &Wheel::hubPoint)
                                         : PlaceWheelsInLanes(car, dt, geometry, frameLanes);
    TyreStepInput inputs[MaxCarWheels];
    Vec3 loads[MaxCarWheels];
    TyreFrame frames[MaxCarWheels];
    for (int i = 0; i < count; i++) {
        Wheel& wheel = car.wheels[i];
        float steer = 0;
        if (wheel.axleIndex == 1)
            steer = AckermannAngle(car, wheel) * (1 - parallel) + parallel * car.step.steerAngle;
        wheel.steerAngle = steer + wheel.toe * wheel.side;

        float brake = wheel.brakeTorque * car.step.brake * car.step.brakeHelpShare[wheel.axleIndex == 1 ? 1 : 0] + 0.1f;
        if (wheel.axleIndex == 0)
            brake += handbrakeTorque;

        // The wing's downforce on the wheels: half of the axle's wing share
        // each (wing 0 rear, wing 1 front).
        Vec3& load = loads[i];
        load = {};
        const AeroPoint& wing = car.aero[wheel.axleIndex];
        if (wing.flags & (AeroFrontLoadToWheels | AeroRearLoadToWheels))
            load = 0.5f * wing.wheelShare;

        wheel.wheelTorque = wheel.driveTorque;
        TyreStepInput& input = inputs[i];
        input.car = &car;
        input.brakeTorque = brake;
        input.alignTorque = fullStep ? nullptr : &car.step.alignTorque;
        input.h = dt;
        input.inverseH = inverseDt;
        input.gravity = gravity;
        input.remote = car.net.remote;
        input.frame = &frames[i];
    }
    frameLanes.steerAngle = GatherWheelField(car.wheels, count, &Wheel::steerAngle);
    frameLanes.lateralDeflection = GatherWheelField(car.wheels, count, &Wheel::lateralDeflection);
    const Vec3Lanes turned = RotateLanes(car.rotation, hubPoints);
    ScatterWheelVector(car.wheels, count, &Wheel::hubTurned, turned);
    const Vec3& d = car.displacement;
    frameLanes.hubPosition = Add(turned, Vec3Lanes{LanesOf(d.x), LanesOf(d.y), LanesOf(d.z)});
    alignas(16) float hubX[4], hubY[4], hubZ[4];
    StoreLanes(hubX, frameLanes.hubPosition.x);
    StoreLanes(hubY, frameLanes.hubPosition.y);
    StoreLanes(hubZ, frameLanes.hubPosition.z);
    for (int i = 0; i < count; i++)
        inputs[i].hubPosition = {hubX[i], hubY[i], hubZ[i]};
    MeetGroundSideBySide(car.wheels, geometry, PlaceTyreFrames(frameLanes, car.rotation, count, frames),
                         car.net.remote, frames);
    float drivenRotation = 0;
    for (int i = 0; i < count; i++) {
        Wheel& wheel = car.wheels[i];
        ComputeTyreForces(wheel, car.axles[wheel.axleIndex], inputs[i], loads[i]);
        if (wheel.driven)
            drivenRotation += wheel.spinStep * car.tuning.torqueShare[wheel.axleIndex];
    }
    if (car.tuning.brakeHelp && !car.net.remote)
        CheckWheelLock(car, dt);
    return drivenRotation;
}

// The wheels of a solid axle turn as one.
void TurnSolidAxles(CarObject& car)
{
    for (Axle& axle : car.axles) {
        if (!axle.solid || !axle.leftWheel || !axle.rightWheel)
            continue;
        Wheel& l = *axle.leftWheel;
        Wheel& r = *axle.rightWheel;
        const float rate = 0.5f * (l.spinRate + r.spinRate);
        const float step = 0.5f * (l.spinStep + r.spinStep);
        l.spinRate = r.spinRate = rate;
        l.spinStep = r.spinStep = step;
        l.spinAngle = WrapAngle(l.spinAngle + step);
        r.spinAngle = WrapAngle(r.spinAngle + step);
    }
}

// The driven wheels' mean turn back through the gearbox to the clutch side
// (and, in one full step with the clutch in, to the engine). A car without
// driven wheels turns nothing.
void TurnGearboxFromWheels(CarObject& car, float drivenRotation, float inverseDt, int fullStep)
{
    const float t = car.tuning.drivenWheels > 0 ? drivenRotation / static_cast<float>(car.tuning.drivenWheels) : 0;
    const float output = t * inverseDt * car.tuning.finalDrive;
    car.step.outputSpeed = output < 0 ? -output : output;
    EngineRecord& engine = car.engine;
    if (car.step.gear == Neutral) {
        engine.clutchAngle = engine.crankAngle;
        return;
    }
    const float turn = t * car.step.totalRatio;
    engine.clutchAngle += turn;
    car.step.wheelEngineSpeed = turn * inverseDt;
    if (fullStep && engine.clutchPedal < 0.5f) {
        // The engine is locked to the wheels.
        engine.crankAngle += turn;
        engine.speed = car.step.wheelEngineSpeed > 0 ? car.step.wheelEngineSpeed : 0;
    }
}

} // namespace

void DriveWheels(CarObject& car, float dt, int fullStep, float gravity, const WheelLanes& geometry)
{
    // Nothing moves in no time (and 1 / dt below would not exist); the
    // hubs are still placed for the sums of the forces.
    if (!(dt > 0)) {
        for (int i = 0; i < car.wheelCount; i++)
            car.wheels[i].hubTurned = Rotate(car.rotation, car.wheels[i].hubPoint);
        return;
    }
    // The caller adds this sub-step's aligning torque to the step's sum.
    car.step.alignTorque = 0;
    DriveAxles(car, dt);
    const float inverseDt = 1 / dt;
    const float drivenRotation = DriveEachWheel(car, dt, inverseDt, fullStep, gravity, geometry);
    TurnSolidAxles(car);
    TurnGearboxFromWheels(car, drivenRotation, inverseDt, fullStep);
}

void DriveWheels(CarObject& car, float dt, int fullStep, float gravity)
{
    WheelLanes geometry;
    GatherWheelLanes(car.wheels, car.wheelCount, geometry);
    DriveWheels(car, dt, fullStep, gravity, geometry);
}
