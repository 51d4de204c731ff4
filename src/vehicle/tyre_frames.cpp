// The wheels' frames for the tyre model, four side by side in SSE2 lanes
// (tyre_frame_lanes.h), in the build the step chooses; and where two cars'
// treads meet the ground, eight side by side in AVX lanes.
#include "vehicle/tyre_frame_lanes.h"

namespace {

// The forms below over either width are forced inline into the phase that
// calls them, an eight-lane one into a phase built for AVX (lane_vectors.h).

void PlaceTyreFramesIn(const WheelLanes& lanes, const RotationLanes& R, const Vec3Lanes& hubPosition,
                       TyreFrameLanes& frame)
{
    PlaceTyreFrameLanes<4>(lanes.geometry, lanes.state, lanes.tyre, R, hubPosition, frame);
}

void MeetGroundSideBySideIn(const WheelLanes& lanes, const TreadSegmentLanes& segment, TyreFrameLanes& frame)
{
    MeetTreadsWithGround<4>(lanes.state, lanes.tyre, segment, lanes.grounded.bits, frame);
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
