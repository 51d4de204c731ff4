// One (sub-)step of up to four wheels' tyres side by side in SSE2 lanes
// (or two cars' wheels in eight AVX lanes, paired): the tread's contact
// with the ground, the carcass load, the patch's force, the rim, the
// suspension, a loose surface's hold and the spin. A
// branch of the model becomes a selection where both sides are cheap; a
// lane whose tread is off the ground works through the patch phases with
// its own values and keeps none of their results. Rare cases (a rim
// against a surface, the ground a body's, bent suspension, a tread worn
// through, a linkage's geometry) go lane by lane through scalar code.
#include "vehicle/tyre_frame_lanes.h"
#include "vehicle/tyre_patch_lanes.h"

namespace {

// The lanes' phases below are forced inline into the step of either width,
// an eight-lane one into a step built for AVX (lane_vectors.h).

// The lanes of a car's own wheels (the lanes past its wheel count repeat
// its last wheel).
int RealLaneBits(const WheelLanes& lanes) { return (1 << lanes.count) - 1; }

// The suspension carries what its spring and damper hold; the rest of the
// force along the travel moves the wheel (in the sub-steps). Returns the
// travel axes (world) the force was taken along: the frame's, which the
// one-step form places again for the hubs it has just moved.
template <int Count, typename Records>
[[gnu::always_inline]] inline const LaneVec3<Count>& CarrySuspensions(TyreStepOf<Count>& t, Records& lanes,
                                                                      const LaneVec3<Count>& load)
{
    if (!t.fullForm)
        t.frame.travelAxis = RotateLanes(t.input.rotation, lanes.geometry.travelAxis);
    CarryOnSuspensions<Count>(lanes.state, lanes.geometry, lanes.travels.mask, lanes.travels.bits,
                              t.frame.travelAxis, load, t.input.h, t.fullForm);
    return t.frame.travelAxis;
}

// The lanes whose loads go beyond their wheel's limits, which bend its
// suspension and steering (a: the travel axes).
template <int Count, typename Records>
[[gnu::always_inline]] inline int OverloadedSuspensionBits(const TyreStepOf<Count>& t, const Records& lanes,
                                                           const LaneVec3<Count>& a)
{
    using Lanes = LanesOfCount<Count>;
    const WheelGeometryLanesOf<Count>& g = lanes.geometry;
    const LaneVec3<Count>& force = lanes.state.wheelForce;
    const Lanes zero = LaneShape<Count>::Zero();
    const Lanes travelLoad = Dot(a, force);
    const Lanes fails =
        Both(Both(lanes.travelIntact.mask, Greater(g.failLoad, zero)), Greater(travelLoad, g.failLoad));
    const Lanes sideLoad = Negate(Dot(Mul(g.side, t.frame.spinAxis), force));
    const Lanes bends =
        Both(Both(NotEqual(g.side, zero), Greater(g.bendLoad, zero)), Greater(sideLoad, g.bendLoad));
    return LaneMaskBits(Both(lanes.travels.mask, Either(fails, bends)));
}

// Bent suspension and steering of the lanes in bits (of one car's four),
// wheel by wheel through the scalar damage model; a and spin: the lanes'
// travel and spin axes.
void BendSuspensions(WheelLanes& lanes, int bits, const RigidBody& car, const Vec3Lanes& a, const Vec3Lanes& spin,
                     float h)
{
    ForEachLane(bits, lanes.count, [&](int i) {
        DamageWheelSuspension(lanes, i, car.rotation, LaneVector(a, i), LaneVector(spin, i), h);
    });
}

// The aligning torques about the front wheels' steering axes, lane by lane.
template <int Count>
[[gnu::always_inline]] inline LanesOfCount<Count> AligningTorqueLanes(const TyreStepOf<Count>& t)
{
    const WheelStateLanesOf<Count>& s = t.state;
    return Dot(Cross(Sub(s.patchPoint, t.input.hubPosition), s.wheelForce), t.frame.steerAxis);
}

// One car's aligning torques (of its front wheels) summed in the wheels'
// order into alignTorque.
void SumAligningTorques(const WheelLanes& lanes, FloatLanes torque, float& alignTorque)
{
    alignTorque = SumLanesInOrder(alignTorque, torque, lanes.front.bits, lanes.count);
}

// The patch's and the rim's reactions on the bodies one car's tyres stand
// on or touch, wheel by wheel in the wheels' order (pressedBits: its
// tyres pressed on the ground, patchForce their patches' forces).
void PushBodiesBack(const WheelLanes& lanes, int pressedBits, const Vec3Lanes& patchForce, float h)
{
    const WheelStateLanes& s = lanes.state;
    const int patchBits = lanes.onBody.bits & pressedBits;
    ForEachLane(patchBits | s.rimTouchingBits, lanes.count, [&](int i) {
        const Wheel& wheel = *lanes.wheels[i];
        if (patchBits >> i & 1)
            PushContactBody(*wheel.ground.body, wheel.ground.position, LaneVector(patchForce, i), h);
        if ((s.rimTouchingBits >> i & 1) && wheel.rim.body)
            PushContactBody(*wheel.rim.body, wheel.rim.position, LaneVector(s.rimForce, i), h);
    });
}

// One car's reactions on the bodies, and its treads worn through gone
// flat, at the end of its tyres' (sub-)step.
void FinishCarTyres(WheelLanes& lanes, int pressedBits, const Vec3Lanes& patchForce, int wornBits, float h)
{
    PushBodiesBack(lanes, pressedBits, patchForce, h);
    ForEachLane(wornBits, lanes.count, [&](int i) { FlattenWornTyre(lanes, i); });
}

// One (sub-)step of the tyres in lanes of either width, the same phases in
// the same order: records holds the lanes' values (a car's WheelLanes, or
// two cars' joined), cars does the parts that stay per car and scalar
// (placing the frames in the build chosen, the hubs of the one-step form,
// the rims, bent suspension, the aligning torques' sums, the bodies
// pushed back and worn treads).
template <int Count, typename Records, typename Cars>
[[gnu::always_inline]] inline void StepTyresOf(Records& lanes, const TyreLaneInputOf<Count>& input, bool fullForm,
                                               Cars& cars, LaneVec3<Count>& load)
{
    TyreStepOf<Count> t(lanes.state, lanes.tyre, lanes.geometry, lanes.tread, input);
    t.fullForm = fullForm;
    t.wears = t.fullForm && !MutablePhysicsStep.resimulatingCar;
    if constexpr (Count == 8) {
        // Set in every lane, though only the lanes pressed on the ground
        // set them: the patches' forces are split into the cars whole, and
        // the strips' sum is read only where the sub-steps' form set it.
        t.patchForce = ZeroVec3Lanes<8>();
        t.strip = LaneShape<8>::Zero();
    }
    WheelStateLanesOf<Count>& s = lanes.state;
    FindTreadSegments<Count>(lanes.tread, lanes.wheels, RealLaneBits(lanes), s.spinAngle, input.remote);
    cars.PlaceFrames(t.frame);
    const LaneVec3<Count> weightedAero = StandTyresOnGround<Count>(t, lanes.loose.mask, lanes.flat.mask, load);
    if (!t.fullForm)
        cars.PlaceHubs();

    // The rim against a kerb or a wall.
    const LaneVec3<Count> rimPoint = Add(input.hubPosition, Mul(lanes.geometry.rimReach, t.frame.spinAxis));
    cars.ContactRims(rimPoint);

    const LaneVec3<Count>& a = CarrySuspensions<Count>(t, lanes, load);
    if (t.fullForm) {
        const int bent = OverloadedSuspensionBits<Count>(t, lanes, a);
        if (bent)
            cars.BendSuspensions(bent, a, t.frame.spinAxis);
    }
    s.wheelForce = Add(s.wheelForce, weightedAero);
    HoldOnLooseSurfaceLanes<Count>(s, lanes.tyre, lanes.dragging.bits);
    if (t.fullForm)
        cars.SumAligningTorques(AligningTorqueLanes<Count>(t));
    SpinWheelLanes<Count>(s, lanes.tyre.inverseWheelInertia, input.brakeTorque, lanes.solid.mask, lanes.solid.bits,
                          input.h);
    cars.Finish(t.pressedBits, t.patchForce, t.wornBits);
}

// The per-car parts of one car's step in four lanes.
struct OneCarTyres {
    WheelLanes& lanes;
    const TyreLaneInput& input;
    void PlaceFrames(TyreFrameLanes& frame)
    {
        PlaceTyreFrames(lanes, input.rotation, input.hubPosition, frame);
        MeetGroundSideBySide(lanes, lanes.tread, frame);
    }
    void PlaceHubs() { PlaceHubsForTravel(lanes, 0xF); }
    void ContactRims(const Vec3Lanes& rimPoint)
    {
        // Rims that touch nothing are left free here, as ContactRims would.
        if (!lanes.rimmed.bits) {
            LeaveRimsFree<4>(lanes.state, rimPoint);
            return;
        }
        ::ContactRims(lanes, *input.car, rimPoint, input.inverseH);
    }
    void BendSuspensions(int bits, const Vec3Lanes& a, const Vec3Lanes& spin)
    {
        ::BendSuspensions(lanes, bits, *input.car, a, spin, input.h);
    }
    void SumAligningTorques(FloatLanes torque) { ::SumAligningTorques(lanes, torque, *input.alignTorque); }
    void Finish(int pressedBits, const Vec3Lanes& patchForce, int wornBits)
    {
        FinishCarTyres(lanes, pressedBits, patchForce, wornBits, input.h);
    }
};

void StepTyreLanesIn(WheelLanes& lanes, const TyreLaneInput& input, Vec3Lanes& load)
{
    OneCarTyres car{lanes, input};
    StepTyresOf<4>(lanes, input, input.alignTorque != nullptr, car, load);
}

// ---------------------------------------------------------------------------
// Two cars paired in eight lanes.

#pragma GCC push_options
#pragma GCC target("avx")

// Two cars' wheel records joined in eight lanes for a paired (sub-)step,
// the first car's wheels in lanes 0 to 3: what the lanes' phases read of
// them and the tyres' input.
struct PairedWheelLanes {
    WheelStateLanesOf<8> state;
    WheelGeometryLanesOf<8> geometry;
    TyreConstantLanesOf<8> tyre;
    TreadSegmentLanesOf<8> tread;
    TyreLaneInputOf<8> input;
    LaneSetOf<8> travels, grounded, loose, dragging, flat, solid, travelIntact;
    int realBits;
    Wheel* wheels[8];
};
int RealLaneBits(const PairedWheelLanes& lanes) { return lanes.realBits; }

constexpr LaneRun StateRun = {0, 0, int(offsetof(WheelStateLanes, touchingBits) / sizeof(FloatLanes))};
// The lane vectors of a car's state from the field at byte fourAt of its
// record, count of them (the eight-lane record lays them out alike, each
// twice as wide).
constexpr LaneRun StateLanesRun(size_t fourAt, int count) { return {fourAt, 2 * fourAt, count}; }
// A car's state in two runs: its own stages' fields, which lead the
// record (from the travel to the spring offset, what the drive and the
// ground's blend write between the tyres' sub-steps), and the tyres'
// own, which only the tyres' step writes. The hubs and the ground's
// depth, which the tyres' step never reads, lie beyond both and stay in
// each car's record.
constexpr LaneRun CarStagesRun = StateLanesRun(0, int(offsetof(WheelStateLanes, lateralDeflection) / sizeof(FloatLanes)));
constexpr LaneRun TyresOwnRun =
    StateLanesRun(offsetof(WheelStateLanes, lateralDeflection), StateRun.count - CarStagesRun.count);
// What the tyres' step writes of the car stages' fields: the travel rate,
// the spin and the wheel torque.
constexpr LaneRun TyresWriteOfCarStages[] = {
    StateLanesRun(offsetof(WheelStateLanes, travelRate), 1),
    StateLanesRun(offsetof(WheelStateLanes, spinRate), 3),
    StateLanesRun(offsetof(WheelStateLanes, wheelTorque), 1),
};
// What a car's stages read of the tyres' own fields before the next
// tyres' sub-step: the wheels' forces on the body, and the slip the brake
// help watches (with the touching bits).
constexpr LaneRun CarStagesReadOfTyres[] = {
    StateLanesRun(offsetof(WheelStateLanes, wheelForce), 3),
    StateLanesRun(offsetof(WheelStateLanes, combinedSlip), 1),
    StateLanesRun(offsetof(WheelStateLanes, curveSlip), 1),
};
// The rims' forces, which a car's reactions on the bodies its rims touch
// read.
constexpr LaneRun RimForceRun = StateLanesRun(offsetof(WheelStateLanes, rimForce), 3);
constexpr LaneRun GeometryRun = {0, 0, int(sizeof(WheelGeometryLanes) / sizeof(FloatLanes))};
constexpr LaneRun TyreRunBeforeCurves = {0, 0, int(offsetof(TyreConstantLanes, along) / sizeof(FloatLanes))};
constexpr LaneRun TyreRunAfterCurves = {
    offsetof(TyreConstantLanes, alongKnee), offsetof(TyreConstantLanesOf<8>, alongKnee),
    int((sizeof(TyreConstantLanes) - offsetof(TyreConstantLanes, alongKnee)) / sizeof(FloatLanes))};
constexpr LaneRun TreadRun = {offsetof(TreadSegmentLanes, treadDepth), offsetof(TreadSegmentLanesOf<8>, treadDepth),
                              12};
static_assert(offsetof(WheelStateLanesOf<8>, touchingBits) == StateRun.count * sizeof(PairedLanes) &&
                  sizeof(WheelGeometryLanesOf<8>) == GeometryRun.count * sizeof(PairedLanes) &&
                  offsetof(TyreConstantLanesOf<8>, along) == TyreRunBeforeCurves.count * sizeof(PairedLanes) &&
                  sizeof(TyreConstantLanesOf<8>) ==
                      TyreRunAfterCurves.eightAt + TyreRunAfterCurves.count * sizeof(PairedLanes),
              "the eight-lane records lay out their lane vectors as the four-lane ones");

[[gnu::always_inline]] inline void JoinSet(const LaneSet& first, const LaneSet& second, LaneSetOf<8>& paired)
{
    paired.bits = first.bits | second.bits << 4;
    paired.mask = LaneShape<8>::OfBits(paired.bits);
}

// The cars' states, and their values that hold for the step (the
// geometry, the tyres' values and the lane sets).
[[gnu::always_inline]] inline void JoinStates(const WheelLanes& first, const WheelLanes& second, PairedWheelLanes& p)
{
    JoinRuns<StateRun>(first.state, second.state, p.state);
    p.state.touchingBits = first.state.touchingBits | second.state.touchingBits << 4;
    p.state.rimTouchingBits = first.state.rimTouchingBits | second.state.rimTouchingBits << 4;
}
[[gnu::always_inline]] inline void SplitTouchingBits(const PairedWheelLanes& p, WheelLanes& first, WheelLanes& second)
{
    first.state.touchingBits = p.state.touchingBits & 0xF;
    second.state.touchingBits = p.state.touchingBits >> 4;
}
[[gnu::always_inline]] inline void SplitRimTouchingBits(const PairedWheelLanes& p, WheelLanes& first,
                                                        WheelLanes& second)
{
    first.state.rimTouchingBits = p.state.rimTouchingBits & 0xF;
    second.state.rimTouchingBits = p.state.rimTouchingBits >> 4;
}
[[gnu::always_inline]] inline void SplitStates(const PairedWheelLanes& p, WheelLanes& first, WheelLanes& second)
{
    SplitRuns<StateRun>(p.state, first.state, second.state);
    SplitTouchingBits(p, first, second);
    SplitRimTouchingBits(p, first, second);
}
[[gnu::always_inline]] inline void JoinConstants(const WheelLanes& first, const WheelLanes& second,
                                                 PairedWheelLanes& p)
{
    JoinRuns<GeometryRun>(first.geometry, second.geometry, p.geometry);
    JoinRuns<TyreRunBeforeCurves, TyreRunAfterCurves>(first.tyre, second.tyre, p.tyre);
    for (int i = 0; i < 4; i++) {
        p.tyre.along[i] = first.tyre.along[i], p.tyre.along[4 + i] = second.tyre.along[i];
        p.tyre.across[i] = first.tyre.across[i], p.tyre.across[4 + i] = second.tyre.across[i];
    }
    JoinSet(first.travels, second.travels, p.travels);
    JoinSet(first.grounded, second.grounded, p.grounded);
    JoinSet(first.loose, second.loose, p.loose);
    JoinSet(first.dragging, second.dragging, p.dragging);
    JoinSet(first.flat, second.flat, p.flat);
    JoinSet(first.solid, second.solid, p.solid);
    JoinSet(first.travelIntact, second.travelIntact, p.travelIntact);
}
// The cars' tread segments on the ground (both cars' lanes held alike,
// CanPairTyreLanes).
[[gnu::always_inline]] inline void JoinTreads(const WheelLanes& first, const WheelLanes& second, PairedWheelLanes& p)
{
    p.tread.held = first.tread.held;
    for (int i = 0; i < 4; i++) {
        p.tread.index[i] = first.tread.index[i], p.tread.index[4 + i] = second.tread.index[i];
        p.tread.segments[i] = first.tread.segments[i], p.tread.segments[4 + i] = second.tread.segments[i];
    }
    JoinRuns<TreadRun>(first.tread, second.tread, p.tread);
}
[[gnu::always_inline]] inline void SplitTreads(const PairedWheelLanes& p, WheelLanes& first, WheelLanes& second)
{
    first.tread.held = second.tread.held = p.tread.held;
    for (int i = 0; i < 4; i++) {
        first.tread.index[i] = p.tread.index[i], second.tread.index[i] = p.tread.index[4 + i];
        first.tread.segments[i] = p.tread.segments[i], second.tread.segments[i] = p.tread.segments[4 + i];
    }
    SplitRuns<TreadRun>(p.tread, first.tread, second.tread);
}

// The per-car parts of two cars' step paired in eight lanes: each car's
// scalar parts on its own record, the paired record's lanes split into
// the cars' records before and joined again after where they read or
// change them. (Built for AVX and not forced inline: the step over either
// width, which calls them, is not built for AVX itself until the paired
// step, which is, takes it in.)
struct PairedTyres {
    PairedWheelLanes& p;
    WheelLanes& first;
    WheelLanes& second;
    const TyreLaneInput& firstInput;
    const TyreLaneInput& secondInput;
    // Set where a car's values that hold for the step changed after they
    // were joined (a tyre worn through went flat).
    bool& constantsStale;

    void PlaceFrames(TyreFrameLanesOf<8>& frame)
    {
        PlaceTyreFrameLanes<8>(p.geometry, p.state, p.tyre, p.input.rotation, p.input.hubPosition, frame);
        MeetTreadsWithGround<8>(p.state, p.tyre, p.tread, p.grounded.bits, frame);
    }
    void PlaceHubs()
    {
        SplitStates(p, first, second);
        PlaceHubsForTravel(first, 0xF);
        PlaceHubsForTravel(second, 0xF);
        JoinStates(first, second, p);
        JoinRuns<GeometryRun>(first.geometry, second.geometry, p.geometry);
    }
    void ContactRims(const LaneVec3<8>& rimPoint)
    {
        if (!(first.rimmed.bits | second.rimmed.bits)) {
            LeaveRimsFree<8>(p.state, rimPoint);
            return;
        }
        SplitStates(p, first, second);
        ::ContactRims(first, *firstInput.car, HalfVectorLanes<false>(rimPoint), firstInput.inverseH);
        ::ContactRims(second, *secondInput.car, HalfVectorLanes<true>(rimPoint), secondInput.inverseH);
        JoinStates(first, second, p);
    }
    void BendSuspensions(int bits, const LaneVec3<8>& a, const LaneVec3<8>& spin)
    {
        SplitStates(p, first, second);
        ::BendSuspensions(first, bits & 0xF, *firstInput.car, HalfVectorLanes<false>(a),
                          HalfVectorLanes<false>(spin), firstInput.h);
        ::BendSuspensions(second, bits >> 4, *secondInput.car, HalfVectorLanes<true>(a), HalfVectorLanes<true>(spin),
                          secondInput.h);
        JoinConstants(first, second, p);
    }
    void SumAligningTorques(PairedLanes torque)
    {
        ::SumAligningTorques(first, FirstLanes(torque), *firstInput.alignTorque);
        ::SumAligningTorques(second, SecondLanes(torque), *secondInput.alignTorque);
    }
    void Finish(int pressedBits, const LaneVec3<8>& patchForce, int wornBits)
    {
        // The rims touching a body push it by their forces, which each car
        // reads from its own record; the rest of the state stays paired.
        SplitRimTouchingBits(p, first, second);
        if (p.state.rimTouchingBits)
            SplitRuns<RimForceRun>(p.state, first.state, second.state);
        FinishCarTyres(first, pressedBits & 0xF, HalfVectorLanes<false>(patchForce), wornBits & 0xF, firstInput.h);
        FinishCarTyres(second, pressedBits >> 4, HalfVectorLanes<true>(patchForce), wornBits >> 4, secondInput.h);
        if (wornBits)
            constantsStale = true;
    }
};

// Two cars' tyres stepped in lockstep through a step's sub-steps: the
// paired record lives for the whole step and, from the first paired
// sub-step on, holds both cars' treads on the ground and the tyres' own
// fields of their states (the deflections, the patch, the rim, the
// forces, the grip and the slip, which only the tyres' step writes). Each
// car's record keeps its own stages' fields (the travel, the ground's
// blend, the steering, the spin, the torques), which its drive
// reads and writes between the tyres' sub-steps: those are joined before
// each paired sub-step, and the ones the tyres change split back after
// it, with the few tyres' fields the car's stages read. The rest is split
// back once, when the pair's step ends or its tyres step otherwise. Every
// value the step reads is the one it would read joined afresh, so each
// car comes out the same bits. The values that hold for the step are
// joined at the first sub-step and again only where a car changed them
// (a tyre gone flat, a bent suspension, a linkage's hubs placed for their
// travel every sub-step).
struct TyreLockstep {
    PairedWheelLanes p;
    bool held = false;  // p holds the cars' treads and their tyres' own fields
    bool constantsStale = true;
};

// One sub-step of the tyres of two cars that p holds (their states whole
// and current, their treads): the values that hold for the step only
// where stale or where a linkage placed its hubs again, the inputs, and
// the step of either width over eight lanes. load: both cars' loads
// joined on entry, the tyres' forces on return.
[[gnu::always_inline]] inline void StepHeldTyres(TyreLockstep& lockstep, const TyreLaneCar& one,
                                                 const TyreLaneCar& two, LaneVec3<8>& load)
{
    WheelLanes& first = one.lanes;
    WheelLanes& second = two.lanes;
    PairedWheelLanes& p = lockstep.p;
    if (lockstep.constantsStale || (first.linkage.bits | second.linkage.bits)) {
        JoinConstants(first, second, p);
        for (int i = 0; i < 4; i++)
            p.wheels[i] = first.wheels[i], p.wheels[4 + i] = second.wheels[i];
        p.realBits = RealLaneBits(first) | RealLaneBits(second) << 4;
        lockstep.constantsStale = false;
    }
    const TyreLaneInput& a = one.input;
    const TyreLaneInput& b = two.input;
    for (int k = 0; k < 9; k++)
        p.input.rotation.m[k] = JoinLanes(a.rotation.m[k], b.rotation.m[k]);
    p.input.h = a.h, p.input.inverseH = a.inverseH, p.input.gravity = a.gravity, p.input.remote = a.remote;
    p.input.hubPosition = JoinVectorLanes(a.hubPosition, b.hubPosition);
    p.input.brakeTorque = JoinLanes(a.brakeTorque, b.brakeTorque);
    PairedTyres cars{p, first, second, a, b, lockstep.constantsStale};
    StepTyresOf<8>(p, p.input, a.alignTorque != nullptr, cars, load);
}

// One sub-step of the pair's tyres in lockstep: the cars' states and
// treads joined whole at the first, after it only their own stages'
// fields; the step; and back into each car's record what its stages read
// or write before the next (the tyres' changes to the stages' fields, the
// wheels' forces, the slip and the touching bits). The loads the step
// returns stay joined: nothing reads a car's loads after its tyres' step,
// and its next sub-step gives them anew from the wings'.
__attribute__((target("avx"), flatten)) void StepTyreLanesLockstepIn(TyreLockstep& lockstep, const TyreLaneCar& one,
                                                                     const TyreLaneCar& two)
{
    WheelLanes& first = one.lanes;
    WheelLanes& second = two.lanes;
    PairedWheelLanes& p = lockstep.p;
    if (lockstep.held) {
        JoinRuns<CarStagesRun>(first.state, second.state, p.state);
    } else {
        JoinStates(first, second, p);
        JoinTreads(first, second, p);
        lockstep.held = true;
    }
    LaneVec3<8> load = JoinVectorLanes(one.load, two.load);
    StepHeldTyres(lockstep, one, two, load);
    SplitRunTable<TyresWriteOfCarStages>(p.state, first.state, second.state);
    SplitRunTable<CarStagesReadOfTyres>(p.state, first.state, second.state);
    SplitTouchingBits(p, first, second);
}

// The tyres' own fields and the treads that the lockstep holds back into
// the cars' records, which then hold everything; the next paired
// sub-step joins every value afresh.
__attribute__((target("avx"), flatten)) void EndTyreLanesLockstepIn(TyreLockstep& lockstep, WheelLanes& first,
                                                                    WheelLanes& second)
{
    const PairedWheelLanes& p = lockstep.p;
    SplitRuns<TyresOwnRun>(p.state, first.state, second.state);
    SplitTouchingBits(p, first, second);
    SplitRimTouchingBits(p, first, second);
    SplitTreads(p, first, second);
    lockstep.held = false;
    lockstep.constantsStale = true;
}

// Both cars' records and inputs joined afresh, the step of either width
// over eight lanes, and each car's half back into its record.
__attribute__((target("avx"), flatten)) void StepTyreLanesPairedIn(const TyreLaneCar& one, const TyreLaneCar& two)
{
    TyreLockstep fresh;
    PairedWheelLanes& p = fresh.p;
    JoinStates(one.lanes, two.lanes, p);
    JoinTreads(one.lanes, two.lanes, p);
    LaneVec3<8> load = JoinVectorLanes(one.load, two.load);
    StepHeldTyres(fresh, one, two, load);
    one.load = HalfVectorLanes<false>(load);
    two.load = HalfVectorLanes<true>(load);
    SplitStates(p, one.lanes, two.lanes);
    SplitTreads(p, one.lanes, two.lanes);
}

// The pair of cars' tyres in lockstep; lives for one step of a pair,
// emptied by EndTyreLanesLockstep.
TyreLockstep Lockstep;
#pragma GCC pop_options

} // namespace

void StepTyreLanes(WheelLanes& lanes, const TyreLaneInput& input, Vec3Lanes& load)
{
    RunLanes<StepTyreLanesIn>(lanes, input, load);
}

bool TyreStepsMatch(const TyreLaneCar& first, const TyreLaneCar& second)
{
    const TyreLaneInput& a = first.input;
    const TyreLaneInput& b = second.input;
    return WideLanesChosen && (a.alignTorque != nullptr) == (b.alignTorque != nullptr) && a.remote == b.remote &&
           a.h == b.h && a.inverseH == b.inverseH && a.gravity == b.gravity && first.lanes.count > 0 &&
           second.lanes.count > 0;
}

bool CanPairTyreLanes(const TyreLaneCar& first, const TyreLaneCar& second)
{
    // Cars held in lockstep keep the tread flags they were joined with,
    // alike.
    return TyreStepsMatch(first, second) && TreadLanesHeldAlike(first, second);
}

void StepTyreLanesPaired(const TyreLaneCar& first, const TyreLaneCar& second)
{
    if (!CanPairTyreLanes(first, second)) {
        StepTyreLanes(first.lanes, first.input, first.load);
        StepTyreLanes(second.lanes, second.input, second.load);
        return;
    }
    StepTyreLanesPairedIn(first, second);
}

void StepTyreLanesLockstep(const TyreLaneCar& first, const TyreLaneCar& second)
{
    StepTyreLanesLockstepIn(Lockstep, first, second);
}

void EndTyreLanesLockstep(WheelLanes& first, WheelLanes& second)
{
    // Nothing is held without a paired sub-step, which only the AVX build
    // takes.
    if (Lockstep.held)
        EndTyreLanesLockstepIn(Lockstep, first, second);
}
