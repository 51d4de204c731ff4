// A race with the host's required pit stop: two AI drivers race three laps
// through the program's session in the data builder's folder; one makes
// its stop, the other is told to skip it (it has no pit line to take) and
// ends the race disqualified.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "core/services.h"
#include "club_loop_race.h"
#include "game_folder_fixture.h"
#include "net/services.h"
#include "session/services.h"
#include "vehicle/services.h"
#include "world/services.h"

namespace {

constexpr int Laps = 3;
enum : int { StoppingCar = 0, SkippingCar = 1, CarsInRace = 2 };
constexpr float StartFuelPercent = 60;

struct StopRaceRecord {
    bool prepared = false;
    int pitLines[CarsInRace] = {};
    int pitStops[CarsInRace] = {};
    HeadlessRaceOutcome outcome;
};
StopRaceRecord Record;

// Before the first step: the host's race options require a pit stop (the
// packet every computer takes them from); each driver plans its fuel,
// which loads its knowledge and pit line as a race start does, with fuel
// enough for the race; the skipping driver's pit line is taken away.
bool PrepareDrivers(Race& race)
{
    const Path* path = CurrentWorld ? CurrentWorld->racingPath : nullptr;
    if (!path || RaceSlotsInUse(race) != CarsInRace)
        return false;
    uint8_t options[8] = {GpRaceOptions};
    const uint32_t flags = RaceOptions.raceFlags | RaceFlagPitStopRequired;
    for (int i = 0; i < 4; ++i)
        options[4 + i] = uint8_t(flags >> (8 * i));
    QueueGamePacket(options, sizeof options);
    for (int slot = 0; slot < CarsInRace; ++slot) {
        const RacePlayer& player = race.players[slot];
        CarObject* car = player.car;
        if (!car || !player.ai)
            return false;
        PlanAiFuel(*player.ai, player, 0);
        car->race.fuel = StartFuelPercent / 100 * car->data.fuelCapacity;
        if (slot == SkippingCar) {
            char name[KnowledgeFileNameSize];
            KnowledgeFileName(name, car->data.shortCode);
            AiKnowledge knowledge;
            if (!LoadKnowledge(knowledge, name, path->nodeCount) ||
                !BuildKnowledge(knowledge, *path, car->tuning.largerHalfWidth))
                return false;
            const int given = GiveAiKnowledge(*player.ai, knowledge, nullptr, -1, -1);
            FreeKnowledge(knowledge);
            if (!given)
                return false;
        }
        Record.pitLines[slot] = AiHasPitLine(*player.ai);
    }
    Record.prepared = true;
    return true;
}

void WatchStops(Race& race)
{
    for (int slot = 0; slot < CarsInRace && slot < RaceSlotsInUse(race); ++slot)
        if (const CarObject* car = GetRaceSlotCar(race, slot))
            Record.pitStops[slot] = car->race.result.pitStops;
}

// The result row of a player in the race's trace; flags -1 when it has none.
int ResultFlagsOf(const std::string& trace, int playerId)
{
    std::istringstream lines(trace);
    std::string line;
    int flags = -1;
    while (std::getline(lines, line)) {
        int row = 0, id = 0, laps = 0, rowFlags = 0;
        unsigned time = 0, best = 0;
        if (std::sscanf(line.c_str(), " row %d id %d laps %d time %u best %u flags %d", &row, &id, &laps, &time, &best,
                        &rowFlags) == 6 &&
            id == playerId)
            flags = rowFlags;
    }
    return flags;
}

using RequiredStopRaceTest = GameFolderTest;

TEST_F(RequiredStopRaceTest, ADriverWhoSkipsTheRequiredStopIsDisqualified)
{
    Record = {};
    Record.outcome = RunClubLoopAiRace(folder.Path(), CarsInRace, Laps, PrepareDrivers, WatchStops);

    ASSERT_EQ(Record.outcome.loaded, 1) << "the race could not be set up";
    ASSERT_TRUE(Record.prepared);
    EXPECT_EQ(Record.pitLines[StoppingCar], 1);
    EXPECT_EQ(Record.pitLines[SkippingCar], 0);
    EXPECT_EQ(Record.outcome.finished, 1);
    EXPECT_EQ(Record.pitStops[StoppingCar], 1) << "the required stop is planned and made";
    EXPECT_EQ(Record.pitStops[SkippingCar], 0);
    // Player ids are the slots' numbers from 1.
    const int stopping = ResultFlagsOf(Record.outcome.trace, StoppingCar + 1);
    const int skipping = ResultFlagsOf(Record.outcome.trace, SkippingCar + 1);
    ASSERT_GE(stopping, 0) << Record.outcome.trace;
    ASSERT_GE(skipping, 0) << Record.outcome.trace;
    EXPECT_EQ(stopping & ResultDisqualified, 0);
    EXPECT_NE(skipping & ResultDsqPitStop, 0);
}

}  // namespace
