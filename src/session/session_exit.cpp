// The session's exit, in the frame after its running flag was cleared:
// the time scale back to 1, recording stopped, the temporary replay
// deleted, a replay's race and world freed, the cars and AI drivers reset
// and freed with the laid rubber saved, the end of the session told, the
// world's session data cleared, and the session freed.
#include <cstdio>

#include "platform/files.h"
#include "session/ai_driver.h"
#include "session/local.h"

namespace {

void DeleteTemporaryReplay(InRaceSession& session)
{
    if (!session.temporaryReplay[0])
        return;
    char path[64];
    std::snprintf(path, sizeof path, "data\\spr\\%s.spr", session.temporaryReplay);
    platform::RemoveFile(path);
    session.temporaryReplay[0] = 0;
}

// A replay's race and world are its own: both go with it.
void FreeRaceAndWorld()
{
    FreeCurrentRace();
    FreeWorld();
}

// Every AI driver starts again at the next drive, and rubber laid on the
// path in this session is kept in its file.
void ResetDriversAndSaveRubber()
{
    if (CurrentRace) {
        for (int slot = 0; slot < RaceSlotsInUse(*CurrentRace); ++slot)
            if (AiDriver* ai = MutableSession.race->players[slot].ai)
                ResetAiDriverForStart(*ai, AiStartGrid);
    }
    SaveChangedPathKnowledge();
}

} // namespace

// Every car's path follower starts again at the next drive.
void ResetAllCarsForRestart()
{
    if (!CurrentRace)
        return;
    for (int slot = 0; slot < RaceSlotsInUse(*CurrentRace); ++slot)
        if (CarObject* car = GetRaceSlotCar(*CurrentRace, slot))
            ResetRaceCarFollower(*car);
}

void PerformSessionExit(InRaceSession* session)
{
    LogLine("Exit : clean up");
    GetRaceHooks().stopGameSound();
    MutableSessionFrame.seekStop = 0;
    ResetReplayControls();
    SetTimeScale(1.0f);
    StopSessionRecordingIfAny();
    DeleteTemporaryReplay(*session);
    if (session->backgroundReplay || session->replayViewer) {
        FreeRaceAndWorld();
        MutableSession.gameKind = 1;
    }
    ResetAllCarsForRestart();
    ResetDriversAndSaveRubber();
    if (CurrentWorld)
        FreeWorldFigures(*CurrentWorld);
    MutableSession.session = nullptr;
    if (CurrentRace) {
        FreePlayerCars(*CurrentRace);
        char notice[64];
        std::snprintf(notice, sizeof notice, "The %s has ended", GetSessionKindText());
        GetRaceHooks().printNotice(notice);
    }
    GetSessionDrawHooks().sessionEnded(ViewMode);
    EndFastForward(*session, 1);
    ClearCurrentObjectSet();
    // Nobody drives any more: the wheel is let go, the tracker's data stops.
    if (Settings.controlType == 1)
        GetSessionInputHooks().idleForceFeedback();
    StopHeadTracking();
    FreeRacingLineDisplay();
    MutableSessionDisplayWords().racingLine = 0;
    LogLine("Exit : delete");
    delete session;
    MutableSessionFrame = {};
    ResetSessionCars();
}
