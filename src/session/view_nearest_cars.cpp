// The cars nearest the view. Online, before every step, the session lists
// the four cars nearest the viewed car, or nearest the free camera among
// the cars the last frame drew; the car step simulates a remote car on the
// list in full while it is near the viewed car, and one off it more simply.
#include "session/local.h"

namespace {

// The list made again from a point: every car of the race's slots but the
// one left out (with drawnOnly, only the cars the last frame drew).
void ListNearestCars(InRaceSession& session, const FixedVector& from, const CarObject* leftOut, bool drawnOnly)
{
    session.nearestCars = {};
    if (!CurrentRace)
        return;
    const Race& race = *CurrentRace;
    const int inUse = RaceSlotsInUse(race);
    for (int slot = 0; slot < inUse; ++slot) {
        const CarObject* car = race.players[slot].car;
        if (!car || car == leftOut || (drawnOnly && !car->drawing.drawn))
            continue;
        InsertNearestCar(session.nearestCars, *car, float(SquaredMetresBetween(car->position, from)));
    }
}

} // namespace

void InsertNearestCar(NearestCarList& list, const CarObject& car, float squaredDistance)
{
    int at = 0;
    while (at < list.count && list.squaredDistances[at] < squaredDistance)
        ++at;
    if (at >= NearestCarCount)
        return;
    const int last = list.count < NearestCarCount ? list.count : NearestCarCount - 1;
    for (int i = last; i > at; --i) {
        list.cars[i] = list.cars[i - 1];
        list.squaredDistances[i] = list.squaredDistances[i - 1];
    }
    list.cars[at] = &car;
    list.squaredDistances[at] = squaredDistance;
    if (list.count < NearestCarCount)
        ++list.count;
}

void FindNearestCarsToCamera()
{
    if (!CurrentSession)
        return;
    FixedVector camera;
    if (GetSessionDrawHooks().cameraPosition(camera))
        ListNearestCars(*CurrentSession, camera, nullptr, true);
    else
        CurrentSession->nearestCars = {};
}

void FindNearestCarsToCar(const CarObject& car)
{
    if (CurrentSession)
        ListNearestCars(*CurrentSession, car.position, &car, false);
}

void KeepNearestCars(InRaceSession& session)
{
    session.nearestCars = {};
    if (CurrentSession != &session)
        return;
    if (session.freeCamera)
        FindNearestCarsToCamera();
    else if (const CarObject* viewed = GetSessionViewedCar(session))
        FindNearestCarsToCar(*viewed);
}
