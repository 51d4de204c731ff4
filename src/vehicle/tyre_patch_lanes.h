// The tyre pressed on the ground, in lanes of either width (four for one
// car's wheels, eight for two cars'): the step's start, the carcass that
// carries the load, and the patch's shear on the wheel and the car, around
// the tread's phases (tyre_tread_lanes.h) and the patch's slip
// (tyre_slip_lanes.h). Defined here so that the step's build for either
// width takes them into its own body (tyre_lanes.cpp).
#pragma once

#include "vehicle/tyre_slip_lanes.h"
#include "vehicle/tyre_step_lanes.h"
#include "vehicle/tyre_tread_lanes.h"

constexpr float SlipHeatShare = 0.4f;             // of the tread's shear that heats like load
constexpr float BottomedStiffnessPerMass = 50000; // N/m per kg of wheel: the rim pressing the tread
constexpr float BottomedGrip = 0.25f;             // grip factor of a bottomed-out tyre
constexpr float OneStepGripShare = 0.333f;        // the one-step form's mean of the three strips' grips
constexpr float LeastRolling = 1e-6f;             // m rolled below which the tyre makes no rolling resistance

// The phases are forced inline into the step that calls them, an
// eight-lane one into a step built for AVX (lane_vectors.h).

// The step's start: the wheels' weights join the aerodynamic loads, the
// per-(sub-)step results start from nothing, and the tread's roll, the
// masks (loose ground, flat tyres) and the cleanliness of the segments on
// the ground.
template <int Count>
[[gnu::always_inline]] inline void BeginTyreStep(TyreStepOf<Count>& t, const LanesOfCount<Count>& loose,
                                                 const LanesOfCount<Count>& flat, LaneVec3<Count>& load)
{
    using Shape = LaneShape<Count>;
    using Lanes = LanesOfCount<Count>;
    WheelStateLanesOf<Count>& s = t.state;
    const Lanes weight = Mul(Shape::Of(t.input.gravity), t.geometry.wheelMass);
    load = {Add(load.x, Shape::Zero()), Add(load.y, Shape::Zero()), Add(load.z, weight)};
    s.contactWidth = Shape::Zero();
    s.load = Shape::Zero();
    s.slipDisplay = Shape::Zero();
    s.combinedSlip = Shape::Zero();
    s.slide = Shape::Zero();
    t.loose = loose;
    t.flat = flat;
    t.rolled = Mul(t.tyre.tyreRadius, s.spinStep);
    t.rho = AbsoluteLanes(t.rolled);
    t.cleanliness = Select(t.loose, Shape::Of(1), Sub(Shape::Of(1), t.segment.dirt));
}

// The carcass: the inflation pressure on the flattened patch carries the
// load, up to the rim pressing the tread; sets the patch length and the
// grip factor. Returns the spring's share of the load (N).
template <int Count, typename Mask>
[[gnu::always_inline]] inline LanesOfCount<Count> CarryOnCarcass(TyreStepOf<Count>& t, Mask p,
                                                                 const LanesOfCount<Count>& grip)
{
    using Shape = LaneShape<Count>;
    using Lanes = LanesOfCount<Count>;
    WheelStateLanesOf<Count>& s = t.state;
    const TyreConstantLanesOf<Count>& c = t.tyre;
    if (!t.fullForm) {
        const Lanes pressureGrip =
            Div(Shape::Of(GripPressureScale), Add(c.pressure, Shape::Of(GripPressureOffset)));
        s.gripFactor = Select(p, Mul(grip, pressureGrip), s.gripFactor);
        s.patchLength = Select(p, Select(t.flat, Shape::Zero(), s.contactWidth), s.patchLength);
        return s.load;
    }
    const Lanes deflection = s.tyreDeflection;
    const Lanes kd = Mul(c.radialStiffness, deflection);
    // pressure / (1 + rho r / deflection^2 x 0.001), written so that a
    // vanishing deflection gives no load instead of a division by 0.
    const Lanes squared = Mul(deflection, deflection);
    const Lanes denominator = Add(squared, c.carcassRoundness);
    Lanes effective;
    ForLanes(Greater(denominator, Shape::Zero()), [&](auto positive) __attribute__((always_inline)) {
        effective = Select(positive,
                           Div(Mul(c.pressure, squared), Select(positive, denominator, Shape::Of(1))),
                           Shape::Zero());
    });
    const Lanes springLoad = Mul(effective, kd);
    const Lanes load = Add(s.load, springLoad);
    const Lanes length = Div(kd, Select(p, s.contactWidth, Shape::Of(1)));
    // The pressure's factor on its own, so that its division need not wait
    // for the grip.
    const Lanes pressureGrip =
        Mul(grip, Div(Shape::Of(GripPressureScale), Add(effective, Shape::Of(GripPressureOffset))));
    ForLanes(LessOrEqual(deflection, c.bottomingDeflection), [&](auto within) __attribute__((always_inline)) {
        const Lanes bottomedLoad =
            Add(load, Mul(Mul(Sub(deflection, c.bottomingDeflection), t.geometry.wheelMass),
                          Shape::Of(BottomedStiffnessPerMass)));
        s.load = Select(p, Select(within, load, bottomedLoad), s.load);
        s.patchLength = Select(p, Select(within, length, Shape::Zero()), s.patchLength);
        s.gripFactor = Select(p, Select(within, pressureGrip, Shape::Of(BottomedGrip)), s.gripFactor);
    });
    return springLoad;
}

// The patch's shear force on the wheel (with the tread's damping in the
// sub-steps) and the car, and its torque on the wheel.
template <int Count, typename Mask>
[[gnu::always_inline]] inline void ApplyPatchShears(TyreStepOf<Count>& t, Mask p, LaneVec3<Count>& load)
{
    using Shape = LaneShape<Count>;
    using Lanes = LanesOfCount<Count>;
    WheelStateLanesOf<Count>& s = t.state;
    const TyreConstantLanesOf<Count>& c = t.tyre;
    const LaneVec3<Count>& f = t.frame.forward;
    const LaneVec3<Count>& l = t.frame.lateral;
    const Lanes kt = c.treadStiffness;
    const LaneVec3<Count> P = Add(Mul(s.lateralDeflection, l), Mul(s.longitudinalDeflection, f));
    LaneVec3<Count> shear = Add(Mul(Mul(Mul(Shape::Of(2), kt), s.longitudinalDeflection), f),
                                Mul(Mul(kt, s.lateralDeflection), l));
    if (t.fullForm)
        shear = Add(shear, Mul(Mul(c.tyreDamping, Shape::Of(t.input.inverseH)), Sub(P, s.patchDisplacement)));
    s.patchDisplacement = Select(p, P, s.patchDisplacement);
    const LaneVec3<Count> force = Add(s.wheelForce, shear);
    s.wheelForce = Select(p, force, s.wheelForce);
    load = Select(p, Add(load, force), load);
    Lanes torque = Sub(s.wheelTorque, Mul(Dot(shear, f), c.tyreRadius));
    if (!t.fullForm) {
        const Lanes turn = Mul(Mul(Shape::Of(TwoPi), c.tyreRadius), Shape::Of(t.input.h));
        const Lanes share = Mul(Mul(Mul(t.groundMotion, Shape::Of(t.input.inverseH)), c.inverseTyreRadius),
                                Shape::Of(1 / TwoPi));
        torque = Select(Less(t.groundMotion, turn), Mul(torque, share), torque);
    }
    s.wheelTorque = Select(p, torque, s.wheelTorque);
    t.patchForce = force;
    s.patchPoint = Select(p, Add(s.patchPoint, P), s.patchPoint);
}

// A tyre on the ground (the lanes of p): its grip and heat, the rolling
// resistance, the carcass load and friction limit, a sticking or rolling
// patch, the sliding's heat, wear and dirt, and the patch's force.
template <int Count, typename Mask>
[[gnu::always_inline]] inline void PressTyresOnGround(TyreStepOf<Count>& t, Mask p, LaneVec3<Count>& load)
{
    using Shape = LaneShape<Count>;
    using Lanes = LanesOfCount<Count>;
    WheelStateLanesOf<Count>& s = t.state;
    const TyreFrameLanesOf<Count>& frame = t.frame;
    s.contactForward = Select(p, frame.forward, s.contactForward);
    s.contactLateral = Select(p, frame.lateral, s.contactLateral);
    t.slipMeasure = Mul(Shape::Of(SlipHeatShare),
                        Add(AbsoluteLanes(s.lateralDeflection), AbsoluteLanes(s.longitudinalDeflection)));
    Lanes phi[3];
    GripStrips<Count>(t, phi);
    t.heatTotal = Shape::Zero();
    Lanes grip;
    if (!t.fullForm) {
        grip = Mul(Mul(Mul(Add(Add(phi[0], phi[1]), phi[2]), t.tyre.groundGrip), t.cleanliness),
                   Shape::Of(OneStepGripShare));
    } else {
        SpreadStripLoads<Count>(t, p);
        if (t.wears)
            HeatRollingTyres<Count>(t, p);
        t.strip = Add(Add(t.stripLoads[0], t.stripLoads[1]), t.stripLoads[2]);
        grip = WeighStripGrips<Count>(t, phi);
    }
    // Rolling resistance: the heat the tyre makes is work taken from the
    // wheel's turning.
    ForLanes(Both(p, Greater(t.rho, Shape::Of(LeastRolling))), [&](auto rolls) __attribute__((always_inline)) {
        s.wheelTorque = Select(
            rolls, Sub(s.wheelTorque, Div(t.heatTotal, Select(rolls, s.spinStep, Shape::Of(1)))), s.wheelTorque);
    });

    // The motion of the tyre's lowest point.
    t.motion = Sub(frame.centre, s.previousCentre);
    const Lanes springLoad = CarryOnCarcass<Count>(t, p, grip);
    s.springLoad = Select(p, springLoad, s.springLoad);
    // The normal force and the friction it allows.
    s.wheelForce = Select(p, Mul(s.load, frame.normal), s.wheelForce);
    const Lanes limit = Mul(springLoad, s.gripFactor);
    s.frictionLimit = Select(p, Select(Greater(limit, Shape::Zero()), limit, Shape::Zero()), s.frictionLimit);
    FindPeakSlips<Count>(t, p);

    t.forwardMotion = Dot(t.motion, frame.forward);
    t.groundMotion = AbsoluteLanes(t.forwardMotion);
    StickOrRollPatches<Count>(t, p);
    if (t.wears)
        WearTreads<Count>(t, p);
    ApplyPatchShears<Count>(t, p, load);
}

// The tyres on the ground or off it, once the frames have met the ground:
// the step's start (loose ground and flat tyres: those lanes' masks), each
// tread settled on the ground, the tyres pressed on it and the others
// lifted off. load: the aerodynamic loads on entry, the tyres' forces with
// the wheels' weights on return. Returns the aerodynamic loads with the
// weights.
template <int Count>
[[gnu::always_inline]] inline LaneVec3<Count> StandTyresOnGround(TyreStepOf<Count>& t,
                                                                 const LanesOfCount<Count>& loose,
                                                                 const LanesOfCount<Count>& flat,
                                                                 LaneVec3<Count>& load)
{
    WheelStateLanesOf<Count>& s = t.state;
    BeginTyreStep<Count>(t, loose, flat, load);
    const LaneVec3<Count> weightedAero = load;
    t.pressed = SettleOnGround<Count>(s, t.tyre, t.geometry, t.frame, t.flat, t.input.inverseH, t.input.gravity,
                                      t.fullForm);
    t.pressedBits = LaneMaskBits(t.pressed);
    if (t.pressedBits == EveryLaneBits<Count>)
        PressTyresOnGround<Count>(t, EveryLane{}, load);
    else if (t.pressedBits)
        PressTyresOnGround<Count>(t, t.pressed, load);
    if (t.pressedBits != EveryLaneBits<Count>)
        LiftOffGround<Count>(s, t.pressed, t.frame.centre, t.fullForm);
    s.touchingBits = t.pressedBits;
    s.previousCentre = t.frame.centre;
    return weightedAero;
}
