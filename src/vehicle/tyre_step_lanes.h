// The phases of a (sub-)step of the tyres written once over the width of
// the lanes: four for one car's wheels, eight for two cars'
// (lane_vectors.h). A tyre settles on the ground or lifts off it, a rim
// touches nothing, the suspension carries its share of the load, a loose
// surface holds a rolling wheel back, and the wheels spin. Every lane takes the same
// single-precision operations in the same order in either width, so that
// a wheel comes out the same bits with its own car's wheels or beside
// another car's. Defined here so that the build of the step for either
// width takes them into its own body (tyre_lanes.cpp), as it does the
// tread's and the slip's phases.
#pragma once

#include "vehicle/tyre_lanes.h"

constexpr float TravelRateLimit = 16.0f;       // m/s, the suspension's travel rate either way
constexpr float OneStepTravelDamping = 0.333f;  // the one-step form's share of the travel rate kept
constexpr float SmallestDrag = 0.01f;           // N, a loose surface's smallest hold
constexpr float SpinAngleWrap = 32 * Pi;        // rad: the spin angle stays within this either way

// The phases are forced inline into the step that calls them, an
// eight-lane one into a step built for AVX (lane_vectors.h). Lanes and
// values that a phase reads only in some of its branches are taken by
// reference, so that the step loads them only where a branch taken reads
// them.

// The tread's contact with the ground its frame found: the sub-steps'
// (fullForm) tyre deflects by the tread's reach below the ground; the
// one-step form moves the suspension by it and the spring carries the load
// (the hubs are placed for the new travel once the lifted wheels have
// theirs too). flat: the lanes of flat tyres. Returns the mask of the
// lanes whose tread is pressed on the ground.
template <int Count>
[[gnu::always_inline]] inline LanesOfCount<Count>
SettleOnGround(WheelStateLanesOf<Count>& s, const TyreConstantLanesOf<Count>& c, const WheelGeometryLanesOf<Count>& g,
               const TyreFrameLanesOf<Count>& frame, const LanesOfCount<Count>& flat, const float& inverseH,
               const float& gravity, bool fullForm)
{
    using Shape = LaneShape<Count>;
    using Lanes = LanesOfCount<Count>;
    const Lanes meets = Shape::OfBits(frame.meetBits);
    s.camber = Select(meets, frame.camber, s.camber);
    Lanes contact;
    Lanes d = frame.reach;
    if (fullForm) {
        contact = Both(meets, Greater(d, Shape::Zero()));
        ForLanes(Both(contact, NotEqual(s.tyreDeflection, Shape::Zero())), [&](auto damped) __attribute__((always_inline)) {
            const Lanes dampedLoad = Mul(Mul(Sub(d, s.tyreDeflection), c.tyreDamping), Shape::Of(inverseH));
            s.load = Select(damped, dampedLoad, s.load);
        });
        ForLanes(contact, [&](auto deflects) __attribute__((always_inline)) {
            s.tyreDeflection = Select(deflects, d, s.tyreDeflection);
            s.contactWidth = Select(deflects, c.tyreWidth, Shape::Zero());
            s.patchPoint = Select(deflects, Add(frame.lowest, Mul(d, frame.normal)), s.patchPoint);
        });
    } else {
        d = Select(flat, Sub(d, c.bottomingDeflection), d);
        s.travel = Select(meets, Add(s.travel, d), s.travel);
        contact = Both(meets, Greater(s.travel, Shape::Zero()));
        const Lanes rate = ClampLanes(Mul(d, Shape::Of(inverseH)), Shape::Of(-TravelRateLimit),
                                      Shape::Of(TravelRateLimit));
        const Lanes kept =
            Select(Shape::OfBits(s.touchingBits), Mul(rate, Shape::Of(OneStepTravelDamping)), Shape::Zero());
        s.travelRate = Select(contact, kept, s.travelRate);
        const Lanes springLoad = Sub(Mul(g.springRate, s.travel), Mul(Shape::Of(gravity), g.wheelMass));
        s.load = Select(contact, springLoad, s.load);
        s.tyreDeflection = Select(contact, Shape::Zero(), s.tyreDeflection);
        s.contactWidth = Select(contact, c.tyreWidth, Shape::Zero());
        s.patchPoint = Select(contact, Add(frame.lowest, Mul(d, frame.normal)), s.patchPoint);
    }
    return NotEqual(s.contactWidth, Shape::Zero());
}

// A tyre off the ground (the lanes not in pressed): no deflection, force
// or grip, its patch at the tread's lowest point (centre); the one-step
// form (not fullForm) lets the suspension down.
template <int Count>
[[gnu::always_inline]] inline void LiftOffGround(WheelStateLanesOf<Count>& s, LanesOfCount<Count> pressed,
                                                 const LaneVec3<Count>& centre, bool fullForm)
{
    using Lanes = LanesOfCount<Count>;
    const Lanes zero = LaneShape<Count>::Zero();
    const LaneVec3<Count> none = ZeroVec3Lanes<Count>();
    if (!fullForm) {
        s.travel = Select(pressed, s.travel, zero);
        s.travelRate = Select(pressed, s.travelRate, zero);
    }
    for (Lanes* field : {&s.tyreDeflection, &s.lateralDeflection, &s.longitudinalDeflection, &s.gripFactor,
                         &s.frictionLimit, &s.frictionCoefficient, &s.springLoad})
        *field = Select(pressed, *field, zero);
    for (LaneVec3<Count>* field : {&s.wheelForce, &s.contactForward, &s.contactLateral, &s.patchDisplacement})
        *field = Select(pressed, *field, none);
    s.patchPoint = Select(pressed, s.patchPoint, centre);
}

// Rims that touch no surface: no depth or force, their friction anchors
// following them (rimPoint: where each rim's side is).
template <int Count>
[[gnu::always_inline]] inline void LeaveRimsFree(WheelStateLanesOf<Count>& s, const LaneVec3<Count>& rimPoint)
{
    s.rimAnchor = rimPoint;
    s.rimDepth = LaneShape<Count>::Zero();
    s.rimForce = ZeroVec3Lanes<Count>();
    s.rimTouchingBits = 0;
}

// The suspension carries what its spring and damper hold; the rest of the
// load along its travel axis a (world) moves the wheel, in the sub-steps
// (fullForm) over h seconds. A wheel at the end of its travel, pressed
// further that way, moves no further. travels: the lanes with suspension
// travel, as a mask and as bits.
template <int Count>
[[gnu::always_inline]] inline void
CarryOnSuspensions(WheelStateLanesOf<Count>& s, const WheelGeometryLanesOf<Count>& g,
                   const LanesOfCount<Count>& travels, int travelsBits, const LaneVec3<Count>& a,
                   const LaneVec3<Count>& load, const float& h, bool fullForm)
{
    using Shape = LaneShape<Count>;
    using Lanes = LanesOfCount<Count>;
    const Lanes zero = Shape::Zero();
    const Lanes damping = Select(Greater(s.travelRate, zero), g.bumpDamping, g.reboundDamping);
    const Lanes held = Sub(Add(Mul(damping, s.travelRate), Mul(g.springRate, s.travel)), s.springOffset);
    Lanes net = Sub(Dot(a, load), held);
    const Lanes stopped = Either(Both(LessOrEqual(net, zero), LessOrEqual(s.travel, zero)),
                                 Both(Greater(net, zero), GreaterOrEqual(s.travel, g.maxTravel)));
    net = Select(stopped, zero, net);
    ForLaneBits<Count>(travelsBits, [&](auto moved) __attribute__((always_inline)) {
        s.wheelForce = Select(moved, Sub(s.wheelForce, Mul(net, a)), s.wheelForce);
    });
    if (!fullForm)
        return;
    ForLanes(Both(travels, Greater(g.wheelMass, zero)), [&](auto moves) __attribute__((always_inline)) {
        const Lanes rate = Add(s.travelRate, Mul(Div(net, Select(moves, g.wheelMass, Shape::Of(1))), Shape::Of(h)));
        s.travelRate = Select(moves, ClampLanes(rate, Shape::Of(-TravelRateLimit), Shape::Of(TravelRateLimit)),
                              s.travelRate);
    });
}

// A loose surface holds a rolling wheel back: a friction anchor that
// slides at the surface's limit. draggingBits: the lanes whose ground
// holds a rolling wheel; without any, every anchor follows its tyre.
template <int Count>
[[gnu::always_inline]] inline void HoldOnLooseSurfaceLanes(WheelStateLanesOf<Count>& s,
                                                           const TyreConstantLanesOf<Count>& c, int draggingBits)
{
    using Shape = LaneShape<Count>;
    using Lanes = LanesOfCount<Count>;
    if (!draggingBits) {
        s.dragAnchor = s.previousCentre;
        return;
    }
    const Lanes dragLimit = Mul(c.dragFactor, s.load);
    const Lanes holds = Both(Both(Shape::OfBits(s.touchingBits), NotEqual(c.dragFactor, Shape::Zero())),
                             GreaterOrEqual(dragLimit, Shape::Of(SmallestDrag)));
    LaneVec3<Count> v = Mul(c.treadStiffness, Sub(s.dragAnchor, s.previousCentre));
    const Lanes squared = Dot(v, v);
    const Lanes over = Both(holds, Greater(squared, Mul(dragLimit, dragLimit)));
    v = Select(over, Mul(Div(dragLimit, Sqrt(Select(over, squared, Shape::Of(1)))), v), v);
    const LaneVec3<Count> slid =
        Select(over, Add(s.previousCentre, Mul(c.inverseTreadStiffness, v)), s.dragAnchor);
    s.dragAnchor = Select(holds, slid, s.previousCentre);
    s.wheelForce = Select(holds, Add(s.wheelForce, v), s.wheelForce);
}

// Spin over h seconds: drive and tyre torque, then the brake (N m), which
// can stop the wheel but never turn it backwards; the angle of a wheel of
// a solid axle is the axle's (solid: those lanes, as a mask and as bits).
template <int Count>
[[gnu::always_inline]] inline void SpinWheelLanes(WheelStateLanesOf<Count>& s,
                                                  const LanesOfCount<Count>& inverseWheelInertia,
                                                  const LanesOfCount<Count>& brakeTorque,
                                                  const LanesOfCount<Count>& solid,
                                                  int solidBits, float h)
{
    using Shape = LaneShape<Count>;
    using Lanes = LanesOfCount<Count>;
    const Lanes step = Shape::Of(h);
    const Lanes perTorque = Mul(step, inverseWheelInertia);
    const Lanes rate = Add(s.spinRate, Mul(perTorque, s.wheelTorque));
    const Lanes brake = Mul(perTorque, brakeTorque);
    s.spinRate = Select(Greater(rate, brake), Sub(rate, brake),
                        Select(Less(rate, Negate(brake)), Add(rate, brake), Shape::Zero()));
    s.spinStep = Mul(step, s.spinRate);
    Lanes angle = Add(s.spinAngle, s.spinStep);
    const Lanes wrap = Shape::Of(SpinAngleWrap), turn = Shape::Of(2 * SpinAngleWrap);
    const Lanes over = Greater(angle, wrap), under = Less(angle, Negate(wrap));
    ForLanes(Either(over, under), [&](auto wraps) __attribute__((always_inline)) {
        angle = Select(wraps, Select(over, Sub(angle, turn), Select(under, Add(angle, turn), angle)), angle);
    });
    if (solidBits)
        angle = Select(solid, s.spinAngle, angle);
    s.spinAngle = angle;
}
