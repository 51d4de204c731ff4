// The tyre's values for a step and its rare cases, wheel by wheel: the air
// pressure and the stiffness and inverses that hold for a step, a rim
// pressed into a kerb or wall, bent suspension, a tread worn through, and
// one wheel's tyre stepped alone (the model itself runs in lanes,
// tyre_lanes.cpp).
#include <cmath>

#include "vehicle/tyre_step_lanes.h"

namespace {

constexpr float AmbientKelvin = 293.15f;
constexpr float FlatPressureShare = 0.1f;         // of the set pressure, left in a flat tyre
constexpr float TreadShearPerPressure = 0.9f;     // the tread's shear stiffness per unit of pressure stiffness
constexpr float NewTreadShare = 0.03f;            // of the tyre radius: a new tread's depth
constexpr float WornTreadShare = 0.3f;            // of a new tread: a tread worn through
constexpr float BottomingClearance = 0.02f;       // m of sidewall left when the rim presses the tread
constexpr float CarcassRoundness = 0.001f;        // m: the profile's share in the carcass pressure law
constexpr float LoadCapShare = 0.999f;            // of sidewall x shear stiffness: the largest shear force
constexpr float MaxPenetrationRate = 4.0f;        // m/s, the rim's contact damping input

// What a rim's contact carries from one (sub-)step to the next.
struct RimState {
    float depth;   // m, the penetration at the last (sub-)step
    Vec3 anchor;   // m, the friction anchor
    Vec3 force;    // N, world
};

// The rim pressed into the surface its side probe found, depth > 0 along
// the surface's normal: a penalty contact with the car's stiffness and
// damping and a sliding friction anchor, as the body points have. Kept out
// of line, as a rim seldom touches.
[[gnu::noinline]] void PressRimIntoSurface(const WheelContact& rim, RimState& state, const Vec3& rimPoint,
                                           float depth, float inverseH, const RigidBody& car)
{
    const Vec3 c = rimPoint + depth * rim.normal;
    float k = car.stiffness, cd = car.damping;
    if (rim.body) {
        k = k < rim.body->stiffness ? k : rim.body->stiffness;
        cd = cd < rim.body->damping ? cd : rim.body->damping;
    }
    float rate = (depth - state.depth) * inverseH;
    rate = Clamp(rate, -MaxPenetrationRate, MaxPenetrationRate);
    state.depth = depth;
    const float normalForce = cd * rate + k * depth;
    const Vec3 spring = k * (state.anchor - c);
    Vec3 tangential = spring - Dot(spring, rim.normal) * rim.normal;
    const float limit = rim.frictionFactor * car.friction * normalForce;
    const float tangentialSquared = LengthSquared(tangential);
    if (limit * limit < 0.0001f || !(k > 0)) {
        state.anchor = c;
        tangential = {};
    } else if (tangentialSquared > limit * limit) {
        tangential = (Absolute(limit) / std::sqrt(tangentialSquared)) * tangential;
        state.anchor = c + (1.0f / k) * tangential;
    }
    state.force = normalForce * rim.normal + tangential;
}

// The rim against the surface its side probe found. Returns whether it
// touched; a rim that does not reach into the surface carries no force and
// has no depth, and its friction anchor follows it.
bool ContactRim(const WheelContact& rim, RimState& state, const Vec3& rimPoint, float inverseH, const RigidBody& car)
{
    const float depth = rim.touching ? Dot(rim.normal, rim.point - rimPoint) : 0.0f;
    if (!(depth > 0)) {
        state = {0, rimPoint, {}};
        return false;
    }
    PressRimIntoSurface(rim, state, rimPoint, depth, inverseH, car);
    return true;
}

// A suspension link bent by the step's overload (bend x share x h of its
// length); a third of its length is the most it loses.
void BendLink(float& loss, uint8_t& state, float length, float bend, float share, float h)
{
    const float most = length / 3;
    loss += bend * share * h * length;
    if (loss >= most) {
        loss = most;
        state = DamageAtLimit;
    } else if (share > 0) {
        state = DamageSome;
    }
}

// Bent suspension and steering from loads beyond the wheel's limits (full
// form only). a is the travel axis and spin the spin axis, world axes.
void DamageSuspension(Wheel& wheel, const Axle& axle, const FloatMatrix& R, const Vec3& a, const Vec3& spin,
                      float h, float r)
{
    const float travelLoad = Dot(a, wheel.wheelForce);
    if (wheel.damageState[0] != DamageAtLimit && wheel.failLoad > 0 && travelLoad > wheel.failLoad) {
        const float x = travelLoad / wheel.failLoad - 1;
        wheel.travelLoss += x * x * wheel.failRate * r * h;
        if (wheel.travelLoss >= 0.03f * r) {
            wheel.travelLoss = 0.03f * r;
            FailSuspension(wheel);
        } else {
            wheel.damageState[0] = DamageSome;
        }
    }
    if (wheel.side == 0 || !(wheel.bendLoad > 0))
        return;
    const float sideLoad = -Dot(wheel.side * spin, wheel.wheelForce);
    if (!(sideLoad > wheel.bendLoad))
        return;
    const float over = sideLoad / wheel.bendLoad - 1;
    const float y = over * over;
    // Without a rim hit the arm takes the whole bend; a double wishbone
    // hit at the rim shares it with the upper link by how level the blow is.
    float upperShare = 0, armShare = 1;
    if (wheel.rimTouching) {
        const Vec3 forward = {R.m[1], R.m[4], R.m[7]};
        const Vec3 up = {R.m[2], R.m[5], R.m[8]};
        if (wheel.damageState[3] != DamageAtLimit) {
            constexpr float Limit = Pi / 8;
            wheel.toe -= Dot(wheel.rim.normal, forward) * (Pi / 3) * y * h;
            if (wheel.toe >= Limit || wheel.toe <= -Limit) {
                wheel.toe = wheel.toe > 0 ? Limit : -Limit;
                wheel.damageState[3] = DamageAtLimit;
            } else {
                wheel.damageState[3] = DamageSome;
            }
        }
        if (wheel.suspensionType == 4) {
            upperShare = (1 - Dot(wheel.rim.normal, up)) * 0.5f;
            armShare = 1 - upperShare;
        }
    }
    if (wheel.suspensionType != 3 && wheel.suspensionType != 4)
        return;
    const float bend = y * wheel.bendRate;
    BendLink(wheel.armLoss, wheel.damageState[2], axle.armLength, bend, armShare, h);
    if (wheel.suspensionType == 4)
        BendLink(wheel.upperLinkLoss, wheel.damageState[1], axle.upperLinkLength, bend, upperShare, h);
}

// The air's absolute pressure follows its temperature (the set pressure
// holds at 20 C); a flat tyre keeps a tenth.
void UpdateTyrePressure(Wheel& wheel)
{
    if (wheel.flat) {
        wheel.pressure = FlatPressureShare * wheel.coldPressure;
    } else if (wheel.airMass > 0) {
        wheel.pressure = wheel.airHeat * (AtmosphericPressure + wheel.coldPressure) /
                             (wheel.airMass * (AirSpecificHeat * AmbientKelvin)) - AtmosphericPressure;
    } else {
        wheel.pressure = wheel.coldPressure;
    }
}

} // namespace

void ContactRims(WheelLanes& lanes, const RigidBody& car, const Vec3Lanes& rimPoint, float inverseH)
{
    WheelStateLanes& s = lanes.state;
    if (!lanes.rimmed.bits) {
        LeaveRimsFree<4>(s, rimPoint);
        return;
    }
    for (int i = 0; i < WheelLaneCount; i++) {
        RimState rim = {s.rimDepth[i], LaneVector(s.rimAnchor, i), LaneVector(s.rimForce, i)};
        const bool touching = ContactRim(lanes.wheels[i]->rim, rim, LaneVector(rimPoint, i), inverseH, car);
        s.rimDepth[i] = rim.depth;
        SetLaneVector(s.rimAnchor, i, rim.anchor);
        SetLaneVector(s.rimForce, i, rim.force);
        if (touching)
            SetLaneVector(s.wheelForce, i, LaneVector(s.wheelForce, i) + rim.force);
        s.rimTouchingBits = touching ? s.rimTouchingBits | 1 << i : s.rimTouchingBits & ~(1 << i);
    }
}

void PushContactBody(RigidBody& body, const FixedVector& position, const Vec3& force, float h)
{
    const Vec3 j = h * force;
    body.impulse -= j;
    body.angularImpulse += Cross(j, OffsetFromFixed(position - body.predictedPosition));
}

void DamageWheelSuspension(WheelLanes& lanes, int i, const FloatMatrix& R, const Vec3& a, const Vec3& spin, float h)
{
    Wheel& wheel = *lanes.wheels[i];
    wheel.wheelForce = LaneVector(lanes.state.wheelForce, i);
    wheel.rimTouching = lanes.state.rimTouchingBits >> i & 1;
    DamageSuspension(wheel, *lanes.axles[i], R, a, spin, h, lanes.tyre.tyreRadius[i]);
    ReloadWheelLaneConstants(lanes);
}

void FlattenWornTyre(WheelLanes& lanes, int i)
{
    lanes.wheels[i]->flat = 1;
    PrepareTyreStep(*lanes.wheels[i], *lanes.axles[i]);
    ReloadWheelLaneConstants(lanes);
}

void PrepareTyreStep(Wheel& wheel, const Axle& axle)
{
    UpdateTyrePressure(wheel);
    const float kt = axle.pressureStiffness * wheel.pressure * TreadShearPerPressure;
    wheel.treadStiffness = kt;
    wheel.inverseTreadStiffness = kt > 0 ? 1.0f / kt : 0.0f;
    wheel.inverseTyreRadius = axle.tyreRadius > 0 ? 1.0f / axle.tyreRadius : 0.0f;
    wheel.inverseWheelInertia = wheel.wheelInertia > 0 ? 1.0f / wheel.wheelInertia : 0.0f;
    const float A = axle.treadHeatFactor;
    wheel.inverseTreadHeatFactor = A > 0 ? 1.0f / A : 0.0f;
    const float r = axle.tyreRadius;
    wheel.tyreSidewall = r - axle.rimRadius;
    wheel.nominalTread = NewTreadShare * r;
    wheel.minimumTread = WornTreadShare * wheel.nominalTread;
    wheel.bottomingDeflection = wheel.tyreSidewall - BottomingClearance;
    wheel.carcassRoundness = axle.profileRadius * r * CarcassRoundness;
    wheel.halfTyreWidth = axle.tyreWidth * 0.5f;
    wheel.tyreProfileRadius = axle.profileRadius;
    wheel.shearForceCap = wheel.tyreSidewall * kt * LoadCapShare;
}

void ComputeTyreForces(Wheel& wheel, const Axle& axle, const TyreStepInput& input, Vec3& load)
{
    WheelLanes lanes;
    GatherWheelLane(wheel, axle, lanes);
    TyreLaneInput laneInput;
    laneInput.car = input.car;
    laneInput.rotation = RotationLanesOf(input.car->rotation);
    laneInput.h = input.h;
    laneInput.inverseH = input.inverseH;
    laneInput.gravity = input.gravity;
    laneInput.alignTorque = input.alignTorque;
    laneInput.remote = input.remote;
    laneInput.hubPosition = Vec3LanesOf(input.hubPosition);
    laneInput.brakeTorque = LanesOf(input.brakeTorque);
    Vec3Lanes loads = Vec3LanesOf(load);
    StepTyreLanes(lanes, laneInput, loads);
    StoreWheelLanes(lanes);
    load = LaneVector(loads, 0);
}
