// Declarations shared only inside the vehicle subsystem about the car: its
// wheels, the car data reader, applying the setup, gears, the controls, the
// drivetrain and the parts of the car step. Included by local.h.
#pragma once

#include <cmath>

#include "vehicle/services.h"
#include "vehicle/wheel_lanes.h"

// ---------------------------------------------------------------------------
// The car's wheels and suspension geometry (car_object_wheel.cpp).

// The hub point and axes of a wheel for its current travel: fixed (type 0),
// sliding along the travel axis (1, 2, 5), swing arm with a strut (3) and
// double wishbone (4). Links that cannot meet leave everything unchanged.
void UpdateSuspensionGeometry(Wheel& wheel, const Axle& axle);
// Display temperature byte of a temperature in kelvin: 0..63 for
// 293.15..473.15 K, held within the 6 bits the damage record packs it in.
// Inline, as the tyres' heat step writes seven of them a tyre every step.
inline uint8_t TemperatureByte(float kelvin)
{
    float v = (kelvin - 293.15f) * 63.0f / 180.0f;
    if (!(v > 0))
        return 0;
    if (v >= 63)
        return 63;
    return static_cast<uint8_t>(std::nearbyint(v));
}
// The heat capacities of one segment's parts (J/K); inline, as the tyre
// model and the tyre heat step take them for every strip of every segment.
constexpr float RubberHeat = 2000.0f * 910.0f;  // J/(kg K) x kg/m^3
inline float TreadCapacity(const Axle& axle, float treadDepth) { return axle.treadHeatFactor * treadDepth * RubberHeat; }
inline float SurfaceCapacity(const Axle& axle) { return axle.treadHeatFactor * 0.001f * axle.tyreRadius * RubberHeat; }
inline float SidewallCapacity(const Axle& axle) { return 0.015f * axle.tyreRadius * axle.sidewallHeatFactor * RubberHeat; }
inline float RimCapacity(const Axle& axle) { return axle.rimVolume * 2700.0f * 1000.0f; }
// StepTyre of a car's first count wheels (at most MaxCarWheels), wheel i
// with axles[wheels[i].axleIndex]: each tyre comes out as its own step
// leaves it.
void StepCarTyres(Wheel* wheels, const Axle* axles, int count, float h, float airFlow, int oneSegment);
// The tread segment on the ground, 0 .. TyreSegmentCount - 1, by the
// wheel's spin angle; a remote car's tyre keeps segment 0.
static_assert((TyreSegmentCount & (TyreSegmentCount - 1)) == 0, "the segment count is a power of two");
inline int GroundSegmentIndex(const Wheel& wheel, int remote)
{
    if (remote)
        return 0;
    const int n = static_cast<int>(RoundFloatToNearest(16 * wheel.spinAngle * (1 / TwoPi)));
    return n & (TyreSegmentCount - 1);
}

// The setup's springs, dampers and anti-roll bars onto the wheels, held
// within the car's limits (a wheel whose suspension failed gets zeros).
void CopySuspensionToWheels(CarObject& car);

// ---------------------------------------------------------------------------
// The car object's own helpers.

// The corner probes of a car's placement: the query from the car's centre
// to a corner against the world's drivable surfaces near the corner (the
// flat ground when no world is loaded). True on a hit.
bool ProbePlacementSegment(ContactQueryRecord& query);

// ---------------------------------------------------------------------------
// Gear changes (gears.cpp).

// The three gear-change durations in CarObject::gearTimings.
constexpr int ClutchHoldTiming = 0, CutTiming = 1, BlipTiming = 2;

// The automatic gearbox: ChooseAutoGear at the larger of the wheels' and
// the engine's speed, then the new target and the wait before the next.
void AutoShift(CarObject& car);
// Carries out a change towards the target gear as the gearbox kind allows;
// a change that must wait leaves the target for the next step.
void ShiftGear(CarObject& car);

// ---------------------------------------------------------------------------
// Inside the car step (car_step.cpp, car_forces.cpp).

// The traction control of one (sub-)step: k is the rear over front tyre
// radius in the sub-steps and 1 in a full step.
void ApplyTractionControl(CarObject& car, float k);
// The values of every tyre that hold for a whole step; the sub-steps and
// the full step call it before they drive the wheels.
void PrepareCarTyres(CarObject& car);
// The twenty sub-steps of a step, and the one full step of a remote car.
void RunCarSubSteps(CarObject& car, float dt, float gravity);
// The sub-steps of two cars that touch nothing of each other's, in
// lockstep: each car's stages as alone, their tyres paired.
void RunCarPairSubSteps(CarObject& first, CarObject& second, float dt, float gravity);
void RunCarFullStep(CarObject& car, float dt, float gravity);
// The centre of the car's mass less its wheels (body frame), once per step.
void UpdateSprungCentre(CarObject& car);
// Skid marks, smoke and dust of every wheel after its tyre step.
void UpdateWheelMarks(CarObject& car);
// The change of a local online car's inputs since its last position
// packet, taken off its send budget.
void AccumulateInputChange(CarObject& car);

// ---------------------------------------------------------------------------
// The player's controls (car_controls.cpp). Each filter returns its word
// from the control state and the word's old value; n averages the
// axis-driven words over n steps.

struct PlayerControlState;
uint16_t FilterSteerInput(PlayerControlState& controls, int n, uint16_t old);
uint16_t FilterThrottleInput(PlayerControlState& controls, int n, uint16_t old);
uint16_t FilterBrakeInput(PlayerControlState& controls, int n, uint16_t old);
uint16_t FilterClutchInput(PlayerControlState& controls, int n, uint16_t old);
uint16_t FilterHandbrakeInput(PlayerControlState& controls, int n, uint16_t old);
// Word 14: 255 without an H-pattern shifter on an H-pattern car, else the
// gear of the first active gear control (1 neutral when none).
uint16_t GetShifterGear(const PlayerControlState& controls);
// Word 15: the look code of the driver's view of the player car.
uint16_t GetLookCode(const PlayerControlState& controls);
int IsHornActive(const PlayerControlState& controls);
int IsFlashActive(const PlayerControlState& controls);

// ---------------------------------------------------------------------------
// The drivetrain (drivetrain.cpp).

// The driver aids of a step: clutch and throttle from the clutch demand
// (the clutch word and hold timer), the brake with the anti-lock brakes.
void StepThrottleAndClutch(CarObject& car, float clutchDemand, float dt);
void StepBrakes(CarObject& car, float dt);
// Engine brake reduction (when the car data fits it): off the clutch in a
// forward gear and without a traction cut, opens the throttle enough to
// take the set-up's share off the engine's friction torque.
void ReduceEngineBraking(CarObject& car);
// The automatic clutch's demand for the engine speed and throttle word.
float AutoClutchDemand(const CarObject& car);
// Whether a car is a bike below 4 m/s, held upright for the whole step.
bool IsBikeBalanced(const CarObject& car);
// A bike below 4 m/s is held upright: the torque (world axes) for this
// sub-step, zero for other cars.
Vec3 BikeBalanceTorque(const CarObject& car);
// One wheel's skid mark after its tyre step (pathNode -1: no path
// position), and its smoke or dust.
void UpdateSkidMark(CarObject& car, Wheel& wheel, int pathNode);
void UpdateTyreParticles(CarObject& car, Wheel& wheel, const Axle& axle);

// ---------------------------------------------------------------------------
// Reading a wheel and placing the aero points (car_object_wheel.cpp,
// car_object_aero.cpp).

void ReadWheelPosition(Wheel& wheel, DataFile& reader);
void ClearAeroPoint(AeroPoint& point);
void SetBodyAeroPoint(AeroPoint& point, const FixedVector& position);
void SetWingAeroPoint(AeroPoint& point, const FixedVector& position, float angleDegrees);

// ---------------------------------------------------------------------------
// Driving the wheels and the gear-change durations (drivetrain.cpp,
// gears.cpp).

// A car's drive over one step: its wheels in lanes, what the tyres take
// from the car, and whether the (sub-)step's tyres are to be stepped. Filled by
// StartWheelDrive before the step's first (sub-)step and worked on by each
// (sub-)step's drive; the lanes are stored back into the wheels after the
// last (StoreWheelLanes).
struct WheelDrive {
    WheelLanes lanes;
    // The tyres' input: the step's length, gravity and form, the car, and
    // (from DriveWheelsBeforeTyres) the (sub-)step's rotation, hubs and
    // brake torques.
    TyreLaneInput input;
    Vec3Lanes load;          // N, world: the loads the tyres start from (DriveWheelsBeforeTyres)
    // What the pedals and the setup give every (sub-)step of the step:
    // each wheel's maximum brake torque times the foot brake and the
    // handbrake's torque (N m, set where the car has wheels), and the
    // steering's parallel share (0..1, the rest Ackermann).
    FloatLanes footBrakeTorque, handbrakeTorque;
    float parallelShare = 0;
    // Each lane's share of the drive's turn back to the gearbox: its axle's
    // torque share (only the driven lanes' turns are summed; lanes past the
    // wheel count hold 0).
    float drivenShare[WheelLaneCount] = {};
    int fullStep = 0;        // 1: the one-step form of a car simulated in one full step
    bool tyresStep = false;  // DriveWheelsBeforeTyres left the tyres to be stepped
};

// The car's wheels into the drive's lanes and the drive's values for a
// step of (sub-)steps of length dt (fullStep 0: the sub-steps, dt = step /
// 20; 1: one full step), gravity along z in m/s^2; after PrepareCarTyres
// and the step's aero forces.
void StartWheelDrive(CarObject& car, float dt, int fullStep, float gravity, WheelDrive& drive);
// One (sub-)step of the drive: axle and wheel torques, anti-roll forces,
// brake torques, steering angles, the tyre model of every wheel, and the
// driven wheels' rotation fed back to the clutch side. The form without a
// drive starts one, and stores its lanes back into the wheels after it.
void DriveWheels(CarObject& car, WheelDrive& drive);
void DriveWheels(CarObject& car, float dt, int fullStep, float gravity);
// DriveWheels in its stages (DriveWheelsBeforeTyres, StepDriveTyres,
// DriveWheelsAfterTyres) are inline in vehicle/drive_step.h; the tyres'
// stage between them:
inline void StepDriveTyres(WheelDrive& drive)
{
    if (drive.tyresStep)
        StepTyreLanes(drive.lanes, drive.input, drive.load);
}
// A wheel contact's values from the previous step's towards this step's: a
// and b are the weights of the previous and the new (a contact that does
// not touch keeps its values).
void BlendContact(WheelContact& contact, float a, float b);
// BlendContact for the ground and rim contacts of the lanes' wheels, for a
// sub-step (the ground's in lanes, stored into the wheels with the lanes).
// Inline, so that a car's sub-steps take it into their own build (AVX
// where it is chosen) without a call.
inline void BlendWheelContacts(WheelLanes& lanes, float a, float b)
{
    if (lanes.count == 0)
        return;
    ForLaneBits(lanes.grounded.bits, [&](auto touching) __attribute__((always_inline)) {
        const TyreConstantLanes& c = lanes.tyre;
        WheelStateLanes& s = lanes.state;
        const FloatLanes wa = LanesOf(a), wb = LanesOf(b);
        s.groundPoint =
            Select(touching, Add(Mul(wa, c.previousGroundPoint), Mul(wb, c.endGroundPoint)), s.groundPoint);
        s.groundNormal =
            Select(touching, Add(Mul(wa, c.previousGroundNormal), Mul(wb, c.endGroundNormal)), s.groundNormal);
        s.groundDepth =
            Select(touching, Add(Mul(wa, c.previousGroundDepth), Mul(wb, c.endGroundDepth)), s.groundDepth);
    });
    ForEachLane(lanes.rimmed.bits, lanes.count, [&](int i) { BlendContact(lanes.wheels[i]->rim, a, b); });
}
// The clutch hold, throttle and ignition cut and blip durations
// (gearTimings) from the gearbox kind.
void SetShiftTimings(CarObject& car);

// ---------------------------------------------------------------------------
// Reading the car data and applying the setup (car_data.cpp,
// apply_setup*.cpp, car_object*.cpp).

void ToLocalTyres(Wheel& wheel);
void ToRemoteTyres(Wheel& wheel);
void SetDefaultDashboard(CarObject& car);
int ReadCarStructure(CarObject& car, DataFile& reader, int version);
void ApplyAddedMass(CarObject& car, int kg);
void ApplyIntakeRestriction(CarObject& car, int percent);
// Pass 1 mass and centre, pass 2 inertia.
void ComputeCarMassProperties(CarObject& car, int pass);
void UpdateMassScales(CarObject& car);
// N: the weight of the car fully loaded (driver, passengers) with the
// downforce of its top speed.
float GetFullLoadWeight(const CarObject& car);
float RoundUpToStep(float value, float step);
// Reads the eight lamp colours of the car data into the first eight light
// records; all twelve are drawn unlit.
void ReadCarLightColours(CarObject& car, DataFile& reader, int version);
// The family body model's parts of kind 10 turned and placed the way the
// car data of the families that use them expects.
void PlaceFamilyParts(ObjectModel& familyModel);

// ---------------------------------------------------------------------------
// The parts of the car step (car_step.cpp, car_forces.cpp, car_body.cpp,
// car_lights.cpp).

// A car that is not awake: its clutch and tyres cool.
void StepRestingCar(CarObject& car);
// Words 0, 1, 2, 11 and 12 added, plus 1024 when word 3, 4, 9 or 10 is set.
int GetInputActivity(const CarObject& car);
// The aerodynamic forces of the aero points, once per step.
void ComputeAeroForces(CarObject& car);
// rad: the set-up's steering lock either way (0 without a set-up); the
// set-up holds still through a step, so its sub-steps take it once.
float SteerLock(const CarObject& car);
// One sub-step of the steering column (dt' = dt / 20) within lock (rad,
// SteerLock).
void StepSteering(CarObject& car, float dt, float lock);
// The one-full-step steering: the wheels at the target angle.
void SetSteeringDirect(CarObject& car);
// rad: a steering word as an angle at the set-up's lock (above the centre
// steers right, to a negative angle).
float SteerAngleFromWord(const CarObject& car, int word);
// Indicator and pit limiter lamps, once per step.
void UpdateBlinkers(CarObject& car);
// The player's request words (ignition, pit limiter, traction control,
// headlights, indicators) of a local car with a player slot.
void HandlePlayerRequests(CarObject& car, int slot);
// Brake help, after each (sub-)step's tyres: eases the foot brake of an
// axle while a wheel of it slips past its grip's peak and brings it back
// while both grip.
void CheckWheelLock(CarObject& car, float dt);
// Dents from the new hard body-point contacts of a local car with a slot.
void ApplyImpactDamage(CarObject& car, int slot);
void ClearTouchedObjects(CarObject& car);
void AddTouchedObject(CarObject& car, WorldObject& object);
// The mass model with the added mass and a load (kg, a uniform box of the
// given centre and half size, car frame): mass, centre, inertia and its
// inverse.
void CommitCarMassWithLoad(CarObject& car, float loadKg, const Vec3& centre, const Vec3& halfSize);
