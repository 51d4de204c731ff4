// The phases of the tyres' step written over either width (a tyre settling
// on the ground or lifting off it, the suspension's carrying, a loose
// surface's hold, the spin) over two cars' wheels in eight lanes, against
// each car's four lanes on their own: every value they set the same bits.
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
#include <limits>
#include <random>

#include "vehicle/car_step.h"
#include "vehicle/tyre_step_lanes.h"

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

// Lane vectors of two cars' records joined, the first car's low: the
// records' first count lane vectors, which each width lays out alike.
template <int Count, typename Four, typename Eight>
[[gnu::always_inline]] inline void JoinRecords(const Four& first, const Four& second, Eight& paired)
{
    static_assert(sizeof(Four) >= Count * sizeof(FloatLanes) && sizeof(Eight) >= Count * sizeof(PairedLanes));
    const FloatLanes* a = reinterpret_cast<const FloatLanes*>(&first);
    const FloatLanes* b = reinterpret_cast<const FloatLanes*>(&second);
    PairedLanes* out = reinterpret_cast<PairedLanes*>(&paired);
    for (int k = 0; k < Count; k++)
        out[k] = JoinLanes(a[k], b[k]);
}
template <int Count, typename Four, typename Eight>
[[gnu::always_inline]] inline void SplitRecords(const Eight& paired, Four& first, Four& second)
{
    const PairedLanes* in = reinterpret_cast<const PairedLanes*>(&paired);
    FloatLanes* a = reinterpret_cast<FloatLanes*>(&first);
    FloatLanes* b = reinterpret_cast<FloatLanes*>(&second);
    for (int k = 0; k < Count; k++) {
        a[k] = FirstLanes(in[k]);
        b[k] = SecondLanes(in[k]);
    }
}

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
    JoinRecords<StateLaneCount>(first.state, second.state, s);
    s.touchingBits = first.state.touchingBits | second.state.touchingBits << 4;
    WheelGeometryLanesOf<8> g;
    JoinRecords<GeometryLaneCount>(first.geometry, second.geometry, g);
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
    JoinRecords<FrameLaneCount>(first.frame, second.frame, frame);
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
    SplitRecords<StateLaneCount>(s, first.state, second.state);
}

#pragma GCC pop_options

void ExpectSameState(const WheelStateLanes& paired, const WheelStateLanes& alone)
{
    const float* a = reinterpret_cast<const float*>(&paired);
    const float* b = reinterpret_cast<const float*>(&alone);
    for (int k = 0; k < StateLaneCount * 4; k++)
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

} // namespace
