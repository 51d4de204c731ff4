// What the AI drivers see of the loaded world and the current race in a
// step, gathered in one place so the driving code reads plain values.
#include "session/ai_driver_record.h"
#include "session/local.h"

namespace {

// One draw of the simulation's random value, which the world keeps with
// the start delay and the wind, so a race with AI drivers stays the same
// on every computer that runs it.
uint16_t DrawWorldRandom() { return CurrentWorld ? StepWorldRandom(*CurrentWorld) : uint16_t(0); }

// The garage place of the car's race slot: its pit box, else its start
// place.
bool SlotPitPlace(const CarObject& car, FixedVector& place, float& heading)
{
    const int slot = GetPlayerSlotOfCar(car);
    if (!CurrentWorld || slot < 0)
        return false;
    GetPitPosition(*CurrentWorld, place, heading, slot, nullptr, 1);
    return true;
}

// One pit box's place. The boxes are read in order, so only those up to
// it are: a driver reads its box each step of its drive to it, and the view
// holds no box.
bool ReadPitBox(int index, FixedVector& place)
{
    if (index < 0 || index >= MaxRacePlayers)
        return false;
    FixedVector boxes[MaxRacePlayers];
    if (GetCarRaceLogicHooks().pitBoxes(boxes, index + 1) <= index)
        return false;
    place = boxes[index];
    return true;
}

void GatherWorld(AiRaceView& view)
{
    view.pathWorld = CurrentPathWorld();
    if (!CurrentWorld)
        return;
    const World& world = *CurrentWorld;
    view.pathWorld.currentPath = world.racingPath;
    view.configuration = world.configuration;
    view.reversed = world.reversed;
    view.startLightPhase = world.startLightState;
    view.timingPointCount = GetCheckpointCount(world);
    view.pitSpeedLimit = PitLaneSpeedLimit(world);
    view.pitBoxCount = GetCarRaceLogicHooks().pitBoxCount();
    view.pitBox = ReadPitBox;
    if (world.startGrid) {
        view.hasStartGrid = 1;
        view.startGridHeading = GetGridHeading(*world.startGrid, 0);
    }
    view.pitPlace = SlotPitPlace;
    view.drawRandom = DrawWorldRandom;
}

// The lap (s) the slot's driver runs alone on this road: the AI's own
// knowledge lap, or a player's best lap so far; 0 unknown.
float PaceLap(const RacePlayer& player)
{
    if (player.ai)
        return player.ai->mainKnowledge.lapTime;
    const int32_t best = player.car ? player.car->race.result.bestLap : 0;
    return best > 0 ? float(best) / 100 : 0.0f;
}

void GatherRace(AiRaceView& view)
{
    if (!CurrentRace)
        return;
    const Race& race = *CurrentRace;
    view.raceSession = IsRaceSession();
    view.qualifying = IsQualifyingSession();
    view.raceLengthCode = race.raceLength;
    view.raceLaps = race.raceLength > 0 && race.raceLength < FirstHoursCode ? GetLapCount(race) : 0;
    // Offline a car may always be put back on the road; online the host's
    // rules say.
    const uint32_t rules = GetCarRaceNetHooks().hostRules();
    view.resetsAllowed = !GetCarNetHooks().isOnline() || (rules & ResetsAllowed) ? 1 : 0;
    view.pitStopRequired = GetRaceHooks().isPitStopRequired();
    view.slotCount = RaceSlotsInUse(race);
    for (int i = 0; i < view.slotCount; i++) {
        const RacePlayer& player = race.players[i];
        view.cars[i] = player.car;
        view.paceLaps[i] = PaceLap(player);
    }
    view.orderLength = race.orderLength > MaxRacePlayers ? MaxRacePlayers : race.orderLength;
    for (int i = 0; i < view.orderLength; i++)
        view.runningOrder[i] = race.runningOrder[i];
}

} // namespace

AiRaceView GatherAiRaceView()
{
    AiRaceView view;
    GatherWorld(view);
    GatherRace(view);
    return view;
}
