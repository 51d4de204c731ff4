// The car-sound mixer's cost per 10 ms block: five cars, every one heard,
// and a full grid of 32 cars of which the nearest five are heard and the
// rest fade out; each car revving with its wheels on the road, its wind
// and engine waves playing, the echo lines tuned by the road. The
// "allocations" counter reports the heap allocations per block counted by
// operator new of this program (none are expected: every voice, line and
// accumulator is fixed storage).
#include <benchmark/benchmark.h>

#include "allocation_count.h"
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "core/services.h"
#include "devices/services.h"
#include "platform/files.h"
#include "vehicle/services.h"
#include "world/services.h"

namespace {

// A wave of `count` values of filtered noise at 16-bit scale.
std::vector<int16_t> NoiseWave(int count, uint32_t seed)
{
    std::vector<int16_t> values(static_cast<size_t>(count));
    float filtered = 0;
    for (int i = 0; i < count; i++) {
        seed = seed * 1664525u + 1013904223u;
        filtered += 0.3f * (static_cast<float>(static_cast<int32_t>(seed >> 16) - 32768) - filtered);
        values[static_cast<size_t>(i)] = static_cast<int16_t>(filtered);
    }
    return values;
}

// The car effects as WAV files in a folder of the benchmark's own, loaded
// as the game loads them.
void WriteCarEffects()
{
    static const bool written = [] {
        char name[] = "/tmp/car_sound_bench_XXXXXX";
        if (mkdtemp(name) == nullptr || chdir(name) != 0)
            return false;
        platform::MakeFolder("data");
        platform::MakeFolder("data\\sound");
        for (int n = FirstCarEffect; n < EffectWaveCount; n++) {
            const std::vector<int16_t> values = NoiseWave(22050, 0x1234u + static_cast<uint32_t>(n));
            const std::string path = std::string("data\\sound\\") + EffectNames[n] + ".wav";
            WriteWavFile(nullptr, path, static_cast<int>(values.size()), 1, values.data());
        }
        return true;
    }();
    if (written)
        LoadEffectWaves();
}

float* FloatWave(EngineWave& wave, int count, float cycles)
{
    wave.count = count;
    wave.samples = new float[static_cast<size_t>(count)];
    for (int i = 0; i < count; i++)
        wave.samples[i] = 15000 * std::sin(6.2831853f * cycles * static_cast<float>(i) / static_cast<float>(count));
    return wave.samples;
}

// Cars on a ring around the listener, turbo four-cylinder and V8 engines
// alternately, at various revs, with their engine waves.
struct BenchRace {
    std::vector<EngineRecord> engines;
    std::vector<CarSoundSource> sources;
    std::vector<CarSoundState> states;
    PathNode node;

    explicit BenchRace(int cars) : engines(static_cast<size_t>(cars)), sources(static_cast<size_t>(cars)),
                                   states(static_cast<size_t>(cars))
    {
        ResetCoreTables();
        ResetDevicesTables();
        SetCarSoundVolume(15);
        WriteCarEffects();
        node.direction = {0, 1, 0};
        node.leftEdge = -6;
        node.rightEdge = 6;
        for (int i = 0; i < PathLightSampleBytes; i++)
            node.lightSamples[i] = static_cast<uint8_t>(i * 7 % 90);
        InitEchoLines();
        SoundListenerRecord listener;
        listener.valid = 1;
        SetSoundListener(listener);
        for (int i = 0; i < cars; i++) {
            EngineRecord& e = engines[static_cast<size_t>(i)];
            InitEngineData(e);
            SetDefaultEngine(e);
            const int v8 = i % 2;
            e.cylinders = v8 ? 8 : 4;
            e.layout = v8 ? 2 : 0;
            e.flags = v8 ? 0 : EngineTurbo;
            for (int c = 0; c < 12; c++)
                e.firingOrder[c] = static_cast<uint8_t>(c);
            FloatWave(e.waves[0], 256, 0.5f);
            for (int w = 1; w < EngineWaveCount; w++)
                if (w != 2)
                    FloatWave(e.waves[w], 1024, 8);
            CarSoundSource& s = sources[static_cast<size_t>(i)];
            const float angle = 0.7f * static_cast<float>(i);
            const float distance = 3.0f + 4.0f * static_cast<float>(i);
            s.engine = &e;
            s.position = {distance * std::cos(angle), distance * std::sin(angle), 0};
            s.velocity = {30 * std::sin(angle), -30 * std::cos(angle), 0};
            s.forward = {std::sin(angle), -std::cos(angle), 0};
            s.speed = 30;
            s.mass = 1200;
            s.engineSpeed = 400 + 20.0f * static_cast<float>(i % 10);
            s.maxTorque = 250;
            s.maxPowerSpeed = 650;
            s.powerOutput = 0.8f * s.maxTorque * s.engineSpeed;
            s.throttle = 0.8f;
            s.boost = 0.5f;
            s.maxBoost = 1;
            s.turboSpeed = 9000;
            s.loadTorque = 200;
            s.driveShaftSpeed = 100;
            s.gear = 4;
            s.gearRatio = 1.3f;
            s.wheelCount = 4;
            for (int w = 0; w < 4; w++) {
                CarSoundWheel& wheel = s.wheels[w];
                wheel.lateral = w % 2 ? 0.8f : -0.8f;
                wheel.load = 3000;
                wheel.slip = 0.2f + 0.3f * static_cast<float>(w);
                wheel.rolling = 0.12f;
                wheel.referenceSpeed = 30;
            }
            s.node = &node;
            InitEngineSound(states[static_cast<size_t>(i)], &e);
        }
    }
    ~BenchRace()
    {
        for (EngineRecord& e : engines)
            ReleaseEngineSounds(e);
        ResetDevicesTables();
    }
};

void MixBlocks(benchmark::State& state)
{
    BenchRace race(static_cast<int>(state.range(0)));
    int16_t out[2 * GameSoundBlockFrames];
    // Let every voice reach its level before measuring.
    for (int i = 0; i < 20; i++)
        MixCarSoundBlock(race.sources.data(), race.states.data(), static_cast<int>(race.sources.size()), out);
    const long long before = HeapAllocations();
    for (auto _ : state) {
        MixCarSoundBlock(race.sources.data(), race.states.data(), static_cast<int>(race.sources.size()), out);
        benchmark::DoNotOptimize(out);
    }
    state.counters["allocations"] =
        benchmark::Counter(static_cast<double>(HeapAllocations() - before), benchmark::Counter::kAvgIterations);
    state.counters["voices"] = GameSound.voiceCount;
}
BENCHMARK(MixBlocks)->Arg(5)->Arg(32)->Unit(benchmark::kMicrosecond);

} // namespace
