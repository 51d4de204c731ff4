// Sound output: starting and stopping the device, the music, mix and
// interface-effect buffers, the three levels, the interface sounds and
// the two failure reports.
#include <cmath>
#include <cstdio>

#include "devices/services.h"
#include "devices/sound_local.h"
#include "platform/sound.h"

// Runs the sound device from opening to release, with Sound.state as the switch that nearly every
// call checks first. StartSound opens the device, sets the state and creates the music, mix and
// interface-effect buffers; StopSound undoes this and keeps the loaded waves. A buffer handle of 0
// means no buffer. A serious failure goes through SoundFail, which reports it and stops the
// output, while SoundError reports it and plays on. An interface sound joins the mix queue while
// the mix buffer runs, and otherwise plays from its own buffer.
SoundRecord MutableSound;
const SoundRecord& Sound = MutableSound;

namespace {

// The standard colour of the reports (light red).
constexpr int ReportColour = 9;
// The level of a setting of 0: a setting of 20 gives 1.15^20 times this,
// about 1.
constexpr float LevelAtZero = 0.06109855f;
// The time scales at which the mix buffer halves its rate, and outside
// which there is no mix buffer at all.
constexpr float FullRateScale = 0.51f, HalfRateScale = 0.26f;
// A little wider than 0.25 to 1, so that scales slightly off either bound still get a mix buffer.
constexpr float MinMixScale = 0.24f, MaxMixScale = 1.01f;

// A machine without a sound device says so once in the log, not at every
// start of the output.
bool NoDeviceLogged = false;

void ReportSound(const char* text, const char* tag, int code)
{
    char detail[96];
    std::snprintf(detail, sizeof detail, "(%s %d)", tag, code);
    GetInterfaceHooks().printMessagePair(text, detail, ReportColour);
}

// Returns 0 after a failure, and by then SoundFail has already stopped the output, so the caller
// must not go on creating buffers.
int CreateMusicBuffer()
{
    int code = platform::CreateSoundBuffer(MusicBufferBytes, MusicRate, &MutableSound.musicBuffer);
    if (code != platform::SoundOk) {
        // Cleared before SoundFail, because StopSound releases any handle that is not 0.
        MutableSound.musicBuffer = 0;
        SoundFail("CreateSoundBuffer:M", code);
        return 0;
    }
    return 1;
}

// Fills an effect's buffer: the lead of silence, then each frame of the
// wave at the effects level (a mono value on both channels).
int FillEffectBuffer(int buffer, const EffectWave& wave, int frames)
{
    void* first = nullptr;
    void* second = nullptr;
    int firstBytes = 0, secondBytes = 0;
    const int bytes = (EffectLeadFrames + frames) * platform::SoundFrameBytes;
    // The lock starts at 0 and spans the whole buffer, so it does not wrap and only the first
    // region is written.
    int code = platform::LockSoundBuffer(buffer, 0, bytes, &first, &firstBytes, &second, &secondBytes);
    if (code != platform::SoundOk) {
        SoundFail("Lock:S", code);
        return 0;
    }
    int16_t* out = static_cast<int16_t*>(first);
    const float level = Sound.effectsLevel;
    for (int i = 0; i < 2 * EffectLeadFrames; i++)
        out[i] = 0;
    out += 2 * EffectLeadFrames;
    // In a mono wave values[step - 1] is values[0] again; in a stereo wave it is the right value.
    // Stereo frame 3 reads values 6 and 7.
    const int step = wave.stereo ? 2 : 1;
    for (int f = 0; f < frames; f++) {
        const int16_t* values = &wave.values[static_cast<size_t>(f) * step];
        out[2 * f] = static_cast<int16_t>(std::lround(values[0] * level));
        out[2 * f + 1] = static_cast<int16_t>(std::lround(values[step - 1] * level));
    }
    code = platform::UnlockSoundBuffer(buffer);
    if (code != platform::SoundOk) {
        SoundFail("Unlock:S", code);
        return 0;
    }
    return 1;
}

// The effects level is written into the samples here, so a later change of level needs
// RebuildInterfaceSounds. An effect whose wave did not load has no frames and keeps handle 0,
// which PlayUiSound skips.
void CreateEffectBuffers()
{
    for (int n = 0; n < InterfaceEffectCount; n++) {
        const EffectWave& wave = Sound.waves[n];
        const int frames = static_cast<int>(wave.stereo ? wave.values.size() / 2 : wave.values.size());
        if (frames == 0)
            continue;
        int& buffer = MutableSound.effectBuffers[n];
        int code = platform::CreateSoundBuffer((EffectLeadFrames + frames) * platform::SoundFrameBytes,
                                               platform::SoundOutputRate, &buffer);
        if (code != platform::SoundOk) {
            buffer = 0;
            SoundError("CreateSoundBuffer:S", code);
            continue;
        }
        // A failed fill has stopped the output and closed the device, so the remaining effects are
        // not tried.
        if (!FillEffectBuffer(buffer, wave, frames))
            return;
    }
}

void ReleaseBuffer(int& buffer)
{
    if (buffer != 0)
        platform::ReleaseSoundBuffer(buffer);
    buffer = 0;
}

} // namespace

// Each step of the setting multiplies the level by 1.15, about 1.2 dB; a setting of 10 gives about
// 0.25.
float SoundLevelOf(float setting) { return std::pow(1.15f, setting) * LevelAtZero; }

// A music volume of 0 is silence: the level curve alone would still play
// it at about -24 dB, where a player who turns music down to 0 expects none.
void SetMusicVolume(float setting) { MutableSound.musicLevel = setting <= 0 ? 0.0f : SoundLevelOf(setting); }
// Reaches effects queued from now on; the interface buffers keep the level they were filled with.
void SetEffectsVolume(float setting) { MutableSound.effectsLevel = SoundLevelOf(setting); }
void SetCarSoundVolume(float setting) { MutableSound.carSoundLevel = SoundLevelOf(setting); }
// Takes a finished level, not a setting, so it bypasses the curve.
void SetCarSoundLevel(float level) { MutableSound.carSoundLevel = level < 0 ? 0.0f : level; }

// Refills the interface buffers at the current effects level. The old ones are released first,
// since creation overwrites their handles.
void RebuildInterfaceSounds()
{
    if (Sound.state == 0)
        return;
    for (int& buffer : MutableSound.effectBuffers)
        ReleaseBuffer(buffer);
    CreateEffectBuffers();
}

// After this call the buffer handles are 0 and the device is closed, so callers return at once.
// Failures that follow find the state at 0 and stay silent.
void SoundFail(const char* tag, int code)
{
    if (Sound.state == 0)
        return;
    ReportSound("No sound", tag, code);
    StopSound();
}

void SoundError(const char* tag, int code)
{
    if (Sound.state == 0)
        return;
    ReportSound("Sound error", tag, code);
}

int CreateMixBuffer()
{
    const float scale = GameTime.timeScale;
    // Recorded even when no buffer is made, so the record shows which scale was last considered.
    MutableSound.mixTimeScale = scale;
    if (scale < MinMixScale || scale > MaxMixScale)
        return 0;
    // A scale of 1 gives the full rate, 0.5 falls below 0.51 and gives half, and 0.25 falls below
    // 0.26 and gives a quarter.
    const int rate = scale >= FullRateScale   ? platform::SoundOutputRate
                     : scale >= HalfRateScale ? platform::SoundOutputRate / 2
                                              : platform::SoundOutputRate / 4;
    int code = platform::CreateSoundBuffer(MixBufferBytes, rate, &MutableSound.mixBuffer);
    if (code != platform::SoundOk) {
        MutableSound.mixBuffer = 0;
        SoundFail("CreateSoundBuffer:C", code);
        return 0;
    }
    MutableSound.mixRate = rate;
    return 1;
}

// Returns the resulting state, and does nothing when sound is already on.
int StartSound()
{
    if (Sound.state != 0)
        return Sound.state;
    int code = platform::OpenSoundDevice();
    if (code != platform::SoundOk) {
        if (!NoDeviceLogged)
            LogPrintf("StartSound : No sound : %s", platform::SoundDeviceError());
        NoDeviceLogged = true;
        SoundError("DirectSoundCreate8:I", code);  // shows nothing: sound is still off
        return Sound.state;
    }
    // Set before any buffer is made: SoundFail and SoundError ignore calls while the state is 0.
    MutableSound.state = 1;
    if (!CreateMusicBuffer())
        return Sound.state;
    // A result of 0 has two meanings: the time scale allows no mix buffer and sound stays on, or
    // creation failed and sound was stopped. The state tells them apart.
    CreateMixBuffer();
    if (Sound.state != 0)
        CreateEffectBuffers();
    return Sound.state;
}

void StopSound()
{
    if (Sound.state == 0)
        return;
    // Music and mix stop while their buffers still exist; the device closes last, after the
    // buffers are released.
    StopMusic(1);
    StopMixBuffer();
    for (int& buffer : MutableSound.effectBuffers)
        ReleaseBuffer(buffer);
    MutableSound.state = 0;
    ReleaseBuffer(MutableSound.musicBuffer);
    ReleaseBuffer(MutableSound.mixBuffer);
    MutableSound.mixRate = 0;
    platform::CloseSoundDevice();
}

void RestartSound()
{
    // The new mix buffer takes its rate from the time scale at this moment. The effect waves stay
    // loaded.
    StopSound();
    StartSound();
}

void InitSounds()
{
    // Must come before StartSound, which fills the interface buffers from these waves.
    LoadEffectWaves();
    LoadRadio();
    StartSound();
}

void CloseSound()
{
    StopSound();
    FreeEffectWaves();
}

int IsSoundRunning() { return Sound.state != 0 ? 1 : 0; }

// Optionally silences the first frames of a buffer and rewinds it, then optionally plays it.
// Returns 0 when sound is off or a step fails; a failed step has also stopped the output.
int ClearAndPlayBuffer(int buffer, int frames, int clear, int play)
{
    if (Sound.state == 0)
        return 0;
    if (clear) {
        void* first = nullptr;
        void* second = nullptr;
        int firstBytes = 0, secondBytes = 0;
        int code = platform::LockSoundBuffer(buffer, 0, frames * platform::SoundFrameBytes, &first,
                                             &firstBytes, &second, &secondBytes);
        if (code != platform::SoundOk) {
            SoundFail("Lock:Z", code);
            return 0;
        }
        std::fill_n(static_cast<uint8_t*>(first), firstBytes, 0);
        code = platform::UnlockSoundBuffer(buffer);
        if (code != platform::SoundOk) {
            SoundFail("Unlock:Z", code);
            return 0;
        }
        code = platform::SetSoundBufferPosition(buffer, 0);
        if (code != platform::SoundOk) {
            SoundFail("SetCurrentPosition:Z", code);
            return 0;
        }
    }
    if (play) {
        int code = platform::PlaySoundBuffer(buffer, 1);
        if (code != platform::SoundOk) {
            SoundFail("Play:Z", code);
            return 0;
        }
    }
    return 1;
}

int StartMixBuffer()
{
    if (Sound.mixBuffer == 0 || Sound.mixRunning)
        return Sound.mixRunning;
    // Clears the whole buffer, so that nothing left from an earlier run is heard before new blocks
    // arrive.
    if (!ClearAndPlayBuffer(Sound.mixBuffer, MixBufferBytes / platform::SoundFrameBytes, 1, 1))
        return 0;
    // From here QueueMixedEffect accepts effects.
    MutableSound.mixRunning = 1;
    return 1;
}

void StopMixBuffer()
{
    if (!Sound.mixRunning)
        return;
    platform::StopSoundBuffer(Sound.mixBuffer);
    MutableSound.mixRunning = 0;
    // Without this, effects cut off here would carry on at the next start of the mix.
    MutableSound.queued = 0;
}

void PlayUiSound(int effect)
{
    if (Sound.state == 0 || effect < 0 || effect >= InterfaceEffectCount)
        return;
    if (Sound.mixRunning) {
        QueueMixedEffect(effect);
        return;
    }
    const int buffer = Sound.effectBuffers[effect];
    if (buffer == 0)
        return;
    // Rewinds first, so a repeated effect starts over; in the mix queue repeats overlap instead,
    // each with its own position.
    platform::SetSoundBufferPosition(buffer, 0);
    int code = platform::PlaySoundBuffer(buffer, 0);
    if (code != platform::SoundOk)
        SoundError("Play:B", code);
}

void ResetSoundOutput()
{
    ResetGameSound();
    // Comes before the record is cleared, because the handles to release are stored in it.
    CloseSound();
    ResetMusic();
    MutableSound = {};
    NoDeviceLogged = false;
}
