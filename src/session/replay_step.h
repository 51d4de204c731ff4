// The single-player replay as the session's step sees it: each step the
// input words that changed are recorded (and a checksum of the race every
// 256 steps), or, while a replay plays, the replay's records of the step
// write the input words instead of the drivers. The multiplayer layer owns
// the replay file and installs the hooks (InstallNetReplayHooks); without
// it nothing is recorded and a replay ends at once.
#pragma once

#include <cstdint>

struct Race;

// One changed input word of a car: its index in CarInputs and its value.
struct ReplayInputChange {
    uint8_t index = 0;
    uint16_t value = 0;
};

// The race checksum is recorded in every step whose counter is a multiple
// of this.
constexpr uint32_t ReplayChecksumSteps = 256;

struct ReplayHooks {
    // 1 while a single-player replay is being recorded.
    int (*isRecording)() = [] { return 0; };
    // A step's changed words of one slot (count 1..18).
    void (*writeControlRecord)(const ReplayInputChange* changes, int count, int slot) =
        [](const ReplayInputChange*, int, int) {};
    void (*writeChecksumRecord)(uint32_t checksum) = [](uint32_t) {};
    // Plays the replay's records of the step (low 16 bits compared); 1 when
    // the replay has ended (its end record, or the file ended).
    int (*playStep)(uint32_t step) = [](uint32_t) { return 1; };
    // Ends the recording (the file is completed under its temporary name),
    // or closes the replay being played.
    void (*finishRecording)() = [] {};
    // Opens the replay being played again at its first record and sets the
    // race up from it as its first opening did (players, start state,
    // layout; the cars are the session's to load). 1 when it is set up; a
    // refusal has been shown.
    int (*reopenPlayback)() = [] { return 0; };
    // The steps of the replay being played; 0 when none plays or its length
    // is not known.
    int32_t (*playbackLength)() = [] { return int32_t(0); };
    // Saves the finished recording under its automatic name; 1 when saved.
    int (*saveAutomatic)() = [] { return 0; };
};

// The installed hooks. Live for the whole run; only SetReplayHooks writes
// them.
const ReplayHooks& GetReplayHooks();
void SetReplayHooks(const ReplayHooks& hooks);

// Writes one input word of a slot's car while a replay plays it. 0 (and
// nothing written) when the slot has no car or the index is outside the
// car's input words.
int SetReplayInputWord(int slot, int index, uint16_t value);
// What a replay's header sets in the race before its drive starts: the
// options the drive ran with and its start state, stored and restored as
// they were.
struct ReplayRaceStart {
    int countdown = 0;        // s
    int qualifyMinutes = 0;
    int raceLength = 0;       // race length code
    int aiSkill = 0;
    int wind = 0;
    int hotLap = 0;
    uint16_t worldRandom = 0;
    int startCount = 0;       // entries of startTable in use
    int32_t startTable[32][3] = {};  // 16.16 x, y, z of each start number's place
};
void SetRaceFromReplay(Race& race, const ReplayRaceStart& start);

// A replay that ends leaves the running session (1: a session started to
// show this replay only) or starts again at the next frame (0, the
// default).
void SetExitAtReplayEnd(int exitAtEnd);

// A replay no longer matches the race it recorded: the simulation of
// further steps stops (and a forward seek with it).
void StopReplayOutOfStep();
// 1 while the simulation is stopped because a replay drifted.
int IsReplayOutOfStep();

// The replay exit codes of the replay check (start mode 4): what a script
// learns from the program's end.
enum ReplayCheckExit : int {
    ReplayCheckNoFile = 2,            // the file cannot be opened
    ReplayCheckLaterVersion = 3,
    ReplayCheckObsolete = 4,
    ReplayCheckNotHotLap = 5,
    ReplayCheckNoTrack = 7,           // the track cannot be loaded
    ReplayCheckNoBestLap = 8,
    ReplayCheckNoStartPositions = 9,
    ReplayCheckMismatch = 10,         // a checksum record does not match
    ReplayCheckCorrupt = 11,          // a record names a table entry that does not exist
    ReplayCheckEnded = 13,            // the replay reached its end normally
};
