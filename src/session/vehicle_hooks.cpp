// What the race session tells the cars: the race's cars and step counter,
// the hot lap, the lesson's watched car, hits near objects and the ground.
#include "session/local.h"

namespace {

// The cars of the slots in use, as many as the caller has room for.
int RaceSlotCars(CarObject** slots, int capacity)
{
    if (!CurrentRace)
        return 0;
    const Race& race = *CurrentRace;
    const int inUse = RaceSlotsInUse(race);
    const int count = capacity < inUse ? capacity : inUse;
    // Read straight from the slot table: each slot's own look-up would
    // count the slots in use again after every car stored.
    for (int slot = 0; slot < count; slot++)
        slots[slot] = race.players[slot].car;
    return count;
}

// The first slot in use whose car is the car; -1 when none is.
int RaceSlotOfCar(const CarObject& car)
{
    if (!CurrentRace)
        return -1;
    const Race& race = *CurrentRace;
    const int inUse = RaceSlotsInUse(race);
    for (int slot = 0; slot < inUse; slot++)
        if (race.players[slot].car == &car)
            return slot;
    return -1;
}

int PlayerIdOfSlot(int slot)
{
    if (!CurrentRace || slot < 0 || slot >= RaceSlotsInUse(*CurrentRace))
        return -1;
    return CurrentRace->players[slot].descriptor.playerId;
}

CarViewState SessionViewState()
{
    CarViewState view;
    view.noSimulation = ProgramMode.dedicatedMode != 0 ? 1 : 0;
    if (CurrentSession) {
        view.viewedCar = GetSessionViewedCar(*CurrentSession);
        view.freeCamera = CurrentSession->freeCamera;
    }
    // The views from above and from the track's cameras show every car
    // closely.
    view.everyCarSimulated = ViewMode == ViewHeli || ViewMode == ViewTrackCamera ? 1 : 0;
    return view;
}

bool IsAmongNearestCars(const NearestCarList& list, const CarObject& car)
{
    for (int i = 0; i < list.count && i < NearestCarCount; ++i)
        if (list.cars[i] == &car)
            return true;
    return false;
}

// The viewed car is shown in detail, and online every car a view has seen
// (its drawing marks it) and every car of the list of the cars nearest the
// view; the layout editor may keep a car simulated.
int CarViewRank(const CarObject& car)
{
    if (!CurrentSession)
        return 0;
    int rank = car.remoteRecord.keepSimulated ? CarKeptSimulated : 0;
    if (GetSessionViewedCar(*CurrentSession) == &car || car.drawing.seen)
        rank |= CarShownInDetail;
    if (IsAmongNearestCars(CurrentSession->nearestCars, car))
        rank |= CarShownInDetail | CarAmongNearest;
    return rank;
}

} // namespace

void InstallSessionVehicleHooks()
{
    CarRaceHooks race = GetCarRaceHooks();
    race.raceRunning = [] { return CurrentRace != nullptr; };
    race.raceSlotCars = RaceSlotCars;
    race.raceSlotOfCar = RaceSlotOfCar;
    race.raceStepCounter = [] { return CurrentRace ? GetRaceStepCounter(*CurrentRace) : int32_t(0); };
    race.playerIdOfSlot = PlayerIdOfSlot;
    race.isHotLapTimed = [] { return CurrentRace && IsHotLapTimed(*CurrentRace) ? 1 : 0; };
    race.invalidateHotLap = [](int reason) {
        if (CurrentRace)
            InvalidateHotLap(*CurrentRace, reason);
    };
    race.lessonWatchedCar = []() -> const CarObject* { return LessonWatchedCar; };
    race.checkLessonCarStopped = CheckLessonCarStopped;
    race.reportCarHitAt = ReportCarHitAt;
    race.groundHeight = GetGroundHeight;
    race.viewState = SessionViewState;
    race.carViewRank = CarViewRank;
    SetCarRaceHooks(race);

    InstallCarRaceStepHooks();
}
