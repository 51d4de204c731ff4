// The eight-lane forms of two cars' wheels against the four-lane forms on
// each car's half, bit for bit: the pairing must not change one wheel's
// result. Run where the processor has AVX.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <type_traits>
#include <vector>

#include "vehicle/paired_lanes.h"
#include "vehicle/tyre_lanes.h"

namespace {

bool AvxHere()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx");
}

// Signed zeros, infinities, NaN, the smallest numbers, halves about the
// rounding's limits, and random bit patterns of every exponent.
std::vector<float> TrialValues()
{
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> values = {0.0f,  -0.0f,     inf,        -inf,       std::numeric_limits<float>::quiet_NaN(),
                                 0.5f,  -0.5f,     1.5f,       -2.5f,      4194304.5f,
                                 8388607.5f, -8388608.0f, 8388609.0f, 1e-45f, -1e-45f,
                                 3.0e38f, 16.0f,   -16.0f,     1.0f,       -1.0f};
    std::mt19937 random(11);
    while (values.size() < 160000) {
        values.push_back(std::bit_cast<float>(static_cast<uint32_t>(random())));
        values.push_back(static_cast<float>(static_cast<int32_t>(random() % 200000) - 100000) * 0.125f);
    }
    return values;
}

#pragma GCC push_options
#pragma GCC target("avx")
// The vocabulary's eight-lane helpers are forced inline into the AVX code
// below; the compiler's note on their ABI, given at the file's end, cannot
// apply (lane_vectors.h).
#pragma GCC diagnostic ignored "-Wpsabi"

// A form taking two operands (the second ignored by forms of one), in
// eight lanes and in four (the eight-lane one through references: its
// function pointer is not built for AVX).
struct FormCase {
    const char* name;
    void (*paired)(const PairedLanes& a, const PairedLanes& b, PairedLanes& result);
    FloatLanes (*four)(FloatLanes, FloatLanes);
};

const FormCase FormCases[] = {
    {"Add",
     [](const PairedLanes& a, const PairedLanes& b, PairedLanes& r) { r = Add(a, b); },
     [](FloatLanes a, FloatLanes b) { return Add(a, b); }},
    {"Sub",
     [](const PairedLanes& a, const PairedLanes& b, PairedLanes& r) { r = Sub(a, b); },
     [](FloatLanes a, FloatLanes b) { return Sub(a, b); }},
    {"Mul",
     [](const PairedLanes& a, const PairedLanes& b, PairedLanes& r) { r = Mul(a, b); },
     [](FloatLanes a, FloatLanes b) { return Mul(a, b); }},
    {"Div",
     [](const PairedLanes& a, const PairedLanes& b, PairedLanes& r) { r = Div(a, b); },
     [](FloatLanes a, FloatLanes b) { return Div(a, b); }},
    {"Sqrt",
     [](const PairedLanes& a, const PairedLanes&, PairedLanes& r) { r = Sqrt(a); },
     [](FloatLanes a, FloatLanes) { return Sqrt(a); }},
    {"Less",
     [](const PairedLanes& a, const PairedLanes& b, PairedLanes& r) { r = Less(a, b); },
     [](FloatLanes a, FloatLanes b) { return Less(a, b); }},
    {"LessOrEqual",
     [](const PairedLanes& a, const PairedLanes& b, PairedLanes& r) { r = LessOrEqual(a, b); },
     [](FloatLanes a, FloatLanes b) { return LessOrEqual(a, b); }},
    {"Greater",
     [](const PairedLanes& a, const PairedLanes& b, PairedLanes& r) { r = Greater(a, b); },
     [](FloatLanes a, FloatLanes b) { return Greater(a, b); }},
    {"GreaterOrEqual",
     [](const PairedLanes& a, const PairedLanes& b, PairedLanes& r) { r = GreaterOrEqual(a, b); },
     [](FloatLanes a, FloatLanes b) { return GreaterOrEqual(a, b); }},
    {"NotEqual",
     [](const PairedLanes& a, const PairedLanes& b, PairedLanes& r) { r = NotEqual(a, b); },
     [](FloatLanes a, FloatLanes b) { return NotEqual(a, b); }},
    {"Equal",
     [](const PairedLanes& a, const PairedLanes& b, PairedLanes& r) { r = Equal(a, b); },
     [](FloatLanes a, FloatLanes b) { return Equal(a, b); }},
    {"NotGreater",
     [](const PairedLanes& a, const PairedLanes& b, PairedLanes& r) { r = NotGreater(a, b); },
     [](FloatLanes a, FloatLanes b) { return NotGreater(a, b); }},
    {"NotLess",
     [](const PairedLanes& a, const PairedLanes& b, PairedLanes& r) { r = NotLess(a, b); },
     [](FloatLanes a, FloatLanes b) { return NotLess(a, b); }},
    {"Without",
     [](const PairedLanes& a, const PairedLanes& b, PairedLanes& r) {
         r = Without(Less(a, b), Greater(a, PairedLanesOf(1)));
     },
     [](FloatLanes a, FloatLanes b) { return Without(Less(a, b), Greater(a, LanesOf(1))); }},
    {"Select",
     [](const PairedLanes& a, const PairedLanes& b, PairedLanes& r) {
         r = Select(Either(Less(a, b), Both(NotEqual(a, a), b)), a, b);
     },
     [](FloatLanes a, FloatLanes b) { return Select(Either(Less(a, b), Both(NotEqual(a, a), b)), a, b); }},
    {"Negate",
     [](const PairedLanes& a, const PairedLanes&, PairedLanes& r) { r = Negate(a); },
     [](FloatLanes a, FloatLanes) { return Negate(a); }},
    {"AbsoluteLanes",
     [](const PairedLanes& a, const PairedLanes&, PairedLanes& r) { r = AbsoluteLanes(a); },
     [](FloatLanes a, FloatLanes) { return AbsoluteLanes(a); }},
    {"ClampLanes",
     [](const PairedLanes& a, const PairedLanes&, PairedLanes& r) {
         r = ClampLanes(a, PairedLanesOf(-16), PairedLanesOf(16));
     },
     [](FloatLanes a, FloatLanes) { return ClampLanes(a, LanesOf(-16), LanesOf(16)); }},
    {"RoundFloatToNearestLanes",
     [](const PairedLanes& a, const PairedLanes&, PairedLanes& r) { r = RoundFloatToNearestLanes(a); },
     [](FloatLanes a, FloatLanes) { return RoundFloatToNearestLanes(a); }},
    {"SmallAngleSinCosLanes sine",
     [](const PairedLanes& a, const PairedLanes&, PairedLanes& r) {
         PairedLanes s, c; SmallAngleSinCosLanes(a, s, c); r = s;
     },
     [](FloatLanes a, FloatLanes) { FloatLanes s, c; SmallAngleSinCosLanes(a, s, c); return s; }},
    {"SmallAngleSinCosLanes cosine",
     [](const PairedLanes& a, const PairedLanes&, PairedLanes& r) {
         PairedLanes s, c; SmallAngleSinCosLanes(a, s, c); r = c;
     },
     [](FloatLanes a, FloatLanes) { FloatLanes s, c; SmallAngleSinCosLanes(a, s, c); return c; }},
};

// Each form over the values eight at a time (the second operands the
// values from the other end), the eight lanes against the four-lane form
// of each half; the first few lanes that differ are reported.
void ExpectFormsGiveTheFourLaneBits(const std::vector<float>& values)
{
    alignas(32) float a[8], b[8], paired[8], four[8];
    for (const FormCase& form : FormCases) {
        int failures = 0;
        for (size_t i = 0; i + 8 <= values.size() && failures < 3; i += 8) {
            for (int j = 0; j < 8; j++) {
                a[j] = values[i + j];
                b[j] = values[values.size() - 1 - i - j];
            }
            PairedLanes result;
            form.paired(LoadPairedLanes(a), LoadPairedLanes(b), result);
            StorePairedLanes(paired, result);
            StoreLanes(four, form.four(LoadLanes(a), LoadLanes(b)));
            StoreLanes(four + 4, form.four(LoadLanes(a + 4), LoadLanes(b + 4)));
            for (int j = 0; j < 8; j++) {
                if (std::memcmp(&paired[j], &four[j], sizeof(float)) != 0) {
                    ADD_FAILURE() << form.name << " lane " << j << " of " << a[j] << ", " << b[j] << ": 0x" << std::hex
                                  << std::bit_cast<uint32_t>(paired[j]) << " against 0x"
                                  << std::bit_cast<uint32_t>(four[j]);
                    failures++;
                }
            }
        }
    }
}

// Two halves joined and taken apart again, and every set of lanes as bits
// and as a mask, the first car's in the low bits.
void ExpectHalvesAndBitsInPlace()
{
    alignas(16) const float first[4] = {1, 2, 3, 4}, second[4] = {5, 6, 7, 8};
    alignas(32) float joined[8];
    const PairedLanes pair = JoinLanes(LoadLanes(first), LoadLanes(second));
    StorePairedLanes(joined, pair);
    for (int j = 0; j < 8; j++)
        EXPECT_EQ(joined[j], static_cast<float>(j + 1));
    EXPECT_EQ(LaneMaskBits(Equal(JoinLanes(FirstLanes(pair), SecondLanes(pair)), pair)), 0xFF);
    for (int bits = 0; bits < 256; bits++) {
        const PairedLanes mask = LaneShape<8>::OfBits(bits);
        ASSERT_EQ(LaneMaskBits(mask), bits);
        EXPECT_EQ(LaneMaskBits(FirstLanes(mask)), bits & 0xF);
        EXPECT_EQ(LaneMaskBits(SecondLanes(mask)), bits >> 4);
        EXPECT_EQ(LaneMaskBits(Select(mask, PairedLanesOf(-1), PairedLanesOf(1))), bits);
    }
}

// Two cars' vectors in eight lanes against each car's in four: the
// vocabulary written once over the lanes' count (products, sums, turns,
// selections, the masks of every lane and none) gives each half the
// four-lane bits.
void ExpectSameBits(const char* what, PairedLanes paired, FloatLanes first, FloatLanes second)
{
    for (int j = 0; j < 8; j++) {
        const float four = j < 4 ? first[j] : second[j - 4];
        EXPECT_EQ(std::bit_cast<uint32_t>(paired[j]), std::bit_cast<uint32_t>(four)) << what << " lane " << j;
    }
}

void ExpectSameVectors(const char* what, const LaneVec3<8>& paired, const Vec3Lanes& first, const Vec3Lanes& second)
{
    ExpectSameBits(what, paired.x, first.x, second.x);
    ExpectSameBits(what, paired.y, first.y, second.y);
    ExpectSameBits(what, paired.z, first.z, second.z);
}

void ExpectVectorsGiveTheFourLaneBits()
{
    std::mt19937 random(5);
    std::uniform_real_distribution<float> value(-40.0f, 40.0f);
    auto vector = [&] {
        Vec3Lanes v;
        for (int j = 0; j < 4; j++)
            SetLaneVector(v, j, {value(random), value(random), value(random)});
        return v;
    };
    FloatMatrix R;
    for (float& m : R.m)
        m = value(random) * 0.025f;
    for (int trial = 0; trial < 200; trial++) {
        const Vec3Lanes a[2] = {vector(), vector()}, b[2] = {vector(), vector()};
        const LaneVec3<8> pa = JoinVectorLanes(a[0], a[1]), pb = JoinVectorLanes(b[0], b[1]);
        ExpectSameVectors("Cross", Cross(pa, pb), Cross(a[0], b[0]), Cross(a[1], b[1]));
        ExpectSameBits("Dot", Dot(pa, pb), Dot(a[0], b[0]), Dot(a[1], b[1]));
        ExpectSameVectors("Mul", Mul(pa.x, pb), Mul(a[0].x, b[0]), Mul(a[1].x, b[1]));
        ExpectSameVectors("RotateLanes", RotateLanes(RotationLanesOf<8>(R), pa), RotateLanes(RotationLanesOf(R), a[0]),
                          RotateLanes(RotationLanesOf(R), a[1]));
        const int bits = trial & 0xFF;
        ExpectSameVectors("Select", Select(LaneShape<8>::OfBits(bits), pa, pb),
                          Select(LanesOfBits(bits & 0xF), a[0], b[0]), Select(LanesOfBits(bits >> 4), a[1], b[1]));
        // The masks of every lane and of none, as ForLaneBits hands them (a
        // lambda is not built for AVX with the function it stands in).
        ForLaneBits<8>(bits, [&](auto mask) __attribute__((target("avx"))) {
            const PairedLanes kept = Select(mask, pa.x, pb.x);
            ExpectSameBits("ForLaneBits", kept, Select(LanesOfBits(bits & 0xF), a[0].x, b[0].x),
                           Select(LanesOfBits(bits >> 4), a[1].x, b[1].x));
        });
        ExpectSameBits("Without", Without(EveryLane{}, LaneShape<8>::OfBits(bits)),
                       Without(EveryLane{}, LanesOfBits(bits & 0xF)), Without(EveryLane{}, LanesOfBits(bits >> 4)));
    }
    ForLaneBits<8>(0xFF, [](auto mask) __attribute__((target("avx"))) { EXPECT_TRUE((std::is_same_v<decltype(mask), EveryLane>)); });
    ForLaneBits<8>(0xF, [](auto mask) __attribute__((target("avx"))) { EXPECT_EQ(sizeof(mask), sizeof(PairedLanes)); });
}

#pragma GCC pop_options

TEST(PairedLanesTest, EightLaneFormsGiveTheFourLaneBitsOfEachHalf)
{
    if (!AvxHere())
        GTEST_SKIP() << "no AVX here";
    ExpectFormsGiveTheFourLaneBits(TrialValues());
    std::vector<float> angles;
    for (int i = -400000; i <= 400000; i++)
        angles.push_back(static_cast<float>(i) * (SmallAngleMost / 400000));
    ExpectFormsGiveTheFourLaneBits(angles);
}

TEST(PairedLanesTest, HalvesAndLaneBitsKeepTheirPlaces)
{
    if (!AvxHere())
        GTEST_SKIP() << "no AVX here";
    ExpectHalvesAndBitsInPlace();
}

TEST(PairedLanesTest, VectorsInEightLanesGiveTheFourLaneBitsOfEachHalf)
{
    if (!AvxHere())
        GTEST_SKIP() << "no AVX here";
    ExpectVectorsGiveTheFourLaneBits();
}

} // namespace
