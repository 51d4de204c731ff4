// What the race setup asks of the frame road: its packets and requests, the
// connections' ready votes, the single-player session, the lobby's frames
// and the frame road's part of the lobby's clock rebase.
#include <algorithm>

#include "net/local.h"
#include "session/services.h"
#include "ui/services.h"

namespace {

// The rebase moves the frame numbers back by a multiple of this many frames
// (1 s), and the frame clock's origin by a multiple of 100 ms.
constexpr uint32_t RebaseFrameUnit = 100;
constexpr uint32_t RebaseOriginUnitMs = 100;
constexpr uint32_t FrameMs = 10;

int IsConnectionReady(int c)
{
    return c >= 0 && c < ConnectionTable.count && c < MaxConnections ? ConnectionTable.connections[c].entryVote : 0;
}

const char* ConnectionName(int c)
{
    return c >= 0 && c < ConnectionTable.count && c < MaxConnections ? ConnectionTable.connections[c].name : nullptr;
}

const char* ConnectionUserName(int c) { return ConnectionName(c) ? ConnectionTable.connections[c].userName : nullptr; }

void StartOfflineSession(const char* driverName, uint32_t raceFlags)
{
    ResetSession(1, 0);
    CopyFixedString(MutableConnectionTable.connections[0].name, driverName, ConnectionNameSize);
    MutableRaceOptions.allowedCars = RaceOptionsRecord{}.allowedCars;
    MutableRaceOptions.raceFlags = raceFlags;
}

// The frames of a lobby stop once a processed ready vote started the race:
// the session runs the frames after it.
void RunLobbyFrames()
{
    ProcessFramesAlone(nullptr, [] { return GameKind == GameKindFrontEnd ? 1 : 0; });
}

// The smallest frame number the frame road still counts from: the current
// frame less the delay, the processed, sent and received frames.
uint32_t OldestFrameMark()
{
    const int64_t current = int64_t(FrameClock.currentFrame) - FrameClock.processingDelay;
    int64_t oldest = std::min<int64_t>({current, FrameClock.processedFrame, FrameClock.sentFrames,
                                        ConnectionTable.connections[0].ring.framesReceived});
    return oldest > 0 ? uint32_t(oldest) : 0;
}

uint32_t RebaseFrameMark(uint32_t mark, uint32_t frames) { return mark >= frames ? mark - frames : 0; }

// Alone and idle, the frame numbers go back by whole seconds and the frame
// clock's origin by whole 100 ms; every count of frames goes back alike, so
// that the frame due by the clock and the frames processed, sent and stored
// keep their distances. Returns the game clock's shift (ms), 0 for none.
uint32_t RebaseLobbyFrameRoad()
{
    if (Online || ClientLinkTable.linkCount > 0 || ConnectionTable.count != 1 || GameTime.clockMs < LobbyRebaseClockMs)
        return 0;
    const uint32_t frames = OldestFrameMark() / RebaseFrameUnit * RebaseFrameUnit;
    if (frames == 0)
        return 0;
    const uint32_t origin = FrameClock.initTime / RebaseOriginUnitMs * RebaseOriginUnitMs;
    const uint32_t shiftMs = origin + FrameMs * frames;
    if (shiftMs > GameTime.clockMs)
        return 0;
    MutableFrameClock.initTime -= origin;
    MutableFrameClock.currentFrame = RebaseFrameMark(FrameClock.currentFrame, frames);
    MutableFrameClock.processedFrame = RebaseFrameMark(FrameClock.processedFrame, frames);
    MutableFrameClock.sentFrames = RebaseFrameMark(FrameClock.sentFrames, frames);
    MutableFrameClock.raceStartFrame = RebaseFrameMark(FrameClock.raceStartFrame, frames);
    MutableFrameClock.stampedFrame = static_cast<uint16_t>(FrameClock.stampedFrame - frames);
    Connection& own = MutableConnectionTable.connections[0];
    own.ring.framesReceived = RebaseFrameMark(own.ring.framesReceived, frames);
    own.masterDeadline = RebaseClockStamp(own.masterDeadline, shiftMs);
    MutableSessionFlags.lastAdmissionTime = RebaseClockStamp(SessionFlags.lastAdmissionTime, shiftMs);
    MutableRaceRequests.lastVoteTime = RebaseClockStamp(RaceRequests.lastVoteTime, shiftMs);
    return shiftMs;
}

} // namespace

void InstallNetRaceSetupHooks()
{
    RaceSetupRoadHooks hooks;
    hooks.queueGamePacket = QueueGamePacket;
    hooks.sendGameBundle = SendGameBundle;
    hooks.refuseIfBusy = RefuseIfBusy;
    hooks.sendJoinRequest = SendJoinRequest;
    hooks.requestAddAi = RequestAddAi;
    hooks.isChosenCarAllowed = IsChosenCarAllowed;
    hooks.isOnline = [] { return Online; };
    hooks.isHost = [] { return MultiplayerMode.host; };
    hooks.isGuestConnecting = [] { return SessionFlags.guestConnecting; };
    hooks.isTrackChanging = IsTrackChanging;
    hooks.isQualifyEnabled = IsQualifyEnabled;
    hooks.connectionCount = [] { return ConnectionTable.count; };
    hooks.ownConnection = [] { return ConnectionTable.ownIndex; };
    hooks.isConnectionReady = IsConnectionReady;
    hooks.connectionName = ConnectionName;
    hooks.clearEntryVotes = ClearEntryVotes;
    hooks.startOfflineSession = StartOfflineSession;
    hooks.runOfflineFrames = RunLobbyFrames;
    hooks.rebaseFrameRoad = RebaseLobbyFrameRoad;
    hooks.formatQualifyLength = FormatQualifyLength;
    hooks.formatRaceLength = FormatRaceLength;
    hooks.formatWind = FormatWind;
    hooks.setRaceFlags = [](uint32_t flags) { MutableRaceOptions.raceFlags = flags; };
    hooks.raceFlags = [] { return RaceOptions.raceFlags; };
    hooks.leaveMultiplayer = LeaveMultiplayer;
    hooks.connectionUserName = ConnectionUserName;
    hooks.connectionId = [](int c) { return ConnectionName(c) ? int(ConnectionTable.connections[c].ucid) : 0; };
    hooks.isConnectionAdmin = [](int c) { return ConnectionName(c) ? int(ConnectionTable.connections[c].admin) : 0; };
    hooks.requestKickOrBan = RequestKickOrBan;
    SetRaceSetupRoadHooks(hooks);
}
