// A road car's AI driver alone on the first site's third configuration,
// whose straights end in hairpins: it brakes on the tyres' grip, not on a
// locked wheel. Braked harder than its load carries, one front wheel of
// the car locked through every braking zone; sliding, it neither slowed the
// car as hard as the speed profile asked nor steered it into the bend, and
// the car ran wide, coasting through each hairpin with its throttle cut.
#include <gtest/gtest.h>

#include <algorithm>

#include "game_folder_fixture.h"
#include "club_loop_race.h"
#include "session/services.h"
#include "vehicle/services.h"

namespace {

constexpr int HairpinSite = 1, HairpinConfiguration = 3, Laps = 2;
// A tyre sliding at more than twice its peak slip has lost its grip: the
// wheel is locked.
constexpr float LockedSlipShare = 2;
// m/s: below it a car on its brakes is coming to rest, where a locked
// wheel is no loss.
constexpr float RollingSpeed = 5;

struct BrakingWatch {
    int lockedSteps = 0;        // braking steps in a row with a wheel locked
    int longestLocked = 0;      // the most of them
    int brakingSteps = 0;       // steps on the brake at speed
    int lockedTotal = 0;        // of those, steps with a wheel locked
};
BrakingWatch Watch;

bool AWheelIsLocked(const CarObject& car)
{
    for (int i = 0; i < car.wheelCount; i++)
        if (car.wheels[i].touching && car.wheels[i].combinedSlip > LockedSlipShare * car.wheels[i].peakSlip)
            return true;
    return false;
}

void WatchBraking(Race& race)
{
    const CarObject* car = RaceSlotsInUse(race) > 0 ? GetRaceSlotCar(race, 0) : nullptr;
    if (!car || car->inputs.words[InputBrake] == 0 || car->step.speed < RollingSpeed) {
        Watch.lockedSteps = 0;
        return;
    }
    Watch.brakingSteps++;
    if (!AWheelIsLocked(*car)) {
        Watch.lockedSteps = 0;
        return;
    }
    Watch.lockedTotal++;
    Watch.longestLocked = std::max(Watch.longestLocked, ++Watch.lockedSteps);
}

using AiBrakingRaceTest = GameFolderTest;

TEST_F(AiBrakingRaceTest, ARoadCarBrakesIntoHairpinsWithoutLockingAWheel)
{
    Watch = {};
    const HeadlessRaceOutcome outcome =
        RunAiRaceAt(folder.Path(), HairpinSite, HairpinConfiguration, 1, Laps, "JB4", nullptr, WatchBraking);
    ASSERT_TRUE(outcome.loaded) << "the race could not be set up";
    ASSERT_TRUE(outcome.finished);
    ASSERT_GT(Watch.brakingSteps, 1000) << "the car hardly braked: the watch saw no hairpins";
    // A wheel may pass its peak for a moment before the driver eases the
    // pedal; it does not stay locked.
    EXPECT_LE(Watch.longestLocked, 20) << "a wheel stayed locked for " << Watch.longestLocked << " steps";
    EXPECT_LT(Watch.lockedTotal * 10, Watch.brakingSteps)
        << Watch.lockedTotal << " of " << Watch.brakingSteps << " braking steps on a locked wheel";
    // The car keeps near the lap its knowledge makes of its car (4 %;
    // 5.3 % while the locked wheel carried it wide).
    const float best = outcome.figures.bestLapSeconds[0], knowledge = outcome.figures.knowledgeLapSeconds[0];
    ASSERT_GT(knowledge, 0);
    EXPECT_LT(best, knowledge * 1.04f) << "best lap " << best << " s against the knowledge's " << knowledge << " s";
}

}  // namespace
