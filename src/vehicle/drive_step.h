// The drive's stages of a (sub-)step, inline: the axles' torques and
// anti-roll bars, the suspensions' travel, steering and brakes into the
// tyres' input before the tyres' step, and the wheels' turn back to the
// gearbox after it. A car's sub-steps run them twenty times a step; taken
// into the sub-steps' own code (of the build chosen, wheel_lanes.h) they
// spare two calls and a choice of build per stage, and keep the car's
// values in registers between the stages.
#pragma once

#include "vehicle/local.h"

// The inline series of ComputeFloatAtan worked in the lanes, with its
// operations in its order, when every lane's argument is within its 1/16;
// the scalar form lane after lane when one is not: the front wheels'
// Ackermann angles are worked side by side with it, each lane with the
// scalar form's bits.
inline FloatLanes ComputeFloatAtanLanes(FloatLanes x)
{
    const FloatLanes small = Both(LessOrEqual(x, LanesOf(0.0625f)), GreaterOrEqual(x, LanesOf(-0.0625f)));
    if (LaneMaskBits(small) != 0xF) {
        alignas(16) float lane[4];
        StoreLanes(lane, x);
        return _mm_setr_ps(ComputeFloatAtan(lane[0]), ComputeFloatAtan(lane[1]), ComputeFloatAtan(lane[2]),
                           ComputeFloatAtan(lane[3]));
    }
    const FloatLanes x2 = Mul(x, x);
    const FloatLanes inner = Add(LanesOf(1.0f / 5), Mul(x2, LanesOf(-1.0f / 7)));
    return Add(x, Mul(x, Mul(x2, Add(LanesOf(-1.0f / 3), Mul(x2, inner)))));
}

namespace drive_step {

constexpr int NeutralGear = 1;

// Mean angular speed of an axle's wheels; 0 without wheels.
inline float MeanSpin(const Axle& axle)
{
    if (axle.leftWheel && axle.rightWheel)
        return 0.5f * (axle.leftWheel->spinRate + axle.rightWheel->spinRate);
    if (axle.leftWheel)
        return axle.leftWheel->spinRate;
    return axle.rightWheel ? axle.rightWheel->spinRate : 0;
}

// The centre split: the torque of each axle (rear, front) from T at the
// gearbox output.
inline void SplitToAxles(const CarObject& car, float t, float axleTorque[2])
{
    axleTorque[0] = axleTorque[1] = 0;
    if (car.step.gear == NeutralGear)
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
inline void SplitAcrossAxle(const SetupAxle& block, float axleTorque, float dt, Wheel& first, Wheel& second)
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

inline float WrapAngle(float a)
{
    while (a > Pi)
        a -= 2 * Pi;
    while (a < -Pi)
        a += 2 * Pi;
    return a;
}

// The gearbox's output through the centre differential to the axles, and
// each axle's anti-roll bar and differential to its wheels.
inline void DriveAxles(CarObject& car, float dt)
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
// and the hubs in the car's frame for it.
inline void MoveSuspensions(WheelLanes& lanes, float dt)
{
    WheelStateLanes& s = lanes.state;
    const FloatLanes maxTravel = lanes.geometry.maxTravel;
    const FloatLanes moved = Add(s.travel, Mul(LanesOf(dt), s.travelRate));
    const FloatLanes stopped = Either(Less(moved, ZeroLanes()), Greater(moved, maxTravel));
    ForLaneBits(lanes.travels.bits, [&](auto travels) {
        s.travel = Select(travels, ClampLanes(moved, ZeroLanes(), maxTravel), s.travel);
        s.travelRate = Select(Both(travels, stopped), ZeroLanes(), s.travelRate);
    });
    PlaceHubsForTravel(lanes, lanes.travels.bits);
}


// The Ackermann angle of every front lane, 0 in the others. The wheel at
// lateral x points at the turn's centre on the rear axle's line: its
// direction (s, c + s x / L) against the column's (s, c), for s and c the
// sine and cosine of the column's angle, differs by the angle whose
// tangent is x s^2 / (L + x s c), a small one, whose denominator stays
// positive for any wheel within twice the wheelbase of the middle. The
// wheels' mount positions are the lanes' for the whole step.
inline FloatLanes AckermannLanes(const CarObject& car, const WheelLanes& lanes)
{
    const CarStepState& step = car.step;
    if (step.turnAngle == 0)
        return ZeroLanes();
    const FloatLanes front = lanes.front.mask;
    const FloatLanes x = Both(front, lanes.geometry.mount.x);
    // The other lanes divide 0 by 1, whatever the car's wheelbase.
    const FloatLanes across =
        Select(front, Add(LanesOf(car.tuning.wheelbase), Mul(x, LanesOf(step.turnSineCosine))), LanesOf(1));
    const FloatLanes turn = Div(Mul(x, LanesOf(step.turnSineSquared)), across);
    return Both(front, Sub(LanesOf(step.turnAngle), ComputeFloatAtanLanes(turn)));
}

// The wheels' steering angles: the front wheels' from the steering (the
// Ackermann angle blended with the parallel one by the parallel share),
// each with its toe.
inline void SteerWheels(const CarObject& car, float parallel, WheelLanes& lanes)
{
    const FloatLanes blended =
        Add(Mul(AckermannLanes(car, lanes), LanesOf(1 - parallel)), LanesOf(parallel * car.step.steerAngle));
    lanes.state.steerAngle = Add(Both(lanes.front.mask, blended), lanes.geometry.toeSide);
}

// The brake torque on each wheel: its share of the foot brake (the drive's
// footBrakeTorque) as the brake help lets it through, a floor of 0.1 N m,
// and the handbrake on the rear.
inline FloatLanes BrakeWheels(const CarObject& car, const WheelDrive& drive)
{
    const WheelLanes& lanes = drive.lanes;
    const FloatLanes share = Select(lanes.front.mask, LanesOf(car.step.brakeHelpShare[1]),
                                    LanesOf(car.step.brakeHelpShare[0]));
    const FloatLanes brake = Add(Mul(drive.footBrakeTorque, share), LanesOf(0.1f));
    return Select(lanes.rear.mask, Add(brake, drive.handbrakeTorque), brake);
}

// What the car step reads of the wheels within the step: the spin rates
// and travels the next sub-step's drive starts from (the slip and grip for
// the brake help). The forces on the car about the hubs it takes from the
// lanes.
inline void ShareWheelsWithCar(const WheelLanes& lanes, bool grip)
{
    const WheelStateLanes& s = lanes.state;
    for (int i = 0; i < lanes.count; i++) {
        Wheel& wheel = *lanes.wheels[i];
        wheel.spinRate = s.spinRate[i];
        wheel.travel = s.travel[i];
        if (grip) {
            wheel.touching = s.touchingBits >> i & 1;
            wheel.combinedSlip = s.combinedSlip[i];
            wheel.curveSlip = s.curveSlip[i];
        }
    }
}

// Each wheel ahead of its tyre: its travel and hub (in the sub-steps),
// steering, brake and the wings' load, and the hubs turned into the
// world's axes; fills the tyres' input of the (sub-)step and the loads
// they start from.
inline void PrepareWheelsForTyres(CarObject& car, WheelDrive& drive)
{
    WheelLanes& lanes = drive.lanes;
    TyreLaneInput& input = drive.input;
    WheelStateLanes& s = lanes.state;
    // The one-step form's hubs stay where the last step left them.
    if (!drive.fullStep)
        MoveSuspensions(lanes, input.h);
    SteerWheels(car, drive.parallelShare, lanes);
    s.wheelTorque = WheelFieldLanes(lanes, &Wheel::driveTorque);
    s.springOffset = WheelFieldLanes(lanes, &Wheel::springOffset);
    SetRotationLanes(input.rotation, car.rotation);
    s.hubTurned = RotateLanes(input.rotation, s.hubPoint);
    input.hubPosition = Add(s.hubTurned, Vec3LanesOf(car.displacement));
    input.brakeTorque = BrakeWheels(car, drive);
    drive.load = lanes.geometry.aeroLoad;
}

// The driven wheels' turn over the (sub-)step, weighted by their axles'
// torque shares.
inline float DrivenRotation(const WheelDrive& drive)
{
    const WheelLanes& lanes = drive.lanes;
    const FloatLanes turns = Mul(lanes.state.spinStep, _mm_loadu_ps(drive.drivenShare));
    return SumLanesInOrder(0, turns, lanes.driven.bits, lanes.count);
}

// The wheels of a solid axle turn as one (a car without one has no lane
// on a solid axle).
inline void TurnSolidAxles(CarObject& car, WheelLanes& lanes)
{
    if (!lanes.solid.bits)
        return;
    WheelStateLanes& s = lanes.state;
    for (Axle& axle : car.axles) {
        if (!axle.solid || !axle.leftWheel || !axle.rightWheel)
            continue;
        const int l = static_cast<int>(axle.leftWheel - car.wheels), r = static_cast<int>(axle.rightWheel - car.wheels);
        const float rate = 0.5f * (s.spinRate[l] + s.spinRate[r]);
        const float step = 0.5f * (s.spinStep[l] + s.spinStep[r]);
        s.spinRate[l] = s.spinRate[r] = rate;
        s.spinStep[l] = s.spinStep[r] = step;
        s.spinAngle[l] = WrapAngle(s.spinAngle[l] + step);
        s.spinAngle[r] = WrapAngle(s.spinAngle[r] + step);
    }
}

// The driven wheels' mean turn back through the gearbox to the clutch side
// (and, in one full step with the clutch in, to the engine). A car without
// driven wheels turns nothing.
inline void TurnGearboxFromWheels(CarObject& car, float drivenRotation, float inverseDt, int fullStep)
{
    const float t = car.tuning.drivenWheels > 0 ? drivenRotation / static_cast<float>(car.tuning.drivenWheels) : 0;
    const float output = t * inverseDt * car.tuning.finalDrive;
    car.step.outputSpeed = output < 0 ? -output : output;
    EngineRecord& engine = car.engine;
    if (car.step.gear == NeutralGear) {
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


} // namespace drive_step

// DriveWheels in its stages, for a caller that runs its own work between
// them (the sub-steps): DriveWheelsBeforeTyres, StepDriveTyres,
// DriveWheelsAfterTyres. The first drives the axles and fills the tyres'
// input and starting loads for the (sub-)step; in a step of no time
// (nothing moves; the hubs are placed for the sums of the forces) or
// without wheels it leaves no tyres to step. The last takes the wheels'
// turn back to the gearbox and shares the wheels' spin and travel with
// the car.
inline void DriveWheelsBeforeTyres(CarObject& car, WheelDrive& drive)
{
    WheelLanes& lanes = drive.lanes;
    drive.tyresStep = false;
    // The caller adds this (sub-)step's aligning torque to the step's sum.
    car.step.alignTorque = 0;
    // Nothing moves in no time (and 1 / dt would not exist); the hubs are
    // still placed for the sums of the forces.
    if (!(drive.input.h > 0)) {
        if (lanes.count > 0)
            lanes.state.hubTurned = RotateLanes(RotationLanesOf(car.rotation), lanes.state.hubPoint);
        for (int i = 0; i < lanes.count; i++)
            car.wheels[i].hubTurned = LaneVector(lanes.state.hubTurned, i);
        return;
    }
    drive_step::DriveAxles(car, drive.input.h);
    if (lanes.count == 0)
        return;
    drive_step::PrepareWheelsForTyres(car, drive);
    drive.tyresStep = true;
}

inline void DriveWheelsAfterTyres(CarObject& car, WheelDrive& drive)
{
    const float dt = drive.input.h;
    if (!(dt > 0))
        return;
    WheelLanes& lanes = drive.lanes;
    const float drivenRotation = lanes.count > 0 ? drive_step::DrivenRotation(drive) : 0;
    // The brake help reads only the slip and grip, which the solid axles
    // leave as they are: the wheels are shared once, after their turn.
    const bool brakeHelp = car.tuning.brakeHelp && !car.net.remote;
    if (lanes.count > 0) {
        drive_step::TurnSolidAxles(car, lanes);
        drive_step::ShareWheelsWithCar(lanes, brakeHelp);
    }
    if (brakeHelp)
        CheckWheelLock(car, dt);
    drive_step::TurnGearboxFromWheels(car, drivenRotation, drive.input.inverseH, drive.fullStep);
}

