// A car stopped on the banked oval's racing line, and the AI car coming up
// behind it at full speed: the AI sees it far enough ahead to slow, and
// passes it slowly (or stops behind it) instead of driving into it at
// racing speed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game_folder_fixture.h"
#include "club_loop_race.h"
#include "session/services.h"
#include "vehicle/services.h"

namespace {

constexpr int OvalSite = 4, OvalConfiguration = 1;
// The grand prix car leads and stops; the road car, slower, is far behind
// it by then and comes up at its own full speed.
constexpr const char* Cars = "NQ1,JB4";
// Steps of the race after which the leader brakes to a stop, held there
// until the car behind has come upon it and drives on.
constexpr int StopStep = 4000;
// m: the follower counts as upon the stopped car within this distance; it
// must still be at racing speed once within the look distance, so that
// the race shows it slowing.
constexpr float UponMetres = 15, LookMetres = 400;
// m/s: a car passing a stopped one this slowly can still steer round it;
// the road car laps the oval at some 50 m/s.
constexpr float SafePassSpeed = 25, RacingSpeed = 40;

struct WreckWatch {
    int steps = 0;
    bool stopped = false;      // the leader stands on the line
    bool passed = false;       // the follower came upon it and drove on
    float approachSpeed = 0;   // m/s, the follower's most within the look distance
    float uponSpeed = 0;       // m/s, the follower's most within the upon distance
    float nearest = 1e9f;      // m, centre to centre
    int touchingSteps = 0;     // steps the two cars' bodies met, while the leader is held
};
WreckWatch Watch;

float Distance(const CarObject& a, const CarObject& b)
{
    const Vec3 d = OffsetFromFixed(a.position - b.position);
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// Whether any of the car's contact points met the other car's body in
// the last step.
bool Touches(const CarObject& car, const CarObject& other)
{
    for (int p = 0; p < car.pointCount; ++p)
        if (car.points[p].contact != 0 && car.points[p].query.hitBody == &other)
            return true;
    return false;
}

void HoldLeader(CarObject& car)
{
    car.inputs.words[InputThrottle] = 0;
    car.inputs.words[InputBrake] = 65535;
}

void WatchWreck(Race& race)
{
    CarObject* leader = GetRaceSlotCar(race, 0);
    CarObject* follower = GetRaceSlotCar(race, 1);
    if (!leader || !follower || Watch.passed)
        return;
    if (++Watch.steps < StopStep)
        return;
    HoldLeader(*leader);
    if (Touches(*leader, *follower) || Touches(*follower, *leader))
        ++Watch.touchingSteps;
    if (!Watch.stopped) {
        Watch.stopped = leader->step.speed < 0.1f;
        return;
    }
    const float distance = Distance(*leader, *follower), speed = follower->step.speed;
    Watch.nearest = std::min(Watch.nearest, distance);
    if (distance < LookMetres)
        Watch.approachSpeed = std::max(Watch.approachSpeed, speed);
    if (distance < UponMetres)
        Watch.uponSpeed = std::max(Watch.uponSpeed, speed);
    // Upon it and moving away again: past it, or stopped behind it.
    Watch.passed = Watch.uponSpeed > 0 && distance > UponMetres;
}

using AiWreckRaceTest = GameFolderTest;

TEST_F(AiWreckRaceTest, ACarSlowsForACarStoppedOnItsLine)
{
    Watch = {};
    const HeadlessRaceOutcome outcome =
        RunAiRaceAt(folder.Path(), OvalSite, OvalConfiguration, 2, 2, Cars, nullptr, WatchWreck);
    ASSERT_TRUE(outcome.loaded) << "the race could not be set up";
    ASSERT_TRUE(Watch.stopped) << "the leader never stood";
    ASSERT_GT(Watch.approachSpeed, RacingSpeed) << "the follower did not come up at racing speed";
    EXPECT_TRUE(Watch.passed) << "the follower never came upon the stopped car and drove on";
    EXPECT_GT(Watch.uponSpeed, 0) << "the follower stayed " << Watch.nearest << " m away";
    EXPECT_LT(Watch.uponSpeed, SafePassSpeed) << "upon the stopped car at " << Watch.uponSpeed << " m/s";
    // Only while the leader is held: once the follower is past it, the
    // leader races on and may meet it again as any two cars do.
    EXPECT_EQ(Watch.touchingSteps, 0) << "the follower hit the stopped car";
}

}  // namespace
