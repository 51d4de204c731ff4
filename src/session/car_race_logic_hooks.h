// What the car's race logic (lap timing, pit lane, flags, the state check)
// reads of the race and the track. The record's defaults are the race's and
// the world's own answers; tests replace single answers with fakes to run
// the car's race logic without a whole race.
#pragma once

#include <cstdint>

#include "vehicle/services.h"

// The race's values the lap timing reads, at one moment.
struct RaceTimingFacts {
    int32_t raceClock = 0;          // the race's step counter
    int32_t startOffsetSeconds = 0; // the race's timing starts this late
    int32_t suppressTimingStart = 0;
    int32_t isRace = 0;             // a race (neither practice nor qualifying)
    int32_t qualifying = 0;
    int32_t qualifyingOver = 0;
    int32_t hotLapTracked = 0;      // the drive is timed as a hot lap
    int32_t lapClean = 0;           // the current lap: 0 untimed, 1 clean, 2 not clean
    int32_t raceLapNumber = 0;      // the race's lap counter
    int32_t raceLaps = 0;           // laps of the race (1 for a race in hours)
    int32_t raceEnded = 0;          // every car finishes at its next line
    int32_t codePage = 0;           // of the current language, for status tags
    // The best hot lap so far: its split count, lap number and split times.
    int32_t bestSplitCount = 0, bestLapNumber = 0;
    int32_t bestSplits[4] = {};
};

// What a race's player slot asks of its car's pit stops and sanctions.
struct CarSlotOrders {
    int playerId = 0;             // as packets carry it
    uint8_t repair = 0;           // repair the car at a pit stop
    uint8_t tyreWearLimit = 0;    // %, tyres worn beyond it are renewed
    uint8_t refuelPercent = 0;    // % of the tank added at a pit stop
    uint8_t aiDriver = 0;         // driven by the computer
    const CarSetup* pitSetup = nullptr;  // the set-up the pit crew fits; null none
};

struct CarRaceLogicHooks {
    // The race: its timing values (false without a race), the running order
    // (slot indexes, leader first; the count), the new best lap, the race's
    // finish rule and its penalty report.
    bool (*raceFacts)(RaceTimingFacts& facts);
    int (*runningOrder)(uint8_t* slots, int capacity);
    void (*setBestLap)(int splitCount, int lapNumber, const int32_t splits[4]);
    int (*finishRuleMet)(int lapsDone, int32_t totalTime);
    void (*notePenaltyReport)();
    // The orders of a race's player slot; false for a slot that is empty or
    // does not exist.
    bool (*slotOrders)(int slot, CarSlotOrders& orders);
    // The lap count of a race session run over laps, 0 otherwise; the
    // race's start offset (s) from its first step.
    int (*raceLapCount)();
    int32_t (*raceStartOffset)();
    // The host watches for wrong-way driving to sanction it: it hosts a
    // live race on a path with "Auto Kick" on and no layout route.
    int (*autoKickOn)();
    // The car is the one the player drives on this computer.
    bool (*isPlayerCar)(const CarObject& car);
    // The track: whether the layout gives its own start, the speed-limit
    // zone under a point, the pit boxes in order (at most capacity; their
    // count, world/race_world.h) and the count alone (at most
    // MaxRacePlayers), which reads no box.
    int (*hasLayoutStart)();
    int (*speedZoneAt)(Fixed x, Fixed y, int& limitByte);
    int (*pitBoxes)(FixedVector* boxes, int capacity);
    int (*pitBoxCount)();

    // The race's and the world's own answers.
    CarRaceLogicHooks();
    bool operator==(const CarRaceLogicHooks&) const = default;
};

// The answers in use. Lives for the whole run; only SetCarRaceLogicHooks
// writes it and ResetSessionTables puts the own answers back.
const CarRaceLogicHooks& GetCarRaceLogicHooks();
void SetCarRaceLogicHooks(const CarRaceLogicHooks& hooks);

// The lap's clean state to come (LapCleanOk or LapCleanNot), and its
// commit at the line; nothing without a race.
void NoteRaceLapClean(int clean);
void CommitRaceLapClean();
// A car counted a timing point (FinishLine after its lap count rose, then
// the checkpoints): its AI driver, if any, decides on a pit stop or the end
// of its run.
void NoteCarCountedTimingPoint(CarObject& car, int timingPoint);
// A lesson runs.
int IsLessonRunning();
