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
        const PairedLanes mask = PairedLanesOfBits(bits);
        ASSERT_EQ(LaneMaskBits(mask), bits);
        EXPECT_EQ(LaneMaskBits(FirstLanes(mask)), bits & 0xF);
        EXPECT_EQ(LaneMaskBits(SecondLanes(mask)), bits >> 4);
        EXPECT_EQ(LaneMaskBits(Select(mask, PairedLanesOf(-1), PairedLanesOf(1))), bits);
    }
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

} // namespace
