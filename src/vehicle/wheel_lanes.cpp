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

// The lanes i for which holds(i), as bits.
template <typename Holds>
int LaneBitsWhere(Holds holds)
{
    int bits = 0;
    for (int i = 0; i < WheelLaneCount; i++)
        bits |= holds(i) ? 1 << i : 0;
    return bits;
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
    s.touchingBits = LaneBitsWhere([&](int i) { return w[i]->touching != 0; });
    s.rimTouchingBits = LaneBitsWhere([&](int i) { return w[i]->rimTouching != 0; });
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

// of(i) of each lane i, one per lane.
template <typename Of>
FloatLanes LanesFrom(Of of)
{
    return _mm_setr_ps(of(0), of(1), of(2), of(3));
}

// A float field of each lane's axle, and a vector field of each lane's
// wheel, one per lane (each vector read with the float after it, which
// every vector field of the wheel has within the wheel, and dropped).
FloatLanes AxleFieldLanes(const WheelLanes& lanes, float Axle::*field)
{
    return LanesFrom([&](int i) { return lanes.axles[i]->*field; });
}
Vec3Lanes WheelVectorLanes(const WheelLanes& lanes, Vec3 Wheel::*field)
{
    return LoadFourVectors([&](int i) { return &(lanes.wheels[i]->*field).x; });
}

// The surface kind under lane i's wheel (kind 0 for a kind out of range).
const SurfaceKindRecord& LaneSurface(const WheelLanes& lanes, int i)
{
    const int kind = lanes.wheels[i]->surfaceKind;
    return SurfaceKindTable[kind >= 0 && kind < SurfaceKindCount ? kind : 0];
}

// Every lane's step values from its wheel, its axle, its compound and the
// surface under it, each field taken for the four lanes at once. The few
// values worked out here take in their lanes the single operations the
// scalar forms would, so that each lane holds the same bits.
void LoadLaneConstants(WheelLanes& lanes)
{
    Wheel* const* w = lanes.wheels;
    const Axle* const* axle = lanes.axles;
    const SurfaceKindRecord* surface[WheelLaneCount];
    const TyreCompound* compound[WheelLaneCount];
    for (int i = 0; i < WheelLaneCount; i++) {
        surface[i] = &LaneSurface(lanes, i);
        compound[i] = &CompoundTable[axle[i]->tyreType & 7];
    }

    lanes.travels.bits = LaneBitsWhere([&](int i) { return w[i]->suspensionType != 0; });
    lanes.sliding.bits = LaneBitsWhere([&](int i) {
        const int type = w[i]->suspensionType;
        return type == 1 || type == 2 || type == 5;
    });
    lanes.linkage.bits = LaneBitsWhere([&](int i) { return w[i]->suspensionType == 3 || w[i]->suspensionType == 4; });
    lanes.grounded.bits = LaneBitsWhere([&](int i) { return w[i]->ground.touching != 0; });
    lanes.rimmed.bits = LaneBitsWhere([&](int i) { return w[i]->rim.touching != 0; });
    lanes.onBody.bits = LaneBitsWhere([&](int i) { return w[i]->ground.body != nullptr; });
    lanes.loose.bits = LaneBitsWhere([&](int i) { return surface[i]->loose != 0; });
    lanes.dragging.bits = LaneBitsWhere([&](int i) { return surface[i]->secondFactor != 0; });
    lanes.flat.bits = LaneBitsWhere([&](int i) { return w[i]->flat != 0; });
    lanes.front.bits = LaneBitsWhere([&](int i) { return w[i]->axleIndex == 1; });
    lanes.rear.bits = LaneBitsWhere([&](int i) { return w[i]->axleIndex == 0; });
    lanes.driven.bits = LaneBitsWhere([&](int i) { return w[i]->driven != 0; });
    lanes.solid.bits = LaneBitsWhere([&](int i) { return axle[i]->solid != 0; });
    lanes.travelIntact.bits = LaneBitsWhere([&](int i) { return w[i]->damageState[0] != DamageAtLimit; });
    FitLaneMasks(lanes);

    WheelGeometryLanes& g = lanes.geometry;
    g.mount = WheelVectorLanes(lanes, &Wheel::mountPosition);
    g.mount.z = WheelFieldLanes(lanes, &Wheel::mountHeight);
    g.travelAxis = WheelVectorLanes(lanes, &Wheel::travelAxis);
    g.steerAxis = WheelVectorLanes(lanes, &Wheel::steerAxis);
    g.spinAxis = WheelVectorLanes(lanes, &Wheel::spinAxis);
    g.hubOffset = WheelVectorLanes(lanes, &Wheel::hubOffset);
    g.maxTravel = WheelFieldLanes(lanes, &Wheel::maxTravel);
    g.travelLoss = WheelFieldLanes(lanes, &Wheel::travelLoss);
    g.springRate = WheelFieldLanes(lanes, &Wheel::springRate);
    g.bumpDamping = WheelFieldLanes(lanes, &Wheel::bumpDamping);
    g.reboundDamping = WheelFieldLanes(lanes, &Wheel::reboundDamping);
    g.wheelMass = WheelFieldLanes(lanes, &Wheel::wheelMass);
    g.side = WheelFieldLanes(lanes, &Wheel::side);
    g.failLoad = WheelFieldLanes(lanes, &Wheel::failLoad);
    g.bendLoad = WheelFieldLanes(lanes, &Wheel::bendLoad);
    g.brakeTorque = WheelFieldLanes(lanes, &Wheel::brakeTorque);
    g.toeSide = Mul(WheelFieldLanes(lanes, &Wheel::toe), g.side);

    TyreConstantLanes& c = lanes.tyre;
    c.tyreRadius = AxleFieldLanes(lanes, &Axle::tyreRadius);
    c.inverseTyreRadius = WheelFieldLanes(lanes, &Wheel::inverseTyreRadius);
    c.treadStiffness = WheelFieldLanes(lanes, &Wheel::treadStiffness);
    c.inverseTreadStiffness = WheelFieldLanes(lanes, &Wheel::inverseTreadStiffness);
    c.halfTyreWidth = WheelFieldLanes(lanes, &Wheel::halfTyreWidth);
    c.tyreWidth = AxleFieldLanes(lanes, &Axle::tyreWidth);
    c.tyreProfileRadius = WheelFieldLanes(lanes, &Wheel::tyreProfileRadius);
    c.nominalTread = WheelFieldLanes(lanes, &Wheel::nominalTread);
    c.minimumTread = WheelFieldLanes(lanes, &Wheel::minimumTread);
    c.tyreDamping = AxleFieldLanes(lanes, &Axle::tyreDamping);
    c.radialStiffness = AxleFieldLanes(lanes, &Axle::radialStiffness);
    c.carcassRoundness = WheelFieldLanes(lanes, &Wheel::carcassRoundness);
    c.pressure = WheelFieldLanes(lanes, &Wheel::pressure);
    c.bottomingDeflection = WheelFieldLanes(lanes, &Wheel::bottomingDeflection);
    c.shearForceCap = WheelFieldLanes(lanes, &Wheel::shearForceCap);
    c.treadHeatFactor = AxleFieldLanes(lanes, &Axle::treadHeatFactor);
    c.inverseTreadHeatFactor = WheelFieldLanes(lanes, &Wheel::inverseTreadHeatFactor);
    c.inverseWheelInertia = WheelFieldLanes(lanes, &Wheel::inverseWheelInertia);
    g.rimReach = Mul(g.side, Add(c.halfTyreWidth, AxleFieldLanes(lanes, &Axle::wheelOffset)));
    c.heatingFactor = LanesFrom([&](int i) { return compound[i]->heatingFactor; });
    c.wearFactor = LanesFrom([&](int i) { return compound[i]->wearFactor; });
    c.optimumKelvin = Add(LanesFrom([&](int i) { return compound[i]->optimumTempC; }), LanesOf(273.15f));
    c.groundGrip = LanesFrom([&](int i) { return w[i]->ground.grip; });
    c.looseDepth = Mul(LanesFrom([&](int i) { return float(surface[i]->depth); }), LanesOf(LooseDepthPerUnit));
    c.dragFactor = LanesFrom([&](int i) { return surface[i]->secondFactor; });
    for (int i = 0; i < WheelLaneCount; i++) {
        const int curve = surface[i]->loose ? LooseTyreCurve : HardTyreCurve;
        c.along[i] = &LongitudinalTyreCurves[curve];
        c.across[i] = &LateralTyreCurves[curve];
    }
    const TyreCurve* const* along = c.along;
    const TyreCurve* const* across = c.across;
    c.alongKnee = LanesFrom([&](int i) { return along[i]->knee; });
    c.alongStiffness = LanesFrom([&](int i) { return along[i]->stiffness; });
    c.alongFirst = LanesFrom([&](int i) { return along[i]->values[0]; });
    c.alongInverseStep = LanesFrom([&](int i) { return along[i]->inverseStep; });
    c.alongLast = LanesFrom([&](int i) { return along[i]->values[TyreCurveSamples - 1]; });
    c.acrossFirst = LanesFrom([&](int i) { return across[i]->values[0]; });
    c.acrossInverseStep = LanesFrom([&](int i) { return across[i]->inverseStep; });
    c.acrossLast = LanesFrom([&](int i) { return across[i]->values[TyreCurveSamples - 1]; });
    c.previousGroundPoint = LoadFourVectors([&](int i) { return &w[i]->ground.previousPoint.x; });
    c.endGroundPoint = LoadFourVectors([&](int i) { return &w[i]->ground.endPoint.x; });
    c.previousGroundNormal = LoadFourVectors([&](int i) { return &w[i]->ground.previousNormal.x; });
    c.endGroundNormal = LoadFourVectors([&](int i) { return &w[i]->ground.endNormal.x; });
    c.previousGroundDepth = LanesFrom([&](int i) { return w[i]->ground.previousDepth; });
    c.endGroundDepth = LanesFrom([&](int i) { return w[i]->ground.endDepth; });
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
    LoadLaneConstants(lanes);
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

void ReloadWheelLaneConstants(WheelLanes& lanes)
{
    LoadLaneConstants(lanes);
}

void PlaceLinkageHubs(WheelLanes& lanes, int linked)
{
    WheelStateLanes& s = lanes.state;
    // A linkage's wheels placed one by one, each from its own travel alone,
    // then the lanes' values again from them all at once.
    ForEachLane(linked, lanes.count, [&](int i) {
        Wheel& wheel = *lanes.wheels[i];
        wheel.travel = s.travel[i];
        wheel.hubPoint = LaneVector(s.hubPoint, i);
        UpdateSuspensionGeometry(wheel, *lanes.axles[i]);
    });
    ReloadWheelLaneConstants(lanes);
    ForEachLane(linked, lanes.count, [&](int i) {
        const int last = i == lanes.count - 1 ? WheelLaneCount - 1 : i;
        for (int k = i; k <= last; k++)
            SetLaneVector(s.hubPoint, k, lanes.wheels[i]->hubPoint);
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
