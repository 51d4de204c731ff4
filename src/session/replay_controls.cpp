// Playing a single-player replay under the viewer's control: the pause,
// the restart from the replay's first step, and seeking. A replay is only
// ever played forwards, so a seek backwards starts the replay again and
// runs it forward to the target; a seek forwards runs the due steps of
// many frames in one, the frame clock moved so that the seek lands exactly
// on its target at any time scale.
#include <algorithm>

#include "session/local.h"
#include "session/replay_controls.h"

namespace {

// The steps a seek may run in one frame, shared among the cars of the
// race: a frame of a seek never takes much longer than 1024 car steps.
constexpr int32_t SeekCarStepsPerFrame = 1024;
// A seek farther ahead than this shows the busy display while it runs.
constexpr int32_t FastForwardSteps = 100;
// The busy display stays until the drive has run this many steps without
// a seek.
constexpr int32_t BusyDisplaySteps = 50;
// A live drive is kept as a replay only after this many steps.
constexpr int32_t SaveableReplaySteps = 500;

// The pause and the running seek. Lives for the whole run; a session's
// exit and ResetSessionTables set it back.
struct ReplayControlRecord {
    int32_t paused = 0;         // no steps run while set
    int32_t seekTarget = 0;     // the step a running seek makes for
    int32_t pauseAfterSeek = 0; // the pause is set again when the seek ends
    int32_t restartPending = 0; // the replay ended: it starts again next frame
};
ReplayControlRecord Controls;

// The id of the player whose car is viewed; 0 when none.
int ViewedPlayerId()
{
    const Race* race = CurrentRace;
    if (!race || !SessionCars.viewedCar)
        return 0;
    for (int slot = 0; slot < RaceSlotsInUse(*race); ++slot)
        if (race->players[slot].car == SessionCars.viewedCar)
            return race->players[slot].descriptor.playerId;
    return 0;
}

// Every car of the race leaves the session and is freed; the slots stay.
void FreeSessionCars(Race& race)
{
    for (int slot = 0; slot < RaceSlotsInUse(race); ++slot) {
        RacePlayer& player = MutablePlayers(race)[slot];
        if (player.car)
            DetachSessionCar(*player.car);
        FreePlayerSlot(player);
    }
    MutableSessionCars.playerCar = nullptr;
    MutableSessionCars.viewedCar = nullptr;
}

void SetSeeking(int seeking, int viewedPlayerId)
{
    SetSessionReplayState(SessionCars.replay, seeking, viewedPlayerId);
}

// A live drive's restart key: a drive long enough to keep is saved under
// its automatic name and played back at once; a short one goes on.
void PlayLiveDriveReplay(InRaceSession& session)
{
    const ReplayHooks& replay = GetReplayHooks();
    if (!replay.isRecording()) {
        GetRaceHooks().printError("Replay was not being recorded");
        return;
    }
    if (SessionCars.stepCount <= SaveableReplaySteps)
        return;
    replay.finishRecording();
    if (replay.saveAutomatic())
        PlaySavedSprReplay(session);
}

} // namespace

void TogglePause() { Controls.paused = Controls.paused ? 0 : 1; }

void ClearPause() { Controls.paused = 0; }

int IsGamePaused() { return Controls.paused; }

int32_t GetReplaySeekTarget() { return SessionCars.seeking ? Controls.seekTarget : 0; }

int PlaySavedSprReplay(InRaceSession& session)
{
    ClearPause();
    if (Race* race = MutableSession.race)
        FreeSessionCars(*race);
    if (!GetReplayHooks().reopenPlayback() || !CurrentRace) {
        // Nothing is left to show: the session ends rather than run on
        // without a race.
        RequestSessionExit();
        return 0;
    }
    // The replay runs again from its first step: a drift it showed before
    // shows again where it was.
    MutableSessionFrame.seekStop = 0;
    session.controls = PlayerControlState{};
    SetGameKind(GameKindReplay);
    SetupSessionCars(session, 0);
    return 1;
}

void RestartReplay()
{
    InRaceSession* session = CurrentSession;
    if (!session || !CurrentRace)
        return;
    const RaceHooks& hooks = GetRaceHooks();
    if (GameKind != GameKindReplay) {
        PlayLiveDriveReplay(*session);
        return;
    }
    Controls.restartPending = 0;
    hooks.stopGameSound();
    if (!SessionCars.lessonRunning)
        hooks.printNotice("Replay restarted");
    MutableSessionCars.restartingReplay = 1;
    PlaySavedSprReplay(*session);
    MutableSessionCars.restartingReplay = 0;
}

void SeekReplay(int32_t step, int pauseAfter)
{
    const Race* race = CurrentRace;
    if (!CurrentSession || !race || GameKind != GameKindReplay)
        return;
    const int32_t length = GetReplayHooks().playbackLength();
    const int32_t target = std::clamp(step, int32_t(0), std::max(length, int32_t(0)));
    const int32_t now = int32_t(race->stepCounter);
    if (target == now || (MutableSessionFrame.seekStop && target > now))
        return;
    Controls.pauseAfterSeek = pauseAfter ? 1 : 0;
    Controls.seekTarget = target;
    SetSeeking(1, ViewedPlayerId());
    if (target > now) {
        if (target - now > FastForwardSteps)
            BeginFastForward(*CurrentSession);
        ClearPause();
        return;
    }
    RestartReplay();
}

void BeginFastForward(InRaceSession& session)
{
    if (session.busyBackground)
        return;
    if (GetSessionDrawHooks().pushBusyBackground())
        session.busyBackground = 1;
}

void EndFastForward(InRaceSession& session, int sessionEnds)
{
    if (!session.busyBackground)
        return;
    if (!sessionEnds && (ProgramMode.dedicatedMode || SessionCars.seeking || SessionCars.stepCount < BusyDisplaySteps))
        return;
    GetSessionDrawHooks().popBusyBackground();
    session.busyBackground = 0;
}

void FinishReplaySeek()
{
    if (!SessionCars.seeking)
        return;
    Controls.seekTarget = 0;
    SetSeeking(0, 0);
    if (Controls.pauseAfterSeek)
        Controls.paused = 1;
    Controls.pauseAfterSeek = 0;
}

void RequestReplayRestart() { Controls.restartPending = 1; }

void RestartReplayIfEnded()
{
    if (Controls.restartPending)
        RestartReplay();
}

void PushReplaySeekClock()
{
    const Race* race = CurrentRace;
    if (!SessionCars.seeking || !race || GetRaceHooks().isOnline())
        return;
    const int32_t players = std::max(1, RaceSlotsInUse(*race));
    const int32_t distance = std::clamp(Controls.seekTarget - int32_t(race->stepCounter), int32_t(0),
                                        SeekCarStepsPerFrame / players);
    GetRaceHooks().setFramesDueAhead(distance);
}

void FinishReplaySeekIfReached()
{
    const Race* race = CurrentRace;
    if (!SessionCars.seeking)
        return;
    if (MutableSessionFrame.seekStop || !race || int32_t(race->stepCounter) >= Controls.seekTarget)
        FinishReplaySeek();
}

void ResetReplayControls() { Controls = {}; }
