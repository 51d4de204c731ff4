// The game-sound stream: everything the player hears of the cars, mixed in
// software one 441-frame block (10 ms at 44100 Hz) per simulation step and
// written into the looping mix buffer a fixed latency ahead of its play
// position. Each block sums the nearest cars' engines (an exhaust
// synthesised from firing pulses through three damped resonators, and the
// recorded turbo, dump valve, gear whine, air intake, gear shift and starter
// waves), their tyres, wind, scrapes and horns at their distance with
// Doppler, eight echo lines tuned by the road under the nearest car, and
// the queued race effects; a soft clipper turns the float sum into 16 bits.
#pragma once

#include <cstdint>

#include "core/services.h"

class CarObject;
struct EngineRecord;
struct EngineWave;
struct EffectWave;
struct PathNode;

// A block of the game-sound stream: 10 ms at 44100 Hz.
constexpr int GameSoundBlockFrames = 441;
// The mix buffer's length in frames: 64 blocks.
constexpr int GameSoundBufferFrames = 28224;
// Cars rendered audibly in one block; the others fade out.
constexpr int MaxAudibleCars = 5;
// Cars the mixer can keep sound states for (a race's player slots).
constexpr int MaxSoundCars = 32;
// Echo lines: one per reflector distance 120^((k+1)/8) m.
constexpr int EchoLineCount = 8;
constexpr int EchoLineFrames = 44100;
// Speed of sound the Doppler factor and the echo delays assume, m/s.
constexpr float SpeedOfSound = 330.0f;

// Who hears the race: published by the race session each frame.
enum : int {
    ListenerClosedCockpit = 0,  // in-car, a closed car: the car's cockpit muffling applies
    ListenerInCarOrFollow = 1,  // in-car, follow or custom view
    ListenerHelicopter = 2,     // helicopter or television camera
    ListenerOutside = 3,        // heard from outside (chosen by the mixer for the listener car)
};
struct SoundListenerRecord {
    int valid = 0;
    int inCar = 0;                    // the listener sits in the listener car
    int kind = ListenerInCarOrFollow;
    FixedVector position;             // 16.16 m, world
    Vec3 velocity;                    // m/s, world
    FixedMatrix rotation{{Fixed(65536), Fixed(0), Fixed(0), Fixed(0), Fixed(65536), Fixed(0), Fixed(0),
                          Fixed(0), Fixed(65536)}};  // columns: the listener's right, forward, up
    const CarObject* car = nullptr;   // the viewed car; null none
    int view = 0;                     // the session's view number (0 driver, 4 chase)
    int freeCamera = 0;               // the free camera is active
};

// One wheel as the mixer hears it.
struct CarSoundWheel {
    float lateral = 0;        // m, car frame x (right positive)
    int surfaceKind = 0;      // 0..16
    float slip = 0;           // slip ratio, 0..2 of the peak
    float load = 0;           // N
    float rolling = 0;        // road-noise factor, grows with the wheel's rolling speed
    float slipSpeed = 0;      // m/s the tread slides
    float referenceSpeed = 0; // m/s the wheel rolls
    int rimTouching = 0;      // the rim scrapes an object
    int rimHard = 0;          // that object is hard
};
constexpr int MaxSoundWheels = 4;
// A body contact point that scrapes.
struct CarSoundContact {
    float speed = 0;   // m/s
    int hard = 0;      // contact type 1: hard
    float lateral = 0; // m, car frame x
};
constexpr int MaxSoundContacts = 8;

// What the mixer reads of one car for one block: where it is, how it
// moves, what its engine, wheels and body do. CarSoundSourceOf fills it
// from a car; tests and benchmarks fill it by hand.
struct CarSoundSource {
    int soundless = 0;   // never heard (a car without sound)
    int audible = 1;     // awake, current, stepped and seen: may be heard this block
    Vec3 position;       // m, world
    Vec3 velocity;       // m/s, world
    Vec3 forward{0, 1, 0};  // unit, world
    float speed = 0;     // m/s
    float mass = 1000;   // kg
    float cockpitMuffling = 0;  // 0..0.95, the in-car sound kind's low-pass coefficient
    // Engine.
    const EngineRecord* engine = nullptr;  // sound values, waves, cylinders, layout, turbo flag
    int twoStroke = 0;         // the class fires every cylinder every revolution
    float engineSpeed = 0;     // rad/s
    float powerOutput = 0;     // W
    float maxTorque = 0;       // N m
    float maxPowerSpeed = 0;   // rad/s
    float condition = 1;       // 1 undamaged
    float limiterFactor = 1;   // 1 in normal running, lower while the rev limiter cuts
    float tractionFactor = 1;  // 1 while traction control does not act
    float throttle = 0;        // 0..1
    float boost = 0, maxBoost = 0;  // bar
    float turboSpeed = 0;      // rad/s
    float loadTorque = 0;      // N m on the engine from the drive
    float driveShaftSpeed = 0; // rad/s
    float gearRatio = 0;       // of the current gear
    int gear = 1;              // 0 reverse, 1 neutral, 2.. forward
    int horn = 0;              // 0 off, 1..5
    int gearChanges = 0;       // counts up with every gear change
    int starter = 0;           // the starter motor turns
    // Wheels and body.
    int wheelCount = 0;
    CarSoundWheel wheels[MaxSoundWheels];
    int contactCount = 0;
    CarSoundContact contacts[MaxSoundContacts];
    // The road under the car for the echoes: its path node (null none) and
    // the car's offset across it (m, right positive).
    const PathNode* node = nullptr;
    float lateralOffset = 0;
};

// A voice playing an effect wave.
struct SampleVoice {
    int reverse = 0;
    float leftGain = 0, rightGain = 0;
    int position = 0;
    const EffectWave* wave = nullptr;
};
// A voice playing an engine wave at a varying speed.
struct TableVoice {
    float leftGain = 0, rightGain = 0;
    float filtered = 0;
    float phase = 0;
};

// The exhaust synthesis of one car.
constexpr int MaxSoundCylinders = 12;
constexpr int ExhaustDelayFrames = 16;  // a power of two: the ring wraps by a mask
struct ExhaustPulse {
    float phase = 0, step = 0;
    float amplitude = -1;   // below 0: silent
    float fall = 0;         // amplitude lost per frame
};
struct ExhaustBank {
    float headerPosition[MaxSoundCylinders] = {}, headerVelocity[MaxSoundCylinders] = {};
    float collectorPosition = 0, collectorVelocity = 0;
    float tailPosition = 0, tailVelocity = 0;
};
struct ExhaustState {
    float pulseTimer = 0;   // frames to the next firing
    int firingIndex = 0;
    uint16_t noise = 0;     // the misfire generator
    float leftGain = 0, rightGain = 0;
    ExhaustPulse pulses[MaxSoundCylinders];
    ExhaustBank banks[2];
    // Two 16-frame delay rings: one per bank, or for one bank heard in the
    // car its two mixes of the pipe's parts.
    float delay[2][ExhaustDelayFrames] = {};
    int delayPosition = 0;
};

// Sample voices of a car, in this order.
enum : int {
    SurfaceVoicePairs = 8,       // SkidRoadHeavyMajor .. Road, a voice per side
    FirstScrapeVoice = 16,       // ScrapeSoft x2, ScrapeHard x2
    WindVoice = 20,
    FirstHornVoice = 21,         // Horn1 .. Horn5
    CarSampleVoiceCount = 26,
};
// Table voices: the engine waves other than the exhaust pulse.
enum : int {
    TurboVoice = 0, DumpValveVoice, GearWhineVoice, AirIntakeVoice, GearShiftVoice, StarterVoice,
    CarTableVoiceCount
};
// One car's sound: its voices keep their positions and gains across
// blocks so that sounds continue seamlessly. Lives with its car.
struct CarSoundState {
    const CarObject* car = nullptr;          // the car the state was made for
    const EngineRecord* engine = nullptr;
    ExhaustState exhaust;
    SampleVoice samples[CarSampleVoiceCount];
    TableVoice tables[CarTableVoiceCount];
    float load = 0, speedRatio = 0;          // the exhaust's engine load T and speed ratio R
    int previousHorn = 0;
    int shiftsPending = 0, lastGearChanges = 0;
    int starterPlaying = 0;
};

// The game sound's own state. Lives for the whole run; InitEchoLines and
// ResetSoundListener set it for a drive.
struct GameSoundRecord {
    int enabled = 0;                 // a drive runs: the pump feeds the stream
    int writePosition = 0;           // frame in the mix buffer up to which blocks are written
    float loudness = 1;              // 0.1..1: gates quiet voices as more voices sound
    int voiceCount = 0;              // voices that sounded in the block
    float muffling = 0;              // cockpit muffling coefficient of this block
    float mufflePrevious[2] = {};    // the muffling filter's last output
    int clipped = 0;                 // the last block had to be clamped
    float voteFade = 1;              // 0..1 of the car-sound level heard: a decided vote's last second
    SoundListenerRecord listener;
};
extern const GameSoundRecord& GameSound;

// Publishes who hears the race.
void SetSoundListener(const SoundListenerRecord& listener);
// The listener of the session's view, each frame: the viewed car and the
// view it is seen in.
void PublishViewedCarListener(const CarObject* viewedCar, int viewMode);
// A drive starts: the mix buffer stops, the echo lines are cleared, the
// game sound is enabled and the music chooser plays the race's channel.
void StartDriveSound();
// The session ends: the listener is reset (the game sound disabled, the
// mix buffer stopped) and the music chooser returns to the front end's.
void EndSessionSound();
// Clears the echo lines and the muffling and enables the game sound; a
// drive start and the garage's running car call it.
void InitEchoLines();
// Disables the game sound, sets the listener to the current camera with
// nothing in-car, the loudness to 1, and stops the mix buffer: the end of
// a session and a reset of the view or world.
void ResetSoundListener();
// The pump: once per simulation step. Step mode 0 when at least two more
// steps follow in this frame, 1 for the last of several, 2 for the only.
void FeedGameSoundStep(int stepMode);
// Renders the running race's next block into 441 stereo 16-bit frames.
void MixCarSounds(int16_t* out);
// Renders one block for the given cars (listed by distance inside) into
// 441 stereo frames. states[i] is the sound state of sources[i].
void MixCarSoundBlock(const CarSoundSource* sources, CarSoundState* states, int count, int16_t* out);
// Binds a car's voices to the effect and engine waves, all silent.
void InitEngineSound(CarSoundState& state, const EngineRecord* engine);
// The mixer takes a car's changed engine sound afresh: its voices start
// again on the new values and waves.
void RestartCarSound(const CarObject* car);
// What the mixer reads of a car this block.
void CarSoundSourceOf(const CarObject& car, CarSoundSource& source);
// The soft clipper: a float sum of the three accumulators to one output
// value at the car-sound level; sets clipped when the sum left -1..1.
int16_t ClipGameSoundValue(float sum, float level, int& clipped);
// The delay of echo line k in frames: the round trip to its reflector.
int EchoLineLength(int k);
