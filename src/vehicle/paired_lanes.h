// Two cars' four wheels side by side in one AVX register: lanes 0 to 3
// the first car's, 4 to 7 the second's. Each helper is the four-lane
// helper of the same name (core/float_lanes.h, vehicle/lane_vectors.h) on
// both halves at once: the same single-precision operation, rounded
// alike, and the same comparison (a NaN fails or passes it as there), so
// that a car's wheels come out the same bits paired with another car or on
// their own. AVX without FMA: no multiply and add are fused, so every lane
// takes the four-lane operations in their order.
//
// The helpers are built for AVX alone; call them only from code built for
// it (a function of target "avx") and only where the processor has AVX.
#pragma once

#include <immintrin.h>

#include <iterator>
#include <utility>

#include "core/services.h"

using PairedLanes = __m256;

#pragma GCC push_options
#pragma GCC target("avx")

// The first car's lanes low, the second's high, and each half again.
inline PairedLanes JoinLanes(FloatLanes first, FloatLanes second)
{
    return _mm256_insertf128_ps(_mm256_castps128_ps256(first), second, 1);
}
inline FloatLanes FirstLanes(PairedLanes v) { return _mm256_castps256_ps128(v); }
inline FloatLanes SecondLanes(PairedLanes v) { return _mm256_extractf128_ps(v, 1); }
// The first car's half (Second false) or the second's.
template <bool Second>
inline FloatLanes HalfLanes(PairedLanes v)
{
    return Second ? SecondLanes(v) : FirstLanes(v);
}

inline PairedLanes PairedLanesOf(float v) { return _mm256_set1_ps(v); }
inline PairedLanes ZeroPairedLanes() { return _mm256_setzero_ps(); }
inline PairedLanes LoadPairedLanes(const float* aligned) { return _mm256_load_ps(aligned); }
inline void StorePairedLanes(float* aligned, PairedLanes v) { _mm256_store_ps(aligned, v); }

inline PairedLanes Add(PairedLanes a, PairedLanes b) { return _mm256_add_ps(a, b); }
inline PairedLanes Sub(PairedLanes a, PairedLanes b) { return _mm256_sub_ps(a, b); }
inline PairedLanes Mul(PairedLanes a, PairedLanes b) { return _mm256_mul_ps(a, b); }
inline PairedLanes Div(PairedLanes a, PairedLanes b) { return _mm256_div_ps(a, b); }
inline PairedLanes Sqrt(PairedLanes a) { return _mm256_sqrt_ps(a); }

// The comparisons of the four-lane forms, each with the predicate of the
// SSE2 instruction it stands for: ordered and signalling for the orders,
// unordered for NotEqual and the negated orders, so that a NaN lane gives
// the same mask.
inline PairedLanes Less(PairedLanes a, PairedLanes b) { return _mm256_cmp_ps(a, b, _CMP_LT_OS); }
inline PairedLanes LessOrEqual(PairedLanes a, PairedLanes b) { return _mm256_cmp_ps(a, b, _CMP_LE_OS); }
inline PairedLanes Greater(PairedLanes a, PairedLanes b) { return _mm256_cmp_ps(a, b, _CMP_GT_OS); }
inline PairedLanes GreaterOrEqual(PairedLanes a, PairedLanes b) { return _mm256_cmp_ps(a, b, _CMP_GE_OS); }
inline PairedLanes NotEqual(PairedLanes a, PairedLanes b) { return _mm256_cmp_ps(a, b, _CMP_NEQ_UQ); }
inline PairedLanes Equal(PairedLanes a, PairedLanes b) { return _mm256_cmp_ps(a, b, _CMP_EQ_OQ); }
inline PairedLanes NotGreater(PairedLanes a, PairedLanes b) { return _mm256_cmp_ps(a, b, _CMP_NGT_US); }
inline PairedLanes NotLess(PairedLanes a, PairedLanes b) { return _mm256_cmp_ps(a, b, _CMP_NLT_US); }
inline PairedLanes Both(PairedLanes mask, PairedLanes other) { return _mm256_and_ps(mask, other); }
inline PairedLanes Either(PairedLanes mask, PairedLanes other) { return _mm256_or_ps(mask, other); }
// The lanes of mask but not of other.
inline PairedLanes Without(PairedLanes mask, PairedLanes other) { return _mm256_andnot_ps(other, mask); }
// Bit i set when lane i's mask is set: the first car's wheels in bits 0 to
// 3, the second's in bits 4 to 7.
inline int LaneMaskBits(PairedLanes mask) { return _mm256_movemask_ps(mask); }
// a where the mask is set, b elsewhere, bit by bit as the four-lane form.
inline PairedLanes Select(PairedLanes mask, PairedLanes a, PairedLanes b)
{
    return _mm256_or_ps(_mm256_and_ps(mask, a), _mm256_andnot_ps(mask, b));
}

// -v lane by lane (the sign flipped).
inline PairedLanes Negate(PairedLanes v) { return _mm256_xor_ps(v, PairedLanesOf(-0.0f)); }
// v < 0 ? -v : v: -0 and NaN pass unchanged.
inline PairedLanes AbsoluteLanes(PairedLanes v) { return Select(Less(v, ZeroPairedLanes()), Negate(v), v); }
// value < low ? low : (value > high ? high : value); a NaN passes.
inline PairedLanes ClampLanes(PairedLanes value, PairedLanes low, PairedLanes high)
{
    return Select(Less(value, low), low, Select(Greater(value, high), high, value));
}
// RoundFloatToNearestLanes on both halves: whole numbers, halves to even.
inline PairedLanes RoundFloatToNearestLanes(PairedLanes v)
{
    const PairedLanes sign = _mm256_and_ps(v, PairedLanesOf(-0.0f));
    const PairedLanes shift = _mm256_or_ps(sign, PairedLanesOf(8388608.0f));
    const PairedLanes rounded = Sub(Add(v, shift), shift);
    return Select(Less(AbsoluteLanes(v), PairedLanesOf(8388608.0f)), rounded, Add(v, ZeroPairedLanes()));
}
// Two cars' vectors, each (x, y, z, 0) in its half: the vector forms of
// core/float_lanes.h on both halves (AVX's shuffles move within each half
// as SSE's within the register).
inline PairedLanes JoinVectorLanes(const float* firstXyz, const float* secondXyz)
{
    return JoinLanes(LoadVectorLanes(firstXyz), LoadVectorLanes(secondXyz));
}
inline void SplitVectorLanes(float* firstXyz, float* secondXyz, PairedLanes v)
{
    StoreVectorLanes(firstXyz, FirstLanes(v));
    StoreVectorLanes(secondXyz, SecondLanes(v));
}
inline PairedLanes SpreadX(PairedLanes v) { return _mm256_shuffle_ps(v, v, _MM_SHUFFLE(0, 0, 0, 0)); }
inline PairedLanes SpreadY(PairedLanes v) { return _mm256_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1)); }
inline PairedLanes SpreadZ(PairedLanes v) { return _mm256_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 2, 2)); }
inline PairedLanes CrossVectorLanes(PairedLanes a, PairedLanes b)
{
    const PairedLanes aYZX = _mm256_shuffle_ps(a, a, _MM_SHUFFLE(3, 0, 2, 1));
    const PairedLanes aZXY = _mm256_shuffle_ps(a, a, _MM_SHUFFLE(3, 1, 0, 2));
    const PairedLanes bYZX = _mm256_shuffle_ps(b, b, _MM_SHUFFLE(3, 0, 2, 1));
    const PairedLanes bZXY = _mm256_shuffle_ps(b, b, _MM_SHUFFLE(3, 1, 0, 2));
    return Sub(Mul(aYZX, bZXY), Mul(aZXY, bYZX));
}
// Two cars' matrices, each car's rows and columns in its half.
struct PairedMatrixLanes {
    PairedLanes row[3], column[3];
};
inline PairedMatrixLanes JoinMatrixLanes(const MatrixLanes& first, const MatrixLanes& second)
{
    PairedMatrixLanes lanes;
    for (int i = 0; i < 3; i++) {
        lanes.row[i] = JoinLanes(first.row[i], second.row[i]);
        lanes.column[i] = JoinLanes(first.column[i], second.column[i]);
    }
    return lanes;
}
inline PairedLanes RotateVectorLanes(const PairedMatrixLanes& m, PairedLanes v)
{
    return Add(Add(Mul(m.column[0], SpreadX(v)), Mul(m.column[1], SpreadY(v))), Mul(m.column[2], SpreadZ(v)));
}
inline PairedLanes RotateVectorLanesByTranspose(const PairedMatrixLanes& m, PairedLanes v)
{
    return Add(Add(Mul(m.row[0], SpreadX(v)), Mul(m.row[1], SpreadY(v))), Mul(m.row[2], SpreadZ(v)));
}
// Four rows in each half turned into four columns, each half as
// _MM_TRANSPOSE4_PS turns four rows.
inline void TransposePairedRows(PairedLanes& row0, PairedLanes& row1, PairedLanes& row2, PairedLanes& row3)
{
    const PairedLanes t0 = _mm256_unpacklo_ps(row0, row1), t1 = _mm256_unpacklo_ps(row2, row3);
    const PairedLanes t2 = _mm256_unpackhi_ps(row0, row1), t3 = _mm256_unpackhi_ps(row2, row3);
    row0 = _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(1, 0, 1, 0));
    row1 = _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(3, 2, 3, 2));
    row2 = _mm256_shuffle_ps(t2, t3, _MM_SHUFFLE(1, 0, 1, 0));
    row3 = _mm256_shuffle_ps(t2, t3, _MM_SHUFFLE(3, 2, 3, 2));
}

// SmallAngleSinCosLanes on both halves, term by term in its order.
inline void SmallAngleSinCosLanes(PairedLanes angle, PairedLanes& sine, PairedLanes& cosine)
{
    const PairedLanes x2 = Mul(angle, angle);
    PairedLanes s = PairedLanesOf(small_angle::SineTerms[0]);
    for (int i = 1; i < 5; i++)
        s = Add(PairedLanesOf(small_angle::SineTerms[i]), Mul(x2, s));
    sine = Add(angle, Mul(angle, Mul(x2, s)));
    PairedLanes c = PairedLanesOf(small_angle::CosineTerms[0]);
    for (int i = 1; i < 6; i++)
        c = Add(PairedLanesOf(small_angle::CosineTerms[i]), Mul(x2, c));
    cosine = Add(PairedLanesOf(1), Mul(x2, c));
}

// Runs of lane vectors of the four-lane records and the eight-lane ones,
// which each width lays out alike: from the byte fourAt of a four-lane
// record and eightAt of an eight-lane one, count lane vectors.
struct LaneRun {
    size_t fourAt, eightAt;
    int count;
};
// Runs of two cars' records joined into the paired record's, and split
// back: runs known when the code is built, each lane vector of each run
// joined or split at its own place, without a loop (the runs a lockstep
// joins and splits every sub-step, whose loops cost as much as their
// copies). SplitRunTable splits the runs of a table (an array of them).
template <LaneRun... Runs, typename Four, typename Eight>
[[gnu::always_inline]] inline void JoinRuns(const Four& first, const Four& second, Eight& paired)
{
    ([&]<int... k>(std::integer_sequence<int, k...>) {
        const auto* a = reinterpret_cast<const FloatLanes*>(reinterpret_cast<const char*>(&first) + Runs.fourAt);
        const auto* b = reinterpret_cast<const FloatLanes*>(reinterpret_cast<const char*>(&second) + Runs.fourAt);
        auto* out = reinterpret_cast<PairedLanes*>(reinterpret_cast<char*>(&paired) + Runs.eightAt);
        ((out[k] = JoinLanes(a[k], b[k])), ...);
    }(std::make_integer_sequence<int, Runs.count>()), ...);
}
template <LaneRun... Runs, typename Four, typename Eight>
[[gnu::always_inline]] inline void SplitRuns(const Eight& paired, Four& first, Four& second)
{
    ([&]<int... k>(std::integer_sequence<int, k...>) {
        const auto* in = reinterpret_cast<const PairedLanes*>(reinterpret_cast<const char*>(&paired) + Runs.eightAt);
        auto* a = reinterpret_cast<FloatLanes*>(reinterpret_cast<char*>(&first) + Runs.fourAt);
        auto* b = reinterpret_cast<FloatLanes*>(reinterpret_cast<char*>(&second) + Runs.fourAt);
        ((a[k] = FirstLanes(in[k]), b[k] = SecondLanes(in[k])), ...);
    }(std::make_integer_sequence<int, Runs.count>()), ...);
}
template <const auto& Table, typename Four, typename Eight>
[[gnu::always_inline]] inline void SplitRunTable(const Eight& paired, Four& first, Four& second)
{
    [&]<size_t... r>(std::index_sequence<r...>) {
        SplitRuns<Table[r]...>(paired, first, second);
    }(std::make_index_sequence<std::size(Table)>());
}

#pragma GCC pop_options
