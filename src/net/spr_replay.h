// Single-player replay files ("data\spr\<name>.spr"): the layout of the
// file, the recorder and the player. The file holds the race's settings,
// its players with their cars and set-ups and the layout, then one record
// per event of a 10 ms step: the input words of a car that changed, a game
// packet, a chat line, a checksum of the race every 256 steps, and an end
// record. Playing it runs the same deterministic steps with the same inputs.
#pragma once

#include <cstdint>
#include <vector>

#include "core/services.h"

struct Race;
struct Screen;
struct World;

constexpr const char* SprMagic = "QVNSPR";
constexpr int SprVersion = 251;
constexpr int OldestSprVersion = 250;
// The sub-version byte: what the recorder writes, and the oldest played.
constexpr int SprFormatWritten = 13;
constexpr int OldestSprFormat = 12;
constexpr const char* TemporarySprName = "temp_spr";

// Offsets in the file, from its first byte.
constexpr int SprHeaderTailOffset = 64;   // the fields rewritten when recording ends
constexpr int SprKeySeedOffset = 192;
constexpr int SprSkinsOffset = 200;
constexpr int SprSkinNameSize = 20;
constexpr int SprSkinCount = 48;
constexpr int SprRandomSeedOffset = 1164;
constexpr int SprStartTableOffset = 1168;  // three 32-bit values per player, then the players
constexpr int SprStartTableEntrySize = 12;
constexpr int SprPlayerRecordSize = 260;
constexpr int SprPlayerSetupOffset = 92;   // the set-up within a player record
constexpr int SprSetupSize = 120;
constexpr int SprHotLapTimeSlots = 4;
constexpr int SprNameSize = 32;

// Record types; every record starts [step low][step high][type][byte].
enum SprRecordType : uint8_t {
    SprChatRecord = 250,      // byte: length; a chat line (immediate packet 1)
    SprPacketRecord = 251,    // byte: length; a game packet
    SprChecksumRecord = 252,  // a 32-bit checksum of the race
    SprControlRecord = 254,   // byte: player slot; entries [count or 0][word index][16-bit value]
    SprEndRecord = 255,
};
constexpr int SprRecordHeadSize = 4;
// The one immediate packet type a chat record may hold: a chat line.
constexpr uint8_t SprChatPacketType = 1;

// The header as read from a file: the fields of bytes 8 to 1167.
struct SprHeader {
    int fileVersion = 0;
    int format = 0;             // sub-version
    int carLimit = 0;
    int countdown = 0;          // s
    int qualifyMinutes = 0;
    int raceLength = 0;         // race length code
    int aiSkill = 0;
    int wind = 0;
    int hotLap = 0;
    char programVersion[8] = {};
    char trackCode[4] = {};
    uint8_t handicaps[4] = {};
    char trackName[SprNameSize] = {};
    char driverName[SprNameSize] = {};
    char carName[SprNameSize] = {};
    int configuration = 0;
    int reversed = 0;
    int lightScheme = 0;
    int playerCount = 0;
    uint16_t flags = 0;
    int bestLapNumber = 0;
    int lapTimeCount = 0;
    uint32_t lapTimes[SprHotLapTimeSlots] = {};  // hundredths
    uint32_t raceFlags = 0;
    uint32_t duration = 0;      // steps; 0 when the recording did not end
    char connectionName[SprNameSize] = {};
    uint32_t keySeed = 0;
    uint32_t checkWord = 0;
    char skins[SprSkinCount][SprSkinNameSize] = {};
    uint16_t randomSeed = 0;
};

// Reads the header after the 8 bytes of magic and version. nullptr when it
// reads whole and its counts fit the tables, else the reason.
const char* ReadSprHeader(DataFile& reader, int fileVersion, SprHeader& header);
// A lap time slot: minutes, seconds, hundredths, 0; and back.
uint32_t SprSlotToTime(const uint8_t slot[4]);
void SprTimeToSlot(uint32_t hundredths, uint8_t slot[4]);
// The 128-bit key of the set-ups: the first 16 bytes of the driver name
// as four words, combined with the key seed, the flags word, the last lap
// time of the header and the file's length.
void MakeSprKey(const char* driverName, uint32_t keySeed, uint16_t flags, uint32_t lastLapTime, uint32_t fileLength,
                uint32_t key[4]);

// What one step of records does, told to whoever plays them: the input
// words of a slot, a game packet, a chat line, a checksum to compare.
struct SprRecordSink {
    // 0 when the slot or word does not exist (the replay is then corrupt).
    int (*inputWord)(int slot, int index, uint16_t value) = nullptr;
    void (*gamePacket)(const uint8_t* packet, int length) = nullptr;
    void (*chatLine)(const uint8_t* packet, int length) = nullptr;
    // 0 when the race's checksum differs.
    int (*checksum)(uint32_t stored) = nullptr;
};

// Why playing records stopped.
enum SprPlayResult : int {
    SprPlayGoesOn = 0,
    SprPlayEnded = 1,      // the end record, or the file ended ("Unexpected end of file")
    SprPlayCorrupt = 2,    // a record named a slot, word or type that does not exist
    SprPlayDrifted = 3,    // a checksum did not match
};

// The records of an open replay, read ahead one record head at a time.
struct SprRecordReader {
    int playerCount = 0;
    uint16_t nextStep = 0;
    uint8_t nextType = SprEndRecord;
    uint8_t nextByte = 0;
    int reportedEnd = 0;   // "Unexpected end of file" was said
    uint32_t firstDifferentStep = 0;
    const char* problem = nullptr;  // what made the replay corrupt
    // An input or checksum record of the step being played has been
    // played: the recording wrote them after what came before the cars'
    // step and before what the cars' step queued.
    int inputsPlayed = 0;
};
// Reads the next record head.
void ReadSprRecordHead(DataFile& reader, SprRecordReader& records);
// Plays (or with apply clear, skips) the records of the step (matched by
// its low 16 bits). Nothing outside the sink's tables is written.
int PlaySprRecords(DataFile& reader, SprRecordReader& records, uint32_t step, int apply, const SprRecordSink& sink);

// Plays (or skips) the records step after step from step 0 until the
// replay ends or is refused; steps: the step reached. Returns the last
// SprPlayResult.
int ScanSprRecords(DataFile& reader, SprRecordReader& records, int apply, const SprRecordSink& sink, uint32_t& steps);

// The chosen player of a race: its last local slot; -1 when none.
int SprChosenSlot(const Race& race);
// The track the replay names: the loaded site's name, else the race's.
const char* SprTrackName(const Race& race);
// The track code: the track's first two letters in upper case, the
// configuration digit, then 'R' when reversed (zero filled to 8 bytes).
void SprTrackCode(const Race& race, char code[8]);
// The last lap time the header of the last finished recording holds
// (hundredths; 0 none).
uint32_t SprLastLapTime();
// The name of the replay last saved ("" none).
const char* SprReplayName();
// Saves the finished temporary replay under its automatic name: the
// driver, the track code, the car's short code and the best lap's time or
// the car's finishing text; an existing replay is never replaced. 1 when
// saved.
int SaveSpr();
// The save dialog's end: the recording finishes, the temporary replay
// takes the typed name and, when it did, plays at once.
void SaveSprDialogDone(Screen* screen, const char* name, int value);
// Installs the save dialog (the session's save key) and the recording
// test into the session's keys.
void InstallSprSaving();

// The recorder (spr_recording.cpp) and the player (spr_playback.cpp).
void StartSprRecording();
int IsSprRecording();
void WriteSprControlRecord(const struct ReplayInputChange* changes, int count, int slot);
void WriteSprChecksumRecord(uint32_t checksum);
void WriteSprPacketRecord(const uint8_t* packet, int length, int delay);
void WriteSprCommandRecord(const uint8_t* packet, int length);
void FinishSprRecording();
int ReadSprPacket(uint32_t step, int apply);
void CloseSprPlayback();
// Opens the replay being played again from its first record and sets its
// race up once more (a restart, or a seek backwards); 1 when set up.
int ReopenSprPlayback();
// Installs the recorder and the player into the session's step.
void InstallNetReplayHooks();
// The recorder and the player emptied (ResetNetTables).
void ResetSprRecording();
void ResetSprPlayback();
