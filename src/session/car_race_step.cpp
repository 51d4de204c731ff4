// The race's part in a car's step: what the car step asks of the race at
// each point of a car's 10 ms step, installed into the vehicle's per-car
// race hooks.
#include "session/local.h"

namespace {

// After the stopped state: a local car that started moving is watched for
// a false start, then a car with a slot runs its pit lane and, for its
// requests, its timed messages.
void RaceBeforeDriverAids(CarObject& car, int slot, float dt, int stoppedChanged)
{
    if (stoppedChanged && !car.race.stopped && !car.net.remote) {
        const int movingSlot = GetPlayerSlotOfCar(car);
        if (movingSlot >= 0)
            CheckFalseStartOnMoving(car, movingSlot);
    }
    if (slot >= 0)
        UpdatePitLane(car, slot, dt, stoppedChanged);
}

void RacePlayerRequests(CarObject& car, int slot)
{
    if (!GetCarRaceNetHooks().isNetworkHold())
        RunTimedRaceMessages(car, slot);
}

// A lost local car: reported to a host that forbids resets, else reset.
void RaceCarLost(CarObject& car)
{
    if (car.net.remote || car.step.lost != 1)
        return;
    if (GetCarNetHooks().isOnline() && !(GetCarRaceNetHooks().hostRules() & ResetsAllowed)) {
        SendCarValue(car, 2);
        car.step.lost = 2;
    } else {
        RequestCarReset(car, 0);
    }
}

void RaceAfterMove(CarObject& car, int slot, float dt, int fullStep)
{
    if (slot >= 0)
        CheckTrackPosition(car, slot);
    UpdateCarViewAndRoute(car, dt, fullStep);
}

} // namespace

void InstallCarRaceStepHooks()
{
    CarRaceStepHooks hooks;
    hooks.beforeDriverAids = RaceBeforeDriverAids;
    hooks.playerRequests = RacePlayerRequests;
    hooks.carLost = RaceCarLost;
    hooks.resetRequested = [](CarObject& car) { RequestCarReset(car, 1); };
    hooks.afterMove = RaceAfterMove;
    SetCarRaceStepHooks(hooks);
    // The green light starts the lap timing the world once started itself.
    WorldRaceHooks worldRace = GetWorldRaceHooks();
    worldRace.startGiven = StartLapTimingOfRaceCars;
    SetWorldRaceHooks(worldRace);
}

void StartLapTimingOfRaceCars()
{
    CarObject* cars[MaxStartPlaces] = {};
    const int count = GetCarRaceHooks().raceSlotCars(cars, MaxStartPlaces);
    for (int slot = 0; slot < count; slot++)
        if (cars[slot])
            StartCarLapTiming(*cars[slot]);
}
