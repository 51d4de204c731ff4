// The race setup screen: the lobby through which every race passes. It owns
// the race while it is open offline, runs the frame road while no race
// runs, starts the race when every driver is ready and hands its frame,
// keys and mouse to the race session while one runs. Every change that
// every participant must see travels as a game packet on the frame road,
// which belongs to the network above the interface: the network installs
// the road's functions into RaceSetupRoadHooks.
#pragma once

#include <cstdint>

struct Screen;

// What the race setup asks of the frame road and the session's
// connections. The least bodies are those of a program without a frame
// road: nothing is queued or sent and every request is refused, so that
// no action reports a change that did not happen. The network installs
// its own at start-up (InstallNetRaceSetupHooks); tests may install fakes.
struct RaceSetupRoadHooks {
    // A game packet into the bundle of the current frame; the bundle sent
    // and stored in the own ring at once (forced).
    void (*queueGamePacket)(const uint8_t* packet, int length) = [](const uint8_t*, int) {};
    void (*sendGameBundle)(int forced) = [](int) {};
    // The refusals while a guest connects or the track changes: 1 when the
    // action (its text) was refused, with the notice shown.
    int (*refuseIfBusy)(const char* action) = [](const char*) { return 1; };
    // The local driver's join request, and an AI driver of that index of
    // the AI name table; 1 when sent.
    int (*sendJoinRequest)() = [] { return 0; };
    int (*requestAddAi)(int nameIndex) = [](int) { return 0; };
    // The chosen car is allowed (a refused one is cleared).
    int (*isChosenCarAllowed)() = [] { return 0; };
    // A multiplayer session runs; this computer hosts it.
    int (*isOnline)() = [] { return 0; };
    int (*isHost)() = [] { return 1; };
    // A guest connects; a track change or layout transfer runs.
    int (*isGuestConnecting)() = [] { return 0; };
    int (*isTrackChanging)() = [] { return 0; };
    // Qualifying can be held with the race's options and the world.
    int (*isQualifyEnabled)() = [] { return 0; };
    // The connections: their count, the own index, one's ready vote and
    // its name (null for none).
    int (*connectionCount)() = [] { return 1; };
    int (*ownConnection)() = [] { return 0; };
    int (*isConnectionReady)(int connection) = [](int) { return 0; };
    const char* (*connectionName)(int connection) = [](int) -> const char* { return nullptr; };
    // Every connection's ready vote back to 0.
    void (*clearEntryVotes)() = [] {};
    // A single-player session: one connection, this computer's, named
    // after the local driver, the frame clock started afresh, every car
    // of the car table allowed and the race flags set.
    void (*startOfflineSession)(const char* driverName, uint32_t raceFlags) = [](const char*, uint32_t) {};
    // Offline, the lobby's frames: every frame the game clock has reached
    // is sent into the own ring and processed, while the game kind stays
    // the front end's (a processed ready vote may start the race).
    void (*runOfflineFrames)() = [] {};
    // The network's part of the lobby's clock rebase: when the session is
    // alone and idle and the clock has reached the rebase point, the frame
    // numbers go back by a multiple of 100 frames and the network's game
    // clock stamps by the shift; returns the shift (ms) to take off the
    // game clock, 0 when nothing was rebased.
    uint32_t (*rebaseFrameRoad)() = [] { return uint32_t(0); };
    // The race options' texts (32 bytes with the terminator): "no
    // qualify", "qual %d mins"; "practice", "race %d laps", "race %d
    // hours"; "no wind", "low wind", "high wind".
    void (*formatQualifyLength)(char* buffer, int minutes) = [](char* buffer, int) { buffer[0] = 0; };
    void (*formatRaceLength)(char* buffer, int code) = [](char* buffer, int) { buffer[0] = 0; };
    void (*formatWind)(char* buffer, int level) = [](char* buffer, int) { buffer[0] = 0; };
    // The race flags a single-player session changes to.
    void (*setRaceFlags)(uint32_t flags) = [](uint32_t) {};
    // The session's race flags (RaceFlag...).
    uint32_t (*raceFlags)() = [] { return uint32_t(0); };
    // Multiplayer ends (the screen closes).
    void (*leaveMultiplayer)() = [] {};
    // A connection's master-server user name (null for none), its id in
    // the session (0 for none) and whether it has admin rights.
    const char* (*connectionUserName)(int connection) = [](int) -> const char* { return nullptr; };
    int (*connectionId)(int connection) = [](int) { return 0; };
    int (*isConnectionAdmin)(int connection) = [](int) { return 0; };
    // A kick (kind 1) or ban (kind 2, for days) of the connection with that
    // id asked of the host: an admin's done, anyone else's voted for. 1
    // when sent; a ban beyond what the host keeps is refused with a message.
    int (*requestKickOrBan)(int id, int kind, int days) = [](int, int, int) { return 0; };
    // The host's options over the screen. Waiting for the network's host
    // options screen, which installs it: until then nothing opens.
    void (*openHostOptions)(Screen* parent) = [](Screen*) {};
};
const RaceSetupRoadHooks& GetRaceSetupRoadHooks();
void SetRaceSetupRoadHooks(const RaceSetupRoadHooks& hooks);

// Race flags the lobby reads: anyone may vote to kick or ban; guests may
// change the track and the race options; a pit stop is required; cars may be reset.
constexpr uint32_t SetupFlagVoteKick = 0x1;
constexpr uint32_t SetupFlagGuestOptions = 0x2;
constexpr uint32_t SetupFlagPitStopRequired = 0x40;
constexpr uint32_t SetupFlagCarReset = 0x80;
// The race flags of every single-player race.
constexpr uint32_t SinglePlayerBaseFlags = 0x23;

// The game clock at which the lobby rebases its clocks: it then takes a
// multiple of 100 ms off the game clock and every stamp.
constexpr uint32_t LobbyRebaseClockMs = 61000;
// A game-clock stamp after the clock went back by shiftMs: a stamp at least
// the shift goes back with it, an older one becomes 0 (it lies before the
// new origin, so it is as old as the clock can say).
uint32_t RebaseClockStamp(uint32_t stampMs, uint32_t shiftMs);
// The milliseconds since a game-clock stamp, read as a signed difference so
// that a stamp ahead of the clock counts as not yet reached.
int32_t GameClockAge(uint32_t stampMs);

// The open race setup screen; null when none. Read-only outside the
// interface; lives while the screen is open.
extern Screen* const& ActiveRaceSetup;
// The race setup exists and has no child; the same and no session runs.
int IsRaceSetupTop();
int IsRaceSetupIdle();
// The garage opened over the race setup (the local driver's pit request
// came back); the preview reset first.
void OpenGarageFromSetup();
// The preview car deleted and reloaded on the next frame; the selection
// cleared.
void ResetSetupPreview();
// The text commands "ready", "cancel" and "join" on the open race setup:
// nothing without one.
void RaceSetupReady();
void RaceSetupNotReady();
void RaceSetupJoin();
