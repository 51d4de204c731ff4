// Float vectors and matrices for work within a step and for drawing, with
// sine and cosine of our own.
#pragma once

#include <cstdint>
#include <type_traits>

#include "core/fixed_math.h"
#include "core/float_lanes.h"

// Pi is std::numbers::pi, and std::numbers::pi_v<float> in float arithmetic
// (its nearest single-precision value, so float code keeps computing in
// float): the program's one value of pi, with no copy of its own.

// The value held to low..high, in the value's type (the bounds convert to
// it). Bounds from data that cross give low for a value below low and high
// for any other (std::clamp leaves them undefined). A NaN value passes
// through unchanged, so that a fault before the clamp stays visible after
// it rather than turning into a bound; a NaN bound holds nothing on its
// side. The one clamp of the program for plain values.
template <typename T>
constexpr T Clamp(T value, std::type_identity_t<T> low, std::type_identity_t<T> high)
{
    return value < low ? low : (value > high ? high : value);
}

// The smaller and the larger of a and b as std::fmin and std::fmax give
// them: a NaN is passed over for the other value, and of two equal values
// it is b (for +0 and -0 the library's sign is open, as the compiler may
// swap its operands). Under strict floating point std::fmin and std::fmax
// are library calls; these are a compare and a select, for code that takes
// them many times a step.
template <typename T>
constexpr T FMin(T a, T b)
{
    return a < b || b != b ? a : b;
}
template <typename T>
constexpr T FMax(T a, T b)
{
    return a > b || b != b ? a : b;
}

// Standard gravity (m/s^2): the figures that assume a level world of its
// own weight (grip, load transfer, slopes) use this one value.
inline constexpr float StandardGravity = 9.81f;

// Nine floats, row-major.
struct FloatMatrix {
    float m[9] = {};

    constexpr bool operator==(const FloatMatrix&) const = default;
};

// Two floats, for flat work (AI, drawing).
struct Vec2 {
    float x = 0, y = 0;

    constexpr bool operator==(const Vec2&) const = default;
};

// Three floats in metres (or a unit direction), for code that works in
// floats: physics within a step, graphics.
struct Vec3 {
    float x = 0, y = 0, z = 0;

    constexpr bool operator==(const Vec3&) const = default;
};

// m × v and transpose(m) × v.
inline Vec3 Rotate(const FloatMatrix& m, const Vec3& v)
{
    return {m.m[0] * v.x + m.m[1] * v.y + m.m[2] * v.z,
            m.m[3] * v.x + m.m[4] * v.y + m.m[5] * v.z,
            m.m[6] * v.x + m.m[7] * v.y + m.m[8] * v.z};
}
inline Vec3 RotateByTranspose(const FloatMatrix& m, const Vec3& v)
{
    return {m.m[0] * v.x + m.m[3] * v.y + m.m[6] * v.z,
            m.m[1] * v.x + m.m[4] * v.y + m.m[7] * v.z,
            m.m[2] * v.x + m.m[5] * v.y + m.m[8] * v.z};
}

// A float offset in metres as a 16.16 vector: each axis × 65536, nearest,
// halves to even, as FixedFromMetres gives it. Offsets within 64 m (the
// body's points, probes and moves of a step) are rounded side by side in
// SSE2 lanes: × 65536 is exact in float, the truncated whole part and the
// exact remainder then decide as RoundToInt32 does, in any rounding mode.
// Others take FixedFromMetres axis by axis.
inline FixedVector FixedFromOffset(const Vec3& metres)
{
    const FloatLanes v = Mul(LoadVectorLanes(&metres.x), LanesOf(65536.0f));
    if (LaneMaskBits(Less(AbsoluteLanes(v), LanesOf(4194304.0f))) != 0xF)
        return {FixedFromMetres(metres.x), FixedFromMetres(metres.y), FixedFromMetres(metres.z)};
    const __m128i whole = _mm_cvttps_epi32(v);
    const FloatLanes rest = Sub(v, _mm_cvtepi32_ps(whole));
    const FloatLanes odd = _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(whole, _mm_set1_epi32(1)), _mm_set1_epi32(1)));
    const FloatLanes half = LanesOf(0.5f), minusHalf = LanesOf(-0.5f);
    const FloatLanes up = Either(Greater(rest, half), Both(_mm_cmpeq_ps(rest, half), odd));
    const FloatLanes down = Either(Less(rest, minusHalf), Both(_mm_cmpeq_ps(rest, minusHalf), odd));
    // A mask lane is -1 where it holds.
    const __m128i rounded = _mm_add_epi32(_mm_sub_epi32(whole, _mm_castps_si128(up)), _mm_castps_si128(down));
    return {Fixed(_mm_cvtsi128_si32(rounded)), Fixed(_mm_cvtsi128_si32(_mm_shuffle_epi32(rounded, 1))),
            Fixed(_mm_cvtsi128_si32(_mm_shuffle_epi32(rounded, 2)))};
}
// A 16.16 difference in metres.
inline Vec3 OffsetFromFixed(const FixedVector& v)
{
    return {FixedToMetres(v.x), FixedToMetres(v.y), FixedToMetres(v.z)};
}

// Sine and cosine of an angle in radians, computed with double arithmetic
// of our own, so the result is the same bits on every machine (the
// machine's library may differ in the last bit). Usable inside the
// simulation step; accurate to about one unit in the last place for
// angles within a few thousand radians. A non-finite angle gives NaN.
void ComputeSinCos(double angle, double& sine, double& cosine);
// The angle of the point (x, y) in radians, -pi..pi, as atan2 gives it,
// computed the same way: the same bits on every machine, usable inside the
// simulation step; within a few units in the last place of the exact
// angle. (0, 0) and a NaN give 0.
double ComputeAtan2(double y, double x);

// Float helpers: single-precision storage, double intermediates.
// out = a × b. out may be a or b.
void MultiplyFloatMatrix(const FloatMatrix& a, const FloatMatrix& b, FloatMatrix& out);
// Rotations by angles in radians (sine and cosine from ComputeSinCos).
void FloatRotationZ(FloatMatrix& out, float angle);
// Float RotationX(a) × RotationY(b).
void FloatRotationXY(FloatMatrix& out, float a, float b);
// out = the inverse of m (adjugate over determinant). Returns 1; for a
// singular matrix (determinant 0 or not finite) returns 0 and sets out to
// the identity, so that no NaN spreads. out may be m.
int InvertFloatMatrix(FloatMatrix& out, const FloatMatrix& m);
// Rotation by angle radians about the unit axis.
void AxisAngleMatrix(FloatMatrix& out, const Vec3& axis, float angle);
// Turns within this angle take TurnFloatMatrix's series (rad): a body
// turns about 1e-4 rad in a sub-step, and 0.1 rad only when spinning at
// 200 rad/s.
inline constexpr float SmallTurnMost = 0.125f;
// The turn of TurnFloatMatrix beyond SmallTurnMost, by the turn vector
// (x, y, z) of length squared a2: AxisAngleMatrix of its unit axis and
// its length, times r as MultiplyFloatMatrix gives it.
void TurnFloatMatrixBeyondSmall(FloatMatrix& out, float x, float y, float z, float a2, const FloatMatrix& r);
// out = the rotation by the angular velocity w (rad/s) over t seconds, times
// r: r turned about the axis of w by the angle |w| t. A turn within
// SmallTurnMost is added to r in float arithmetic, the turn's change from
// the identity taken from its series; a larger one is
// TurnFloatMatrixBeyondSmall's. Either way the same bits on every machine.
// out may be r. Inline: a car's sub-steps turn its body twenty times a
// step, and taken into their own code the turn keeps its values in
// registers and spares the call.
//
// A turn by the angle a about the unit axis n is I + sin a [n]x + (1 -
// cos a) [n]x^2, where [n]x is the cross product's matrix. With the turn
// vector v = a n this is I + s [v]x + c [v]x^2, where s = sin a / a and
// c = (1 - cos a) / a^2 have series in a^2 alone: no square root, no
// division, and no 1 - cos a, which float cannot hold for a small angle
// (cos 1e-4 rounds to 1). The series end at the a^4 terms; the first left
// out, a^6 / 5040, is below 1e-9 within SmallTurnMost. The change from
// the identity, D = s [v]x + c [v]x^2, is of the size of the angle, so r +
// D r loses nothing to the final rounding of each element.
inline void TurnFloatMatrix(FloatMatrix& out, const Vec3& w, float t, const FloatMatrix& r)
{
    const float x = w.x * t, y = w.y * t, z = w.z * t;
    const float xx = x * x, yy = y * y, zz = z * z;
    const float a2 = xx + yy + zz;
    if (!(a2 <= SmallTurnMost * SmallTurnMost)) {
        TurnFloatMatrixBeyondSmall(out, x, y, z, a2, r);
        return;
    }
    const float s = 1 + a2 * (-1.0f / 6 + a2 * (1.0f / 120));
    const float c = 0.5f + a2 * (-1.0f / 24 + a2 * (1.0f / 720));
    const float sx = s * x, sy = s * y, sz = s * z;
    const float cxy = c * x * y, cxz = c * x * z, cyz = c * y * z;
    // Row i of the result is r's row i + (d_i0 r_0 + d_i1 r_1 + d_i2 r_2),
    // the rows side by side in lanes 0 to 2 (lane 3 holds another element
    // of r, whose result is not kept).
    const __m128 r0 = _mm_loadu_ps(&r.m[0]), r1 = _mm_loadu_ps(&r.m[3]);
    const __m128 r2 = _mm_shuffle_ps(_mm_loadu_ps(&r.m[5]), _mm_loadu_ps(&r.m[5]), _MM_SHUFFLE(0, 3, 2, 1));
    auto turnedRow = [&](__m128 row, float d0, float d1, float d2) {
        const __m128 sum = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(d0), r0), _mm_mul_ps(_mm_set1_ps(d1), r1)),
                                      _mm_mul_ps(_mm_set1_ps(d2), r2));
        return _mm_add_ps(row, sum);
    };
    const __m128 t0 = turnedRow(r0, -c * (yy + zz), cxy - sz, cxz + sy);
    const __m128 t1 = turnedRow(r1, cxy + sz, -c * (xx + zz), cyz - sx);
    const __m128 t2 = turnedRow(r2, cxz - sy, cyz + sx, -c * (xx + yy));
    // Each row's spare lane lands on the next row's first element, which
    // the next store writes again.
    _mm_storeu_ps(&out.m[0], t0);
    _mm_storeu_ps(&out.m[3], t1);
    _mm_storel_pi(reinterpret_cast<__m64*>(&out.m[6]), t2);
    _mm_store_ss(&out.m[8], _mm_movehl_ps(t2, t2));
}
// The arc tangent of x in radians (-pi/2..pi/2) in float arithmetic of our
// own: the same bits on every machine, usable inside the simulation step,
// within a unit in the last place up to 1/4 and four beyond (the halvings
// below add their roundings). A NaN gives NaN. Inline for the
// sub-steps' small arguments: within 1/16 the odd series to x^7 (the first
// term left out, x^9 / 9, is a relative 3e-11 there); others go to
// ComputeFloatAtanBeyondSmall.
float ComputeFloatAtanBeyondSmall(float x);
inline float ComputeFloatAtan(float x)
{
    if (!(x <= 0.0625f && x >= -0.0625f))
        return ComputeFloatAtanBeyondSmall(x);
    const float x2 = x * x;
    return x + x * (x2 * (-1.0f / 3 + x2 * (1.0f / 5 + x2 * (-1.0f / 7))));
}
// Each element × 65536 rounded to the nearest integer.
void FloatToFixedMatrix(const FloatMatrix& m, FixedMatrix& out);
// Each element × 1/65536.
void FixedToFloatMatrix(FloatMatrix& out, const FixedMatrix& m);
// out = base + m × v with each row's result (metres) × 65536 rounded.
void FloatOffsetToFixed(const FloatMatrix& m, const Vec3& v, const FixedVector& base,
                        FixedVector& out);
float Vec2Length(const Vec2& v);
float Vec2LengthSq(const Vec2& v);
// Scales v in place to the given length; a zero vector stays unchanged.
void Vec2SetLength(Vec2& v, float length);
// Scales v in place to length 1 and returns its former length; a zero
// vector stays unchanged and 0 is returned.
float Vec2Normalise(Vec2& v);

// Float vectors. Single precision, one operation at a time, so that the
// compiler has no freedom that could change a result.

inline Vec3 operator+(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator-(const Vec3& a) { return {-a.x, -a.y, -a.z}; }
inline Vec3 operator*(float s, const Vec3& a) { return {s * a.x, s * a.y, s * a.z}; }
inline Vec3& operator+=(Vec3& a, const Vec3& b) { a = a + b; return a; }
inline Vec3& operator-=(Vec3& a, const Vec3& b) { a = a - b; return a; }
inline float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(const Vec3& a, const Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float LengthSquared(const Vec3& a) { return Dot(a, a); }

// Plain comparisons, inline in the step's inner loops.
inline float Smaller(float a, float b) { return b < a ? b : a; }
inline float Larger(float a, float b) { return a < b ? b : a; }
// v < 0 ? -v : v: -0 and NaN pass unchanged (AbsoluteLanes lane by lane).
inline float Absolute(float v) { return v < 0 ? -v : v; }
