// The slow side of a tyre's heat: exchange between the tread's running
// surface and bulk, the sidewalls, the air inside, the rim and the outside
// air, once per 10 ms step, four tread segments side by side in SSE2 lanes;
// overheating and the display, wear and dirt bytes.
#include <cmath>
#include <type_traits>

#include "vehicle/local.h"

namespace {

constexpr float AmbientKelvin = 293.15f;
constexpr float AirHeat = 1005.0f;  // J/(kg K)
constexpr float OverheatKelvin = 473.15f;

inline float Inverse(float v) { return v > 0 ? 1.0f / v : 0.0f; }

// Inverse lane by lane: the lanes without a capacity give 0. They divide 1
// by 1 instead of by their value, so that no lane ever divides by zero, as
// the single form never does (a run that traps that fault would stop).
inline FloatLanes InverseLanes(FloatLanes v)
{
    const FloatLanes positive = Greater(v, ZeroLanes());
    return Both(positive, Div(LanesOf(1), Select(positive, v, LanesOf(1))));
}

// A segment record is twelve floats, read and written as three groups of
// four: depths and the first tread heat, the other tread heats and two
// surface heats, the last surface heat, the sidewalls and the dirt.
constexpr int SegmentFloats = 12;
static_assert(sizeof(TyreSegment) == SegmentFloats * sizeof(float) && std::is_standard_layout_v<TyreSegment>);
enum SegmentField { Depth = 0, Tread = 3, Surface = 6, Sidewall = 9, Dirt = 11 };

// The twelve fields of four segments, one field per vector and one segment
// per lane: each group of four floats of the four records turned on its
// side. Writing back turns them again (the turn is its own inverse).
void LoadSegmentFields(const TyreSegment* segments, FloatLanes fields[SegmentFloats])
{
    const float* f[4];
    for (int s = 0; s < 4; s++)
        f[s] = reinterpret_cast<const float*>(&segments[s]);
    for (int group = 0; group < SegmentFloats; group += 4) {
        __m128 a = _mm_loadu_ps(f[0] + group), b = _mm_loadu_ps(f[1] + group);
        __m128 c = _mm_loadu_ps(f[2] + group), d = _mm_loadu_ps(f[3] + group);
        _MM_TRANSPOSE4_PS(a, b, c, d);
        fields[group] = a, fields[group + 1] = b, fields[group + 2] = c, fields[group + 3] = d;
    }
}

void StoreSegmentFields(TyreSegment* segments, const FloatLanes fields[SegmentFloats])
{
    for (int group = 0; group < SegmentFloats; group += 4) {
        __m128 a = fields[group], b = fields[group + 1], c = fields[group + 2], d = fields[group + 3];
        _MM_TRANSPOSE4_PS(a, b, c, d);
        _mm_storeu_ps(reinterpret_cast<float*>(&segments[0]) + group, a);
        _mm_storeu_ps(reinterpret_cast<float*>(&segments[1]) + group, b);
        _mm_storeu_ps(reinterpret_cast<float*>(&segments[2]) + group, c);
        _mm_storeu_ps(reinterpret_cast<float*>(&segments[3]) + group, d);
    }
}

// The exchange coefficients of one tyre's step (W/K over the step) and the
// temperatures the segments exchange with.
struct HeatExchange {
    float treadFactor, airT;
    float surfaceOut, bulkIn, surfaceBulk, sideOut, sideIn;
    float inverseSurface, inverseSide;
};

// What each segment of a group of four gives to the tyre's sums, per lane.
struct SegmentYield {
    alignas(16) float bulkT[3][4];   // K, tread bulk
    alignas(16) float toAir[5][4];   // J, tread strips then sidewalls, to the air inside
    alignas(16) float sideT[2][4];   // K, sidewalls
};

// Four segments' heat exchange side by side, each lane taking the
// operations of one segment in the order of the single-segment form:
// tread strips surface to bulk, bulk to the air inside and surface to the
// outside air; the sidewalls to the air inside and outside.
void ExchangeSegmentHeat(TyreSegment* segments, const HeatExchange& e, SegmentYield& yield)
{
    FloatLanes f[SegmentFloats];
    LoadSegmentFields(segments, f);
    const FloatLanes airT = LanesOf(e.airT), ambient = LanesOf(AmbientKelvin);
    for (int j = 0; j < 3; j++) {
        const FloatLanes capacity = Mul(Mul(LanesOf(e.treadFactor), f[Depth + j]), LanesOf(RubberHeat));
        const FloatLanes tb = Mul(f[Tread + j], InverseLanes(capacity));
        const FloatLanes ts = Mul(f[Surface + j], LanesOf(e.inverseSurface));
        const FloatLanes q1 = Mul(Sub(ts, tb), LanesOf(e.surfaceBulk));
        const FloatLanes q2 = Mul(Sub(tb, airT), LanesOf(e.bulkIn));
        f[Surface + j] = Add(f[Surface + j], Sub(Mul(Sub(ambient, ts), LanesOf(e.surfaceOut)), q1));
        f[Tread + j] = Add(f[Tread + j], Sub(q1, q2));
        StoreLanes(yield.toAir[j], q2);
        StoreLanes(yield.bulkT[j], tb);
    }
    for (int j = 0; j < 2; j++) {
        const FloatLanes tw = Mul(f[Sidewall + j], LanesOf(e.inverseSide));
        const FloatLanes q = Mul(Sub(tw, airT), LanesOf(e.sideIn));
        f[Sidewall + j] = Add(f[Sidewall + j], Sub(Mul(Sub(ambient, tw), LanesOf(e.sideOut)), q));
        StoreLanes(yield.toAir[3 + j], q);
        StoreLanes(yield.sideT[j], tw);
    }
    StoreSegmentFields(segments, f);
}

} // namespace

void StepTyre(Wheel& wheel, const Axle& axle, float h, float airFlow, int oneSegment)
{
    const float pr = (AtmosphericPressure + wheel.pressure) * (1 / AtmosphericPressure);
    const float r = axle.tyreRadius;
    const float A = axle.treadHeatFactor, B = axle.sidewallHeatFactor;
    const float airCapacity = wheel.airMass * AirHeat;
    const float rimCapacity = RimCapacity(axle);
    const float airT = wheel.airHeat * Inverse(airCapacity);
    const float rimT = wheel.rimHeat * Inverse(rimCapacity);

    HeatExchange e;
    e.treadFactor = A;
    e.airT = airT;
    e.surfaceOut = A * 10 * h * airFlow;
    e.bulkIn = A * 10 * h * pr;
    const float thinLayer = 0.001f * r;
    e.surfaceBulk = thinLayer > 0 ? A / thinLayer * h * 0.15f : 0.0f;
    e.sideOut = B * 10 * h * airFlow;
    e.sideIn = B * 10 * h * pr;
    e.inverseSurface = Inverse(SurfaceCapacity(axle));
    e.inverseSide = Inverse(SidewallCapacity(axle));

    // The segments four at a time; the sums then add each segment's share
    // in the segments' order, as one segment after the other would.
    const int segments = oneSegment ? 1 : TyreSegmentCount;
    float bulkSum[3] = {}, depthSum[3] = {}, sideSum[2] = {}, dirtSum = 0;
    float airGain = 0;
    for (int first = 0; first < segments; first += 4) {
        const int n = segments - first < 4 ? segments - first : 4;
        SegmentYield yield;
        if (n == 4) {
            ExchangeSegmentHeat(&wheel.segments[first], e, yield);
        } else {
            // Fewer than four (a remote car's one segment): in a copy whose
            // spare lanes are empty segments.
            TyreSegment few[4];
            for (int s = 0; s < n; s++)
                few[s] = wheel.segments[first + s];
            ExchangeSegmentHeat(few, e, yield);
            for (int s = 0; s < n; s++)
                wheel.segments[first + s] = few[s];
        }
        for (int s = 0; s < n; s++) {
            const TyreSegment& segment = wheel.segments[first + s];
            for (int j = 0; j < 5; j++)
                airGain += yield.toAir[j][s];
            for (int j = 0; j < 3; j++) {
                bulkSum[j] += yield.bulkT[j][s];
                depthSum[j] += segment.treadDepth[j];
            }
            for (int j = 0; j < 2; j++)
                sideSum[j] += yield.sideT[j][s];
            dirtSum += segment.dirt;
        }
    }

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
    wheel.airHeat += airGain + q;
}
