// A car in a race that leaves the world: lost on the step it goes too high,
// too low or too fast, then reported to a host that forbids resets (once),
// or brought back through a reset request where the host allows resets.
#include <gtest/gtest.h>

#include <vector>

#include "session/local.h"
#include "support/car_world.h"
#include "support/driving_fixture.h"
#include "race_fakes.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The node the fake path puts every car's follower on.
constexpr int FollowerNode = 12;

class LostCarTest : public DrivingTest {
protected:
    void InstallCarServices() override { InstallCarWorldServices(); }
    void SetUp() override
    {
        DrivingTest::SetUp();
        InstallFakeRace();
        InstallCarRaceStepHooks();
        // A path follower the car asks for a node: a stand-in the fakes
        // never read.
        CarPathHooks path = GetCarPathHooks();
        path.createFollower = [] { return reinterpret_cast<PathFollower*>(&followerStandIn); };
        path.freeFollower = [](PathFollower*) {};
        path.followerNode = [](const PathFollower&) { return FollowerNode; };
        path.carPathNode = [](const CarObject&) { return FollowerNode; };
        SetCarPathHooks(path);
    }
    void TearDown() override
    {
        SetCarRaceLogicHooks(CarRaceLogicHooks{});
        DrivingTest::TearDown();
    }

    // A road car in race slot 0, far from the fake pit lane, with its race
    // clock well past the start (reset requests are spaced in steps).
    CarObject& PlaceInRace()
    {
        CarObject* car = Place(FindCarByCode("WQG"), -500, 0);
        EXPECT_NE(car, nullptr);
        TheFakeRace().slotCars[0] = car;
        car->race.stepCounter = 5000;
        Step(5);
        TheFakeRace().sent.clear();
        return *car;
    }

    static inline char followerStandIn = 0;
};

// The world's limits: below -20 m, above 80 m or at 200 m/s and more. The
// lost car reports itself once to a host that forbids resets and stays
// where it is.
TEST_F(LostCarTest, ACarBeyondTheWorldsLimitsIsLostAndReportedOnce)
{
    struct Case {
        const char* name;
        float height;  // m, 0 leaves the car on the ground
        float speed;   // m/s along the car
        bool lost;
    };
    const Case cases[] = {
        {"19 m below the ground", -19, 0, false},
        {"21 m below the ground", -21, 0, true},
        {"79 m up", 79, 0, false},
        {"81 m up", 81, 0, true},
        {"at 195 m/s", 0, 195, false},
        {"at 205 m/s", 0, 205, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CarObject& car = PlaceInRace();
        if (c.height != 0)
            car.position.z = FixedFromMetres(c.height);
        if (c.speed != 0)
            Roll(car, c.speed);
        Step();
        ASSERT_EQ(car.step.lost, c.lost ? 1 : 0);
        EXPECT_TRUE(TheFakeRace().sent.empty()) << "reported on the step it was lost";
        if (!c.lost)
            continue;
        EXPECT_EQ(car.step.speed, 0);
        const FixedVector where = car.position;
        Step(3);
        EXPECT_EQ(car.step.lost, 2);
        ASSERT_EQ(TheFakeRace().sent.size(), 1u);
        EXPECT_EQ(TheFakeRace().sent[0].bytes, (Bytes{CarPacketValue, CarValueSubtype, 7, 2}));
        EXPECT_TRUE(car.position == where) << "a lost car moved";
    }
}

// Where the host allows resets, the lost car asks it for a reset at its
// path node, and does not ask again while it waits for the answer.
TEST_F(LostCarTest, ALostCarAsksTheHostForAResetWhereResetsAreAllowed)
{
    TheFakeRace().hostRules = ResetsAllowed;
    CarObject& car = PlaceInRace();
    car.position.z = FixedFromMetres(-25.0f);
    Step(4);
    EXPECT_EQ(car.step.lost, 1) << "stays lost until the reset comes";
    ASSERT_EQ(TheFakeRace().sent.size(), 1u);
    const SentPacket& sent = TheFakeRace().sent[0];
    EXPECT_EQ(sent.road, "host");
    ASSERT_EQ(sent.bytes.size(), size_t(CarPosRecordSize));
    EXPECT_EQ(sent.bytes[0], CarPacketReset);
    EXPECT_EQ(sent.bytes[1], 7);  // the slot's player
    EXPECT_EQ(sent.bytes[4], FollowerNode);
}

} // namespace
