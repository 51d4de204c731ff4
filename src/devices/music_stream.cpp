// The music stream: a window of the open track's file, decoded into the
// part of the looping music buffer that has just been played, so that the
// ring always holds about 1.49 s of music ahead of the play position.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "devices/sound_local.h"
#include "platform/files.h"
#include "platform/sound.h"

namespace {

// The window is topped up once the decoder has passed this far into it,
// and decoding waits for a top-up once it has passed the second mark.
constexpr int TopUpMark = 122880, DecodeStopMark = 130048;
// The ring is refilled in whole steps of this many frames of play.
constexpr int RefillStep = 4096;
// Decoding goes on while at least this many frames of room are left.
constexpr int MinimumRoom = 1024;
constexpr int ErrorColour = 9;

struct MusicFile {
    FILE* file = nullptr;
    uint8_t window[MusicWindowBytes] = {};
    // Decoded frames before they go into the locked span of the buffer.
    int16_t scratch[2 * MusicRingFrames] = {};
};
// The open track and its window. Lives for the whole run.
MusicFile Music;

std::string MusicPath(const char* trackName)
{
    // The folder is joined as text: a '%' in its name is just a character.
    return std::string(Settings.musicDir) + "\\" + trackName + ".ogg";
}

void CloseMusicFile()
{
    if (Music.file != nullptr)
        std::fclose(Music.file);
    Music.file = nullptr;
    MutableMusicStream.fileOpen = 0;
    MutableMusicStream.ready = 0;
    CloseOggStream();
}

// Reads up to `bytes` more of the file to the end of the window.
void ReadIntoWindow(int bytes)
{
    MusicStreamRecord& m = MutableMusicStream;
    const int64_t left = m.fileSize - m.fileRead;
    const int n = static_cast<int>(std::min<int64_t>({bytes, left, MusicWindowBytes - m.windowBytes}));
    if (n <= 0)
        return;
    const size_t got = std::fread(Music.window + m.windowBytes, 1, static_cast<size_t>(n), Music.file);
    m.windowBytes += static_cast<int>(got);
    m.fileRead += static_cast<int64_t>(got);
    if (got < static_cast<size_t>(n))
        m.fileSize = m.fileRead;  // the file was shorter than it said: its end is here
}

// Decodes into the span of the ring from the decode position up to the
// mark; what the track does not fill is silence, so no old music plays
// again. Answers the frames of the span.
void DecodeIntoScratch(int span)
{
    MusicStreamRecord& m = MutableMusicStream;
    int written = 0;
    while (m.fileOpen && m.ready && span - written >= MinimumRoom) {
        if (m.readPointer > DecodeStopMark && m.fileRead < m.fileSize)
            break;  // the window must be topped up first
        const int before = m.readPointer;
        int ended = 0;
        const int n = ReadOggStream(Music.window, m.windowBytes, m.readPointer, Music.scratch, written,
                                    span - written, ended);
        m.consumed += m.readPointer - before;
        if (ended) {
            m.ready = 0;
            break;
        }
        if (n == 0 && m.readPointer == before)
            break;
    }
    if (!(m.fileOpen && m.ready))
        std::fill(Music.scratch + 2 * written, Music.scratch + 2 * span, int16_t(0));
    else
        span = written;
    m.decodePosition = (m.decodePosition + span) % MusicRingFrames;
}

} // namespace

MusicStreamRecord MutableMusicStream;
const MusicStreamRecord& MusicStream = MutableMusicStream;

int IsMusicPlaying() { return Sound.state == 2 ? 1 : 0; }

void StopMusic(int stopBuffer)
{
    MutableMusicStream.currentTrack = -1;
    CloseMusicFile();
    MutableMusicStream.startedDirectly = 0;
    if (stopBuffer && Sound.state == 2) {
        platform::StopSoundBuffer(Sound.musicBuffer);
        platform::SetSoundBufferPosition(Sound.musicBuffer, 0);
        MutableSound.state = 1;
    }
}

int PlayMusicFile(const char* trackName)
{
    if (Sound.state == 0)
        return 0;
    const std::string path = MusicPath(trackName);
    FILE* file = platform::OpenFile(path, "rb");
    if (file == nullptr) {
        GetInterfaceHooks().printLoadError(path.c_str());
        return 0;
    }
    StopMusic(0);
    MusicStreamRecord& m = MutableMusicStream;
    if (Sound.state == 1) {
        m.decodePosition = m.refillMark = 0;
        MutableSound.state = 2;
        if (!ClearAndPlayBuffer(Sound.musicBuffer, MusicRingFrames, 1, 1)) {
            std::fclose(file);
            return 0;
        }
    }
    Music.file = file;
    m.fileOpen = 1;
    std::fseek(file, 0, SEEK_END);
    m.fileSize = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    m.fileRead = m.consumed = 0;
    m.windowBytes = m.readPointer = 0;
    ReadIntoWindow(MusicWindowBytes);
    m.ready = OpenOggStream(Music.window, m.windowBytes, m.readPointer);
    m.consumed = m.readPointer;
    if (!m.ready) {
        GetInterfaceHooks().printMessagePair("Error initialising :", path.c_str(), ErrorColour);
        StopMusic(1);
        return 0;
    }
    m.startedDirectly = 1;
    return 1;
}

void RefillMusicWindow()
{
    MusicStreamRecord& m = MutableMusicStream;
    if (!m.fileOpen || m.readPointer <= TopUpMark || m.fileRead >= m.fileSize)
        return;
    const int b = m.readPointer & ~3;
    std::memmove(Music.window, Music.window + b, static_cast<size_t>(m.windowBytes - b));
    m.readPointer -= b;
    m.windowBytes -= b;
    ReadIntoWindow(b);
}

void RefillMusicStream()
{
    if (Sound.state != 2 || Sound.musicBuffer == 0)
        return;
    int playBytes = 0;
    int code = platform::GetSoundBufferPosition(Sound.musicBuffer, &playBytes);
    if (code != platform::SoundOk) {
        SoundFail("GetCurrentPosition:U", code);
        return;
    }
    MusicStreamRecord& m = MutableMusicStream;
    const int mark = (playBytes / platform::SoundFrameBytes / RefillStep * RefillStep) % MusicRingFrames;
    if (mark == m.refillMark)
        return;
    m.refillMark = mark;
    // The span from the decode position up to the mark: just played, and
    // never past it, so no music still to be heard is overwritten.
    const int span = (mark - m.decodePosition + MusicRingFrames) % MusicRingFrames;
    if (span == 0)
        return;
    void* first = nullptr;
    void* second = nullptr;
    int firstBytes = 0, secondBytes = 0;
    const int start = m.decodePosition;
    code = platform::LockSoundBuffer(Sound.musicBuffer, start * platform::SoundFrameBytes,
                                     span * platform::SoundFrameBytes, &first, &firstBytes, &second, &secondBytes);
    if (code != platform::SoundOk) {
        SoundFail("Lock:U", code);
        return;
    }
    const int before = m.decodePosition;
    DecodeIntoScratch(span);
    const int written = (m.decodePosition - before + MusicRingFrames) % MusicRingFrames;
    const int firstFrames = std::min(written, firstBytes / platform::SoundFrameBytes);
    std::memcpy(first, Music.scratch, static_cast<size_t>(firstFrames) * platform::SoundFrameBytes);
    if (written > firstFrames)
        std::memcpy(second, Music.scratch + 2 * firstFrames,
                    static_cast<size_t>(written - firstFrames) * platform::SoundFrameBytes);
    platform::UnlockSoundBuffer(Sound.musicBuffer);
}

int StopLoopingSound()
{
    if (Sound.state != 2 || !platform::IsSoundBufferPlaying(Sound.musicBuffer))
        return 0;
    platform::StopSoundBuffer(Sound.musicBuffer);
    return 1;
}

int RestartLoopingSound()
{
    if (Sound.state != 2)
        return 0;
    int code = platform::PlaySoundBuffer(Sound.musicBuffer, 1);
    if (code != platform::SoundOk) {
        SoundFail("Play:S", code);
        return 0;
    }
    return 1;
}

void ResetMusicStream()
{
    CloseMusicFile();
    MutableMusicStream = MusicStreamRecord{};
}
