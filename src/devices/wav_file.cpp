// WAV files: the reader with its checks, the header and the writer.
#include "devices/wav_file.h"

#include <cstring>
#include <string>

#include "devices/services.h"
#include "platform/files.h"

namespace {

constexpr int FormatPcm = 1;
// The fixed part of a RIFF file before the format chunk's fields: "RIFF",
// its size, "WAVE", "fmt " and the format chunk's size.
constexpr int FormatFieldsAt = 20;
constexpr int MinFormatBytes = 16;
constexpr int ChunkHeaderBytes = 8;

uint32_t ReadLe32(const uint8_t* at)
{
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
           static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

int ReadLe16(const uint8_t* at) { return at[0] | at[1] << 8; }

void WriteLe32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; i++)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

void WriteLe16(uint8_t* at, int value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

// Shows a reading failure with the file's path. It goes to the debug log;
// showing it on the caller's screen waits for the interface's message
// dialog.
int FailWavRead(Screen* screen, const char* text, std::string_view path)
{
    (void)screen;
    LogPrintf("ReadWavFile : %s %s", text, DisplayPath(path).c_str());
    return 0;
}

// What the header says about the sound: channels and rate.
struct WavFormat {
    int channels = 0;
    int rate = 0;
};

// Checks the RIFF header and the format chunk; nullptr when they are
// sound, else the text of the failure.
const char* CheckWavHeader(const std::vector<uint8_t>& file, WavFormat& format)
{
    const uint8_t* at = file.data();
    if (std::memcmp(at, "RIFF", 4) != 0 || std::memcmp(at + 8, "WAVE", 4) != 0 ||
        std::memcmp(at + 12, "fmt ", 4) != 0)
        return "File failed header check :";
    // The RIFF size counts everything after its own eight bytes: a size
    // that does not match the file means a cut or padded file.
    if (static_cast<uint64_t>(ReadLe32(at + 4)) + 8 != file.size())
        return "File is corrupted :";
    if (ReadLe16(at + FormatFieldsAt) != FormatPcm || ReadLe32(at + 16) < MinFormatBytes)
        return "Wave does not appear to be PCM :";
    format.channels = ReadLe16(at + 22);
    if (format.channels != 1 && format.channels != 2)
        return "Wave is neither mono nor stereo :";
    format.rate = static_cast<int>(ReadLe32(at + 24));
    if (format.rate != WavRate && format.rate != WavRate / 2)
        return "Sample rate is not supported :";
    if (ReadLe16(at + 34) != 16)
        return "Wave is not 16-bit :";
    if (ReadLe16(at + 32) != format.channels * 2)
        return "File is corrupted :";
    return nullptr;
}

// Finds the data chunk after the format chunk, skipping the chunks between
// by their sizes and the pad byte that follows a chunk of odd size. The
// data's offset and size in bytes, or 0 when the file has none.
int FindDataChunk(const std::vector<uint8_t>& file, uint64_t& dataAt, uint64_t& dataBytes)
{
    const uint64_t size = file.size();
    uint64_t formatBytes = ReadLe32(file.data() + 16);
    uint64_t at = FormatFieldsAt + formatBytes + (formatBytes & 1);
    while (at + ChunkHeaderBytes <= size) {
        uint64_t chunkBytes = ReadLe32(file.data() + at + 4);
        if (std::memcmp(file.data() + at, "data", 4) == 0) {
            dataAt = at + ChunkHeaderBytes;
            dataBytes = chunkBytes;
            return 1;
        }
        at += ChunkHeaderBytes + chunkBytes + (chunkBytes & 1);
    }
    return 0;
}

// Each stereo frame becomes the average of its two values.
std::vector<int16_t> MixToMono(const std::vector<int16_t>& stereo)
{
    std::vector<int16_t> mono(stereo.size() / 2);
    for (size_t i = 0; i < mono.size(); i++)
        mono[i] = static_cast<int16_t>((stereo[2 * i] + stereo[2 * i + 1]) >> 1);
    return mono;
}

// A 22050 Hz wave at 44100 Hz: every frame followed by the average of it
// and the next, channel by channel; the last frame's follower averages it
// with the first when the wave loops, else it has none.
std::vector<int16_t> DoubleRate(const std::vector<int16_t>& values, int channels, int loop)
{
    const size_t frames = values.size() / channels;
    const size_t outFrames = loop ? 2 * frames : 2 * frames - 1;
    std::vector<int16_t> out(outFrames * channels);
    for (size_t f = 0; f < frames; f++)
        for (int c = 0; c < channels; c++) {
            const int value = values[f * channels + c];
            out[2 * f * channels + c] = static_cast<int16_t>(value);
            if (f + 1 < frames || loop) {
                const int next = values[((f + 1) % frames) * channels + c];
                out[(2 * f + 1) * channels + c] = static_cast<int16_t>((value + next) >> 1);
            }
        }
    return out;
}

} // namespace

int ReadWavFile(Screen* screen, std::string_view path, int mixToMono, int maxValues, int loop,
                std::vector<int16_t>& values, int& stereo)
{
    std::vector<uint8_t> file;
    if (!platform::FileExists(path) || !platform::ReadWholeFile(path, file))
        return FailWavRead(screen, "Could not open file :", path);
    if (file.size() < WavHeaderBytes)
        return FailWavRead(screen, "File is too short :", path);
    WavFormat format;
    if (const char* failure = CheckWavHeader(file, format))
        return FailWavRead(screen, failure, path);
    uint64_t dataAt = 0, dataBytes = 0;
    if (!FindDataChunk(file, dataAt, dataBytes))
        return FailWavRead(screen, "Error reading file :", path);

    // The counts come from the chunk's size; the values must be in the file.
    const bool toMono = format.channels == 2 && mixToMono;
    const int outChannels = format.channels == 2 && !toMono ? 2 : 1;
    uint64_t count = dataBytes / 2;
    if (format.channels == 2)
        count &= ~uint64_t{1};  // whole frames only
    uint64_t frames = count / format.channels;
    uint64_t result = frames * outChannels;
    if (format.rate != WavRate && frames > 0)
        result = (loop ? 2 * frames : 2 * frames - 1) * outChannels;
    if (result > static_cast<uint64_t>(maxValues))
        return FailWavRead(screen, "Wave is too long :", path);
    if (result == 0)
        return 0;
    if (dataAt + dataBytes > file.size())
        return FailWavRead(screen, "Error reading file :", path);

    std::vector<int16_t> read(count);
    for (uint64_t i = 0; i < count; i++)
        read[i] = static_cast<int16_t>(ReadLe16(file.data() + dataAt + 2 * i));
    if (toMono)
        read = MixToMono(read);
    if (format.rate != WavRate)
        read = DoubleRate(read, outChannels, loop);
    values = std::move(read);
    stereo = outChannels == 2 ? 1 : 0;
    return 1;
}

void InitWavHeader(uint8_t header[WavHeaderBytes], int samples, int channels)
{
    const uint32_t dataBytes = static_cast<uint32_t>(samples) * channels * 2;
    std::memcpy(header, "RIFF", 4);
    WriteLe32(header + 4, dataBytes + 36);
    std::memcpy(header + 8, "WAVE", 4);
    std::memcpy(header + 12, "fmt ", 4);
    WriteLe32(header + 16, MinFormatBytes);
    WriteLe16(header + 20, FormatPcm);
    WriteLe16(header + 22, channels);
    WriteLe32(header + 24, WavRate);
    WriteLe32(header + 28, static_cast<uint32_t>(channels) * WavRate * 2);
    WriteLe16(header + 32, channels * 2);
    WriteLe16(header + 34, 16);
    std::memcpy(header + 36, "data", 4);
    WriteLe32(header + 40, dataBytes);
}

int WriteWavFile(Screen* screen, std::string_view path, int samples, int channels,
                 const int16_t* values)
{
    (void)screen;
    const size_t count = static_cast<size_t>(samples) * channels;
    std::vector<uint8_t> file(WavHeaderBytes + 2 * count);
    InitWavHeader(file.data(), samples, channels);
    for (size_t i = 0; i < count; i++)
        WriteLe16(file.data() + WavHeaderBytes + 2 * i, values[i]);
    if (!platform::WriteWholeFile(path, file.data(), file.size())) {
        LogPrintf("WriteWavFile : Could not create file : %s", DisplayPath(path).c_str());
        return 0;
    }
    return 1;
}
