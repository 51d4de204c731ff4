// Float 3x3 matrices, 2D vectors and the float/16.16 conversions.
#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "core/local.h"
#include "core/services.h"

namespace {

class FloatMathTest : public ::testing::Test {
protected:
    void SetUp() override { ResetCoreTables(); }
};

const FloatMatrix Identity = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};

void ExpectNear(const FloatMatrix& a, const FloatMatrix& b, float tolerance)
{
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(a.m[i], b.m[i], tolerance) << "element " << i;
}

}  // namespace

TEST_F(FloatMathTest, ProductsAndRotations)
{
    FloatMatrix a = {{1, 2, 3, 4, 5, 6, 7, 8, 10}}, b = {{2, 0, 1, 1, 3, 0, 0, 1, 4}}, out;
    MultiplyFloatMatrix(a, b, out);
    EXPECT_EQ(out, (FloatMatrix{{4, 9, 13, 13, 21, 28, 22, 34, 47}}));
    MultiplyFloatMatrix(a, Identity, a);  // in place
    EXPECT_EQ(a, (FloatMatrix{{1, 2, 3, 4, 5, 6, 7, 8, 10}}));

    // Every element is the double sum of its three exact products, left to
    // right, rounded once to float: bit for bit, for the body pose's sake.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> spread(-3, 3);
    for (int trial = 0; trial < 200; ++trial) {
        FloatMatrix p, q, product;
        for (int i = 0; i < 9; ++i)
            p.m[i] = spread(random), q.m[i] = spread(random);
        MultiplyFloatMatrix(p, q, product);
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column) {
                const double sum = double(p.m[row * 3]) * q.m[column] + double(p.m[row * 3 + 1]) * q.m[3 + column];
                EXPECT_EQ(product.m[row * 3 + column], float(sum + double(p.m[row * 3 + 2]) * q.m[6 + column]))
                    << "trial " << trial << " element " << row * 3 + column;
            }
    }

    // A rotation about z by an angle is the axis-angle rotation about z.
    FloatMatrix z, axis;
    FloatRotationZ(z, 0.7f);
    AxisAngleMatrix(axis, Vec3{0, 0, 1}, 0.7f);
    ExpectNear(z, axis, 1e-7f);
    EXPECT_NEAR(z.m[3], std::sin(0.7), 1e-7);

    // FloatRotationXY(a, b) is RotationX(a) times RotationY(b), both taken
    // from the axis-angle form.
    FloatMatrix x, y, xy, built;
    AxisAngleMatrix(x, Vec3{1, 0, 0}, 0.3f);
    AxisAngleMatrix(y, Vec3{0, 1, 0}, -1.2f);
    MultiplyFloatMatrix(x, y, xy);
    FloatRotationXY(built, 0.3f, -1.2f);
    ExpectNear(built, xy, 1e-6f);

    // The 16.16 and float rotations agree.
    FixedMatrix fixed;
    RotationZ(fixed, 8192);  // an eighth of a turn
    FloatMatrix converted;
    FixedToFloatMatrix(converted, fixed);
    FloatRotationZ(z, float(M_PI / 4));
    ExpectNear(converted, z, 2e-5f);
}

namespace {

// The rotation by the turn vector v (axis times angle) times r, in double
// from the library's sine and cosine: I + sin a [n]x + (1 - cos a) [n]x^2.
FloatMatrix TurnedInDouble(const Vec3& v, const FloatMatrix& r)
{
    const double angle = std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
    const double n[3] = {v.x / angle, v.y / angle, v.z / angle};
    const double k[9] = {0, -n[2], n[1], n[2], 0, -n[0], -n[1], n[0], 0};
    double turn[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double k2 = 0;
            for (int m = 0; m < 3; ++m)
                k2 += k[i * 3 + m] * k[m * 3 + j];
            turn[i * 3 + j] = (i == j ? 1.0 : 0.0) + std::sin(angle) * k[i * 3 + j] + (1 - std::cos(angle)) * k2;
        }
    FloatMatrix out;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out.m[i * 3 + j] = float(turn[i * 3] * r.m[j] + turn[i * 3 + 1] * r.m[3 + j] + turn[i * 3 + 2] * r.m[6 + j]);
    return out;
}

}  // namespace

// A turn by an angular velocity over a time is the rotation about its axis
// by its angle, to a unit or two in the last place, for the sub-steps' tiny
// turns, either side of the change to the full form and beyond; a turn
// written over its own input is the same.
TEST_F(FloatMathTest, TurnsAreTheRotationAboutTheirAxis)
{
    FloatMatrix tilt, heading, r;
    FloatRotationXY(tilt, 0.3f, -1.2f);
    FloatRotationZ(heading, 0.5f);
    MultiplyFloatMatrix(tilt, heading, r);
    const struct {
        Vec3 w;  // rad/s
        float t;
    } cases[] = {
        {{0.2f, -0.4f, 0.06f}, 0.0005f},       // a car's turn in one sub-step
        {{0, 0, 0.021f}, 0.0005f},             // just above the least turn taken
        {{30, 10, -50}, 0.001f},               // a spin
        {{1, 2, 2}, 0.124f / 3},               // just within the series' range
        {{1, 2, 2}, 0.126f / 3},               // just beyond it
        {{-80, 110, 40}, 0.01f},               // a whole step of a wild spin
    };
    for (const auto& c : cases) {
        const Vec3 v = {c.w.x * c.t, c.w.y * c.t, c.w.z * c.t};
        FloatMatrix turned;
        TurnFloatMatrix(turned, c.w, c.t, r);
        ExpectNear(turned, TurnedInDouble(v, r), 2.5e-7f);
        FloatMatrix inPlace = r;
        TurnFloatMatrix(inPlace, c.w, c.t, inPlace);
        EXPECT_EQ(inPlace, turned);
    }
    // No turn leaves the rotation as it was.
    FloatMatrix unturned;
    TurnFloatMatrix(unturned, Vec3{}, 0.0005f, r);
    EXPECT_EQ(unturned, r);
}

// Twenty thousand sub-step turns of a body spinning at 0.2 rad/s (two
// seconds, not made square again between) end within a few millionths of
// the one turn by the whole angle: the small turns neither shrink nor grow
// the rotation.
TEST_F(FloatMathTest, ManySmallTurnsAddUpToTheWholeTurn)
{
    const Vec3 w = {0.08f, -0.12f, 0.14f};
    FloatMatrix r = Identity;
    for (int i = 0; i < 20000; ++i)
        TurnFloatMatrix(r, w, 0.0005f, r);
    ExpectNear(r, TurnedInDouble({w.x * 10, w.y * 10, w.z * 10}, Identity), 4e-6f);
}

// Within a unit in the last place of the library's arc tangent over the
// sub-steps' small arguments and either side of the inline series' range,
// four beyond; the ends and a NaN come out as the library's.
TEST_F(FloatMathTest, FloatArcTangentIsAccurate)
{
    int worst = 0;
    for (int i = -40000; i <= 40000; ++i) {
        const float x = std::ldexp(float(i) / 40000.0f, i % 13 - 6);
        const float expected = float(std::atan(double(x)));
        const float got = ComputeFloatAtan(x);
        int ulps = 0;
        for (float f = std::min(got, expected); f < std::max(got, expected); f = std::nextafter(f, INFINITY))
            ++ulps;
        worst = std::max(worst, ulps);
        ASSERT_LE(ulps, std::fabs(x) <= 0.25f ? 1 : 4) << x;
    }
    EXPECT_GT(worst, 0);  // the sweep did reach values the library rounds otherwise
    for (float x : {0.0625f, -0.0625f, 0.25f, 1.0f, -1.0f, 3e7f, INFINITY, -INFINITY})
        EXPECT_NEAR(ComputeFloatAtan(x), std::atan(double(x)), 1.2e-7) << x;
    EXPECT_EQ(ComputeFloatAtan(0.0f), 0.0f);
    EXPECT_TRUE(std::isnan(ComputeFloatAtan(NAN)));
}

TEST_F(FloatMathTest, InverseAndSingularMatrices)
{
    FloatMatrix m = {{2, 1, 0, 0, 3, 1, 1, 0, 4}}, inverse, product;
    EXPECT_EQ(InvertFloatMatrix(inverse, m), 1);
    MultiplyFloatMatrix(m, inverse, product);
    ExpectNear(product, Identity, 1e-6f);
    EXPECT_EQ(InvertFloatMatrix(m, m), 1);  // in place
    EXPECT_EQ(m, inverse);

    // A singular matrix is reported and leaves the identity, never NaN.
    const FloatMatrix singular[] = {
        {{1, 2, 3, 2, 4, 6, 0, 1, 1}},  // dependent rows
        {},                              // all zero
        {{1e-30f, 0, 0, 0, 1e-30f, 0, 0, 0, 1e-30f}},  // reciprocal past float range
        {{NAN, 0, 0, 0, 1, 0, 0, 0, 1}},
    };
    for (const FloatMatrix& s : singular) {
        FloatMatrix out = {{5, 5, 5, 5, 5, 5, 5, 5, 5}};
        EXPECT_EQ(InvertFloatMatrix(out, s), 0);
        EXPECT_EQ(out, Identity);
    }
}

TEST_F(FloatMathTest, ConversionsToFixed)
{
    FloatMatrix m = {{1, -0.5f, 0.25f, 1.0f / 131072, 3.0f / 131072, -1.0f / 131072, 0, 2, -1}};
    FixedMatrix fixed;
    FloatToFixedMatrix(m, fixed);
    FixedMatrix expected;
    SetMatrix(expected, 65536, -32768, 16384, 0, 2, 0, 0, 131072, -65536);  // ties to even
    EXPECT_EQ(fixed, expected);
    FloatMatrix back;
    FixedToFloatMatrix(back, expected);
    EXPECT_EQ(back.m[1], -0.5f);
    EXPECT_EQ(back.m[4], 2.0f / 65536);

    // A float offset in metres turned by a matrix, added to a 16.16 point.
    FloatMatrix turn = {{0, -1, 0, 1, 0, 0, 0, 0, 1}};
    FixedVector out;
    FloatOffsetToFixed(turn, Vec3{1.5f, 0.25f, -2}, MakeFixedVector(65536, 0, INT32_MAX), out);
    EXPECT_EQ(out, MakeFixedVector(65536 - 16384, 98304, std::int32_t(INT32_MAX - 131072)));
}

// The rounding every float-to-16.16 conversion uses: nearest, ties to even,
// the same whatever rounding mode the machine is left in. The reference is
// the processor's own rounding in its default mode.
TEST_F(FloatMathTest, RoundingIsHalfEvenInEveryMode)
{
    std::vector<double> values = {0.5, 1.5, 2.5, -0.5, -1.5, -2.5, 0.49999999999999994, -0.49999999999999994,
                                  4503599627370495.5, -4503599627370495.5, 4503599627370496.0, 1e300, -1e300,
                                  0.3, -0.3, 0.7, -0.7, 65535.5, -65536.5};
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> spread(-1e6, 1e6);
    for (int i = 0; i < 2000; ++i) {
        values.push_back(spread(random));
        values.push_back(std::floor(spread(random)) + 0.5);  // ties
    }
    // The doubles either side of a half, beside whole numbers odd and even,
    // small and near the edge of the 32-bit range: a half decides by the
    // parity, its neighbours never do.
    std::vector<double> halves = {0.5, 1.5, 2.5, 3.5, 1023.5, 1024.5, 2147483645.5, 2147483646.5, 1073741824.5};
    std::uniform_int_distribution<std::int64_t> wholes(-2147483647, 2147483646);
    for (int i = 0; i < 2000; ++i)
        halves.push_back(double(wholes(random)) + 0.5);
    for (double half : halves) {
        for (double sign : {1.0, -1.0}) {
            values.push_back(sign * half);
            values.push_back(sign * std::nextafter(half, 0.0));
            values.push_back(sign * std::nextafter(half, 1e300));
        }
    }
    std::vector<double> expected;
    for (double v : values)
        expected.push_back(std::nearbyint(v));
    for (int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        std::fesetround(mode);
        for (std::size_t i = 0; i < values.size(); ++i) {
            EXPECT_EQ(RoundHalfEven(values[i]), expected[i]) << values[i] << " in mode " << mode;
            // The int form rounds the values within its range on its own.
            if (std::fabs(values[i]) < 2147483647.0) {
                EXPECT_EQ(RoundToInt32(values[i]), std::int32_t(expected[i])) << values[i] << " in mode " << mode;
            }
        }
    }
    std::fesetround(FE_TONEAREST);
    EXPECT_TRUE(std::signbit(RoundHalfEven(-0.0)));
    EXPECT_TRUE(std::isnan(RoundHalfEven(NAN)));
    // Held to the int range, every value that is no number giving 0.
    const struct {
        double value;
        std::int32_t expected;
    } held[] = {{1e12, INT32_MAX},      {-1e12, INT32_MIN},          {INFINITY, INT32_MAX},
                {-INFINITY, INT32_MIN}, {NAN, 0},                    {2147483646.5, 2147483646},
                {2147483647.5, INT32_MAX}, {-2147483648.5, INT32_MIN}, {-2.5, -2},
                {2147483646.75, INT32_MAX}, {-2147483646.5, -2147483646}, {-2147483647.25, -2147483647}};
    for (const auto& h : held)
        EXPECT_EQ(RoundToInt32(h.value), h.expected) << h.value;
}

// A float offset becomes the 16.16 vector of FixedFromMetres axis by axis,
// in every rounding mode: within 64 m (rounded side by side), at halves of
// a 16.16 unit, across the 64 m edge and far beyond, signed zeros, the
// smallest floats, infinities and NaN.
TEST_F(FloatMathTest, OffsetsRoundAsEachAxisAlone)
{
    std::vector<float> values = {0.0f, -0.0f, 1e-45f, -1e-45f, 0.5f / 65536, -0.5f / 65536, 1.5f / 65536,
                                 -2.5f / 65536, 63.99999f, 64.0f, -64.0f, 64.00001f, 1e9f, -3e38f,
                                 INFINITY, -INFINITY, NAN};
    std::mt19937 random(5);
    std::uniform_real_distribution<float> spread(-70, 70);
    std::uniform_int_distribution<int> units(-4194304, 4194303);
    for (int i = 0; i < 30000; ++i) {
        values.push_back(spread(random));
        values.push_back((float(units(random)) + 0.5f) / 65536);  // a half unit: decided by parity
    }
    for (int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        std::fesetround(mode);
        for (std::size_t i = 0; i + 3 <= values.size(); ++i) {
            const Vec3 offset = {values[i], values[i + 1], values[i + 2]};
            const FixedVector expected = {FixedFromMetres(offset.x), FixedFromMetres(offset.y), FixedFromMetres(offset.z)};
            ASSERT_EQ(FixedFromOffset(offset), expected) << offset.x << " " << offset.y << " " << offset.z << " in mode " << mode;
        }
    }
    std::fesetround(FE_TONEAREST);
}

TEST_F(FloatMathTest, Vec2Helpers)
{
    Vec2 v{3, 4};
    EXPECT_EQ(Vec2Length(v), 5.0f);
    EXPECT_EQ(Vec2LengthSq(v), 25.0f);
    Vec2SetLength(v, 10);
    EXPECT_EQ(v, (Vec2{6, 8}));
    EXPECT_EQ(Vec2Normalise(v), 10.0f);
    EXPECT_EQ(v, (Vec2{0.6f, 0.8f}));

    // A zero vector has no direction: it stays zero and reports length 0
    // instead of turning into NaNs.
    Vec2 zero;
    Vec2SetLength(zero, 3);
    EXPECT_EQ(zero, Vec2{});
    EXPECT_EQ(Vec2Normalise(zero), 0.0f);
    EXPECT_EQ(zero, Vec2{});
}

// The program's one clamp: inside, on and beyond each bound, bounds from
// data that cross (low below low, else high), and NaN: a NaN value comes
// out a NaN, so a fault upstream is not hidden as a bound; a NaN bound
// holds nothing.
TEST_F(FloatMathTest, ClampHoldsToTheBoundsAndPassesANaNThrough)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        float value, low, high, expected;
    };
    const Case cases[] = {
        {0.5f, 0, 1, 0.5f},  {-2, 0, 1, 0},      {7, 0, 1, 1},        {0, 0, 1, 0},     {1, 0, 1, 1},
        {-inf, -1, 1, -1},   {inf, -1, 1, 1},    {5, 3, 3, 3},        {0.5f, 2, 1, 2},  {-9, 2, 1, 2},
        {9, 2, 1, 1},        {-5, nan, 1, -5},   {5, nan, 1, 1},      {-5, 0, nan, 0},  {5, 0, nan, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Clamp(c.value, c.low, c.high), c.expected) << c.value << " in " << c.low << ".." << c.high;
    EXPECT_TRUE(std::isnan(Clamp(nan, 0.0f, 1.0f)));
    EXPECT_TRUE(std::isnan(Clamp(-nan, -1.0f, 1.0f)));
    // Whole numbers, with bounds of another type taken in the value's.
    EXPECT_EQ(Clamp(300, 0, 255), 255);
    EXPECT_EQ(Clamp<int64_t>(-(int64_t{1} << 40), INT32_MIN, INT32_MAX), INT32_MIN);
    EXPECT_EQ(Clamp(0.25, 0.5f, 1.0f), 0.5);
    EXPECT_EQ(Clamp(uint8_t{9}, 10, 60), 10);
}

// FMin and FMax stand in for std::fmin and std::fmax in the AI's profile and
// control, whose results the races' traces pin: they must give the library's
// very bits, NaNs and infinities included, wherever the library's answer does
// not hang on the order the compiler passes the operands in (two zeros of
// opposite signs, two NaNs).
TEST_F(FloatMathTest, FMinAndFMaxGiveTheLibraryBits)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float tiny = std::numeric_limits<float>::denorm_min();
    std::vector<float> values = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 1.0f + 0x1p-23f, tiny, -tiny, 3e38f, -3e38f,
                                 inf, -inf, nan, -nan};
    std::mt19937 random(5);
    std::uniform_real_distribution<float> any(-100.0f, 100.0f);
    for (int i = 0; i < 50; ++i)
        values.push_back(any(random));
    auto bits = [](float v) { return std::bit_cast<uint32_t>(v); };
    for (float a : values) {
        for (float b : values) {
            if ((a == 0 && b == 0 && std::signbit(a) != std::signbit(b)) || (a != a && b != b))
                continue;
            // Through volatile, so that the library is called, not folded.
            volatile float va = a, vb = b;
            EXPECT_EQ(bits(FMin(a, b)), bits(std::fmin(va, vb))) << a << " " << b;
            EXPECT_EQ(bits(FMax(a, b)), bits(std::fmax(va, vb))) << a << " " << b;
        }
    }
}
