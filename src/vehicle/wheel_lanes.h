// A car's wheels side by side, one per SSE2 lane: the lane forms of the
// float vectors, the record of the wheels' values that a step's sub-steps
// work on, and the phases of the drive and the tyre model that run on it.
// Every lane takes the scalar code's single-precision operations in the
// same order, so that a wheel comes out the same bits in any lane, with
// other wheels or alone.
#pragma once

#include "vehicle/lane_vectors.h"
#include "vehicle/services.h"

// ---------------------------------------------------------------------------
// The wide build of the lane code.

// The lane code's hot phases are built twice: for SSE2, and for AVX, whose
// three-operand forms spare the register copies and whose blend makes a
// lane selection one instruction. AVX without FMA: every lane takes the
// same single-precision operations in the same order, so that both builds
// give the same bits. The wide build runs where the processor and the
// system have AVX, unless a test asks for SSE2 (car_step.h).
extern bool WideLanesChosen;

// Runs phase with everything it calls in its own file built for AVX: the
// phase's body and every inline function it reaches are taken into this
// one function, so that no function built for AVX is shared with the SSE2
// build. Call it only when WideLanesChosen (RunLanes does).
template <auto Phase, typename... Args>
__attribute__((target("avx"), flatten)) auto RunWide(Args&&... args)
{
    return Phase(static_cast<Args&&>(args)...);
}

// Runs phase in the chosen build: RunWide where AVX is chosen, else as it
// is (SSE2).
template <auto Phase, typename... Args>
auto RunLanes(Args&&... args)
{
    return WideLanesChosen ? RunWide<Phase>(static_cast<Args&&>(args)...) : Phase(static_cast<Args&&>(args)...);
}

// ---------------------------------------------------------------------------
// Lanes of vectors and masks.

// Up to four wheels' vectors and the rotation that turns them, in lanes.
using Vec3Lanes = LaneVec3<4>;
using RotationLanes = LaneRotation<4>;

// visit(i) for each lane i below count whose bit is set, in the lanes'
// order: the scalar work of the few lanes that need it.
template <typename Visit>
void ForEachLane(int bits, int count, Visit&& visit)
{
    for (bits &= (1 << count) - 1; bits; bits &= bits - 1)
        visit(__builtin_ctz(static_cast<unsigned>(bits)));
}

// start + v[i] for each lane i below count whose bit is set, added one at
// a time in the lanes' order as a ForEachLane loop adds them, each lane
// taken straight from the register: the sums a sub-step takes over a few
// of a car's wheels (the front ones, the driven ones).
inline float SumLanesInOrder(float start, FloatLanes v, int bits, int count)
{
    bits &= (1 << count) - 1;
    float sum = start;
    if (bits & 1)
        sum += v[0];
    if (bits & 2)
        sum += v[1];
    if (bits & 4)
        sum += v[2];
    if (bits & 8)
        sum += v[3];
    return sum;
}

// Three floats of each of four places into lanes, read four floats at a
// time from at(i) (the fourth float, whatever follows, is dropped).
template <typename At>
Vec3Lanes LoadFourVectors(At at)
{
    FloatLanes rows[4] = {_mm_loadu_ps(at(0)), _mm_loadu_ps(at(1)), _mm_loadu_ps(at(2)), _mm_loadu_ps(at(3))};
    _MM_TRANSPOSE4_PS(rows[0], rows[1], rows[2], rows[3]);
    return {rows[0], rows[1], rows[2]};
}

// ---------------------------------------------------------------------------
// The wheels' record in lanes.

// A set of lanes, as bits (lane i: bit i) and as the mask a comparison
// would give, for scalar code and lane code alike, in lanes of either
// width; the mask follows the bits when FitMask is called (a four-lane
// set's; code built for AVX sets an eight-lane set's mask from
// LaneShape<8>::OfBits).
template <int Count>
struct LaneSetOf {
    int bits;
    LanesOfCount<Count> mask;
    void Set(int i, bool in) { bits = in ? bits | 1 << i : bits & ~(1 << i); }
    void FitMask() { mask = LaneShape<Count>::OfBits(bits); }
    bool Has(int i) const { return bits >> i & 1; }
};
using LaneSet = LaneSetOf<4>;

constexpr int WheelLaneCount = 4;

// The lanes' records of the geometry, the tyre's step values and the
// state are written over the count of lanes: four, one car's wheels (the
// names without "Of", which the step uses), or eight, two cars' wheels
// with the first car's in lanes 0 to 3, for the phases written over either
// width (tyre_step_lanes.h).

// The geometry of the wheels' suspension and hubs. A sliding suspension's
// axes hold for the whole step; a linkage (swing arm or wishbones) moves
// its axes with the travel, so its lanes are placed again every sub-step.
template <int Count>
struct WheelGeometryLanesOf {
    LaneVec3<Count> mount;                                        // m, car frame: mountPosition x, y and mountHeight
    LaneVec3<Count> travelAxis, steerAxis, spinAxis, hubOffset;   // car frame
    LanesOfCount<Count> maxTravel, travelLoss;                    // m
    LanesOfCount<Count> springRate, bumpDamping, reboundDamping;  // N/m, N s/m
    LanesOfCount<Count> wheelMass;                                // kg
    LanesOfCount<Count> side;                                     // +1 right, -1 left
    // m along the spin axis from the hub to the rim's side: side x (half width + offset)
    LanesOfCount<Count> rimReach;
    LanesOfCount<Count> failLoad, bendLoad;  // N, 0 without a limit
    LanesOfCount<Count> brakeTorque;         // N m, the wheel's maximum
    // rad, toe x side: the wheel's steering angle beyond the steering's
    LanesOfCount<Count> toeSide;
    LaneVec3<Count> aeroLoad;  // N, world: the wing's share on the wheel this step
};
using WheelGeometryLanes = WheelGeometryLanesOf<4>;

// The tyre's values that hold for a step (PrepareTyreStep's, the axle's,
// the compound's and the surface's), one wheel per lane.
template <int Count>
struct TyreConstantLanesOf {
    LanesOfCount<Count> tyreRadius, inverseTyreRadius;                // m, 1/m
    LanesOfCount<Count> treadStiffness, inverseTreadStiffness;        // N/m, m/N
    LanesOfCount<Count> halfTyreWidth, tyreWidth, tyreProfileRadius;  // m
    LanesOfCount<Count> nominalTread, minimumTread;                   // m
    LanesOfCount<Count> tyreDamping, radialStiffness;
    LanesOfCount<Count> carcassRoundness;                         // m^2
    LanesOfCount<Count> pressure;                                 // Pa above atmospheric
    LanesOfCount<Count> bottomingDeflection;                      // m
    LanesOfCount<Count> shearForceCap;                            // N
    LanesOfCount<Count> treadHeatFactor, inverseTreadHeatFactor;  // m^2, 1/m^2
    LanesOfCount<Count> inverseWheelInertia;                      // 1/(kg m^2)
    LanesOfCount<Count> heatingFactor, wearFactor;                // the compound's
    LanesOfCount<Count> optimumKelvin;                            // the compound's optimum tread temperature
    LanesOfCount<Count> groundGrip;                               // the ground's grip for the compound
    LanesOfCount<Count> looseDepth;                               // m of loose material
    // N per N of load, a loose surface's hold on a rolling wheel
    LanesOfCount<Count> dragFactor;
    // The friction curves of the surface's kind (hard or loose).
    const TyreCurve* along[Count];
    const TyreCurve* across[Count];
    LanesOfCount<Count> alongKnee, alongStiffness;
    LanesOfCount<Count> alongFirst, alongInverseStep, alongLast;
    LanesOfCount<Count> acrossFirst, acrossInverseStep, acrossLast;
    // The ground contact at the step's start and end, which the sub-steps
    // blend (m from the car's position; unit normal; m).
    LaneVec3<Count> previousGroundPoint, endGroundPoint, previousGroundNormal, endGroundNormal;
    LanesOfCount<Count> previousGroundDepth, endGroundDepth;
};
using TyreConstantLanes = TyreConstantLanesOf<4>;

// What a wheel carries from one sub-step to the next, and what each
// sub-step leaves for the car (the Wheel record's fields of the same
// names; masks are bits, lane i bit i). The fields a car's own stages
// write within its sub-steps (the drive, the ground's blend) that the
// tyres' step reads lead, up to springOffset; the tyres' step alone writes
// the rest up to the bits. The hubs and the ground's depth, which only the
// car's own stages read, follow the bits: a paired record never joins them.
template <int Count>
struct WheelStateLanesOf {
    LanesOfCount<Count> travel, travelRate;     // m, m/s
    LaneVec3<Count> groundPoint, groundNormal;  // the ground contact as the sub-step blends it
    LanesOfCount<Count> steerAngle;
    LanesOfCount<Count> spinRate, spinStep, spinAngle;
    LanesOfCount<Count> wheelTorque;
    LanesOfCount<Count> springOffset;  // N, the anti-roll bar's, as the drive set it for the sub-step
    LanesOfCount<Count> lateralDeflection, longitudinalDeflection;
    LanesOfCount<Count> tyreDeflection;
    LaneVec3<Count> patchDisplacement, previousCentre, dragAnchor, rimAnchor;
    LanesOfCount<Count> rimDepth;
    LaneVec3<Count> wheelForce, contactForward, contactLateral, patchPoint, rimForce;
    LanesOfCount<Count> camber, load, springLoad;
    LanesOfCount<Count> contactWidth, patchLength;
    LanesOfCount<Count> gripFactor, frictionLimit, frictionCoefficient;
    LanesOfCount<Count> combinedSlip, slipDisplay, slide;
    LanesOfCount<Count> peakSlip, curveSlip;
    LanesOfCount<Count> stripLoad[3];
    int touchingBits;     // the tread touches the ground
    int rimTouchingBits;  // the rim touches a surface
    LaneVec3<Count> hubPoint, hubTurned;  // m: car frame, and turned into the world's axes
    LanesOfCount<Count> groundDepth;      // m, the ground contact's as the sub-step blends it
};
using WheelStateLanes = WheelStateLanesOf<4>;

// The tread segment on the ground of each lane's tyre, its strips in lanes
// of either width, held from one sub-step to the next: a wheel turns onto
// another segment only every few sub-steps, and only then are the lanes
// written back into the segment it leaves and read from the one it meets.
template <int Count>
struct TreadSegmentLanesOf {
    bool held;         // the lanes hold the segments below
    int index[Count];  // the segments' places round the tyres
    TyreSegment* segments[Count];
    // The segment's twelve floats, in its order.
    LanesOfCount<Count> treadDepth[3], treadHeat[3], surfaceHeat[3], sidewallHeat[2];
    LanesOfCount<Count> dirt;
};
using TreadSegmentLanes = TreadSegmentLanesOf<4>;

// Up to four wheels of a car in lanes for a step, filled whole by
// GatherWheelLanes (or GatherWheelLane) before its first sub-step (after
// PrepareCarTyres), worked on by every sub-step's drive, and stored back
// into the wheels after the last. Between, the wheels' records hold what
// the rest of the car step reads of them in a sub-step (spin rates,
// travels and grip; the car's integration takes the forces and hubs from
// the lanes) and the rest only as the step began. Lanes past the wheel
// count repeat the last wheel, so that every lane computes with a real
// wheel's values; only the first count lanes are written back.
struct WheelLanes {
    int count;
    Wheel* wheels[WheelLaneCount];
    const Axle* axles[WheelLaneCount];
    // What holds for the step.
    LaneSet travels;       // the wheel has suspension travel (type not 0)
    LaneSet sliding;       // its hub slides along its travel axis (types 1, 2, 5)
    LaneSet linkage;       // an arm or wishbones place its hub (types 3, 4)
    LaneSet grounded;      // the ground probe found the ground
    LaneSet rimmed;        // the side probe found a surface
    LaneSet onBody;        // the ground is a body's, which the tyre pushes back
    LaneSet loose;         // the ground is loose (gravel, grass, sand)
    LaneSet dragging;      // the ground holds a rolling wheel back
    LaneSet flat;          // the tyre is flat
    LaneSet front;         // the wheel is on the front axle
    LaneSet rear;          // the wheel is on the rear axle
    LaneSet driven;        // the wheel is driven
    LaneSet solid;         // its axle turns as one
    LaneSet travelIntact;  // its travel has not failed
    WheelGeometryLanes geometry;
    TyreConstantLanes tyre;
    WheelStateLanes state;
    TreadSegmentLanes tread;
};

// A float field of the lanes' four wheels, one per lane.
inline FloatLanes WheelFieldLanes(const WheelLanes& lanes, float Wheel::*field)
{
    Wheel* const* w = lanes.wheels;
    return _mm_setr_ps(w[0]->*field, w[1]->*field, w[2]->*field, w[3]->*field);
}

// The first count of the wheels (at most four) into lanes, each wheel's
// axle axles[wheel.axleIndex]; call after PrepareTyreStep of every wheel
// and the step's aero forces.
void GatherWheelLanes(Wheel* wheels, const Axle* axles, int count, const CarObject* car, WheelLanes& lanes);
// One wheel into every lane (count 1).
void GatherWheelLane(Wheel& wheel, const Axle& axle, WheelLanes& lanes);
// The lanes' state back into their wheels, the tread segments held in
// lanes with it.
void StoreWheelLanes(WheelLanes& lanes);
// Every lane's step values again from its wheel, after scalar code changed
// a wheel's (the lanes of the other wheels come out as they were).
void ReloadWheelLaneConstants(WheelLanes& lanes);
// The hubs of the lanes in bits for their travel, as
// UpdateSuspensionGeometry places them: a sliding hub along its travel
// axis and a fixed one at its mount in lanes, a linkage wheel by wheel
// (its axes with it). Inline, so that the sub-steps' drive takes the
// lanes' part into its own build without a call; the linkage's part,
// which few cars have, stays a call (PlaceLinkageHubs).
void PlaceLinkageHubs(WheelLanes& lanes, int linked);
inline void PlaceHubsForTravel(WheelLanes& lanes, int bits)
{
    WheelStateLanes& s = lanes.state;
    const WheelGeometryLanes& g = lanes.geometry;
    const FloatLanes t = Add(s.travel, g.travelLoss);
    ForLaneBits(bits & lanes.sliding.bits, [&](auto slides) __attribute__((always_inline)) {
        s.hubPoint = Select(slides, Add(g.mount, Mul(t, g.travelAxis)), s.hubPoint);
    });
    ForLaneBits(bits & ~lanes.travels.bits, [&](auto fixed) __attribute__((always_inline)) {
        s.hubPoint = Select(fixed, g.mount, s.hubPoint);
    });
    const int linked = bits & lanes.linkage.bits;
    if (linked)
        PlaceLinkageHubs(lanes, linked);
}

// ---------------------------------------------------------------------------
// The phases in lanes.

// The wheels' frames in the world for one (sub-)step: each tyre's lowest
// point and spin axis (steered about its steering axis, leaned by the
// tread's lateral shear), its travel and steering axes, and where its
// tread meets the ground, in lanes of either width.
template <int Count>
struct TyreFrameLanesOf {
    LaneVec3<Count> travelAxis, steerAxis;  // world
    LaneVec3<Count> centre, spinAxis;       // m from the car's position; unit
    // Where the tread meets the ground: the ground normal, the rolling and
    // lateral directions in its plane, the camber (spin axis . normal), the
    // tread's lowest point across its profile (m from the car's position)
    // and how far the tread reaches below the ground there (m). Lanes not
    // in meetBits are off the ground, or lie flat on it.
    LaneVec3<Count> normal, forward, lateral, lowest;
    LanesOfCount<Count> camber, reach;
    int meetBits;
};
using TyreFrameLanes = TyreFrameLanesOf<4>;

// The tread lanes back into the segments they hold.
void StoreTreadSegments(WheelLanes& lanes);

// The frames for the hubs in the world's axes plus the car's displacement.
void PlaceTyreFrames(const WheelLanes& lanes, const RotationLanes& R, const Vec3Lanes& hubPosition,
                     TyreFrameLanes& frame);
// The ground part of the frames, from each wheel's ground contact and the
// tread of its segment on the ground.
void MeetGroundSideBySide(const WheelLanes& lanes, const TreadSegmentLanes& segment, TyreFrameLanes& frame);
// MeetGroundSideBySide of two cars' wheels at once, the first car's four
// lanes and the second's in one eight-lane vector where the AVX build is
// chosen (each frame the same bits as on its own), else one car after the
// other. Not called by the car step yet, which steps each car on its own:
// two cars in step together touch each other's bodies within the step.
void MeetGroundSideBySidePaired(const WheelLanes& first, const TreadSegmentLanes& firstSegment,
                                TyreFrameLanes& firstFrame, const WheelLanes& second,
                                const TreadSegmentLanes& secondSegment, TyreFrameLanes& secondFrame);

// What the tyres' lanes are given for one (sub-)step, in lanes of either
// width: the cars' rotations in lanes (each car's in its wheels' lanes),
// the step, gravity, the hubs and the brakes.
template <int Count>
struct TyreLaneInputOf {
    LaneRotation<Count> rotation;
    float h = 0, inverseH = 0;  // s and 1/s
    float gravity = 0;          // m/s^2 along z
    int remote = 0;             // the tread keeps one segment and does not wear
    LaneVec3<Count> hubPosition;  // the hubs turned into the world's axes plus the car's displacement
    LanesOfCount<Count> brakeTorque;  // N m, set every (sub-)step
};

// What the car gives its wheels' tyres for one (sub-)step: the lanes'
// input, and the car itself for the rim contact's stiffness, damping and
// friction and the rotation bent suspension is worked out in.
struct TyreLaneInput : TyreLaneInputOf<4> {
    const RigidBody* car = nullptr;
    // The sub-steps' form (the aligning torques sum into alignTorque); null:
    // the one-step form of a car simulated in one full step.
    float* alignTorque = nullptr;
};
// One (sub-)step of the lanes' tyres: frames, load, patch forces, heat and
// wear of the tread, rolling resistance, rim contact, suspension force and
// damage, loose-surface drag and spin. The state's wheelTorque holds the
// drive torque on entry. load: the aerodynamic loads on entry, the tyres'
// forces with the wheels' weights on return.
void StepTyreLanes(WheelLanes& lanes, const TyreLaneInput& input, Vec3Lanes& load);

// One car's part in a (sub-)step of two cars' tyres: its wheels in lanes,
// what it gives their tyres, and its loads (as StepTyreLanes takes them).
struct TyreLaneCar {
    WheelLanes& lanes;
    const TyreLaneInput& input;
    Vec3Lanes& load;
};
// Whether two cars' tyres can step paired in eight lanes: the AVX build
// chosen, both cars with wheels, in the same form, with the same step,
// gravity and remoteness (TyreStepsMatch, which holds for a whole step),
// their tread lanes held alike (TreadLanesHeldAlike, which can change
// after a sub-step).
bool CanPairTyreLanes(const TyreLaneCar& first, const TyreLaneCar& second);
bool TyreStepsMatch(const TyreLaneCar& first, const TyreLaneCar& second);
inline bool TreadLanesHeldAlike(const TyreLaneCar& first, const TyreLaneCar& second)
{
    return first.lanes.tread.held == second.lanes.tread.held;
}
// StepTyreLanes of two cars, the first car's wheels and the second's side
// by side in eight AVX lanes where they can pair, else one after the
// other: each car comes out the same bits as its own StepTyreLanes, the
// first's taken before the second's (the reactions on the bodies they
// touch are added in that order). Their records are joined into eight
// lanes for the step and split after it, which costs more than the
// lanes save: the car step pairs two cars' tyres through the whole
// step instead (StepTyreLanesLockstep), their values that hold for the
// step joined once.
void StepTyreLanesPaired(const TyreLaneCar& first, const TyreLaneCar& second);

// Two cars' tyres through the sub-steps of one step together (the cars'
// sub-steps in lockstep). StepTyreLanesLockstep is StepTyreLanesPaired
// for two cars that can pair (CanPairTyreLanes), except that from its
// first call the paired record holds the cars' tread lanes and the
// tyres' own fields of their states (from lateralDeflection on): each
// car's record holds current only its own stages' fields (the travel to
// the spring offset), the wheels' forces, the slip and the touching bits;
// its loads are left as given (nothing reads them after the tyres' step,
// and the car's next sub-step gives them anew). EndTyreLanesLockstep
// splits the rest back into both records (the same two cars), after the
// step's last sub-step and before their tyres step otherwise (or their
// records are read whole); the next StepTyreLanesLockstep joins every
// value afresh.
void StepTyreLanesLockstep(const TyreLaneCar& first, const TyreLaneCar& second);
void EndTyreLanesLockstep(WheelLanes& first, WheelLanes& second);
