// The engine-sound editor's actions: the slider buffer and its rounding,
// channel mute and solo, wave import and export, engine files and packs.
#include "devices/engine_sound_editor.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "devices/car_sound_local.h"
#include "platform/clock.h"

namespace {

// Holds the editor's one state: the car being edited, a buffer of sound values for the sliders, a
// modified flag and the status line. Sliders write to the buffer, and ApplyEngineSoundEdit copies
// it to the engine; loading, saving or resetting copies the engine's values the other way. The
// functions taking an EngineRecord do the work, while those taking a CarObject fetch the car's
// engine through EditedEngine and restart its sound where waves or whole files were replaced.
// Other code reads the state through the const reference EngineSoundEditor.
EngineSoundEditorRecord MutableEditor;

// The recording speeds snap to these steps, so that the waves' playback
// speeds stay on round numbers.
constexpr float TurboRpmStep = 5000;
constexpr float WhineRpmStep = 500;
// The status line's colours: standard light red for failures, green for
// what was done.
constexpr int FailureColour = 9;
constexpr int DoneColour = 2;
// The longest name that fits has 63 characters and makes a path of 12 + 63 + 4 characters and a
// terminator, 80 of the 96 in PathSize.
constexpr int NameSize = 64;
constexpr int PathSize = 96;
// The name a car's own engine file carries after its short code.
constexpr const char* DefaultSuffix = "_DEFAULT";
constexpr const char* DefaultName = "DEFAULT";

// The engine folder's file of a typed name: only a name that stays in the
// folder becomes a path. 1 with the path formed, else 0.
int EnginePathOf(const char* name, const char* extension, char* path)
{
    // Null and empty are tested first, so IsSafeFileName gets a real name. A refusal puts its own
    // message on the status line, and callers just return 0.
    if (name == nullptr || name[0] == 0 || !IsSafeFileName(name)) {
        ShowEditorMessage("Invalid file name", FailureColour);
        return 0;
    }
    std::snprintf(path, PathSize, "data\\engine\\%s.%s", name, extension);
    return 1;
}

int EqualsIgnoringCase(const char* a, const char* b)
{
    // tolower is undefined for negative values, hence the casts to unsigned char.
    for (; *a && *b; a++, b++)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return 0;
    // The loop stops at the end of the shorter string, so the two are equal only if both ended
    // there: "abc" against "ABCD" compares the terminator with 'D' and gives 0.
    return *a == *b;
}

// "<code>_DEFAULT" is the car's own engine file.
int IsCarDefaultName(const char* carCode, const char* name)
{
    char own[NameSize];
    // For a car with the code AB, both "AB_DEFAULT" and "ab_default" match.
    std::snprintf(own, sizeof own, "%s%s", carCode, DefaultSuffix);
    return EqualsIgnoringCase(own, name);
}

int CarIndexOf(const char* carCode)
{
    for (int i = 0; i < CarCount; i++)
        if (EqualsIgnoringCase(CarNameTable[i].code, carCode))
            return i;
    // SetCarEngineName ignores this -1, so an unknown code changes nothing in the profile.
    return -1;
}

// The driver's engine sound of a car: a file's name, or empty for the car's
// own.
void SetCarEngineName(int carIndex, const char* name)
{
    if (carIndex < 0)
        return;
    EditPlayerProfile([&](PlayerProfileRecord& profile) {
        CarSettings& car = profile.cars[carIndex];
        CopyFixedString(car.engineName, name, static_cast<int>(sizeof car.engineName));
    });
}

// A file name taken as the engine's sound: stored for the car and in the
// sound values, the car's own as empty.
void NameEngineSound(EngineRecord& engine, const char* carCode, const char* name)
{
    // For car AB, "AB_DEFAULT" is stored as an empty name, but "CD_DEFAULT" is another car's sound
    // and is stored in full.
    const char* stored = IsCarDefaultName(carCode, name) ? "" : name;
    SetCarEngineName(CarIndexOf(carCode), stored);
    CopyFixedString(engine.soundParams.name, stored, static_cast<int>(sizeof engine.soundParams.name));
}

// The status line keeps what fits of the text and the path.
void ReportFile(const char* text, const char* path)
{
    const std::string line = std::string(text) + " " + path;
    ShowEditorMessage(line.c_str(), FailureColour);
}

// The car's engine as the editor changes it, and the mixer told to take it.
EngineRecord& EditedEngine(CarObject& car) { return CarEngineForSoundEdit(car); }
const char* CodeOf(const CarObject& car) { return car.data.shortCode; }

} // namespace

// Bound to the live record, not a copy, so readers see each change at once but cannot write
// through it.
const EngineSoundEditorRecord& EngineSoundEditor = MutableEditor;

// A row has the caption with its number format, the lowest and highest value, the value it edits,
// a channel or -1, and a flag set on the turbo and dump valve rows. The limits of the two rpm rows
// are multiples of their rounding steps, so snapping cannot push a value out of its range; keep
// that so when changing either.
const EngineSoundRow EngineSoundRows[EngineSoundRowCount] = {
    {"Exhaust pulse tone %.2f", 1, 3, PulseTone, ExhaustChannel, 0},
    {"Off power tone %.2f", 0.1f, 1, OffPowerTone, -1, 0},
    {"Off power volume %.2f", 0.1f, 1, OffPowerVolume, -1, 0},
    {"Idle volume boost %.2f", 0, 1, IdleBoost, -1, 0},
    {"Unevenness %.2f", 0, 0.05f, Unevenness, -1, 0},
    {"Exhaust pipe tone %.0f", 20, 50, PipeTone, -1, 0},
    {"Tone variation %.2f", 0, 1, ToneVariation, -1, 0},
    {"Header MIX %.2f", 0, 1, HeaderMix, -1, 0},
    {"Collector MIX %.2f", 0, 1, CollectorMix, -1, 0},
    {"Tail MIX %.2f", 0, 1, TailMix, -1, 0},
    {"Silencers %.2f", 0.15f, 0.5f, Silencers, -1, 0},
    {"Exhaust volume %.1f", 0.5f, 6, ExhaustVolume, -1, 0},
    {"Cockpit muffling %.2f", 0.8f, 0.95f, CockpitMuffling, -1, 0},
    {"Wind volume %.1f", 0.5f, 1, WindVolume, WindChannel, 0},
    {"Skid volume %.1f", 0.5f, 1, SkidVolume, SkidChannel, 0},
    {"Turbo recorded @ %.0f rpm", 50000, 150000, TurboRpm, TurboChannel, 1},
    {"Turbo muffler %.2f", 0.5f, 0.9f, TurboMuffler, -1, 1},
    {"Turbo volume %.1f", 0.1f, 2, TurboVolume, -1, 1},
    {"Dump valve muffler %.2f", 0.5f, 0.9f, DumpMuffler, DumpValveChannel, 1},
    {"Dump valve volume %.1f", 0.1f, 2, DumpVolume, -1, 1},
    {"Gear whine recorded @ %.0f rpm", 500, 10000, WhineRpm, GearWhineChannel, 0},
    {"Gear whine muffler %.2f", 0.5f, 0.9f, WhineMuffler, -1, 0},
    {"Gear whine volume %.1f", 0.1f, 2, WhineVolume, -1, 0},
    {"Air intake muffler %.2f", 0.5f, 0.9f, IntakeMuffler, AirIntakeChannel, 0},
    {"Air intake volume %.1f", 0.1f, 2, IntakeVolume, -1, 0},
    {"Gear shift muffler %.2f", 0.5f, 0.9f, ShiftMuffler, GearShiftChannel, 0},
    {"Gear shift volume %.1f", 0.1f, 2, ShiftVolume, -1, 0},
    {"Starter muffler %.2f", 0.5f, 0.9f, StarterMuffler, StarterChannel, 0},
    {"Starter volume %.1f", 0.1f, 2, StarterVolume, -1, 0},
};

// The limits count 16-bit values, half the size in the caption: 4096 values are 8 KB. A channel
// without a case of its own is treated as a looping wave.
EngineWaveLimit EngineWaveLimitOf(int channel)
{
    switch (channel) {
    case ExhaustChannel: return {"Exhaust pulse (max 8 KB)", 4096, 0};
    case GearShiftChannel: return {"Gear shift (max 16 kb)", 8192, 0};
    case StarterChannel: return {"Starter motor (max 64 KB)", 32768, 0};
    default: return {"Looping wave (max 64 KB)", 32768, 1};
    }
}

int LoadWavSamples(EngineWave& wave, Screen* screen, const char* path, int maxValues, int loop)
{
    std::vector<int16_t> values;
    int stereo = 0;
    // Returns before the wave is touched, so a file that cannot be read leaves the old samples in
    // place.
    if (!ReadWavFile(screen, path, 1, maxValues, loop, values, stereo))
        return 0;
    float* samples = new float[values.size()];
    // The values are converted without scaling: a sample of 32767 becomes 32767.0, and
    // SaveWavSamples relies on that same range.
    for (size_t i = 0; i < values.size(); i++)
        samples[i] = values[i];
    // The old samples go only after the new array is complete; from the next line on, the wave
    // holds the new one.
    FreeWave(wave, 1);
    wave.samples = samples;
    wave.count = static_cast<int32_t>(values.size());
    return 1;
}

int SaveWavSamples(const EngineWave& wave, Screen* screen, const char* path)
{
    // A wave without samples counts as zero values, whatever its count field says.
    const int count = wave.samples != nullptr ? wave.count : 0;
    std::vector<int16_t> values(static_cast<size_t>(count));
    for (int i = 0; i < count; i++)
        values[static_cast<size_t>(i)] =
            static_cast<int16_t>(std::clamp(std::lround(wave.samples[i]), -32768L, 32767L));
    return WriteWavFile(screen, path, count, 1, values.data());
}

// Takes a new buffer only when the car changes. Calling it again with the same car keeps slider
// values not yet applied.
void FollowEngineSoundCar(CarObject& car)
{
    if (MutableEditor.car == &car)
        return;
    MutableEditor.car = &car;
    BeginEngineSoundEdit(EditedEngine(car));
}

// Discards whatever the buffer held, so the sliders show the engine's own values and count as
// unmodified.
void BeginEngineSoundEdit(const EngineRecord& engine)
{
    MutableEditor.buffer = engine.soundParams;
    MutableEditor.modified = 0;
}

// An index out of range is pulled to the first or last value, so the pointer always lies in the
// buffer. Writing through it does not reach the engine until ApplyEngineSoundEdit.
float* EngineSoundEditorValue(int value)
{
    return &MutableEditor.buffer.values[std::clamp(value, 0, EngineSoundValueCount - 1)];
}

// Snaps the two recording speeds in the buffer itself, so the sliders show what the engine gets:
// 52400 / 5000 = 10.48 rounds to 10 and gives 50000.
void ApplyEngineSoundEdit(EngineRecord& engine)
{
    float* values = MutableEditor.buffer.values;
    values[TurboRpm] = std::nearbyint(values[TurboRpm] / TurboRpmStep) * TurboRpmStep;
    values[WhineRpm] = std::nearbyint(values[WhineRpm] / WhineRpmStep) * WhineRpmStep;
    // The whole record is copied, its name included, so the buffer must hold the engine's current
    // name when this runs.
    engine.soundParams = MutableEditor.buffer;
    MutableEditor.modified = 1;
}

void MuteEngineSoundChannel(EngineRecord& engine, int channel)
{
    // Flips one bit: mask 5 with channel 1 becomes 7, and a second call makes it 5 again.
    engine.soundChannelMask ^= 1 << channel;
}

void SoloEngineSoundChannel(EngineRecord& engine, int channel)
{
    const int alone = 1 << channel;
    // A second solo of the same channel turns every channel on; the mutes from before the first
    // solo are not remembered. With mask 6, soloing channel 1 gives 2, and soloing it again gives
    // AllSoundChannels.
    engine.soundChannelMask = engine.soundChannelMask == alone ? AllSoundChannels : alone;
}

int EngineSoundChannelOn(const EngineRecord& engine, int channel) { return (engine.soundChannelMask >> channel) & 1; }

int LoadEngineSoundWave(EngineRecord& engine, int channel, const char* name)
{
    char path[PathSize];
    // The channel is checked first because it indexes the waves below; a bad one returns 0 without
    // a message.
    if (channel < 0 || channel >= WaveChannelCount || !EnginePathOf(name, "wav", path))
        return 0;
    const EngineWaveLimit limit = EngineWaveLimitOf(channel);
    if (!LoadWavSamples(engine.waves[channel], nullptr, path, limit.maxValues, limit.loop)) {
        ReportFile("Could not load", path);
        return 0;
    }
    MutableEditor.modified = 1;
    return 1;
}

// Leaves the modified flag alone, since exporting one wave does not save the engine.
int SaveEngineSoundWave(const EngineRecord& engine, int channel, const char* name)
{
    char path[PathSize];
    if (channel < 0 || channel >= WaveChannelCount || !EnginePathOf(name, "wav", path))
        return 0;
    if (!SaveWavSamples(engine.waves[channel], nullptr, path)) {
        ReportFile("Could not create file :", path);
        return 0;
    }
    return 1;
}

int LoadEngineSoundFile(EngineRecord& engine, const char* carCode, const char* name)
{
    char path[PathSize];
    if (!EnginePathOf(name, "eng", path))
        return 0;
    // The file is read into a copy and taken whole, so a broken file leaves
    // the sound the car had.
    EngineRecord scratch;
    InitEngineData(scratch);
    const int read = OpenEngineFile(scratch, path, nullptr, engine);
    // Runs before the result is looked at, so the scratch engine's sounds are released after a
    // failed read too.
    ReleaseEngineSounds(scratch);
    if (!read) {
        ReportFile("Could not read", path);
        return 0;
    }
    // The name must be set before the edit begins, because the next line copies the engine's sound
    // values, name included, into the buffer.
    NameEngineSound(engine, carCode, name);
    BeginEngineSoundEdit(engine);
    return 1;
}

// If the file cannot be created, the engine's name, the profile and the modified flag stay as they
// were.
int SaveEngineSoundFile(EngineRecord& engine, const char* carCode, const char* name)
{
    char path[PathSize];
    if (!EnginePathOf(name, "eng", path))
        return 0;
    if (!SaveEngineFile(engine, path, nullptr)) {
        ReportFile("Could not create file :", path);
        return 0;
    }
    NameEngineSound(engine, carCode, name);
    // NameEngineSound has just changed the engine's name; without this copy the next
    // ApplyEngineSoundEdit would put the old name back.
    MutableEditor.buffer = engine.soundParams;
    MutableEditor.modified = 0;
    return 1;
}

void ResetEngineSound(EngineRecord& engine, const char* carCode)
{
    LoadEngineFile(engine, carCode);
    BeginEngineSoundEdit(engine);
}

int LoadEngineSoundPack(EngineRecord& engine, const char* carCode, const char* pack)
{
    // A null or empty pack, or "DEFAULT" in any case, selects the cars' own files instead of a
    // named pack.
    const bool own = pack == nullptr || pack[0] == 0 || EqualsIgnoringCase(pack, DefaultName);
    char path[PathSize];
    // Checks the typed pack name once up front, so a bad one gives a single message; the path
    // itself is formed anew for each car below.
    if (!own && !EnginePathOf(pack, "eng", path))
        return 0;
    int found = 0, lastFound = -1;
    for (int i = 0; i < CarCount; i++) {
        char name[NameSize];
        if (own)
            std::snprintf(name, sizeof name, "%s%s", CarNameTable[i].code, DefaultSuffix);
        else
            std::snprintf(name, sizeof name, "%s_%s", CarNameTable[i].code, pack);
        // Cars for which the pack has no file are skipped and keep the sound they had.
        if (!EnginePathOf(name, "eng", path) || !FileExists(path))
            continue;
        SetCarEngineName(i, own ? "" : name);
        found++;
        lastFound = i;
    }
    if (found == 0) {
        ShowEditorMessage("No files in pack", FailureColour);
        return 0;
    }
    // The profile names are set first, then the engine being edited is loaded again and the slider
    // buffer taken from it.
    ResetEngineSound(engine, carCode);
    char line[EditorStatusSize];
    if (found == 1)
        std::snprintf(line, sizeof line, "New engine sound for %s only", CarNameTable[lastFound].name);
    else
        std::snprintf(line, sizeof line, "New engine sound for %d cars", found);
    ShowEditorMessage(line, DoneColour);
    return found;
}

// Restarts the car's sound only when the wave was taken; a refused file does not interrupt it.
int LoadEngineSoundWave(CarObject& car, int channel, const char* name)
{
    const int done = LoadEngineSoundWave(EditedEngine(car), channel, name);
    if (done)
        RestartCarSound(&car);
    return done;
}

int LoadEngineSoundFile(CarObject& car, const char* name)
{
    const int done = LoadEngineSoundFile(EditedEngine(car), CodeOf(car), name);
    if (done)
        RestartCarSound(&car);
    return done;
}

// No restart is needed, as saving changes the engine's name but not its waves.
int SaveEngineSoundFile(CarObject& car, const char* name)
{
    return SaveEngineSoundFile(EditedEngine(car), CodeOf(car), name);
}

void ResetEngineSound(CarObject& car)
{
    ResetEngineSound(EditedEngine(car), CodeOf(car));
    RestartCarSound(&car);
}

// Returns the number of cars given a sound, 0 for failure.
int LoadEngineSoundPack(CarObject& car, const char* pack)
{
    const int found = LoadEngineSoundPack(EditedEngine(car), CodeOf(car), pack);
    if (found)
        RestartCarSound(&car);
    return found;
}

void ApplyEngineSoundEdit(CarObject& car) { ApplyEngineSoundEdit(EditedEngine(car)); }

void MuteEngineSoundChannel(CarObject& car, int channel) { MuteEngineSoundChannel(EditedEngine(car), channel); }

void SoloEngineSoundChannel(CarObject& car, int channel) { SoloEngineSoundChannel(EditedEngine(car), channel); }

// The status line keeps as much of the text as fits in EditorStatusSize, while the log gets it in
// full. The expiry is stored as a point in time, so a new message replaces the old one and starts
// its own period.
void ShowEditorMessage(const char* text, int colour)
{
    CopyFixedString(MutableEditor.status, text, EditorStatusSize);
    MutableEditor.statusColour = colour;
    MutableEditor.statusUntilMs = platform::NowMs() + EditorStatusMs;
    LogPrintf("EngineSoundEditor : %s", text);
}

void ResetEngineSoundEditor()
{
    // Replaces the whole record, so the followed car, the buffer, the modified flag and the status
    // line are reset together.
    MutableEditor = EngineSoundEditorRecord{};
}
