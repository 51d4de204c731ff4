// Sound output as the rest of the program uses it: the volume levels, the
// interface sounds, the music, the looping stream and the game sound fed
// by the car step. The output, its buffers, the effect waves, the levels,
// the interface sounds, the car sounds (car_sound.h) and the music
// (music.h) run.
#pragma once

#include <cstdint>
#include <vector>

struct ObjectSet;

// The effect waves read from the sound folder, in the order of
// EffectNames: the interface effects first (ButtonClick, Message,
// SysMessage, InvalidKey, Error), the race's WinRace and FinishRace, then
// the car sounds.
constexpr int EffectWaveCount = 23;
constexpr int InterfaceEffectCount = 5;
// The car sounds (from Road on) are read mixed down to mono and looping.
constexpr int FirstCarEffect = 7;
// Values one wave may hold.
constexpr int MaxEffectValues = 1048576;
extern const char* const EffectNames[EffectWaveCount];

// One effect wave: 16-bit values, interleaved left and right when stereo.
struct EffectWave {
    uint8_t stereo = 0;
    std::vector<int16_t> values;
};

// An effect mixed in software into the game-sound stream.
struct MixedEffect {
    int position = 0;  // next value of the wave
    float leftGain = 0, rightGain = 0;
    int wave = 0;
};
constexpr int MaxMixedEffects = 8;

// The sound output's state. Lives for the whole run; the buffers and the
// queue live from a start of the output to its stop.
struct SoundRecord {
    int state = 0;              // 0 off, 1 on, 2 on with the music stream playing
    int musicBuffer = 0;        // buffer handles of the platform layer; 0 none
    int mixBuffer = 0;
    int effectBuffers[InterfaceEffectCount] = {};
    int mixRate = 0;            // frames per second of the mix buffer (0: none)
    float mixTimeScale = 0;     // the time scale the mix buffer was made for
    int mixRunning = 0;         // the game-sound pump plays the mix buffer
    float musicLevel = 0.0611f;  // 0 (setting 0) or 0.07..1.0, from the settings 0..20
    float effectsLevel = 0.0611f;
    float carSoundLevel = 0.0611f;
    MixedEffect queue[MaxMixedEffects];
    int queued = 0;
    EffectWave waves[EffectWaveCount];  // kept loaded across stops
};
extern const SoundRecord& Sound;

// The music stream buffer: 65536 frames at 44100 Hz, played looping.
constexpr int MusicBufferBytes = 0x40000;
constexpr int MusicRate = 44100;
// The game-sound mix buffer: 64 blocks of 441 frames.
constexpr int MixBlockFrames = 441;
constexpr int MixBufferBytes = 0x1B900;
// Silence before each interface effect, so that its start is not cut.
constexpr int EffectLeadFrames = 2205;

// Starts sound output once the entry screen starts (graphics on, not a
// dedicated host): loads the effect waves and the music playlist and
// starts the output.
void InitSounds();
// Starts the output when it is off; returns the state. Without a sound
// device the program runs silent and says so once in the log.
int StartSound();
// StopSound, then StartSound (reloading the sounds, a changed level).
void RestartSound();
// Loads or frees the 23 effect waves from data\sound.
void LoadEffectWaves();
void FreeEffectWaves();
// Clears the first frames of a buffer and rewinds it (clear), then plays
// it looping (play); 1 on success, 0 on failure or with sound off.
int ClearAndPlayBuffer(int buffer, int frames, int clear, int play);
// Clears and plays the mix buffer and marks it running: the game-sound
// pump calls it when the race's sound starts. 1 while it runs.
int StartMixBuffer();
// The mix buffer stops and the queue of mixed effects empties.
void StopMixBuffer();
// Creates the mix buffer again for the current time scale; 1 on success.
int CreateMixBuffer();
// Queues wave n into the game-sound stream's software mix.
void QueueMixedEffect(int n);
// Adds the queued effects into one 441-frame block of the game-sound
// mixer's left and right accumulators.
void MixQueuedEffects(float* left, float* right);
// The two reports: "No sound" stops all sound, "Sound error" does not.
// Both show only while sound is on.
void SoundFail(const char* tag, int code);
void SoundError(const char* tag, int code);
// The level of a setting 0..20: 1.15 to the power of the setting, scaled
// so that 20 gives about 1.
float SoundLevelOf(float setting);
// Stops the output, frees the waves and sets the record back (the
// subsystem's reset).
void ResetSoundOutput();

// Set the music, interface-effects and car-sound levels from their
// settings (0 to 20; music at 0 is silent). Called by the settings loader
// and the options screen.
void SetMusicVolume(float setting);
void SetEffectsVolume(float setting);
void SetCarSoundVolume(float setting);
// The car sounds' level itself (0 silent), for a fade over a few frames:
// the entry screen's background replay fades its cars out.
void SetCarSoundLevel(float level);
// The interface sounds released and made again at the effects level (a
// change of the interface volume); nothing while sound is off.
void RebuildInterfaceSounds();

// Renders this physics step's block of the game-sound stream (engine, tyre
// and wind sounds of nearby cars); called once at the end of every step.
// drawnAfter is the physics step's flag: a frame is drawn after this step.
void FeedGameSound(ObjectSet* set, int drawnAfter);
// Sets the game sound back: disabled, no listener, echo lines silent.
void ResetGameSound();

// The whole sound output: stopped and started around display-mode
// changes, closed at shut-down (CloseSound also frees the waves). Whether
// it runs, and whether the music stream plays.
void StopSound();
void CloseSound();
int IsSoundRunning();
int IsMusicPlaying();
// Once per pass while sound and music run: decodes into the part of the
// music ring played since the last pass.
void RefillMusicStream();
// The music track chooser (ChooseMusicTrack), once per root screen frame;
// a track that ended is closed and the music buffer stopped.
void UpdateMusic(int flag);
// Interface sounds: 0 click, 1 message, 2 system message, 3 invalid key,
// 4 error; through the game-sound mix while it runs.
void PlayUiSound(int effect);
// The looping stream buffer: StopLoopingSound stops it when it plays and
// answers whether it was playing; RestartLoopingSound plays it again (1 or
// 0). Used around a rebuild of the graphics resources.
int StopLoopingSound();
int RestartLoopingSound();
