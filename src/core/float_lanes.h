// Four floats side by side in an SSE2 register (baseline x86-64), for work
// done on four like things at once, such as a car's four wheels. Each
// helper is one single-precision operation on every lane, rounded as the
// same operation on one float is; the lane forms of the maths below take
// the scalar forms' operations in the same order. A lane therefore gives
// the same bits as the scalar code, and the simulation may use either.
// (No wider instruction set: its compilers fuse multiply-adds.)
#pragma once

#include <emmintrin.h>

#include <cmath>

using FloatLanes = __m128;

inline FloatLanes LanesOf(float v) { return _mm_set1_ps(v); }
inline FloatLanes ZeroLanes() { return _mm_setzero_ps(); }
inline FloatLanes LoadLanes(const float* aligned) { return _mm_load_ps(aligned); }
inline void StoreLanes(float* aligned, FloatLanes v) { _mm_store_ps(aligned, v); }

inline FloatLanes Add(FloatLanes a, FloatLanes b) { return _mm_add_ps(a, b); }
inline FloatLanes Sub(FloatLanes a, FloatLanes b) { return _mm_sub_ps(a, b); }
inline FloatLanes Mul(FloatLanes a, FloatLanes b) { return _mm_mul_ps(a, b); }
inline FloatLanes Div(FloatLanes a, FloatLanes b) { return _mm_div_ps(a, b); }
inline FloatLanes Sqrt(FloatLanes a) { return _mm_sqrt_ps(a); }

// Comparisons give a mask: all bits set in the lanes where they hold, none
// where they fail (a NaN fails every one but NotEqual, as in scalar code).
inline FloatLanes Less(FloatLanes a, FloatLanes b) { return _mm_cmplt_ps(a, b); }
inline FloatLanes LessOrEqual(FloatLanes a, FloatLanes b) { return _mm_cmple_ps(a, b); }
inline FloatLanes Greater(FloatLanes a, FloatLanes b) { return _mm_cmpgt_ps(a, b); }
inline FloatLanes GreaterOrEqual(FloatLanes a, FloatLanes b) { return _mm_cmpge_ps(a, b); }
inline FloatLanes NotEqual(FloatLanes a, FloatLanes b) { return _mm_cmpneq_ps(a, b); }
inline FloatLanes Both(FloatLanes mask, FloatLanes other) { return _mm_and_ps(mask, other); }
inline FloatLanes Either(FloatLanes mask, FloatLanes other) { return _mm_or_ps(mask, other); }
// Bit i set when lane i's mask is set.
inline int LaneMaskBits(FloatLanes mask) { return _mm_movemask_ps(mask); }

// a where the mask is set, b elsewhere: a branch whose two sides are both
// computed, each lane keeping the side its own value takes.
inline FloatLanes Select(FloatLanes mask, FloatLanes a, FloatLanes b)
{
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}

// v < 0 ? -v : v, lane by lane: -0 and NaN pass unchanged, as in that
// scalar expression (unlike a cleared sign bit).
inline FloatLanes AbsoluteLanes(FloatLanes v)
{
    return Select(Less(v, ZeroLanes()), _mm_xor_ps(v, LanesOf(-0.0f)), v);
}

// Clamp (core/float_math.h) lane by lane: value < low ? low : (value >
// high ? high : value); a NaN passes unchanged.
inline FloatLanes ClampLanes(FloatLanes value, FloatLanes low, FloatLanes high)
{
    return Select(Less(value, low), low, Select(Greater(value, high), high, value));
}

// A float rounded to the nearest whole number, halves to even, as nearbyint
// gives it in the default rounding mode, without a library call below
// 2^22: adding and taking away 1.5 x 2^23 leaves no fraction bits.
inline float RoundFloatToNearest(float v)
{
    constexpr float Shift = 12582912.0f;
    if (!((v < 0 ? -v : v) < 4194304.0f))
        return std::nearbyint(v);
    const float shifted = v + Shift;
    return shifted - Shift;
}
// RoundFloatToNearest lane by lane. Adding and taking away 2^23 with the
// value's sign rounds every |v| < 2^23 half to even, as the scalar's two
// ways do; from 2^23 on every float is whole (adding 0 quiets a signalling
// NaN as nearbyint does).
inline FloatLanes RoundFloatToNearestLanes(FloatLanes v)
{
    const FloatLanes sign = _mm_and_ps(v, LanesOf(-0.0f));
    const FloatLanes shift = _mm_or_ps(sign, LanesOf(8388608.0f));
    const FloatLanes rounded = Sub(Add(v, shift), shift);
    return Select(Less(AbsoluteLanes(v), LanesOf(8388608.0f)), rounded, Add(v, ZeroLanes()));
}

// Sine and cosine of an angle within one radian either way (steering and
// toe angles stay well inside it) by their Taylor series in float: within
// a unit in the last place, the same bits on every machine, and a fraction
// of the cost of ComputeSinCos, which serves wider angles.
inline constexpr float SmallAngleMost = 1.0f;  // rad
namespace small_angle {
inline constexpr float SineTerms[5] = {-1.0f / 39916800, 1.0f / 362880, -1.0f / 5040, 1.0f / 120, -1.0f / 6};
inline constexpr float CosineTerms[6] = {1.0f / 479001600, -1.0f / 3628800, 1.0f / 40320, -1.0f / 720, 1.0f / 24,
                                         -0.5f};
} // namespace small_angle

inline void SmallAngleSinCos(float angle, float& sine, float& cosine)
{
    const float x2 = angle * angle;
    float s = small_angle::SineTerms[0];
    for (int i = 1; i < 5; i++)
        s = small_angle::SineTerms[i] + x2 * s;
    sine = angle + angle * (x2 * s);
    float c = small_angle::CosineTerms[0];
    for (int i = 1; i < 6; i++)
        c = small_angle::CosineTerms[i] + x2 * c;
    cosine = 1 + x2 * c;
}
// SmallAngleSinCos lane by lane.
inline void SmallAngleSinCosLanes(FloatLanes angle, FloatLanes& sine, FloatLanes& cosine)
{
    const FloatLanes x2 = Mul(angle, angle);
    FloatLanes s = LanesOf(small_angle::SineTerms[0]);
    for (int i = 1; i < 5; i++)
        s = Add(LanesOf(small_angle::SineTerms[i]), Mul(x2, s));
    sine = Add(angle, Mul(angle, Mul(x2, s)));
    FloatLanes c = LanesOf(small_angle::CosineTerms[0]);
    for (int i = 1; i < 6; i++)
        c = Add(LanesOf(small_angle::CosineTerms[i]), Mul(x2, c));
    cosine = Add(LanesOf(1), Mul(x2, c));
}

// A vector's x, y and z side by side in lanes 0 to 2, lane 3 held at 0:
// each operation on the register is the scalar vector code's operation on
// each axis, so the lanes give the scalar code's bits. Loaded from and
// stored to three floats in a row (x, y, z), touching no fourth.
inline FloatLanes LoadVectorLanes(const float* xyz)
{
    const FloatLanes xy = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(xyz)));
    return _mm_movelh_ps(xy, _mm_load_ss(xyz + 2));
}
inline void StoreVectorLanes(float* xyz, FloatLanes v)
{
    _mm_storel_pi(reinterpret_cast<__m64*>(xyz), v);
    _mm_store_ss(xyz + 2, _mm_movehl_ps(v, v));
}
// One axis of the vector in every lane.
inline FloatLanes SpreadX(FloatLanes v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 0, 0, 0)); }
inline FloatLanes SpreadY(FloatLanes v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1)); }
inline FloatLanes SpreadZ(FloatLanes v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 2, 2)); }
// a x b, each axis as the scalar cross product takes it:
// (a.y b.z - a.z b.y, a.z b.x - a.x b.z, a.x b.y - a.y b.x).
inline FloatLanes CrossVectorLanes(FloatLanes a, FloatLanes b)
{
    const FloatLanes aYZX = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 0, 2, 1));
    const FloatLanes aZXY = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 1, 0, 2));
    const FloatLanes bYZX = _mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 0, 2, 1));
    const FloatLanes bZXY = _mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 1, 0, 2));
    return Sub(Mul(aYZX, bZXY), Mul(aZXY, bYZX));
}

// A row-major 3 x 3 float matrix as its rows and its columns in vector
// lanes: m v is the columns weighted by v's axes and transpose(m) v the
// rows, each lane summed left to right (x, then y, then z) as the scalar
// forms sum each row.
struct MatrixLanes {
    FloatLanes row[3], column[3];
};
inline MatrixLanes LoadMatrixLanes(const float* m)
{
    MatrixLanes lanes;
    for (int i = 0; i < 3; i++)
        lanes.row[i] = LoadVectorLanes(m + 3 * i);
    // Rows (a0 a1 a2 0), (b0 b1 b2 0), (c0 c1 c2 0) turned into columns.
    const FloatLanes ab01 = _mm_unpacklo_ps(lanes.row[0], lanes.row[1]);  // a0 b0 a1 b1
    const FloatLanes ab23 = _mm_unpackhi_ps(lanes.row[0], lanes.row[1]);  // a2 b2 0 0
    const FloatLanes c = lanes.row[2];
    lanes.column[0] = _mm_shuffle_ps(ab01, c, _MM_SHUFFLE(3, 0, 1, 0));
    lanes.column[1] = _mm_shuffle_ps(ab01, c, _MM_SHUFFLE(3, 1, 3, 2));
    lanes.column[2] = _mm_shuffle_ps(ab23, c, _MM_SHUFFLE(3, 2, 1, 0));
    return lanes;
}
inline FloatLanes RotateVectorLanes(const MatrixLanes& m, FloatLanes v)
{
    return Add(Add(Mul(m.column[0], SpreadX(v)), Mul(m.column[1], SpreadY(v))), Mul(m.column[2], SpreadZ(v)));
}
inline FloatLanes RotateVectorLanesByTranspose(const MatrixLanes& m, FloatLanes v)
{
    return Add(Add(Mul(m.row[0], SpreadX(v)), Mul(m.row[1], SpreadY(v))), Mul(m.row[2], SpreadZ(v)));
}
