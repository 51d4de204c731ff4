// The exhaust: each cylinder's firing plays the engine's recorded exhaust
// pulse into its header pipe, and three stages of damped springs (header
// pipes, the collector of each bank, the tail pipe) colour it into the
// engine's voice. A V engine has two banks, heard a few frames apart.
#include <algorithm>
#include <cmath>

#include "devices/car_sound_local.h"
#include "vehicle/services.h"

namespace {

constexpr float FrameSeconds = 1.0f / 44100.0f;
// One semitone: the three tone bytes step the resonators' masses by it.
constexpr float Semitone = 1.0594631f;
// The output gain of one bank and of two (the two banks' sum shares it).
constexpr float OneBankScale = 16384, TwoBankScale = 32768;
// The pulse's base amplitude before the engine's load and speed shape it.
constexpr float PulseBase = 0.0006f;
// A pulse lasts this share of the cylinders' firing cycle.
constexpr float PulseLife = 0.667f;
// In the car, the tail pipe leans to one side by this much.
constexpr float InCarLean = 0.25f;

// What one block's engine state makes of the resonators.
struct ExhaustBlock {
    float tone = 0;       // G
    float amplitude = 0;  // N
    float spring = 0;     // K
    float damping = 0;    // C
    float header = 0, collector = 0, tail = 0;  // mass factors
    float framesPerFiring = 0;                  // D
};

ExhaustBlock PrepareExhaustBlock(const EngineRecord& engine, const ExhaustDrive& drive, int cylindersPerBank)
{
    const float* v = engine.soundParams.values;
    ExhaustBlock b;
    const float load = drive.load, ratio = drive.speedRatio;
    b.tone = std::sqrt(v[OffPowerTone] + load * (1 - v[OffPowerTone]));
    b.amplitude = ratio * (v[IdleBoost] + (1 - v[IdleBoost]) * ratio) *
                  (v[OffPowerVolume] + (1 - v[OffPowerVolume]) * load) * drive.doppler * PulseBase;
    const float pitch = drive.doppler * ((b.tone * ratio - 1) * v[ToneVariation] + 1);
    b.spring = 100000 * v[PipeTone] * pitch;
    b.damping = -100 * v[Silencers] * v[PipeTone] * pitch;
    const uint8_t* toneBytes = engine.soundParams.extra;
    b.header = std::pow(Semitone, 2.0f * toneBytes[0]) / 2;
    b.collector = std::pow(Semitone, 2.0f * toneBytes[1]) / static_cast<float>(cylindersPerBank + 1);
    b.tail = std::pow(Semitone, 2.0f * toneBytes[2]);
    b.framesPerFiring = 44100.0f / drive.firingRate;
    return b;
}

// Starts the next cylinder of the firing order.
void FireNextCylinder(ExhaustState& state, const EngineRecord& engine, const ExhaustBlock& b,
                      const ExhaustDrive& drive, int cylinders, int vEngine)
{
    const int cylinder = std::clamp<int>(engine.firingOrder[state.firingIndex % cylinders], 0, cylinders - 1);
    const int index = vEngine ? cylinder >> 1 : cylinder;
    const float* v = engine.soundParams.values;
    const float e = v[PulseTone] * b.tone / (static_cast<float>(index) * v[Unevenness] + 1);
    ExhaustPulse& pulse = state.pulses[cylinder];
    pulse.phase = 0;
    pulse.step = e * drive.speedRatio * drive.doppler;
    float a = b.amplitude * e;
    state.noise = static_cast<uint16_t>(5 * state.noise + 1);
    if (static_cast<float>(state.noise) < drive.misfire * 65536.0f)
        a *= 0.5f;
    pulse.amplitude = a;
    pulse.fall = a / (static_cast<float>(cylinders) * b.framesPerFiring * PulseLife);
    state.firingIndex = (state.firingIndex + 1) % cylinders;
}

// The pulse wave at a cylinder's phase times its amplitude; a finished
// pulse falls silent.
float PulseValue(ExhaustPulse& pulse, const EngineWave& wave)
{
    const float last = static_cast<float>(wave.count - 1);
    if (!(pulse.amplitude >= 0 && pulse.phase < last)) {
        pulse.amplitude = pulse.amplitude >= 0 ? 0 : pulse.amplitude;
        return 0;
    }
    const int i = static_cast<int>(pulse.phase);
    const float u = pulse.phase - static_cast<float>(i);
    const float value = (wave.samples[i] + (wave.samples[i + 1] - wave.samples[i]) * u) * pulse.amplitude;
    pulse.phase += pulse.step;
    pulse.amplitude -= pulse.fall;
    return value;
}

// One frame of a bank's three spring stages, integrated velocity first
// (each stage's mass factor and the frame's time folded into one gain).
// Answers the header and collector part and the tail part of its output.
void StepBank(ExhaustBank& bank, const float* pulses, int headers, const ExhaustBlock& b, const float* v,
              float& pipeParts, float& tailPart)
{
    const float k = b.spring, c = b.damping;
    const float headerGain = b.header * FrameSeconds, collectorGain = b.collector * FrameSeconds,
                tailGain = b.tail * FrameSeconds;
    const float collector = bank.collectorPosition;
    float reaction = 0, headerSum = 0;
    for (int i = 0; i < headers; i++) {
        const float coupling = k * (collector - bank.headerPosition[i]);
        const float force = k * (pulses[i] - bank.headerPosition[i]) + coupling + c * bank.headerVelocity[i];
        bank.headerVelocity[i] += force * headerGain;
        bank.headerPosition[i] += bank.headerVelocity[i] * FrameSeconds;
        reaction -= coupling;
        headerSum += bank.headerPosition[i];
    }
    const float collectorForce = c * bank.collectorVelocity + k * (bank.tailPosition - collector) + reaction;
    bank.collectorVelocity += collectorForce * collectorGain;
    bank.collectorPosition += bank.collectorVelocity * FrameSeconds;
    const float tailForce = c * bank.tailVelocity + k * (bank.collectorPosition - bank.tailPosition);
    bank.tailVelocity += tailForce * tailGain;
    bank.tailPosition += bank.tailVelocity * FrameSeconds;
    pipeParts = v[HeaderMix] * headerSum + v[CollectorMix] * bank.collectorPosition;
    tailPart = v[TailMix] * bank.tailPosition;
}

} // namespace

void RenderExhaustSound(ExhaustState& state, float* accumulator, int frames, const EngineRecord& engine,
                        const ExhaustDrive& drive)
{
    const EngineWave& wave = engine.waves[0];
    const int cylinders = std::clamp(engine.cylinders, 1, MaxSoundCylinders);
    float leftTarget = drive.leftTarget, rightTarget = drive.rightTarget;
    if (CountAndGateVoice(drive.level, 3))
        leftTarget = rightTarget = 0;
    if ((leftTarget == 0 && rightTarget == 0 && state.leftGain == 0 && state.rightGain == 0) ||
        wave.samples == nullptr || wave.count < 2 || !(drive.firingRate > 0)) {
        state.pulseTimer = 0;
        return;
    }
    const int vEngine = engine.layout == 2 && cylinders >= 2 ? 1 : 0;
    const int banks = vEngine ? 2 : 1;
    const int perBank = vEngine ? (cylinders + 1) / 2 : cylinders;
    const float scale = vEngine ? TwoBankScale : OneBankScale;
    const ExhaustBlock b = PrepareExhaustBlock(engine, drive, perBank);
    const float* v = engine.soundParams.values;
    float left = state.leftGain * scale, right = state.rightGain * scale;
    const float leftStep = (leftTarget * scale - left) / static_cast<float>(frames);
    const float rightStep = (rightTarget * scale - right) / static_cast<float>(frames);
    const float lean = InCarLean * (drive.sideSign < 0 ? -1.0f : 1.0f);

    for (int f = 0; f < frames; f++) {
        while (static_cast<float>(f) >= state.pulseTimer) {
            state.pulseTimer += b.framesPerFiring;
            FireNextCylinder(state, engine, b, drive, cylinders, vEngine);
        }
        float pipe[2] = {}, tail[2] = {};
        for (int bank = 0; bank < banks; bank++) {
            float pulses[MaxSoundCylinders];
            int headers = 0;
            for (int cylinder = bank; cylinder < cylinders; cylinder += banks)
                pulses[headers++] = PulseValue(state.pulses[cylinder], wave);
            StepBank(state.banks[bank], pulses, headers, b, v, pipe[bank], tail[bank]);
        }
        // Two rings of 16 frames: what they give back now, then what goes in.
        const int p = state.delayPosition;
        const float delayed0 = state.delay[0][p], delayed1 = state.delay[1][p];
        float outLeft, outRight;
        if (!drive.inCar && banks == 1) {
            const float o = pipe[0] + tail[0];
            state.delay[0][p] = o;
            outLeft = outRight = o + delayed0;
        } else if (banks == 2) {
            const float o0 = pipe[0] + tail[0], o1 = pipe[1] + tail[1];
            state.delay[0][p] = o0;
            state.delay[1][p] = o1;
            // Outside both banks reach both ears, the second a little
            // later; in the car each bank is nearer one ear.
            outLeft = o0 + delayed1;
            outRight = drive.inCar ? delayed0 + o1 : outLeft;
        } else {
            const float x = tail[0] * (1 + lean) + pipe[0] * (1 - lean);
            const float y = pipe[0] * (1 + lean) + tail[0] * (1 - lean);
            state.delay[0][p] = x;
            state.delay[1][p] = y;
            outLeft = x + delayed1;
            outRight = y + delayed0;
        }
        state.delayPosition = (p + 1) & (ExhaustDelayFrames - 1);
        accumulator[2 * f] += outLeft * left;
        accumulator[2 * f + 1] += outRight * right;
        left += leftStep;
        right += rightStep;
    }
    state.pulseTimer -= static_cast<float>(frames);
    state.leftGain = leftTarget;
    state.rightGain = rightTarget;
}
