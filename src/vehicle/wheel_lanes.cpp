// A car's wheels side by side, one per SSE2 lane: the step's geometry
// gathered once, fields moved between the wheels and the lanes, and vectors
// turned into the world's axes in lanes.
#include "vehicle/local.h"

FloatLanes GatherWheelField(const Wheel* wheels, int count, float Wheel::*field)
{
    alignas(16) float v[4] = {};
    for (int i = 0; i < count; i++)
        v[i] = wheels[i].*field;
    return LoadLanes(v);
}

Vec3Lanes GatherWheelVector(const Wheel* wheels, int count, Vec3 Wheel::*field)
{
    alignas(16) float x[4] = {}, y[4] = {}, z[4] = {};
    for (int i = 0; i < count; i++) {
        const Vec3& v = wheels[i].*field;
        x[i] = v.x, y[i] = v.y, z[i] = v.z;
    }
    return {LoadLanes(x), LoadLanes(y), LoadLanes(z)};
}

void ScatterWheelField(Wheel* wheels, int count, float Wheel::*field, FloatLanes v)
{
    alignas(16) float values[4];
    StoreLanes(values, v);
    for (int i = 0; i < count; i++)
        wheels[i].*field = values[i];
}

void ScatterWheelVector(Wheel* wheels, int count, Vec3 Wheel::*field, const Vec3Lanes& v)
{
    alignas(16) float x[4], y[4], z[4];
    StoreLanes(x, v.x);
    StoreLanes(y, v.y);
    StoreLanes(z, v.z);
    for (int i = 0; i < count; i++)
        wheels[i].*field = {x[i], y[i], z[i]};
}

Vec3Lanes RotateLanes(const FloatMatrix& R, const Vec3Lanes& v)
{
    auto row = [&](int i) {
        return Add(Add(Mul(LanesOf(R.m[i]), v.x), Mul(LanesOf(R.m[i + 1]), v.y)), Mul(LanesOf(R.m[i + 2]), v.z));
    };
    return {row(0), row(3), row(6)};
}

void GatherWheelLanes(const Wheel* wheels, int count, WheelLanes& lanes)
{
    count = count < 4 ? count : 4;
    lanes.count = count;
    alignas(16) float travels[4] = {}, slides[4] = {}, mountX[4] = {}, mountY[4] = {}, mountZ[4] = {};
    lanes.slidingBits = 0;
    for (int i = 0; i < count; i++) {
        const Wheel& w = wheels[i];
        const int type = w.suspensionType;
        travels[i] = type != 0 ? 1.0f : 0.0f;
        if (type == 1 || type == 2 || type == 5) {
            slides[i] = 1;
            lanes.slidingBits |= 1 << i;
        }
        mountX[i] = w.mountPosition.x, mountY[i] = w.mountPosition.y, mountZ[i] = w.mountHeight;
    }
    lanes.travels = NotEqual(LoadLanes(travels), ZeroLanes());
    lanes.slides = NotEqual(LoadLanes(slides), ZeroLanes());
    lanes.mount = {LoadLanes(mountX), LoadLanes(mountY), LoadLanes(mountZ)};
    lanes.travelAxis = GatherWheelVector(wheels, count, &Wheel::travelAxis);
    lanes.steerAxis = GatherWheelVector(wheels, count, &Wheel::steerAxis);
    lanes.spinAxis = GatherWheelVector(wheels, count, &Wheel::spinAxis);
    lanes.hubOffset = GatherWheelVector(wheels, count, &Wheel::hubOffset);
    lanes.maxTravel = GatherWheelField(wheels, count, &Wheel::maxTravel);
    lanes.inverseTyreRadius = GatherWheelField(wheels, count, &Wheel::inverseTyreRadius);
}
