// The tread of the lanes' tyres: the segment on the ground, its three
// strips' grip by their temperature, the load spread across them, the heat
// of rolling, and the heat, wear and dirt of sliding. Each strip of the
// four wheels is one lane vector; the strips are taken one after the other
// where the scalar model sums or runs them in order. Phases of one
// (sub-)step of the tyres (tyre_lanes.cpp), defined here so that the
// step's build for either width takes them into its own body, without a
// call and a choice of build for each.
#pragma once

#include <cstddef>

#include "vehicle/tyre_lanes.h"

constexpr float TreadHeatPerLoad = 260.0f;        // heating of the tread strips per load, width and roll
constexpr float SidewallHeatPerLoad = 280.0f;     // heating of each sidewall per load and roll
constexpr float SidewallHeatRadiusShare = 0.015f; // of the tyre radius
constexpr float GripTemperatureWidth = 60.0f;     // K: half grip this far from the optimum temperature
constexpr float StripBaseShare = 0.02f;           // of the tyre width: the deflection the edge strips start at
constexpr float StripSpread = 1.6f;               // how fast the edge strips take load with deflection
constexpr float UnevenLoadGripLoss = 0.25f;       // grip lost per unit of the strips' load spread
constexpr float SlidingHeatShare = 0.00032f;      // of the sliding work that heats the running surface
constexpr float HardDirtLoss = 6e-8f;             // dirt rubbed off per friction, roll and strip area
constexpr float SlidingDirtLoss = 1e-6f;          // dirt rubbed off per joule slid and strip area
constexpr float LooseDirtGain = 4e-6f;            // dirt picked up per friction, depth, roll and strip area
constexpr float CleanDirt = 0.01f;                // dirt below this is none
constexpr float MostDirt = 0.16f;

// A segment is twelve floats in three rows of four: depths and the first
// bulk heat, the other bulk heats and two running surfaces, the last
// running surface, the sidewalls and the dirt.
static_assert(sizeof(TyreSegment) == 12 * sizeof(float) && offsetof(TyreSegment, treadHeat) == 3 * sizeof(float) &&
                  offsetof(TyreSegment, surfaceHeat) == 6 * sizeof(float) &&
                  offsetof(TyreSegment, sidewallHeat) == 9 * sizeof(float) &&
                  offsetof(TyreSegment, dirt) == 11 * sizeof(float),
              "a segment is read and written as three rows of four floats");

// The tread lanes as the segment's twelve floats in order.
constexpr size_t TreadFloat(int k) { return offsetof(TreadSegmentLanes, treadDepth) + k * sizeof(FloatLanes); }
static_assert(offsetof(TreadSegmentLanes, treadHeat) == TreadFloat(3) &&
                  offsetof(TreadSegmentLanes, surfaceHeat) == TreadFloat(6) &&
                  offsetof(TreadSegmentLanes, sidewallHeat) == TreadFloat(9) &&
                  offsetof(TreadSegmentLanes, dirt) == TreadFloat(11),
              "the tread lanes follow the segment's order");
inline FloatLanes* SegmentFloats(TreadSegmentLanes& tread) { return tread.treadDepth; }

// Lane i's floats written into its segment, and read from it.
inline void StoreSegmentLane(TreadSegmentLanes& tread, int i)
{
    const FloatLanes* floats = SegmentFloats(tread);
    float* out = reinterpret_cast<float*>(tread.segments[i]);
    for (int k = 0; k < 12; k++)
        out[k] = floats[k][i];
}
inline void LoadSegmentLane(TreadSegmentLanes& tread, int i)
{
    FloatLanes* floats = SegmentFloats(tread);
    const float* in = reinterpret_cast<const float*>(tread.segments[i]);
    for (int k = 0; k < 12; k++)
        floats[k][i] = in[k];
}

// The segments on the ground by the wheels' spin angles (remote: segment
// 0) into the tread lanes: a lane whose wheel turned onto another segment
// writes the one it leaves back and reads the new one.
inline void FindTreadSegments(WheelLanes& lanes, int remote)
{
    TreadSegmentLanes& tread = lanes.tread;
    __m128i index = _mm_setzero_si128();
    if (!remote) {
        // GroundSegmentIndex, lane by lane.
        const FloatLanes turns = Mul(Mul(LanesOf(16), lanes.state.spinAngle), LanesOf(1 / TwoPi));
        index = _mm_and_si128(_mm_cvttps_epi32(RoundFloatToNearestLanes(turns)),
                              _mm_set1_epi32(TyreSegmentCount - 1));
    }
    const __m128i held = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tread.index));
    const int same = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(index, held)));
    const int moved = tread.held ? ~same & 0xF : 0xF;
    if (!moved)
        return;
    // The segments left behind take their lanes back.
    if (tread.held)
        ForEachLane(moved, lanes.count, [&](int i) { StoreSegmentLane(tread, i); });
    _mm_storeu_si128(reinterpret_cast<__m128i*>(tread.index), index);
    for (int i = 0; i < WheelLaneCount; i++)
        tread.segments[i] = &lanes.wheels[i]->segments[tread.index[i]];
    tread.held = true;
    if (moved != 0xF) {
        ForEachLane(moved, WheelLaneCount, [&](int i) { LoadSegmentLane(tread, i); });
        return;
    }
    // Every segment anew: a row of four floats of each, turned into four
    // lane vectors.
    FloatLanes* floats = SegmentFloats(tread);
    for (int row = 0; row < 3; row++) {
        FloatLanes* out = floats + 4 * row;
        for (int i = 0; i < WheelLaneCount; i++)
            out[i] = _mm_loadu_ps(reinterpret_cast<const float*>(tread.segments[i]) + 4 * row);
        _MM_TRANSPOSE4_PS(out[0], out[1], out[2], out[3]);
    }
}


// The grip of each strip by its temperature T (heat over capacity c):
// phi = 0.5 / (((T - optimum) / 60)^2 + 1) + 0.5, with T's division folded
// into phi's: 0.5 (60 c)^2 / ((heat - optimum c)^2 + (60 c)^2). A strip
// without capacity grips fully.
inline void GripStrips(const TyreStep& t, FloatLanes phi[3])
{
    const TyreConstantLanes& c = t.lanes.tyre;
    for (int j = 0; j < 3; j++) {
        const FloatLanes capacity = Mul(Mul(c.treadHeatFactor, t.segment.treadDepth[j]), LanesOf(RubberHeat));
        const FloatLanes off = Sub(t.segment.treadHeat[j], Mul(c.optimumKelvin, capacity));
        const FloatLanes scale = Mul(LanesOf(GripTemperatureWidth), capacity);
        const FloatLanes scaleSquared = Mul(scale, scale);
        ForLanes(Greater(capacity, ZeroLanes()), [&](auto held) {
            const FloatLanes denominator = Select(held, Add(Mul(off, off), scaleSquared), LanesOf(1));
            const FloatLanes grip = Add(Div(Mul(LanesOf(0.5f), scaleSquared), denominator), LanesOf(0.5f));
            phi[j] = Select(held, grip, LanesOf(1));
        });
    }
}

// The middle strip takes the deflection, the edges more or less of it as
// the wheel leans.
template <typename Mask>
void SpreadStripLoads(TyreStep& t, Mask pressed)
{
    WheelStateLanes& s = t.lanes.state;
    const TyreConstantLanes& c = t.lanes.tyre;
    const FloatLanes deflection = s.tyreDeflection;
    const FloatLanes base = Mul(c.tyreWidth, LanesOf(StripBaseShare));
    const FloatLanes spread = Mul(Sub(deflection, base), LanesOf(StripSpread));
    const FloatLanes tilt = Mul(c.halfTyreWidth, t.frame.camber);
    const FloatLanes inner = Add(tilt, spread);
    const FloatLanes outer = Sub(spread, tilt);
    t.stripLoads[0] = Select(Greater(inner, ZeroLanes()), inner, ZeroLanes());
    t.stripLoads[1] = deflection;
    t.stripLoads[2] = Select(Greater(outer, ZeroLanes()), outer, ZeroLanes());
    for (int j = 0; j < 3; j++)
        s.stripLoad[j] = Select(pressed, t.stripLoads[j], s.stripLoad[j]);
}

// The heat that rolling with load and shear puts into the strips and
// sidewalls (heatTotal; 0 where the tread does not heat).
template <typename Mask>
void HeatRollingTyres(TyreStep& t, Mask pressed)
{
    const TyreConstantLanes& c = t.lanes.tyre;
    TreadSegmentLanes& segment = t.segment;
    const FloatLanes heats = Without(pressed, t.flat);
    const FloatLanes perLoad = Mul(Mul(Mul(c.heatingFactor, c.tyreWidth), t.rho), LanesOf(TreadHeatPerLoad));
    FloatLanes total = ZeroLanes();
    for (int j = 0; j < 3; j++) {
        const FloatLanes heat = Mul(Mul(Add(t.stripLoads[j], t.slipMeasure), segment.treadDepth[j]), perLoad);
        segment.treadHeat[j] = Select(heats, Add(segment.treadHeat[j], heat), segment.treadHeat[j]);
        total = Add(total, heat);
    }
    const FloatLanes perSide = Mul(Mul(Mul(t.rho, c.heatingFactor), LanesOf(SidewallHeatPerLoad)),
                                   Mul(c.tyreRadius, LanesOf(SidewallHeatRadiusShare)));
    const FloatLanes first = Mul(Add(t.slipMeasure, t.stripLoads[0]), perSide);
    const FloatLanes second = Mul(Add(t.slipMeasure, t.stripLoads[2]), perSide);
    segment.sidewallHeat[0] = Select(heats, Add(segment.sidewallHeat[0], first), segment.sidewallHeat[0]);
    segment.sidewallHeat[1] = Select(heats, Add(segment.sidewallHeat[1], second), segment.sidewallHeat[1]);
    t.heatTotal = Select(heats, Add(total, Add(first, second)), ZeroLanes());
}

// Less grip for a load spread unevenly (the loads' standard deviation
// over their mean); 0 without load.
inline FloatLanes WeighStripGrips(const TyreStep& t, const FloatLanes phi[3])
{
    const FloatLanes strip = t.strip;
    FloatLanes grip;
    ForLanes(Greater(strip, ZeroLanes()), [&](auto loaded) {
        const FloatLanes inverseStrip = Div(LanesOf(1), Select(loaded, strip, LanesOf(1)));
        const FloatLanes mean = Mul(strip, LanesOf(1.0f / 3));
        const FloatLanes d0 = Sub(t.stripLoads[0], mean), d1 = Sub(t.stripLoads[1], mean);
        const FloatLanes d2 = Sub(t.stripLoads[2], mean);
        const FloatLanes squares = Add(Add(Mul(d0, d0), Mul(d1, d1)), Mul(d2, d2));
        const FloatLanes unevenness = Mul(Mul(Sqrt(Mul(squares, LanesOf(1.0f / 6))), LanesOf(3)), inverseStrip);
        const FloatLanes weighted =
            Add(Add(Mul(phi[0], t.stripLoads[0]), Mul(phi[1], t.stripLoads[1])), Mul(phi[2], t.stripLoads[2]));
        const FloatLanes evenness = Sub(LanesOf(1), Mul(unevenness, LanesOf(UnevenLoadGripLoss)));
        const FloatLanes weightedGrip = Mul(Mul(weighted, t.lanes.tyre.groundGrip), inverseStrip);
        grip = Select(loaded, Mul(Mul(weightedGrip, evenness), t.cleanliness), ZeroLanes());
    });
    return grip;
}

// Sliding on hard ground heats the running surface, rubs dirt off and
// wears the tread (a worn-through tread goes flat: wornBits); a loose
// surface dirties the tread up to its depth.
template <typename Mask>
void WearTreads(TyreStep& t, Mask pressed)
{
    const TyreConstantLanes& c = t.lanes.tyre;
    const WheelStateLanes& s = t.lanes.state;
    TreadSegmentLanes& segment = t.segment;
    const FloatLanes inverseA = c.inverseTreadHeatFactor;
    FloatLanes dirt = segment.dirt;

    const FloatLanes depth = c.looseDepth;
    ForLanes(Both(t.loose, Less(dirt, depth)), [&](auto gains) {
        FloatLanes gained =
            Add(dirt, Mul(Mul(Mul(Mul(LanesOf(LooseDirtGain), inverseA), s.frictionLimit), depth), t.rho));
        gained = Select(Greater(gained, LanesOf(MostDirt)), LanesOf(MostDirt), gained);
        dirt = Select(gains, gained, dirt);
    });
    ForLanes(Without(NotEqual(segment.dirt, ZeroLanes()), t.loose), [&](auto rubs) {
        FloatLanes rubbed =
            Sub(dirt, Mul(Mul(Mul(Mul(LanesOf(HardDirtLoss), inverseA), s.frictionLimit), dirt), t.rho));
        rubbed = Select(Less(rubbed, LanesOf(CleanDirt)), ZeroLanes(), rubbed);
        dirt = Select(rubs, rubbed, dirt);
    });

    // The strips' sliding energies: the running surfaces' heat and the
    // treads' wear; the dirt, rubbed off strip by strip, one after the other.
    ForLanes(Both(Without(Without(pressed, t.loose), t.flat), Greater(t.strip, ZeroLanes())), [&](auto slides) {
        const FloatLanes perStrip = Div(Mul(t.frictionForce, s.slide), Select(slides, t.strip, LanesOf(1)));
        const FloatLanes dirtPerEnergy = Mul(LanesOf(SlidingDirtLoss), inverseA);
        FloatLanes below = ZeroLanes();
        for (int j = 0; j < 3; j++) {
            const FloatLanes e = Mul(t.stripLoads[j], perStrip);
            const FloatLanes heated =
                Add(segment.surfaceHeat[j], Mul(Mul(e, c.heatingFactor), LanesOf(SlidingHeatShare)));
            segment.surfaceHeat[j] = Select(slides, heated, segment.surfaceHeat[j]);
            FloatLanes cleaner = Sub(dirt, Mul(Mul(dirtPerEnergy, dirt), e));
            cleaner = Select(Less(cleaner, LanesOf(CleanDirt)), ZeroLanes(), cleaner);
            dirt = Select(slides, cleaner, dirt);
            if (!t.input.remote) {
                const FloatLanes worn = Sub(segment.treadDepth[j], Mul(e, c.wearFactor));
                const FloatLanes least = c.minimumTread;
                const FloatLanes through = Less(worn, least);
                segment.treadDepth[j] = Select(slides, Select(through, least, worn), segment.treadDepth[j]);
                below = Either(below, Both(slides, through));
            }
        }
        t.wornBits = LaneMaskBits(below);
    });
    segment.dirt = Select(pressed, dirt, segment.dirt);
}

