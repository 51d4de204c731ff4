// A grand prix car alone on the banked oval: a lap of the oval loads its
// wheels with its wings' downforce and the bank's, far beyond its weight.
// Built for that load, it keeps its suspension whole and, with fuel for
// the race, drives the race through without a stop.
#include <gtest/gtest.h>

#include <algorithm>

#include "game_folder_fixture.h"
#include "club_loop_race.h"
#include "session/services.h"
#include "vehicle/services.h"

namespace {

constexpr int OvalSite = 4, OvalConfiguration = 1, Laps = 3;

struct OvalWatch {
    int pitEntries = 0;       // times the car entered the pit lane
    float worstTravelLoss = 0;  // m, the most any wheel's suspension lost
    int finished = 0;
    uint8_t previousPitState = 0;
};
OvalWatch Watch;

void WatchCar(Race& race)
{
    if (RaceSlotsInUse(race) < 1)
        return;
    const CarObject* car = GetRaceSlotCar(race, 0);
    if (!car)
        return;
    if (car->race.pitState != PitOutside && Watch.previousPitState == PitOutside)
        Watch.pitEntries++;
    Watch.previousPitState = car->race.pitState;
    for (int i = 0; i < car->wheelCount; i++)
        Watch.worstTravelLoss = std::max(Watch.worstTravelLoss, car->wheels[i].travelLoss);
    Watch.finished = car->race.result.finished;
}

using AiOvalRaceTest = GameFolderTest;

TEST_F(AiOvalRaceTest, AGrandPrixCarLapsTheBankedOvalWithoutStopping)
{
    Watch = {};
    const HeadlessRaceOutcome outcome =
        RunAiRaceAt(folder.Path(), OvalSite, OvalConfiguration, 1, Laps, "NQ1", nullptr, WatchCar);
    ASSERT_TRUE(outcome.loaded) << "the race could not be set up";
    EXPECT_TRUE(outcome.finished);
    EXPECT_EQ(Watch.finished, 1);
    EXPECT_EQ(Watch.pitEntries, 0) << "the car came into the pits with fuel and a whole car";
    EXPECT_EQ(Watch.worstTravelLoss, 0.0f) << "a clean lap bent the suspension";
}

}  // namespace
