// Background music: Ogg Vorbis tracks from the music folder decoded a
// little at a time into the looping music stream buffer, and the playlist
// "radio.rad" that groups the tracks into channels with a weight each, from
// which the chooser draws the next track. Channel 0 plays in the front
// end; the channel chosen in the settings plays in races and replays.
#pragma once

#include <cstdint>

// The playlist's limits.
constexpr int MaxRadioChannels = 8;
constexpr int MaxRadioTracks = 64;
constexpr int RadioChannelNameSize = 32;
constexpr int RadioTrackNameSize = 40;
constexpr int MaxRadioWeight = 3;
constexpr const char* RadioFileMagic = "ZKRDIO";
constexpr int RadioFileVersion = 246;
// Track names were this long in files before version 232.
constexpr int OldRadioTrackNameSize = 24;
constexpr int LongTrackNamesVersion = 232;

struct RadioTrack {
    char name[RadioTrackNameSize] = {};      // the file name without ".ogg"
    uint8_t weights[MaxRadioChannels] = {};  // per channel, 0 (not in it) .. 3
};

// The playlist and the chooser's memory. Lives for the whole run; LoadRadio
// fills it, ResetMusic empties it.
struct RadioListRecord {
    int channelCount = 0;
    char channels[MaxRadioChannels][RadioChannelNameSize] = {};
    int trackCount = 0;
    RadioTrack tracks[MaxRadioTracks];
    int context = 0;       // 0 front end, 1 in game
    int stopPending = 0;
    int history[MaxRadioTracks] = {};  // tracks played, oldest first
    int historyCount = 0;
};
extern const RadioListRecord& RadioList;

// The music stream: the file window, the decoder's place and the ring.
// Lives for the whole run; StopMusic closes the file.
constexpr int MusicWindowBytes = 131072;
constexpr int MusicRingFrames = 65536;
struct MusicStreamRecord {
    int fileOpen = 0;
    int ready = 0;            // the decoder can decode
    int startedDirectly = 0;  // a caller chose the track, not the chooser
    int currentTrack = -1;    // index in the playlist; -1 none or started directly
    int decodePosition = 0;   // ring frame up to which decoded music is written
    int refillMark = 0;       // play position (a multiple of 4096 frames) refilled up to
    int64_t fileSize = 0;
    int64_t fileRead = 0;     // bytes of the file read into the window so far
    int64_t consumed = 0;     // bytes the decoder has taken
    int readPointer = 0;      // the decoder's place in the window
    int windowBytes = 0;      // bytes held in the window
};
extern const MusicStreamRecord& MusicStream;

// Opens and starts a music file of the music folder by track name; the
// chooser then leaves it alone. 1 when it plays.
int PlayMusicFile(const char* trackName);
// Closes the track; with stopBuffer the music buffer stops and rewinds.
void StopMusic(int stopBuffer);
// Chooses the next track when none plays, stops one that no longer belongs
// here, and keeps the file window filled (each frame: manual 0).
void ChooseMusicTrack(int manual);
void SetMusicContext(int context);
void SetMusicChannel(int channel);
// Reads the playlist of the music folder (silently when missing); writes it.
void LoadRadio();
int SaveRadio();
// The playlist's edits, as the radio screen makes them. Each answers 1 when
// done, 0 when refused (a full table, the setup channel, a bad index).
int AddRadioChannel();
int DeleteRadioChannel(int channel);
int AddRadioTrack();
int DeleteRadioTrack(int track);
int ChangeRadioWeight(int track, int channel, int change);
// Names a channel (32 characters) or a track (39); the radio screen keeps
// the setup channel's name itself.
int SetRadioChannelName(int channel, const char* name);
int SetRadioTrackName(int track, const char* name);
// Sets the music stream, decoder and playlist back (the subsystem's reset).
void ResetMusic();

// The decoder, on bytes the caller holds: opens a stream at the start of
// the bytes (1 when ready; used is the bytes taken) and decodes up to
// `room` frames into a stereo ring of MusicRingFrames frames at *position,
// advancing it. Answers the frames written; 0 with *ended set at the end.
int OpenOggStream(const uint8_t* bytes, int size, int& used);
int ReadOggStream(const uint8_t* bytes, int size, int& used, int16_t* ring, int& position, int room,
                  int& ended);
void CloseOggStream();
