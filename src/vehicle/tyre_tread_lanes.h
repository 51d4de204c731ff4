// The tread of the lanes' tyres: the segment on the ground, its three
// strips' grip by their temperature, the load spread across them, the heat
// of rolling, and the heat, wear and dirt of sliding. Each strip of the
// wheels is one lane vector; the strips are taken one after the other
// where the scalar model sums or runs them in order. Phases of one
// (sub-)step of the tyres (tyre_lanes.cpp), written once over four lanes
// (one car's wheels) or eight (two cars'), and defined here so that the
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
template <int Count>
constexpr size_t TreadFloat(int k)
{
    return offsetof(TreadSegmentLanesOf<Count>, treadDepth) + k * sizeof(LanesOfCount<Count>);
}
template <int Count>
constexpr bool TreadLanesInSegmentOrder()
{
    using Tread = TreadSegmentLanesOf<Count>;
    return offsetof(Tread, treadHeat) == TreadFloat<Count>(3) && offsetof(Tread, surfaceHeat) == TreadFloat<Count>(6) &&
           offsetof(Tread, sidewallHeat) == TreadFloat<Count>(9) && offsetof(Tread, dirt) == TreadFloat<Count>(11);
}
static_assert(TreadLanesInSegmentOrder<4>() && TreadLanesInSegmentOrder<8>(),
              "the tread lanes follow the segment's order");
template <int Count>
[[gnu::always_inline]] inline LanesOfCount<Count>* SegmentFloats(TreadSegmentLanesOf<Count>& tread)
{
    return tread.treadDepth;
}

// The phases are forced inline into the step that calls them, an
// eight-lane one into a step built for AVX (lane_vectors.h).

// Lane i's floats written into its segment, and read from it.
template <int Count>
[[gnu::always_inline]] inline void StoreSegmentLane(TreadSegmentLanesOf<Count>& tread, int i)
{
    const LanesOfCount<Count>* floats = SegmentFloats(tread);
    float* out = reinterpret_cast<float*>(tread.segments[i]);
    for (int k = 0; k < 12; k++)
        out[k] = floats[k][i];
}
template <int Count>
[[gnu::always_inline]] inline void LoadSegmentLane(TreadSegmentLanesOf<Count>& tread, int i)
{
    LanesOfCount<Count>* floats = SegmentFloats(tread);
    const float* in = reinterpret_cast<const float*>(tread.segments[i]);
    for (int k = 0; k < 12; k++)
        floats[k][i] = in[k];
}

// The segments on the ground by the wheels' spin angles (remote: segment
// 0) into the tread lanes: a lane whose wheel turned onto another segment
// writes the one it leaves back and reads the new one. wheels: each
// lane's wheel; realBits: the lanes of the cars' own wheels, the only ones
// written back (the lanes past a car's wheel count repeat its last wheel).
template <int Count>
[[gnu::always_inline]] inline void FindTreadSegments(TreadSegmentLanesOf<Count>& tread, Wheel* const* wheels,
                                                     int realBits, const LanesOfCount<Count>& spinAngle, int remote)
{
    using Shape = LaneShape<Count>;
    using Lanes = LanesOfCount<Count>;
    constexpr int Groups = Count / 4;  // of four lanes, each one SSE2 register of indices
    __m128i index[Groups];
    for (int g = 0; g < Groups; g++)
        index[g] = _mm_setzero_si128();
    if (!remote) {
        // GroundSegmentIndex, lane by lane.
        const Lanes turns = Mul(Mul(Shape::Of(16), spinAngle), Shape::Of(1 / TwoPi));
        const Lanes rounded = RoundFloatToNearestLanes(turns);
        for (int g = 0; g < Groups; g++)
            index[g] = _mm_and_si128(_mm_cvttps_epi32(Shape::Group(rounded, g)), _mm_set1_epi32(TyreSegmentCount - 1));
    }
    int same = 0;
    for (int g = 0; g < Groups; g++) {
        const __m128i held = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tread.index + 4 * g));
        same |= _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(index[g], held))) << 4 * g;
    }
    constexpr int every = EveryLaneBits<Count>;
    const int moved = tread.held ? ~same & every : every;
    if (!moved)
        return;
    // The segments left behind take their lanes back.
    if (tread.held)
        ForEachLane(moved & realBits, Count, [&](int i) { StoreSegmentLane(tread, i); });
    for (int g = 0; g < Groups; g++)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(tread.index + 4 * g), index[g]);
    for (int i = 0; i < Count; i++)
        tread.segments[i] = &wheels[i]->segments[tread.index[i]];
    tread.held = true;
    if (moved != every) {
        ForEachLane(moved, Count, [&](int i) { LoadSegmentLane(tread, i); });
        return;
    }
    // Every segment anew: a row of four floats of each, turned into four
    // lane vectors, four lanes at a time.
    Lanes* floats = SegmentFloats(tread);
    for (int row = 0; row < 3; row++) {
        FloatLanes groups[4][Groups];
        for (int g = 0; g < Groups; g++) {
            FloatLanes v[4];
            for (int i = 0; i < 4; i++)
                v[i] = _mm_loadu_ps(reinterpret_cast<const float*>(tread.segments[4 * g + i]) + 4 * row);
            _MM_TRANSPOSE4_PS(v[0], v[1], v[2], v[3]);
            for (int k = 0; k < 4; k++)
                groups[k][g] = v[k];
        }
        for (int k = 0; k < 4; k++)
            floats[4 * row + k] = Shape::OfGroups(groups[k]);
    }
}

// The grip of each strip by its temperature T (heat over capacity c):
// phi = 0.5 / (((T - optimum) / 60)^2 + 1) + 0.5, with T's division folded
// into phi's: 0.5 (60 c)^2 / ((heat - optimum c)^2 + (60 c)^2). A strip
// without capacity grips fully.
template <int Count>
[[gnu::always_inline]] inline void GripStrips(const TyreStepOf<Count>& t, LanesOfCount<Count> phi[3])
{
    using Shape = LaneShape<Count>;
    using Lanes = LanesOfCount<Count>;
    const TyreConstantLanesOf<Count>& c = t.tyre;
    for (int j = 0; j < 3; j++) {
        const Lanes capacity = Mul(Mul(c.treadHeatFactor, t.segment.treadDepth[j]), Shape::Of(RubberHeat));
        const Lanes off = Sub(t.segment.treadHeat[j], Mul(c.optimumKelvin, capacity));
        const Lanes scale = Mul(Shape::Of(GripTemperatureWidth), capacity);
        const Lanes scaleSquared = Mul(scale, scale);
        ForLanes(Greater(capacity, Shape::Zero()), [&](auto held) __attribute__((always_inline)) {
            const Lanes denominator = Select(held, Add(Mul(off, off), scaleSquared), Shape::Of(1));
            const Lanes grip = Add(Div(Mul(Shape::Of(0.5f), scaleSquared), denominator), Shape::Of(0.5f));
            phi[j] = Select(held, grip, Shape::Of(1));
        });
    }
}

// The middle strip takes the deflection, the edges more or less of it as
// the wheel leans.
template <int Count, typename Mask>
[[gnu::always_inline]] inline void SpreadStripLoads(TyreStepOf<Count>& t, Mask pressed)
{
    using Shape = LaneShape<Count>;
    using Lanes = LanesOfCount<Count>;
    WheelStateLanesOf<Count>& s = t.state;
    const TyreConstantLanesOf<Count>& c = t.tyre;
    const Lanes deflection = s.tyreDeflection;
    const Lanes base = Mul(c.tyreWidth, Shape::Of(StripBaseShare));
    const Lanes spread = Mul(Sub(deflection, base), Shape::Of(StripSpread));
    const Lanes tilt = Mul(c.halfTyreWidth, t.frame.camber);
    const Lanes inner = Add(tilt, spread);
    const Lanes outer = Sub(spread, tilt);
    t.stripLoads[0] = Select(Greater(inner, Shape::Zero()), inner, Shape::Zero());
    t.stripLoads[1] = deflection;
    t.stripLoads[2] = Select(Greater(outer, Shape::Zero()), outer, Shape::Zero());
    for (int j = 0; j < 3; j++)
        s.stripLoad[j] = Select(pressed, t.stripLoads[j], s.stripLoad[j]);
}

// The heat that rolling with load and shear puts into the strips and
// sidewalls (heatTotal; 0 where the tread does not heat).
template <int Count, typename Mask>
[[gnu::always_inline]] inline void HeatRollingTyres(TyreStepOf<Count>& t, Mask pressed)
{
    using Shape = LaneShape<Count>;
    using Lanes = LanesOfCount<Count>;
    const TyreConstantLanesOf<Count>& c = t.tyre;
    TreadSegmentLanesOf<Count>& segment = t.segment;
    const Lanes heats = Without(pressed, t.flat);
    const Lanes perLoad = Mul(Mul(Mul(c.heatingFactor, c.tyreWidth), t.rho), Shape::Of(TreadHeatPerLoad));
    Lanes total = Shape::Zero();
    for (int j = 0; j < 3; j++) {
        const Lanes heat = Mul(Mul(Add(t.stripLoads[j], t.slipMeasure), segment.treadDepth[j]), perLoad);
        segment.treadHeat[j] = Select(heats, Add(segment.treadHeat[j], heat), segment.treadHeat[j]);
        total = Add(total, heat);
    }
    const Lanes perSide = Mul(Mul(Mul(t.rho, c.heatingFactor), Shape::Of(SidewallHeatPerLoad)),
                              Mul(c.tyreRadius, Shape::Of(SidewallHeatRadiusShare)));
    const Lanes first = Mul(Add(t.slipMeasure, t.stripLoads[0]), perSide);
    const Lanes second = Mul(Add(t.slipMeasure, t.stripLoads[2]), perSide);
    segment.sidewallHeat[0] = Select(heats, Add(segment.sidewallHeat[0], first), segment.sidewallHeat[0]);
    segment.sidewallHeat[1] = Select(heats, Add(segment.sidewallHeat[1], second), segment.sidewallHeat[1]);
    t.heatTotal = Select(heats, Add(total, Add(first, second)), Shape::Zero());
}

// Less grip for a load spread unevenly (the loads' standard deviation
// over their mean); 0 without load.
template <int Count>
[[gnu::always_inline]] inline LanesOfCount<Count> WeighStripGrips(const TyreStepOf<Count>& t,
                                                                  const LanesOfCount<Count> phi[3])
{
    using Shape = LaneShape<Count>;
    using Lanes = LanesOfCount<Count>;
    const Lanes strip = t.strip;
    Lanes grip;
    ForLanes(Greater(strip, Shape::Zero()), [&](auto loaded) __attribute__((always_inline)) {
        const Lanes inverseStrip = Div(Shape::Of(1), Select(loaded, strip, Shape::Of(1)));
        const Lanes mean = Mul(strip, Shape::Of(1.0f / 3));
        const Lanes d0 = Sub(t.stripLoads[0], mean), d1 = Sub(t.stripLoads[1], mean);
        const Lanes d2 = Sub(t.stripLoads[2], mean);
        const Lanes squares = Add(Add(Mul(d0, d0), Mul(d1, d1)), Mul(d2, d2));
        const Lanes unevenness = Mul(Mul(Sqrt(Mul(squares, Shape::Of(1.0f / 6))), Shape::Of(3)), inverseStrip);
        const Lanes weighted =
            Add(Add(Mul(phi[0], t.stripLoads[0]), Mul(phi[1], t.stripLoads[1])), Mul(phi[2], t.stripLoads[2]));
        const Lanes evenness = Sub(Shape::Of(1), Mul(unevenness, Shape::Of(UnevenLoadGripLoss)));
        const Lanes weightedGrip = Mul(Mul(weighted, t.tyre.groundGrip), inverseStrip);
        grip = Select(loaded, Mul(Mul(weightedGrip, evenness), t.cleanliness), Shape::Zero());
    });
    return grip;
}

// Sliding on hard ground heats the running surface, rubs dirt off and
// wears the tread (a worn-through tread goes flat: wornBits); a loose
// surface dirties the tread up to its depth.
template <int Count, typename Mask>
[[gnu::always_inline]] inline void WearTreads(TyreStepOf<Count>& t, Mask pressed)
{
    using Shape = LaneShape<Count>;
    using Lanes = LanesOfCount<Count>;
    const TyreConstantLanesOf<Count>& c = t.tyre;
    const WheelStateLanesOf<Count>& s = t.state;
    TreadSegmentLanesOf<Count>& segment = t.segment;
    const Lanes inverseA = c.inverseTreadHeatFactor;
    Lanes dirt = segment.dirt;

    const Lanes depth = c.looseDepth;
    ForLanes(Both(t.loose, Less(dirt, depth)), [&](auto gains) __attribute__((always_inline)) {
        Lanes gained =
            Add(dirt, Mul(Mul(Mul(Mul(Shape::Of(LooseDirtGain), inverseA), s.frictionLimit), depth), t.rho));
        gained = Select(Greater(gained, Shape::Of(MostDirt)), Shape::Of(MostDirt), gained);
        dirt = Select(gains, gained, dirt);
    });
    ForLanes(Without(NotEqual(segment.dirt, Shape::Zero()), t.loose), [&](auto rubs) __attribute__((always_inline)) {
        Lanes rubbed =
            Sub(dirt, Mul(Mul(Mul(Mul(Shape::Of(HardDirtLoss), inverseA), s.frictionLimit), dirt), t.rho));
        rubbed = Select(Less(rubbed, Shape::Of(CleanDirt)), Shape::Zero(), rubbed);
        dirt = Select(rubs, rubbed, dirt);
    });

    // The strips' sliding energies: the running surfaces' heat and the
    // treads' wear; the dirt, rubbed off strip by strip, one after the other.
    ForLanes(Both(Without(Without(pressed, t.loose), t.flat), Greater(t.strip, Shape::Zero())),
             [&](auto slides) __attribute__((always_inline)) {
        const Lanes perStrip = Div(Mul(t.frictionForce, s.slide), Select(slides, t.strip, Shape::Of(1)));
        const Lanes dirtPerEnergy = Mul(Shape::Of(SlidingDirtLoss), inverseA);
        Lanes below = Shape::Zero();
        for (int j = 0; j < 3; j++) {
            const Lanes e = Mul(t.stripLoads[j], perStrip);
            const Lanes heated =
                Add(segment.surfaceHeat[j], Mul(Mul(e, c.heatingFactor), Shape::Of(SlidingHeatShare)));
            segment.surfaceHeat[j] = Select(slides, heated, segment.surfaceHeat[j]);
            Lanes cleaner = Sub(dirt, Mul(Mul(dirtPerEnergy, dirt), e));
            cleaner = Select(Less(cleaner, Shape::Of(CleanDirt)), Shape::Zero(), cleaner);
            dirt = Select(slides, cleaner, dirt);
            if (!t.input.remote) {
                const Lanes worn = Sub(segment.treadDepth[j], Mul(e, c.wearFactor));
                const Lanes least = c.minimumTread;
                const Lanes through = Less(worn, least);
                segment.treadDepth[j] = Select(slides, Select(through, least, worn), segment.treadDepth[j]);
                below = Either(below, Both(slides, through));
            }
        }
        t.wornBits = LaneMaskBits(below);
    });
    segment.dirt = Select(pressed, dirt, segment.dirt);
}
