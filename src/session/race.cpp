// The race object's life: construction, freeing its cars, the per-drive
// resets, and the cars' links to their slots.
#include <cstring>

#include "session/ai_driver_record.h"
#include "session/race_car.h"
#include "session/local.h"
#include "session/services.h"
#include "world/services.h"

namespace {
// The AI's time step: one simulation step.
constexpr float AiStepSeconds = 0.01f;
constexpr int NewRaceLengthCode = 5;
constexpr int SelectionShowMs = 4000;
} // namespace

void InitRace(Race& race)
{
    race = Race{};
    race.selectionTimer = SelectionShowMs;
    race.raceLength = NewRaceLengthCode;
    SetRaceAiSkill(race, Settings.skillLevel);
    race.wind = 1;
}

void FreePlayerSlot(RacePlayer& slot)
{
    DestroyRaceCar(slot.car);
    slot.car = nullptr;
    FreeAiDriver(slot.ai);
    slot.ai = nullptr;
}

void FreePlayerCars(Race& race)
{
    for (RacePlayer& slot : MutablePlayers(race)) {
        slot.descriptor.flags &= static_cast<uint16_t>(~PlayerLeftRace);
        FreePlayerSlot(slot);
    }
}

void RemoveAllPlayers(Race& race) { FreePlayerCars(race); }

void ClearPlayerControls(RacePlayer& slot)
{
    slot.controls = {};
    slot.controls.words[InputSteer] = SteeringCentre;
    slot.controls.words[InputShifterGear] = NoHShifterGear;
    slot.pendingStep = 0;
    slot.pendingFlag = 0;
}

void ResetRaceProgress(Race& race, int keepResults)
{
    for (RacePlayer& slot : MutablePlayers(race))
        ClearPlayerControls(slot);
    race.hotLapMode = 0;
    race.lapValidity[0] = race.lapValidity[1] = LapUntimed;
    race.orderLength = 0;
    race.resultsNotFinal = 0;
    // A false start belongs to the drive it was made in.
    race.penaltyReport = 0;
    if (race.hotLapOption && !GetRaceHooks().isOnline() && race.playerCount == 1 &&
        race.players[0].descriptor.type == PlayerLocal) {
        race.hotLapMode = 1;
        race.lapValidity[1] = LapValid;
    }
    if (!keepResults && !HasLayoutStartPosition())
        ClearRaceResults(race);
}

void ClearPlayerCarBlock(RacePlayer& slot)
{
    char name[CarFullNameSize];
    std::memcpy(name, slot.carBlock.carName, sizeof name);
    slot.carBlock = {};
    std::memcpy(slot.carBlock.carName, name, sizeof name);
}

void ResetPlayerCars(Race& race)
{
    for (int i = 0; i < RaceSlotsInUse(race); ++i)
        if (race.players[i].car)
            GetRaceHooks().sendCarDistanceReport(*race.players[i].car);
}

void RelinkPlayerCars(Race& race)
{
    for (int i = 0; i < RaceSlotsInUse(race); ++i)
        if (RacePlayer& slot = MutablePlayers(race)[i]; slot.car)
            LinkCarToSlot(*slot.car, slot.carBlock);
}

namespace {

// Whether the slot's AI driver drives its car this step. A car settling
// where a reset put it is not driven; its driver takes up the race from the
// new place meanwhile, holding it on the brake.
bool AiDrivesThisStep(RacePlayer& slot)
{
    if (!slot.ai || !slot.car)
        return false;
    if (!ViewRaceCar(*slot.car).settled) {
        AiTakeUpAfterReset(*slot.ai, AiStepSeconds);
        return false;
    }
    return true;
}

} // namespace

// The view of the world and the race is gathered once for all the drivers
// of the step, when the first of them drives (after the take-ups of the
// slots before it), and built where it is used rather than copied there.
void UpdateAiDrivers(Race& race, const CarObject*)
{
    int first = 0;
    while (first < RaceSlotsInUse(race) && !AiDrivesThisStep(MutablePlayers(race)[first]))
        ++first;
    if (first >= RaceSlotsInUse(race))
        return;
    const AiRaceView view = GatherAiRaceView();
    StepAiDriver(*MutablePlayers(race)[first].ai, view, AiStepSeconds);
    for (int i = first + 1; i < RaceSlotsInUse(race); ++i)
        if (RacePlayer& slot = MutablePlayers(race)[i]; AiDrivesThisStep(slot))
            StepAiDriver(*slot.ai, view, AiStepSeconds);
}

int32_t GetRaceStepCounter(const Race& race) { return static_cast<int32_t>(race.stepCounter); }

bool IsHotLapTimed(const Race& race) { return race.hotLapMode != 0; }

int IsQualifyingSession() { return RacePhase == 2; }

int IsRaceSession() { return CurrentRace && !IsQualifyingSession() && CurrentRace->raceLength != 0; }

int IsFalseStartState() { return CurrentRace && CurrentRace->penaltyReport ? 1 : 0; }
