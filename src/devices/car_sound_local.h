// The car-sound mixer's own declarations: the block accumulators, the
// writable game-sound record and the voice primitives the car renderer
// shares with the exhaust synthesis.
#pragma once

#include "devices/services.h"
#include "vehicle/services.h"

// The game sound's record, read elsewhere as GameSound.
extern GameSoundRecord MutableGameSound;

// The three accumulators of one block, interleaved left and right, in
// 16-bit units: the main sum (muffled and fed to the echo lines), the dry
// sum (neither) and the echo sum. Cleared after every block.
struct GameSoundBlock {
    float main[2 * GameSoundBlockFrames] = {};
    float dry[2 * GameSoundBlockFrames] = {};
    float echo[2 * GameSoundBlockFrames] = {};
};
extern GameSoundBlock SoundBlock;

// The engine's sound values, as indexes into EngineSoundParams::values.
enum EngineSoundValue : int {
    PipeTone = 0, ToneVariation, Silencers, Unevenness, PulseTone, OffPowerTone, OffPowerVolume, IdleBoost,
    TurboRpm, TurboVolume, TurboMuffler, DumpVolume, DumpMuffler, WhineRpm, WhineVolume, WhineMuffler,
    IntakeVolume, IntakeMuffler, ShiftVolume, ShiftMuffler, StarterVolume, StarterMuffler, ExhaustVolume,
    CockpitMuffling, WindVolume, SkidVolume, HeaderMix, CollectorMix, TailMix,
};
static_assert(TailMix + 1 == EngineSoundValueCount);

// A voice whose level is above this counts as sounding; below this over
// the loudness factor it is silenced.
constexpr float VoiceGate = 0.02f;
// Gains a voice may ramp to at most.
constexpr float MaxVoiceGain = 1.8f;

// Plays `frames` frames of an effect wave into the accumulator, looping or
// ping-pong, ramping its gains to the targets over the block.
void MixSampleVoice(float* accumulator, int frames, SampleVoice& voice, int pingPong, float level,
                    float leftTarget, float rightTarget);
// Plays an engine wave at `step` samples per frame through a one-pole
// smoothing filter; 1 when it did nothing or a one-shot finished, else 0.
int MixTableVoice(float* accumulator, int frames, TableVoice& voice, float smoothing, const EngineWave& wave,
                  float step, float level, float leftTarget, float rightTarget, int oneShot);
// The exhaust: firing pulses through header, collector and tail resonators.
struct ExhaustDrive {
    float firingRate = 1;   // firings per second
    float level = 0, leftTarget = 0, rightTarget = 0;
    float load = 0;         // the engine's torque as a share of its maximum
    float speedRatio = 0;   // engine speed over the speed of its maximum power
    float misfire = 0;      // probability a firing is halved
    float doppler = 1;
    int inCar = 0;
    float sideSign = 1;     // which side of the car the exhaust leaves
};
void RenderExhaustSound(ExhaustState& state, float* accumulator, int frames, const EngineRecord& engine,
                        const ExhaustDrive& drive);
// Renders one car's sources into the block's accumulators.
void UpdateCarSound(const CarSoundSource& car, CarSoundState& state, int frames, int inCar, int kind,
                    int silent);
// Counts a sounding voice and answers whether the level is gated to silence.
int CountAndGateVoice(float level, int voices);
