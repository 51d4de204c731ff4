// Inside the tyre model in lanes (tyre_lanes.cpp, with the phases of
// tyre_frame_lanes.h, tyre_patch_lanes.h, tyre_tread_lanes.h,
// tyre_slip_lanes.h and tyre_step_lanes.h): what one (sub-)step of the
// lanes' tyres works with, and the scalar parts it hands to
// tyre_forces.cpp.
#pragma once

#include "vehicle/local.h"

// Comparisons the lane phases take beside those of the core: a == b, and
// !(a > b) and !(a < b), which hold for a NaN as the scalar negations do.
inline FloatLanes Equal(FloatLanes a, FloatLanes b) { return _mm_cmpeq_ps(a, b); }
inline FloatLanes NotGreater(FloatLanes a, FloatLanes b) { return _mm_cmpngt_ps(a, b); }
inline FloatLanes NotLess(FloatLanes a, FloatLanes b) { return _mm_cmpnlt_ps(a, b); }

// What one (sub-)step of the lanes' tyres works with, in lanes of either
// width: the lanes' records and input, the wheels' frames on the ground,
// the tread segments on the ground, and what each phase hands the next
// (set by the phase that makes it, not before). Masks: lanes whose tread
// is pressed on the ground (the lanes the patch phases change), loose
// ground, flat tyres.
template <int Count>
struct TyreStepOf {
    using Lanes = LanesOfCount<Count>;
    TyreStepOf(WheelStateLanesOf<Count>& s, const TyreConstantLanesOf<Count>& c,
               const WheelGeometryLanesOf<Count>& g, TreadSegmentLanesOf<Count>& tread,
               const TyreLaneInputOf<Count>& in)
        : state(s), tyre(c), geometry(g), segment(tread), input(in)
    {
    }
    WheelStateLanesOf<Count>& state;
    const TyreConstantLanesOf<Count>& tyre;
    const WheelGeometryLanesOf<Count>& geometry;
    TreadSegmentLanesOf<Count>& segment;
    const TyreLaneInputOf<Count>& input;
    bool fullForm = false;  // sub-steps (alignment sum given), not the one-step form
    bool wears = false;     // the tread heats, wears and dirties (sub-steps, not a resimulation)
    TyreFrameLanesOf<Count> frame;
    Lanes pressed;
    int pressedBits = 0;
    Lanes loose, flat;
    Lanes rolled;                       // m the tread rolled this (sub-)step
    Lanes rho;                          // |rolled|
    Lanes slipMeasure;                  // the tread's shear that heats like load
    Lanes cleanliness;                  // a dirty tread grips less on a hard surface
    Lanes stripLoads[3];                // the three strips' loads of this (sub-)step
    Lanes strip;                        // their sum
    Lanes heatTotal;                    // J the rolling put into the tread and sidewalls
    LaneVec3<Count> motion;             // m the tyre's lowest point moved since the last (sub-)step
    Lanes forwardMotion, groundMotion;  // m along the rolling direction, and its size
    Lanes frictionForce;                // N, the patch's
    LaneVec3<Count> patchForce;         // N, world: the patch's force on the wheel
    int wornBits = 0;                   // treads worn through this (sub-)step
};

// The phases of the tread (tyre_tread_lanes.h) and of the patch's slip
// (tyre_slip_lanes.h) change only the lanes of pressed, the lanes whose
// tread is on the ground (a FloatLanes mask, or EveryLane).

// The scalar parts (tyre_forces.cpp).
// The rims against the surfaces their side probes found: a rim that
// reaches into its surface is pressed into it lane by lane, the others
// are free; rimPoint: where each rim's side is (m from the car's
// position). Adds the rims' forces to the wheels'.
void ContactRims(WheelLanes& lanes, const RigidBody& car, const Vec3Lanes& rimPoint, float inverseH);
// A contact's reaction on the body it touches: the force over h seconds
// taken off the body's impulse, at the contact's position.
void PushContactBody(RigidBody& body, const FixedVector& position, const Vec3& force, float h);
// Bent suspension and steering of lane i's wheel from its loads beyond its
// limits: a is its travel axis and spin its spin axis (world).
void DamageWheelSuspension(WheelLanes& lanes, int i, const FloatMatrix& R, const Vec3& a, const Vec3& spin, float h);
// Lane i's tread worn through: its tyre goes flat, and its step values
// follow.
void FlattenWornTyre(WheelLanes& lanes, int i);
