// The race's one door to the car record: the fields it reads and marks.
#include "session/race_car.h"

#include "world/services.h"

// Gives the race a flat copy of a car's state and direct access to the few parts it may change:
// the result state, the set-up and colour pointers, the path follower and the car's life. The view
// is filled at the call and does not follow the car, so code that needs later values takes a new
// one; only its short code is a pointer.
RaceCarView ViewRaceCar(const CarObject& car)
{
    RaceCarView view;
    view.position = car.position;
    view.settled = car.step.settleCounter >= 100;
    view.pathNode = car.follower ? car.follower->position : -1;
    view.lapsDone = car.race.lapCount;
    view.timingState = car.race.timingState;
    view.stopped = car.race.stopped;
    // Counted on the car's own clock: stopped at step 500 and viewed at step 650 gives 150. A
    // moving car gives 0, not a count from an older stop.
    view.stoppedSteps = car.race.stopped ? car.race.stepCounter - car.race.stopStep : 0;
    view.remote = car.net.remote;
    view.garageHeld = car.step.held;
    view.shortCode = car.data.shortCode;
    view.addedMass = car.tuning.appliedMass;
    view.restriction = car.tuning.appliedRestriction;
    view.stepCounter = car.race.stepCounter;
    view.gearboxKind = car.data.gearboxKind;
    view.steering = car.step.steerAngle;
    return view;
}

CarResultState& GetCarResult(CarObject& car) { return car.race.result; }
const CarResultState& GetCarResult(const CarObject& car) { return car.race.result; }

void LinkCarToSlot(CarObject& car, PlayerCarBlock& block)
{
    // Pointers into the slot's block, not copies, so the block must stay in place while the car
    // uses it.
    car.data.setup = &block.setup;
    car.data.colour = &block.colours;
}

void DestroyRaceCar(CarObject* car)
{
    if (!car)
        return;
    // DestroyCar needs the whole object, so the memory is freed after it. The caller's pointer is
    // not cleared here.
    DestroyCar(*car);
    delete car;
}

void ResetRaceCarFollower(CarObject& car)
{
    if (car.follower)
        ResetPathFollower(*car.follower);
}
