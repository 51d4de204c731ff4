// The wheels' frames for the tyre model: each wheel steered about its
// steering axis and its spin axis leaned by the tread's lateral shear, one
// wheel alone or four side by side in SSE2 lanes. Both forms take the same
// single-precision operations in the same order, so a wheel's frame is the
// same bits either way (no fused multiply-adds: contraction is off).
#include "vehicle/local.h"

namespace {

// Sine and cosine of a steering angle: the core's short series within its
// range (steering and toe angles stay well inside it), the core's full one
// beyond.
void SteerSinCos(float angle, float& sine, float& cosine)
{
    if (angle > SmallAngleMost || angle < -SmallAngleMost) {
        double s, c;
        ComputeSinCos(angle, s, c);
        sine = static_cast<float>(s);
        cosine = static_cast<float>(c);
        return;
    }
    SmallAngleSinCos(angle, sine, cosine);
}

// v turned by the angle (sine, cosine) about the unit axis.
Vec3 TurnAbout(const Vec3& axis, float sine, float cosine, const Vec3& v)
{
    return cosine * v + sine * Cross(axis, v) + ((1 - cosine) * Dot(axis, v)) * axis;
}

// TurnAbout in lanes, term by term as above.
Vec3Lanes TurnAboutLanes(const Vec3Lanes& a, FloatLanes sine, FloatLanes cosine, const Vec3Lanes& v)
{
    const Vec3Lanes cross = {Sub(Mul(a.y, v.z), Mul(a.z, v.y)), Sub(Mul(a.z, v.x), Mul(a.x, v.z)),
                             Sub(Mul(a.x, v.y), Mul(a.y, v.x))};
    const FloatLanes dot = Add(Add(Mul(a.x, v.x), Mul(a.y, v.y)), Mul(a.z, v.z));
    const FloatLanes k = Mul(Sub(LanesOf(1), cosine), dot);
    return {Add(Add(Mul(cosine, v.x), Mul(sine, cross.x)), Mul(k, a.x)),
            Add(Add(Mul(cosine, v.y), Mul(sine, cross.y)), Mul(k, a.y)),
            Add(Add(Mul(cosine, v.z), Mul(sine, cross.z)), Mul(k, a.z))};
}

// The lanes written back into the first count frames' field.
void StoreFrameLanes(const Vec3Lanes& v, int count, Vec3 TyreFrame::*field, TyreFrame* frames)
{
    alignas(16) float x[4], y[4], z[4];
    StoreLanes(x, v.x);
    StoreLanes(y, v.y);
    StoreLanes(z, v.z);
    for (int i = 0; i < count; i++)
        (frames[i].*field) = {x[i], y[i], z[i]};
}

} // namespace

TyreFrame PlaceTyreFrame(const Wheel& wheel, const FloatMatrix& R, const Vec3& hubPosition)
{
    const float lean = wheel.lateralDeflection * 0.5f * wheel.inverseTyreRadius;
    const float leanSquared = lean * lean;
    const float upright = leanSquared < 1 ? std::sqrt(1 - leanSquared) : 0.0f;
    const Vec3 leaned = {upright * wheel.spinAxis.x - lean * wheel.spinAxis.z, wheel.spinAxis.y,
                         lean * wheel.spinAxis.x + upright * wheel.spinAxis.z};
    Vec3 offset = wheel.hubOffset, spinLocal = leaned;
    if (wheel.steerAngle != 0) {
        float s, c;
        SteerSinCos(wheel.steerAngle, s, c);
        offset = TurnAbout(wheel.steerAxis, s, c, offset);
        spinLocal = TurnAbout(wheel.steerAxis, s, c, spinLocal);
    }
    return {hubPosition + Rotate(R, offset), Rotate(R, spinLocal)};
}

void PlaceTyreFrames(const WheelFrameLanes& wheels, const FloatMatrix& R, int count, TyreFrame* frames)
{
    count = count < 4 ? count : 4;
    // The spin axis leaned by the tread's lateral shear.
    const FloatLanes lean = Mul(Mul(wheels.lateralDeflection, LanesOf(0.5f)), wheels.inverseTyreRadius);
    const FloatLanes leanSquared = Mul(lean, lean);
    const FloatLanes upstanding = Less(leanSquared, LanesOf(1));
    const FloatLanes upright = Sqrt(Both(upstanding, Sub(LanesOf(1), leanSquared)));
    const Vec3Lanes& spinAxis = wheels.spinAxis;
    const Vec3Lanes leaned = {Sub(Mul(upright, spinAxis.x), Mul(lean, spinAxis.z)), spinAxis.y,
                              Add(Mul(lean, spinAxis.x), Mul(upright, spinAxis.z))};

    // The steering angle's sine and cosine by the short series; an angle
    // beyond its range takes the core's (0 in the series' lanes).
    const FloatLanes angle = wheels.steerAngle;
    const FloatLanes wideMask =
        Either(Greater(angle, LanesOf(SmallAngleMost)), Less(angle, LanesOf(-SmallAngleMost)));
    FloatLanes sine, cosine;
    SmallAngleSinCosLanes(Select(wideMask, ZeroLanes(), angle), sine, cosine);
    if (const int wideBits = LaneMaskBits(wideMask)) {
        alignas(16) float angles[4], wideSine[4], wideCosine[4];
        StoreLanes(angles, angle);
        StoreLanes(wideSine, sine);
        StoreLanes(wideCosine, cosine);
        for (int i = 0; i < 4; i++)
            if (wideBits & (1 << i))
                SteerSinCos(angles[i], wideSine[i], wideCosine[i]);
        sine = LoadLanes(wideSine);
        cosine = LoadLanes(wideCosine);
    }

    // Steered wheels turn; the others keep their offset and axis.
    const FloatLanes steerMask = NotEqual(angle, ZeroLanes());
    const Vec3Lanes turnedOffset =
        Select(steerMask, TurnAboutLanes(wheels.steerAxis, sine, cosine, wheels.hubOffset), wheels.hubOffset);
    const Vec3Lanes turnedSpin = Select(steerMask, TurnAboutLanes(wheels.steerAxis, sine, cosine, leaned), leaned);

    const Vec3Lanes centre = Add(wheels.hubPosition, RotateLanes(R, turnedOffset));
    StoreFrameLanes(centre, count, &TyreFrame::centre, frames);
    StoreFrameLanes(RotateLanes(R, turnedSpin), count, &TyreFrame::spinAxis, frames);
}
