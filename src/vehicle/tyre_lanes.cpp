// One (sub-)step of up to four wheels' tyres side by side in SSE2 lanes:
// the tread's contact with the ground, the carcass load, the patch's
// force, the rim, the suspension, a loose surface's hold and the spin. A
// branch of the model becomes a selection where both sides are cheap; a
// lane whose tread is off the ground works through the patch phases with
// its own values and keeps none of their results. Rare cases (a rim
// against a surface, the ground a body's, bent suspension, a tread worn
// through, a linkage's geometry) go lane by lane through scalar code.
#include "vehicle/tyre_lanes.h"
#include "vehicle/tyre_slip_lanes.h"
#include "vehicle/tyre_step_lanes.h"
#include "vehicle/tyre_tread_lanes.h"

namespace {

constexpr float SlipHeatShare = 0.4f;             // of the tread's shear that heats like load
constexpr float BottomedStiffnessPerMass = 50000; // N/m per kg of wheel: the rim pressing the tread
constexpr float BottomedGrip = 0.25f;             // grip factor of a bottomed-out tyre
constexpr float OneStepGripShare = 0.333f;        // the one-step form's mean of the three strips' grips
constexpr float LeastRolling = 1e-6f;             // m rolled below which the tyre makes no rolling resistance

// The step's start: the wheels' weights join the aerodynamic loads, the
// per-(sub-)step results start from nothing, and the tread's roll, the
// masks and the cleanliness of the segments on the ground.
void BeginTyreStep(TyreStep& t, Vec3Lanes& load)
{
    WheelLanes& lanes = t.lanes;
    WheelStateLanes& s = lanes.state;
    const FloatLanes weight = Mul(LanesOf(t.input.gravity), lanes.geometry.wheelMass);
    load = {Add(load.x, ZeroLanes()), Add(load.y, ZeroLanes()), Add(load.z, weight)};
    s.contactWidth = ZeroLanes();
    s.load = ZeroLanes();
    s.slipDisplay = ZeroLanes();
    s.combinedSlip = ZeroLanes();
    s.slide = ZeroLanes();
    t.loose = lanes.loose.mask;
    t.flat = lanes.flat.mask;
    t.rolled = Mul(lanes.tyre.tyreRadius, s.spinStep);
    t.rho = AbsoluteLanes(t.rolled);
    t.cleanliness = Select(t.loose, LanesOf(1), Sub(LanesOf(1), t.segment.dirt));
}

// The carcass: the inflation pressure on the flattened patch carries the
// load, up to the rim pressing the tread; sets the patch length and the
// grip factor. Returns the spring's share of the load (N).
template <typename Mask>
FloatLanes CarryOnCarcass(TyreStep& t, Mask p, FloatLanes grip)
{
    WheelStateLanes& s = t.lanes.state;
    const TyreConstantLanes& c = t.lanes.tyre;
    if (!t.fullForm) {
        const FloatLanes pressureGrip =
            Div(LanesOf(GripPressureScale), Add(c.pressure, LanesOf(GripPressureOffset)));
        s.gripFactor = Select(p, Mul(grip, pressureGrip), s.gripFactor);
        s.patchLength = Select(p, Select(t.flat, ZeroLanes(), s.contactWidth), s.patchLength);
        return s.load;
    }
    const FloatLanes deflection = s.tyreDeflection;
    const FloatLanes kd = Mul(c.radialStiffness, deflection);
    // pressure / (1 + rho r / deflection^2 x 0.001), written so that a
    // vanishing deflection gives no load instead of a division by 0.
    const FloatLanes squared = Mul(deflection, deflection);
    const FloatLanes denominator = Add(squared, c.carcassRoundness);
    FloatLanes effective;
    ForLanes(Greater(denominator, ZeroLanes()), [&](auto positive) {
        effective = Select(positive, Div(Mul(c.pressure, squared), Select(positive, denominator, LanesOf(1))),
                           ZeroLanes());
    });
    const FloatLanes springLoad = Mul(effective, kd);
    const FloatLanes load = Add(s.load, springLoad);
    const FloatLanes length = Div(kd, Select(p, s.contactWidth, LanesOf(1)));
    // The pressure's factor on its own, so that its division need not wait
    // for the grip.
    const FloatLanes pressureGrip =
        Mul(grip, Div(LanesOf(GripPressureScale), Add(effective, LanesOf(GripPressureOffset))));
    ForLanes(LessOrEqual(deflection, c.bottomingDeflection), [&](auto within) {
        const FloatLanes bottomedLoad =
            Add(load, Mul(Mul(Sub(deflection, c.bottomingDeflection), t.lanes.geometry.wheelMass),
                          LanesOf(BottomedStiffnessPerMass)));
        s.load = Select(p, Select(within, load, bottomedLoad), s.load);
        s.patchLength = Select(p, Select(within, length, ZeroLanes()), s.patchLength);
        s.gripFactor = Select(p, Select(within, pressureGrip, LanesOf(BottomedGrip)), s.gripFactor);
    });
    return springLoad;
}

// The patch's shear force on the wheel (with the tread's damping in the
// sub-steps) and the car, and its torque on the wheel.
template <typename Mask>
void ApplyPatchShears(TyreStep& t, Mask p, Vec3Lanes& load)
{
    WheelStateLanes& s = t.lanes.state;
    const TyreConstantLanes& c = t.lanes.tyre;
    const Vec3Lanes& f = t.frame.forward;
    const Vec3Lanes& l = t.frame.lateral;
    const FloatLanes kt = c.treadStiffness;
    const Vec3Lanes P = Add(Mul(s.lateralDeflection, l), Mul(s.longitudinalDeflection, f));
    Vec3Lanes shear =
        Add(Mul(Mul(Mul(LanesOf(2), kt), s.longitudinalDeflection), f), Mul(Mul(kt, s.lateralDeflection), l));
    if (t.fullForm)
        shear = Add(shear, Mul(Mul(c.tyreDamping, LanesOf(t.input.inverseH)), Sub(P, s.patchDisplacement)));
    s.patchDisplacement = Select(p, P, s.patchDisplacement);
    const Vec3Lanes force = Add(s.wheelForce, shear);
    s.wheelForce = Select(p, force, s.wheelForce);
    load = Select(p, Add(load, force), load);
    FloatLanes torque = Sub(s.wheelTorque, Mul(Dot(shear, f), c.tyreRadius));
    if (!t.fullForm) {
        const FloatLanes turn = Mul(Mul(LanesOf(TwoPi), c.tyreRadius), LanesOf(t.input.h));
        const FloatLanes share =
            Mul(Mul(Mul(t.groundMotion, LanesOf(t.input.inverseH)), c.inverseTyreRadius), LanesOf(1 / TwoPi));
        torque = Select(Less(t.groundMotion, turn), Mul(torque, share), torque);
    }
    s.wheelTorque = Select(p, torque, s.wheelTorque);
    t.patchForce = force;
    s.patchPoint = Select(p, Add(s.patchPoint, P), s.patchPoint);
}

// A tyre on the ground: its grip and heat, the rolling resistance, the
// carcass load and friction limit, a sticking or rolling patch, the
// sliding's heat, wear and dirt, and the patch's force.
template <typename Mask>
void PressTyresOnGround(TyreStep& t, Mask p, Vec3Lanes& load)
{
    WheelLanes& lanes = t.lanes;
    WheelStateLanes& s = lanes.state;
    const TyreFrameLanes& frame = t.frame;
    s.contactForward = Select(p, frame.forward, s.contactForward);
    s.contactLateral = Select(p, frame.lateral, s.contactLateral);
    t.slipMeasure = Mul(LanesOf(SlipHeatShare),
                        Add(AbsoluteLanes(s.lateralDeflection), AbsoluteLanes(s.longitudinalDeflection)));
    FloatLanes phi[3];
    GripStrips(t, phi);
    t.heatTotal = ZeroLanes();
    FloatLanes grip;
    if (!t.fullForm) {
        grip = Mul(Mul(Mul(Add(Add(phi[0], phi[1]), phi[2]), lanes.tyre.groundGrip), t.cleanliness),
                   LanesOf(OneStepGripShare));
    } else {
        SpreadStripLoads(t, p);
        if (t.wears)
            HeatRollingTyres(t, p);
        t.strip = Add(Add(t.stripLoads[0], t.stripLoads[1]), t.stripLoads[2]);
        grip = WeighStripGrips(t, phi);
    }
    // Rolling resistance: the heat the tyre makes is work taken from the
    // wheel's turning.
    ForLanes(Both(p, Greater(t.rho, LanesOf(LeastRolling))), [&](auto rolls) {
        s.wheelTorque = Select(
            rolls, Sub(s.wheelTorque, Div(t.heatTotal, Select(rolls, s.spinStep, LanesOf(1)))), s.wheelTorque);
    });

    // The motion of the tyre's lowest point.
    t.motion = Sub(frame.centre, s.previousCentre);
    const FloatLanes springLoad = CarryOnCarcass(t, p, grip);
    s.springLoad = Select(p, springLoad, s.springLoad);
    // The normal force and the friction it allows.
    s.wheelForce = Select(p, Mul(s.load, frame.normal), s.wheelForce);
    const FloatLanes limit = Mul(springLoad, s.gripFactor);
    s.frictionLimit = Select(p, Select(Greater(limit, ZeroLanes()), limit, ZeroLanes()), s.frictionLimit);
    FindPeakSlips(t, p);

    t.forwardMotion = Dot(t.motion, frame.forward);
    t.groundMotion = AbsoluteLanes(t.forwardMotion);
    StickOrRollPatches(t, p);
    if (t.wears)
        WearTreads(t, p);
    ApplyPatchShears(t, p, load);
}

// The suspension carries what its spring and damper hold; the rest of the
// force along the travel moves the wheel (in the sub-steps). Returns the
// travel axes (world) the force was taken along: the frame's, which the
// one-step form places again for the hubs it has just moved.
const Vec3Lanes& CarrySuspensions(TyreStep& t, const Vec3Lanes& load)
{
    WheelLanes& lanes = t.lanes;
    if (!t.fullForm)
        t.frame.travelAxis = RotateLanes(t.input.rotation, lanes.geometry.travelAxis);
    CarryOnSuspensions(lanes.state, lanes.geometry, lanes.travels.mask, lanes.travels.bits, t.frame.travelAxis, load,
                       t.input.h, t.fullForm);
    return t.frame.travelAxis;
}

// Loads beyond a wheel's limits bend its suspension and steering: the
// lanes past a limit, wheel by wheel through the scalar damage model.
void BendOverloadedSuspensions(TyreStep& t, const Vec3Lanes& a)
{
    WheelLanes& lanes = t.lanes;
    const WheelGeometryLanes& g = lanes.geometry;
    const Vec3Lanes& force = lanes.state.wheelForce;
    const FloatLanes zero = ZeroLanes();
    const FloatLanes travelLoad = Dot(a, force);
    const FloatLanes fails = Both(Both(lanes.travelIntact.mask, Greater(g.failLoad, zero)),
                                  Greater(travelLoad, g.failLoad));
    const FloatLanes sideLoad = Negate(Dot(Mul(g.side, t.frame.spinAxis), force));
    const FloatLanes bends = Both(Both(NotEqual(g.side, zero), Greater(g.bendLoad, zero)),
                                  Greater(sideLoad, g.bendLoad));
    const int bits = LaneMaskBits(Both(lanes.travels.mask, Either(fails, bends)));
    ForEachLane(bits, lanes.count, [&](int i) {
        DamageWheelSuspension(lanes, i, t.input.car->rotation, LaneVector(a, i), LaneVector(t.frame.spinAxis, i),
                              t.input.h);
    });
}

// The aligning torques about the front wheels' steering axes, summed in
// the wheels' order.
void SumAligningTorques(TyreStep& t)
{
    const WheelLanes& lanes = t.lanes;
    const WheelStateLanes& s = lanes.state;
    const FloatLanes torque =
        Dot(Cross(Sub(s.patchPoint, t.input.hubPosition), s.wheelForce), t.frame.steerAxis);
    // Summed in a local, which no store through another pointer can
    // change, so the sum is not read back from memory for every wheel.
    float sum = *t.input.alignTorque;
    ForEachLane(lanes.front.bits, lanes.count, [&](int i) { sum += torque[i]; });
    *t.input.alignTorque = sum;
}

// The patch's and the rim's reactions on the bodies they stand on or
// touch, wheel by wheel in the wheels' order.
void PushBodiesBack(const TyreStep& t)
{
    const WheelLanes& lanes = t.lanes;
    const WheelStateLanes& s = lanes.state;
    const int patchBits = lanes.onBody.bits & t.pressedBits;
    ForEachLane(patchBits | s.rimTouchingBits, lanes.count, [&](int i) {
        const Wheel& wheel = *lanes.wheels[i];
        if (patchBits >> i & 1)
            PushContactBody(*wheel.ground.body, wheel.ground.position, LaneVector(t.patchForce, i), t.input.h);
        if ((s.rimTouchingBits >> i & 1) && wheel.rim.body)
            PushContactBody(*wheel.rim.body, wheel.rim.position, LaneVector(s.rimForce, i), t.input.h);
    });
}

void StepTyreLanesIn(WheelLanes& lanes, const TyreLaneInput& input, Vec3Lanes& load)
{
    TyreStep t(lanes, input);
    t.fullForm = input.alignTorque != nullptr;
    t.wears = t.fullForm && !MutablePhysicsStep.resimulatingCar;
    WheelStateLanes& s = lanes.state;
    FindTreadSegments(lanes, input.remote);
    PlaceTyreFrames(lanes, input.rotation, input.hubPosition, t.frame);
    MeetGroundSideBySide(lanes, t.segment, t.frame);
    BeginTyreStep(t, load);
    const Vec3Lanes weightedAero = load;  // the aerodynamic loads and the weights

    t.pressed = SettleOnGround(s, lanes.tyre, lanes.geometry, t.frame, t.flat, input.inverseH, input.gravity,
                               t.fullForm);
    t.pressedBits = LaneMaskBits(t.pressed);
    if (t.pressedBits == 0xF)
        PressTyresOnGround(t, EveryLane{}, load);
    else if (t.pressedBits)
        PressTyresOnGround(t, t.pressed, load);
    if (t.pressedBits != 0xF)
        LiftOffGround(s, t.pressed, t.frame.centre, t.fullForm);
    s.touchingBits = t.pressedBits;
    s.previousCentre = t.frame.centre;
    if (!t.fullForm)
        PlaceHubsForTravel(lanes, 0xF);

    // The rim against a kerb or a wall.
    const Vec3Lanes rimPoint = Add(input.hubPosition, Mul(lanes.geometry.rimReach, t.frame.spinAxis));
    ContactRims(lanes, *input.car, rimPoint, input.inverseH);

    const Vec3Lanes& a = CarrySuspensions(t, load);
    if (t.fullForm)
        BendOverloadedSuspensions(t, a);
    s.wheelForce = Add(s.wheelForce, weightedAero);
    HoldOnLooseSurfaceLanes(s, lanes.tyre, lanes.dragging.bits);
    if (t.fullForm)
        SumAligningTorques(t);
    SpinWheelLanes(s, lanes.tyre.inverseWheelInertia, input.brakeTorque, lanes.solid.mask, lanes.solid.bits, input.h);
    PushBodiesBack(t);
    ForEachLane(t.wornBits, lanes.count, [&](int i) { FlattenWornTyre(lanes, i); });
}

} // namespace

void StepTyreLanes(WheelLanes& lanes, const TyreLaneInput& input, Vec3Lanes& load)
{
    RunLanes<StepTyreLanesIn>(lanes, input, load);
}
