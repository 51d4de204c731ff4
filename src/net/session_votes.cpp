// The kick and ban vote of a multiplayer session (who is voted against, how
// many votes it needs, its time-out and its completion), the vote packets
// that carry it, and the race length codes and time splits that the race
// options and the results share.
#include <cstdio>
#include <cstring>

#include "devices/services.h"
#include "net/local.h"
#include "session/services.h"
#include "ui/services.h"

namespace {

VoteStateRecord MutableVoteState;

// The host cancels a vote when no vote came for this long.
constexpr int32_t VoteTimeoutMs = 16000;
// A vote never needs more votes than this.
constexpr int MaxVotesNeeded = 8;
// Race length code ranges.
constexpr int LastLapsCode = 100, LastTensOfLapsCode = 190, LastHoursCode = 238;
// A lap time is split up to one hour (hundredths).
constexpr uint32_t MaxLapTime = 360000;
// The status line is cut to this many characters.
constexpr int VoteLineChars = 127;

// The driver name of a connection id, a default name when unknown.
const char* ConnectionNameOf(int ucid)
{
    const Connection* record = FindConnRecord(ucid);
    return record && record->name[0] ? record->name : "Unknown";
}

// [21][kind][0][last voter's id] to every admitted link: the vote ended
// (kind 0: cancelled).
void SendVoteEnd(int kind, int voterId)
{
    const uint8_t packet[4] = {ImVote, static_cast<uint8_t>(kind), 0, static_cast<uint8_t>(voterId)};
    for (int i = 0; i < AdmittedLinkCount(); ++i)
        SendImmediateToLink(i, packet, sizeof packet);
}

int VotesNeeded()
{
    const int needed = (ConnectionTable.count + 1) / 2;
    return needed < MaxVotesNeeded ? needed : MaxVotesNeeded;
}

int CountGuestVotes()
{
    int votes = 0;
    for (int i = 1; i < ConnectionTable.count; ++i)
        votes += ConnectionTable.connections[i].kickVoteCast != 0;
    return votes;
}

// The vote's status goes to every guest, and shows here.
void PublishVoteStatus()
{
    ShowVoteMessage();
    const auto* bytes = reinterpret_cast<const uint8_t*>(&VoteState.status);
    for (int i = 0; i < AdmittedLinkCount(); ++i)
        SendImmediateToLink(i, bytes, sizeof VoteState.status);
}

// A vote on the host from connection c for the running vote.
void CountVote(int c, int kind, int targetId)
{
    VoteStatusRecord& status = MutableVoteState.status;
    Connection& voter = MutableConnectionTable.connections[c];
    if (kind != status.kind || targetId != status.targetId || voter.kickVoteCast)
        return;
    voter.kickVoteCast = 1;
    const int votes = CountGuestVotes();
    if (votes < VotesNeeded()) {
        MutableVoteState.timeoutMs = VoteTimeoutMs;
        status.votes = static_cast<uint8_t>(votes);
        status.needed = static_cast<uint8_t>(VotesNeeded());
        status.voterId = voter.ucid;
        PublishVoteStatus();
        return;
    }
    CompleteVote(c);
}

// A vote on the host from connection c that starts a vote against the
// connection with targetId. A vote never completes when it starts.
void StartVote(int c, int kind, int targetId)
{
    const int target = FindConnByUcid(targetId);
    if (target == 0 || ConnectionTable.connections[target].admin)
        return;
    const Connection& against = ConnectionTable.connections[target];
    Connection& voter = MutableConnectionTable.connections[c];
    voter.kickVoteCast = 1;
    MutableVoteState.timeoutMs = VoteTimeoutMs;
    VoteStatusRecord& status = MutableVoteState.status;
    status.kind = static_cast<uint8_t>(kind);
    status.targetId = against.ucid;
    status.votes = 1;
    status.needed = static_cast<uint8_t>(VotesNeeded());
    status.voterId = voter.ucid;
    CopyFixedString(status.targetUserName, against.userName, VoteNameSize);
    CopyFixedString(status.targetName, against.name, VoteNameSize);
    PublishVoteStatus();
}

void HandleVoteOnHost(int c, const uint8_t* packet)
{
    const int kind = packet[1];
    if (kind != VoteKick && kind != VoteBan)
        return;
    if (VoteState.status.kind != NoKickVote)
        CountVote(c, kind, packet[2]);
    else
        StartVote(c, kind, packet[2]);
}

void HandleVoteOnGuest(const uint8_t* packet)
{
    if (packet[1] != NoKickVote) {
        const Connection* voter = FindConnRecord(packet[3]);
        if (voter) {
            char line[128];
            std::snprintf(line, sizeof line, GetText(TX_3a_xcomplvt), voter->name);
            PrintMessage(line, ColourLightGrey);
        }
    } else {
        PrintMessage(GetText(TX_3a_votecanc), ColourLightGrey);
    }
    ClearVoteState();
}

} // namespace

const VoteStateRecord& VoteState = MutableVoteState;

// ---------------------------------------------------------------------------
// Race length codes and time splits.

int LapsFromCode(int code)
{
    if (code >= 1 && code <= LastLapsCode)
        return code;
    if (code > LastLapsCode && code <= LastTensOfLapsCode)
        return 10 * code - 900;
    return 0;
}

int HoursFromCode(int code)
{
    return code > LastTensOfLapsCode && code <= LastHoursCode ? code - LastTensOfLapsCode : 0;
}

int GetRaceLaps() { return CurrentRace ? LapsFromCode(CurrentRace->raceLength) : 0; }
int GetRaceHours() { return CurrentRace ? HoursFromCode(CurrentRace->raceLength) : 0; }

void SplitLapTime(uint32_t hundredths, uint8_t out[4])
{
    const uint32_t t = hundredths < MaxLapTime ? hundredths : MaxLapTime;
    out[0] = static_cast<uint8_t>(t / 6000);
    out[1] = static_cast<uint8_t>(t / 100 % 60);
    out[2] = static_cast<uint8_t>(t % 100);
    out[3] = 0;
}

void SplitLongTime(uint32_t hundredths, uint8_t out[5])
{
    const uint32_t hours = hundredths / MaxLapTime;
    out[0] = static_cast<uint8_t>(hours > 255 ? 255 : hours);
    SplitLapTime(hundredths % MaxLapTime, out + 1);
    out[4] = 0;
}

// ---------------------------------------------------------------------------
// The kick and ban vote.

void ClearVoteState()
{
    MutableVoteState = {};
    for (Connection& connection : MutableConnectionTable.connections)
        connection.kickVoteCast = 0;
}

void VoteTimeout()
{
    if (Online && !MultiplayerReplayPlaying && MultiplayerMode.host && VoteState.status.kind != NoKickVote) {
        PrintMessage(GetText(TX_3a_votecanc), ColourLightGrey);
        SendVoteEnd(NoKickVote, 0);
    }
    ClearVoteState();
}

void UpdateKickVoteTimer(int elapsedMs)
{
    if (VoteState.status.kind == NoKickVote)
        return;
    MutableVoteState.timeoutMs -= elapsedMs;
    if (VoteState.timeoutMs <= 0)
        VoteTimeout();
}

void CancelKickVoteAgainst(int ucid)
{
    if (VoteState.status.kind != NoKickVote && VoteState.status.targetId == ucid)
        ClearVoteState();
}

void CompleteVote(int c)
{
    const VoteStatusRecord status = VoteState.status;
    const int target = FindConnByUcid(status.targetId);
    const int link = target > 0 ? FindLinkOfConnection(target) : -1;
    BanOrKick(status.targetUserName, status.kind == VoteBan, 0, link);
    char line[128];
    std::snprintf(line, sizeof line, GetText(TX_3a_xcomplvt), ConnectionTable.connections[c].name);
    PrintMessage(line, ColourLightGrey);
    SendVoteEnd(status.kind, ConnectionTable.connections[c].ucid);
    ClearVoteState();
}

void SupportVote()
{
    const VoteStatusRecord& status = VoteState.status;
    if (status.kind == NoKickVote) {
        PrintMessage(GetText(TX_3a_novotepg), ColourLightRed);
        return;
    }
    if (MultiplayerMode.host) {
        CompleteVote(0);
        return;
    }
    const uint8_t packet[4] = {ImVote, status.kind, status.targetId, 0};
    SendToHost(packet, sizeof packet);
}

void ShowVoteMessage()
{
    const VoteStatusRecord& status = VoteState.status;
    char target[VoteNameSize + 1], userName[VoteNameSize + 1];
    CopyFixedString(target, status.targetName, sizeof target);
    CopyFixedString(userName, status.targetUserName, sizeof userName);
    char line[256];
    std::snprintf(line, sizeof line, GetText(status.kind == VoteBan ? TX_3h_vote_ban : TX_3h_vote_kic),
                  ConnectionNameOf(status.voterId), target, userName, status.votes, status.needed);
    const int ownId = ConnectionTable.connections[ConnectionTable.ownIndex].ucid;
    if (ownId != status.targetId && ownId != status.voterId)
        std::strncat(line, GetText(TX_3a_spcpres1), sizeof line - std::strlen(line) - 1);
    line[VoteLineChars] = 0;
    PrintNotice(line);
}

int RequestKickOrBan(int ucid, int kind, int days)
{
    if ((kind != VoteKick && kind != VoteBan) || ucid <= 0 || ucid > 255)
        return 0;
    if (!GetOwnAdminFlag()) {
        const uint8_t vote[4] = {ImVote, static_cast<uint8_t>(kind), static_cast<uint8_t>(ucid), 0};
        SendToHost(vote, sizeof vote);
        return 1;
    }
    // The days travel in one byte: a longer ban would arrive as a short one.
    if (days < 0 || days > MaxBanDays) {
        char line[96];
        std::snprintf(line, sizeof line, "A ban lasts at most %d days", MaxBanDays);
        PrintError(line);
        return 0;
    }
    const uint8_t request[4] = {ImAdminKickBan, static_cast<uint8_t>(ucid), static_cast<uint8_t>(kind == VoteBan),
                                static_cast<uint8_t>(kind == VoteBan ? days : 0)};
    SendToHost(request, sizeof request);
    return 1;
}

// ---------------------------------------------------------------------------
// The vote packets.

void HandleVotePacket(int c, const uint8_t* packet, int)
{
    if (MultiplayerMode.host)
        HandleVoteOnHost(c, packet);
    else
        HandleVoteOnGuest(packet);
}

void HandleVoteStatusPacket(int, const uint8_t* packet, int)
{
    std::memcpy(&MutableVoteState.status, packet, sizeof MutableVoteState.status);
    MutableVoteState.status.targetUserName[VoteNameSize - 1] = 0;
    MutableVoteState.status.targetName[VoteNameSize - 1] = 0;
    ShowVoteMessage();
}

// A kick or ban from an admin: [83][connection id][ban flag][days].
void HandleAdminKickBanPacket(int c, const uint8_t* packet, int)
{
    if (!ConnectionTable.connections[c].admin)
        return;
    const int target = FindConnByUcid(packet[1]);
    if (target == 0)
        return;
    const int link = FindClient(target, "ADMIN BAN");
    BanOrKick(ConnectionTable.connections[target].userName, packet[2] != 0, packet[3], link);
}
