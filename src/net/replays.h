// Replays as the program shell opens and plays them. Single-player replays
// are built (spr_playback.cpp, spr_recording.cpp); multiplayer replays,
// the skin download window and the replay browser are not yet: their
// temporary bodies (replays_pending.cpp) say so and answer failure.
#pragma once

#include <cstddef>
#include <cstdint>

struct Screen;

// Multiplayer replays: opening (1 when opened), the start block (1 when
// the race is set up) and the length scan.
// Pending: nothing opens; the opening logs and answers 0, the start block
// answers 0 and the scan does nothing.
int OpenMprPlayback(Screen* screen, const char* name);
int ReadMprStart(Screen* screen);
void MeasureMprLength();
// Single-player replays "data\spr\<name>.spr": opening checks the file
// and loads its track (with newRace a new race is made for it); 1 when
// opened. Every refusal is shown, and in the replay check ends the
// program with its exit code (session/replay_step.h).
int OpenSprForPlayback(Screen* screen, const char* name, int newRace);
// Rebuilds the race from the opened replay: options, start state, players
// with their cars and set-ups, layout. 1 when set up.
int SetUpRaceFromSpr(Screen* screen);
// Finds the length of a replay whose header holds none by reading its
// records through, then rewinds it.
void MeasureSprLength();
// The opened replay's length in steps (0 until known).
int ReplayFrameCount();
// The sub-version of the replay last opened (13 otherwise).
int SprReplayFormat();
// How the replay being played (or last played) went: a checksum that
// differed (and the first step whose checksum differed), or a record that
// named what does not exist.
struct SprPlaybackOutcome {
    int drifted = 0;
    uint32_t driftStep = 0;
    int corrupt = 0;
    const char* problem = nullptr;
    int checksums = 0;  // checksum records compared and found equal
};
SprPlaybackOutcome GetSprPlaybackOutcome();
// Reads a whole replay file image (magic and version included) as playing
// it reads it, without a race: header, players, layout and every record,
// each checked against its table. 1 when it reads to its end record; 0
// with the reason in problem. steps: the steps its records span.
int ScanSprImage(const uint8_t* image, size_t size, uint32_t& steps, const char*& problem);
// Gives the temporary replay of the last drive the name
// "data\spr\<name>.spr": an existing name is tried again as "<name>_2",
// "<name>_3" ..., unless overwrite is set, which replaces it. 1 when
// renamed; a failure is shown and the temporary file stays.
int RenameTempSpr(const char* name, int overwrite);
// Connections of the open multiplayer replay.
// Pending: none; answers 0.
int MprConnectionCount();
// Whether a multiplayer replay blocks messages ("MPR Message Block").
// Read-only outside the multiplayer layer.
extern const int& MprMessageBlocking;
void SetMprMessageBlocking(int blocking);
// Skins of the replay's players missing on disk; the download window.
// Pending: none missing; no window opens.
int CountMissingSkins();
Screen* OpenSkinDownloadWindow(Screen* parent);
// The replay browser with its two choice callbacks; 1 while it is idle.
// Pending: no browser opens; answers null and 0.
Screen* OpenReplayBrowser(Screen* parent, void (*chooseSpr)(const char*), void (*chooseMpr)(const char*));
int IsReplayBrowserIdle();
