// The race's and the world's own answers to the car's race logic, and the
// record through which tests replace them.
#include <algorithm>

#include "session/ai_driver.h"
#include "session/local.h"

namespace {

// A race is run for laps or for hours; practice and qualifying are not
// races.
bool IsRaceSession(const Race& race) { return race.raceLength > 0 && race.qualifyMinutes == 0; }

// The lap the race is on: one more than the most laps a car of the race
// has completed.
int32_t RaceLapNumber(const Race& race)
{
    int32_t most = 0;
    for (int slot = 0; slot < RaceSlotsInUse(race); slot++)
        if (const CarObject* car = GetRaceSlotCar(race, slot); car && car->race.lapCount > most)
            most = car->race.lapCount;
    return most + 1;
}

bool RaceTiming(RaceTimingFacts& facts)
{
    if (!CurrentRace)
        return false;
    const Race& race = *CurrentRace;
    facts.raceClock = GetRaceStepCounter(race);
    facts.startOffsetSeconds = race.startCountdown;
    facts.isRace = IsRaceSession(race) ? 1 : 0;
    facts.qualifying = race.qualifyMinutes != 0 ? 1 : 0;
    facts.qualifyingOver = facts.qualifying && IsQualifyingOver(race) ? 1 : 0;
    facts.hotLapTracked = IsHotLapTimed(race) ? 1 : 0;
    facts.lapClean = race.lapValidity[0];
    facts.raceLapNumber = RaceLapNumber(race);
    facts.raceLaps = GetLapCount(race);
    facts.raceEnded = facts.isRace && RaceResultRows(race) > 0 ? 1 : 0;
    facts.codePage = GetRaceHooks().languageCodePage();
    facts.bestLapNumber = race.bestLap.lapNumber;
    facts.bestSplitCount = race.bestLap.splitCount;
    for (int i = 0; i < 4; i++)
        facts.bestSplits[i] = race.bestLap.splits[i];
    return true;
}

int RunningOrder(uint8_t* slots, int capacity)
{
    if (!CurrentRace)
        return 0;
    const int count = capacity < CurrentRace->orderLength ? capacity : CurrentRace->orderLength;
    for (int i = 0; i < count; i++)
        slots[i] = CurrentRace->runningOrder[i];
    return count;
}

void SetBestLap(int splitCount, int lapNumber, const int32_t splits[4])
{
    if (!CurrentRace)
        return;
    BestLapReference& best = CurrentRace->bestLap;
    best.splitCount = splitCount;
    best.lapNumber = lapNumber;
    for (int i = 0; i < 4; i++)
        best.splits[i] = splits[i];
}

// A race for laps is over for a car that has run them; a race in hours for
// a car whose total time has reached them.
int FinishRuleMet(int lapsDone, int32_t totalTime)
{
    if (!CurrentRace || !IsRaceSession(*CurrentRace))
        return 0;
    const int code = CurrentRace->raceLength;
    if (code >= FirstHoursCode)
        return int64_t(totalTime) >= int64_t(code - FirstHoursCode + 1) * 360000 ? 1 : 0;
    return lapsDone >= GetLapCount(*CurrentRace) ? 1 : 0;
}

// The pit crew's orders of a slot: the pit fuel and tyre wear limit of
// its pit strategy, and the repair bit of its strategy byte.
bool SlotOrders(int slot, CarSlotOrders& orders)
{
    if (!CurrentRace || slot < 0 || slot >= RaceSlotsInUse(*CurrentRace))
        return false;
    const RacePlayer& player = CurrentRace->players[slot];
    if (!player.car)
        return false;
    const uint8_t* strategy = player.descriptor.pitStrategy;
    orders = {};
    orders.playerId = player.descriptor.playerId;
    orders.refuelPercent = strategy[1];
    orders.tyreWearLimit = strategy[2];
    orders.repair = strategy[3] & 1;
    orders.aiDriver = player.descriptor.type == PlayerAi || player.descriptor.type == PlayerRemoteAi ? 1 : 0;
    return true;
}

int RaceLapCount() { return CurrentRace && IsRaceSession(*CurrentRace) ? GetLapCount(*CurrentRace) : 0; }

int32_t RaceStartOffset() { return CurrentRace ? int32_t(CurrentRace->startCountdown) : int32_t(0); }

int AutoKickOn() { return int(SessionCars.autoKickOn); }

int PitBoxCount() { return CurrentWorld ? std::min(CurrentWorld->pitBoxCount, MaxRacePlayers) : 0; }

bool IsPlayerCar(const CarObject& car)
{
    return CurrentSession != nullptr && GetSessionPlayerCar(*CurrentSession) == &car;
}

void NotePenaltyReport()
{
    if (CurrentRace)
        CurrentRace->penaltyReport = 1;
}

// The answers in use; see GetCarRaceLogicHooks and GetCarRaceNetHooks.
CarRaceLogicHooks RaceLogicHooks;
CarRaceNetHooks RaceNetHooks;

} // namespace

CarRaceLogicHooks::CarRaceLogicHooks()
    : raceFacts(RaceTiming), runningOrder(RunningOrder), setBestLap(SetBestLap), finishRuleMet(FinishRuleMet),
      notePenaltyReport(NotePenaltyReport), slotOrders(SlotOrders), raceLapCount(RaceLapCount),
      raceStartOffset(RaceStartOffset), autoKickOn(AutoKickOn), isPlayerCar(IsPlayerCar),
      hasLayoutStart(HasLayoutStartPosition), speedZoneAt(GetSpeedZoneAt), pitBoxes(GetPitBoxPositions),
      pitBoxCount(PitBoxCount)
{
}

const CarRaceLogicHooks& GetCarRaceLogicHooks() { return RaceLogicHooks; }
void SetCarRaceLogicHooks(const CarRaceLogicHooks& hooks) { RaceLogicHooks = hooks; }
const CarRaceNetHooks& GetCarRaceNetHooks() { return RaceNetHooks; }
void SetCarRaceNetHooks(const CarRaceNetHooks& hooks) { RaceNetHooks = hooks; }

void NoteRaceLapClean(int clean)
{
    if (CurrentRace)
        SetNextLapValidity(*CurrentRace, clean == LapCleanOk);
}

void CommitRaceLapClean()
{
    if (CurrentRace)
        AdvanceLapValidity(*CurrentRace);
}

void NoteCarCountedTimingPoint(CarObject& car, int timingPoint)
{
    const int slot = GetPlayerSlotOfCar(car);
    if (CurrentRace && slot >= 0 && slot < RaceSlotsInUse(*CurrentRace) && CurrentRace->players[slot].ai)
        AiCarCountedTimingPoint(*CurrentRace->players[slot].ai, timingPoint);
}

int IsLessonRunning() { return GetLessonState() != 0 ? 1 : 0; }
