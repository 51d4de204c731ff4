// Loading a player's car and placing it on its start or pit place: the
// building blocks of a drive start, a join and a pit return.
#include <algorithm>
#include <cstdio>

#include "session/ai_driver.h"
#include "session/local.h"
#include "session/race_car.h"
#include "session/race_car_start.h"
#include "world/services.h"

namespace {

// Grid places lie this many path nodes apart.
constexpr int NodesPerGridPlace = 10;

// The slot has to be an element of race.players itself, because the index is its distance from the
// start of that array; a reference to a copy has no valid index. Callers get -1 for a distance
// outside 0 to MaxRacePlayers - 1.
int SlotIndexOf(const Race& race, const RacePlayer& slot)
{
    const auto index = &slot - race.players.begin();
    return index >= 0 && index < MaxRacePlayers ? static_cast<int>(index) : -1;
}

// A car driven by another computer or by a multiplayer replay.
int IsRemoteSlot(const RacePlayer& slot)
{
    // In a replay of the racing kind each slot counts as remote, whatever type its descriptor
    // holds.
    const bool multiplayerReplay = SessionCars.replay && GameKind == GameKindRacing;
    return multiplayerReplay || slot.descriptor.type == PlayerRemote || slot.descriptor.type == PlayerRemoteAi;
}

// A lesson's AI drivers get skill 4, 2 and then 0 by slot.
int AiSkillForSlot(const Race& race, int slotIndex)
{
    // Slot 0 gives 2 * (2 - 0) = 4 and slot 2 gives 0; slot 3 would give -2, which the lower bound
    // raises to 0.
    if (SessionCars.lessonRunning)
        return std::max(0, 2 * (2 - slotIndex));
    return race.aiSkill;
}

// The car's script, its AI driver: what a car this computer drives gets
// once it is loaded.
void PrepareOwnCar(Race& race, RacePlayer& slot, const char* carCode)
{
    if (slot.car->net.remote || GameKind == GameKindReplay)
        return;
    if (slot.descriptor.type == PlayerLocal)
        RunScript(carCode);
    else if (slot.descriptor.type == PlayerAi)
        slot.ai = CreateAiDriver(*slot.car, AiSkillForSlot(race, SlotIndexOf(race, slot)));
}

} // namespace

// Returns 1 only once the new car is in the slot. An unknown car name returns before the old car
// is touched, so the slot keeps it; the later failures come after the slot has been freed.
int LoadPlayerCar(RacePlayer& slot)
{
    const char* carCode = GetCarCode(slot.carBlock.carName);
    if (!carCode)
        return 0;
    // The old car leaves the session while the slot still points to it, so this has to come before
    // FreePlayerSlot.
    if (slot.car)
        DetachSessionCar(*slot.car);
    FreePlayerSlot(slot);
    CarObject* car = CreateSlotCar(slot, carCode, IsRemoteSlot(slot));
    if (!car) {
        char text[96];
        std::snprintf(text, sizeof text, GetText(TX_3a_x_noldcr), slot.descriptor.name);
        GetRaceHooks().printError(text);
        if (SessionCars.running && CurrentRace)
            MutableSession.race->fromGrid = 0;
        return 0;
    }
    // The session or its race may be gone by the time the car is created. The slot does not hold
    // the new car yet, so it is destroyed here or nothing would own it.
    if (!SessionCars.running || !CurrentRace) {
        DestroyRaceCar(car);
        return 0;
    }
    // PrepareOwnCar reads the car through the slot without a null check, so the slot is filled
    // first.
    slot.car = car;
    PrepareOwnCar(*MutableSession.race, slot, carCode);
    SetCarPathFlag(slot);
    return 1;
}

// Works the flag out afresh and writes 0 as well as 1, so a repeated call also switches the rubber
// off after the option or the path has changed.
void SetCarPathFlag(RacePlayer& slot)
{
    if (!slot.car)
        return;
    // "Update Path": 0 off, 1 the local player's car, 2 every car.
    constexpr int UpdateEveryCar = 2;
    const int option = Settings.updatePath;
    const bool lays = option != 0 && !SessionCars.replay && GetKnowledgePath() &&
                      (option == UpdateEveryCar || slot.descriptor.type == PlayerLocal);
    SetCarLaysRubber(*slot.car, lays ? 1 : 0);
}

// Returns 0 with position and heading untouched when the path is unusable; GetCarStartPosition
// relies on this to keep the place it already has.
int GetPathGridPosition(FixedVector& position, float& heading, int number)
{
    const Path* path = GetCurrentPath();
    if (!path || path->nodeCount <= 0 || static_cast<int>(path->nodes.size()) < path->nodeCount)
        return 0;
    const int startNode = GetPathFinishNode(*path);
    if (startNode < 0 || startNode >= path->nodeCount)
        return 0;
    // Places count backwards from the finish node, and % keeps the sign of a negative number. With
    // 400 nodes, finish node 5 and number 2, 5 - 20 = -15 becomes node 385.
    int index = (startNode - NodesPerGridPlace * number) % path->nodeCount;
    if (index < 0)
        index += path->nodeCount;
    const PathNode& node = path->nodes[static_cast<size_t>(index)];
    // Across the road: the node's right-hand normal (dy, -dx).
    const double across = (static_cast<double>(node.leftEdge) + node.rightEdge) * 0.25;
    // A positive offset moves the place to the right. Edge values of -6 and 4 give -2 * 0.25 =
    // -0.5, half a metre to the left of the node's centre.
    position = node.centre;
    position.x = position.x + FixedFromMetres(node.direction.y * across);
    position.y = position.y + FixedFromMetres(-node.direction.x * across);
    heading = static_cast<float>(ComputeAtan2(-node.direction.x, node.direction.y));
    return 1;
}

// Later sources override earlier ones: the world's place for the number, then the hot-lap place,
// then the follower search, which therefore starts from the final position.
void GetCarStartPosition(InRaceSession*, FixedVector& position, float& heading, int number, CarObject* car,
                         int joinRunning)
{
    position = {};
    heading = 0;
    Race* race = MutableSession.race;
    // The race's start table keeps each number's own start place, also
    // when a layout's start position takes the car elsewhere.
    FixedVector regular;
    if (CurrentWorld)
        GetStartPosition(*CurrentWorld, position, heading, number, 0, &regular);
    if (race && number >= 0 && number < MaxRacePlayers)
        race->startTable[number] = regular;
    // A hot lap ignores the number: the layout's start point wins, else the path's finish node,
    // and without a usable path the world's place stays.
    if (race && race->hotLapOption) {
        FixedVector layoutPoint;
        float layoutHeading = 0;
        if (GetLayoutStartPoint(layoutPoint, &layoutHeading)) {
            position = layoutPoint;
            heading = layoutHeading;
        } else {
            GetPathGridPosition(position, heading, 0);
        }
    }
    if (car && car->follower && GetCurrentPath() && !joinRunning)
        FindFollowerPosition(*car->follower, position, 0);
}

void GetCarPitPosition(InRaceSession*, FixedVector& position, float& heading, int number, CarObject* car,
                       int joinRunning)
{
    position = {};
    heading = 0;
    if (CurrentWorld)
        GetPitPosition(*CurrentWorld, position, heading, number, car, joinRunning);
}

void PlaceCar(InRaceSession* session, int slotIndex, int inPit, int joinRunning)
{
    Race* race = MutableSession.race;
    if (!race || slotIndex < 0 || slotIndex >= RaceSlotsInUse(*race) || !race->players[slotIndex].car)
        return;
    RacePlayer& slot = MutablePlayers(*race)[slotIndex];
    CarObject& car = *slot.car;
    // The follower is reset before the place is looked up, since GetCarStartPosition may set it
    // again from the new position.
    ResetCarFollower(car);
    CarPlacement placement;
    const int number = slot.descriptor.startPosition;
    if (inPit)
        GetCarPitPosition(session, placement.position, placement.heading, number, &car, joinRunning);
    else
        GetCarStartPosition(session, placement.position, placement.heading, number, &car, joinRunning);
    placement.raceStep = static_cast<int32_t>(race->stepCounter);
    placement.aidFlags = slot.descriptor.flags;
    // Only a local player's car with a limiter, placed in the pit, gets a limit; otherwise the
    // placement keeps its default.
    if (inPit && slot.descriptor.type == PlayerLocal && CarHasPitLimiter(car))
        placement.pitSpeedLimit = GetLowestSpeedLimit();
    placement.markFinished = IsRaceSession() && !HasLayoutStartPosition() && RaceResultRows(*race) > 0;
    placement.fuelPercent = slot.descriptor.pitStrategy[0];
    ResetCarOnPlace(car, placement);
}

void ReturnCarToPit(InRaceSession* session, int slotIndex)
{
    Race* race = MutableSession.race;
    if (!race || slotIndex < 0 || slotIndex >= RaceSlotsInUse(*race) || !race->players[slotIndex].car)
        return;
    RacePlayer& slot = MutablePlayers(*race)[slotIndex];
    // The distance report has to go out before PlaceCar resets the car.
    GetRaceHooks().sendCarDistanceReport(*slot.car);
    PlaceCar(session, slotIndex, 1, 0);
    RestartCarLapTiming(*slot.car);
    if (PhysicsStep.currentSet)
        WakeObject(*PhysicsStep.currentSet, *slot.car);
    // The AI driver restarts last, when its car already stands in the pit with its lap timing
    // restarted.
    if (slot.ai)
        ResetAiDriverForStart(*slot.ai, AiStartPit);
}
