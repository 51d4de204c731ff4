// The sound folder: the effect waves written through the game's WAV writer
// and read back through its reader.
#include <cstdio>
#include <vector>

#include "builder.h"
#include "devices/services.h"

int BuildEffectWaves()
{
    char path[64];
    for (int n = 0; n < EffectWaveCount; n++) {
        const EffectWaveSound wave = SynthesiseEffectWave(n);
        std::snprintf(path, sizeof path, "data\\sound\\%s.wav", EffectNames[n]);
        const int frames = static_cast<int>(wave.values.size()) / wave.channels;
        if (!WriteWavFile(nullptr, path, frames, wave.channels, wave.values.data()))
            return BuilderFail("Could not write %s", path);
        // Read back as the game reads it: the car sounds mono and looping.
        std::vector<int16_t> read;
        int stereo = 0;
        const int carSound = n >= FirstCarEffect ? 1 : 0;
        if (!ReadWavFile(nullptr, path, carSound, MaxEffectValues, carSound, read, stereo) ||
            read != wave.values || stereo != (wave.channels == 2 ? 1 : 0))
            return BuilderFail("The effect wave does not read back : %s", path);
    }
    return 1;
}
