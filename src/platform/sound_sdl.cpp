// The real sound back end: SDL2 audio on the default output device, fed
// from its own thread by the software mixer.
#include <SDL.h>
#include <dlfcn.h>

#include <cstring>

#include "platform/sound.h"
#include "platform/sound_local.h"

namespace platform::sdl {
namespace {

// About 23 ms per callback: short enough for interface clicks to sound at
// once, long enough that a busy frame does not starve the device.
constexpr int CallbackFrames = 1024;

SDL_AudioDeviceID Device = 0;

// ALSA writes every step of a failed device search to stderr; a machine
// without a sound card would print a screenful at each start of sound.
// Its handler is set to one that says nothing: the failure itself reaches
// the game's log through SDL's error. SDL loaded the library itself; it
// is only looked up here, never loaded.
void QuietAlsaHandler(const char*, int, const char*, int, const char*, ...) {}

void QuietAlsaMessages()
{
    const char* driver = SDL_GetCurrentAudioDriver();
    if (driver == nullptr || std::strcmp(driver, "alsa") != 0)
        return;
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD);
    if (alsa == nullptr)
        return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(QuietAlsaHandler);
    dlclose(alsa);
}

void MixCallback(void*, Uint8* stream, int bytes)
{
    MixSoundFrames(reinterpret_cast<int16_t*>(stream), bytes / SoundFrameBytes);
}

} // namespace

int OpenSdlSound(std::string& error)
{
    if (Device != 0)
        return 1;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return 0;
    }
    QuietAlsaMessages();
    SDL_AudioSpec want{};
    want.freq = SoundOutputRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = CallbackFrames;
    want.callback = MixCallback;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts when the device wants another form.
    Device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (Device == 0) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return 0;
    }
    SDL_PauseAudioDevice(Device, 0);
    return 1;
}

void CloseSdlSound()
{
    if (Device == 0)
        return;
    // Closing waits for a running callback to end.
    SDL_CloseAudioDevice(Device);
    Device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

} // namespace platform::sdl

namespace platform {

void UseSdlSoundDevice() { SetSoundDeviceDriver({sdl::OpenSdlSound, sdl::CloseSdlSound}); }

} // namespace platform
