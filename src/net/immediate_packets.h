// Immediate packets: the messages between participants that do not wait for
// the frame road (chat lines, join and track requests, votes, the new
// guest's clock start, message texts, skin and reset requests), the kick
// and ban vote they carry, and the race length codes that the race options
// and the votes share. Offline and on the host, a packet to the host is
// handled at once on this computer.
#pragma once

#include <cstdint>

// The immediate packet types (byte 0 of every immediate packet).
enum : uint8_t {
    ImTextLine = 1,
    ImJoinRequest = 3,
    ImTrackRequest = 10,
    ImVote = 21,
    ImTrackLoaded = 23,
    ImBye = 25,
    ImClockStart = 34,
    ImVoteStatus = 37,
    ImWindRequest = 41,
    ImButtonFunction = 42,
    ImMessage = 43,
    ImTcpPositions = 44,
    ImButton = 45,
    ImButtonClick = 46,
    ImButtonText = 47,
    ImDistanceReport = 48,
    ImRaceStates = 59,
    ImSkinRequest = 65,
    ImPlayerAction = 68,
    ImCarReset = 80,
    ImAdminKickBan = 83,
    ImInSimPrefixes = 84,
};

// A text line packet: [1][size][0][0][text, its zero, zero-padding to the
// size]. Its size is a multiple of 4 from 8 to 100, so a line holds at most
// 95 characters.
constexpr int MinTextLineSize = 8;
constexpr int MaxTextLineSize = 100;
constexpr int MaxTextLineChars = MaxTextLineSize - 4 - 1;
// The message packet [43][leave code][dialog flag][code page][64-byte text].
constexpr int MessagePacketSize = 68;
constexpr int MessagePacketTextSize = 64;
// The longest ban an admin can ask for: the days travel in one byte.
constexpr int MaxBanDays = 255;

// Kick and ban votes (VoteStatusRecord::kind).
enum : uint8_t { NoKickVote = 0, VoteKick = 1, VoteBan = 2 };
constexpr int VoteNameSize = 24;
// The kick or ban vote in progress; its 56 bytes are also the body of the
// vote status packet, which is why its first byte is that packet's type.
struct VoteStatusRecord {
    uint8_t type = ImVoteStatus;
    uint8_t kind = NoKickVote;      // NoKickVote, VoteKick, VoteBan
    uint8_t targetId = 0;           // connection id voted against
    uint8_t votes = 0;              // votes so far
    uint8_t needed = 0;             // votes needed
    uint8_t voterId = 0;            // connection id of the last voter
    uint8_t zero[2] = {};
    char targetUserName[VoteNameSize] = {};
    char targetName[VoteNameSize] = {};  // driver name

    bool operator==(const VoteStatusRecord&) const = default;
};
static_assert(sizeof(VoteStatusRecord) == 56);

// The vote in progress and the host's time-out for it. Lives for one vote:
// ClearVoteState empties it.
struct VoteStateRecord {
    VoteStatusRecord status;
    int32_t timeoutMs = 0;  // host: the vote is cancelled when it runs out

    bool operator==(const VoteStateRecord&) const = default;
};
extern const VoteStateRecord& VoteState;

// ---------------------------------------------------------------------------
// Race length codes: 0 none; 1..100 laps; 101..190 laps 10 x code - 900
// (110 to 1000); 191..238 hours code - 190 (1 to 48); others none.

int LapsFromCode(int code);
int HoursFromCode(int code);
// The same for the current race's code; 0 without a race.
int GetRaceLaps();
int GetRaceHours();
// A time in hundredths as [minutes][seconds][hundredths][0], capped at 60
// minutes; and as [hours][minutes][seconds][hundredths][0].
void SplitLapTime(uint32_t hundredths, uint8_t out[4]);
void SplitLongTime(uint32_t hundredths, uint8_t out[5]);

// ---------------------------------------------------------------------------
// Votes and requests of the connections list and the chat line.

// A vote for the kick or ban vote in progress: the host completes it at
// once, a guest sends its vote to the host; "No vote in progress" without
// one.
void SupportVote();
// The vote status line ("... voted to kick ... [votes/needed]").
void ShowVoteMessage();
// Asks for a kick (kind 1) or ban (kind 2) of the connection with that id:
// an admin asks the host to do it (a ban of days, 0 for 12 hours), anyone
// else votes for it. A ban of more than 255 days is refused with a message.
// 1 when sent.
int RequestKickOrBan(int ucid, int kind, int days);
// Fills a text line packet with the text (cut to 95 characters); returns
// its length.
int BuildTextLine(const char* text, uint8_t packet[MaxTextLineSize]);
// Sends a chat line to the host (handled at once on the host).
void SendTextLine(const char* text);
