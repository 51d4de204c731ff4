// The game-sound stream: the pump that keeps the mix buffer a fixed
// latency ahead of its play position, the block mixer that lists the cars
// by distance and sums them, the cockpit muffling, the eight echo lines
// and the soft clipper.
#include <algorithm>
#include <cmath>

#include "devices/car_sound_local.h"
#include "devices/sound_local.h"
#include "graphics/services.h"
#include "platform/sound.h"
#include "session/services.h"
#include "vehicle/services.h"
#include "world/services.h"

GameSoundRecord MutableGameSound;
const GameSoundRecord& GameSound = MutableGameSound;
GameSoundBlock SoundBlock;

namespace {

// The time scales the game sound plays at.
constexpr float MinStreamScale = 0.24f, MaxStreamScale = 1.01f;
// Frames of the round trip per metre of a reflector's distance.
constexpr float EchoFramesPerMetre = 2 * 44100 / SpeedOfSound;
// Echo-line gains start here before the road sets them.
constexpr float EchoStartGain = 0.2f;
// Part of the echo sum that feeds back into the lines, crossed over.
constexpr float EchoFeedback = 0.2f;
// Quieter echo sums and muffled output are silence.
constexpr float EchoFloor = 0.5f, MuffleFloor = 0.1f;
// The road's edges an echo is measured from lie this far inside them, and
// at least this far apart (m).
constexpr float EdgeInset = 0.4f, MinimumRoadWidth = 0.6f;
// Loudness: above this many sounding voices the gate rises, until it
// reaches its floor this many voices later.
constexpr int QuietVoices = 10;
constexpr float LoudnessSpan = 90;
constexpr float MinLoudness = 0.1f;

// One echo line: a delay of the round trip to a reflector.
struct EchoLine {
    float gain[2] = {EchoStartGain, EchoStartGain};
    float step[2] = {};
    int position = 0;
    int length = 1;
};
// The lines and their rings (44100 stereo frames each). Live for the whole
// run; InitEchoLines clears them.
EchoLine EchoLines[EchoLineCount];
float EchoRings[EchoLineCount][2 * EchoLineFrames];

// Cars of the running race: what the mixer reads of each this block, and
// their sound states by race slot. Live for the whole run; a slot's state
// is made again when its car changes.
CarSoundSource RaceSources[MaxSoundCars];
CarSoundState RaceSoundStates[MaxSoundCars];

Vec3 ListenerPosition()
{
    const FixedVector& p = GameSound.listener.position;
    return {FixedToMetres(p.x), FixedToMetres(p.y), FixedToMetres(p.z)};
}

float SquaredDistance(const Vec3& a, const Vec3& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// The cars by distance from the listener, nearest first; the listener's own
// car first when the listener sits in it. Answers the count listed.
int ListCarsByDistance(const CarSoundSource* sources, const CarSoundState* states, int count, int* order,
                       float* distance)
{
    const SoundListenerRecord& listener = GameSound.listener;
    if (!listener.valid)
        return 0;
    const Vec3 here = ListenerPosition();
    int listed = 0;
    for (int i = 0; i < count && listed < MaxSoundCars; i++) {
        if (sources[i].engine == nullptr)
            continue;
        const bool own = listener.inCar && listener.car != nullptr && states[i].car == listener.car;
        const float d = own ? -1.0f : SquaredDistance(sources[i].position, here);
        int at = listed;
        while (at > 0 && d <= distance[at - 1]) {
            order[at] = order[at - 1];
            distance[at] = distance[at - 1];
            at--;
        }
        order[at] = i;
        distance[at] = d;
        listed++;
    }
    return listed;
}

// The listener kind a car is heard with, and whether the listener sits in it.
int ListenerKindFor(const CarSoundSource& car, const CarSoundState& state, int& inCar)
{
    const SoundListenerRecord& listener = GameSound.listener;
    inCar = 0;
    if (listener.car == nullptr || state.car != listener.car)
        return listener.kind;
    inCar = listener.inCar;
    if (listener.kind == ListenerClosedCockpit) {
        MutableGameSound.muffling = car.cockpitMuffling;
        return listener.kind;
    }
    if (!listener.freeCamera && (listener.view == 0 || (listener.view == 4 && !listener.inCar)))
        return ListenerOutside;
    return listener.kind;
}

void MuffleMainSum()
{
    const float c = GameSound.muffling;
    if (c == 0)
        return;
    for (int f = 0; f < GameSoundBlockFrames; f++)
        for (int ch = 0; ch < 2; ch++) {
            float out = (1 - c) * SoundBlock.main[2 * f + ch] + c * MutableGameSound.mufflePrevious[ch];
            MutableGameSound.mufflePrevious[ch] = out;
            if (out > -MuffleFloor && out < MuffleFloor)
                out = 0;
            SoundBlock.main[2 * f + ch] = out;
        }
}

// Sets each line's gain ramp from the reflection bytes of the road under
// the nearest car; without one the lines fall silent.
void TuneEchoLines(const CarSoundSource* nearest)
{
    float target[EchoLineCount][2] = {};
    if (nearest != nullptr && nearest->node != nullptr) {
        const PathNode& node = *nearest->node;
        // The across-road direction in the listener's frame gives the pan.
        const Vec3 across{node.direction.y, -node.direction.x, 0};
        const FixedMatrix& m = GameSound.listener.rotation;
        const float pan = std::clamp(across.x * FixedToMetres(m.m[0]) + across.y * FixedToMetres(m.m[3]) +
                                         across.z * FixedToMetres(m.m[6]),
                                     -1.0f, 1.0f);
        float left = node.leftEdge + EdgeInset, right = node.rightEdge - EdgeInset;
        if (right - left < MinimumRoadWidth) {
            const float shortfall = (MinimumRoadWidth - (right - left)) / 2;
            left -= shortfall;
            right += shortfall;
        }
        const float t = (nearest->lateralOffset - left) / (right - left);
        // Eight rows of sixteen bytes across the road, left to right.
        int rowA = 0, rowB = 0;
        float u = 0;
        if (t >= 1) {
            rowA = rowB = 7;
        } else if (t > 0) {
            const float p = 7 * t;
            rowA = std::clamp(static_cast<int>(std::floor(p)), 0, 6);
            rowB = rowA + 1;
            u = p - static_cast<float>(rowA);
        }
        const uint8_t* bytes = node.lightSamples;
        const float w = (Settings.echoB + 1) * 0.004f;
        for (int k = 0; k < EchoLineCount; k++) {
            const float a = bytes[16 * rowA + k] * (1 - u) + bytes[16 * rowB + k] * u;
            const float b = bytes[16 * rowA + 8 + k] * (1 - u) + bytes[16 * rowB + 8 + k] * u;
            target[k][0] = w * (b * (1 - pan) + a * (1 + pan));
            target[k][1] = w * (a * (1 - pan) + b * (1 + pan));
        }
    }
    for (int k = 0; k < EchoLineCount; k++)
        for (int ch = 0; ch < 2; ch++) {
            EchoLine& line = EchoLines[k];
            if (target[k][ch] < 0.0001f) {
                line.gain[ch] = line.step[ch] = 0;
            } else if (std::fabs(target[k][ch] - line.gain[ch]) < 0.0001f) {
                line.gain[ch] = target[k][ch];
                line.step[ch] = 0;
            } else {
                line.step[ch] = (target[k][ch] - line.gain[ch]) / GameSoundBlockFrames;
            }
        }
}

// What the lines give back this block into the echo sum, then the block's
// main sum (and a little of the echoes, crossed over) into the lines.
void RunEchoLines()
{
    float* echo = SoundBlock.echo;
    for (int k = 0; k < EchoLineCount; k++) {
        const EchoLine& line = EchoLines[k];
        const float* ring = EchoRings[k];
        int at = line.position;
        for (int f = 0; f < GameSoundBlockFrames; f++) {
            echo[2 * f] += ring[2 * at];
            echo[2 * f + 1] += ring[2 * at + 1];
            if (++at == line.length)
                at = 0;
        }
    }
    for (int i = 0; i < 2 * GameSoundBlockFrames; i++)
        if (echo[i] > -EchoFloor && echo[i] < EchoFloor)
            echo[i] = 0;
    const float* main = SoundBlock.main;
    for (int k = 0; k < EchoLineCount; k++) {
        EchoLine& line = EchoLines[k];
        float* ring = EchoRings[k];
        for (int f = 0; f < GameSoundBlockFrames; f++) {
            line.gain[0] += line.step[0];
            line.gain[1] += line.step[1];
            ring[2 * line.position] = line.gain[0] * (main[2 * f] + EchoFeedback * echo[2 * f + 1]);
            ring[2 * line.position + 1] = line.gain[1] * (main[2 * f + 1] + EchoFeedback * echo[2 * f]);
            if (++line.position == line.length)
                line.position = 0;
        }
    }
}

void MixQueuedEffectsIntoMain()
{
    if (Sound.queued == 0)
        return;
    float left[GameSoundBlockFrames] = {}, right[GameSoundBlockFrames] = {};
    MixQueuedEffects(left, right);
    for (int f = 0; f < GameSoundBlockFrames; f++) {
        SoundBlock.main[2 * f] += left[f];
        SoundBlock.main[2 * f + 1] += right[f];
    }
}

// The share of the car-sound level heard while a decided vote counts
// down: the cars fade out over its last second and are silent for the
// last half, so that a restart or the race's end does not cut them off.
float VoteFadeOf(const GameVoteWords& words)
{
    constexpr int SilentFrames = 50, FadeFrames = 100;
    const int n = words.countdown;
    if (words.decidedVote == 0 || n < 1 || n >= FadeFrames)
        return 1;
    return n <= SilentFrames ? 0.0f : static_cast<float>(n - SilentFrames) * (1.0f / SilentFrames);
}

// Locks one block at the write position, mixes the race into it, unlocks.
int WriteGameSoundBlock(int position)
{
    void* first = nullptr;
    void* second = nullptr;
    int firstBytes = 0, secondBytes = 0;
    const int bytes = GameSoundBlockFrames * platform::SoundFrameBytes;
    int code = platform::LockSoundBuffer(Sound.mixBuffer, position * platform::SoundFrameBytes, bytes, &first,
                                         &firstBytes, &second, &secondBytes);
    if (code != platform::SoundOk) {
        SoundFail("Lock:P", code);
        return 0;
    }
    if (firstBytes == bytes) {
        MixCarSounds(static_cast<int16_t*>(first));
    } else {
        int16_t block[2 * GameSoundBlockFrames];
        MixCarSounds(block);
        std::copy_n(block, firstBytes / 2, static_cast<int16_t*>(first));
        std::copy_n(block + firstBytes / 2, secondBytes / 2, static_cast<int16_t*>(second));
    }
    platform::UnlockSoundBuffer(Sound.mixBuffer);
    return 1;
}

} // namespace

int EchoLineLength(int k)
{
    const float distance = std::pow(120.0f, static_cast<float>(k + 1) / EchoLineCount);
    return std::clamp(static_cast<int>(std::lround(distance * EchoFramesPerMetre)), 1, EchoLineFrames);
}

int16_t ClipGameSoundValue(float sum, float level, int& clipped)
{
    const float a = level * 32767;
    float h = sum / 32767;
    if (h > 1 || h < -1) {
        h = h > 1 ? 1.0f : -1.0f;
        clipped = 1;
    }
    const float out = std::nearbyint(h * (1.5f * a - 0.5f * a * h * h));
    return static_cast<int16_t>(std::clamp(out, -32767.0f, 32767.0f));
}

void ResetGameSound()
{
    MutableGameSound = GameSoundRecord{};
    SoundBlock = GameSoundBlock{};
    for (CarSoundState& state : RaceSoundStates)
        state = CarSoundState{};
}

void SetSoundListener(const SoundListenerRecord& listener) { MutableGameSound.listener = listener; }

void InitEchoLines()
{
    for (int k = 0; k < EchoLineCount; k++) {
        EchoLines[k] = EchoLine{};
        EchoLines[k].length = EchoLineLength(k);
        std::fill(std::begin(EchoRings[k]), std::end(EchoRings[k]), 0.0f);
    }
    MutableGameSound.mufflePrevious[0] = MutableGameSound.mufflePrevious[1] = 0;
    MutableGameSound.enabled = 1;
}

void ResetSoundListener()
{
    // The listener stands at the camera, facing where it looks (level).
    SoundListenerRecord listener;
    FixedVector back;
    GetCameraPosition(listener.position, back);
    const float bx = FixedToMetres(back.x), by = FixedToMetres(back.y);
    const float length = std::sqrt(bx * bx + by * by);
    if (length > 0.001f) {
        const float fx = -bx / length, fy = -by / length;  // forward
        // Columns: right (fy, -fx, 0), forward (fx, fy, 0), up (0, 0, 1).
        const float m[9] = {fy, fx, 0, -fx, fy, 0, 0, 0, 1};
        for (int i = 0; i < 9; i++)
            listener.rotation.m[i] = FixedFromMetres(m[i]);
    }
    MutableGameSound.enabled = 0;
    MutableGameSound.listener = listener;
    MutableGameSound.voiceCount = 0;
    MutableGameSound.loudness = 1;
    StopMixBuffer();
}

void InitEngineSound(CarSoundState& state, const EngineRecord* engine)
{
    const CarObject* car = state.car;
    state = CarSoundState{};
    state.car = car;
    state.engine = engine;
    for (int pair = 0; pair < 8; pair++) {
        static constexpr int Waves[8] = {11, 10, 9, 8, 12, 13, 14, 7};
        state.samples[2 * pair].wave = state.samples[2 * pair + 1].wave = &Sound.waves[Waves[pair]];
    }
    state.samples[FirstScrapeVoice].wave = state.samples[FirstScrapeVoice + 1].wave = &Sound.waves[16];
    state.samples[FirstScrapeVoice + 2].wave = state.samples[FirstScrapeVoice + 3].wave = &Sound.waves[15];
    state.samples[WindVoice].wave = &Sound.waves[17];
    for (int n = 0; n < 5; n++)
        state.samples[FirstHornVoice + n].wave = &Sound.waves[18 + n];
}

void RestartCarSound(const CarObject* car)
{
    for (CarSoundState& state : RaceSoundStates)
        if (car != nullptr && state.car == car)
            InitEngineSound(state, state.engine);
}

void MixCarSoundBlock(const CarSoundSource* sources, CarSoundState* states, int count, int16_t* out)
{
    int order[MaxSoundCars];
    float distance[MaxSoundCars];
    MutableGameSound.voiceCount = 0;
    MutableGameSound.muffling = 0;
    const int listed = ListCarsByDistance(sources, states, count, order, distance);
    int audible = 0;
    for (int n = 0; n < listed; n++) {
        const int i = order[n];
        int inCar = 0;
        const int kind = ListenerKindFor(sources[i], states[i], inCar);
        const int loud = audible < MaxAudibleCars && sources[i].audible;
        audible += loud;
        UpdateCarSound(sources[i], states[i], GameSoundBlockFrames, inCar, kind, loud ? 0 : 1);
    }
    MutableGameSound.loudness =
        std::clamp(1 - static_cast<float>(GameSound.voiceCount - QuietVoices) / LoudnessSpan, MinLoudness, 1.0f);
    MuffleMainSum();
    TuneEchoLines(listed > 0 ? &sources[order[0]] : nullptr);
    RunEchoLines();
    MixQueuedEffectsIntoMain();
    int clipped = 0;
    for (int i = 0; i < 2 * GameSoundBlockFrames; i++)
        out[i] = ClipGameSoundValue(SoundBlock.dry[i] + SoundBlock.echo[i] + SoundBlock.main[i],
                                    Sound.carSoundLevel * GameSound.voteFade, clipped);
    MutableGameSound.clipped = clipped;
    SoundBlock = GameSoundBlock{};
}

void MixCarSounds(int16_t* out)
{
    const Race* race = CurrentRace;
    int count = 0;
    if (race != nullptr) {
        count = std::min(RaceSlotsInUse(*race), MaxSoundCars);
        for (int slot = 0; slot < count; slot++) {
            const CarObject* car = GetRaceSlotCar(*race, slot);
            CarSoundState& state = RaceSoundStates[slot];
            if (car == nullptr) {
                // An empty slot is not listed.
                RaceSources[slot] = CarSoundSource{};
                state.car = nullptr;
                continue;
            }
            if (state.car != car || state.engine != &car->engine) {
                state.car = car;
                InitEngineSound(state, &car->engine);
            }
            CarSoundSourceOf(*car, RaceSources[slot]);
        }
    }
    MixCarSoundBlock(RaceSources, RaceSoundStates, count, out);
}

void FeedGameSoundStep(int stepMode)
{
    const float scale = GameTime.timeScale;
    if (Sound.state == 0 || !GameSound.enabled || !GameSound.listener.valid || scale < MinStreamScale ||
        scale > MaxStreamScale || InputState.appInactive)
        return;
    const int latency = static_cast<int>(std::lround(Settings.soundDelay * 44100));
    if (!Sound.mixRunning) {
        if (Sound.mixBuffer == 0 || Sound.mixTimeScale != scale) {
            if (Sound.mixBuffer != 0)
                platform::ReleaseSoundBuffer(Sound.mixBuffer);
            MutableSound.mixBuffer = 0;
            if (!CreateMixBuffer())
                return;
        }
        if (StartMixBuffer())
            MutableGameSound.writePosition = (latency / GameSoundBlockFrames + 1) * GameSoundBlockFrames;
        return;
    }
    int playBytes = 0;
    int code = platform::GetSoundBufferPosition(Sound.mixBuffer, &playBytes);
    if (code != platform::SoundOk) {
        SoundFail("GetCurrentPosition:P", code);
        return;
    }
    const int play = playBytes / platform::SoundFrameBytes;
    const int n = GameSoundBufferFrames;
    int target = ((latency + play) / GameSoundBlockFrames + 1) * GameSoundBlockFrames % n;
    int& write = MutableGameSound.writePosition;
    if (write == target) {
        if (stepMode != 1)
            return;
        target = (write + GameSoundBlockFrames) % n;
    } else {
        const int ahead = (write - play + n) % n, wanted = (target - play + n) % n;
        if (ahead > wanted) {
            // Writing ran ahead of the target (a stall): one block is
            // fine, more and the stream jumps back in line.
            if (ahead - wanted != GameSoundBlockFrames)
                write = target;
            return;
        }
    }
    GameVoteWords votes;
    GetRaceHooks().readVoteWords(votes);
    MutableGameSound.voteFade = VoteFadeOf(votes);
    while (write != target) {
        if (!WriteGameSoundBlock(write))
            break;
        write = (write + GameSoundBlockFrames) % n;
        if (stepMode == 0)
            break;
    }
    MutableGameSound.voteFade = 1;
}

void FeedGameSound(ObjectSet*, int drawnAfter)
{
    // The physics step says only whether a frame is drawn after it: a step
    // with more to follow writes one block, the last one may write ahead.
    FeedGameSoundStep(drawnAfter ? 1 : 0);
}
