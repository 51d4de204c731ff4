// The sound layer's back ends as the device part sees them.
#pragma once

#include <string>

namespace platform::sdl {

// Opens the default output device at 44100 Hz, 16-bit stereo, and starts
// its callback, which mixes with MixSoundFrames; 1, or 0 with the reason.
int OpenSdlSound(std::string& error);
void CloseSdlSound();

} // namespace platform::sdl
