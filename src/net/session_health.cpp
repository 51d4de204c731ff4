// How a multiplayer session stays healthy: every participant keeps and
// reports a smoothed lag figure; the host tunes the processing delay so
// that frames are rarely waited for, restarts its session when its own
// processing falls hopelessly behind, and sends the state checks that every
// guest must answer, dropping those that stay silent.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "net/local.h"

namespace {

SessionHealthRecord MutableHealth;

// The lag figure is reported every this many processed frames.
constexpr int LagReportFrames = 800;
constexpr int MaxLagReport = 255;
// The lag figure's smoothing: this share of the new average per pass.
constexpr float LagSmoothing = 0.02f;
// The host's own backlog (frames) past which it announces an emergency
// restart, and past which it restarts.
constexpr int32_t EmergencyBacklog = 4000;
constexpr int32_t RestartBacklog = 4100;
// The delay is tuned every this many passes: more passes behind than the
// upper bound raise it by one, fewer than the lower bound lower it.
constexpr int TuningPasses = 400;
constexpr int BehindRaise = 25, BehindLower = 5;
// A guest that has not answered a state check this many frames after it
// was queued is dropped.
constexpr uint32_t SyncLateFrames = 2000;
// The next state check comes this many frames after the last one.
constexpr uint32_t CheckIntervalFrames = 1200;
// No state check is queued once the bundle holds this many bytes.
constexpr int CheckBundleRoom = 64;
// The character that starts the host's announcements.
constexpr int AnnouncementMark = 155;

// The message packet [43][0][0][0][text] to everyone.
void AnnounceToAll(const char* text)
{
    uint8_t message[MessagePacketSize] = {ImMessage};
    CopyFixedString(reinterpret_cast<char*>(message + 4), text, MessagePacketTextSize);
    SendToAllGuests(message, sizeof message);
}

// Each connection's backlog; the sum of the other connections'.
int64_t UpdateBacklogs()
{
    int64_t others = 0;
    for (int i = 0; i < ConnectionTable.count; ++i) {
        Connection& connection = MutableConnectionTable.connections[i];
        const int32_t backlog = static_cast<int32_t>(connection.ring.framesReceived - FrameClock.processedFrame);
        connection.backlog = backlog > 0 ? backlog : 0;
        if (i != ConnectionTable.ownIndex)
            others += connection.backlog;
    }
    return others;
}

// The host's own processing far behind: the notice, then the restart. 1
// when nothing more happens this pass.
bool IsEmergency()
{
    if (!MultiplayerMode.host || ConnectionTable.connections[ConnectionTable.ownIndex].backlog <= EmergencyBacklog)
        return false;
    if (!MutableHealth.emergency) {
        MutableHealth.emergency = 1;
        char text[MessagePacketTextSize];
        std::snprintf(text, sizeof text, "%c HOST^1 : Emergency Restart", AnnouncementMark);
        AnnounceToAll(text);
        if (IsHostOnMaster())
            ReportToMaster("OOS", 0);
    } else if (ConnectionTable.connections[ConnectionTable.ownIndex].backlog > RestartBacklog) {
        MutableFrameClock.sessionState = SessionRestartHost;
    }
    return true;
}

int BehindPasses() { return MutableNet.behindCount; }

// Every 400 passes the host moves the delay by one when processing was
// often (or seldom) behind; every computer applies it at the same frame.
void TuneProcessingDelay()
{
    if (++MutableHealth.delayCounter < TuningPasses)
        return;
    if (!SessionFlags.guestConnecting) {
        int delay = -1;
        if (BehindPasses() > BehindRaise)
            delay = std::min(MaxProcessingDelay, FrameClock.processingDelay + 1);
        else if (BehindPasses() < BehindLower)
            delay = std::max(0, FrameClock.processingDelay - 1);
        if (delay >= 0) {
            const uint8_t packet[4] = {GpProcessingDelay, static_cast<uint8_t>(delay), 0, 0};
            QueueGamePacket(packet, sizeof packet);
        }
    }
    MutableHealth.delayCounter = 0;
    MutableNet.behindCount = 0;
}

// Guests that let a state check go unanswered too long are announced and
// dropped without a leave text; any pending answer postpones the next
// check.
void DropLateGuests()
{
    for (int i = 0; i < ConnectionTable.count; ++i) {
        Connection& connection = MutableConnectionTable.connections[i];
        if (i == ConnectionTable.ownIndex || !connection.checkPending || connection.kickState)
            continue;
        if (FrameClock.processedFrame - StateCheck.checkFrame > SyncLateFrames) {
            char text[MessagePacketTextSize];
            std::snprintf(text, sizeof text, "%c %s^1 : Sync Late", AnnouncementMark, connection.name);
            AnnounceToAll(text);
            connection.checkPending = 0;
            connection.kickState = KickSyncLate;
        }
    }
    for (int i = 0; i < ConnectionTable.count; ++i)
        if (i != ConnectionTable.ownIndex && ConnectionTable.connections[i].checkPending)
            PostponeStateCheck();
}

} // namespace

const SessionHealthRecord& SessionHealth = MutableHealth;

void ResetSessionHealth()
{
    const int delayCounter = MutableHealth.delayCounter;
    MutableHealth = {};
    MutableHealth.delayCounter = delayCounter;
    ResetClockAlignment();
}

void ClearSessionHealth()
{
    MutableHealth = {};
    ResetClockAlignment();
}

void SendLagReport()
{
    if (MultiplayerReplayPlaying)
        return;
    if (++MutableHealth.lagReportCounter < LagReportFrames)
        return;
    MutableHealth.lagReportCounter = 0;
    const long rounded = std::lround(SessionHealth.lagFigure);
    const uint8_t lag = static_cast<uint8_t>(std::clamp<long>(rounded, 0, MaxLagReport));
    const uint8_t packet[4] = {GpLagFigure, lag, 0, 0};
    QueueGamePacket(packet, sizeof packet);
}

void EmergencyRestart()
{
    if (MultiplayerReplayPlaying)
        return;
    const int64_t others = UpdateBacklogs();
    if (IsEmergency())
        return;
    const float average = ConnectionTable.count >= 2 ? float(others) / float(ConnectionTable.count - 1) : 0.0f;
    MutableHealth.lagFigure = SessionHealth.lagFigure * (1 - LagSmoothing) + average * LagSmoothing;
    if (MultiplayerMode.host)
        TuneProcessingDelay();
}

void CheckSyncTimes()
{
    const uint32_t processed = FrameClock.processedFrame;
    if (processed >= StateCheck.checkTimer && SessionFlags.guestConnecting)
        PostponeStateCheck();
    if (GameBundle.bytes[0] >= CheckBundleRoom)
        return;
    if (processed >= StateCheck.checkTimer)
        DropLateGuests();
    if (processed < StateCheck.checkTimer || processed <= StateCheck.nextCheck || StateCheck.hold)
        return;
    uint16_t seed = static_cast<uint16_t>(GameTime.random * 25 + 6);
    SetProgramRandom(seed);
    uint8_t packet[8] = {GpStateCheck, 0, 0, 0};
    WritePacketLong(packet + 4, uint32_t(seed) | uint32_t(seed) << 16);
    if (QueueIfRoom(packet, sizeof packet)) {
        MutableStateCheck.checkFrame = processed;
        for (int i = 0; i < ConnectionTable.count; ++i)
            if (i != ConnectionTable.ownIndex)
                MutableConnectionTable.connections[i].checkPending = 1;
    }
    MutableStateCheck.nextCheck = processed + CheckIntervalFrames;
}
