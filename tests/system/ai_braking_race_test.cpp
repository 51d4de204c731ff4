// AI drivers alone on configurations that test their brakes. A road car on
// the first site's third configuration, whose straights end in hairpins,
// brakes on the tyres' grip, not on a locked wheel: braked harder than its
// load carries, one front wheel of the car locked through every braking
// zone; sliding, it neither slowed the car as hard as the speed profile
// asked nor steered it into the bend, and the car ran wide, coasting
// through each hairpin with its throttle cut. A car that comes into a bend
// over its speed profile brakes there on the grip its tyres have left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game_folder_fixture.h"
#include "club_loop_race.h"
#include "session/services.h"
#include "vehicle/services.h"
#include "world/services.h"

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

// A car with wings on the third site's second configuration, whose fast
// bends it enters over its speed profile. The brakes' share was judged by
// the grip the bend leaves at the profile's speed, downforce included,
// which at the cornering limit is none: over its profile in a bend the car
// could not brake, though the speed it carried pressed its tyres harder
// than the profile's, and it came on over its profile into the next bend.
constexpr int BendSite = 2, BendConfiguration = 2;
constexpr const char* BendCar = "QPZ";
// A bend: a line of at most this radius (m).
constexpr float BendRadius = 150;
// m/s over the profile at which the car should be on its brakes.
constexpr float OverProfile = 1.5f;
// The driver at the fastest skill profiles its line at the tyres' full
// grip as they are; the watch profiles it again every second, since that
// grip follows the tyres' temperature.
constexpr float FullSkillScale = 1.0f;
constexpr int ProfileEverySteps = 100;

struct BendWatch {
    AiKnowledge profile;        // the car's best line and speeds over the route
    int profiled = 0;
    int closed = 0;             // the route laps
    int steps = 0;
    int overSteps = 0;          // steps in a bend over the profile by OverProfile
    int overUnbraked = 0;       // of those, steps off the brake
    float mostOver = 0;         // m/s, the most over the profile in a bend
};
BendWatch Bend;

// Before the first step: the car's knowledge as its file gives it, built
// over the route, and the car's capability.
bool ProfileBendCar(Race& race)
{
    const Path* route = CurrentWorld ? CurrentWorld->racingPath : nullptr;
    CarObject* car = RaceSlotsInUse(race) > 0 ? GetRaceSlotCar(race, 0) : nullptr;
    if (!route || !car)
        return false;
    char name[KnowledgeFileNameSize];
    KnowledgeFileName(name, car->data.shortCode);
    if (!LoadKnowledge(Bend.profile, name, route->nodeCount) ||
        !BuildKnowledge(Bend.profile, *route, car->tuning.largerHalfWidth, CurrentPathWorld()))
        return false;
    Bend.profile.car = car;
    ComputeCarCapability(Bend.profile);
    Bend.closed = (route->flags & PathClosedLoop) ? 1 : 0;
    Bend.profiled = 1;
    return true;
}

void WatchBends(Race& race)
{
    const CarObject* car = RaceSlotsInUse(race) > 0 ? GetRaceSlotCar(race, 0) : nullptr;
    if (!car || !car->follower || car->follower->position < 0 || car->follower->position >= Bend.profile.nodeCount)
        return;
    // The profile as the driver makes it, on the grip its tyres have now.
    if (Bend.steps++ % ProfileEverySteps == 0)
        UpdateKnowledge(Bend.profile, 0, FullSkillScale, -1, Bend.closed, nullptr);
    const KnowledgeNode& node = Bend.profile.nodes[size_t(car->follower->position)];
    const float over = car->step.speed - node.speed;
    if (std::fabs(node.curvature) * BendRadius < 1 || over < OverProfile)
        return;
    Bend.mostOver = std::max(Bend.mostOver, over);
    Bend.overSteps++;
    if (car->inputs.words[InputBrake] == 0)
        Bend.overUnbraked++;
}

TEST_F(AiBrakingRaceTest, ACarOverItsProfileInABendBrakesAndKeepsTheRoad)
{
    Bend = {};
    const HeadlessRaceOutcome outcome =
        RunAiRaceAt(folder.Path(), BendSite, BendConfiguration, 1, Laps, BendCar, ProfileBendCar, WatchBends);
    FreeKnowledge(Bend.profile);
    ASSERT_TRUE(outcome.loaded) << "the race could not be set up";
    ASSERT_TRUE(Bend.profiled);
    ASSERT_TRUE(outcome.finished);
    ASSERT_GT(Bend.overSteps, 100) << "the car was never over its profile in a bend: the watch saw nothing";
    // Over its profile in a bend the car brakes, but for the steps its
    // brake takes to come on and to ease as the speed comes back: a
    // quarter of them now, 44 % while the brakes were left nothing at the
    // cornering limit.
    EXPECT_LT(Bend.overUnbraked * 3, Bend.overSteps)
        << Bend.overUnbraked << " of " << Bend.overSteps << " steps over the profile in a bend off the brake";
    EXPECT_LT(Bend.mostOver, 5.0f) << "the car came " << Bend.mostOver * 3.6f << " km/h over its profile in a bend";
    EXPECT_LT(outcome.figures.outsideShare, 0.005f) << "the car left the road";
    const float best = outcome.figures.bestLapSeconds[0], knowledge = outcome.figures.knowledgeLapSeconds[0];
    ASSERT_GT(knowledge, 0);
    EXPECT_LT(best, knowledge * 1.04f) << "best lap " << best << " s against the knowledge's " << knowledge << " s";
}

}  // namespace
