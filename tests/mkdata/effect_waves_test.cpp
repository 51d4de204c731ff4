// The builder's effect waves: the same on every synthesis, heard (not
// silent, not clipped), the beeps at their pitch, and the car sounds
// looping without a jump where they wrap.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "builder.h"
#include "devices/services.h"

namespace {

// The power of one frequency in mono values at 44100 Hz (Goertzel).
double PowerAt(const std::vector<int16_t>& values, double frequency)
{
    const double k = 2 * std::cos(2 * M_PI * frequency / 44100);
    double s1 = 0, s2 = 0;
    for (int16_t v : values) {
        const double s = v + k * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return s1 * s1 + s2 * s2 - k * s1 * s2;
}

TEST(EffectWavesTest, EveryWaveIsHeardAndTheSameOnEverySynthesis)
{
    for (int n = 0; n < EffectWaveCount; n++) {
        SCOPED_TRACE(EffectNames[n]);
        const EffectWaveSound wave = SynthesiseEffectWave(n);
        EXPECT_EQ(SynthesiseEffectWave(n).values, wave.values);
        EXPECT_EQ(wave.channels, n == 5 || n == 6 ? 2 : 1) << "only the race's fanfares are stereo";
        ASSERT_GT(wave.values.size(), 1000u);
        EXPECT_LE(wave.values.size(), static_cast<size_t>(MaxEffectValues));
        int peak = 0;
        for (int16_t v : wave.values)
            peak = std::max(peak, std::abs(static_cast<int>(v)));
        EXPECT_GT(peak, 3000);
        EXPECT_LT(peak, 32000) << "never clipped";
        if (n >= FirstCarEffect) {
            // Looping: the wrap is no bigger a step than the wave's own.
            int largestStep = 0;
            for (size_t i = 1; i < wave.values.size(); i++)
                largestStep = std::max(largestStep, std::abs(wave.values[i] - wave.values[i - 1]));
            EXPECT_LE(std::abs(wave.values.front() - wave.values.back()), largestStep);
        }
    }
}

TEST(EffectWavesTest, BeepsSoundAtTheirPitch)
{
    struct Case {
        int effect;
        double hz;
    } cases[] = {{1, 880}, {18, 400}, {18, 500}, {22, 250}};
    for (const Case& c : cases) {
        const EffectWaveSound wave = SynthesiseEffectWave(c.effect);
        const double at = PowerAt(wave.values, c.hz);
        for (double off : {0.9, 1.1})  // clear of a horn's other tone
            EXPECT_GT(at, 20 * PowerAt(wave.values, c.hz * off)) << EffectNames[c.effect] << " " << c.hz;
    }
}

} // namespace
