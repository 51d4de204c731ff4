// Fuzz target for the sound readers: any bytes, read as a WAV file (for an
// interface effect and for a looping car sound), as an Ogg Vorbis music
// stream decoded to its end, and as the playlist, give values or a
// refusal, never a read outside the bytes or a table.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "devices/services.h"
#include "platform/files.h"

namespace {

// The fuzzer's own folder, made once, with the music folder inside.
const std::string& Folder()
{
    static const std::string folder = [] {
        char name[] = "/tmp/sound_files_fuzz_XXXXXX";
        const char* made = mkdtemp(name);
        std::string path = made ? made : "/tmp";
        if (chdir(path.c_str()) != 0)
            path = ".";
        platform::MakeFolder("data");
        platform::MakeFolder("data\\ogg");
        EditSettings([](SettingsRecord& s) { std::snprintf(s.musicDir, sizeof s.musicDir, "data\\ogg"); });
        return path;
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Folder();
    platform::WriteWholeFile("data\\ogg\\radio.rad", data, size);
    platform::WriteWholeFile("fuzz.wav", data, size);
    std::vector<int16_t> values;
    int stereo = 0;
    ReadWavFile(nullptr, "fuzz.wav", 0, MaxEffectValues, 0, values, stereo);
    ReadWavFile(nullptr, "fuzz.wav", 1, 32768, 1, values, stereo);

    std::vector<int16_t> ring(2 * MusicRingFrames);
    int used = 0, position = 0, ended = 0;
    const int bytes = static_cast<int>(size);
    if (OpenOggStream(data, bytes, used))
        for (int calls = 0; !ended && calls < 100000; calls++)
            ReadOggStream(data, bytes, used, ring.data(), position, 4096, ended);
    CloseOggStream();

    ResetMusic();
    LoadRadio();
    ResetMusic();
    return 0;
}
