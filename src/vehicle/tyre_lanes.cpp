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
#include "vehicle/tyre_tread_lanes.h"

namespace {

constexpr float TravelRateLimit = 16.0f;          // m/s, the suspension's travel rate either way
constexpr float OneStepTravelDamping = 0.333f;    // the one-step form's share of the travel rate kept
constexpr float SlipHeatShare = 0.4f;             // of the tread's shear that heats like load
constexpr float BottomedStiffnessPerMass = 50000; // N/m per kg of wheel: the rim pressing the tread
constexpr float BottomedGrip = 0.25f;             // grip factor of a bottomed-out tyre
constexpr float OneStepGripShare = 0.333f;        // the one-step form's mean of the three strips' grips
constexpr float LeastRolling = 1e-6f;             // m rolled below which the tyre makes no rolling resistance
constexpr float SmallestDrag = 0.01f;             // N, a loose surface's smallest hold
constexpr float SpinAngleWrap = 32 * Pi;          // rad: the spin angle stays within this either way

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

// The tread's contact with the ground its frame found: the sub-steps' tyre
// deflects by the tread's reach below the ground; the one-step form moves
// the suspension by it and the spring carries the load (the hubs are
// placed for the new travel once the lifted wheels have theirs too).
void SettleGroundContacts(TyreStep& t)
{
    WheelLanes& lanes = t.lanes;
    WheelStateLanes& s = lanes.state;
    const TyreConstantLanes& c = lanes.tyre;
    const TyreFrameLanes& frame = t.frame;
    const FloatLanes meets = LanesOfBits(frame.meetBits);
    s.camber = Select(meets, frame.camber, s.camber);
    FloatLanes contact;
    FloatLanes d = frame.reach;
    if (t.fullForm) {
        contact = Both(meets, Greater(d, ZeroLanes()));
        ForLanes(Both(contact, NotEqual(s.tyreDeflection, ZeroLanes())), [&](auto damped) {
            const FloatLanes dampedLoad =
                Mul(Mul(Sub(d, s.tyreDeflection), c.tyreDamping), LanesOf(t.input.inverseH));
            s.load = Select(damped, dampedLoad, s.load);
        });
        ForLanes(contact, [&](auto deflects) {
            s.tyreDeflection = Select(deflects, d, s.tyreDeflection);
            s.contactWidth = Select(deflects, c.tyreWidth, ZeroLanes());
            s.patchPoint = Select(deflects, Add(frame.lowest, Mul(d, frame.normal)), s.patchPoint);
        });
    } else {
        d = Select(t.flat, Sub(d, c.bottomingDeflection), d);
        s.travel = Select(meets, Add(s.travel, d), s.travel);
        contact = Both(meets, Greater(s.travel, ZeroLanes()));
        const FloatLanes rate = ClampLanes(Mul(d, LanesOf(t.input.inverseH)), LanesOf(-TravelRateLimit),
                                           LanesOf(TravelRateLimit));
        const FloatLanes kept =
            Select(LanesOfBits(s.touchingBits), Mul(rate, LanesOf(OneStepTravelDamping)), ZeroLanes());
        s.travelRate = Select(contact, kept, s.travelRate);
        const FloatLanes springLoad = Sub(Mul(lanes.geometry.springRate, s.travel),
                                          Mul(LanesOf(t.input.gravity), lanes.geometry.wheelMass));
        s.load = Select(contact, springLoad, s.load);
        s.tyreDeflection = Select(contact, ZeroLanes(), s.tyreDeflection);
        s.contactWidth = Select(contact, c.tyreWidth, ZeroLanes());
        s.patchPoint = Select(contact, Add(frame.lowest, Mul(d, frame.normal)), s.patchPoint);
    }
    t.pressed = NotEqual(s.contactWidth, ZeroLanes());
    t.pressedBits = LaneMaskBits(t.pressed);
}

// A tyre off the ground: no deflection, force or grip; the one-step form
// lets the suspension down.
void LiftTyresOff(TyreStep& t)
{
    WheelStateLanes& s = t.lanes.state;
    const FloatLanes p = t.pressed;
    const FloatLanes zero = ZeroLanes();
    const Vec3Lanes none = ZeroVec3Lanes();
    if (!t.fullForm) {
        s.travel = Select(p, s.travel, zero);
        s.travelRate = Select(p, s.travelRate, zero);
    }
    for (FloatLanes* field : {&s.tyreDeflection, &s.lateralDeflection, &s.longitudinalDeflection, &s.gripFactor,
                              &s.frictionLimit, &s.frictionCoefficient, &s.springLoad})
        *field = Select(p, *field, zero);
    for (Vec3Lanes* field : {&s.wheelForce, &s.contactForward, &s.contactLateral, &s.patchDisplacement})
        *field = Select(p, *field, none);
    s.patchPoint = Select(p, s.patchPoint, t.frame.centre);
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
    WheelStateLanes& s = lanes.state;
    const WheelGeometryLanes& g = lanes.geometry;
    const FloatLanes travels = lanes.travels.mask;
    if (!t.fullForm)
        t.frame.travelAxis = RotateLanes(t.input.rotation, g.travelAxis);
    const Vec3Lanes& a = t.frame.travelAxis;
    const FloatLanes damping = Select(Greater(s.travelRate, ZeroLanes()), g.bumpDamping, g.reboundDamping);
    const FloatLanes held = Sub(Add(Mul(damping, s.travelRate), Mul(g.springRate, s.travel)), s.springOffset);
    FloatLanes net = Sub(Dot(a, load), held);
    const FloatLanes stopped =
        Either(Both(LessOrEqual(net, ZeroLanes()), LessOrEqual(s.travel, ZeroLanes())),
               Both(Greater(net, ZeroLanes()), GreaterOrEqual(s.travel, g.maxTravel)));
    net = Select(stopped, ZeroLanes(), net);
    ForLaneBits(lanes.travels.bits,
                [&](auto moved) { s.wheelForce = Select(moved, Sub(s.wheelForce, Mul(net, a)), s.wheelForce); });
    if (t.fullForm) {
        ForLanes(Both(travels, Greater(g.wheelMass, ZeroLanes())), [&](auto moves) {
            const FloatLanes rate =
                Add(s.travelRate, Mul(Div(net, Select(moves, g.wheelMass, LanesOf(1))), LanesOf(t.input.h)));
            s.travelRate = Select(
                moves, ClampLanes(rate, LanesOf(-TravelRateLimit), LanesOf(TravelRateLimit)), s.travelRate);
        });
    }
    return a;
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

// A loose surface holds a rolling wheel back: a friction anchor that
// slides at the surface's limit.
void HoldOnLooseSurfaces(TyreStep& t)
{
    WheelLanes& lanes = t.lanes;
    WheelStateLanes& s = lanes.state;
    if (!lanes.dragging.bits) {
        s.dragAnchor = s.previousCentre;
        return;
    }
    const TyreConstantLanes& c = lanes.tyre;
    const FloatLanes dragLimit = Mul(c.dragFactor, s.load);
    const FloatLanes holds =
        Both(Both(LanesOfBits(s.touchingBits), NotEqual(c.dragFactor, ZeroLanes())),
             GreaterOrEqual(dragLimit, LanesOf(SmallestDrag)));
    Vec3Lanes v = Mul(c.treadStiffness, Sub(s.dragAnchor, s.previousCentre));
    const FloatLanes squared = Dot(v, v);
    const FloatLanes over = Both(holds, Greater(squared, Mul(dragLimit, dragLimit)));
    v = Select(over, Mul(Div(dragLimit, Sqrt(Select(over, squared, LanesOf(1)))), v), v);
    const Vec3Lanes slid = Select(over, Add(s.previousCentre, Mul(c.inverseTreadStiffness, v)), s.dragAnchor);
    s.dragAnchor = Select(holds, slid, s.previousCentre);
    s.wheelForce = Select(holds, Add(s.wheelForce, v), s.wheelForce);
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

// Spin: drive and tyre torque, then the brake, which can stop the wheel
// but never turn it backwards; the angle of a wheel of a solid axle is the
// axle's.
void SpinWheels(TyreStep& t)
{
    WheelLanes& lanes = t.lanes;
    WheelStateLanes& s = lanes.state;
    const FloatLanes h = LanesOf(t.input.h);
    const FloatLanes perTorque = Mul(h, lanes.tyre.inverseWheelInertia);
    const FloatLanes rate = Add(s.spinRate, Mul(perTorque, s.wheelTorque));
    const FloatLanes brake = Mul(perTorque, t.input.brakeTorque);
    s.spinRate = Select(Greater(rate, brake), Sub(rate, brake),
                        Select(Less(rate, Negate(brake)), Add(rate, brake), ZeroLanes()));
    s.spinStep = Mul(h, s.spinRate);
    FloatLanes angle = Add(s.spinAngle, s.spinStep);
    const FloatLanes wrap = LanesOf(SpinAngleWrap), turn = LanesOf(2 * SpinAngleWrap);
    const FloatLanes over = Greater(angle, wrap), under = Less(angle, Negate(wrap));
    ForLanes(Either(over, under), [&](auto wraps) {
        angle = Select(wraps, Select(over, Sub(angle, turn), Select(under, Add(angle, turn), angle)), angle);
    });
    if (lanes.solid.bits)
        angle = Select(lanes.solid.mask, s.spinAngle, angle);
    s.spinAngle = angle;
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

    SettleGroundContacts(t);
    if (t.pressedBits == 0xF)
        PressTyresOnGround(t, EveryLane{}, load);
    else if (t.pressedBits)
        PressTyresOnGround(t, t.pressed, load);
    if (t.pressedBits != 0xF)
        LiftTyresOff(t);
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
    HoldOnLooseSurfaces(t);
    if (t.fullForm)
        SumAligningTorques(t);
    SpinWheels(t);
    PushBodiesBack(t);
    ForEachLane(t.wornBits, lanes.count, [&](int i) { FlattenWornTyre(lanes, i); });
}

} // namespace

void StepTyreLanes(WheelLanes& lanes, const TyreLaneInput& input, Vec3Lanes& load)
{
    RunLanes<StepTyreLanesIn>(lanes, input, load);
}
