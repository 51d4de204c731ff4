// Replays as the program shell opens and plays them. Single-player replays
// (spr_playback.cpp, spr_recording.cpp) and the replay browser are built;
// multiplayer replays and the skin download window are not yet: their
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
// The replay browser (replay_browser.cpp): a menu screen listing the
// replay files, single-player "data\spr\<name>.spr" and multiplayer
// "data\mpr\<name>.mpr", with a summary of the selected one read from its
// header; it plays, renames and deletes them. Opening gives the parent's
// child when it has one, else opens the browser as its child; a chosen
// replay goes to the callback of its kind and the browser closes.
Screen* OpenReplayBrowser(Screen* parent, void (*chooseSpr)(const char*), void (*chooseMpr)(const char*));
// 1 while a browser is open and has no dialog over it.
int IsReplayBrowserIdle();
// Remembers the replay viewed last (kind 0 single-player, 1 multiplayer),
// which the browser selects when it lists the replays again.
void LastViewedReplay(int kind, const char* name);

// What the browser shows of a replay, read from the file's header.
struct ReplayInfo {
    char trackName[32] = {};
    char programVersion[8] = {};
    char trackCode[4] = {};
    uint8_t extra[4] = {};       // multiplayer: start time; single-player: the bytes after the track code
    uint8_t lightScheme = 0;
    uint8_t configuration = 0;
    uint8_t reversed = 0;
    uint8_t resultCount = 0;     // multiplayer only
    uint8_t raceLength = 0;      // race length code
    uint8_t wind = 0;
    uint8_t playerCount = 0;
    uint8_t hotLap = 0;          // single-player only
};
static_assert(sizeof(ReplayInfo) == 56);
// Reads the header of "data\spr\<name>.spr"; null when read, else the
// text that says why not (a text ending in a colon is followed by the
// file's name when shown). A refusal is logged with the reason.
const char* ReadSprInfo(const char* name, ReplayInfo& info);
// The same for "data\mpr\<name>.mpr".
// Pending: multiplayer replays cannot be read yet; answers that text.
const char* ReadMprInfo(const char* name, ReplayInfo& info);
