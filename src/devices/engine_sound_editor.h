// The engine-sound editor: a panel over the race view with a slider for
// every sound value of the viewed car's engine, mute and solo buttons per
// sound channel, the import and export of its recorded waves as WAV files,
// and the loading and saving of engine files and engine-sound packs. Every
// slider change reaches the car at once, so the mixer plays it in the next
// block. The panel itself is the interface's; what it does is here.
#pragma once

#include <cstdint>

#include "vehicle/services.h"

class CarObject;
struct Screen;

// One slider row of the panel: its label (a format for the value), its
// range and the sound value it edits. A row that opens a sound channel
// carries the channel's number (its mute, solo and wave buttons stand
// beside it); the turbo's and dump valve's rows show only on turbo engines.
struct EngineSoundRow {
    const char* label;
    float minimum, maximum;
    int value;        // index in EngineSoundParams::values
    int channel;      // -1, or the channel whose first row this is
    int turboOnly;
};
constexpr int EngineSoundRowCount = 29;
// Left column first (exhaust, wind, skid), then the right (turbo, dump
// valve, gear whine, air intake, gear shift, starter).
extern const EngineSoundRow EngineSoundRows[EngineSoundRowCount];
constexpr int EngineSoundLeftRows = 15;

// Sound channels: bits of the engine's channel mask. Channels 0 to 7 have a
// recorded wave of the same number (the exhaust's is its firing pulse).
enum : int {
    ExhaustChannel = 0, TurboChannel = 1, GearWhineChannel = 3, AirIntakeChannel = 4, DumpValveChannel = 5,
    GearShiftChannel = 6, StarterChannel = 7, WindChannel = 8, SkidChannel = 9,
};
constexpr int AllSoundChannels = -1;
constexpr int WaveChannelCount = 8;

// What a channel's wave may hold when imported, and the title that says so.
struct EngineWaveLimit {
    const char* title;
    int maxValues;
    int loop;  // read as a looping wave (a 22050 Hz file closes the loop)
};
EngineWaveLimit EngineWaveLimitOf(int channel);

// Reads a WAV file mixed to mono into the wave's float samples, replacing
// the old ones; a refused file leaves the wave as it was. 1 when read.
int LoadWavSamples(EngineWave& wave, Screen* screen, const char* path, int maxValues, int loop);
// Writes the wave's samples rounded to 16 bits (and held to their range)
// as a mono WAV file; 1 when saved.
int SaveWavSamples(const EngineWave& wave, Screen* screen, const char* path);

// The editor's state: the car it edits, the copy of its sound values the
// sliders move, whether the car's sound differs from its file, and the
// status line. Lives for the whole run; ResetEngineSoundEditor empties it.
constexpr int EditorStatusSize = 80;
constexpr int EditorStatusMs = 4000;
struct EngineSoundEditorRecord {
    const CarObject* car = nullptr;
    EngineSoundParams buffer;
    int modified = 0;
    char status[EditorStatusSize] = {};
    int statusColour = 0;          // a standard colour
    uint32_t statusUntilMs = 0;    // the status line shows until then
};
extern const EngineSoundEditorRecord& EngineSoundEditor;

// The editor follows the viewed car: when it is another car than the one
// edited, its sound values are taken into the buffer and the modified flag
// is clear. The panel calls it each frame.
void FollowEngineSoundCar(CarObject& car);
// The buffer takes the engine's sound values; the modified flag is clear.
void BeginEngineSoundEdit(const EngineRecord& engine);
// The slider's place in the buffer for sound value n.
float* EngineSoundEditorValue(int value);
// A slider moved: the recording speeds are rounded (turbo to 5000 rpm, gear
// whine to 500 rpm), the buffer goes into the engine whole and the sound
// counts as modified.
void ApplyEngineSoundEdit(EngineRecord& engine);
void ApplyEngineSoundEdit(CarObject& car);
// Mute toggles the channel's bit; solo sets the mask to that channel alone,
// or back to all channels when it was that channel alone.
void MuteEngineSoundChannel(EngineRecord& engine, int channel);
void SoloEngineSoundChannel(EngineRecord& engine, int channel);
// Whether a channel sounds.
int EngineSoundChannelOn(const EngineRecord& engine, int channel);

// A channel's wave from "data\engine\<name>.wav" (within its limit), and
// the channel's wave saved to it. 1 when done; on failure the status line
// names the file.
int LoadEngineSoundWave(EngineRecord& engine, int channel, const char* name);
int SaveEngineSoundWave(const EngineRecord& engine, int channel, const char* name);
// The engine file "data\engine\<name>.eng" read into the engine's sound
// (the car's default name stored as the car's own), or the engine's sound
// written to it. carCode is the car's short code.
int LoadEngineSoundFile(EngineRecord& engine, const char* carCode, const char* name);
int SaveEngineSoundFile(EngineRecord& engine, const char* carCode, const char* name);
// The car's own engine sound again: its chosen or default engine file,
// the buffer refreshed and the modified flag clear.
void ResetEngineSound(EngineRecord& engine, const char* carCode);
// An engine-sound pack: every car whose "<code>_<pack>.eng" exists takes it
// as its engine sound ("DEFAULT" or empty: the cars' own), and the edited
// engine is reloaded. Answers the number of cars that took it.
int LoadEngineSoundPack(EngineRecord& engine, const char* carCode, const char* pack);

// The same on the car the editor edits; each tells the mixer to take the
// car's new sound.
int LoadEngineSoundWave(CarObject& car, int channel, const char* name);
int LoadEngineSoundFile(CarObject& car, const char* name);
int SaveEngineSoundFile(CarObject& car, const char* name);
void ResetEngineSound(CarObject& car);
int LoadEngineSoundPack(CarObject& car, const char* pack);
void MuteEngineSoundChannel(CarObject& car, int channel);
void SoloEngineSoundChannel(CarObject& car, int channel);

// Shows a text on the editor's status line for a few seconds.
void ShowEditorMessage(const char* text, int colour);
// Forgets the car and the buffer (the subsystem's reset).
void ResetEngineSoundEditor();
