// What the race tells the world of itself and learns of the layout: the
// running lesson, a joining car being placed, the race-side effects of a
// change of the route, and the one-lap race of a configuration that is no
// closed loop.
#include "session/local.h"

namespace {

// A start position ends a drive timed from a standing start: the host no
// longer sanctions wrong-way driving by the start-phase rules.
void EndTimedStart() { MutableSessionCars.autoKickOn = 0; }

// Results made on a layout that has gone no longer stand.
void ClearResultsOfLayout()
{
    if (MutableSession.race)
        ClearRaceResults(*MutableSession.race);
}

// A route marker added to the layout sets the race's start state back.
void ResetStartStateOfRoute()
{
    if (MutableSession.race)
        ResetRaceStartState(*MutableSession.race);
}

// A configuration raced one lap: new races take one lap, and so does
// the race there is.
void SetOneLapRace()
{
    MutableSession.raceLengthSetting = 1;
    if (MutableSession.race)
        MutableSession.race->raceLength = 1;
}

// The scenery catches up with the race's steps; between races it follows
// the game clock.
uint32_t RaceStepCounter()
{
    return MutableSession.race ? MutableSession.race->stepCounter : GameTime.clockMs / 10;
}

} // namespace

void InstallSessionWorldHooks()
{
    WorldRaceHooks hooks = GetWorldRaceHooks();
    hooks.lessonRunning = [] { return GetLessonState() != 0 ? 1 : 0; };
    hooks.lessonSuppliesFinish = LessonSuppliesFinish;
    hooks.startPositionFound = EndTimedStart;
    hooks.layoutCleared = ClearResultsOfLayout;
    hooks.routeMarkerAdded = ResetStartStateOfRoute;
    hooks.placingJoiningCar = [] { return int(SessionCars.placingJoiningCar); };
    hooks.raceOfOneLap = SetOneLapRace;
    hooks.resetCarsForRestart = ResetAllCarsForRestart;
    hooks.raceStepCounter = RaceStepCounter;
    SetWorldRaceHooks(hooks);
}
