// The wheels' frames for the tyre model: each wheel steered about its
// steering axis and its spin axis leaned by the tread's lateral shear, and
// where its tread meets the ground, one wheel alone or four side by side in
// SSE2 lanes. Both forms take the same
// single-precision operations in the same order, so a wheel's frame is the
// same bits either way (no fused multiply-adds: contraction is off).
#include <cstddef>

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

constexpr float CamberContactShift = 0.866f;      // |camber| past which the contact shift shrinks (30 degrees)
constexpr float CamberShiftFade = 7.4626865f;     // 1 / (1 - 0.866): the shift falls to nothing lying flat
constexpr float LeastAcrossSquared = 1e-12f;      // below, the spin axis stands along the ground normal

// v turned by the angle (sine, cosine) about the unit axis.
Vec3 TurnAbout(const Vec3& axis, float sine, float cosine, const Vec3& v)
{
    return cosine * v + sine * Cross(axis, v) + ((1 - cosine) * Dot(axis, v)) * axis;
}

// TurnAbout in lanes, term by term as above.
Vec3Lanes TurnAboutLanes(const Vec3Lanes& a, FloatLanes sine, FloatLanes cosine, const Vec3Lanes& v)
{
    const FloatLanes k = Mul(Sub(LanesOf(1), cosine), Dot(a, v));
    return Add(Add(Mul(cosine, v), Mul(sine, Cross(a, v))), Mul(k, a));
}

// Three floats of each of the first count of four wheels into lanes, read
// four floats at a time from at(i) (the fourth float, the next field's, is
// dropped); lanes past count hold zeros.
template <typename At>
Vec3Lanes LoadVectorLanes(int count, At at)
{
    FloatLanes rows[4];
    for (int i = 0; i < 4; i++)
        rows[i] = i < count ? _mm_loadu_ps(at(i)) : ZeroLanes();
    _MM_TRANSPOSE4_PS(rows[0], rows[1], rows[2], rows[3]);
    return {rows[0], rows[1], rows[2]};
}

// The lanes written back into the first count frames' vector field, four
// floats at a time: the float after the vector takes the fourth lane.
void StoreFrameLanes(const Vec3Lanes& v, FloatLanes fourth, int count, Vec3 TyreFrame::*field, TyreFrame* frames)
{
    FloatLanes rows[4] = {v.x, v.y, v.z, fourth};
    _MM_TRANSPOSE4_PS(rows[0], rows[1], rows[2], rows[3]);
    for (int i = 0; i < count; i++)
        _mm_storeu_ps(&(frames[i].*field).x, rows[i]);
}

// The float after each frame field that four-float stores write.
static_assert(offsetof(TyreFrame, steerAxis) == offsetof(TyreFrame, travelAxis) + sizeof(Vec3) &&
                  offsetof(TyreFrame, centre) == offsetof(TyreFrame, steerAxis) + sizeof(Vec3) &&
                  offsetof(TyreFrame, spinAxis) == offsetof(TyreFrame, centre) + sizeof(Vec3) &&
                  offsetof(TyreFrame, forward) == offsetof(TyreFrame, spinAxis) + sizeof(Vec3) &&
                  offsetof(TyreFrame, camber) == offsetof(TyreFrame, forward) + sizeof(Vec3) &&
                  offsetof(TyreFrame, reach) == offsetof(TyreFrame, lateral) + sizeof(Vec3) &&
                  offsetof(TyreFrame, meets) == offsetof(TyreFrame, lowest) + sizeof(Vec3),
              "a frame's vectors are written four floats at a time");

// The lanes whose bit is set in bits (lane i: bit i) all ones, the others
// zero.
FloatLanes LanesOfBits(int bits)
{
    const __m128i laneBits = _mm_setr_epi32(1, 2, 4, 8);
    return _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(_mm_set1_epi32(bits), laneBits), laneBits));
}

// The tread's mean depth on the ground segment of each of the first count
// wheels.
FloatLanes MeanTreadLanes(const Wheel* wheels, int count, int remote)
{
    const Vec3Lanes strips = LoadVectorLanes(count, [&](int i) {
        return wheels[i].segments[GroundSegmentIndex(wheels[i], remote)].treadDepth;
    });
    return Mul(Add(Add(strips.x, strips.y), strips.z), LanesOf(1.0f / 3));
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
    TyreFrame frame;
    frame.travelAxis = Rotate(R, wheel.travelAxis);
    frame.steerAxis = Rotate(R, wheel.steerAxis);
    frame.centre = hubPosition + Rotate(R, offset);
    frame.spinAxis = Rotate(R, spinLocal);
    return frame;
}

TyreFrameLanes PlaceTyreFrames(const WheelFrameLanes& wheels, const FloatMatrix& R, int count, TyreFrame* frames)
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

    // All turned before the first store: a store into the frames could be
    // the rotation's memory for all the compiler knows, and would make it
    // load the rotation again.
    const Vec3Lanes travelAxis = RotateLanes(R, wheels.travelAxis), steerAxis = RotateLanes(R, wheels.steerAxis);
    const TyreFrameLanes placed = {Add(wheels.hubPosition, RotateLanes(R, turnedOffset)), RotateLanes(R, turnedSpin)};
    // Each vector's fourth float is the next vector's, written after it; the
    // spin axis's is the ground part's, which MeetGroundSideBySide writes.
    StoreFrameLanes(travelAxis, ZeroLanes(), count, &TyreFrame::travelAxis, frames);
    StoreFrameLanes(steerAxis, ZeroLanes(), count, &TyreFrame::steerAxis, frames);
    StoreFrameLanes(placed.centre, ZeroLanes(), count, &TyreFrame::centre, frames);
    StoreFrameLanes(placed.spinAxis, ZeroLanes(), count, &TyreFrame::spinAxis, frames);
    return placed;
}

// Whether the tread meets the ground: the rolling and lateral directions
// in the ground plane, the camber, and the contact point, which the
// tread's round profile moves across the tread and, either way the wheel
// leans, down towards the ground by the profile's curve. The profile is a
// circle of the profile radius whose centre lies that radius above the
// crown, along the wheel's radial direction at the contact, which is
// sqrt(1 - cb²) N - cb l; its lowest point along the ground normal N is
// therefore -cb l + (sqrt(1 - cb²) - 1) N times the radius from the crown.
// The fall is taken along N, not along the spin axis: along the axle it
// would slide the point sideways and leave a leaning tyre's contact about
// 2 cm high at a bike's 30 degree lean. A wheel lying flat on the ground
// has no rolling direction: its tread takes no part, the rim contact
// holds it.
void MeetGround(const Wheel& wheel, int remote, TyreFrame& frame)
{
    frame.meets = 0;
    const Vec3 N = wheel.ground.normal, S = frame.spinAxis;
    if (!wheel.ground.touching)
        return;
    const Vec3 across = Cross(N, S);
    const float acrossSquared = LengthSquared(across);
    if (!(acrossSquared > LeastAcrossSquared))
        return;
    frame.meets = 1;
    const Vec3 f = (1.0f / std::sqrt(acrossSquared)) * across;
    const Vec3 l = Cross(f, N);
    const float cb = Dot(S, N);
    const float cbSquared = cb * cb;
    const float cosCamber = cbSquared < 1 ? std::sqrt(1 - cbSquared) : 0.0f;
    Vec3 shift = wheel.tyreProfileRadius * ((-cb) * l + (cosCamber - 1) * N);
    const float halfWidth = wheel.halfTyreWidth;
    const float lateralShift = Absolute(Dot(l, shift));
    if (lateralShift > halfWidth)
        shift = (halfWidth / lateralShift) * shift;
    const float absCb = Absolute(cb);
    if (absCb > CamberContactShift)
        shift = ((1 - absCb) * CamberShiftFade) * shift;
    const Vec3 p0 = frame.centre + shift;
    const TyreSegment& segment = wheel.segments[GroundSegmentIndex(wheel, remote)];
    const float meanTread = (segment.treadDepth[0] + segment.treadDepth[1] + segment.treadDepth[2]) * (1.0f / 3);
    frame.forward = f;
    frame.lateral = l;
    frame.camber = cb;
    frame.lowest = p0;
    frame.reach = Dot(N, wheel.ground.point - p0) + (meanTread - wheel.nominalTread);
}

// MeetGround in lanes, step by step as above; each branch becomes a
// selection, and the lanes whose tread does not meet the ground are
// computed and left unused.
void MeetGroundSideBySide(const Wheel* wheels, const WheelLanes& geometry, const TyreFrameLanes& placed, int remote,
                          TyreFrame* frames)
{
    const int count = geometry.count;
    static_assert(offsetof(WheelContact, previousPoint) == offsetof(WheelContact, point) + sizeof(Vec3) &&
                      offsetof(WheelContact, previousNormal) == offsetof(WheelContact, normal) + sizeof(Vec3),
                  "a contact's point and normal are read four floats at a time");
    const Vec3Lanes N = LoadVectorLanes(count, [&](int i) { return &wheels[i].ground.normal.x; });
    const Vec3Lanes& S = placed.spinAxis;
    const Vec3Lanes across = Cross(N, S);
    const FloatLanes acrossSquared = Dot(across, across);
    const int acrossBits = LaneMaskBits(Greater(acrossSquared, LanesOf(LeastAcrossSquared)));
    int meetBits = 0;
    for (int i = 0; i < count; i++)
        if (wheels[i].ground.touching && (acrossBits >> i & 1))
            meetBits |= 1 << i;
    if (!meetBits) {
        for (int i = 0; i < count; i++)
            frames[i].meets = 0;
        return;
    }
    // A lane that takes no side of a branch must not divide by 0 or take
    // the root of a negative there either (a trapped exception): it takes 1.
    const FloatLanes one = LanesOf(1);
    const FloatLanes meetMask = LanesOfBits(meetBits);
    const Vec3Lanes f = Mul(Div(one, Sqrt(Select(meetMask, acrossSquared, one))), across);
    const Vec3Lanes l = Cross(f, N);
    const FloatLanes cb = Dot(S, N);
    const FloatLanes cbSquared = Mul(cb, cb);
    const FloatLanes upright = Less(cbSquared, one);
    const FloatLanes cosCamber = Select(upright, Sqrt(Select(upright, Sub(one, cbSquared), one)), ZeroLanes());
    const FloatLanes negativeCb = _mm_xor_ps(cb, LanesOf(-0.0f));
    const FloatLanes fall = Sub(cosCamber, one);
    Vec3Lanes shift = Mul(geometry.tyreProfileRadius, Add(Mul(negativeCb, l), Mul(fall, N)));
    const FloatLanes halfWidth = geometry.halfTyreWidth;
    const FloatLanes lateralShift = AbsoluteLanes(Dot(l, shift));
    const FloatLanes held = Greater(lateralShift, halfWidth);
    shift = Select(held, Mul(Div(halfWidth, Select(held, lateralShift, one)), shift), shift);
    const FloatLanes absCb = AbsoluteLanes(cb);
    shift = Select(Greater(absCb, LanesOf(CamberContactShift)),
                   Mul(Mul(Sub(one, absCb), LanesOf(CamberShiftFade)), shift), shift);
    const Vec3Lanes p0 = Add(placed.centre, shift);
    const FloatLanes meanTread = MeanTreadLanes(wheels, count, remote);
    const Vec3Lanes point = LoadVectorLanes(count, [&](int i) { return &wheels[i].ground.point.x; });
    const FloatLanes reach = Add(Dot(N, Sub(point, p0)), Sub(meanTread, geometry.nominalTread));
    StoreFrameLanes(f, cb, count, &TyreFrame::forward, frames);
    StoreFrameLanes(l, reach, count, &TyreFrame::lateral, frames);
    // The fourth float is the meets flag's, written again below.
    StoreFrameLanes(p0, ZeroLanes(), count, &TyreFrame::lowest, frames);
    for (int i = 0; i < count; i++)
        frames[i].meets = meetBits >> i & 1;
}
