// Fuzz target for the sound readers: any bytes, read as a WAV file (for an
// interface effect and for a looping car sound), as an Ogg Vorbis music
// stream decoded to its end, as the playlist and as an engine file image
// with its recorded waves, give values or a refusal, never a read outside
// the bytes or a table.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "devices/services.h"
#include "platform/files.h"
#include "vehicle/services.h"

namespace {

// The fuzzer's own folder, made once, with the music folder inside. Every
// input is written there twice, so it lies in memory (/dev/shm) where the
// machine has it: on a disk the writes cost more than the reading.
const std::string& Folder()
{
    static const std::string folder = [] {
        char name[] = "/dev/shm/sound_files_fuzz_XXXXXX";
        char disk[] = "/tmp/sound_files_fuzz_XXXXXX";
        const char* made = mkdtemp(name);
        if (!made)
            made = mkdtemp(disk);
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

    // The ring lives for the whole run: filling a fresh one every time
    // would cost more than the decoding.
    static std::vector<int16_t> ring(2 * MusicRingFrames);
    int used = 0, position = 0, ended = 0;
    const int bytes = static_cast<int>(size);
    if (OpenOggStream(data, bytes, used))
        for (int calls = 0; !ended && calls < 100000; calls++)
            ReadOggStream(data, bytes, used, ring.data(), position, 4096, ended);
    CloseOggStream();

    ResetMusic();
    LoadRadio();
    ResetMusic();

    DataFile reader;
    int version = 0;
    OpenDataBlock(reader, data, size, version);
    EngineRecord engine, sound;
    InitEngineData(engine);
    InitEngineData(sound);
    ReadEngine(engine, reader, version, sound, 0);
    ReleaseEngineSounds(sound);
    ReleaseEngineSounds(engine);
    CloseDataFile(reader);
    return 0;
}
