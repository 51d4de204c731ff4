// The effect waves: their names and loading, and the queue of effects
// mixed in software into the game-sound stream while a race runs.
#include <cstdio>

#include "devices/services.h"
#include "devices/sound_local.h"

const char* const EffectNames[EffectWaveCount] = {
    "ButtonClick",        "Message",       "SysMessage",    "InvalidKey", "Error",
    "WinRace",            "FinishRace",    "Road",          "SkidRoadLight",
    "SkidRoadHeavyPre",   "SkidRoadHeavyMinor", "SkidRoadHeavyMajor", "SkidGrass",
    "SkidDirt",           "SkidSand",      "ScrapeHard",    "ScrapeSoft", "WindExternal",
    "Horn1",              "Horn2",         "Horn3",         "Horn4",      "Horn5",
};

namespace {

// Queued effects sound a third below the interface effects' level, so
// that they sit under the cars.
constexpr float MixedEffectGain = 0.667f;

// Takes entry i out of the queue by moving the last entry into its place.
void RemoveMixedEffect(int i)
{
    MutableSound.queue[i] = MutableSound.queue[--MutableSound.queued];
}

// Adds entry i into the block from its position; 1 when the wave ended.
int MixOneEffect(MixedEffect& entry, float* left, float* right)
{
    const EffectWave& wave = Sound.waves[entry.wave];
    const int stereo = wave.stereo ? 1 : 0;
    // A stereo wave ends on a whole frame.
    const int end = static_cast<int>(wave.values.size()) & ~stereo;
    const int16_t* values = wave.values.data();
    for (int f = 0; f < MixBlockFrames; f++) {
        if (entry.position >= end)
            return 1;
        left[f] += values[entry.position] * entry.leftGain;
        entry.position += stereo;
        right[f] += values[entry.position] * entry.rightGain;
        entry.position++;
    }
    return entry.position >= end ? 1 : 0;
}

} // namespace

void LoadEffectWaves()
{
    char path[64];
    for (int n = 0; n < EffectWaveCount; n++) {
        std::snprintf(path, sizeof path, "data\\sound\\%s.wav", EffectNames[n]);
        EffectWave wave;
        int stereo = 0;
        // The car sounds loop and are placed in the world: mono.
        const int carSound = n >= FirstCarEffect ? 1 : 0;
        if (ReadWavFile(nullptr, path, carSound, MaxEffectValues, carSound, wave.values, stereo))
            wave.stereo = static_cast<uint8_t>(stereo);
        MutableSound.waves[n] = std::move(wave);
    }
}

void FreeEffectWaves()
{
    for (EffectWave& wave : MutableSound.waves)
        wave = EffectWave{};
}

void QueueMixedEffect(int n)
{
    if (Sound.state == 0 || !Sound.mixRunning || Sound.queued >= MaxMixedEffects || n < 0 ||
        n >= EffectWaveCount)
        return;
    MixedEffect& entry = MutableSound.queue[MutableSound.queued++];
    entry = MixedEffect{};
    entry.leftGain = entry.rightGain = Sound.effectsLevel * MixedEffectGain;
    entry.wave = n;
}

void MixQueuedEffects(float* left, float* right)
{
    int i = 0;
    while (i < Sound.queued) {
        if (MixOneEffect(MutableSound.queue[i], left, right))
            RemoveMixedEffect(i);  // the moved entry is mixed next
        else
            i++;
    }
}
