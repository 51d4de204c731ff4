// The slow side of a tyre's heat: exchange between the tread's running
// surface and bulk, the sidewalls, the air inside, the rim and the outside
// air, once per 10 ms step, a segment's three tread strips side by side in
// SSE2 lanes (two segments at once in AVX's eight where the wide build is
// chosen); overheating and the display, wear and dirt bytes.
#include <cmath>
#include <type_traits>

#include "vehicle/local.h"

namespace {

constexpr float AmbientKelvin = 293.15f;
constexpr float OverheatKelvin = 473.15f;

inline float Inverse(float v) { return v > 0 ? 1.0f / v : 0.0f; }

// The exchange's forms are forced inline into the exchange that calls
// them, an eight-lane one into an exchange built for AVX.

// Inverse lane by lane: the lanes without a capacity give 0. They divide 1
// by 1 instead of by their value, so that no lane ever divides by zero, as
// the single form never does (a run that traps that fault would stop).
template <int Count>
[[gnu::always_inline]] inline LanesOfCount<Count> InverseLanes(LanesOfCount<Count> v)
{
    using Shape = LaneShape<Count>;
    const LanesOfCount<Count> positive = Greater(v, Shape::Zero());
    return Both(positive, Div(Shape::Of(1), Select(positive, v, Shape::Of(1))));
}

// A segment record is twelve floats: the three strips' depths, bulk heats
// and surface heats, then the two sidewalls' heats and the dirt. Each group
// of three is read as one unaligned group of four whose last lane is the
// next field's first; that lane's results are never kept.
constexpr int SegmentFloats = 12;
static_assert(sizeof(TyreSegment) == SegmentFloats * sizeof(float) && std::is_standard_layout_v<TyreSegment>);
enum SegmentField { Depth = 0, Tread = 3, Surface = 6, Sidewall = 9 };

// The exchange coefficients of one tyre's step (W/K over the step) and the
// temperatures the segments exchange with, in every lane (of four, or of
// eight for two segments at once).
template <int Count>
struct HeatExchangeOf {
    LanesOfCount<Count> treadFactor, airT, ambient;
    LanesOfCount<Count> surfaceOut, bulkIn, surfaceBulk, sideOut, sideIn;
    LanesOfCount<Count> inverseSurface, inverseSide;
};
using HeatExchange = HeatExchangeOf<4>;

// A segment's groups as read (the depths' spare lane 0), and what its
// exchange makes of them: the bulk and sidewall temperatures (K), the
// heats to the air inside (J) and the groups to write back.
template <int Count>
struct SegmentGroupsOf {
    LanesOfCount<Count> depth, tread, surface, side;
};
template <int Count>
struct ExchangedGroupsOf {
    LanesOfCount<Count> bulkT, sideT, treadToAir, sideToAir;
    LanesOfCount<Count> tread, surface, side;
};

// The heat exchange of a segment's groups, the three strips side by side,
// each lane taking the operations of one strip in the order of the
// single-strip form: surface to bulk, bulk to the air inside and surface
// to the outside air; then the sidewalls to the air inside and outside.
template <int Count>
[[gnu::always_inline]] inline ExchangedGroupsOf<Count> ExchangeGroups(const HeatExchangeOf<Count>& e,
                                                                      const SegmentGroupsOf<Count>& in)
{
    using Lanes = LanesOfCount<Count>;
    const Lanes capacity = Mul(Mul(e.treadFactor, in.depth), LaneShape<Count>::Of(RubberHeat));
    const Lanes tb = Mul(in.tread, InverseLanes<Count>(capacity));
    const Lanes ts = Mul(in.surface, e.inverseSurface);
    const Lanes q1 = Mul(Sub(ts, tb), e.surfaceBulk);
    const Lanes q2 = Mul(Sub(tb, e.airT), e.bulkIn);
    const Lanes tw = Mul(in.side, e.inverseSide);
    const Lanes q = Mul(Sub(tw, e.airT), e.sideIn);
    ExchangedGroupsOf<Count> out;
    out.bulkT = tb, out.sideT = tw, out.treadToAir = q2, out.sideToAir = q;
    out.tread = Add(in.tread, Sub(q1, q2));
    out.surface = Add(in.surface, Sub(Mul(Sub(e.ambient, ts), e.surfaceOut), q1));
    out.side = Add(in.side, Sub(Mul(Sub(e.ambient, tw), e.sideOut), q));
    return out;
}

// A segment's four groups of four floats (the sidewalls' two, the lanes
// after them 0).
inline FloatLanes LoadSidewalls(const float* f)
{
    return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(f + Sidewall)));
}
inline SegmentGroupsOf<4> LoadSegmentGroups(const float* f)
{
    const FloatLanes firstThree = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
    return {Both(_mm_loadu_ps(f + Depth), firstThree), _mm_loadu_ps(f + Tread), _mm_loadu_ps(f + Surface),
            LoadSidewalls(f)};
}
// The exchanged groups written back in the fields' order, so that each
// group's spare last lane is written over by the next group.
inline void StoreSegmentGroups(float* f, FloatLanes tread, FloatLanes surface, FloatLanes side)
{
    _mm_storeu_ps(f + Tread, tread);
    _mm_storeu_ps(f + Surface, surface);
    _mm_storel_pi(reinterpret_cast<__m64*>(f + Sidewall), side);
}
// A segment's five heats to the air inside, the strips' and the
// sidewalls' (the spare lanes run past them).
inline void StoreHeatsToAir(float* toAir, FloatLanes tread, FloatLanes side)
{
    _mm_storeu_ps(toAir, tread);
    _mm_storeu_ps(toAir + 3, side);
}

// The heat (J) each strip and then each sidewall of each segment passes to
// the air inside, five floats a segment in the segments' order (and room
// for the spare lanes the last segment's writes carry past its five).
constexpr int HeatsToAir = 5;
struct HeatsToAirInside {
    float heat[HeatsToAir * TyreSegmentCount + 3];
};

// What one segment gives to the tyre's sums: per strip (lanes 0 to 2) its
// depth and bulk temperature (K), per sidewall (lanes 0 and 1) its
// temperature (K). toAir: where the segment's five heats to the air inside
// go.
struct SegmentYield {
    FloatLanes depth, bulkT, sideT;
    float* toAir;
};

// One segment's heat exchange in four lanes.
inline void ExchangeSegmentHeat(TyreSegment& segment, const HeatExchange& e, SegmentYield& yield)
{
    float* f = reinterpret_cast<float*>(&segment);
    const SegmentGroupsOf<4> in = LoadSegmentGroups(f);
    const ExchangedGroupsOf<4> out = ExchangeGroups<4>(e, in);
    StoreSegmentGroups(f, out.tread, out.surface, out.side);
    yield.depth = in.depth;
    yield.bulkT = out.bulkT;
    yield.sideT = out.sideT;
    StoreHeatsToAir(yield.toAir, out.treadToAir, out.sideToAir);
}

// Two neighbouring segments' exchanges at once in eight lanes of AVX,
// the first segment's in lanes 0 to 3 and the second's in 4 to 7, for the
// build chosen wide (wheel_lanes.h): each lane takes the operations of
// ExchangeGroups in its order, and each segment's stores and its shares
// of the sums follow the first's before the second's, so that every
// segment comes out the same bits as one at a time. The second segment's
// floats lie past the first's, clear of its stores.
#pragma GCC push_options
#pragma GCC target("avx")

inline PairedLanes BothHalves(FloatLanes v) { return JoinLanes(v, v); }

// Both segments' exchange coefficients: the tyre's, in both halves.
inline HeatExchangeOf<8> PairHeatExchange(const HeatExchange& e)
{
    return {BothHalves(e.treadFactor), BothHalves(e.airT),           BothHalves(e.ambient),
            BothHalves(e.surfaceOut),  BothHalves(e.bulkIn),         BothHalves(e.surfaceBulk),
            BothHalves(e.sideOut),     BothHalves(e.sideIn),         BothHalves(e.inverseSurface),
            BothHalves(e.inverseSide)};
}

// ExchangeSegmentHeat of segments[0] and segments[1]: their heats to the
// air inside at toAir (five floats of each in their order), their yields
// added into the sums, the first's before the second's.
inline void ExchangeSegmentPairHeat(TyreSegment* segments, const HeatExchangeOf<8>& e, float* toAir,
                                    FloatLanes& bulkLanes, FloatLanes& depthLanes, FloatLanes& sideLanes)
{
    float* f = reinterpret_cast<float*>(segments);
    float* g = f + SegmentFloats;
    const SegmentGroupsOf<4> first = LoadSegmentGroups(f), second = LoadSegmentGroups(g);
    const SegmentGroupsOf<8> in = {JoinLanes(first.depth, second.depth), JoinLanes(first.tread, second.tread),
                                   JoinLanes(first.surface, second.surface), JoinLanes(first.side, second.side)};
    const ExchangedGroupsOf<8> out = ExchangeGroups<8>(e, in);
    StoreSegmentGroups(f, FirstLanes(out.tread), FirstLanes(out.surface), FirstLanes(out.side));
    StoreSegmentGroups(g, SecondLanes(out.tread), SecondLanes(out.surface), SecondLanes(out.side));
    StoreHeatsToAir(toAir, FirstLanes(out.treadToAir), FirstLanes(out.sideToAir));
    StoreHeatsToAir(toAir + HeatsToAir, SecondLanes(out.treadToAir), SecondLanes(out.sideToAir));
    bulkLanes = Add(Add(bulkLanes, FirstLanes(out.bulkT)), SecondLanes(out.bulkT));
    depthLanes = Add(Add(depthLanes, first.depth), second.depth);
    sideLanes = Add(Add(sideLanes, FirstLanes(out.sideT)), SecondLanes(out.sideT));
}

// Every segment of a tyre (TyreSegmentCount, an even count) two at a time.
void ExchangeTyreSegmentsWide(Wheel& wheel, const HeatExchange& e, HeatsToAirInside& toAir, FloatLanes& bulkLanes,
                              FloatLanes& depthLanes, FloatLanes& sideLanes, float& dirtSum)
{
    static_assert(TyreSegmentCount % 2 == 0);
    const HeatExchangeOf<8> paired = PairHeatExchange(e);
#pragma GCC unroll 8
    for (int s = 0; s < TyreSegmentCount; s += 2) {
        ExchangeSegmentPairHeat(&wheel.segments[s], paired, toAir.heat + HeatsToAir * s, bulkLanes, depthLanes,
                                sideLanes);
        dirtSum += wheel.segments[s].dirt;
        dirtSum += wheel.segments[s + 1].dirt;
    }
}

#pragma GCC pop_options

// One tyre's step but the sum of its heats to the air inside: the
// segments' exchanges (Wide: two at a time, in the build chosen wide),
// their means, the display, wear and dirt bytes and the rim's heat.
// Returns the rim's heat to the air inside (J); toAir receives each
// segment's heats to the air inside.
template <bool Wide>
float StepTyreParts(Wheel& wheel, const Axle& axle, float h, float airFlow, int oneSegment, HeatsToAirInside& toAir)
{
    const float pr = (AtmosphericPressure + wheel.pressure) * (1 / AtmosphericPressure);
    const float r = axle.tyreRadius;
    const float A = axle.treadHeatFactor, B = axle.sidewallHeatFactor;
    const float airCapacity = wheel.airMass * AirSpecificHeat;
    const float rimCapacity = RimCapacity(axle);
    const float airT = wheel.airHeat * Inverse(airCapacity);
    const float rimT = wheel.rimHeat * Inverse(rimCapacity);

    HeatExchange e;
    e.treadFactor = LanesOf(A);
    e.airT = LanesOf(airT);
    e.ambient = LanesOf(AmbientKelvin);
    e.surfaceOut = LanesOf(A * 10 * h * airFlow);
    e.bulkIn = LanesOf(A * 10 * h * pr);
    const float thinLayer = 0.001f * r;
    e.surfaceBulk = LanesOf(thinLayer > 0 ? A / thinLayer * h * 0.15f : 0.0f);
    e.sideOut = LanesOf(B * 10 * h * airFlow);
    e.sideIn = LanesOf(B * 10 * h * pr);
    e.inverseSurface = LanesOf(Inverse(SurfaceCapacity(axle)));
    e.inverseSide = LanesOf(Inverse(SidewallCapacity(axle)));

    // One segment after the other; each sum takes the segments' shares in
    // their order, strip by strip in its own lane.
    const int segments = oneSegment ? 1 : TyreSegmentCount;
    FloatLanes bulkLanes = ZeroLanes(), depthLanes = ZeroLanes(), sideLanes = ZeroLanes();
    float dirtSum = 0;
    if (Wide && !oneSegment) {
        ExchangeTyreSegmentsWide(wheel, e, toAir, bulkLanes, depthLanes, sideLanes, dirtSum);
    } else {
        for (int s = 0; s < segments; s++) {
            TyreSegment& segment = wheel.segments[s];
            SegmentYield yield;
            yield.toAir = toAir.heat + HeatsToAir * s;
            ExchangeSegmentHeat(segment, e, yield);
            bulkLanes = Add(bulkLanes, yield.bulkT);
            depthLanes = Add(depthLanes, yield.depth);
            sideLanes = Add(sideLanes, yield.sideT);
            dirtSum += segment.dirt;
        }
    }
    alignas(16) float bulkSum[4], depthSum[4], sideSum[4];
    StoreLanes(bulkSum, bulkLanes);
    StoreLanes(depthSum, depthLanes);
    StoreLanes(sideSum, sideLanes);

    // Means over the segments; an overheated strip bursts the tyre.
    const float perSegment = 1.0f / static_cast<float>(segments);
    for (int j = 0; j < 3; j++) {
        bulkSum[j] *= perSegment;
        depthSum[j] *= perSegment;
        if (bulkSum[j] > OverheatKelvin)
            wheel.flat = 1;
    }

    // Display bytes (held within their 6 bits), wear levels (7 new, 0 at
    // the minimum tread) and the dirt level.
    for (int j = 0; j < 3; j++)
        wheel.displayTemperature[j] = TemperatureByte(bulkSum[j]);
    wheel.displayTemperature[3] = TemperatureByte(airT);
    wheel.displayTemperature[4] = TemperatureByte(sideSum[0] * perSegment);
    wheel.displayTemperature[5] = TemperatureByte(sideSum[1] * perSegment);
    wheel.displayTemperature[6] = TemperatureByte(rimT);
    const float wearScale = r > 0 ? 7 / (0.021f * r) : 0.0f;
    for (int j = 0; j < 3; j++) {
        const float level = std::nearbyint((depthSum[j] - 0.009f * r) * wearScale);
        wheel.wearLevel[j] = static_cast<uint8_t>(Clamp(level, 0, 7));
    }
    const float dirt = std::nearbyint(dirtSum * perSegment * 43.75f);
    wheel.dirtLevel = static_cast<uint8_t>(Clamp(dirt, 0, 7));

    // The rim: to the air inside, and weakly to the outside air.
    const float k = axle.rimWidth * axle.rimRadius * TwoPi * h * 10;
    const float q = (rimT - airT) * k * pr;
    wheel.rimHeat += (AmbientKelvin - rimT) * k * airFlow * 0.1f - q;
    return q;
}

// The first count tyres (at most MaxCarWheels), wheels[i] on axles[i]. The
// heat the air inside a tyre gains is a sum of every segment's heats in
// their order: one long chain of additions, each waiting for the one
// before. The tyres' chains are taken side by side, after their segments'
// exchanges, so that they do not wait for one another; each tyre's sum is
// the one its own step takes.
template <bool Wide>
void StepTyreSet(Wheel* const wheels[], const Axle* const axles[], int count, float h, float airFlow,
                 int oneSegment)
{
    count = count < MaxCarWheels ? count : MaxCarWheels;
    if (count <= 0)
        return;
    HeatsToAirInside toAir[MaxCarWheels];
    float rimToAir[MaxCarWheels];
    for (int w = 0; w < count; w++)
        rimToAir[w] = StepTyreParts<Wide>(*wheels[w], *axles[w], h, airFlow, oneSegment, toAir[w]);
    // Four chains in the lanes of one vector, tyre w in lane w (the lanes
    // past count repeat the last tyre's); four heats of each tyre at a time
    // are turned into four vectors of one heat of every tyre.
    const float* heat[MaxCarWheels];
    for (int w = 0; w < MaxCarWheels; w++)
        heat[w] = toAir[w < count ? w : count - 1].heat;
    FloatLanes gain = ZeroLanes();
    const int heats = HeatsToAir * (oneSegment ? 1 : TyreSegmentCount);
    int k = 0;
    for (; k + 4 <= heats; k += 4) {
        FloatLanes v[4] = {_mm_loadu_ps(heat[0] + k), _mm_loadu_ps(heat[1] + k), _mm_loadu_ps(heat[2] + k),
                           _mm_loadu_ps(heat[3] + k)};
        _MM_TRANSPOSE4_PS(v[0], v[1], v[2], v[3]);
        for (int j = 0; j < 4; j++)
            gain = Add(gain, v[j]);
    }
    for (; k < heats; k++)
        gain = Add(gain, _mm_setr_ps(heat[0][k], heat[1][k], heat[2][k], heat[3][k]));
    alignas(16) float gains[MaxCarWheels];
    StoreLanes(gains, gain);
    for (int w = 0; w < count; w++)
        wheels[w]->airHeat += gains[w] + rimToAir[w];
}

} // namespace

void StepTyre(Wheel& wheel, const Axle& axle, float h, float airFlow, int oneSegment)
{
    Wheel* const wheels[1] = {&wheel};
    const Axle* const axles[1] = {&axle};
    StepTyreSet<false>(wheels, axles, 1, h, airFlow, oneSegment);
}

void StepCarTyres(Wheel* wheels, const Axle* axles, int count, float h, float airFlow, int oneSegment)
{
    count = count < MaxCarWheels ? count : MaxCarWheels;
    Wheel* wheelOf[MaxCarWheels];
    const Axle* axleOf[MaxCarWheels];
    for (int w = 0; w < count; w++) {
        wheelOf[w] = &wheels[w];
        axleOf[w] = &axles[wheels[w].axleIndex];
    }
    if (WideLanesChosen)
        RunWide<StepTyreSet<true>>(wheelOf, axleOf, count, h, airFlow, oneSegment);
    else
        StepTyreSet<false>(wheelOf, axleOf, count, h, airFlow, oneSegment);
}
