// The lane code's vocabulary over either width of lanes: four lanes in an
// SSE2 register (one car's wheels) or eight in an AVX one (two cars'
// wheels, paired_lanes.h). Vectors and rotations in lanes, masks that hold
// in every lane or in none, and the phases' choice between them are
// written once, over the lane type; each width takes the same operations
// in the same order, so that a wheel gives the same bits in either.
#pragma once

#include "core/services.h"
#include "vehicle/paired_lanes.h"

// The lanes whose bit is set in bits (lane i: bit i) all ones, the others
// zero: the mask a comparison would give.
inline FloatLanes LanesOfBits(int bits)
{
    const __m128i laneBits = _mm_setr_epi32(1, 2, 4, 8);
    return _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(_mm_set1_epi32(bits), laneBits), laneBits));
}
// The lanes of mask but not of other.
inline FloatLanes Without(FloatLanes mask, FloatLanes other) { return _mm_andnot_ps(other, mask); }
// -v lane by lane (the sign flipped, as the scalar negation does).
inline FloatLanes Negate(FloatLanes v) { return _mm_xor_ps(v, LanesOf(-0.0f)); }

// What code over either width asks of its lanes, by their count: the lane
// type, a float in every lane, zero, the mask of the lanes in bits, and the
// mask of every lane. (The widths are named by their count: a lane type
// with its alignment and aliasing cannot stand as a template's argument.)
template <int Count>
struct LaneShape;

template <>
struct LaneShape<4> {
    using Lanes = FloatLanes;
    static FloatLanes Of(float v) { return LanesOf(v); }
    static FloatLanes Zero() { return ZeroLanes(); }
    static FloatLanes OfBits(int bits) { return LanesOfBits(bits); }
    static FloatLanes All() { return _mm_castsi128_ps(_mm_set1_epi32(-1)); }
    // Lanes 4 g to 4 g + 3 (g 0 alone here), and lanes of groups of four.
    static FloatLanes Group(FloatLanes v, int) { return v; }
    static FloatLanes OfGroups(const FloatLanes* groups) { return groups[0]; }
    // Each lane's whole part towards zero, as ints into out (aligned) and
    // as floats.
    static FloatLanes Truncate(FloatLanes v, int* out)
    {
        const __m128i whole = _mm_cvttps_epi32(v);
        _mm_store_si128(reinterpret_cast<__m128i*>(out), whole);
        return _mm_cvtepi32_ps(whole);
    }
};

#pragma GCC push_options
#pragma GCC target("avx")
template <>
struct LaneShape<8> {
    using Lanes = PairedLanes;
    static PairedLanes Of(float v) { return PairedLanesOf(v); }
    static PairedLanes Zero() { return ZeroPairedLanes(); }
    // The first car's lanes from bits 0 to 3, the second's from 4 to 7.
    static PairedLanes OfBits(int bits) { return JoinLanes(LanesOfBits(bits & 0xF), LanesOfBits(bits >> 4 & 0xF)); }
    static PairedLanes All() { return _mm256_castsi256_ps(_mm256_set1_epi32(-1)); }
    static FloatLanes Group(PairedLanes v, int g) { return g ? SecondLanes(v) : FirstLanes(v); }
    static PairedLanes OfGroups(const FloatLanes* groups) { return JoinLanes(groups[0], groups[1]); }
    static PairedLanes Truncate(PairedLanes v, int* out)
    {
        const __m256i whole = _mm256_cvttps_epi32(v);
        _mm256_store_si256(reinterpret_cast<__m256i*>(out), whole);
        return _mm256_cvtepi32_ps(whole);
    }
};
#pragma GCC pop_options

// The shape of a lane type, and the lane type of a count.
template <typename Lanes>
using ShapeOf = LaneShape<sizeof(Lanes) / sizeof(float)>;
template <int Count>
using LanesOfCount = typename LaneShape<Count>::Lanes;
// The bits of every lane of a count.
template <int Count>
constexpr int EveryLaneBits = (1 << Count) - 1;

// The helpers below are forced inline: taken into the phase that calls
// them, an eight-lane one is built for AVX with it, and no call passes AVX
// lanes between code built for it and code that is not.

// ---------------------------------------------------------------------------
// Vectors and rotations in lanes.

// Three coordinates of a wheel per lane. Without an initialiser its lanes
// are left as they are.
template <int Count>
struct LaneVec3 {
    LanesOfCount<Count> x, y, z;
};

template <int Count = 4>
[[gnu::always_inline]] inline LaneVec3<Count> ZeroVec3Lanes()
{
    return {LaneShape<Count>::Zero(), LaneShape<Count>::Zero(), LaneShape<Count>::Zero()};
}
template <int Count>
[[gnu::always_inline]] inline LaneVec3<Count> Add(const LaneVec3<Count>& a, const LaneVec3<Count>& b)
{
    return {Add(a.x, b.x), Add(a.y, b.y), Add(a.z, b.z)};
}
template <int Count>
[[gnu::always_inline]] inline LaneVec3<Count> Sub(const LaneVec3<Count>& a, const LaneVec3<Count>& b)
{
    return {Sub(a.x, b.x), Sub(a.y, b.y), Sub(a.z, b.z)};
}
// a x b lane by lane, term by term as Cross.
template <int Count>
[[gnu::always_inline]] inline LaneVec3<Count> Cross(const LaneVec3<Count>& a, const LaneVec3<Count>& b)
{
    return {Sub(Mul(a.y, b.z), Mul(a.z, b.y)), Sub(Mul(a.z, b.x), Mul(a.x, b.z)), Sub(Mul(a.x, b.y), Mul(a.y, b.x))};
}
// a . b lane by lane, summed left to right as Dot.
template <int Count>
[[gnu::always_inline]] inline LanesOfCount<Count> Dot(const LaneVec3<Count>& a, const LaneVec3<Count>& b)
{
    return Add(Add(Mul(a.x, b.x), Mul(a.y, b.y)), Mul(a.z, b.z));
}
// Each lane's vector times that lane's scale.
template <int Count>
[[gnu::always_inline]] inline LaneVec3<Count> Mul(LanesOfCount<Count> s, const LaneVec3<Count>& v)
{
    return {Mul(s, v.x), Mul(s, v.y), Mul(s, v.z)};
}
template <int Count>
[[gnu::always_inline]] inline LaneVec3<Count> Select(LanesOfCount<Count> mask, const LaneVec3<Count>& a, const LaneVec3<Count>& b)
{
    return {Select(mask, a.x, b.x), Select(mask, a.y, b.y), Select(mask, a.z, b.z)};
}
// One vector in every lane.
template <int Count = 4>
[[gnu::always_inline]] inline LaneVec3<Count> Vec3LanesOf(const Vec3& v)
{
    return {LaneShape<Count>::Of(v.x), LaneShape<Count>::Of(v.y), LaneShape<Count>::Of(v.z)};
}
// Lane i's vector, and lane i set to a vector.
template <int Count>
[[gnu::always_inline]] inline Vec3 LaneVector(const LaneVec3<Count>& v, int i)
{
    return {v.x[i], v.y[i], v.z[i]};
}
template <int Count>
[[gnu::always_inline]] inline void SetLaneVector(LaneVec3<Count>& v, int i, const Vec3& value)
{
    v.x[i] = value.x;
    v.y[i] = value.y;
    v.z[i] = value.z;
}

#pragma GCC push_options
#pragma GCC target("avx")
// Two cars' vectors in eight lanes, the first car's low, and each car's
// half again.
[[gnu::always_inline]] inline LaneVec3<8> JoinVectorLanes(const LaneVec3<4>& first, const LaneVec3<4>& second)
{
    return {JoinLanes(first.x, second.x), JoinLanes(first.y, second.y), JoinLanes(first.z, second.z)};
}
template <bool Second>
[[gnu::always_inline]] inline LaneVec3<4> HalfVectorLanes(const LaneVec3<8>& v)
{
    return {HalfLanes<Second>(v.x), HalfLanes<Second>(v.y), HalfLanes<Second>(v.z)};
}
#pragma GCC pop_options

// A rotation's nine entries, each in every lane, taken once to turn many
// lane vectors.
template <int Count>
struct LaneRotation {
    LanesOfCount<Count> m[9];
};
// R's entries written into a record's rotation where it lies: a rotation
// returned and assigned went through a copy on the stack, nine stores and
// loads more on every sub-step.
template <int Count = 4>
[[gnu::always_inline]] inline void SetRotationLanes(LaneRotation<Count>& lanes, const FloatMatrix& R)
{
    for (int i = 0; i < 9; i++)
        lanes.m[i] = LaneShape<Count>::Of(R.m[i]);
}
template <int Count = 4>
[[gnu::always_inline]] inline LaneRotation<Count> RotationLanesOf(const FloatMatrix& R)
{
    LaneRotation<Count> lanes;
    SetRotationLanes(lanes, R);
    return lanes;
}
// Row i of R times each lane's vector, summed left to right as Rotate does.
// A function forced inline, not a lambda: a lambda is not built for the
// caller's instruction set, and one returning eight lanes from an AVX
// phase would pass them by another convention than its caller expects.
template <int Count>
[[gnu::always_inline]] inline LanesOfCount<Count> RotateLaneRow(const LaneRotation<Count>& R, int i,
                                                                const LaneVec3<Count>& v)
{
    return Add(Add(Mul(R.m[i], v.x), Mul(R.m[i + 1], v.y)), Mul(R.m[i + 2], v.z));
}
// R v for each lane's vector.
template <int Count>
[[gnu::always_inline]] inline LaneVec3<Count> RotateLanes(const LaneRotation<Count>& R, const LaneVec3<Count>& v)
{
    return {RotateLaneRow(R, 0, v), RotateLaneRow(R, 3, v), RotateLaneRow(R, 6, v)};
}

// ---------------------------------------------------------------------------
// Masks that hold in every lane or in none.

// The mask of every lane and the mask of none, as types of their own: a
// selection by either takes one side with no work. A phase that takes its
// mask through ForLanes runs without its selections (and without the work
// of the side no lane keeps) in the common cases, a condition that holds
// in every lane or in none.
struct EveryLane {};
struct NoLane {};
template <typename Lanes>
[[gnu::always_inline]] inline Lanes Select(EveryLane, Lanes a, Lanes)
{
    return a;
}
template <typename Lanes>
[[gnu::always_inline]] inline Lanes Select(NoLane, Lanes, Lanes b)
{
    return b;
}
template <int Count>
[[gnu::always_inline]] inline LaneVec3<Count> Select(EveryLane, const LaneVec3<Count>& a, const LaneVec3<Count>&)
{
    return a;
}
template <int Count>
[[gnu::always_inline]] inline LaneVec3<Count> Select(NoLane, const LaneVec3<Count>&, const LaneVec3<Count>& b)
{
    return b;
}
template <typename Lanes>
[[gnu::always_inline]] inline Lanes Both(EveryLane, Lanes other)
{
    return other;
}
template <typename Lanes>
[[gnu::always_inline]] inline Lanes Both(NoLane, Lanes)
{
    return ShapeOf<Lanes>::Zero();
}
// The lanes not in other.
template <typename Lanes>
[[gnu::always_inline]] inline Lanes Without(EveryLane, Lanes other)
{
    return Without(ShapeOf<Lanes>::All(), other);
}
// phase(mask) for the lanes whose bit is set (lane i: bit i), the mask
// EveryLane where every bit is set and NoLane where none is.
template <int Count = 4, typename Phase>
[[gnu::always_inline]] inline void ForLaneBits(int bits, Phase&& phase)
{
    if (bits == EveryLaneBits<Count>)
        phase(EveryLane{});
    else if (bits == 0)
        phase(NoLane{});
    else
        phase(LaneShape<Count>::OfBits(bits));
}
// phase(mask), with the mask as EveryLane where it holds in every lane and
// as NoLane where in none.
template <typename Lanes, typename Phase>
[[gnu::always_inline]] inline void ForLanes(Lanes mask, Phase&& phase)
{
    const int bits = LaneMaskBits(mask);
    if (bits == EveryLaneBits<sizeof(Lanes) / sizeof(float)>)
        phase(EveryLane{});
    else if (bits == 0)
        phase(NoLane{});
    else
        phase(mask);
}
