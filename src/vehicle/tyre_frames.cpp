// The wheels' frames for the tyre model, four side by side in SSE2 lanes:
// each wheel steered about its steering axis and its spin axis leaned by
// the tread's lateral shear, and where its tread meets the ground (also
// for two cars' wheels at once, eight side by side in AVX lanes).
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

// The forms below over either width are forced inline into the phase that
// calls them, an eight-lane one into a phase built for AVX (lane_vectors.h):
// the compiler's note on passing eight lanes, given at the file's end,
// cannot apply.
#pragma GCC diagnostic ignored "-Wpsabi"

// What meeting the ground reads beyond the frame's centre and spin axis,
// in lanes of either width: the ground contact the sub-step blends, the
// tread's profile and width, and its depth as the segment on the ground
// holds it.
template <int Count>
struct GroundMeetingLanes {
    const LaneVec3<Count>& normal;
    const LaneVec3<Count>& point;
    const LanesOfCount<Count>& profileRadius;
    const LanesOfCount<Count>& halfWidth;
    const LanesOfCount<Count>& nominalTread;
    const LanesOfCount<Count>* treadDepth;  // the three strips'
    const int& groundedBits;
};

// The ground part of a frame whose tread meets the ground in no lane.
template <int Count>
[[gnu::always_inline]] inline void LeaveGroundUnmet(TyreFrameLanesOf<Count>& frame)
{
    frame.forward = frame.lateral = frame.lowest = ZeroVec3Lanes<Count>();
    frame.camber = frame.reach = LaneShape<Count>::Zero();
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
// meet the ground are computed and left unused. Sets frame's ground part
// (normal, forward, lateral, camber, lowest, reach and meetBits) from its
// centre and spin axis, in lanes of either width.
template <int Count>
[[gnu::always_inline]] inline void MeetGroundLanes(const GroundMeetingLanes<Count>& ground,
                                                   TyreFrameLanesOf<Count>& frame)
{
    using Shape = LaneShape<Count>;
    using Lanes = LanesOfCount<Count>;
    const LaneVec3<Count>& N = ground.normal;
    frame.normal = N;
    const LaneVec3<Count>& S = frame.spinAxis;
    const LaneVec3<Count> across = Cross(N, S);
    const Lanes acrossSquared = Dot(across, across);
    frame.meetBits = ground.groundedBits & LaneMaskBits(Greater(acrossSquared, Shape::Of(LeastAcrossSquared)));
    if (!frame.meetBits) {
        LeaveGroundUnmet<Count>(frame);
        return;
    }
    // A lane that takes no side of a branch must not divide by 0 or take
    // the root of a negative there either (a trapped exception): it takes 1.
    const Lanes one = Shape::Of(1);
    const Lanes meetMask = Shape::OfBits(frame.meetBits);
    const LaneVec3<Count> f = Mul(Div(one, Sqrt(Select(meetMask, acrossSquared, one))), across);
    const LaneVec3<Count> l = Cross(f, N);
    const Lanes cb = Dot(S, N);
    const Lanes cbSquared = Mul(cb, cb);
    // The branches are forced inline: a lambda is not built for AVX, and an
    // eight-lane one takes its helpers only once inside the phase that is.
    Lanes cosCamber;
    ForLanes(Less(cbSquared, one), [&](auto upright) [[gnu::always_inline]] {
        cosCamber = Select(upright, Sqrt(Select(upright, Sub(one, cbSquared), one)), Shape::Zero());
    });
    const Lanes fall = Sub(cosCamber, one);
    LaneVec3<Count> shift = Mul(ground.profileRadius, Add(Mul(Negate(cb), l), Mul(fall, N)));
    const Lanes halfWidth = ground.halfWidth;
    const Lanes lateralShift = AbsoluteLanes(Dot(l, shift));
    ForLanes(Greater(lateralShift, halfWidth), [&](auto held) [[gnu::always_inline]] {
        shift = Select(held, Mul(Div(halfWidth, Select(held, lateralShift, one)), shift), shift);
    });
    const Lanes absCb = AbsoluteLanes(cb);
    ForLanes(Greater(absCb, Shape::Of(CamberContactShift)), [&](auto fades) [[gnu::always_inline]] {
        shift = Select(fades, Mul(Mul(Sub(one, absCb), Shape::Of(CamberShiftFade)), shift), shift);
    });
    const LaneVec3<Count> p0 = Add(frame.centre, shift);
    const Lanes* depth = ground.treadDepth;
    const Lanes meanTread = Mul(Add(Add(depth[0], depth[1]), depth[2]), Shape::Of(1.0f / 3));
    frame.forward = f;
    frame.lateral = l;
    frame.camber = cb;
    frame.lowest = p0;
    frame.reach = Add(Dot(N, Sub(ground.point, p0)), Sub(meanTread, ground.nominalTread));
}

void MeetGroundSideBySideIn(const WheelLanes& lanes, const TreadSegmentLanes& segment, TyreFrameLanes& frame)
{
    const TyreConstantLanes& c = lanes.tyre;
    const GroundMeetingLanes<4> ground = {lanes.state.groundNormal, lanes.state.groundPoint, c.tyreProfileRadius,
                                          c.halfTyreWidth, c.nominalTread, segment.treadDepth, lanes.grounded.bits};
    MeetGroundLanes(ground, frame);
}

// The paired form below is built for AVX alone.
#pragma GCC push_options
#pragma GCC target("avx")

// One car's half of the paired frames' ground part into its frame: the
// lanes 0 to 3 (second false) or 4 to 7. A car whose tread meets the
// ground in none of its lanes takes the ground part of one met alone.
template <bool Second>
[[gnu::always_inline]] inline void TakeGroundHalf(const TyreFrameLanesOf<8>& paired, TyreFrameLanes& frame)
{
    frame.meetBits = Second ? paired.meetBits >> 4 : paired.meetBits & 0xF;
    frame.normal = HalfVectorLanes<Second>(paired.normal);
    if (!frame.meetBits) {
        LeaveGroundUnmet<4>(frame);
        return;
    }
    frame.forward = HalfVectorLanes<Second>(paired.forward);
    frame.lateral = HalfVectorLanes<Second>(paired.lateral);
    frame.lowest = HalfVectorLanes<Second>(paired.lowest);
    frame.camber = HalfLanes<Second>(paired.camber);
    frame.reach = HalfLanes<Second>(paired.reach);
}

// Both cars' ground parts in eight lanes: their inputs joined, the form
// over either width, and each car's half back into its frame.
__attribute__((target("avx"), flatten)) void MeetGroundPairedIn(const WheelLanes& first,
                                                                const TreadSegmentLanes& firstSegment,
                                                                TyreFrameLanes& firstFrame, const WheelLanes& second,
                                                                const TreadSegmentLanes& secondSegment,
                                                                TyreFrameLanes& secondFrame)
{
    const TyreConstantLanes& a = first.tyre;
    const TyreConstantLanes& b = second.tyre;
    const LaneVec3<8> normal = JoinVectorLanes(first.state.groundNormal, second.state.groundNormal);
    const LaneVec3<8> point = JoinVectorLanes(first.state.groundPoint, second.state.groundPoint);
    PairedLanes treadDepth[3];
    for (int i = 0; i < 3; i++)
        treadDepth[i] = JoinLanes(firstSegment.treadDepth[i], secondSegment.treadDepth[i]);
    const PairedLanes profileRadius = JoinLanes(a.tyreProfileRadius, b.tyreProfileRadius);
    const PairedLanes halfWidth = JoinLanes(a.halfTyreWidth, b.halfTyreWidth);
    const PairedLanes nominalTread = JoinLanes(a.nominalTread, b.nominalTread);
    const int groundedBits = first.grounded.bits | second.grounded.bits << 4;
    const GroundMeetingLanes<8> ground = {normal,       point,      profileRadius, halfWidth,
                                          nominalTread, treadDepth, groundedBits};
    TyreFrameLanesOf<8> frame;
    frame.spinAxis = JoinVectorLanes(firstFrame.spinAxis, secondFrame.spinAxis);
    frame.centre = JoinVectorLanes(firstFrame.centre, secondFrame.centre);
    MeetGroundLanes(ground, frame);
    TakeGroundHalf<false>(frame, firstFrame);
    TakeGroundHalf<true>(frame, secondFrame);
}

#pragma GCC pop_options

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

void MeetGroundSideBySidePaired(const WheelLanes& first, const TreadSegmentLanes& firstSegment,
                                TyreFrameLanes& firstFrame, const WheelLanes& second,
                                const TreadSegmentLanes& secondSegment, TyreFrameLanes& secondFrame)
{
    if (!WideLanesChosen) {
        MeetGroundSideBySide(first, firstSegment, firstFrame);
        MeetGroundSideBySide(second, secondSegment, secondFrame);
        return;
    }
    MeetGroundPairedIn(first, firstSegment, firstFrame, second, secondSegment, secondFrame);
}
