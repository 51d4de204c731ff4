// Cars joining and leaving a running session, driver swaps and car hits;
// the session's player car and viewed car never point at a freed car.
#include <cmath>

#include "session/ai_driver.h"
#include "session/local.h"
#include "session/race_car.h"
#include "session/race_car_start.h"
#include "world/services.h"

// Keeps the record of which car the session drives and which it shows, and changes it as cars
// join, leave or swap drivers. The session's own code writes through this object, while others
// read it through the const reference below. A joining car is loaded, placed, woken in the physics
// set and then considered for driving and viewing. A leaving car is first taken out of its slot,
// the record and the physics set, and freed last. Car hits use the same record to decide whether a
// sound is played.
SessionCarState MutableSessionCars;
const SessionCarState& SessionCars = MutableSessionCars;

namespace {

// Interface sounds of car hits.
constexpr int SoundCarHit = 3;
constexpr int SoundHardCarHit = 4;
constexpr int HardHitKind = 3;
// The car-hit packet: [50][player id][2][0].
constexpr uint8_t CarHitPacketType = 50;
constexpr uint8_t CarHitPacketKind = 2;
// A joining car's lap timing on a layout route starts after the countdown.
constexpr int StepsPerSecond = 100;

// The lowest start position index 0..31 that no other slot uses.
uint8_t LowestFreeStartPosition(const Race& race, const RacePlayer& joining)
{
    bool used[MaxRacePlayers] = {};
    for (int i = 0; i < RaceSlotsInUse(race); ++i) {
        const RacePlayer& other = race.players[i];
        // The joining slot's old index counts as free, and an index outside the table is ignored
        // rather than written past its end.
        if (&other != &joining && other.descriptor.startPosition < MaxRacePlayers)
            used[other.descriptor.startPosition] = true;
    }
    uint8_t index = 0;
    // With 0, 1 and 3 taken the result is 2. The bound keeps the index inside the table even if no
    // free entry is found.
    while (index < MaxRacePlayers - 1 && used[index])
        ++index;
    return index;
}

// A car the session may see: a session runs and a race holds the slot.
int SlotIndexInRace(const RacePlayer& slot)
{
    return CurrentRace ? PlayerSlotIndex(*CurrentRace, slot) : -1;
}

int IsWorldLoaded() { return CurrentWorld && CurrentWorld->ready && !IsWorldLoading(); }

// Which car the session drives and shows after a car joined.
void ChooseCarsAfterJoin(const Race& race, RacePlayer& slot, int inPit)
{
    SessionCarState& cars = MutableSessionCars;
    // During a replay seek a car coming back may only regain the view, if its player was watched
    // before; the player car and the AI driver are left alone.
    if (cars.replay && cars.seeking) {
        if (slot.descriptor.playerId == cars.seekViewedPlayerId)
            cars.viewedCar = slot.car;
    } else if (slot.descriptor.type == PlayerLocal) {
        cars.playerCar = slot.car;
        cars.viewedCar = slot.car;
        SetDefaultInCarView();
    } else if (slot.ai) {
        ResetAiDriverForStart(*slot.ai, inPit ? AiStartPit : AiStartGrid);
    }
    // With a local player in the race the view stays empty until that player's car arrives;
    // otherwise the first car to join is shown.
    if (!cars.viewedCar && !HasLocalPlayer(race))
        cars.viewedCar = slot.car;
}

// The first car in slot order, for a view that lost its car.
CarObject* FirstRaceCar()
{
    const Race* race = CurrentRace;
    for (int i = 0; race && i < RaceSlotsInUse(*race); ++i)
        if (race->players[i].car)
            return race->players[i].car;
    return nullptr;
}

} // namespace

void BeginSessionCars()
{
    MutableSessionCars = {};
    MutableSessionCars.running = 1;
    MutableSessionCars.lessonRunning = GetLessonState() == LessonDriveSetUp ? 1 : 0;
}

void ResetSessionCars() { MutableSessionCars = {}; }

void SetTestDriveRequested(int requested) { MutableSessionCars.testDriveRequested = uint8_t(requested ? 1 : 0); }

void SetSessionReplayState(int replay, int seeking, int seekViewedPlayerId)
{
    MutableSessionCars.replay = static_cast<uint8_t>(replay ? 1 : 0);
    MutableSessionCars.seeking = static_cast<uint8_t>(seeking ? 1 : 0);
    MutableSessionCars.seekViewedPlayerId = static_cast<uint8_t>(seekViewedPlayerId);
}

// Must run while the car still exists, before it is destroyed.
void DetachSessionCar(const CarObject& car)
{
    SessionCarState& cars = MutableSessionCars;
    if (cars.playerCar == &car)
        cars.playerCar = nullptr;
    // The player car was cleared just above if it is the one leaving, so the view falls back to
    // the player's own car or to null, not to the leaving car.
    if (cars.viewedCar == &car)
        cars.viewedCar = cars.playerCar;
    if (PhysicsStep.currentSet)
        RemoveFromObjectSet(*PhysicsStep.currentSet, const_cast<CarObject&>(car));
}

int AddCarToSession(RacePlayer& slot)
{
    Race* race = MutableSession.race;
    const int index = SlotIndexInRace(slot);
    if (!race || index < 0)
        return 0;
    LoadPlayerCar(slot);
    slot.descriptor.flags &= static_cast<uint16_t>(~PlayerLeftRace);
    slot.descriptor.startPosition = LowestFreeStartPosition(*race, slot);
    slot.descriptor.pitStart = 0;
    if (!slot.car)
        return 0;
    // Outside a race session cars join in the pits. In a race they do so too, unless the world is
    // not loaded or a layout supplies the start position.
    const int inPit = !IsRaceSession() || (IsWorldLoaded() && !HasLayoutStartPosition());
    if (inPit)
        slot.descriptor.pitStart = 1;
    // The mark is meant for PlaceCar alone and must be cleared right after it, or later placements
    // would count as joins.
    MutableSessionCars.placingJoiningCar = 1;
    PlaceCar(CurrentSession, index, inPit, 0);
    MutableSessionCars.placingJoiningCar = 0;
    if (PhysicsStep.currentSet)
        WakeObject(*PhysicsStep.currentSet, *slot.car);
    ChooseCarsAfterJoin(*race, slot, inPit);
    if (HasLayoutStartPosition()) {
        // Timing starts at an absolute step: at step 5000 with a countdown of 6 s it begins at
        // 5600.
        SetCarRaceStartStep(*slot.car,
                            static_cast<int32_t>(race->stepCounter) + StepsPerSecond * SessionCars.startCountdown);
        // The slot is marked as a pit start even when the car was placed on a start position; the
        // returned value still tells where it was placed.
        slot.descriptor.pitStart = 1;
    } else if (IsWorldLoaded()) {
        RestartCarLapTiming(*slot.car);
    }
    if (SessionCars.hotLapping)
        GetRaceHooks().voteRestart();
    return inPit;
}

void RemoveCarFromSession(RacePlayer& slot)
{
    if (!SessionCars.running || !slot.car)
        return;
    CarObject* car = slot.car;
    // Emptied first, so that the search for another car to view below cannot find the leaving one.
    slot.car = nullptr;
    const RaceHooks& hooks = GetRaceHooks();
    if (hooks.isOnline() && slot.descriptor.connection < hooks.connectionCount())
        hooks.clearConnectionInRace(slot.descriptor.connection);
    DetachSessionCar(*car);
    // The view is empty here when there was no player car to fall back to; it then moves to the
    // first remaining car, or stays null if none is left.
    if (!SessionCars.viewedCar) {
        MutableSessionCars.viewedCar = FirstRaceCar();
        SelectView(ViewTrackCamera);
    }
    // The leaving car may have been the one that kept a row provisional, so the results are looked
    // at again.
    if (Race* race = MutableSession.race; race && RacePhase == 1 && !HasLayoutStartPosition())
        ScheduleResultsSend(*race);
    FreeAiDriver(slot.ai);
    slot.ai = nullptr;
    // Freed last, once the slot, the session record and the physics set have let go of it.
    DestroyRaceCar(car);
}

void ReleasePlayerCar()
{
    SessionCarState& cars = MutableSessionCars;
    if (!cars.running || !CurrentRace || !cars.playerCar)
        return;
    // Needs the pointer that the next line clears. The car itself stays in the race, and the
    // viewed car does not change.
    ClearCarLocalControl(*cars.playerCar);
    cars.playerCar = nullptr;
    SelectView(ViewTrackCamera);
}

void TakeOverPlayerCar(RacePlayer& slot)
{
    if (!slot.car)
        return;
    SessionCarState& cars = MutableSessionCars;
    cars.playerCar = slot.car;
    SetCarLocalControl(*slot.car);
    cars.viewedCar = slot.car;
    SetDefaultInCarView();
    // Run after the car has become the player car, so the script's commands find it in place. A
    // car without a script file passes silently.
    if (const char* code = GetCarCode(slot.carBlock.carName))
        RunScript(code);
    // The new driver drives on the set-up the slot has selected: the car
    // takes it as its current set-up.
    LinkCarToSlot(*slot.car, slot.carBlock);
    ApplySetup(*slot.car, 1);
}

void OnCarHitPacket(const CarObject& car, int kind)
{
    if (&car == SessionCars.viewedCar)
        GetRaceHooks().playInterfaceSound(kind == HardHitKind ? SoundHardCarHit : SoundCarHit);
}

// One metre is 65536 raw units. The values are widened to double before the subtraction, so
// distant points cannot overflow; differences of 3 m and 4 m give 25.
double SquaredMetresBetween(const FixedVector& a, const FixedVector& b)
{
    const double dx = (double(a.x.raw) - double(b.x.raw)) / 65536.0;
    const double dy = (double(a.y.raw) - double(b.y.raw)) / 65536.0;
    const double dz = (double(a.z.raw) - double(b.z.raw)) / 65536.0;
    return dx * dx + dy * dy + dz * dz;
}

// Finds the car that was hit from the point alone, then plays the sound and queues the packet for
// it.
void ReportCarHitAt(const FixedVector& point, float radius)
{
    const Race* race = CurrentRace;
    if (!race)
        return;
    int nearest = -1;
    double nearestDistance = 0;
    for (int i = 0; i < RaceSlotsInUse(*race); ++i) {
        const CarObject* car = race->players[i].car;
        if (!car)
            continue;
        const FixedVector at = ViewRaceCar(*car).position;
        const double distance = std::sqrt(SquaredMetresBetween(at, point));
        // The car's own radius widens the reach: with a hit radius of 1 m and a car radius of 2 m,
        // a car 2.5 m away counts. Among several the closest wins, and on a tie the lower slot.
        if (distance < radius + GetCarRadius(*car) && (nearest < 0 || distance < nearestDistance)) {
            nearest = i;
            nearestDistance = distance;
        }
    }
    if (nearest < 0)
        return;
    const RacePlayer& slot = race->players[nearest];
    // Hits on cars of other player types end here, without sound or packet.
    if (slot.descriptor.type != PlayerLocal && slot.descriptor.type != PlayerAi)
        return;
    const RaceHooks& hooks = GetRaceHooks();
    if (slot.car == SessionCars.viewedCar)
        hooks.playInterfaceSound(SoundCarHit);
    // A replay of a race plays the sound but queues nothing.
    if (!(SessionCars.replay && GameKind == GameKindRacing)) {
        const uint8_t packet[4] = {CarHitPacketType, slot.descriptor.playerId, CarHitPacketKind, 0};
        hooks.queueGamePacket(packet, 4);
    }
}
