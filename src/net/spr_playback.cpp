// Playing a single-player replay: the file is opened and checked, the race
// is rebuilt from its header and players, and each step's records are
// played into the cars while the session runs the same simulation. A
// replay whose checksum differs has drifted and stops; a replay that names
// what does not exist is corrupt and ends with a message. In the replay
// check (start mode 4) each outcome ends the program with its code.
#include <cstdio>
#include <cstring>

#include "net/local.h"
#include "net/replays.h"
#include "net/spr_replay.h"
#include "graphics/services.h"
#include "session/services.h"
#include "ui/services.h"
#include "world/services.h"

namespace {

// The replay being played. Lives from OpenSprForPlayback to the end of the
// playback; ResetSprPlayback empties it.
struct SprPlaybackRecord {
    int open = 0;
    SprHeader header;
    SprRecordReader records;
    int64_t firstRecord = 0;     // bytes into the loaded image where the records begin
    uint32_t fileLength = 0;
    int clearLayout = 0;         // the world's layout objects go before the replay's are read
    int newRace = 0;             // the race was made for this replay
    int savedQualifyMinutes = 0; // the race setup's qualifying, given back when playback ends
    char replayName[64] = {};
    int format = SprFormatWritten;  // the sub-version of the replay last opened
    SprPlaybackOutcome outcome;
};
SprPlaybackRecord Playback;
DataFile SprReader;

// The packets the recording queued in the step being played, in the order
// it queued them. Those it queued before the cars' step (an AI driver's
// reset, a penalty given from outside the cars) are queued at once. Those
// the cars' step queued are held: the race the replay rebuilds sends them
// again from the same point of the step (a car's pit stop), and the
// file's copy is queued there in their place, so that it goes out with
// the bundle it went out with in the recording, which a bundle sent
// earlier in the step (another car's stop) decides. What the race does not
// send again goes out with the first bundle after the step. Lives for one
// step; emptied when a replay opens and by ResetSprPlayback.
struct HeldSprPacketsRecord {
    // Entries of [length][queued][packet]; a step's packets fill a few
    // bundles of 253 bytes at most.
    static constexpr int Capacity = 4096;
    uint8_t bytes[Capacity] = {};
    int used = 0;
    int carStepAt = -1;    // the first entry the cars' step queued; -1 none yet
    uint32_t step = 0;     // the step they were recorded in
    int releasing = 0;     // queueing them may send a full bundle, which releases again
};
HeldSprPacketsRecord HeldSprPackets;

void HoldSprPacket(const uint8_t* packet, int length)
{
    HeldSprPacketsRecord& held = HeldSprPackets;
    if (held.used + length + 2 > HeldSprPacketsRecord::Capacity) {
        LogPrintf("ReadSprPacket : too many packets in one step : the packet of type %d goes at once", packet[0]);
        QueueGamePacket(packet, length);
        return;
    }
    if (Playback.records.inputsPlayed && held.carStepAt < 0)
        held.carStepAt = held.used;
    uint8_t* at = held.bytes + held.used;
    at[0] = static_cast<uint8_t>(length);
    at[1] = 0;
    std::memcpy(at + 2, packet, static_cast<size_t>(length));
    held.used += length + 2;
}

// Queues the held packets before the byte offset end that are not queued.
void QueueHeldSprPackets(int end)
{
    HeldSprPacketsRecord& held = HeldSprPackets;
    held.releasing = 1;
    for (int at = 0; at < end && at < held.used; at += held.bytes[at] + 2) {
        uint8_t* entry = held.bytes + at;
        if (entry[1])
            continue;
        entry[1] = 1;
        QueueGamePacket(entry + 2, entry[0]);
    }
    held.releasing = 0;
}

// After the records of a step: what the recording queued before the cars'
// step goes now. A step without an input or checksum record does not say
// where its packets came from; they are held as the cars' step's.
void QueuePacketsBeforeCarStep(uint32_t step)
{
    HeldSprPacketsRecord& held = HeldSprPackets;
    held.step = step;
    if (Playback.records.inputsPlayed)
        QueueHeldSprPackets(held.carStepAt < 0 ? held.used : held.carStepAt);
}

// The cars the old sub-version's hot laps may not be checked with.
constexpr const char* ObsoleteHotLapCars[] = {"WQG", "VOT", "JB4", "WQR", "DYR", "HLU", "VOQ", "QPZ"};

bool IsReplayCheck() { return ProgramMode.startMode == 4; }

// A refusal: the message, the exit code in the replay check, the file
// closed and a race made for it freed.
int RefuseReplay(const char* text, const char* subject, int exitCode)
{
    if (subject)
        PrintMessagePair(text, subject, ColourLightRed);
    else
        PrintMessage(text, ColourLightRed);
    LogPrintf("Replay : %s %s", text, subject ? subject : "");
    if (SprReader.IsOpen())
        CloseDataFile(SprReader);
    if (Playback.newRace)
        FreeCurrentRace();
    Playback.open = 0;
    if (IsReplayCheck())
        GetShellHooks().quitWithExitCode(exitCode);
    return 0;
}

bool IsObsoleteHotLapCar(const char* carName)
{
    for (int car = 0; car < CarCount; ++car)
        if (std::strcmp(CarNameTable[car].name, carName) == 0)
            for (const char* code : ObsoleteHotLapCars)
                if (std::strcmp(CarNameTable[car].code, code) == 0)
                    return true;
    return false;
}

// The replay's world: loaded when another one is, else its configuration
// and light scheme selected. 1 when the world is there.
int LoadReplayWorld(const SprHeader& header)
{
    const int site = GetSiteIndex(header.trackName);
    if (site < 0)
        return 0;
    const World* world = CurrentWorld;
    if (!world || LoadedWorldSite() != site || world->configuration != header.configuration ||
        world->reversed != header.reversed) {
        if (!LoadSiteNow(SiteTable[site].name, header.configuration, header.reversed))
            return 0;
    }
    if (!CurrentWorld)
        return 0;
    SelectLightScheme(*CurrentWorld, header.lightScheme);
    return 1;
}

int CheckReplayChecksum(uint32_t stored)
{
    if (!CurrentRace || ChecksumRacePlayers(*CurrentRace) != stored)
        return 0;
    ++Playback.outcome.checksums;
    return 1;
}

void HandleReplayChat(const uint8_t* packet, int length) { HandleImmediatePacket(packet, 0, length); }

const SprRecordSink PlaybackSink = {SetReplayInputWord, HoldSprPacket, HandleReplayChat, CheckReplayChecksum};

// A player record into a fresh slot of the race; the slot's index, or -1.
int AddReplayPlayer(Race& race, const uint32_t key[4])
{
    RacePlayer read;
    ReadPlayerRecord(read, SprReader, Playback.header.fileVersion, GridEntryLayout, 1, key);
    if (SprReader.Overran())
        return -1;
    const int slot = PlayerSlotAdd(race, read.descriptor);
    if (slot < 0)
        return -1;
    PlayerSlotSetCarBlock(race, slot, read.carBlock);
    return slot;
}

} // namespace

void ClaimSprPacket(const uint8_t* packet, int length)
{
    HeldSprPacketsRecord& held = HeldSprPackets;
    for (int at = 0; at < held.used; at += held.bytes[at] + 2) {
        uint8_t* entry = held.bytes + at;
        if (entry[1] || entry[0] != length || std::memcmp(entry + 2, packet, static_cast<size_t>(length)) != 0)
            continue;
        entry[1] = 1;
        QueueGamePacket(entry + 2, length);
        return;
    }
}

void ReleaseHeldSprPackets()
{
    HeldSprPacketsRecord& held = HeldSprPackets;
    if (held.used == 0 || held.releasing || (CurrentRace && CurrentRace->stepCounter == held.step))
        return;
    QueueHeldSprPackets(held.used);
    held = {};
}

int OpenSprForPlayback(Screen*, const char* name, int newRace)
{
    if (SprReader.IsOpen())
        CloseDataFile(SprReader);
    Playback = {};
    HeldSprPackets = {};
    if (IsWorldLoading())
        return RefuseReplay(GetText(TX_3a_stilload), nullptr, ReplayCheckNoTrack);
    char path[96];
    std::snprintf(path, sizeof path, "data\\spr\\%s.spr", name);
    int version = 0;
    if (LoadDataFile(SprReader, nullptr, path, SprMagic, version, SprVersion, false))
        return RefuseReplay(GetText(TX_3a_cnocolon), name, ReplayCheckNoFile);
    Playback.fileLength = uint32_t(GetFileLength(path));
    SprHeader header;
    if (const char* problem = ReadSprHeader(SprReader, version, header))
        return RefuseReplay(GetText(TX_3a_corruptf), problem, ReplayCheckCorrupt);
    Playback.format = header.format;
    if (header.format > SprFormatWritten)
        return RefuseReplay(GetText(TX_3a_vidlater), nullptr, ReplayCheckLaterVersion);
    if (header.format < OldestSprFormat || version < OldestSprVersion)
        return RefuseReplay(GetText(TX_3a_obsolvid), nullptr, ReplayCheckObsolete);
    if (!header.hotLap && IsReplayCheck())
        return RefuseReplay("Not a hotlap replay", nullptr, ReplayCheckNotHotLap);
    if (header.format == OldestSprFormat && (!header.hotLap || IsObsoleteHotLapCar(header.carName)))
        return RefuseReplay(GetText(TX_3a_obsolvid), nullptr, ReplayCheckObsolete);
    LastViewedReplay(0, name);
    Playback.newRace = newRace;
    if (newRace)
        CreateCurrentRace();
    if (!CurrentRace)
        return RefuseReplay(GetText(TX_3a_cnocolon), name, ReplayCheckNoFile);
    if (!CurrentSession && !LoadReplayWorld(header))
        return RefuseReplay(GetText(TX_3a_cnocolon), header.trackName, ReplayCheckNoTrack);
    if (!CurrentWorld)
        return RefuseReplay(GetText(TX_3a_cnocolon), header.trackName, ReplayCheckNoTrack);
    Race& race = *CurrentRace;
    SetRaceTrack(race, header.trackName, header.configuration, header.reversed, header.lightScheme);
    Playback.savedQualifyMinutes = race.qualifyMinutes;
    SetConnectionLimits(CurrentConnectionLimit, header.carLimit);
    Playback.header = header;
    Playback.clearLayout = 1;
    CopyFixedString(Playback.replayName, name, sizeof Playback.replayName);
    Playback.open = 1;
    return 1;
}

int SetUpRaceFromSpr(Screen*)
{
    if (!Playback.open || !CurrentRace)
        return 0;
    const SprHeader& header = Playback.header;
    ResetSession(1, 0);
    uint32_t lastTime = 0;
    for (int slot = 0; slot < header.lapTimeCount; ++slot)
        if (header.lapTimes[slot])
            lastTime = header.lapTimes[slot];
    if (IsReplayCheck() && header.hotLap && header.bestLapNumber == 0)
        return RefuseReplay("No HLVC best lap", nullptr, ReplayCheckNoBestLap);
    MutableRaceOptions.raceFlags = header.raceFlags;
    if (!CurrentWorld || GetStartPositionCount(*CurrentWorld) < header.playerCount)
        return RefuseReplay("Not enough start positions", nullptr, ReplayCheckNoStartPositions);
    uint32_t key[4];
    MakeSprKey(header.driverName, header.keySeed, header.flags, header.hotLap ? lastTime : 0, Playback.fileLength, key);
    Race& race = *CurrentRace;
    ReplayRaceStart start;
    start.countdown = header.countdown;
    start.qualifyMinutes = header.qualifyMinutes;
    start.raceLength = header.raceLength;
    start.aiSkill = header.aiSkill;
    start.wind = header.wind;
    start.hotLap = header.hotLap;
    start.worldRandom = header.randomSeed;
    start.startCount = header.playerCount;
    for (int n = 0; n < header.playerCount; ++n)
        for (int32_t& value : start.startTable[n])
            value = ReadInt(SprReader);
    SetRaceFromReplay(race, start);
    while (RaceSlotsInUse(race) > 0)
        RemovePlayer(race, RaceSlotsInUse(race) - 1);
    for (int n = 0; n < header.playerCount; ++n)
        if (AddReplayPlayer(race, key) != n)
            return RefuseReplay(GetText(TX_3a_corruptf), "a player record cannot be added", ReplayCheckCorrupt);
    if (Playback.clearLayout)
        ClearLayoutObjects();
    if (!ReadLayoutObjects(*CurrentWorld, SprReader, LayoutFileVersion, 1, 1))
        return RefuseReplay(GetText(TX_3a_corruptf), "the layout cannot be read", ReplayCheckCorrupt);
    // The replay's course is made of the markers just read, as the race's was.
    UpdateLayoutRoute(*CurrentWorld, 0);
    Playback.firstRecord = SprReader.cursor - SprReader.image;
    Playback.records = {};
    Playback.records.playerCount = header.playerCount;
    ReadSprRecordHead(SprReader, Playback.records);
    return 1;
}

int ReadSprPacket(uint32_t step, int apply)
{
    if (!Playback.open)
        return 1;
    // Packets a step held and no bundle took since are queued first.
    if (HeldSprPackets.used) {
        QueueHeldSprPackets(HeldSprPackets.used);
        HeldSprPackets = {};
    }
    const int result = PlaySprRecords(SprReader, Playback.records, step, apply, PlaybackSink);
    QueuePacketsBeforeCarStep(step);
    switch (result) {
    case SprPlayGoesOn:
        if (apply && step > Playback.header.duration)
            Playback.header.duration = step;
        return 0;
    case SprPlayDrifted:
        Playback.outcome.drifted = 1;
        Playback.outcome.driftStep = step;
        LogPrintf("ReadSprPacket : the replay is out of step : the checksum of step %u differs", unsigned(step));
        PrintMessage("Replay out of sync", ColourLightRed);
        StopReplayOutOfStep();
        if (IsReplayCheck())
            GetShellHooks().quitWithExitCode(ReplayCheckMismatch);
        return 0;
    case SprPlayCorrupt:
        Playback.outcome.corrupt = 1;
        Playback.outcome.problem = Playback.records.problem;
        LogPrintf("ReadSprPacket : the replay is corrupt at step %u : %s", unsigned(step), Playback.records.problem);
        PrintMessagePair(GetText(TX_3a_corruptf), Playback.replayName, ColourLightRed);
        if (IsReplayCheck()) {
            StopReplayOutOfStep();
            GetShellHooks().quitWithExitCode(ReplayCheckCorrupt);
            return 0;
        }
        Playback.open = 0;
        return 1;
    default:
        return 1;
    }
}

void MeasureSprLength()
{
    if (!Playback.open)
        return;
    uint32_t steps = 0;
    ScanSprRecords(SprReader, Playback.records, 0, SprRecordSink{}, steps);
    Playback.header.duration = steps;
    LogPrintf("MeasureSprLength : the replay is %u steps long", unsigned(steps));
    SprReader.cursor = SprReader.image + Playback.firstRecord;
    Playback.records.reportedEnd = 0;
    Playback.records.problem = nullptr;
    ReadSprRecordHead(SprReader, Playback.records);
}

int ReplayFrameCount() { return Playback.open ? int(Playback.header.duration) : 0; }

int SprReplayFormat() { return Playback.format; }

SprPlaybackOutcome GetSprPlaybackOutcome() { return Playback.outcome; }

void CloseSprPlayback()
{
    if (!Playback.open && !SprReader.IsOpen())
        return;
    if (SprReader.IsOpen())
        CloseDataFile(SprReader);
    if (CurrentRace)
        SetRaceQualifyMinutes(*CurrentRace, Playback.savedQualifyMinutes);
    Playback.open = 0;
}

void ResetSprPlayback()
{
    if (SprReader.IsOpen())
        CloseDataFile(SprReader);
    Playback = {};
    HeldSprPackets = {};
}

int ReopenSprPlayback()
{
    // A live drive plays the replay it has just saved; a replay that
    // closed (corrupt) is not replaced by another.
    const char* source = Playback.open ? Playback.replayName : GameKind != GameKindReplay ? SprReplayName() : "";
    if (!source[0])
        return 0;
    char name[sizeof Playback.replayName];
    CopyFixedString(name, source, sizeof name);
    // A length measured by reading the records through is not in the
    // header: it is kept across the new opening.
    const uint32_t length = Playback.header.duration;
    if (!OpenSprForPlayback(nullptr, name, 0) || !SetUpRaceFromSpr(nullptr))
        return 0;
    if (Playback.header.duration == 0)
        Playback.header.duration = length;
    return 1;
}

void InstallNetReplayHooks()
{
    ReplayHooks hooks;
    hooks.isRecording = IsSprRecording;
    hooks.writeControlRecord = WriteSprControlRecord;
    hooks.writeChecksumRecord = WriteSprChecksumRecord;
    hooks.playStep = [](uint32_t step) { return ReadSprPacket(step, 1); };
    hooks.reopenPlayback = ReopenSprPlayback;
    hooks.playbackLength = [] { return int32_t(ReplayFrameCount()); };
    hooks.saveAutomatic = SaveSpr;
    hooks.finishRecording = [] {
        if (Playback.open || SprReader.IsOpen())
            CloseSprPlayback();
        else
            FinishSprRecording();
    };
    SetReplayHooks(hooks);

    // The replay bar shows the replay being played and the seek.
    ReplayRangeHooks range;
    range.replayRange = [](int32_t& start, int32_t& length, int32_t& current) {
        start = 0;
        length = Playback.open ? int32_t(Playback.header.duration) : 0;
        current = CurrentRace ? int32_t(CurrentRace->stepCounter) : 0;
    };
    range.seekTarget = GetReplaySeekTarget;
    SetReplayRangeHooks(range);
    InstallSprSaving();
}
