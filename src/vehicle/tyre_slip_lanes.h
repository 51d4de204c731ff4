// The contact patch's slip for the lanes' tyres: the slip where the grip
// peaks, a sticking patch whose shear the tread carries round, and a
// rolling patch whose slip ratio and angle read the friction curves. A
// patch is worked out in all four lanes when any lane needs it, and each
// lane keeps the one its ground motion calls for. Phases of one
// (sub-)step of the tyres (tyre_lanes.cpp), written once over four lanes
// (one car's wheels) or eight (two cars'), and defined here so that the
// step's build for either width takes them into its own body, without a
// call and a choice of build for each.
#pragma once

#include "vehicle/tyre_lanes.h"

constexpr float PeakSlipPerRoot = 0.35f;          // the peak slip per unit of the curve's stiffness
constexpr float SmallestPeakSlip = 0.001f;         // the peak slip of a tyre without grip
constexpr float StickingFriction = 0.95f;         // of the friction limit, a sticking patch on hard ground
constexpr float CamberSlip = 0.1f;                // slip angle per unit of camber
constexpr float OneStepRelax = 0.2f, SubStepRelax = 0.05f;  // shear relaxation per (sub-)step
constexpr float SmallestSlip = 0.0001f;           // below, a rolling patch only relaxes its shear
constexpr float LeastSlidingSlip = 0.001f;        // curve slip above which part of the slip slides

// The phases are forced inline into the step that calls them, an
// eight-lane one into a step built for AVX (lane_vectors.h).

// What a patch leaves: the tread's shear, the friction and the slip read
// by displays, sounds and marks.
template <int Count>
struct PatchLanesOf {
    LanesOfCount<Count> longitudinalDeflection, lateralDeflection;
    LanesOfCount<Count> frictionCoefficient, frictionLimit;
    LanesOfCount<Count> combinedSlip, slipDisplay, slide;
    LanesOfCount<Count> force;
};

// Where slip x falls on each lane's curves of one spacing (the inverse of
// the spacing given): u = x / spacing, whether it lies on the first
// straight stretch or beyond the last sample, and the sample after it,
// 1..63 (1 for a lane on either end).
template <int Count>
struct CurvePlaceOf {
    LanesOfCount<Count> u, low, high, between;
    alignas(sizeof(LanesOfCount<Count>)) int sample[Count];
};
template <int Count>
[[gnu::always_inline]] inline CurvePlaceOf<Count> PlaceOnCurves(const LanesOfCount<Count>& x,
                                                                const LanesOfCount<Count>& inverseStep)
{
    using Shape = LaneShape<Count>;
    CurvePlaceOf<Count> place;
    place.u = Mul(x, inverseStep);
    place.low = LessOrEqual(place.u, Shape::Of(1));
    place.high = NotLess(place.u, Shape::Of(TyreCurveSamples));
    const LanesOfCount<Count> whole =
        Shape::Truncate(Select(Either(place.low, place.high), Shape::Of(1), place.u), place.sample);
    place.between = Sub(place.u, whole);
    return place;
}

// Each lane's curve sampled where place puts its slip, as SampleTyreCurve
// samples one: linear to the first sample, between samples, the last
// sample from the end on. The two samples about each lane's slip are read
// as one pair of floats, four lanes at a time.
template <int Count>
[[gnu::always_inline]] inline LanesOfCount<Count> SampleCurves(const TyreCurve* const curves[Count],
                                                               const CurvePlaceOf<Count>& place,
                                                               const LanesOfCount<Count>& first,
                                                               const LanesOfCount<Count>& last)
{
    using Shape = LaneShape<Count>;
    constexpr int Groups = Count / 4;
    FloatLanes befores[Groups], afters[Groups];
    for (int g = 0; g < Groups; g++) {
        FloatLanes pairs[4];
        for (int i = 0; i < 4; i++) {
            const float* pair = &curves[4 * g + i]->values[place.sample[4 * g + i] - 1];
            pairs[i] = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pair)));
        }
        const FloatLanes low = _mm_unpacklo_ps(pairs[0], pairs[1]), high = _mm_unpacklo_ps(pairs[2], pairs[3]);
        befores[g] = _mm_movelh_ps(low, high);
        afters[g] = _mm_movehl_ps(high, low);
    }
    const LanesOfCount<Count> before = Shape::OfGroups(befores), after = Shape::OfGroups(afters);
    const LanesOfCount<Count> between = Add(before, Mul(place.between, Sub(after, before)));
    return Select(place.low, Mul(place.u, first), Select(place.high, last, between));
}

// The longitudinal and lateral curves of each lane's pair at slip x: one
// place serves both where their samples are spaced alike (as they are).
template <int Count>
[[gnu::always_inline]] inline void SampleCurvePair(const TyreConstantLanesOf<Count>& c, const LanesOfCount<Count>& x,
                                                   LanesOfCount<Count>& along, LanesOfCount<Count>& across)
{
    const CurvePlaceOf<Count> place = PlaceOnCurves<Count>(x, c.alongInverseStep);
    along = SampleCurves<Count>(c.along, place, c.alongFirst, c.alongLast);
    if (LaneMaskBits(Equal(c.alongInverseStep, c.acrossInverseStep)) == EveryLaneBits<Count>)
        across = SampleCurves<Count>(c.across, place, c.acrossFirst, c.acrossLast);
    else
        across = SampleCurves<Count>(c.across, PlaceOnCurves<Count>(x, c.acrossInverseStep), c.acrossFirst,
                                     c.acrossLast);
}

// A sticking patch: its shear is carried round with the tread and relaxes
// as the tread leaves the patch; beyond the friction limit it slides.
template <int Count>
[[gnu::always_inline]] inline PatchLanesOf<Count> StickPatches(const TyreStepOf<Count>& t)
{
    using Shape = LaneShape<Count>;
    using Lanes = LanesOfCount<Count>;
    const WheelStateLanesOf<Count>& s = t.state;
    const TyreConstantLanesOf<Count>& c = t.tyre;
    const LaneVec3<Count>& f = t.frame.forward;
    const LaneVec3<Count>& l = t.frame.lateral;
    const Lanes kt = c.treadStiffness;
    const Lanes lo = Dot(f, s.patchDisplacement), la = Dot(l, s.patchDisplacement);
    const Lanes turned = Mul(t.rho, c.inverseTyreRadius);
    const LaneVec3<Count> P =
        Sub(Add(Mul(Mul(Negate(turned), la), l), Mul(Sub(t.rolled, Mul(lo, turned)), f)), t.motion);
    PatchLanesOf<Count> patch;
    patch.longitudinalDeflection = Add(Dot(P, f), lo);
    patch.lateralDeflection = Add(Dot(P, l), la);
    const Lanes flo = Mul(Mul(Shape::Of(2), kt), patch.longitudinalDeflection);
    const Lanes fla = Mul(kt, patch.lateralDeflection);
    const Lanes mu = Select(t.loose, Shape::Of(1), Shape::Of(StickingFriction));
    patch.frictionCoefficient = mu;
    Lanes limit = Mul(s.frictionLimit, mu);
    limit = Select(Greater(limit, c.shearForceCap), c.shearForceCap, limit);
    limit = Select(Greater(limit, Shape::Zero()), limit, Shape::Zero());
    patch.frictionLimit = limit;
    const Lanes squared = Add(Mul(flo, flo), Mul(fla, fla));
    const Lanes force = Sqrt(squared);
    ForLanes(Greater(squared, Mul(limit, limit)), [&](auto slides) __attribute__((always_inline)) {
        const Lanes scale = Div(limit, Select(slides, force, Shape::Of(1)));
        patch.slipDisplay = Select(slides, Mul(Shape::Of(2), s.peakSlip), Shape::Zero());
        patch.slide = Select(slides, Mul(Sub(force, limit), c.inverseTreadStiffness), Shape::Zero());
        patch.longitudinalDeflection =
            Select(slides, Mul(patch.longitudinalDeflection, scale), patch.longitudinalDeflection);
        patch.lateralDeflection = Select(slides, Mul(patch.lateralDeflection, scale), patch.lateralDeflection);
        patch.force = Select(slides, limit, force);
    });
    patch.combinedSlip = patch.slipDisplay;
    return patch;
}

// A rolling patch: slip ratio and slip angle give the friction from the
// curves; the tread's shear follows the force. rolls: the lanes that roll
// (the others must not divide by their ground motion).
template <int Count>
[[gnu::always_inline]] inline PatchLanesOf<Count> RollPatches(const TyreStepOf<Count>& t,
                                                              const LanesOfCount<Count>& rolls)
{
    using Shape = LaneShape<Count>;
    using Lanes = LanesOfCount<Count>;
    const WheelStateLanesOf<Count>& s = t.state;
    const TyreConstantLanesOf<Count>& c = t.tyre;
    const Lanes one = Shape::Of(1);
    const Lanes peak = s.peakSlip;
    const Lanes inverseMotion = Div(one, Select(rolls, t.groundMotion, one));
    const Lanes u = Sub(t.rolled, t.forwardMotion);
    Lanes sl = Mul(Mul(Shape::Of(2), u), inverseMotion);
    const Lanes sa =
        Sub(Mul(Negate(Dot(t.motion, t.frame.lateral)), inverseMotion), Mul(Shape::Of(CamberSlip), t.frame.camber));
    Lanes z = Sqrt(Add(Mul(sl, sl), Mul(sa, sa)));
    const Lanes inversePeak = Div(one, peak);
    // Past the peak the ratio loses its factor 2 smoothly (hard ground).
    const Lanes past = Without(Greater(z, peak), t.loose);
    if (LaneMaskBits(past)) {
        Lanes plain = Mul(u, inverseMotion);
        const Lanes over = Sub(z, peak);
        const Lanes s3 = Mul(Mul(over, inversePeak), Shape::Of(1.0f / 3));
        const Lanes eased =
            Add(Mul(Mul(Mul(Sub(plain, sl), Sub(Shape::Of(3), Mul(Shape::Of(2), s3))), s3), s3), sl);
        plain = Select(Less(over, Mul(Shape::Of(3), peak)), eased, plain);
        sl = Select(past, plain, sl);
        z = Select(past, Sqrt(Add(Mul(sl, sl), Mul(sa, sa))), z);
    }
    PatchLanesOf<Count> patch;
    patch.combinedSlip = z;
    Lanes slide = Mul(t.groundMotion, z);
    const Lanes twoPeak = Mul(Shape::Of(2), peak);
    patch.slipDisplay = Select(Less(z, twoPeak), z, twoPeak);
    const Lanes x = Mul(Mul(c.alongKnee, z), inversePeak);
    Lanes muAlong, muAcross;
    SampleCurvePair<Count>(c, x, muAlong, muAcross);
    const float relax = t.fullForm ? SubStepRelax : OneStepRelax;
    const float kept = 1 - relax;

    patch.frictionLimit = s.frictionLimit;
    ForLanes(GreaterOrEqual(z, Shape::Of(SmallestSlip)), [&](auto slipping) __attribute__((always_inline)) {
        const Lanes inverseZ = Div(one, Select(slipping, z, one));
        const Lanes share = Mul(sa, inverseZ);
        const Lanes mu = Add(Mul(Mul(Sub(muAcross, muAlong), share), share), muAlong);
        // The part of the slip the tread's shear does not take up is sliding.
        ForLanes(Greater(x, Shape::Of(LeastSlidingSlip)), [&](auto sliding) __attribute__((always_inline)) {
            const Lanes linear = Mul(Mul(x, c.alongFirst), c.alongInverseStep);
            slide = Select(sliding, Mul(slide, Div(Sub(linear, mu), Select(sliding, linear, one))), slide);
        });
        Lanes force = Mul(mu, s.frictionLimit);
        force = Select(Greater(force, c.shearForceCap), c.shearForceCap, force);
        const Lanes perSlip = Mul(Mul(force, inverseZ), c.inverseTreadStiffness);
        const Lanes relaxLanes = Shape::Of(relax), keptLanes = Shape::Of(kept);
        const Lanes lon = s.longitudinalDeflection, lat = s.lateralDeflection;
        patch.longitudinalDeflection =
            Select(slipping, Add(lon, Mul(Sub(Mul(Mul(perSlip, sl), Shape::Of(0.5f)), lon), relaxLanes)),
                   Mul(lon, keptLanes));
        patch.lateralDeflection =
            Select(slipping, Add(lat, Mul(Sub(Mul(perSlip, sa), lat), relaxLanes)), Mul(lat, keptLanes));
        patch.frictionCoefficient = Select(slipping, mu, muAlong);
        patch.slide = Select(slipping, slide, Shape::Zero());
        patch.force = Select(slipping, force, Shape::Zero());
    });
    return patch;
}

// The slip where the grip peaks, from the friction limit.
template <int Count, typename Mask>
[[gnu::always_inline]] inline void FindPeakSlips(TyreStepOf<Count>& t, Mask pressed)
{
    using Shape = LaneShape<Count>;
    using Lanes = LanesOfCount<Count>;
    WheelStateLanesOf<Count>& s = t.state;
    const TyreConstantLanesOf<Count>& c = t.tyre;
    Lanes peakRoot;
    ForLanes(Greater(c.treadStiffness, Shape::Zero()), [&](auto stiff) __attribute__((always_inline)) {
        peakRoot = Select(
            stiff, Mul(Mul(Mul(s.frictionLimit, Shape::Of(0.5f)), c.inverseTyreRadius), c.inverseTreadStiffness),
            Shape::Zero());
    });
    Lanes peak = Mul(Mul(Sqrt(peakRoot), c.alongStiffness), Shape::Of(PeakSlipPerRoot));
    ForLanes(GreaterOrEqual(peak, Shape::Of(SmallestPeakSlip)), [&](auto above) __attribute__((always_inline)) {
        peak = Select(above, peak, Shape::Of(SmallestPeakSlip));
    });
    s.peakSlip = Select(pressed, peak, s.peakSlip);
    s.curveSlip = Select(pressed, Select(t.loose, Mul(Shape::Of(2), peak), peak), s.curveSlip);
}

// The patch sticks below one turn per second of ground speed and rolls
// with slip above; sets the shear, slip and friction of either.
template <int Count, typename Mask>
[[gnu::always_inline]] inline void StickOrRollPatches(TyreStepOf<Count>& t, Mask pressed)
{
    using Shape = LaneShape<Count>;
    using Lanes = LanesOfCount<Count>;
    using Patch = PatchLanesOf<Count>;
    WheelStateLanesOf<Count>& s = t.state;
    const Lanes turn = Mul(Mul(Shape::Of(TwoPi), t.tyre.tyreRadius), Shape::Of(t.input.h));
    const Lanes sticks = Either(Either(Less(t.groundMotion, turn), Equal(s.patchLength, Shape::Zero())),
                                NotGreater(t.groundMotion, Shape::Zero()));
    const int stickingBits = LaneMaskBits(Both(pressed, sticks));
    const Lanes rolls = Without(pressed, sticks);
    Patch patch;
    if (!LaneMaskBits(rolls)) {
        patch = StickPatches<Count>(t);
    } else if (!stickingBits) {
        patch = RollPatches<Count>(t, rolls);
    } else {
        const Patch stuck = StickPatches<Count>(t), rolled = RollPatches<Count>(t, rolls);
        for (Lanes Patch::*field : {&Patch::longitudinalDeflection, &Patch::lateralDeflection,
                                    &Patch::frictionCoefficient, &Patch::frictionLimit, &Patch::combinedSlip,
                                    &Patch::slipDisplay, &Patch::slide, &Patch::force})
            patch.*field = Select(sticks, stuck.*field, rolled.*field);
    }
    const Mask p = pressed;
    s.longitudinalDeflection = Select(p, patch.longitudinalDeflection, s.longitudinalDeflection);
    s.lateralDeflection = Select(p, patch.lateralDeflection, s.lateralDeflection);
    s.frictionCoefficient = Select(p, patch.frictionCoefficient, s.frictionCoefficient);
    s.frictionLimit = Select(p, patch.frictionLimit, s.frictionLimit);
    s.combinedSlip = Select(p, patch.combinedSlip, s.combinedSlip);
    s.slipDisplay = Select(p, patch.slipDisplay, s.slipDisplay);
    s.slide = Select(p, patch.slide, s.slide);
    t.frictionForce = Select(p, patch.force, Shape::Zero());
}
