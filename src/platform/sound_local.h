// The sound layer's back ends as the device part sees them.
#pragma once

#include <string>

namespace platform {

// The real back end's output device: opens it at 44100 Hz, 16-bit stereo,
// mixing with MixSoundFrames (1, or 0 with the reason), and closes it.
// None until the program that plays installs one.
struct SoundDeviceDriver {
    int (*open)(std::string& error) = nullptr;
    void (*close)() = nullptr;
};
void SetSoundDeviceDriver(const SoundDeviceDriver& driver);

} // namespace platform

namespace platform::sdl {

// Opens the default output device at 44100 Hz, 16-bit stereo, and starts
// its callback, which mixes with MixSoundFrames; 1, or 0 with the reason.
int OpenSdlSound(std::string& error);
void CloseSdlSound();

} // namespace platform::sdl
