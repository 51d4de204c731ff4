// The phases of the tyres' step written over either width (a tyre settling
// on the ground or lifting off it, the suspension's carrying, a loose
// surface's hold, the spin, and the whole of the step's lanes from the
// tread segments on the ground to the spin) over two cars' wheels in eight
// lanes, against each car's four lanes on their own: every value they set
// the same bits; and two cars' tyres stepped paired, scalar parts and all,
// against each car's own step.
// The cars are drawn at random around the phases' branches (a tread
// reaching below the ground or not, a flat tyre, a wheel at either end of
// its travel, braked to a stop, spun past the
// angle's wrap, held past a loose surface's limit, on a solid axle,
// without mass), with the lane
// sets of each car drawn apart, so that one car takes a shortcut of every
// lane or none where the other does not.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>

#include "vehicle/car_object.h"
#include "vehicle/car_step.h"
#include "vehicle/tyre_frame_lanes.h"
#include "vehicle/tyre_patch_lanes.h"

namespace {

// What the phases read and set of one car's wheels, in four lanes.
struct CarWheels {
    WheelStateLanes state{};
    WheelGeometryLanes geometry{};
    TyreConstantLanes tyre{};
    Vec3Lanes axis{}, load{};
    FloatLanes brakeTorque{};
    TyreFrameLanes frame{};
    int flatBits = 0, travelsBits = 0, solidBits = 0, draggingBits = 0;
};

// A float about scale, now and then exactly 0, -0, a scale's edge, the
// smallest number or an infinity.
float Draw(std::mt19937& random, float scale)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float edges[] = {0.0f, -0.0f, scale, -scale, 1e-45f, inf, -inf};
    if (random() % 16 == 0)
        return edges[random() % std::size(edges)];
    return std::uniform_real_distribution<float>(-scale, scale)(random);
}

// Lane sets of 0 and 0xF as often as mixed ones.
int DrawBits(std::mt19937& random)
{
    const int choice = int(random() % 4);
    return choice == 0 ? 0 : choice == 1 ? 0xF : int(random() % 16);
}

CarWheels DrawCar(std::mt19937& random)
{
    CarWheels car;
    WheelStateLanes& s = car.state;
    WheelGeometryLanes& g = car.geometry;
    TyreConstantLanes& c = car.tyre;
    car.frame.meetBits = DrawBits(random);
    car.flatBits = DrawBits(random);
    car.travelsBits = DrawBits(random);
    car.solidBits = DrawBits(random);
    car.draggingBits = DrawBits(random);
    s.touchingBits = DrawBits(random);
    for (int i = 0; i < 4; i++) {
        const Vec3 axis = {Draw(random, 0.1f), Draw(random, 0.1f), 1};
        SetLaneVector(car.axis, i, axis);
        // The tread's frame on the ground, reaching below it or not.
        TyreFrameLanes& f = car.frame;
        SetLaneVector(f.centre, i, {Draw(random, 2), Draw(random, 2), Draw(random, 0.5f)});
        SetLaneVector(f.lowest, i, {Draw(random, 2), Draw(random, 2), Draw(random, 0.5f)});
        SetLaneVector(f.normal, i, {Draw(random, 0.1f), Draw(random, 0.1f), 1});
        f.camber[i] = Draw(random, 0.1f);
        f.reach[i] = Draw(random, 0.02f);
        s.tyreDeflection[i] = random() % 4 == 0 ? 0 : Draw(random, 0.02f);
        c.tyreDamping[i] = 400 + Draw(random, 100);
        c.tyreWidth[i] = 0.2f + Draw(random, 0.05f);
        c.bottomingDeflection[i] = 0.03f + Draw(random, 0.01f);
        SetLaneVector(car.load, i, {Draw(random, 4000), Draw(random, 4000), Draw(random, 9000)});
        g.maxTravel[i] = 0.2f;
        // At either end of the travel, or between.
        const float travels[] = {0.0f, -0.01f, 0.2f, 0.21f, Draw(random, 0.2f)};
        s.travel[i] = travels[random() % std::size(travels)];
        s.travelRate[i] = Draw(random, 2);
        g.springRate[i] = 60000 + Draw(random, 20000);
        g.bumpDamping[i] = 3000 + Draw(random, 1000);
        g.reboundDamping[i] = 5000 + Draw(random, 1000);
        s.springOffset[i] = Draw(random, 500);
        g.wheelMass[i] = random() % 8 == 0 ? 0 : 15 + Draw(random, 5);
        SetLaneVector(s.wheelForce, i, {Draw(random, 3000), Draw(random, 3000), Draw(random, 6000)});
        // A loose surface's hold: the drag factor is set where the lane drags.
        c.dragFactor[i] = car.draggingBits >> i & 1 ? 0.05f + Draw(random, 0.05f) : 0;
        c.treadStiffness[i] = 150000 + Draw(random, 50000);
        c.inverseTreadStiffness[i] = 1 / c.treadStiffness[i];
        s.load[i] = Draw(random, 5000);
        const Vec3 centre = {Draw(random, 2), Draw(random, 2), Draw(random, 0.5f)};
        SetLaneVector(s.previousCentre, i, centre);
        const float reach = random() % 2 ? 0.0001f : 0.05f;  // within the hold's limit, or past it
        const Vec3 off = {Draw(random, reach), Draw(random, reach), Draw(random, reach)};
        SetLaneVector(s.dragAnchor, i, {centre.x + off.x, centre.y + off.y, centre.z + off.z});
        // The spin: braked to a stop or not, near the angle's wrap either way.
        c.inverseWheelInertia[i] = 1 / (1 + Draw(random, 0.5f));
        s.spinRate[i] = Draw(random, 150);
        s.wheelTorque[i] = Draw(random, 3000);
        car.brakeTorque[i] = random() % 2 ? 0 : 3000 + Draw(random, 3000);
        const float angles[] = {SpinAngleWrap - 0.5f, -SpinAngleWrap + 0.5f, Draw(random, SpinAngleWrap)};
        s.spinAngle[i] = angles[random() % std::size(angles)];
    }
    return car;
}

void RunAlone(CarWheels& car, float h, bool fullForm)
{
    const FloatLanes flat = LanesOfBits(car.flatBits);
    const FloatLanes pressed =
        SettleOnGround<4>(car.state, car.tyre, car.geometry, car.frame, flat, 1 / h, -StandardGravity, fullForm);
    LiftOffGround<4>(car.state, pressed, car.frame.centre, fullForm);
    CarryOnSuspensions<4>(car.state, car.geometry, LanesOfBits(car.travelsBits), car.travelsBits, car.axis, car.load,
                          h, fullForm);
    HoldOnLooseSurfaceLanes<4>(car.state, car.tyre, car.draggingBits);
    SpinWheelLanes<4>(car.state, car.tyre.inverseWheelInertia, car.brakeTorque, LanesOfBits(car.solidBits),
                      car.solidBits, h);
}

#pragma GCC push_options
#pragma GCC target("avx")
// The eight-lane helpers are forced inline into the AVX function below
// (lane_vectors.h).
#pragma GCC diagnostic ignored "-Wpsabi"

// The state's lane vectors, before its two sets of bits.
constexpr int StateLaneCount = offsetof(WheelStateLanes, touchingBits) / sizeof(FloatLanes);
static_assert(offsetof(WheelStateLanesOf<8>, touchingBits) == StateLaneCount * sizeof(PairedLanes));
constexpr int FrameLaneCount = offsetof(TyreFrameLanes, meetBits) / sizeof(FloatLanes);
static_assert(offsetof(TyreFrameLanesOf<8>, meetBits) == FrameLaneCount * sizeof(PairedLanes));
constexpr int GeometryLaneCount = sizeof(WheelGeometryLanes) / sizeof(FloatLanes);
static_assert(sizeof(WheelGeometryLanesOf<8>) == GeometryLaneCount * sizeof(PairedLanes));

__attribute__((target("avx"), flatten)) void RunPaired(CarWheels& first, CarWheels& second, float h, bool fullForm)
{
    WheelStateLanesOf<8> s;
    JoinRuns<LaneRun{0, 0, StateLaneCount}>(first.state, second.state, s);
    s.touchingBits = first.state.touchingBits | second.state.touchingBits << 4;
    WheelGeometryLanesOf<8> g;
    JoinRuns<LaneRun{0, 0, GeometryLaneCount}>(first.geometry, second.geometry, g);
    TyreConstantLanesOf<8> c;
    c.tyreDamping = JoinLanes(first.tyre.tyreDamping, second.tyre.tyreDamping);
    c.tyreWidth = JoinLanes(first.tyre.tyreWidth, second.tyre.tyreWidth);
    c.bottomingDeflection = JoinLanes(first.tyre.bottomingDeflection, second.tyre.bottomingDeflection);
    c.dragFactor = JoinLanes(first.tyre.dragFactor, second.tyre.dragFactor);
    c.treadStiffness = JoinLanes(first.tyre.treadStiffness, second.tyre.treadStiffness);
    c.inverseTreadStiffness = JoinLanes(first.tyre.inverseTreadStiffness, second.tyre.inverseTreadStiffness);
    c.inverseWheelInertia = JoinLanes(first.tyre.inverseWheelInertia, second.tyre.inverseWheelInertia);
    const int travelsBits = first.travelsBits | second.travelsBits << 4;
    const int solidBits = first.solidBits | second.solidBits << 4;
    const int draggingBits = first.draggingBits | second.draggingBits << 4;
    TyreFrameLanesOf<8> frame;
    JoinRuns<LaneRun{0, 0, FrameLaneCount}>(first.frame, second.frame, frame);
    frame.meetBits = first.frame.meetBits | second.frame.meetBits << 4;
    const int flatBits = first.flatBits | second.flatBits << 4;
    const PairedLanes pressed =
        SettleOnGround<8>(s, c, g, frame, LaneShape<8>::OfBits(flatBits), 1 / h, -StandardGravity, fullForm);
    LiftOffGround<8>(s, pressed, frame.centre, fullForm);
    CarryOnSuspensions<8>(s, g, LaneShape<8>::OfBits(travelsBits), travelsBits,
                          JoinVectorLanes(first.axis, second.axis), JoinVectorLanes(first.load, second.load), h,
                          fullForm);
    HoldOnLooseSurfaceLanes<8>(s, c, draggingBits);
    SpinWheelLanes<8>(s, c.inverseWheelInertia, JoinLanes(first.brakeTorque, second.brakeTorque),
                      LaneShape<8>::OfBits(solidBits), solidBits, h);
    SplitRuns<LaneRun{0, 0, StateLaneCount}>(s, first.state, second.state);
}

#pragma GCC pop_options

// The state's lane vectors from the field at byte fromByte, count of them
// (all by default), the same bits.
void ExpectSameState(const WheelStateLanes& paired, const WheelStateLanes& alone, size_t fromByte = 0,
                     int count = StateLaneCount)
{
    const float* a = reinterpret_cast<const float*>(&paired);
    const float* b = reinterpret_cast<const float*>(&alone);
    for (int k = int(fromByte / sizeof(float)); k < int(fromByte / sizeof(float)) + count * 4; k++)
        ASSERT_EQ(std::bit_cast<uint32_t>(a[k]), std::bit_cast<uint32_t>(b[k]))
            << "lane vector " << k / 4 << " lane " << k % 4 << ": " << a[k] << " paired, " << b[k] << " alone";
}

TEST(PairedTyreStepTest, EachCarsWheelsComeOutAsOnTheirOwn)
{
    if (!CanRunWideLanes())
        GTEST_SKIP() << "no AVX here";
    std::mt19937 random(51);
    for (int trial = 0; trial < 4000; trial++) {
        SCOPED_TRACE(trial);
        const bool fullForm = trial % 4 != 0;
        const float h = fullForm ? 0.0005f : 0.01f;
        CarWheels first = DrawCar(random), second = DrawCar(random);
        CarWheels firstAlone = first, secondAlone = second;
        RunAlone(firstAlone, h, fullForm);
        RunAlone(secondAlone, h, fullForm);
        RunPaired(first, second, h, fullForm);
        ExpectSameState(first.state, firstAlone.state);
        ExpectSameState(second.state, secondAlone.state);
    }
}

// ---------------------------------------------------------------------------
// The whole of the step's lanes, over real wheels.

// One car's wheels for the step's lanes: up to four wheels on two axles
// (the last wheel repeated past the count), gathered into lanes, and what
// the car gives their tyres each sub-step.
struct StepCar {
    Axle axles[2];
    Wheel wheels[4];
    int count = 4;
    WheelLanes lanes;
    TyreLaneInput input;
    Vec3Lanes aero;
    FloatMatrix rotation;  // the car's
    float align = 0;       // N m, the aligning torques' sum
};

// A copy of a car with wheels of its own: its lanes, tread and input point
// to the copy's wheels, axles and sum.
void CopyStepCar(const StepCar& from, StepCar& to)
{
    to = from;
    for (int i = 0; i < 4; i++) {
        to.lanes.wheels[i] = &to.wheels[from.lanes.wheels[i] - from.wheels];
        to.lanes.axles[i] = &to.axles[from.lanes.axles[i] - from.axles];
        if (from.lanes.tread.held)
            to.lanes.tread.segments[i] = &to.lanes.wheels[i]->segments[from.lanes.tread.index[i]];
    }
    if (from.input.alignTorque)
        to.input.alignTorque = &to.align;
}

// A car drawn around the step's branches: tyres pressed into the ground or
// clear of it, rolling, sliding, locked or standing, steered within the
// short sine series and past it, on hard or loose ground, flat, hot or
// cold, dirty, worn near through, on a sliding suspension or none.
void DrawStepCar(std::mt19937& random, StepCar& car, float h)
{
    auto uniform = [&](float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); };
    car.count = 1 + int(random() % 4);
    for (int a = 0; a < 2; a++) {
        Axle& axle = car.axles[a];
        axle.tyreWidth = uniform(0.18f, 0.3f);
        axle.sidewallRatio = uniform(0.35f, 0.6f);
        axle.rimRadius = 0.1905f;
        axle.rimWidth = 0.16f;
        axle.tyreType = int(random() % 5);
        BuildTyreProfile(axle, 0);
        const float r = axle.tyreRadius, e = axle.rimRadius;
        axle.rimVolume = 2 * Pi * e * axle.rimWidth * 0.02f * r;
        axle.airVolume = Pi * (r * r - e * e) * axle.treadWidth;
        axle.treadHeatFactor = axle.treadWidth / 3 * 2 * Pi * r / TyreSegmentCount;
        axle.sidewallHeatFactor = (r - e) * 2 * Pi * r / TyreSegmentCount;
    }
    const float angle = uniform(-Pi, Pi);
    const float sine = std::sin(angle), cosine = std::cos(angle);
    FloatMatrix rotation;
    rotation.m[0] = cosine, rotation.m[1] = -sine, rotation.m[3] = sine, rotation.m[4] = cosine, rotation.m[8] = 1;
    Vec3 hubs[4];
    for (int i = 0; i < 4; i++) {
        Wheel& w = car.wheels[i];
        const Axle& axle = car.axles[i < 2 ? 0 : 1];
        const float r = axle.tyreRadius;
        InitWheel(w);
        w.axleIndex = i < 2 ? 0 : 1;
        w.side = i % 2 ? 1.0f : -1.0f;
        w.coldPressure = uniform(120000, 260000);
        w.airMass = (AtmosphericPressure + w.coldPressure) / AtmosphericPressure * axle.airVolume * 1.205f;
        w.wheelMass = uniform(8, 25);
        w.wheelInertia = r * r * w.wheelMass / 2;
        w.spinAxis = {1, 0, 0};
        w.steerAxis = {0, 0, 1};
        w.hubOffset = {0, 0, -r};
        w.travelAxis = {0, 0, 1};
        if (random() % 2) {
            w.suspensionType = 1;
            w.springRate = uniform(40000, 90000), w.bumpDamping = 3000, w.reboundDamping = 4500;
            w.maxTravel = 0.12f, w.travel = uniform(-0.01f, 0.13f);
        }
        const int kinds[] = {0, 0, 2, 4};
        w.surfaceKind = kinds[random() % 4];
        w.ground.touching = random() % 8 != 0;
        const Vec3 tilted = {uniform(-0.1f, 0.1f), uniform(-0.1f, 0.1f), 1};
        w.ground.normal = (1 / std::sqrt(Dot(tilted, tilted))) * tilted;
        w.ground.grip = uniform(0.9f, 1.2f);
        InitTyreHeat(w, axle, 0);
        w.flat = random() % 8 == 0;
        for (TyreSegment& segment : w.segments) {
            const float kelvin = uniform(290, 400);
            for (int j = 0; j < 3; j++) {
                segment.treadDepth[j] *= random() % 4 ? uniform(0.3f, 1) : 0.301f;
                segment.treadHeat[j] = kelvin * axle.treadHeatFactor * segment.treadDepth[j] * RubberHeat;
                segment.surfaceHeat[j] *= uniform(0.9f, 1.3f);
            }
            segment.dirt = random() % 2 ? 0 : uniform(0, 0.15f);
        }
        const float steers[] = {0.0f, uniform(-0.4f, 0.4f), uniform(1.1f, 1.4f)};
        w.steerAngle = steers[random() % 3];
        w.spinAngle = uniform(-SpinAngleWrap, SpinAngleWrap);
        w.lateralDeflection = uniform(-0.01f, 0.01f);
        w.longitudinalDeflection = uniform(-0.01f, 0.01f);
        w.tyreDeflection = random() % 4 ? uniform(0, 0.03f) : 0;
        // Now and then loads past the suspension's limits.
        if (random() % 4 == 0) {
            w.failLoad = uniform(500, 4000), w.failRate = 1;
            w.bendLoad = uniform(500, 4000), w.bendRate = 1;
        }
        // The hub pressed into the ground or clear of it, moving at a
        // speed from standing to fast, its tyre rolling, slipping or locked.
        hubs[i] = {uniform(-1, 1), uniform(-2, 2), r - uniform(-0.01f, 0.03f)};
        w.ground.point = {hubs[i].x, hubs[i].y, 0};
        const float speeds[] = {0.0f, uniform(0, 0.5f), uniform(5, 60)};
        const float speed = speeds[random() % 3];
        const Vec3 v = Rotate(rotation, Vec3{uniform(-0.2f, 0.2f) * speed, speed, uniform(-0.3f, 0.3f)});
        w.previousCentre = Rotate(rotation, hubs[i] + w.hubOffset) - h * v;
        w.spinRate = random() % 8 ? -speed / r * uniform(0.7f, 1.3f) : 0;
        w.spinStep = h * w.spinRate;
        // Now and then a wall a centimetre into the rim's side.
        const Vec3 across = Rotate(rotation, Vec3{w.side, 0, 0});
        if (random() % 6 == 0) {
            w.rim.touching = 1;
            w.rim.normal = -1.0f * across;
            w.rim.point = Rotate(rotation, hubs[i]) + (axle.tyreWidth * 0.5f - 0.01f) * across;
        }
        PrepareTyreStep(w, axle);
    }
    GatherWheelLanes(car.wheels, car.axles, car.count, nullptr, car.lanes);
    car.rotation = rotation;
    TyreLaneInput& input = car.input;
    input.rotation = RotationLanesOf(rotation);
    input.h = h, input.inverseH = 1 / h;
    input.gravity = -StandardGravity;
    for (int i = 0; i < 4; i++) {
        SetLaneVector(input.hubPosition, i, Rotate(rotation, hubs[i]));
        input.brakeTorque[i] = random() % 2 ? 0 : uniform(0, 4000);
        car.lanes.state.wheelTorque[i] = uniform(-500, 1500);
        SetLaneVector(car.aero, i, {uniform(-20, 20), uniform(-20, 20), uniform(-800, 0)});
    }
}

// The step's lanes over lanes of either width, the phases in the step's
// order, without its scalar parts (rims, bent suspension, the aligning
// torques, bodies pushed back, worn treads gone flat): what two cars
// paired run in eight lanes and each on its own in four.
template <int Count>
struct StepLanesOf {
    WheelStateLanesOf<Count> state;
    WheelGeometryLanesOf<Count> geometry;
    TyreConstantLanesOf<Count> tyre;
    TreadSegmentLanesOf<Count> tread;
    TyreLaneInputOf<Count> input;
    LaneSetOf<Count> loose, flat, travels, dragging, solid;
    int groundedBits, realBits;
    Wheel* wheels[Count];
    // What a sub-step leaves beside the state.
    TyreFrameLanesOf<Count> frame;
    LaneVec3<Count> load, patchForce;
    int wornBits;
};

template <int Count>
[[gnu::always_inline]] inline void StepLanes(StepLanesOf<Count>& car, const LaneVec3<Count>& aero, int remote,
                                             bool fullForm)
{
    WheelStateLanesOf<Count>& s = car.state;
    car.load = aero;
    FindTreadSegments<Count>(car.tread, car.wheels, car.realBits, s.spinAngle, remote);
    TyreStepOf<Count> t(s, car.tyre, car.geometry, car.tread, car.input);
    t.fullForm = fullForm;
    t.wears = fullForm;
    PlaceTyreFrameLanes<Count>(car.geometry, s, car.tyre, car.input.rotation, car.input.hubPosition, t.frame);
    MeetTreadsWithGround<Count>(s, car.tyre, car.tread, car.groundedBits, t.frame);
    const LaneVec3<Count> weightedAero = StandTyresOnGround<Count>(t, car.loose.mask, car.flat.mask, car.load);
    if (!fullForm)
        t.frame.travelAxis = RotateLanes(car.input.rotation, car.geometry.travelAxis);
    CarryOnSuspensions<Count>(s, car.geometry, car.travels.mask, car.travels.bits, t.frame.travelAxis, car.load,
                              car.input.h, fullForm);
    s.wheelForce = Add(s.wheelForce, weightedAero);
    HoldOnLooseSurfaceLanes<Count>(s, car.tyre, car.dragging.bits);
    SpinWheelLanes<Count>(s, car.tyre.inverseWheelInertia, car.input.brakeTorque, car.solid.mask, car.solid.bits,
                          car.input.h);
    car.frame = t.frame;
    car.patchForce = t.patchForce;
    car.wornBits = t.wornBits;
}

// One car's lanes for the step on its own.
void TakeCarLanes(StepCar& car, StepLanesOf<4>& lanes)
{
    WheelLanes& w = car.lanes;
    lanes.state = w.state;
    lanes.geometry = w.geometry;
    lanes.tyre = w.tyre;
    lanes.tread = w.tread;
    lanes.input = car.input;
    lanes.loose = w.loose, lanes.flat = w.flat, lanes.travels = w.travels;
    lanes.dragging = w.dragging, lanes.solid = w.solid;
    lanes.groundedBits = w.grounded.bits;
    lanes.realBits = (1 << w.count) - 1;
    for (int i = 0; i < 4; i++)
        lanes.wheels[i] = w.wheels[i];
}

#pragma GCC push_options
#pragma GCC target("avx")
#pragma GCC diagnostic ignored "-Wpsabi"
// The strips' sum is set only in the sub-steps' form, the only one that
// reads it; the test's light optimisation cannot follow that.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

[[gnu::always_inline]] inline void JoinSet(const LaneSet& first, const LaneSet& second, LaneSetOf<8>& paired)
{
    paired.bits = first.bits | second.bits << 4;
    paired.mask = LaneShape<8>::OfBits(paired.bits);
}

constexpr int TyreLanesBeforeCurves = offsetof(TyreConstantLanes, along) / sizeof(FloatLanes);
constexpr int TyreLanesAfterCurves = (sizeof(TyreConstantLanes) - offsetof(TyreConstantLanes, alongKnee)) / sizeof(FloatLanes);
constexpr int TreadLaneCount = 12;
constexpr LaneRun TyreRunAfterCurves{offsetof(TyreConstantLanes, alongKnee),
                                     offsetof(TyreConstantLanesOf<8>, alongKnee), TyreLanesAfterCurves};
constexpr LaneRun TreadRun{offsetof(TreadSegmentLanes, treadDepth), offsetof(TreadSegmentLanesOf<8>, treadDepth),
                           TreadLaneCount};

// Two cars' lanes joined into eight, the first car's low.
[[gnu::always_inline]] inline void JoinCars(const StepLanesOf<4>& a, const StepLanesOf<4>& b, StepLanesOf<8>& paired)
{
    JoinRuns<LaneRun{0, 0, StateLaneCount}>(a.state, b.state, paired.state);
    paired.state.touchingBits = a.state.touchingBits | b.state.touchingBits << 4;
    paired.state.rimTouchingBits = a.state.rimTouchingBits | b.state.rimTouchingBits << 4;
    JoinRuns<LaneRun{0, 0, GeometryLaneCount}>(a.geometry, b.geometry, paired.geometry);
    JoinRuns<LaneRun{0, 0, TyreLanesBeforeCurves}>(a.tyre, b.tyre, paired.tyre);
    for (int i = 0; i < 4; i++) {
        paired.tyre.along[i] = a.tyre.along[i], paired.tyre.along[4 + i] = b.tyre.along[i];
        paired.tyre.across[i] = a.tyre.across[i], paired.tyre.across[4 + i] = b.tyre.across[i];
    }
    JoinRuns<TyreRunAfterCurves>(a.tyre, b.tyre, paired.tyre);
    paired.tread.held = a.tread.held;
    for (int i = 0; i < 4; i++) {
        paired.tread.index[i] = a.tread.index[i], paired.tread.index[4 + i] = b.tread.index[i];
        paired.tread.segments[i] = a.tread.segments[i], paired.tread.segments[4 + i] = b.tread.segments[i];
        paired.wheels[i] = a.wheels[i], paired.wheels[4 + i] = b.wheels[i];
    }
    JoinRuns<TreadRun>(a.tread, b.tread, paired.tread);
    for (int k = 0; k < 9; k++)
        paired.input.rotation.m[k] = JoinLanes(a.input.rotation.m[k], b.input.rotation.m[k]);
    paired.input.h = a.input.h, paired.input.inverseH = a.input.inverseH;
    paired.input.gravity = a.input.gravity, paired.input.remote = a.input.remote;
    paired.input.hubPosition = JoinVectorLanes(a.input.hubPosition, b.input.hubPosition);
    paired.input.brakeTorque = JoinLanes(a.input.brakeTorque, b.input.brakeTorque);
    JoinSet(a.loose, b.loose, paired.loose);
    JoinSet(a.flat, b.flat, paired.flat);
    JoinSet(a.travels, b.travels, paired.travels);
    JoinSet(a.dragging, b.dragging, paired.dragging);
    JoinSet(a.solid, b.solid, paired.solid);
    paired.groundedBits = a.groundedBits | b.groundedBits << 4;
    paired.realBits = a.realBits | b.realBits << 4;
}

// The first car's half of the paired lanes (Second false) or the second's.
template <bool Second>
[[gnu::always_inline]] inline void TakeHalf(const StepLanesOf<8>& paired, StepLanesOf<4>& car)
{
    const int shift = Second ? 4 : 0;
    const PairedLanes* in = reinterpret_cast<const PairedLanes*>(&paired.state);
    FloatLanes* out = reinterpret_cast<FloatLanes*>(&car.state);
    for (int k = 0; k < StateLaneCount; k++)
        out[k] = HalfLanes<Second>(in[k]);
    car.state.touchingBits = paired.state.touchingBits >> shift & 0xF;
    car.state.rimTouchingBits = paired.state.rimTouchingBits >> shift & 0xF;
    car.tread.held = paired.tread.held;
    for (int i = 0; i < 4; i++) {
        car.tread.index[i] = paired.tread.index[shift + i];
        car.tread.segments[i] = paired.tread.segments[shift + i];
    }
    const PairedLanes* tread = SegmentFloats(const_cast<TreadSegmentLanesOf<8>&>(paired.tread));
    FloatLanes* carTread = SegmentFloats(car.tread);
    for (int k = 0; k < TreadLaneCount; k++)
        carTread[k] = HalfLanes<Second>(tread[k]);
    const PairedLanes* frame = reinterpret_cast<const PairedLanes*>(&paired.frame);
    FloatLanes* carFrame = reinterpret_cast<FloatLanes*>(&car.frame);
    for (int k = 0; k < FrameLaneCount; k++)
        carFrame[k] = HalfLanes<Second>(frame[k]);
    car.frame.meetBits = paired.frame.meetBits >> shift & 0xF;
    car.load = HalfVectorLanes<Second>(paired.load);
    car.patchForce = HalfVectorLanes<Second>(paired.patchForce);
    car.wornBits = paired.wornBits >> shift & 0xF;
}

// The cars' sub-steps paired in eight lanes; each car's half after each
// sub-step into afterStep[k].
__attribute__((target("avx"), flatten)) void StepCarsPaired(const StepLanesOf<4>& first, const StepLanesOf<4>& second,
                                                            const Vec3Lanes& firstAero, const Vec3Lanes& secondAero,
                                                            int steps, int remote, bool fullForm,
                                                            StepLanesOf<4> (*afterStep)[2])
{
    StepLanesOf<8> paired;
    JoinCars(first, second, paired);
    const LaneVec3<8> aero = JoinVectorLanes(firstAero, secondAero);
    for (int k = 0; k < steps; k++) {
        StepLanes<8>(paired, aero, remote, fullForm);
        afterStep[k][0] = first, afterStep[k][1] = second;
        TakeHalf<false>(paired, afterStep[k][0]);
        TakeHalf<true>(paired, afterStep[k][1]);
    }
}

#pragma GCC pop_options

// The lanes in bits of two lane vectors hold the same bits.
void ExpectSameLanes(const FloatLanes& paired, const FloatLanes& alone, int bits, const char* what)
{
    for (int i = 0; i < 4; i++) {
        if (!(bits >> i & 1))
            continue;
        EXPECT_EQ(std::bit_cast<uint32_t>(paired[i]), std::bit_cast<uint32_t>(alone[i])) << what << " lane " << i;
    }
}
void ExpectSameLanes(const Vec3Lanes& paired, const Vec3Lanes& alone, int bits, const char* what)
{
    ExpectSameLanes(paired.x, alone.x, bits, what);
    ExpectSameLanes(paired.y, alone.y, bits, what);
    ExpectSameLanes(paired.z, alone.z, bits, what);
}

// What a sub-step leaves of a car's lanes, the same bits paired as alone
// (lanes past the car's wheel count included: they repeat its last
// wheel): the state, the tread lanes, the load, and what the rest of the
// step reads of the frames and the patches' forces (the ground part of a
// frame where its tread meets the ground, the force where the tyre is
// pressed on it).
void ExpectSameStepLanes(const StepLanesOf<4>& paired, const StepLanesOf<4>& alone)
{
    ExpectSameState(paired.state, alone.state);
    EXPECT_EQ(paired.state.touchingBits, alone.state.touchingBits);
    EXPECT_EQ(paired.tread.held, alone.tread.held);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(paired.tread.index[i], alone.tread.index[i]);
        EXPECT_EQ(paired.tread.segments[i] - paired.wheels[i]->segments,
                  alone.tread.segments[i] - alone.wheels[i]->segments);
    }
    constexpr size_t treadAt = offsetof(TreadSegmentLanes, treadDepth);
    EXPECT_EQ(0, std::memcmp(reinterpret_cast<const char*>(&paired.tread) + treadAt,
                             reinterpret_cast<const char*>(&alone.tread) + treadAt, TreadLaneCount * sizeof(FloatLanes)));
    EXPECT_EQ(0, std::memcmp(&paired.load, &alone.load, sizeof(Vec3Lanes)));
    const TyreFrameLanes &a = paired.frame, &b = alone.frame;
    EXPECT_EQ(a.meetBits, b.meetBits);
    for (const Vec3Lanes TyreFrameLanes::*axis :
         {&TyreFrameLanes::travelAxis, &TyreFrameLanes::steerAxis, &TyreFrameLanes::centre, &TyreFrameLanes::spinAxis,
          &TyreFrameLanes::normal})
        ExpectSameLanes(a.*axis, b.*axis, 0xF, "frame");
    for (const Vec3Lanes TyreFrameLanes::*meeting :
         {&TyreFrameLanes::forward, &TyreFrameLanes::lateral, &TyreFrameLanes::lowest})
        ExpectSameLanes(a.*meeting, b.*meeting, b.meetBits, "ground meeting");
    ExpectSameLanes(a.camber, b.camber, b.meetBits, "camber");
    ExpectSameLanes(a.reach, b.reach, b.meetBits, "reach");
    ExpectSameLanes(paired.patchForce, alone.patchForce, alone.state.touchingBits, "patch force");
    EXPECT_EQ(paired.wornBits, alone.wornBits);
}

// Two cars' tyres stepped a few sub-steps in eight lanes, turning onto new
// tread segments, heating, wearing and dirtying them, come out each car
// the same bits as stepped on its own in four, in the sub-steps' form and
// the one-step form, local and remote; and every tread segment the cars
// leave behind holds the same bits.
TEST(PairedTyreStepTest, WholeLaneStepComesOutAsEachCarAlone)
{
    if (!CanRunWideLanes())
        GTEST_SKIP() << "no AVX here";
    std::mt19937 random(64);
    constexpr int Steps = 6;
    for (int trial = 0; trial < 400; trial++) {
        SCOPED_TRACE(trial);
        const bool fullForm = trial % 4 != 0;
        const int remote = trial % 8 == 5;
        const float h = fullForm ? 0.0005f : 0.01f;
        // Each car twice: one set of wheels for the paired run, one alone.
        auto cars = std::make_unique<StepCar[]>(4);
        DrawStepCar(random, cars[0], h);
        DrawStepCar(random, cars[1], h);
        for (int c = 0; c < 2; c++)
            CopyStepCar(cars[c], cars[2 + c]);
        StepLanesOf<4> lanes[4];
        for (int c = 0; c < 4; c++) {
            cars[c].input.remote = remote;
            TakeCarLanes(cars[c], lanes[c]);
        }
        StepLanesOf<4> afterStep[Steps][2];
        StepCarsPaired(lanes[0], lanes[1], cars[0].aero, cars[1].aero, Steps, remote, fullForm, afterStep);
        for (int k = 0; k < Steps; k++) {
            SCOPED_TRACE(testing::Message() << "sub-step " << k);
            for (int c = 0; c < 2; c++) {
                SCOPED_TRACE(testing::Message() << "car " << c);
                StepLanes<4>(lanes[2 + c], cars[2 + c].aero, remote, fullForm);
                ExpectSameStepLanes(afterStep[k][c], lanes[2 + c]);
            }
        }
        for (int c = 0; c < 2; c++) {
            cars[c].lanes.tread = afterStep[Steps - 1][c].tread;
            cars[2 + c].lanes.tread = lanes[2 + c].tread;
            StoreTreadSegments(cars[c].lanes);
            StoreTreadSegments(cars[2 + c].lanes);
            for (int i = 0; i < 4; i++)
                EXPECT_EQ(0, std::memcmp(cars[c].wheels[i].segments, cars[2 + c].wheels[i].segments,
                                         sizeof cars[c].wheels[i].segments));
        }
        if (HasFailure())
            return;
    }
}

// What a car's own stages do between its tyres' sub-steps, the same on a
// car and its copy: move the suspension, steer, blend the ground, drive
// the wheels and turn a solid axle's wheels together.
void DriveBetweenTyreSteps(WheelLanes& lanes)
{
    WheelStateLanes& s = lanes.state;
    s.travel = Mul(s.travel, LanesOf(0.99f));
    s.travelRate = Mul(s.travelRate, LanesOf(0.9f));
    s.steerAngle = Add(s.steerAngle, LanesOf(0.002f));
    s.groundPoint.z = Add(s.groundPoint.z, LanesOf(0.0001f));
    s.wheelTorque = LanesOf(40.0f);
    s.springOffset = Sub(s.springOffset, LanesOf(5.0f));
    s.spinRate = Add(s.spinRate, _mm_shuffle_ps(s.spinRate, s.spinRate, _MM_SHUFFLE(2, 3, 0, 1)));
}

// The fields of a car's state that its record holds current between
// lockstep sub-steps, the same bits as its own step's: its own stages'
// (from the travel to the spring offset), the wheels' forces, the slip
// and the touching bits.
void ExpectSameBetweenLockstepSteps(const WheelStateLanes& paired, const WheelStateLanes& alone)
{
    ExpectSameState(paired, alone, 0, offsetof(WheelStateLanes, lateralDeflection) / sizeof(FloatLanes));
    ExpectSameState(paired, alone, offsetof(WheelStateLanes, wheelForce), 3);
    ExpectSameState(paired, alone, offsetof(WheelStateLanes, combinedSlip), 1);
    ExpectSameState(paired, alone, offsetof(WheelStateLanes, curveSlip), 1);
    EXPECT_EQ(paired.touchingBits, alone.touchingBits);
}

// Two cars' tyres stepped by StepTyreLanesPaired, or in lockstep through
// the sub-steps (their own stages writing their fields between, one
// sub-step stepped each car alone), with their rims against walls and
// bodies,
// suspensions bent past their limits and treads worn through now and
// then, come out each car the same bits as its own StepTyreLanes, the
// first's before the second's: the lanes (in lockstep, what each car's
// record holds current between its sub-steps), the loads (paired), the
// aligning torques' sums, the bodies' pushes and every wheel stored back.
TEST(PairedTyreStepTest, PairedStepGivesEachCarItsOwnStep)
{
    if (!CanRunWideLanes())
        GTEST_SKIP() << "no AVX here";
    std::mt19937 random(65);
    constexpr int Steps = 6;
    constexpr int StepAlone = 3;  // the lockstep's sub-step where each car steps alone
    auto bodies = std::make_unique<CarObject[]>(4);
    // What the rims of every other trial push (each car's and its copy's).
    auto pushed = std::make_unique<CarObject[]>(4);
    for (const bool lockstep : {false, true})
        for (int trial = 0; trial < 300; trial++) {
            SCOPED_TRACE(testing::Message() << (lockstep ? "lockstep" : "paired") << " trial " << trial);
            // The lockstep is the sub-steps' form's.
            const bool fullForm = lockstep || trial % 4 != 0;
            const float h = fullForm ? 0.0005f : 0.01f;
            auto cars = std::make_unique<StepCar[]>(4);
            DrawStepCar(random, cars[0], h);
            DrawStepCar(random, cars[1], h);
            for (int c = 0; c < 2; c++) {
                cars[c].input.remote = trial % 8 == 5;
                cars[c].input.alignTorque = fullForm ? &cars[c].align : nullptr;
                CopyStepCar(cars[c], cars[2 + c]);
            }
            for (int c = 0; c < 4; c++) {
                CarObject& body = bodies[c];
                body.stiffness = 300000, body.damping = 15000, body.friction = 0.5f;
                body.rotation = cars[c].rotation;
                cars[c].input.car = &body;
                pushed[c].impulse = pushed[c].angularImpulse = {};
                for (Wheel& wheel : cars[c].wheels)
                    wheel.rim.body = trial % 2 ? &pushed[c] : nullptr;
            }
            Vec3Lanes loads[4];
            auto car = [&](int c) { return TyreLaneCar{cars[c].lanes, cars[c].input, loads[c]}; };
            ASSERT_TRUE(CanPairTyreLanes(car(0), car(1)));
            for (int k = 0; k < Steps; k++) {
                SCOPED_TRACE(testing::Message() << "sub-step " << k);
                for (int c = 0; c < 4; c++)
                    loads[c] = cars[c].aero;
                if (!lockstep) {
                    StepTyreLanesPaired(car(0), car(1));
                } else if (k == StepAlone) {
                    EndTyreLanesLockstep(cars[0].lanes, cars[1].lanes);
                    StepTyreLanes(cars[0].lanes, cars[0].input, loads[0]);
                    StepTyreLanes(cars[1].lanes, cars[1].input, loads[1]);
                } else {
                    StepTyreLanesLockstep(car(0), car(1));
                }
                StepTyreLanes(cars[2].lanes, cars[2].input, loads[2]);
                StepTyreLanes(cars[3].lanes, cars[3].input, loads[3]);
                for (int c = 0; c < 2; c++) {
                    SCOPED_TRACE(testing::Message() << "car " << c);
                    const WheelLanes &paired = cars[c].lanes, &alone = cars[2 + c].lanes;
                    // The lockstep leaves its loads as given.
                    if (!lockstep || k == StepAlone) {
                        EXPECT_EQ(0, std::memcmp(&loads[c], &loads[2 + c], sizeof(Vec3Lanes)));
                    }
                    EXPECT_EQ(std::bit_cast<uint32_t>(cars[c].align), std::bit_cast<uint32_t>(cars[2 + c].align));
                    if (lockstep) {
                        ExpectSameBetweenLockstepSteps(paired.state, alone.state);
                        DriveBetweenTyreSteps(cars[c].lanes);
                        DriveBetweenTyreSteps(cars[2 + c].lanes);
                        continue;
                    }
                    ExpectSameState(paired.state, alone.state);
                    EXPECT_EQ(paired.state.touchingBits, alone.state.touchingBits);
                    EXPECT_EQ(paired.state.rimTouchingBits, alone.state.rimTouchingBits);
                    constexpr size_t treadAt = offsetof(TreadSegmentLanes, treadDepth);
                    EXPECT_EQ(0, std::memcmp(reinterpret_cast<const char*>(&paired.tread) + treadAt,
                                             reinterpret_cast<const char*>(&alone.tread) + treadAt,
                                             TreadLaneCount * sizeof(FloatLanes)));
                }
            }
            if (lockstep)
                EndTyreLanesLockstep(cars[0].lanes, cars[1].lanes);
            for (int c = 0; c < 2; c++) {
                EXPECT_EQ(0, std::memcmp(&pushed[c].impulse, &pushed[2 + c].impulse, sizeof(Vec3)));
                EXPECT_EQ(0, std::memcmp(&pushed[c].angularImpulse, &pushed[2 + c].angularImpulse, sizeof(Vec3)));
                ExpectSameState(cars[c].lanes.state, cars[2 + c].lanes.state);
                StoreWheelLanes(cars[c].lanes);
                StoreWheelLanes(cars[2 + c].lanes);
                for (int i = 0; i < 4; i++)
                    cars[c].wheels[i].rim.body = cars[2 + c].wheels[i].rim.body = nullptr;
                for (int i = 0; i < 4; i++)
                    EXPECT_EQ(0, std::memcmp(static_cast<const void*>(&cars[c].wheels[i]),
                                             static_cast<const void*>(&cars[2 + c].wheels[i]), sizeof(Wheel)))
                        << "car " << c << " wheel " << i;
            }
            if (HasFailure())
                return;
        }
}

} // namespace
