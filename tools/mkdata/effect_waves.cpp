// The effect waves of the sound folder, synthesised: clicks and beeps for
// the interface, fanfares for the race's end, filtered noise for the road,
// skids, scrapes and wind, and two-tone horns. Every wave is computed with
// our own noise and sine, so the files are the same bytes on every machine.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "builder.h"
#include "core/services.h"
#include "devices/services.h"

namespace {

constexpr int FullRate = 44100;
constexpr double Pi = 3.14159265358979323846;

// The builder's own noise: a linear congruential generator, uniform in
// -1..1, seeded per wave.
struct Noise {
    uint32_t state;
    double Next()
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
    }
};

double Sine(double cycles)
{
    double sine = 0, cosine = 0;
    ComputeSinCos(2 * Pi * cycles, sine, cosine);
    return sine;
}

// A tone's value at sample i: its fundamental with odd harmonics for a
// horn's brassy edge when `harmonics` is set.
double Tone(double frequency, int i, int rate, bool harmonics)
{
    const double t = frequency * i / rate;
    double value = Sine(t - static_cast<int64_t>(t));
    if (harmonics) {
        for (int h = 3; h <= 7; h += 2) {
            const double th = h * t;
            value += Sine(th - static_cast<int64_t>(th)) / h;
        }
        value *= 0.7;
    }
    return value;
}

// A rise and fall of `edge` samples at both ends, so a tone starts and
// ends without a click.
double Envelope(int i, int count, int edge)
{
    if (i < edge)
        return static_cast<double>(i) / edge;
    if (count - 1 - i < edge)
        return static_cast<double>(count - 1 - i) / edge;
    return 1.0;
}

int16_t ToValue(double x)
{
    const double scaled = x * 32767.0;
    const double clamped = scaled > 32767.0 ? 32767.0 : scaled < -32768.0 ? -32768.0 : scaled;
    return static_cast<int16_t>(clamped < 0 ? clamped - 0.5 : clamped + 0.5);
}

// Notes one after the other, each with its envelope.
std::vector<double> Notes(std::initializer_list<double> frequencies, double secondsEach, double level)
{
    const int each = static_cast<int>(secondsEach * FullRate);
    std::vector<double> out;
    for (double frequency : frequencies)
        for (int i = 0; i < each; i++)
            out.push_back(level * Envelope(i, each, FullRate / 200) * Tone(frequency, i, FullRate, false));
    return out;
}

// Noise through a one-pole low-pass (and a high-pass when `highPass` is
// above 0), with a tone mixed in for a squeal, made to loop: the tail
// beyond `count` is faded into the start.
std::vector<double> LoopingNoise(uint32_t seed, int count, int rate, double lowPass, double highPass,
                                 double squealHz, double squeal, double level)
{
    const int fade = count / 8;
    Noise noise{seed};
    std::vector<double> raw(count + fade);
    double low = 0, lowForHigh = 0;
    for (int i = 0; i < count + fade; i++) {
        low += lowPass * (noise.Next() - low);
        lowForHigh += highPass * (low - lowForHigh);
        double value = highPass > 0 ? low - lowForHigh : low;
        if (squeal > 0)
            value = value * (1 - squeal) + squeal * 0.3 * Tone(squealHz, i, rate, false);
        raw[i] = value;
    }
    // Loudness: scale the peak to the level.
    double peak = 1e-9;
    for (double v : raw)
        peak = v > peak ? v : -v > peak ? -v : peak;
    std::vector<double> out(count);
    for (int i = 0; i < count; i++) {
        double v = raw[i];
        if (i < fade) {
            const double w = static_cast<double>(i) / fade;
            v = raw[i] * w + raw[count + i] * (1 - w);
        }
        out[i] = v * level / peak;
    }
    return out;
}

// A horn: two tones a third apart; 0.2 s holds whole periods of each
// (their frequencies are multiples of 5 Hz), so it loops seamlessly.
std::vector<double> Horn(double low, double high)
{
    const int count = FullRate / 5;
    std::vector<double> out(count);
    for (int i = 0; i < count; i++)
        out[i] = 0.3 * (Tone(low, i, FullRate, true) + Tone(high, i, FullRate, true));
    return out;
}

// A click: a high tone dying away within a few milliseconds.
std::vector<double> Click()
{
    const int count = FullRate * 30 / 1000;
    std::vector<double> out(count);
    double decay = 0.8;
    for (int i = 0; i < count; i++) {
        out[i] = decay * Tone(2500, i, FullRate, false);
        decay *= 0.996;
    }
    return out;
}

} // namespace

EffectWaveSound SynthesiseEffectWave(int n)
{
    EffectWaveSound wave;
    std::vector<double> left, right;
    const int half = FullRate / 2;  // the car sounds loop every half second
    switch (n) {
    case 0: left = Click(); break;  // ButtonClick
    case 1: left = Notes({880}, 0.12, 0.5); break;  // Message
    case 2: left = Notes({660, 990}, 0.08, 0.5); break;  // SysMessage
    case 3: {  // InvalidKey
        left = Notes({220}, 0.1, 0.35);
        for (double& v : left)
            v = v > 0.1 ? 0.35 : v < -0.1 ? -0.35 : v * 3.5;  // a soft square: a buzz
        break;
    }
    case 4: left = Notes({440, 330}, 0.15, 0.5); break;  // Error
    case 5:  // WinRace
        left = Notes({523.25, 659.25, 783.99, 1046.5}, 0.15, 0.45);
        right = Notes({523.25, 659.25, 783.99, 1046.5}, 0.15, 0.35);
        break;
    case 6:  // FinishRace
        left = Notes({783.99, 1046.5}, 0.2, 0.35);
        right = Notes({783.99, 1046.5}, 0.2, 0.45);
        break;
    case 7: left = LoopingNoise(7, half, FullRate, 0.05, 0, 0, 0, 0.4); break;  // Road
    case 8: left = LoopingNoise(8, half, FullRate, 0.5, 0.05, 1400, 0.4, 0.4); break;  // SkidRoadLight
    case 9: left = LoopingNoise(9, half, FullRate, 0.6, 0.05, 1100, 0.2, 0.45); break;  // SkidRoadHeavyPre
    case 10: left = LoopingNoise(10, half, FullRate, 0.5, 0.05, 950, 0.6, 0.5); break;  // SkidRoadHeavyMinor
    case 11: left = LoopingNoise(11, half, FullRate, 0.5, 0.05, 820, 0.8, 0.55); break;  // SkidRoadHeavyMajor
    case 12: left = LoopingNoise(12, half, FullRate, 0.15, 0.02, 0, 0, 0.4); break;  // SkidGrass
    case 13: left = LoopingNoise(13, half, FullRate, 0.3, 0.05, 0, 0, 0.45); break;  // SkidDirt
    case 14: left = LoopingNoise(14, half, FullRate, 0.6, 0.1, 0, 0, 0.35); break;  // SkidSand
    case 15: left = LoopingNoise(15, half, FullRate, 0.9, 0.2, 2300, 0.3, 0.5); break;  // ScrapeHard
    case 16: left = LoopingNoise(16, half, FullRate, 0.3, 0.05, 0, 0, 0.35); break;  // ScrapeSoft
    case 17: left = LoopingNoise(17, half, FullRate, 0.03, 0.01, 0, 0, 0.4); break;  // WindExternal
    case 18: left = Horn(400, 500); break;  // Horn1
    case 19: left = Horn(350, 440); break;  // Horn2
    case 20: left = Horn(300, 375); break;  // Horn3
    case 21: left = Horn(500, 630); break;  // Horn4
    default: left = Horn(250, 315); break;  // Horn5
    }
    wave.channels = right.empty() ? 1 : 2;
    for (size_t i = 0; i < left.size(); i++) {
        wave.values.push_back(ToValue(left[i]));
        if (wave.channels == 2)
            wave.values.push_back(ToValue(right[i]));
    }
    return wave;
}
