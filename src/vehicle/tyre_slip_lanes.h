// The contact patch's slip for the lanes' tyres: the slip where the grip
// peaks, a sticking patch whose shear the tread carries round, and a
// rolling patch whose slip ratio and angle read the friction curves. A
// patch is worked out in all four lanes when any lane needs it, and each
// lane keeps the one its ground motion calls for. Phases of one
// (sub-)step of the tyres (tyre_lanes.cpp), defined here so that the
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

// What a patch leaves: the tread's shear, the friction and the slip read
// by displays, sounds and marks.
struct PatchLanes {
    FloatLanes longitudinalDeflection, lateralDeflection;
    FloatLanes frictionCoefficient, frictionLimit;
    FloatLanes combinedSlip, slipDisplay, slide;
    FloatLanes force;
};

// Where slip x falls on each lane's curves of one spacing (the inverse of
// the spacing given): u = x / spacing, whether it lies on the first
// straight stretch or beyond the last sample, and the sample after it,
// 1..63 (1 for a lane on either end).
struct CurvePlace {
    FloatLanes u, low, high, between;
    alignas(16) int sample[WheelLaneCount];
};
inline CurvePlace PlaceOnCurves(FloatLanes x, FloatLanes inverseStep)
{
    CurvePlace place;
    place.u = Mul(x, inverseStep);
    place.low = LessOrEqual(place.u, LanesOf(1));
    place.high = NotLess(place.u, LanesOf(TyreCurveSamples));
    const __m128i sample = _mm_cvttps_epi32(Select(Either(place.low, place.high), LanesOf(1), place.u));
    _mm_store_si128(reinterpret_cast<__m128i*>(place.sample), sample);
    place.between = Sub(place.u, _mm_cvtepi32_ps(sample));
    return place;
}

// Each lane's curve sampled where place puts its slip, as SampleTyreCurve
// samples one: linear to the first sample, between samples, the last
// sample from the end on. The two samples about each lane's slip are read
// as one pair of floats.
inline FloatLanes SampleCurves(const TyreCurve* const curves[WheelLaneCount], const CurvePlace& place,
                               FloatLanes first, FloatLanes last)
{
    FloatLanes pairs[WheelLaneCount];
    for (int i = 0; i < WheelLaneCount; i++) {
        const float* pair = &curves[i]->values[place.sample[i] - 1];
        pairs[i] = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pair)));
    }
    const FloatLanes low = _mm_unpacklo_ps(pairs[0], pairs[1]), high = _mm_unpacklo_ps(pairs[2], pairs[3]);
    const FloatLanes before = _mm_movelh_ps(low, high), after = _mm_movehl_ps(high, low);
    const FloatLanes between = Add(before, Mul(place.between, Sub(after, before)));
    return Select(place.low, Mul(place.u, first), Select(place.high, last, between));
}

// The longitudinal and lateral curves of each lane's pair at slip x: one
// place serves both where their samples are spaced alike (as they are).
inline void SampleCurvePair(const TyreConstantLanes& c, FloatLanes x, FloatLanes& along, FloatLanes& across)
{
    const CurvePlace place = PlaceOnCurves(x, c.alongInverseStep);
    along = SampleCurves(c.along, place, c.alongFirst, c.alongLast);
    if (LaneMaskBits(Equal(c.alongInverseStep, c.acrossInverseStep)) == 0xF)
        across = SampleCurves(c.across, place, c.acrossFirst, c.acrossLast);
    else
        across = SampleCurves(c.across, PlaceOnCurves(x, c.acrossInverseStep), c.acrossFirst, c.acrossLast);
}

// A sticking patch: its shear is carried round with the tread and relaxes
// as the tread leaves the patch; beyond the friction limit it slides.
inline PatchLanes StickPatches(const TyreStep& t)
{
    const WheelStateLanes& s = t.lanes.state;
    const TyreConstantLanes& c = t.lanes.tyre;
    const Vec3Lanes& f = t.frame.forward;
    const Vec3Lanes& l = t.frame.lateral;
    const FloatLanes kt = c.treadStiffness;
    const FloatLanes lo = Dot(f, s.patchDisplacement), la = Dot(l, s.patchDisplacement);
    const FloatLanes turned = Mul(t.rho, c.inverseTyreRadius);
    const Vec3Lanes P = Sub(Add(Mul(Mul(Negate(turned), la), l), Mul(Sub(t.rolled, Mul(lo, turned)), f)), t.motion);
    PatchLanes patch;
    patch.longitudinalDeflection = Add(Dot(P, f), lo);
    patch.lateralDeflection = Add(Dot(P, l), la);
    const FloatLanes flo = Mul(Mul(LanesOf(2), kt), patch.longitudinalDeflection);
    const FloatLanes fla = Mul(kt, patch.lateralDeflection);
    const FloatLanes mu = Select(t.loose, LanesOf(1), LanesOf(StickingFriction));
    patch.frictionCoefficient = mu;
    FloatLanes limit = Mul(s.frictionLimit, mu);
    limit = Select(Greater(limit, c.shearForceCap), c.shearForceCap, limit);
    limit = Select(Greater(limit, ZeroLanes()), limit, ZeroLanes());
    patch.frictionLimit = limit;
    const FloatLanes squared = Add(Mul(flo, flo), Mul(fla, fla));
    const FloatLanes force = Sqrt(squared);
    ForLanes(Greater(squared, Mul(limit, limit)), [&](auto slides) {
        const FloatLanes scale = Div(limit, Select(slides, force, LanesOf(1)));
        patch.slipDisplay = Select(slides, Mul(LanesOf(2), s.peakSlip), ZeroLanes());
        patch.slide = Select(slides, Mul(Sub(force, limit), c.inverseTreadStiffness), ZeroLanes());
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
inline PatchLanes RollPatches(const TyreStep& t, FloatLanes rolls)
{
    const WheelStateLanes& s = t.lanes.state;
    const TyreConstantLanes& c = t.lanes.tyre;
    const FloatLanes one = LanesOf(1);
    const FloatLanes peak = s.peakSlip;
    const FloatLanes inverseMotion = Div(one, Select(rolls, t.groundMotion, one));
    const FloatLanes u = Sub(t.rolled, t.forwardMotion);
    FloatLanes sl = Mul(Mul(LanesOf(2), u), inverseMotion);
    const FloatLanes sa =
        Sub(Mul(Negate(Dot(t.motion, t.frame.lateral)), inverseMotion), Mul(LanesOf(CamberSlip), t.frame.camber));
    FloatLanes z = Sqrt(Add(Mul(sl, sl), Mul(sa, sa)));
    const FloatLanes inversePeak = Div(one, peak);
    // Past the peak the ratio loses its factor 2 smoothly (hard ground).
    const FloatLanes past = Without(Greater(z, peak), t.loose);
    if (LaneMaskBits(past)) {
        FloatLanes plain = Mul(u, inverseMotion);
        const FloatLanes over = Sub(z, peak);
        const FloatLanes s3 = Mul(Mul(over, inversePeak), LanesOf(1.0f / 3));
        const FloatLanes eased = Add(Mul(Mul(Mul(Sub(plain, sl), Sub(LanesOf(3), Mul(LanesOf(2), s3))), s3), s3), sl);
        plain = Select(Less(over, Mul(LanesOf(3), peak)), eased, plain);
        sl = Select(past, plain, sl);
        z = Select(past, Sqrt(Add(Mul(sl, sl), Mul(sa, sa))), z);
    }
    PatchLanes patch;
    patch.combinedSlip = z;
    FloatLanes slide = Mul(t.groundMotion, z);
    const FloatLanes twoPeak = Mul(LanesOf(2), peak);
    patch.slipDisplay = Select(Less(z, twoPeak), z, twoPeak);
    const FloatLanes x = Mul(Mul(c.alongKnee, z), inversePeak);
    FloatLanes muAlong, muAcross;
    SampleCurvePair(c, x, muAlong, muAcross);
    const float relax = t.fullForm ? SubStepRelax : OneStepRelax;
    const float kept = 1 - relax;

    patch.frictionLimit = s.frictionLimit;
    ForLanes(GreaterOrEqual(z, LanesOf(SmallestSlip)), [&](auto slipping) {
        const FloatLanes inverseZ = Div(one, Select(slipping, z, one));
        const FloatLanes share = Mul(sa, inverseZ);
        const FloatLanes mu = Add(Mul(Mul(Sub(muAcross, muAlong), share), share), muAlong);
        // The part of the slip the tread's shear does not take up is sliding.
        ForLanes(Greater(x, LanesOf(LeastSlidingSlip)), [&](auto sliding) {
            const FloatLanes linear = Mul(Mul(x, c.alongFirst), c.alongInverseStep);
            slide = Select(sliding, Mul(slide, Div(Sub(linear, mu), Select(sliding, linear, one))), slide);
        });
        FloatLanes force = Mul(mu, s.frictionLimit);
        force = Select(Greater(force, c.shearForceCap), c.shearForceCap, force);
        const FloatLanes perSlip = Mul(Mul(force, inverseZ), c.inverseTreadStiffness);
        const FloatLanes relaxLanes = LanesOf(relax), keptLanes = LanesOf(kept);
        const FloatLanes lon = s.longitudinalDeflection, lat = s.lateralDeflection;
        patch.longitudinalDeflection =
            Select(slipping, Add(lon, Mul(Sub(Mul(Mul(perSlip, sl), LanesOf(0.5f)), lon), relaxLanes)),
                   Mul(lon, keptLanes));
        patch.lateralDeflection =
            Select(slipping, Add(lat, Mul(Sub(Mul(perSlip, sa), lat), relaxLanes)), Mul(lat, keptLanes));
        patch.frictionCoefficient = Select(slipping, mu, muAlong);
        patch.slide = Select(slipping, slide, ZeroLanes());
        patch.force = Select(slipping, force, ZeroLanes());
    });
    return patch;
}

// The slip where the grip peaks, from the friction limit.
template <typename Mask>
void FindPeakSlips(TyreStep& t, Mask pressed)
{
    WheelStateLanes& s = t.lanes.state;
    const TyreConstantLanes& c = t.lanes.tyre;
    FloatLanes peakRoot;
    ForLanes(Greater(c.treadStiffness, ZeroLanes()), [&](auto stiff) {
        peakRoot = Select(stiff,
                          Mul(Mul(Mul(s.frictionLimit, LanesOf(0.5f)), c.inverseTyreRadius), c.inverseTreadStiffness),
                          ZeroLanes());
    });
    FloatLanes peak = Mul(Mul(Sqrt(peakRoot), c.alongStiffness), LanesOf(PeakSlipPerRoot));
    ForLanes(GreaterOrEqual(peak, LanesOf(SmallestPeakSlip)),
             [&](auto above) { peak = Select(above, peak, LanesOf(SmallestPeakSlip)); });
    s.peakSlip = Select(pressed, peak, s.peakSlip);
    s.curveSlip = Select(pressed, Select(t.loose, Mul(LanesOf(2), peak), peak), s.curveSlip);
}

// The patch sticks below one turn per second of ground speed and rolls
// with slip above; sets the shear, slip and friction of either.
template <typename Mask>
void StickOrRollPatches(TyreStep& t, Mask pressed)
{
    WheelStateLanes& s = t.lanes.state;
    const FloatLanes turn = Mul(Mul(LanesOf(TwoPi), t.lanes.tyre.tyreRadius), LanesOf(t.input.h));
    const FloatLanes sticks = Either(Either(Less(t.groundMotion, turn), Equal(s.patchLength, ZeroLanes())),
                                     NotGreater(t.groundMotion, ZeroLanes()));
    const int stickingBits = LaneMaskBits(Both(pressed, sticks));
    const FloatLanes rolls = Without(pressed, sticks);
    PatchLanes patch;
    if (!LaneMaskBits(rolls)) {
        patch = StickPatches(t);
    } else if (!stickingBits) {
        patch = RollPatches(t, rolls);
    } else {
        const PatchLanes stuck = StickPatches(t), rolled = RollPatches(t, rolls);
        auto pick = [&](FloatLanes PatchLanes::*field) { patch.*field = Select(sticks, stuck.*field, rolled.*field); };
        for (FloatLanes PatchLanes::*field :
             {&PatchLanes::longitudinalDeflection, &PatchLanes::lateralDeflection, &PatchLanes::frictionCoefficient,
              &PatchLanes::frictionLimit, &PatchLanes::combinedSlip, &PatchLanes::slipDisplay, &PatchLanes::slide,
              &PatchLanes::force})
            pick(field);
    }
    const Mask p = pressed;
    s.longitudinalDeflection = Select(p, patch.longitudinalDeflection, s.longitudinalDeflection);
    s.lateralDeflection = Select(p, patch.lateralDeflection, s.lateralDeflection);
    s.frictionCoefficient = Select(p, patch.frictionCoefficient, s.frictionCoefficient);
    s.frictionLimit = Select(p, patch.frictionLimit, s.frictionLimit);
    s.combinedSlip = Select(p, patch.combinedSlip, s.combinedSlip);
    s.slipDisplay = Select(p, patch.slipDisplay, s.slipDisplay);
    s.slide = Select(p, patch.slide, s.slide);
    t.frictionForce = Select(p, patch.force, ZeroLanes());
}

