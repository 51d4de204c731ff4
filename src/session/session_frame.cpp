// One frame of the in-race session: deferred requests, the exit, the frame
// time meter, the due game frames with their 10 ms steps, and the
// quick-draw road of a computer that draws nothing.
#include "session/local.h"

namespace {

constexpr int32_t MaxLiveControlMs = 2000;
constexpr int FrameTimeRingSize = 16;
// A guest's leave packet goes again after this much game clock while the
// host has not let it go.
constexpr uint32_t LeaveResendMs = 4000;
enum : int32_t { LeaveNone = 0, LeaveRequested = 1, Leaving = 2 };
// The race request that votes to end the race.
constexpr int RequestVoteEnd = 6;

// The request the player made while a connection was being made.
void CarryOutPendingRequest()
{
    const int request = MutableSessionFrame.pendingRaceRequest;
    if (request != 0 && !GetRaceHooks().isConnecting())
        PerformRaceRequest(request, 0);
}

void MeterFrameTime()
{
    SessionFrameRecord& frame = MutableSessionFrame;
    int32_t sum = 0;
    for (int i = 0; i + 1 < FrameTimeRingSize; ++i) {
        frame.frameTimeRing[i] = frame.frameTimeRing[i + 1];
        sum += frame.frameTimeRing[i];
    }
    frame.frameTimeRing[FrameTimeRingSize - 1] = GameTime.realElapsedMs;
    sum += GameTime.realElapsedMs;
    frame.fps = sum > 0 ? float(FrameTimeRingSize) / (float(sum) * 0.001f) : 0.0f;
}

// The physics mode of a step: more follow in this frame, or the last of
// several, or the only one.
int StepMode(int remaining, int stepsBefore)
{
    if (remaining >= 2)
        return StepModeMoreFollow;
    return stepsBefore == 0 ? StepModeOnly : StepModeLast;
}

// After each processed game frame: its votes and, offline, its step.
void StepAfterGameFrame()
{
    InRaceSession* session = CurrentSession;
    if (!session)
        return;
    ProcessVotes(*session);
    if (GetRaceHooks().isOnline() || MutableSessionFrame.stepsStopped)
        return;
    // Paused, frames pass without a step; only the driver's head turns on.
    if (IsGamePaused()) {
        SmoothViewTurn(*session);
        return;
    }
    SessionFrameRecord& frame = MutableSessionFrame;
    const int remaining = int(GetRaceHooks().framesWaiting()) + 1;
    if (SimulateStep(*session, StepMode(remaining, frame.stepsThisFrame), remaining))
        frame.stepsStopped = 1;
    ++frame.stepsThisFrame;
}

// Online the steps follow the game frames that have come, ahead of the
// processed ones: local cars move at once, shared packets act when every
// computer has them.
void RunOnlineSteps(InRaceSession& session)
{
    const RaceHooks& hooks = GetRaceHooks();
    SessionFrameRecord& frame = MutableSessionFrame;
    const uint32_t due = uint32_t(hooks.onlineDueStep() < 0 ? 0 : hooks.onlineDueStep());
    while (CurrentRace && GameKind == GameKindRacing && !ProgramMode.quitState && CurrentRace->stepCounter < due &&
           !frame.stepsStopped) {
        const int remaining = int(due - CurrentRace->stepCounter);
        if (!ProgramMode.dedicatedMode)
            KeepNearestCars(session);
        if (ProgramMode.dedicatedMode) {
            if (CurrentWorld)
                StepWorld(*CurrentWorld, nullptr);
            AdvanceRaceStep(session);
        } else if (SimulateStep(session, StepMode(remaining, frame.stepsThisFrame), remaining)) {
            frame.stepsStopped = 1;
        }
        ++frame.stepsThisFrame;
        // A live host sends cars that stand in the way of a provisional
        // result away, looking every 256 steps.
        if (CurrentRace && CurrentRace->resultsNotFinal && (CurrentRace->stepCounter & 0xFF) == 0 && IsRaceHostLive())
            CheckLappedCars(*CurrentRace);
    }
}

void RunDueSteps(InRaceSession& session)
{
    SessionFrameRecord& frame = MutableSessionFrame;
    frame.stepsThisFrame = 0;
    frame.stepsStopped = 0;
    const RaceHooks& hooks = GetRaceHooks();
    hooks.runDueGameFrames(StepAfterGameFrame);
    if (hooks.isOnline())
        RunOnlineSteps(session);
}

// A requested leave: a replay viewer exits; a guest tells the host (kept
// for a later frame while a connection is being made); offline the player
// votes to end the race. A guest whose host has not let it go sends its
// leave packet again.
void HandleLeaveRequest(InRaceSession& session)
{
    SessionFrameRecord& frame = MutableSessionFrame;
    const RaceHooks& hooks = GetRaceHooks();
    if (frame.leaveState == LeaveRequested) {
        frame.leaveState = Leaving;
        if (session.replayViewer) {
            RequestSessionExit();
        } else if (hooks.isOnline()) {
            if (hooks.isConnecting()) {
                frame.leaveState = LeaveRequested;
            } else {
                hooks.disconnectFromHost();
                frame.leaveSentMs = GameTime.clockMs;
            }
        } else {
            hooks.raceRequest(RequestVoteEnd);
        }
        return;
    }
    if (frame.leaveState == Leaving && hooks.isOnline() && !hooks.isHost() && !hooks.isConnecting() &&
        GameTime.clockMs - frame.leaveSentMs > LeaveResendMs) {
        hooks.disconnectFromHost();
        frame.leaveSentMs = GameTime.clockMs;
    }
}

// A computer that draws nothing (a dedicated host, graphics off, a quit
// pending) takes the quick-draw road. The log says when a frame first takes
// it and when a frame leaves it, not every frame.
bool IsQuickDrawCase() { return ProgramMode.dedicatedMode != 0 || !ProgramMode.graphicsOn || ProgramMode.quitState != 0; }

void NoteQuickDraw(InRaceSession& session, bool quick)
{
    if (quick == (session.quickDrawing != 0))
        return;
    session.quickDrawing = quick ? 1 : 0;
    LogLine(quick ? "Exit : quick draw" : "Exit : return");
}

} // namespace

void CheckSessionTimeLimit()
{
    const Race* race = MutableSession.race;
    if (!race || !SessionCars.autoKickOn)
        return;
    // The race keeps its time limit in whole minutes; a step is 10 ms.
    constexpr uint32_t StepsPerMinute = 6000;
    if (race->stepCounter > uint32_t(race->qualifyMinutes) * StepsPerMinute)
        MutableSessionCars.autoKickOn = 0;
}

void UpdateSession(InRaceSession* session)
{
    if (!session)
        return;
    CarryOutPendingRequest();
    EndFastForward(*session, 0);
    if (ProgramMode.quitState)
        RequestSessionExit();
    HandleLeaveRequest(*session);
    ChooseViewedCarIfNone(*session);
    if (!session->running) {
        PerformSessionExit(session);
        return;
    }
    RestartReplayIfEnded();
    GetRaceHooks().publishSoundListener(SessionCars.viewedCar, SessionCars.viewMode);
    session->liveControlMs += GameTime.frameStepMs;
    if (session->liveControlMs > MaxLiveControlMs)
        session->liveControlMs = MaxLiveControlMs;
    const int nobodyDrives = IdleSteeringForceIfNobodyDrives(*session);
    MeterFrameTime();
    GetRaceHooks().readControllerControls();
    ReadLookControls(*session);
    PushReplaySeekClock();
    RunDueSteps(*session);
    FinishReplaySeekIfReached();
    if (!nobodyDrives)
        SendSteeringForce(*session);
    if (!session->running)
        return;
    // The trees sway once a frame, whatever number of race steps it held.
    StepTreeShell();
    if (RacePhase == 2)
        CheckSessionTimeLimit();
    const bool quick = IsQuickDrawCase();
    NoteQuickDraw(*session, quick);
    if (quick)
        GetSessionDrawHooks().drawQuickHud(*session);
    else
        GetSessionDrawHooks().drawFrame(*session);
}

float GetSessionFps() { return MutableSessionFrame.fps; }

int GetPendingRaceRequest() { return MutableSessionFrame.pendingRaceRequest; }

void RequestSessionLeave()
{
    if (CurrentSession && MutableSessionFrame.leaveState == LeaveNone)
        MutableSessionFrame.leaveState = LeaveRequested;
}

int GetSessionLeaveState() { return MutableSessionFrame.leaveState; }
