// What a drive start, a join and a pit return do to a car record.
#include "session/race_car_start.h"

#include <cstring>

#include "session/car_race.h"
#include "session/race_car.h"
#include "world/services.h"

// Builds a slot's car and makes it ready for a drive. CreateSlotCar links the car to the slot's
// car block only after its data has loaded; on failure it frees the car and returns null. It does
// not store the new car in the slot, which is left to the caller. ResetCarOnPlace then takes an
// existing car through clocks, race state, place, engine and fuel in that order.
CarObject* CreateSlotCar(RacePlayer& slot, const char* carCode, int remote)
{
    auto* car = new CarObject;
    ConstructCar(*car);
    car->net.remote = remote ? 1 : 0;
    // A full plate text has no ending zero, so it is copied by size and not as a string.
    std::memcpy(car->data.plateText, slot.descriptor.plate, sizeof car->data.plateText);
    if (!LoadCarData(*car, carCode, slot.descriptor.figure, -1, &slot.carBlock.setup, -1, &slot.carBlock.colours)) {
        DestroyRaceCar(car);
        return nullptr;
    }
    LinkCarToSlot(*car, slot.carBlock);
    char skin[17];
    ColourConfigName(slot.carBlock.colours, skin);
    SetCarSkinName(*car, skin, &slot);
    CarSetHelmetSkin(*car, slot.descriptor.helmetSkin);
    return car;
}

void ResetCarFollower(CarObject& car)
{
    if (car.follower)
        ResetPathFollower(*car.follower);
}

void ResetCarOnPlace(CarObject& car, const CarPlacement& placement)
{
    car.race.stepCounter = placement.raceStep;
    car.net.lastRecordStep = placement.raceStep;
    ApplyPlayerAids(car, placement.aidFlags);
    car.lap.telemetryState = 0;
    ResetRaceState(car);
    SetCarPosition(car, placement.position);
    SetCarStartPoint(car);
    ResetCar(car, placement.heading, 0, 1);
    StartEngineAtIdle(car.engine);
    // The field is one byte: without the clamp a limit of 300 would wrap to 44.
    car.race.pitSpeedLimit = static_cast<uint8_t>(Clamp(placement.pitSpeedLimit, 0, 255));
    // Set after ResetRaceState, so that the mark belongs to the new drive; IsCarStillRacing then
    // gives 0 for this car.
    if (placement.markFinished)
        car.race.result.finished = 1;
    // The fuel comes before the mass properties, so that they are worked out with the new load.
    SetFuelPercent(car, placement.fuelPercent);
    UpdateCarMassProperties(car);
    ClearCarName(car);
}

void RestartCarLapTiming(CarObject& car) { StartCarLapTiming(car); }

void SetCarRaceStartStep(CarObject& car, int32_t step) { car.race.raceStartStep = step; }

void SetCarLaysRubber(CarObject& car, int lays) { car.route.laysRubber = lays ? 1 : 0; }

int CarHasPitLimiter(const CarObject& car) { return (car.data.dataFlags & CarDataPitLimiter) ? 1 : 0; }

float GetCarRadius(const CarObject& car) { return car.radius; }

int IsCarStillRacing(const CarObject& car)
{
    // One failed condition is enough: a finished car, one with a pit state other than 0 or a
    // stopped one does not count as racing, which lets a restart vote through sooner.
    return !car.race.result.finished && car.race.pitState == 0 && !IsCarStopped(car);
}
