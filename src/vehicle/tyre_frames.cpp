// The wheels' frames for the tyre model, four side by side in SSE2 lanes:
// each wheel steered about its steering axis and its spin axis leaned by
// the tread's lateral shear, and where its tread meets the ground.
#include "vehicle/local.h"

namespace {

constexpr float CamberContactShift = 0.866f;      // |camber| past which the contact shift shrinks (30 degrees)
constexpr float CamberShiftFade = 7.4626865f;     // 1 / (1 - 0.866): the shift falls to nothing lying flat
constexpr float LeastAcrossSquared = 1e-12f;      // below, the spin axis stands along the ground normal

// v turned by the angle (sine, cosine) about the unit axis a, lane by lane.
Vec3Lanes TurnAboutLanes(const Vec3Lanes& a, FloatLanes sine, FloatLanes cosine, const Vec3Lanes& v)
{
    const FloatLanes k = Mul(Sub(LanesOf(1), cosine), Dot(a, v));
    return Add(Add(Mul(cosine, v), Mul(sine, Cross(a, v))), Mul(k, a));
}

void PlaceTyreFramesIn(const WheelLanes& lanes, const RotationLanes& R, const Vec3Lanes& hubPosition,
                     TyreFrameLanes& frame)
{
    const WheelGeometryLanes& g = lanes.geometry;
    // The spin axis leaned by the tread's lateral shear.
    const FloatLanes lean = Mul(Mul(lanes.state.lateralDeflection, LanesOf(0.5f)), lanes.tyre.inverseTyreRadius);
    const FloatLanes leanSquared = Mul(lean, lean);
    const FloatLanes upstanding = Less(leanSquared, LanesOf(1));
    const FloatLanes upright = Sqrt(Both(upstanding, Sub(LanesOf(1), leanSquared)));
    const Vec3Lanes& spinAxis = g.spinAxis;
    const Vec3Lanes leaned = {Sub(Mul(upright, spinAxis.x), Mul(lean, spinAxis.z)), spinAxis.y,
                              Add(Mul(lean, spinAxis.x), Mul(upright, spinAxis.z))};

    // The steering angle's sine and cosine by the core's short series
    // (steering and toe angles stay well inside its range); an angle beyond
    // it takes the core's full one in double (0 in the series' lanes).
    const FloatLanes angle = lanes.state.steerAngle;
    const FloatLanes wide = Either(Greater(angle, LanesOf(SmallAngleMost)), Less(angle, LanesOf(-SmallAngleMost)));
    FloatLanes sine, cosine;
    SmallAngleSinCosLanes(Select(wide, ZeroLanes(), angle), sine, cosine);
    ForEachLane(LaneMaskBits(wide), WheelLaneCount, [&](int i) {
        double wideSine, wideCosine;
        ComputeSinCos(angle[i], wideSine, wideCosine);
        sine[i] = static_cast<float>(wideSine);
        cosine[i] = static_cast<float>(wideCosine);
    });

    // Steered wheels turn; the others keep their offset and axis.
    Vec3Lanes turnedOffset, turnedSpin;
    ForLanes(NotEqual(angle, ZeroLanes()), [&](auto steered) {
        turnedOffset = Select(steered, TurnAboutLanes(g.steerAxis, sine, cosine, g.hubOffset), g.hubOffset);
        turnedSpin = Select(steered, TurnAboutLanes(g.steerAxis, sine, cosine, leaned), leaned);
    });
    frame.travelAxis = RotateLanes(R, g.travelAxis);
    frame.steerAxis = RotateLanes(R, g.steerAxis);
    frame.centre = Add(hubPosition, RotateLanes(R, turnedOffset));
    frame.spinAxis = RotateLanes(R, turnedSpin);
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
// holds it. Each branch is a selection; the lanes whose tread does not
// meet the ground are computed and left unused.
void MeetGroundSideBySideIn(const WheelLanes& lanes, const TreadSegmentLanes& segment, TyreFrameLanes& frame)
{
    const Vec3Lanes& N = lanes.state.groundNormal;
    frame.normal = N;
    const Vec3Lanes& S = frame.spinAxis;
    const Vec3Lanes across = Cross(N, S);
    const FloatLanes acrossSquared = Dot(across, across);
    frame.meetBits = lanes.grounded.bits & LaneMaskBits(Greater(acrossSquared, LanesOf(LeastAcrossSquared)));
    if (!frame.meetBits) {
        frame.forward = frame.lateral = frame.lowest = ZeroVec3Lanes();
        frame.camber = frame.reach = ZeroLanes();
        return;
    }
    // A lane that takes no side of a branch must not divide by 0 or take
    // the root of a negative there either (a trapped exception): it takes 1.
    const FloatLanes one = LanesOf(1);
    const FloatLanes meetMask = LanesOfBits(frame.meetBits);
    const Vec3Lanes f = Mul(Div(one, Sqrt(Select(meetMask, acrossSquared, one))), across);
    const Vec3Lanes l = Cross(f, N);
    const FloatLanes cb = Dot(S, N);
    const FloatLanes cbSquared = Mul(cb, cb);
    FloatLanes cosCamber;
    ForLanes(Less(cbSquared, one), [&](auto upright) {
        cosCamber = Select(upright, Sqrt(Select(upright, Sub(one, cbSquared), one)), ZeroLanes());
    });
    const FloatLanes fall = Sub(cosCamber, one);
    const TyreConstantLanes& c = lanes.tyre;
    Vec3Lanes shift = Mul(c.tyreProfileRadius, Add(Mul(Negate(cb), l), Mul(fall, N)));
    const FloatLanes halfWidth = c.halfTyreWidth;
    const FloatLanes lateralShift = AbsoluteLanes(Dot(l, shift));
    ForLanes(Greater(lateralShift, halfWidth), [&](auto held) {
        shift = Select(held, Mul(Div(halfWidth, Select(held, lateralShift, one)), shift), shift);
    });
    const FloatLanes absCb = AbsoluteLanes(cb);
    ForLanes(Greater(absCb, LanesOf(CamberContactShift)), [&](auto fades) {
        shift = Select(fades, Mul(Mul(Sub(one, absCb), LanesOf(CamberShiftFade)), shift), shift);
    });
    const Vec3Lanes p0 = Add(frame.centre, shift);
    const FloatLanes meanTread =
        Mul(Add(Add(segment.treadDepth[0], segment.treadDepth[1]), segment.treadDepth[2]), LanesOf(1.0f / 3));
    const Vec3Lanes& point = lanes.state.groundPoint;
    frame.forward = f;
    frame.lateral = l;
    frame.camber = cb;
    frame.lowest = p0;
    frame.reach = Add(Dot(N, Sub(point, p0)), Sub(meanTread, c.nominalTread));
}

} // namespace

void PlaceTyreFrames(const WheelLanes& lanes, const RotationLanes& R, const Vec3Lanes& hubPosition,
                     TyreFrameLanes& frame)
{
    RunLanes<PlaceTyreFramesIn>(lanes, R, hubPosition, frame);
}

void MeetGroundSideBySide(const WheelLanes& lanes, const TreadSegmentLanes& segment, TyreFrameLanes& frame)
{
    RunLanes<MeetGroundSideBySideIn>(lanes, segment, frame);
}
