// The wheels' frames for the tyre model in lanes of either width (four for
// one car's wheels, eight for two cars'): each wheel steered about its
// steering axis and its spin axis leaned by the tread's lateral shear, and
// where its tread meets the ground. Defined here so that a step's build
// for either width takes them into its own body (tyre_frames.cpp for the
// car step's own calls).
#pragma once

#include "vehicle/local.h"

constexpr float CamberContactShift = 0.866f;      // |camber| past which the contact shift shrinks (30 degrees)
constexpr float CamberShiftFade = 7.4626865f;     // 1 / (1 - 0.866): the shift falls to nothing lying flat
constexpr float LeastAcrossSquared = 1e-12f;      // below, the spin axis stands along the ground normal

// The forms here are forced inline into the phase that calls them, an
// eight-lane one into a phase built for AVX (lane_vectors.h).

// v turned by the angle (sine, cosine) about the unit axis a, lane by lane.
template <int Count>
[[gnu::always_inline]] inline LaneVec3<Count> TurnAboutLanes(const LaneVec3<Count>& a,
                                                             const LanesOfCount<Count>& sine,
                                                             const LanesOfCount<Count>& cosine,
                                                             const LaneVec3<Count>& v)
{
    const LanesOfCount<Count> k = Mul(Sub(LaneShape<Count>::Of(1), cosine), Dot(a, v));
    return Add(Add(Mul(cosine, v), Mul(sine, Cross(a, v))), Mul(k, a));
}

// The frames for the hubs in the world's axes plus the cars'
// displacement (hubPosition), R each lane's car's rotation: the travel and
// steering axes, the tyre's lowest point and its spin axis.
template <int Count>
[[gnu::always_inline]] inline void PlaceTyreFrameLanes(const WheelGeometryLanesOf<Count>& g,
                                                       const WheelStateLanesOf<Count>& state,
                                                       const TyreConstantLanesOf<Count>& tyre,
                                                       const LaneRotation<Count>& R,
                                                       const LaneVec3<Count>& hubPosition,
                                                       TyreFrameLanesOf<Count>& frame)
{
    using Shape = LaneShape<Count>;
    using Lanes = LanesOfCount<Count>;
    // The spin axis leaned by the tread's lateral shear.
    const Lanes lean = Mul(Mul(state.lateralDeflection, Shape::Of(0.5f)), tyre.inverseTyreRadius);
    const Lanes leanSquared = Mul(lean, lean);
    const Lanes upstanding = Less(leanSquared, Shape::Of(1));
    const Lanes upright = Sqrt(Both(upstanding, Sub(Shape::Of(1), leanSquared)));
    const LaneVec3<Count>& spinAxis = g.spinAxis;
    const LaneVec3<Count> leaned = {Sub(Mul(upright, spinAxis.x), Mul(lean, spinAxis.z)), spinAxis.y,
                                    Add(Mul(lean, spinAxis.x), Mul(upright, spinAxis.z))};

    // The steering angle's sine and cosine by the core's short series
    // (steering and toe angles stay well inside its range); an angle beyond
    // it takes the core's full one in double (0 in the series' lanes).
    const Lanes angle = state.steerAngle;
    const Lanes wide =
        Either(Greater(angle, Shape::Of(SmallAngleMost)), Less(angle, Shape::Of(-SmallAngleMost)));
    Lanes sine, cosine;
    SmallAngleSinCosLanes(Select(wide, Shape::Zero(), angle), sine, cosine);
    ForEachLane(LaneMaskBits(wide), Count, [&](int i) {
        double wideSine, wideCosine;
        ComputeSinCos(angle[i], wideSine, wideCosine);
        sine[i] = static_cast<float>(wideSine);
        cosine[i] = static_cast<float>(wideCosine);
    });

    // Steered wheels turn; the others keep their offset and axis.
    LaneVec3<Count> turnedOffset, turnedSpin;
    ForLanes(NotEqual(angle, Shape::Zero()), [&](auto steered) __attribute__((always_inline)) {
        turnedOffset = Select(steered, TurnAboutLanes<Count>(g.steerAxis, sine, cosine, g.hubOffset), g.hubOffset);
        turnedSpin = Select(steered, TurnAboutLanes<Count>(g.steerAxis, sine, cosine, leaned), leaned);
    });
    frame.travelAxis = RotateLanes(R, g.travelAxis);
    frame.steerAxis = RotateLanes(R, g.steerAxis);
    frame.centre = Add(hubPosition, RotateLanes(R, turnedOffset));
    frame.spinAxis = RotateLanes(R, turnedSpin);
}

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
    ForLanes(Less(cbSquared, one), [&](auto upright) __attribute__((always_inline)) {
        cosCamber = Select(upright, Sqrt(Select(upright, Sub(one, cbSquared), one)), Shape::Zero());
    });
    const Lanes fall = Sub(cosCamber, one);
    LaneVec3<Count> shift = Mul(ground.profileRadius, Add(Mul(Negate(cb), l), Mul(fall, N)));
    const Lanes halfWidth = ground.halfWidth;
    const Lanes lateralShift = AbsoluteLanes(Dot(l, shift));
    ForLanes(Greater(lateralShift, halfWidth), [&](auto held) __attribute__((always_inline)) {
        shift = Select(held, Mul(Div(halfWidth, Select(held, lateralShift, one)), shift), shift);
    });
    const Lanes absCb = AbsoluteLanes(cb);
    ForLanes(Greater(absCb, Shape::Of(CamberContactShift)), [&](auto fades) __attribute__((always_inline)) {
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

// The ground part of the frames from each wheel's ground contact (the
// state's, as the sub-step blends it) and the tread of its segment on the
// ground; groundedBits: the lanes whose ground probe found the ground.
template <int Count>
[[gnu::always_inline]] inline void MeetTreadsWithGround(const WheelStateLanesOf<Count>& state,
                                                        const TyreConstantLanesOf<Count>& c,
                                                        const TreadSegmentLanesOf<Count>& segment,
                                                        const int& groundedBits, TyreFrameLanesOf<Count>& frame)
{
    const GroundMeetingLanes<Count> ground = {state.groundNormal, state.groundPoint, c.tyreProfileRadius,
                                              c.halfTyreWidth,    c.nominalTread,    segment.treadDepth,
                                              groundedBits};
    MeetGroundLanes(ground, frame);
}
