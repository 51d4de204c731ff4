// Multiplayer, replays and external interfaces: declarations shared only
// inside the subsystem of the immediate packets, the kick and ban vote and
// the session's health (clock alignment, lag figure, delay tuning, state
// check timer). Included by net/local.h.
#pragma once

#include <array>
#include <cstdint>

#include "net/connections.h"

class CarObject;

// ---------------------------------------------------------------------------
// Immediate packets (immediate_packets.cpp, immediate_requests.cpp,
// session_votes.cpp).

// What the immediate packets keep beyond the vote. Lives for the whole run;
// ResetNetTables clears it.
constexpr int InSimGuestCount = 8;
struct ImmediateRecord {
    // The message prefix characters of the host's InSim guests (0 none): a
    // chat line beginning with one is for them and is not passed on.
    std::array<uint8_t, InSimGuestCount> inSimPrefixes{};
    // Game clock (ms) of each connection's last skin request served; a
    // connection asks again only after a pause.
    std::array<uint32_t, MaxConnections> lastSkinRequestMs{};
    // Sees every immediate packet sent on a link while set.
    void (*sendTrace)(int link, const uint8_t* packet, int length) = nullptr;

    bool operator==(const ImmediateRecord&) const = default;
};
extern ImmediateRecord MutableImmediate;
inline const ImmediateRecord& Immediate() { return MutableImmediate; }

// Sends an immediate packet on link i, shown first to the send trace.
void SendImmediateToLink(int link, const uint8_t* packet, int length);
// Sets the function that sees every immediate packet sent on a link (a
// chat line passed on is seen as its inner packet); null for none.
void SetImmediateSendTrace(void (*trace)(int link, const uint8_t* packet, int length));
// Everything the immediate packets and the session's health keep, back to
// the start of a run.
void ResetImmediateTables();

// 1 when a text line's size byte is 8 to 100, a multiple of 4, within the
// packet's real length, and the line ends with a zero there.
int IsTextLineValid(const uint8_t* packet, int length);
// Whether a chat line's first character is an InSim guest's prefix.
int IsInSimPrefix(uint8_t c);
// A message packet with the text to connection c (the host's own: a
// notice); a missing link is reported under the tag.
void SendMessageToConnection(int c, const char* text, const char* tag);
// The handlers of the requests, the votes and the race states; the
// dispatch has checked the length and the sender's side.
void HandleJoinRequestPacket(int c, const uint8_t* packet, int length);
void HandleTrackRequestPacket(int c, const uint8_t* packet, int length);
void HandleVotePacket(int c, const uint8_t* packet, int length);
void HandleVoteStatusPacket(int c, const uint8_t* packet, int length);
void HandleAdminKickBanPacket(int c, const uint8_t* packet, int length);
void HandleRaceStatesPacket(int c, const uint8_t* packet, int length);
void HandleSkinRequestPacket(int c, const uint8_t* packet, int length);
void HandleCarResetRequestPacket(int c, const uint8_t* packet, int length);
// The host's time-out of a kick or ban vote: cancelled everywhere.
void VoteTimeout();
// Completes the vote with connection c as its last voter: the target is
// kicked or banned and every guest hears it.
void CompleteVote(int c);
// Host: bans (ban set; days 0 for 12 hours) or kicks the user; from the
// admitted link firstLink on, the first link of a connection with that user
// name drops its guest. Returns that connection, else the link count.
int BanOrKick(const char* userName, int ban, int days, int firstLink);

// What the host's text commands (host_console.h) answer for a chat line
// that begins with "/": not a host word (the line goes on as chat), done,
// or refused with a reply to the sender.
enum : int { HostCommandNone = 0, HostCommandDone = 1, HostCommandReply = 2 };
// Pending: the buttons of outside programs; dropped until InSim is built.
void PassButtonPacketToInSim(int c, const uint8_t* packet, int length);
// Pending: a dialog-flagged message shown on the connecting screen; 0 (not
// shown there) until that screen is built.
int ShowConnectingMessage(const char* text);
// Pending: a tagged packet to the master server; nothing is sent until the
// master link is built.
constexpr int MasterPacketDistance = 7;
void SendMasterPacket(int type, const uint8_t* payload, int length);
// Pending: a skin download asked for by the host; nothing is queued until
// downloads are built.
void QueueSkinDownload(const char* carCode, const char* skinName);

// ---------------------------------------------------------------------------
// The session's health: the guest's clock alignment (clock_alignment.cpp),
// the lag figure, the delay tuning and the state check timer
// (session_health.cpp).

// What the guest's clock alignment has gathered. Lives for one session.
struct ClockAlignmentRecord {
    int cycle = 0;                    // 0..19 gathering; 20..23 pausing after a correction
    std::array<int16_t, 5> behind{};  // ms, samples taken while behind the host
    int behindCount = 0;
    std::array<int16_t, 5> ahead{};   // ms, samples taken while ahead of the host
    int aheadCount = 0;
    int16_t minimumOwn = 32767;       // frames, the cycle's least own difference
    int16_t minimumPeer = 32767;      // frames, the cycle's least difference of the host
    uint32_t lastCorrectionMs = 0;    // game clock of the last sample correction
    int corrections = 0;              // sample corrections since the session began
    std::array<int8_t, 4> trend{};    // the last four corrections' directions

    bool operator==(const ClockAlignmentRecord&) const = default;
};
extern const ClockAlignmentRecord& ClockAlignment;
// Back to a session's start: both minima 0, so that the first cycle makes
// no averaged correction.
void ResetClockAlignment();

// The lag figure and the delay tuning. Lives for one session, except the
// delay counter, which ResetSession keeps (with NetRecord::behindCount).
struct SessionHealthRecord {
    float lagFigure = 0;       // frames, smoothed backlog of the other connections
    int lagReportCounter = 0;  // processed frames towards the next lag report
    int emergency = 0;         // the emergency restart notice went out
    int delayCounter = 0;      // passes towards the next delay tuning

    bool operator==(const SessionHealthRecord&) const = default;
};
extern const SessionHealthRecord& SessionHealth;
// What ResetSession clears of the session's health, the clock alignment
// included.
void ResetSessionHealth();
// The same with the delay counter, for the start of a run.
void ClearSessionHealth();
