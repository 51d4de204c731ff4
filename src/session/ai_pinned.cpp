// The AI driver's watch for a car held against another car or a wall, or
// in the run-off: a car that drives and does not move while it touches one
// backs away at once instead of pushing until its trail calls it stuck;
// and a wedged car backs away no faster than it may be put back.
#include <cmath>

#include "session/ai_driver_record.h"
#include "session/local.h"

namespace {

// A surface whose normal rises less steeply than this (the z component of
// the unit normal) is a wall, a barrier or a bank's face, not ground the
// car may rest its body on.
constexpr float WallNormalUp = 0.7f;

// Whether one of the car's body points touches another car, or a wall.
bool BodyTouchesObstacle(const CarObject& car)
{
    for (int p = 0; p < car.pointCount; p++) {
        const ContactPoint& point = car.points[p];
        if (point.contact == 0)
            continue;
        if (point.query.hitBody || std::fabs(point.query.hitNormal.z) < WallNormalUp)
            return true;
    }
    return false;
}

// Whether a body point of another car of the race presses on the car: the
// contact is found from the pressing car's points only, so a car pinned by
// another's nose in its side sees nothing of its own.
bool PressedByOtherCar(const CarObject& car, const AiRaceView& view)
{
    for (int slot = 0; slot < view.slotCount; slot++) {
        const CarObject* other = view.cars[slot];
        if (!other || other == &car)
            continue;
        for (int p = 0; p < other->pointCount; p++)
            if (other->points[p].contact != 0 && other->points[p].query.hitBody == &car)
                return true;
    }
    return false;
}

// Whether the car drives: racing in a forward gear with its engine running
// and off the brake, and not stopped for its pit work. A car that brakes
// waits on purpose (behind a car that stands in its way) and is not pinned.
bool DrivesOn(const AiDriver& ai)
{
    const CarObject& car = *ai.car;
    return ai.state == AiRacing && !IsCarInPitStop(car) && car.engine.running &&
           car.step.gear >= AiFirstGear && car.inputs.words[InputBrake] == 0;
}

} // namespace

int AiWatchPinned(AiDriver& ai, const AiRaceView& view)
{
    const CarObject& car = *ai.car;
    if (view.paused)
        return 0;
    const bool beside = AiStuckBesideTheRoad(ai) != 0;
    const float speed = AiCarSpeed(car);
    const bool slow = beside ? AiHeadwaySpeed(car) < AiPinnedSpeed && speed < AiPinnedSlideSpeed : speed < AiPinnedSpeed;
    if (!DrivesOn(ai) || !slow) {
        ai.pinnedSteps = 0;
        return 0;
    }
    // A bounce may part the cars for a step or two while one still holds
    // the other: a step without a touch keeps the count where it was.
    if (!beside && !BodyTouchesObstacle(car) && !PressedByOtherCar(car, view))
        return 0;
    if (++ai.pinnedSteps < AiPinnedSteps)
        return 0;
    ai.pinnedSteps = 0;
    return 1;
}

void AiBackAwaySlowWhileWedged(AiDriver& ai, const AiRaceView& view, float speed)
{
    if (!ai.wedged || !view.resetsAllowed || speed < AiWedgedBackingSpeed)
        return;
    ai.throttleTarget = 0;
    ai.brakeTarget = 1;
}
