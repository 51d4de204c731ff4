// Sound output: a device that plays secondary buffers of 16-bit stereo
// frames, mixed in software into one 44100 Hz stream. A buffer is written
// through Lock and Unlock (one or two spans, as a span that wraps past the
// end), played once or looping from its play cursor, stopped and rewound;
// every gain is applied by the caller before writing.
//
// Two back ends: the real one plays through SDL2 audio, mixing in SDL's
// audio callback; the capture back end has no thread and no device: the
// caller advances its clock by a number of frames, which mixes them into a
// capture the tests read. Every operation answers a result code, SoundOk
// or one of the failures below, that the caller reports.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

// The real back end plays through SDL2 audio once the program that plays
// chooses it (sound_sdl.cpp, its own library, so that programs that play
// nothing never load SDL2); until then it finds no output device.
void UseSdlSoundDevice();

enum class SoundBackEnd {
    Sdl,      // SDL2 audio on the default output device
    Capture,  // no device: frames are mixed when the caller advances the clock
};

// Result codes of the sound operations.
enum : int {
    SoundOk = 0,
    SoundNoDevice = -1,      // no output device could be opened
    SoundNotOpen = -2,       // the device is closed
    SoundBadBuffer = -3,     // no such buffer
    SoundBadArgument = -4,   // a span or size outside the buffer, a rate not served
    SoundTableFull = -5,     // every buffer slot is taken
    SoundNotLocked = -6,     // Unlock without a matching Lock
};

// The rate of the mixed output stream, and the bytes of one frame of every
// buffer (two channels of 16 bits).
constexpr int SoundOutputRate = 44100;
constexpr int SoundFrameBytes = 4;
// Buffers that may exist at once (the music stream, the game-sound mix and
// the interface effects use seven).
constexpr int MaxSoundBuffers = 16;

// The back end the next OpenSoundDevice opens (the real one unless a test
// chooses the capture).
void SetSoundBackEnd(SoundBackEnd backEnd);
// Opens the output device; SoundOk, or SoundNoDevice with the reason in
// SoundDeviceError.
int OpenSoundDevice();
// Stops the output and releases every buffer.
void CloseSoundDevice();
int IsSoundDeviceOpen();
// Why the last OpenSoundDevice failed ("" when it did not).
const char* SoundDeviceError();

// A buffer of the given size in bytes (a whole number of frames) at a
// frame rate of 44100, 22050 or 11025; silent, stopped, cursor at 0. The
// handle is written to *buffer.
int CreateSoundBuffer(int bytes, int rate, int* buffer);
int ReleaseSoundBuffer(int buffer);
// Lock the span of `bytes` from byte `offset`: the part up to the end of
// the buffer in first/firstBytes, the part that wraps to the start in
// second/secondBytes (nullptr and 0 when none). The spans hold the
// buffer's current contents; what is written reaches the buffer at Unlock.
int LockSoundBuffer(int buffer, int offset, int bytes, void** first, int* firstBytes, void** second,
                    int* secondBytes);
int UnlockSoundBuffer(int buffer);
// Plays from the play cursor: once to the end, or round and round.
int PlaySoundBuffer(int buffer, int looping);
int StopSoundBuffer(int buffer);
// Moves the play cursor (bytes, a whole frame).
int SetSoundBufferPosition(int buffer, int offset);
// The play cursor in bytes.
int GetSoundBufferPosition(int buffer, int* offset);
// 1 while the buffer plays.
int IsSoundBufferPlaying(int buffer);

// Capture back end: mixes `frames` output frames now, as the device would
// have played them, and keeps them. The frames kept so far, interleaved
// left and right; ClearSoundCapture forgets them.
void AdvanceSoundCapture(int frames);
const std::vector<int16_t>& SoundCapture();
void ClearSoundCapture();

// Mixes `frames` frames of every playing buffer into `out` (interleaved
// stereo), advancing their play cursors; sums are clamped to 16 bits. Both
// back ends call it; it is exposed for the audio callback.
void MixSoundFrames(int16_t* out, int frames);

} // namespace platform
