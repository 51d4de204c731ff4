// The lane forms of the float maths against their scalar forms, bit for
// bit, and the scalar forms against the library.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "core/services.h"

namespace {

// Values that try the edges: signed zeros, infinities, NaN, halves, the
// rounding's range limits, and random bit patterns of every exponent.
std::vector<float> TrialValues()
{
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> values = {0.0f, -0.0f, inf, -inf, std::numeric_limits<float>::quiet_NaN(),
                                 0.5f, -0.5f, 1.5f, -1.5f, 2.5f, -2.5f, 4194303.5f, 4194304.0f,
                                 -4194304.5f, 4194305.0f, 8388607.5f, -8388607.5f, 8388608.0f, 8388609.0f,
                                 1e-45f, -1e-45f, 3.0e38f};
    std::mt19937 random(7);
    for (int i = 0; i < 200000; i++) {
        const float v = std::bit_cast<float>(static_cast<uint32_t>(random()));
        values.push_back(v);
        // Also numbers near whole ones and halves, where rounding is decided.
        const float near = static_cast<float>(static_cast<int32_t>(random() % 2000000) - 1000000) * 0.25f;
        values.push_back(near);
    }
    return values;
}

uint32_t Bits(float v) { return std::bit_cast<uint32_t>(v); }

// Runs a lane form over the values four at a time and compares each lane
// with the scalar form of the same value.
template <typename LaneForm, typename ScalarForm>
void ExpectSameBits(const std::vector<float>& values, LaneForm lanes, ScalarForm scalar)
{
    alignas(16) float in[4], out[4];
    int failures = 0;
    for (size_t i = 0; i + 4 <= values.size() && failures < 5; i += 4) {
        for (int j = 0; j < 4; j++)
            in[j] = values[i + j];
        StoreLanes(out, lanes(LoadLanes(in)));
        for (int j = 0; j < 4; j++) {
            const float expected = scalar(in[j]);
            if (Bits(out[j]) != Bits(expected)) {
                ADD_FAILURE() << "input " << in[j] << " (0x" << std::hex << Bits(in[j]) << "): lane 0x" << Bits(out[j])
                              << ", scalar 0x" << Bits(expected);
                failures++;
            }
        }
    }
}

TEST(FloatLanesTest, LaneFormsGiveTheScalarBits)
{
    const std::vector<float> values = TrialValues();
    ExpectSameBits(values, AbsoluteLanes, [](float v) { return v < 0 ? -v : v; });
    ExpectSameBits(values, RoundFloatToNearestLanes, RoundFloatToNearest);
    ExpectSameBits(
        values, [](FloatLanes v) { return ClampLanes(v, LanesOf(-16.0f), LanesOf(16.0f)); },
        [](float v) { return Clamp(v, -16.0f, 16.0f); });
    ExpectSameBits(
        values, [](FloatLanes v) { return Div(LanesOf(1), Sqrt(v)); }, [](float v) { return 1 / std::sqrt(v); });

    // The short series over its whole range, densely.
    std::vector<float> angles;
    for (int i = -1000000; i <= 1000000; i++)
        angles.push_back(static_cast<float>(i) * (SmallAngleMost / 1000000));
    auto sineLanes = [](FloatLanes a) { FloatLanes s, c; SmallAngleSinCosLanes(a, s, c); return s; };
    auto cosineLanes = [](FloatLanes a) { FloatLanes s, c; SmallAngleSinCosLanes(a, s, c); return c; };
    ExpectSameBits(angles, sineLanes, [](float a) { float s, c; SmallAngleSinCos(a, s, c); return s; });
    ExpectSameBits(angles, cosineLanes, [](float a) { float s, c; SmallAngleSinCos(a, s, c); return c; });
}

// A vector's three axes in lanes: loaded and stored without touching the
// float after them, crossed, and turned by a matrix and by its transpose,
// each with the bits of the scalar vector code, signed zeros and
// infinities included; a NaN stays a NaN (which of two NaNs passes on its
// bits is the compiler's choice in the scalar code).
TEST(FloatLanesTest, VectorLanesGiveTheScalarVectorBits)
{
    const std::vector<float> values = TrialValues();
    auto vectorAt = [&](size_t i) { return Vec3{values[i], values[i + 1], values[i + 2]}; };
    auto same = [](float a, float b) { return Bits(a) == Bits(b) || (std::isnan(a) && std::isnan(b)); };
    auto sameBits = [&](const Vec3& a, const Vec3& b) { return same(a.x, b.x) && same(a.y, b.y) && same(a.z, b.z); };
    int failures = 0;
    for (size_t i = 0; i + 18 <= values.size() && failures < 5; i += 18) {
        const Vec3 a = vectorAt(i), b = vectorAt(i + 3);
        FloatMatrix m;
        for (int e = 0; e < 9; e++)
            m.m[e] = values[i + 6 + e];
        // Loaded and stored back, with guards either side left as they were.
        float stored[5] = {-7, 0, 0, 0, -7};
        StoreVectorLanes(&stored[1], LoadVectorLanes(&a.x));
        const Vec3 back = {stored[1], stored[2], stored[3]};
        const MatrixLanes lanes = LoadMatrixLanes(m.m);
        Vec3 cross, turned, turnedBack;
        StoreVectorLanes(&cross.x, CrossVectorLanes(LoadVectorLanes(&a.x), LoadVectorLanes(&b.x)));
        StoreVectorLanes(&turned.x, RotateVectorLanes(lanes, LoadVectorLanes(&a.x)));
        StoreVectorLanes(&turnedBack.x, RotateVectorLanesByTranspose(lanes, LoadVectorLanes(&a.x)));
        const Vec3 scalarCross = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
        const bool same = sameBits(back, a) && stored[0] == -7 && stored[4] == -7 && sameBits(cross, scalarCross) &&
                          sameBits(turned, Rotate(m, a)) && sameBits(turnedBack, RotateByTranspose(m, a));
        if (!same) {
            ADD_FAILURE() << "trial at " << i;
            failures++;
        }
    }
}

TEST(FloatLanesTest, ScalarFormsMatchTheLibrary)
{
    // Rounding: halves to even, as nearbyint in the default mode.
    for (const float v : TrialValues()) {
        const float expected = std::nearbyint(v);
        if (std::isnan(v))
            EXPECT_TRUE(std::isnan(RoundFloatToNearest(v)));
        else
            ASSERT_EQ(RoundFloatToNearest(v), expected) << v;
    }
    // The short series: within two units in the last place of the
    // library's double sine and cosine over the range it serves.
    for (int i = -20000; i <= 20000; i++) {
        const float a = static_cast<float>(i) * (SmallAngleMost / 20000);
        float s, c;
        SmallAngleSinCos(a, s, c);
        const float sine = static_cast<float>(std::sin(static_cast<double>(a)));
        const float cosine = static_cast<float>(std::cos(static_cast<double>(a)));
        ASSERT_LE(std::fabs(s - sine), 2 * std::fabs(std::nextafter(sine, 2.0f) - sine)) << a;
        ASSERT_LE(std::fabs(c - cosine), 2 * std::fabs(std::nextafter(cosine, 2.0f) - cosine)) << a;
    }
}

} // namespace
