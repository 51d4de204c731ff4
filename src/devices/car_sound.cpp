// One car heard for one block: its distance, direction and Doppler from
// the listener, then each of its sources (exhaust, wind, horns, tyres on
// their surfaces, scrapes and the engine's recorded waves) into the
// block's accumulators.
#include <algorithm>
#include <cmath>

#include "devices/car_sound_local.h"
#include "vehicle/services.h"

namespace {

// PlaceCar works out distance gain, pan and Doppler once per block, and the mixing functions apply
// that placement to their own sources. What must last between blocks, such as voice positions, the
// previous horn, and queued gear changes, lives in CarSoundState. MixExhaust has to run before
// MixEngineWaves, because it stores the load and speed ratio from which the latter makes the
// intake sound. Quiet sources are mostly still mixed with zero gain rather than skipped.
constexpr float TwoPi = 6.2831853f;
// rad/s of 150000 rpm: the turbo's level is its speed over this.
constexpr float TurboFullSpeed = 15707.963f;
// Distances within which a car is heard at full level: from a helicopter
// or television camera, and from anywhere else (m).
constexpr float HelicopterReference = 12.0f, NearReference = 2.2f;
// A car nearer than this has no direction.
constexpr float MinimumDistance = 0.1f;
// Relative speeds along the line of sight the Doppler factor follows (m/s).
constexpr float MaxDopplerSpeed = 200.0f;
constexpr float Gravity = 9.81f;

// Channel bits of the engine's sound channel mask.
enum : int {
    // These are bit numbers, not masks; ChannelOn shifts the engine's mask by them.
    ExhaustChannel = 0, TurboChannel = 1, WhineChannel = 3, IntakeChannel = 4, DumpChannel = 5,
    ShiftChannel = 6, StarterChannel = 7, WindChannel = 8, SkidChannel = 9,
};
// Surface sounds, in the order of the car's surface voice pairs.
enum : int {
    // The order is shared with the voices: sound k plays on samples 2k and 2k + 1, so reordering
    // this list moves every sound to other voices.
    HeavyMajor = 0, HeavyMinor, HeavyPre, RoadLight, Grass, Dirt, Sand, RoadRoll, SurfaceSounds
};
// The effect wave of each surface sound.
constexpr int SurfaceWaves[SurfaceSounds] = {11, 10, 9, 8, 12, 13, 14, 7};
constexpr int ScrapeSoftWave = 16, ScrapeHardWave = 15, WindWave = 17, FirstHornWave = 18;
// Engine waves (EngineRecord::waves) of the table voices.
constexpr int TableWaves[CarTableVoiceCount] = {1, 5, 3, 4, 6, 7};

// Where the listener hears a car from, and how loud.
struct Placement {
    float distanceGain = 1;  // s
    float pan = 0;           // x', -1 left .. 1 right
    float frontGain = 1, backGain = 1;
    float doppler = 1;
    float left = 0, right = 0;  // channel gains
};

Placement PlaceCar(const CarSoundSource& car, int inCar, int kind, int silent)
{
    // A listener in the car, or of kind ListenerOutside, keeps these defaults: centred, no
    // Doppler, full distance gain unless silent.
    Placement p;
    p.distanceGain = silent ? 0.0f : 1.0f;
    if (!inCar && kind != ListenerOutside) {
        const SoundListenerRecord& listener = GameSound.listener;
        const Vec3 r{car.position.x - FixedToMetres(listener.position.x),
                     car.position.y - FixedToMetres(listener.position.y),
                     car.position.z - FixedToMetres(listener.position.z)};
        const float d = std::sqrt(Dot(r, r));
        // Closer than this the direction is meaningless and the division by d could blow up, so
        // the car stays centred at full level.
        if (d >= MinimumDistance) {
            const Vec3 toCar{r.x / d, r.y / d, r.z / d};
            const FixedMatrix& m = listener.rotation;
            // These three matrix elements form the listener's right-hand axis, so a car to the
            // right gives a positive pan.
            const Vec3 right{FixedToMetres(m.m[0]), FixedToMetres(m.m[3]), FixedToMetres(m.m[6])};
            p.pan = std::clamp(Dot(toCar, right), -1.0f, 1.0f);
            // toCar points from the listener to the car, so the product is 1 when the car faces
            // straight away. Then frontGain is 1.333 and backGain 0.667: the exhaust is louder
            // from behind, the intake from ahead.
            const float front = 0.333f * Dot(car.forward, toCar);
            p.frontGain = 1 + front;
            p.backGain = 1 - front;
            const Vec3 relative{car.velocity.x - listener.velocity.x, car.velocity.y - listener.velocity.y,
                                car.velocity.z - listener.velocity.z};
            // Positive v means the car is moving away, which lowers the pitch. Without the clamp a
            // fast approach could bring v + SpeedOfSound to zero.
            const float v = std::clamp(Dot(relative, toCar), -MaxDopplerSpeed, MaxDopplerSpeed);
            p.doppler = SpeedOfSound / (v + SpeedOfSound);
            // Beyond the reference the level falls as one over distance: at 22 m it is 2.2 / 22 =
            // 0.1, while from a helicopter 24 m still gives 0.5.
            const float reference = kind == ListenerHelicopter ? HelicopterReference : NearReference;
            if (!silent && d > reference)
                p.distanceGain = reference / d;
        }
    }
    const float w = p.distanceGain * 0.25f;
    // The far channel never goes quiet: pan 1 gives weights 0.4 left and 1.0 right, and the centre
    // gives 0.7 to both.
    p.left = w * (0.3f * (1 - p.pan) + 0.4f);
    p.right = w * (0.3f * (1 + p.pan) + 0.4f);
    return p;
}

int ChannelOn(const EngineRecord& engine, int channel) { return (engine.soundChannelMask >> channel) & 1; }

void MixExhaust(const CarSoundSource& car, CarSoundState& state, float* sum, int frames, int inCar,
                const Placement& p)
{
    const EngineRecord& engine = *car.engine;
    ExhaustDrive drive;
    drive.doppler = p.doppler;
    drive.inCar = inCar;
    drive.sideSign = car.wheelCount > 0 && car.wheels[0].lateral > 0 ? -1.0f : 1.0f;
    // Firings per second as heard, Doppler included. Four cylinders at 628.3 rad/s (6000 rpm) give
    // 400, halved below to 200 for a four-stroke.
    float rate = static_cast<float>(engine.cylinders) * car.engineSpeed / TwoPi * p.doppler;
    if (!car.twoStroke)
        rate *= 0.5f;  // each cylinder fires every second revolution
    // Under one firing a second the engine counts as stopped. The exhaust is still rendered, with
    // no load and the drive's default level and targets.
    if (rate < 1) {
        drive.firingRate = 1;
        state.load = state.speedRatio = 0;
    } else {
        const float torqueAtSpeed = car.maxTorque * car.engineSpeed;
        // Power over maximum torque times speed is the share of full torque in use; negative power
        // counts as no load.
        state.load = torqueAtSpeed > 0 ? std::max(0.0f, car.powerOutput / torqueAtSpeed) : 0;
        state.speedRatio = car.maxPowerSpeed > 0 ? std::max(0.0f, car.engineSpeed / car.maxPowerSpeed) : 0;
        drive.firingRate = rate;
        // Only the loudness depends on the channel. Load and speed ratio are stored either way,
        // since the intake sound needs them.
        if (ChannelOn(engine, ExhaustChannel)) {
            const float volume = p.frontGain * engine.soundParams.values[ExhaustVolume];
            drive.level = p.distanceGain * p.frontGain;
            drive.leftTarget = volume * p.left;
            drive.rightTarget = volume * p.right;
        }
    }
    drive.load = state.load;
    drive.speedRatio = state.speedRatio;
    // An engine with condition, limiter and traction factors all at 1 never misfires, while
    // condition 0 alone raises the value to 0.5. A traction factor above 1 cannot make up for the
    // others.
    drive.misfire = 1 - (car.condition + 1) * 0.5f * car.limiterFactor * std::min(car.tractionFactor, 1.0f);
    RenderExhaustSound(state.exhaust, sum, frames, engine, drive);
}

// The eight surface sounds' shares of each side of the car (N).
struct SurfaceShares {
    // Side 1 is the right, where a wheel's lateral position is above 0; a wheel at exactly 0
    // counts as left.
    float share[SurfaceSounds][2] = {};
    float lateral[2] = {};  // summed lateral positions of each side's wheels
};

void AddRoadShares(SurfaceShares& s, int side, float amount, float slip, float rolling, int heavy)
{
    auto add = [&](int sound, float weight) { s.share[sound][side] += amount * weight; };
    // A lightly loaded wheel goes straight from rolling to the light skid, fading over slip 0.8 to
    // 1.2. At slip 1.0, x is 0.5 and each sound has half its weight.
    if (!heavy) {
        if (slip < 0.8f) {
            add(RoadRoll, rolling);
        } else if (slip < 1.2f) {
            const float x = (slip - 0.8f) * 2.5f;
            add(RoadRoll, (1 - x) * rolling);
            add(RoadLight, x);
        } else {
            add(RoadLight, 1);
        }
        return;
    }
    // A heavily loaded wheel passes through three skid sounds, each fading into the next. The
    // factor 2.5 stretches a band 0.4 wide to 0..1, and 5 does so for the last band of 0.2: slip
    // 1.5 gives 0.1 x 5 = 0.5.
    if (slip < 0.3f) {
        add(RoadRoll, rolling);
    } else if (slip < 0.7f) {
        const float x = (slip - 0.3f) * 2.5f;
        add(RoadRoll, (1 - x) * rolling);
        add(HeavyPre, x);
    } else if (slip < 0.8f) {
        add(HeavyPre, 1);
    } else if (slip < 1.2f) {
        const float x = (slip - 0.8f) * 2.5f;
        add(HeavyPre, 1 - x);
        add(HeavyMinor, x);
    } else if (slip < 1.4f) {
        add(HeavyMinor, 1);
    } else if (slip < 1.6f) {
        const float x = (slip - 1.4f) * 5;
        add(HeavyMinor, 1 - x);
        add(HeavyMajor, x);
    } else {
        add(HeavyMajor, 1);
    }
}

// The surface sound a wheel's surface kind makes: road, dirt, grass or sand.
int SurfaceSoundOf(int surfaceKind)
{
    switch (surfaceKind) {
    case 2: case 5: case 8: case 11: case 13: return Dirt;
    case 3: return Grass;
    case 4: return Sand;
    // Any kind not listed above sounds like road.
    default: return RoadRoll;
    }
}

SurfaceShares GatherSurfaceShares(const CarSoundSource& car, float cap)
{
    SurfaceShares s;
    // The wheel count is limited to the size of the array, whatever the car reports.
    for (int i = 0; i < std::min(car.wheelCount, MaxSoundWheels); i++) {
        const CarSoundWheel& wheel = car.wheels[i];
        const int side = wheel.lateral > 0 ? 1 : 0;
        // Wheels off the ground count here too, so the side's place does not jump when one lifts.
        s.lateral[side] += wheel.lateral;
        const int sound = SurfaceSoundOf(wheel.surfaceKind);
        const float load = wheel.load;
        if (sound == RoadRoll) {
            if (load <= 0.001f)
                continue;
            // The cap is a quarter of the car's weight, and a wheel carrying at least that much is
            // heavy. For 1000 kg the cap is 2452.5 N: a load of 3000 N adds 750 as heavy, and 2000
            // N adds 500 as light.
            AddRoadShares(s, side, std::min(load / 4, cap), wheel.slip, wheel.rolling, load >= cap ? 1 : 0);
        } else {
            // Loose ground stays silent until the slip speed passes half the reference speed; the
            // clamp drops negative values and limits one wheel to the cap.
            s.share[sound][side] +=
                std::clamp((wheel.slipSpeed - 0.5f * wheel.referenceSpeed) * load, 0.0f, cap);
        }
    }
    return s;
}

// A pair of side voices: heard from outside both shares sound on the first
// voice; in the car each side on its own, panned by its wheels' places.
void MixSidePair(SampleVoice* pair, float* sum, int frames, const float shares[2], float scale, float level,
                 float gain, int inCar, const Placement& p, const float lateral[2])
{
    // From outside the car is a single point at p.pan, so one voice carries both sides and the
    // second is not mixed.
    if (!inCar) {
        const float k = scale * (shares[0] + shares[1]);
        MixSampleVoice(sum, frames, pair[0], 1, level * k, gain * p.left * k, gain * p.right * k);
        return;
    }
    const float w = p.distanceGain * 0.25f;
    for (int side = 0; side < 2; side++) {
        const float k = scale * shares[side];
        // The summed lateral positions serve as the pan. Two wheels at 0.75 m add up to 1.5, which
        // is clamped to 1, the full right.
        const float x = std::clamp(lateral[side], -1.0f, 1.0f);
        MixSampleVoice(sum, frames, pair[side], 1, level * k, gain * w * (0.3f * (1 - x) + 0.4f) * k,
                       gain * w * (0.3f * (1 + x) + 0.4f) * k);
    }
}

void MixSurfacesAndScrapes(const CarSoundSource& car, CarSoundState& state, float* sum, int frames, int inCar,
                           int kind, int silent, const Placement& p)
{
    const EngineRecord& engine = *car.engine;
    float skid = engine.soundParams.values[SkidVolume] * 2;
    if (kind != ListenerHelicopter)
        skid *= Settings.skidB + 1;
    // The lower limit of 1 keeps the divisions by weight below defined for a car without mass.
    const float weight = std::max(car.mass * Gravity, 1.0f);
    SurfaceShares s;
    // A silent car keeps zero shares, but its voices are still mixed so that they are told to be
    // quiet.
    if (!silent)
        s = GatherSurfaceShares(car, weight / 4);
    const float level = ChannelOn(engine, SkidChannel) ? skid * p.distanceGain * 0.5f : 0.0f;
    // Dividing by the weight makes the loudness independent of the car's mass: one wheel at the
    // cap on loose ground gives 6 / 4 = 1.5 for any car heavier than the limit above.
    for (int sound = 0; sound < SurfaceSounds; sound++)
        MixSidePair(&state.samples[2 * sound], sum, frames, s.share[sound], 6 / weight, level, skid, inCar, p,
                    s.lateral);

    // Body contacts and wheel rims on the ground add into the same four sums, so they share the
    // scrape voices.
    float scrape[2][2] = {};  // [soft, hard][side]
    if (!silent) {
        for (int i = 0; i < std::min(car.contactCount, MaxSoundContacts); i++) {
            const CarSoundContact& c = car.contacts[i];
            scrape[c.hard ? 1 : 0][c.lateral > 0.1f ? 1 : 0] += std::min(c.speed, weight);
        }
        for (int i = 0; i < std::min(car.wheelCount, MaxSoundWheels); i++) {
            const CarSoundWheel& wheel = car.wheels[i];
            if (wheel.rimTouching)
                scrape[wheel.rimHard ? 1 : 0][wheel.lateral > 0.1f ? 1 : 0] += std::min(car.speed, weight);
        }
    }
    // The soft pair comes first and the hard pair two voices later, matching the first index of
    // scrape.
    for (int hard = 0; hard < 2; hard++)
        MixSidePair(&state.samples[FirstScrapeVoice + 2 * hard], sum, frames, scrape[hard], 2 / weight,
                    p.distanceGain, 1, inCar, p, s.lateral);
}

void MixWindAndHorns(const CarSoundSource& car, CarSoundState& state, float* sum, float* hornSum, int frames,
                     int inCar, int kind, const Placement& p)
{
    const EngineRecord& engine = *car.engine;
    const float v = car.speed;
    // The square term takes over as speed rises: at 50 m/s it gives 1.0 and the linear term 0.4,
    // so 1.4 times the engine's wind volume.
    float wind = (v * v * 0.0004f + v * 0.008f) * engine.soundParams.values[WindVolume];
    if (kind != ListenerHelicopter)
        wind *= Settings.windB + 1;
    if (!ChannelOn(engine, WindChannel))
        wind = 0;
    const float windLevel = wind * p.distanceGain * (inCar ? 2.0f : 1.0f);
    MixSampleVoice(sum, frames, state.samples[WindVoice], 1, windLevel, wind * p.left, wind * p.right);

    // A horn number outside 1 to 5 counts as no horn, which keeps the voice index within the five
    // horn voices.
    const int horn = car.horn >= 1 && car.horn <= 5 ? car.horn : 0;
    // The wave restarts only when a different horn begins; holding the same horn lets it play on.
    if (horn != state.previousHorn && horn != 0) {
        state.samples[FirstHornVoice + horn - 1].position = 0;
        state.samples[FirstHornVoice + horn - 1].reverse = 0;
    }
    // Storing 0 after a release is what makes the next press of the same horn start its wave from
    // the beginning.
    state.previousHorn = horn;
    // All five voices are mixed in every block, the unused ones with zero gains, so a horn that
    // was let go is turned down.
    for (int n = 1; n <= 5; n++) {
        const int on = n == horn ? 1 : 0;
        MixSampleVoice(hornSum, frames, state.samples[FirstHornVoice + n - 1], 0, on ? p.distanceGain : 0,
                       on ? 2 * p.left : 0, on ? 2 * p.right : 0);
    }
}

// One engine wave on its table voice: the volume gives the targets and the
// level; its muffler smooths it.
int MixEngineWave(const CarSoundSource& car, CarSoundState& state, float* sum, int frames, int voice,
                  int channel, float volume, float level, float step, int oneShot, int muffler,
                  const Placement& p)
{
    const EngineRecord& engine = *car.engine;
    // Switching a channel off only silences it. The voice still runs, so a one-shot wave can come
    // to its end and its caller can move on.
    if (!ChannelOn(engine, channel))
        volume = level = 0;
    return MixTableVoice(sum, frames, state.tables[voice], engine.soundParams.values[muffler],
                         engine.waves[TableWaves[voice]], step * p.doppler, level, volume * p.left,
                         volume * p.right, oneShot);
}

void MixEngineWaves(const CarSoundSource& car, CarSoundState& state, float* sum, int frames, int inCar,
                    const Placement& p)
{
    const EngineRecord& engine = *car.engine;
    const float* values = engine.soundParams.values;
    const float s = p.distanceGain;
    const float outsideHalf = inCar ? 1.0f : 0.5f;

    float whine = 0, whineStep = 0;
    // Gear 1 leaves the whine at zero, and gear 0 has a volume of at least 1 even if the engine's
    // own setting is lower.
    if (car.gear != 1) {
        const float n = std::fabs(car.gearRatio);
        // This is 1 for a ratio of 1 and 1.5 for a ratio of 3, and stays below 2, so extreme
        // ratios cannot push the pitch or level far up.
        const float f = 2 * n / (n + 1);
        const float volume = car.gear == 0 ? std::max(values[WhineVolume], 1.0f) : values[WhineVolume];
        whine = car.maxTorque > 0 ? std::sqrt(f * std::fabs(car.loadTorque) / car.maxTorque) * volume : 0;
        // Converts the speed the wave was recorded at from rpm to rad/s, so 6000 becomes 628.3. A
        // step of 1 then plays it at its recorded pitch, and a missing recording speed gives step
        // 0.
        const float recorded = values[WhineRpm] * TwoPi / 60;
        whineStep = recorded > 0 ? f * std::fabs(car.driveShaftSpeed) / recorded : 0;
        whine *= outsideHalf;
    }
    MixEngineWave(car, state, sum, frames, GearWhineVoice, WhineChannel, whine, whine * s, whineStep, 0,
                  WhineMuffler, p);

    const float air = state.speedRatio * state.load;
    // The back gain is in this volume and again in the level passed on, so the level depends on
    // its square.
    const float intake = air * values[IntakeVolume] * p.backGain * 0.333f;
    MixEngineWave(car, state, sum, frames, AirIntakeVoice, IntakeChannel, intake, intake * p.backGain * s,
                  air + 0.5f, 0, IntakeMuffler, p);

    if (engine.flags & EngineTurbo) {
        float open = 0, dump = 0;
        // The valve opens only with the throttle below half and boost left over. With the throttle
        // closed at 75% of maximum boost, x is 0.75, open is 0.5 and the wave plays at step 1.
        if (car.throttle < 0.5f && car.maxBoost > 0) {
            const float x = (1 - 2 * car.throttle) * car.boost / car.maxBoost;
            if (x > 0.5f) {
                open = 2 * x - 1;
                dump = open * values[DumpVolume];
            }
        }
        MixEngineWave(car, state, sum, frames, DumpValveVoice, DumpChannel, dump, dump * s * 0.25f,
                      open + 0.5f, 0, DumpMuffler, p);
        const float turbo = values[TurboVolume] * car.turboSpeed / TurboFullSpeed;
        const float recorded = values[TurboRpm] * TwoPi / 60;
        MixEngineWave(car, state, sum, frames, TurboVoice, TurboChannel, turbo, turbo * s,
                      recorded > 0 ? car.turboSpeed / recorded : 0, 0, TurboMuffler, p);
    }

    // Each gear change plays the shift wave once; the starter plays once
    // each time the starter turns.
    const int changes = car.gearChanges - state.lastGearChanges;
    state.lastGearChanges = car.gearChanges;
    // The queue holds at most 8 changes, and a counter that went backwards adds none. Going from
    // 12 to 14 adds two, which are played one after the other.
    state.shiftsPending = std::clamp(state.shiftsPending + (changes > 0 ? changes : 0), 0, 8);
    // Without a shift wave there is nothing to play, so the queue is dropped instead of waiting
    // for an end.
    if (engine.waves[TableWaves[GearShiftVoice]].count <= 0)
        state.shiftsPending = 0;
    if (state.shiftsPending > 0) {
        const float shift = values[ShiftVolume] * outsideHalf;
        // A non-zero result means that the wave has finished; only then is the change taken off
        // the queue.
        if (MixEngineWave(car, state, sum, frames, GearShiftVoice, ShiftChannel, shift, shift * s, 1, 1,
                          ShiftMuffler, p))
            state.shiftsPending--;
    }
    // The starter: 0 idle, 1 playing, 2 played once and waiting for the
    // starter to stop.
    if (state.starterPlaying == 2 && !car.starter)
        state.starterPlaying = 0;
    // Holding the starter does not repeat the wave, because state 2 blocks a new start until it is
    // released. A release during state 1 lets the wave play out.
    if (car.starter && state.starterPlaying == 0 && engine.waves[TableWaves[StarterVoice]].count > 0)
        state.starterPlaying = 1;
    if (state.starterPlaying == 1) {
        const float starter = values[StarterVolume] * outsideHalf;
        if (MixEngineWave(car, state, sum, frames, StarterVoice, StarterChannel, starter, starter * s, 1, 1,
                          StarterMuffler, p))
            state.starterPlaying = 2;
    }
}

} // namespace

void UpdateCarSound(const CarSoundSource& car, CarSoundState& state, int frames, int inCar, int kind,
                    int silent)
{
    // Leaving here touches no voice and no stored state.
    if (car.soundless || car.engine == nullptr)
        return;
    const Placement p = PlaceCar(car, inCar, kind, silent);
    GameSoundBlock& block = SoundBlock;
    // The world's sounds go through the cockpit's muffling only for a
    // listener in a closed car; the engine's own waves are dry in its car.
    float* worldSum = kind == ListenerClosedCockpit ? block.main : block.dry;
    // For any other listener the engine's waves join the exhaust and horns in the main
    // accumulator.
    float* engineSum = inCar ? block.dry : block.main;
    MixExhaust(car, state, block.main, frames, inCar, p);
    MixWindAndHorns(car, state, worldSum, block.main, frames, inCar, kind, p);
    MixSurfacesAndScrapes(car, state, worldSum, frames, inCar, kind, silent, p);
    MixEngineWaves(car, state, engineSum, frames, inCar, p);
}
