// The multiplayer session as a whole: starting one, the multiplayer mode,
// the race of a new session, the host status file, and the senders of
// immediate packets by role.
#include <cstring>

#include "devices/services.h"
#include "net/local.h"
#include "session/services.h"
#include "vehicle/services.h"

// Holds the shared session records and moves the program into and out of a multiplayer session.
// CreateMpRace makes the race, resets the tables to one connection and then fills in connection 0.
// SetMultiplayerMode changes the online field and writes or deletes the status file, and
// LeaveMultiplayer calls it before stopping the network. The senders choose their route by the
// host field: a host handles the packet locally, a guest sends it over link 0. The const
// references read the same objects that the Mutable names change.
MultiplayerModeRecord MutableMultiplayerMode;
const MultiplayerModeRecord& MultiplayerMode = MutableMultiplayerMode;
const int& Online = MutableMultiplayerMode.online;
SessionFlagsRecord MutableSessionFlags;
const SessionFlagsRecord& SessionFlags = MutableSessionFlags;
SessionVotesRecord MutableSessionVotes;
const SessionVotesRecord& SessionVotes = MutableSessionVotes;

namespace {

// A new session's own record is confirmed with the master server within
// this time.
constexpr uint32_t MasterConfirmMs = 240000;

// The host status file's view of the session; names and trackCode hold
// what it points to.
HostStatus SessionStatus(const char** names, char* trackCode)
{
    HostStatus status;
    status.replayPlaying = MultiplayerReplayPlaying != 0;
    status.guest = !MultiplayerMode.host;
    status.inGame = GameKind == GameKindRacing;
    status.sessionRunning = Online != 0;
    status.joinedHost = Settings.serverName;
    status.gamePort = Settings.gamePort;
    status.guests = ConnectionTable.count - 1;
    status.maxGuests = Settings.maxConns;
    status.hostName = Settings.gameName;
    status.password = Settings.gamePass;
    status.useMaster = Settings.connToMaster;
    FormatTrackCode(trackCode);
    status.trackCode = trackCode;
    status.carsMask = RaceOptions.allowedCars;
    const Race* race = CurrentRace;
    // With no current race the host options stand in, so a status can be built before a race
    // exists.
    status.qualifyMinutes = race ? race->qualifyMinutes : HostOptions.qualifyMinutes;
    status.raceLengthCode = race ? race->raceLength : HostOptions.raceLengthCode;
    // For an hours code this field carries hours: FirstHoursCode itself gives 1, the next code 2.
    status.laps = status.raceLengthCode > FirstHoursCode - 1 ? status.raceLengthCode - (FirstHoursCode - 1)
                                                             : LapsFromLengthCode(status.raceLengthCode);
    // Only pointers into the connection table are stored, so the status must be used before that
    // table changes.
    for (int i = 0; i < ConnectionTable.count; ++i)
        names[i] = ConnectionTable.connections[i].name;
    status.connectionNames = names;
    status.connectionCount = ConnectionTable.count;
    return status;
}

} // namespace

void WriteSessionStatus()
{
    // The file describes a multiplayer session; leaving multiplayer deletes
    // it, so nothing writes it outside one.
    if (!Online)
        return;
    const char* names[MaxConnections];
    char trackCode[TrackCodeSize];
    WriteHostStatus(SessionStatus(names, trackCode));
}

void ResetSession(int count, int ownIndex)
{
    ClearVoteState();
    ResetSessionHealth();
    MutableFrameClock = FrameClockRecord{};
    // Set after the record is replaced, which would otherwise wipe the start time.
    MutableFrameClock.initTime = GameTime.clockMs;
    MutableConnectionTable = ConnectionTableRecord{};
    // The count is clamped to the table: -1 becomes 0, and anything above MaxConnections becomes
    // MaxConnections.
    MutableConnectionTable.count = count < 0 ? 0 : count > MaxConnections ? MaxConnections : count;
    MutableConnectionTable.ownIndex = ownIndex;
    MutableConnectionTable.connections[0].admin = 1;
    MutableSessionFlags = SessionFlagsRecord{};
    MutableSessionVotes = SessionVotesRecord{};
    MutableStateCheck = StateCheckRecord{};
    MutableGameBundle = GameBundleRecord{};
    SetGameKind(GameKindFrontEnd);
}

void SetMultiplayerMode(int on)
{
    // Reduced to 0 or 1 so that the comparison below works: 5 while already online counts as no
    // change.
    on = on ? 1 : 0;
    MutableRaceOptions.guestOptionByte = 1;
    if (on == MultiplayerMode.online)
        return;
    SetClockNudge(0);
    TellInSimMultiplayer(on);
    // Must precede WriteSessionStatus, which returns at once while Online is 0.
    MutableMultiplayerMode.online = on;
    MarkHostConsoleStatus();
    if (on) {
        WriteSessionStatus();
    } else {
        const char* names[MaxConnections];
        char trackCode[TrackCodeSize];
        DeleteHostStatus(SessionStatus(names, trackCode));
        ClearHandicaps();
    }
}

void LeaveMultiplayer()
{
    SetMultiplayerMode(0);
    StopNetwork();
    MarkHostConsoleConnections();
    if (ProgramMode.dedicatedMode == 1)
        SetDedicatedMode(0);
}

void CreateMpRace(int settings, int onMaster)
{
    Race& race = CreateCurrentRace();
    // Must run before connection 0 is filled in, because the reset replaces the whole table.
    ResetSession(1, 0);
    Connection& own = MutableConnectionTable.connections[0];
    CopyFixedString(own.name, Settings.plyName, ConnectionNameSize);
    if (settings)
        ApplyHostRaceSettings(race);
    if (onMaster) {
        own.masterToken = OwnMasterToken();
        // The deadline is on the game clock: at 10000 ms it becomes 250000 ms.
        own.masterDeadline = GameTime.clockMs + MasterConfirmMs;
        CopyFixedString(own.userName, OwnMasterUserName(), ConnectionUserNameSize);
        ReportToMaster("JOJ", own.masterToken);
    }
}

int IsHostOnMaster()
{
    return Online && MultiplayerMode.host && !MultiplayerReplayPlaying && IsMasterLinkOpen();
}

void ClearPlayers()
{
    // Counting down keeps the indices still to be visited valid if a removal shifts later slots.
    if (CurrentRace)
        for (int i = RaceSlotsInUse(*CurrentRace) - 1; i >= 0; --i)
            RemovePlayer(*CurrentRace, i);
    if (IsHostOnMaster())
        ReportToMaster("HCL", 0);
}

void SendToHost(const uint8_t* packet, int length)
{
    // The host handles its own requests at once: a car's held output
    // reaches it in its turn.
    if (IsCarOutputHeld()) {
        // The function passes itself as the sender, so the choice by role below is not made yet.
        HoldCarOutput(SendToHost, packet, length);
        return;
    }
    if (MultiplayerMode.host)
        HandleImmediatePacket(packet, 0, length);
    else
        SendImmediatePacket(0, packet, length);
}

void SendToGuest(const uint8_t* packet, int length, int ucid)
{
    if (!MultiplayerMode.host)
        return;
    // Id 0 is the host's own connection, which is served by a direct call instead of a link.
    if (ucid == 0) {
        HandleImmediatePacket(packet, 0, length);
        return;
    }
    const int link = FindLinkByUcid(ucid);
    // A packet for an id without a link is dropped silently.
    if (link >= 0)
        SendImmediatePacket(link, packet, length);
}

void SendToAllGuests(const uint8_t* packet, int length)
{
    if (!MultiplayerMode.host)
        return;
    HandleImmediatePacket(packet, 0, length);
    for (int i = 0; i < ClientLinkTable.linkCount; ++i)
        SendImmediatePacket(i, packet, length);
}

int IsOwnConnection(int index)
{
    // During a replay no connection counts as this machine's own, whatever its index.
    return index == ConnectionTable.ownIndex && !MultiplayerReplayPlaying;
}

void PlayOwnSound(int index, int effect)
{
    if (IsOwnConnection(index))
        PlayUiSound(effect);
}
