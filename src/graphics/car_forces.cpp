// The force display: each tyre shows the force the ground gives it as a
// box from its contact patch along the force, and each aero point the air's
// force on it, all in proportion to the car's weight, so that a car's
// forces read alike whatever its mass.
#include <algorithm>
#include <cmath>

#include "graphics/local.h"
#include "vehicle/services.h"

namespace {

// The boxes' half width (m).
constexpr float BoxHalfWidth = 4096.0f / 65536.0f;
// The tyres' boxes start this far above the contact patch (m), so that
// they are not lost in the ground.
constexpr float PatchLift = 1.0f / 64;
// A force of the car's mass times this (N per kg) is drawn one metre long.
constexpr float ForcePerMetreAndKg = 1.6f;
// The end colour of a tyre whose suspension is not at full droop.
constexpr ColourRecord CompressedColour{255, 180, 60, 0};
// The aero arrows' standard colours: side, end.
constexpr int AeroSideColour = 11, AeroEndColour = 10;

Vec3 Metres(const FixedVector& v) { return {FixedToMetres(v.x), FixedToMetres(v.y), FixedToMetres(v.z)}; }

FixedVector Fixed16(const Vec3& v)
{
    return MakeFixedVector(FixedFromMetres(v.x).raw, FixedFromMetres(v.y).raw, FixedFromMetres(v.z).raw);
}

// A point given from the car's position in world axes (m), in the
// camera's frame (m).
Vec3 ViewPoint(const CarObject& car, const Vec3& fromCar)
{
    FixedVector view;
    RotateVector(ViewState.transform.matrix, car.position + Fixed16(fromCar) - CurrentCamera->position, view);
    return Metres(view);
}

// A direction in world axes, turned into the camera's frame.
Vec3 ViewDirection(const Vec3& world)
{
    FloatMatrix view;
    FixedToFloatMatrix(view, ViewState.transform.matrix);
    return Rotate(view, world);
}

// One face of a box, added with both windings so that it shows from
// either side whatever the culling.
void AddBoxFace(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, uint32_t colour)
{
    const int i0 = AddWorldVertex(a.x, a.y, a.z, 0, 0, colour), i1 = AddWorldVertex(b.x, b.y, b.z, 0, 0, colour);
    const int i2 = AddWorldVertex(c.x, c.y, c.z, 0, 0, colour), i3 = AddWorldVertex(d.x, d.y, d.z, 0, 0, colour);
    AddBatchQuad(i0, i1, i2, i3);
    AddBatchQuad(i3, i2, i1, i0);
}

// The tyre's side colour from its slip: blue at rest through green at the
// tyre's peak slip; beyond it, the first standard colour.
uint32_t SlipColour(const Wheel& wheel)
{
    if (wheel.slipDisplay > wheel.peakSlip)
        return MakeColour(StandardColours[0]);
    // A tyre without a peak slip (never built) shows no slip.
    const float b = wheel.peakSlip > 0 ? std::clamp(wheel.slipDisplay / wheel.peakSlip, 0.0f, 1.0f) : 0.0f;
    return MakeColour(0, static_cast<int>(std::lround(b * 255)), static_cast<int>(std::lround((1 - b) * 255)));
}

} // namespace

int DrawShadedBox(const Vec3& from, const Vec3& vector, float scale, uint32_t sideColour, uint32_t endColour)
{
    const Vec3 along = (scale > 0 ? 1 / scale : 1.0f) * vector;
    const float length = std::sqrt(LengthSquared(along));
    if (!(length > 1e-4f))
        return 0;
    const Vec3 unit = (1 / length) * along;
    const Vec3 reference = std::fabs(unit.z) > 0.7f ? Vec3{0, 1, 0} : Vec3{0, 0, 1};
    Vec3 a = Cross(unit, reference);
    a = (BoxHalfWidth / std::sqrt(LengthSquared(a))) * a;
    const Vec3 b = BoxHalfWidth * Cross(unit, (1 / BoxHalfWidth) * a);
    const Vec3 to = from + along;
    AddBoxFace(from + a + b, to + a + b, to + a - b, from + a - b, sideColour);
    AddBoxFace(from - a + b, to - a + b, to - a - b, from - a - b, sideColour);
    AddBoxFace(from + a + b, to + a + b, to - a + b, from - a + b, endColour);
    AddBoxFace(from + a - b, to + a - b, to - a - b, from - a - b, endColour);
    return 1;
}

int DrawWheelStateBox(const Wheel& wheel, const Vec3& from, const Vec3& vector, float scale)
{
    const uint32_t endColour =
        wheel.travel != wheel.maxTravel ? MakeColour(CompressedColour) : MakeColour(StandardColours[0]);
    return DrawShadedBox(from, vector, scale, SlipColour(wheel), endColour);
}

int DrawCarForces(const CarObject& car)
{
    const float scale = std::max(car.mass, 1.0f) * ForcePerMetreAndKg;
    ResetWorldMatrix();
    ResetViewMatrix();
    BeginWorldBatch(CreateMaterial(nullptr, 0, 0, 0, 0, nullptr));
    int drawn = 0;
    for (int i = 0; i < car.wheelCount; i++) {
        const Wheel& wheel = car.wheels[i];
        const Vec3 patch = wheel.patchPoint + Vec3{0, 0, PatchLift};
        drawn += DrawWheelStateBox(wheel, ViewPoint(car, patch), ViewDirection(wheel.wheelForce), scale);
    }
    for (const AeroPoint& point : car.aero) {
        const Vec3 force = point.force + point.wheelShare;
        drawn += DrawShadedBox(ViewPoint(car, Rotate(car.rotation, point.position)), ViewDirection(force), scale,
                               MakeColour(StandardColours[AeroSideColour]), MakeColour(StandardColours[AeroEndColour]));
    }
    EndWorldBatch();
    SetViewMatrix(ViewState.viewMatrix);
    return drawn;
}
