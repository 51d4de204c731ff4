// A car's wheels side by side, one per SSE2 lane: the step's values and
// the wheels' state gathered into lanes before a step's sub-steps and
// stored back after them, and the hubs placed for their travel.
#include <utility>

#include "vehicle/local.h"

namespace {

bool AvxRuns()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx");
}

} // namespace

bool WideLanesChosen = AvxRuns();

bool CanRunWideLanes() { return AvxRuns(); }

bool ChooseWideLanes(bool wide)
{
    WideLanesChosen = wide && AvxRuns();
    return WideLanesChosen;
}

namespace {

constexpr float LooseDepthPerUnit = 0.01f;  // m per unit of a surface's depth (cm)

void SetBit(int& bits, int i, bool on)
{
    bits = on ? bits | 1 << i : bits & ~(1 << i);
}

// The state's fields, each beside the wheel's field of the same name.
struct StateFloat {
    float Wheel::*wheel;
    FloatLanes WheelStateLanes::*lanes;
};
struct StateVector {
    Vec3 Wheel::*wheel;
    Vec3Lanes WheelStateLanes::*lanes;
};
constexpr StateFloat StateFloats[] = {
    {&Wheel::travel, &WheelStateLanes::travel},
    {&Wheel::travelRate, &WheelStateLanes::travelRate},
    {&Wheel::steerAngle, &WheelStateLanes::steerAngle},
    {&Wheel::spinRate, &WheelStateLanes::spinRate},
    {&Wheel::spinStep, &WheelStateLanes::spinStep},
    {&Wheel::spinAngle, &WheelStateLanes::spinAngle},
    {&Wheel::wheelTorque, &WheelStateLanes::wheelTorque},
    {&Wheel::lateralDeflection, &WheelStateLanes::lateralDeflection},
    {&Wheel::longitudinalDeflection, &WheelStateLanes::longitudinalDeflection},
    {&Wheel::tyreDeflection, &WheelStateLanes::tyreDeflection},
    {&Wheel::rimDepth, &WheelStateLanes::rimDepth},
    {&Wheel::camber, &WheelStateLanes::camber},
    {&Wheel::load, &WheelStateLanes::load},
    {&Wheel::springLoad, &WheelStateLanes::springLoad},
    {&Wheel::contactWidth, &WheelStateLanes::contactWidth},
    {&Wheel::patchLength, &WheelStateLanes::patchLength},
    {&Wheel::gripFactor, &WheelStateLanes::gripFactor},
    {&Wheel::frictionLimit, &WheelStateLanes::frictionLimit},
    {&Wheel::frictionCoefficient, &WheelStateLanes::frictionCoefficient},
    {&Wheel::combinedSlip, &WheelStateLanes::combinedSlip},
    {&Wheel::slipDisplay, &WheelStateLanes::slipDisplay},
    {&Wheel::slide, &WheelStateLanes::slide},
    {&Wheel::peakSlip, &WheelStateLanes::peakSlip},
    {&Wheel::curveSlip, &WheelStateLanes::curveSlip},
};
constexpr StateVector StateVectors[] = {
    {&Wheel::hubPoint, &WheelStateLanes::hubPoint},
    {&Wheel::hubTurned, &WheelStateLanes::hubTurned},
    {&Wheel::patchDisplacement, &WheelStateLanes::patchDisplacement},
    {&Wheel::previousCentre, &WheelStateLanes::previousCentre},
    {&Wheel::dragAnchor, &WheelStateLanes::dragAnchor},
    {&Wheel::rimAnchor, &WheelStateLanes::rimAnchor},
    {&Wheel::wheelForce, &WheelStateLanes::wheelForce},
    {&Wheel::contactForward, &WheelStateLanes::contactForward},
    {&Wheel::contactLateral, &WheelStateLanes::contactLateral},
    {&Wheel::patchPoint, &WheelStateLanes::patchPoint},
    {&Wheel::rimForce, &WheelStateLanes::rimForce},
};

// visit(field) for each field of the table, written out field by field, so
// that each copy is a plain load and store at a fixed place rather than a
// pass of a loop through the table.
template <const auto& Table, typename Visit>
void ForEachStateField(Visit&& visit)
{
    [&]<size_t... k>(std::index_sequence<k...>) {
        (visit(Table[k]), ...);
    }(std::make_index_sequence<std::size(Table)>());
}

// Every lane's state from its wheel, field by field.
void LoadLaneStates(WheelLanes& lanes)
{
    Wheel* const* w = lanes.wheels;
    WheelStateLanes& s = lanes.state;
    ForEachStateField<StateFloats>(
        [&](const StateFloat& field) { s.*field.lanes = WheelFieldLanes(lanes, field.wheel); });
    ForEachStateField<StateVectors>([&](const StateVector& field) {
        s.*field.lanes = LoadFourVectors([&](int i) { return &(w[i]->*field.wheel).x; });
    });
    s.groundPoint = LoadFourVectors([&](int i) { return &w[i]->ground.point.x; });
    s.groundNormal = LoadFourVectors([&](int i) { return &w[i]->ground.normal.x; });
    s.groundDepth = _mm_setr_ps(w[0]->ground.depth, w[1]->ground.depth, w[2]->ground.depth, w[3]->ground.depth);
    for (int j = 0; j < 3; j++)
        s.stripLoad[j] = _mm_setr_ps(w[0]->stripLoad[j], w[1]->stripLoad[j], w[2]->stripLoad[j], w[3]->stripLoad[j]);
    s.springOffset = WheelFieldLanes(lanes, &Wheel::springOffset);
    s.touchingBits = s.rimTouchingBits = 0;
    for (int i = 0; i < WheelLaneCount; i++) {
        SetBit(s.touchingBits, i, w[i]->touching != 0);
        SetBit(s.rimTouchingBits, i, w[i]->rimTouching != 0);
    }
}

// Lane i's step values from its wheel, its axle, its compound and the
// surface under it.
void LoadLaneConstants(WheelLanes& lanes, int i)
{
    const Wheel& w = *lanes.wheels[i];
    const Axle& axle = *lanes.axles[i];
    const int type = w.suspensionType;
    lanes.travels.Set(i, type != 0);
    lanes.sliding.Set(i, type == 1 || type == 2 || type == 5);
    lanes.linkage.Set(i, type == 3 || type == 4);
    lanes.grounded.Set(i, w.ground.touching != 0);
    lanes.rimmed.Set(i, w.rim.touching != 0);
    lanes.onBody.Set(i, w.ground.body != nullptr);
    const int kind = w.surfaceKind >= 0 && w.surfaceKind < SurfaceKindCount ? w.surfaceKind : 0;
    const SurfaceKindRecord& surface = SurfaceKindTable[kind];
    lanes.loose.Set(i, surface.loose != 0);
    lanes.dragging.Set(i, surface.secondFactor != 0);
    lanes.flat.Set(i, w.flat != 0);
    lanes.front.Set(i, w.axleIndex == 1);
    lanes.rear.Set(i, w.axleIndex == 0);
    lanes.driven.Set(i, w.driven != 0);
    lanes.solid.Set(i, axle.solid != 0);
    lanes.travelIntact.Set(i, w.damageState[0] != DamageAtLimit);

    WheelGeometryLanes& g = lanes.geometry;
    SetLaneVector(g.mount, i, {w.mountPosition.x, w.mountPosition.y, w.mountHeight});
    SetLaneVector(g.travelAxis, i, w.travelAxis);
    SetLaneVector(g.steerAxis, i, w.steerAxis);
    SetLaneVector(g.spinAxis, i, w.spinAxis);
    SetLaneVector(g.hubOffset, i, w.hubOffset);
    g.maxTravel[i] = w.maxTravel;
    g.travelLoss[i] = w.travelLoss;
    g.springRate[i] = w.springRate;
    g.bumpDamping[i] = w.bumpDamping;
    g.reboundDamping[i] = w.reboundDamping;
    g.wheelMass[i] = w.wheelMass;
    g.side[i] = w.side;
    g.rimReach[i] = w.side * (w.halfTyreWidth + axle.wheelOffset);
    g.failLoad[i] = w.failLoad;
    g.bendLoad[i] = w.bendLoad;
    g.brakeTorque[i] = w.brakeTorque;
    g.toeSide[i] = w.toe * w.side;

    TyreConstantLanes& c = lanes.tyre;
    const TyreCompound& compound = CompoundTable[axle.tyreType & 7];
    c.tyreRadius[i] = axle.tyreRadius;
    c.inverseTyreRadius[i] = w.inverseTyreRadius;
    c.treadStiffness[i] = w.treadStiffness;
    c.inverseTreadStiffness[i] = w.inverseTreadStiffness;
    c.halfTyreWidth[i] = w.halfTyreWidth;
    c.tyreWidth[i] = axle.tyreWidth;
    c.tyreProfileRadius[i] = w.tyreProfileRadius;
    c.nominalTread[i] = w.nominalTread;
    c.minimumTread[i] = w.minimumTread;
    c.tyreDamping[i] = axle.tyreDamping;
    c.radialStiffness[i] = axle.radialStiffness;
    c.carcassRoundness[i] = w.carcassRoundness;
    c.pressure[i] = w.pressure;
    c.bottomingDeflection[i] = w.bottomingDeflection;
    c.shearForceCap[i] = w.shearForceCap;
    c.treadHeatFactor[i] = axle.treadHeatFactor;
    c.inverseTreadHeatFactor[i] = w.inverseTreadHeatFactor;
    c.inverseWheelInertia[i] = w.inverseWheelInertia;
    c.heatingFactor[i] = compound.heatingFactor;
    c.wearFactor[i] = compound.wearFactor;
    c.optimumKelvin[i] = compound.optimumTempC + 273.15f;
    c.groundGrip[i] = w.ground.grip;
    c.looseDepth[i] = surface.depth * LooseDepthPerUnit;
    c.dragFactor[i] = surface.secondFactor;
    const int curve = surface.loose ? LooseTyreCurve : HardTyreCurve;
    const TyreCurve& along = LongitudinalTyreCurves[curve];
    const TyreCurve& across = LateralTyreCurves[curve];
    c.along[i] = &along;
    c.across[i] = &across;
    c.alongKnee[i] = along.knee;
    c.alongStiffness[i] = along.stiffness;
    c.alongFirst[i] = along.values[0];
    c.alongInverseStep[i] = along.inverseStep;
    c.alongLast[i] = along.values[TyreCurveSamples - 1];
    c.acrossFirst[i] = across.values[0];
    c.acrossInverseStep[i] = across.inverseStep;
    c.acrossLast[i] = across.values[TyreCurveSamples - 1];
    const WheelContact& ground = w.ground;
    SetLaneVector(c.previousGroundPoint, i, ground.previousPoint);
    SetLaneVector(c.endGroundPoint, i, ground.endPoint);
    SetLaneVector(c.previousGroundNormal, i, ground.previousNormal);
    SetLaneVector(c.endGroundNormal, i, ground.endNormal);
    c.previousGroundDepth[i] = ground.previousDepth;
    c.endGroundDepth[i] = ground.endDepth;
}

// The record's lane sets.
constexpr LaneSet WheelLanes::*LaneSets[] = {
    &WheelLanes::travels, &WheelLanes::sliding, &WheelLanes::linkage, &WheelLanes::grounded, &WheelLanes::rimmed,
    &WheelLanes::onBody, &WheelLanes::loose, &WheelLanes::dragging, &WheelLanes::flat, &WheelLanes::front,
    &WheelLanes::rear, &WheelLanes::driven, &WheelLanes::solid, &WheelLanes::travelIntact,
};
void FitLaneMasks(WheelLanes& lanes)
{
    for (LaneSet WheelLanes::*set : LaneSets)
        (lanes.*set).FitMask();
}

// The wheels the lanes hold: the first count, the last repeated. Every
// field of the record is set here.
void AssignLanes(Wheel* wheels, const Axle* const* axleOf, int count, WheelLanes& lanes)
{
    lanes.count = count;
    for (int i = 0; i < WheelLaneCount; i++) {
        const int k = i < count ? i : count - 1;
        lanes.wheels[i] = &wheels[k];
        lanes.axles[i] = axleOf[k];
    }
    for (LaneSet WheelLanes::*set : LaneSets)
        (lanes.*set).bits = 0;
    for (int i = 0; i < WheelLaneCount; i++)
        LoadLaneConstants(lanes, i);
    FitLaneMasks(lanes);
    LoadLaneStates(lanes);
    lanes.geometry.aeroLoad = ZeroVec3Lanes();
    lanes.tread.held = false;
}

} // namespace

void GatherWheelLanes(Wheel* wheels, const Axle* axles, int count, const CarObject* car, WheelLanes& lanes)
{
    count = count < WheelLaneCount ? count : WheelLaneCount;
    if (count <= 0) {
        // No wheels: nothing in lanes, nothing to store back.
        lanes.count = 0;
        lanes.tread.held = false;
        for (LaneSet WheelLanes::*set : LaneSets)
            (lanes.*set).bits = 0;
        FitLaneMasks(lanes);
        return;
    }
    const Axle* axleOf[WheelLaneCount];
    for (int i = 0; i < count; i++)
        axleOf[i] = &axles[wheels[i].axleIndex];
    AssignLanes(wheels, axleOf, count, lanes);
    if (!car)
        return;
    // The wing's downforce on the wheels: half of the axle's wing share
    // each (wing 0 rear, wing 1 front).
    for (int i = 0; i < WheelLaneCount; i++) {
        const AeroPoint& wing = car->aero[lanes.wheels[i]->axleIndex];
        const Vec3 load = wing.flags & (AeroFrontLoadToWheels | AeroRearLoadToWheels) ? 0.5f * wing.wheelShare : Vec3{};
        SetLaneVector(lanes.geometry.aeroLoad, i, load);
    }
}

void GatherWheelLane(Wheel& wheel, const Axle& axle, WheelLanes& lanes)
{
    const Axle* axleOf[1] = {&axle};
    AssignLanes(&wheel, axleOf, 1, lanes);
}

void StoreWheelLanes(WheelLanes& lanes)
{
    StoreTreadSegments(lanes);
    const WheelStateLanes& s = lanes.state;
    for (int i = 0; i < lanes.count; i++) {
        Wheel& wheel = *lanes.wheels[i];
        ForEachStateField<StateFloats>([&](const StateFloat& field) { wheel.*field.wheel = (s.*field.lanes)[i]; });
        ForEachStateField<StateVectors>(
            [&](const StateVector& field) { wheel.*field.wheel = LaneVector(s.*field.lanes, i); });
        for (int j = 0; j < 3; j++)
            wheel.stripLoad[j] = s.stripLoad[j][i];
        wheel.touching = s.touchingBits >> i & 1;
        wheel.rimTouching = s.rimTouchingBits >> i & 1;
        if (lanes.grounded.Has(i)) {
            wheel.ground.point = LaneVector(s.groundPoint, i);
            wheel.ground.normal = LaneVector(s.groundNormal, i);
            wheel.ground.depth = s.groundDepth[i];
        }
    }
}

void ReloadWheelLaneConstants(WheelLanes& lanes, int i)
{
    LoadLaneConstants(lanes, i);
    if (i == lanes.count - 1)
        for (int k = i + 1; k < WheelLaneCount; k++)
            LoadLaneConstants(lanes, k);
    FitLaneMasks(lanes);
}

void PlaceHubsForTravel(WheelLanes& lanes, int bits)
{
    WheelStateLanes& s = lanes.state;
    const WheelGeometryLanes& g = lanes.geometry;
    const FloatLanes t = Add(s.travel, g.travelLoss);
    ForLaneBits(bits & lanes.sliding.bits, [&](auto slides) {
        s.hubPoint = Select(slides, Add(g.mount, Mul(t, g.travelAxis)), s.hubPoint);
    });
    ForLaneBits(bits & ~lanes.travels.bits, [&](auto fixed) { s.hubPoint = Select(fixed, g.mount, s.hubPoint); });
    ForEachLane(bits & lanes.linkage.bits, lanes.count, [&](int i) {
        Wheel& wheel = *lanes.wheels[i];
        wheel.travel = s.travel[i];
        wheel.hubPoint = LaneVector(s.hubPoint, i);
        UpdateSuspensionGeometry(wheel, *lanes.axles[i]);
        ReloadWheelLaneConstants(lanes, i);
        const int last = i == lanes.count - 1 ? WheelLaneCount - 1 : i;
        for (int k = i; k <= last; k++)
            SetLaneVector(s.hubPoint, k, wheel.hubPoint);
    });
}

void BlendContact(WheelContact& contact, float a, float b)
{
    if (!contact.touching)
        return;
    contact.point = a * contact.previousPoint + b * contact.endPoint;
    contact.normal = a * contact.previousNormal + b * contact.endNormal;
    contact.depth = a * contact.previousDepth + b * contact.endDepth;
}

void BlendWheelContacts(WheelLanes& lanes, float a, float b)
{
    if (lanes.count == 0)
        return;
    ForLaneBits(lanes.grounded.bits, [&](auto touching) {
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
