// One (sub-)step of up to four wheels' tyres side by side in SSE2 lanes:
// the tread's contact with the ground, the carcass load, the patch's
// force, the rim, the suspension, a loose surface's hold and the spin. A
// branch of the model becomes a selection where both sides are cheap; a
// lane whose tread is off the ground works through the patch phases with
// its own values and keeps none of their results. Rare cases (a rim
// against a surface, the ground a body's, bent suspension, a tread worn
// through, a linkage's geometry) go lane by lane through scalar code.
#include "vehicle/tyre_patch_lanes.h"

namespace {

// The suspension carries what its spring and damper hold; the rest of the
// force along the travel moves the wheel (in the sub-steps). Returns the
// travel axes (world) the force was taken along: the frame's, which the
// one-step form places again for the hubs it has just moved.
const Vec3Lanes& CarrySuspensions(TyreStep& t, WheelLanes& lanes, const Vec3Lanes& load)
{
    if (!t.fullForm)
        t.frame.travelAxis = RotateLanes(t.input.rotation, lanes.geometry.travelAxis);
    CarryOnSuspensions(lanes.state, lanes.geometry, lanes.travels.mask, lanes.travels.bits, t.frame.travelAxis, load,
                       t.input.h, t.fullForm);
    return t.frame.travelAxis;
}

// Loads beyond a wheel's limits bend its suspension and steering: the
// lanes past a limit, wheel by wheel through the scalar damage model.
void BendOverloadedSuspensions(const TyreStep& t, WheelLanes& lanes, const RigidBody& car, const Vec3Lanes& a)
{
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
        DamageWheelSuspension(lanes, i, car.rotation, LaneVector(a, i), LaneVector(t.frame.spinAxis, i),
                              t.input.h);
    });
}

// The aligning torques about the front wheels' steering axes, summed in
// the wheels' order.
void SumAligningTorques(const TyreStep& t, const WheelLanes& lanes, float& alignTorque)
{
    const WheelStateLanes& s = lanes.state;
    const FloatLanes torque =
        Dot(Cross(Sub(s.patchPoint, t.input.hubPosition), s.wheelForce), t.frame.steerAxis);
    // Summed in a local, which no store through another pointer can
    // change, so the sum is not read back from memory for every wheel.
    float sum = alignTorque;
    ForEachLane(lanes.front.bits, lanes.count, [&](int i) { sum += torque[i]; });
    alignTorque = sum;
}

// The patch's and the rim's reactions on the bodies they stand on or
// touch, wheel by wheel in the wheels' order.
void PushBodiesBack(const TyreStep& t, const WheelLanes& lanes)
{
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
    TyreStep t(lanes.state, lanes.tyre, lanes.geometry, lanes.tread, input);
    t.fullForm = input.alignTorque != nullptr;
    t.wears = t.fullForm && !MutablePhysicsStep.resimulatingCar;
    WheelStateLanes& s = lanes.state;
    FindTreadSegments(lanes.tread, lanes.wheels, (1 << lanes.count) - 1, s.spinAngle, input.remote);
    PlaceTyreFrames(lanes, input.rotation, input.hubPosition, t.frame);
    MeetGroundSideBySide(lanes, t.segment, t.frame);
    const Vec3Lanes weightedAero = StandTyresOnGround(t, lanes.loose.mask, lanes.flat.mask, load);
    if (!t.fullForm)
        PlaceHubsForTravel(lanes, 0xF);

    // The rim against a kerb or a wall.
    const Vec3Lanes rimPoint = Add(input.hubPosition, Mul(lanes.geometry.rimReach, t.frame.spinAxis));
    ContactRims(lanes, *input.car, rimPoint, input.inverseH);

    const Vec3Lanes& a = CarrySuspensions(t, lanes, load);
    if (t.fullForm)
        BendOverloadedSuspensions(t, lanes, *input.car, a);
    s.wheelForce = Add(s.wheelForce, weightedAero);
    HoldOnLooseSurfaceLanes(s, lanes.tyre, lanes.dragging.bits);
    if (t.fullForm)
        SumAligningTorques(t, lanes, *input.alignTorque);
    SpinWheelLanes(s, lanes.tyre.inverseWheelInertia, input.brakeTorque, lanes.solid.mask, lanes.solid.bits, input.h);
    PushBodiesBack(t, lanes);
    ForEachLane(t.wornBits, lanes.count, [&](int i) { FlattenWornTyre(lanes, i); });
}

} // namespace

void StepTyreLanes(WheelLanes& lanes, const TyreLaneInput& input, Vec3Lanes& load)
{
    RunLanes<StepTyreLanesIn>(lanes, input, load);
}
